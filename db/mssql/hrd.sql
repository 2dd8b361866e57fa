-- The head-office HR table for a test server: run in HRD (reached from the user database's server).
CREATE TABLE HR_KARYAWAN (nip varchar(10) NOT NULL PRIMARY KEY, NAMAKARYAWAN varchar(30), DEPT varchar(3));
