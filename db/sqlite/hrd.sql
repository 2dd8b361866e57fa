-- The head-office HR database, reached from the user database by name.
CREATE TABLE IF NOT EXISTS HR_KARYAWAN (nip TEXT NOT NULL PRIMARY KEY, NAMAKARYAWAN TEXT, DEPT TEXT);
