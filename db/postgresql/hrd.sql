-- The head-office HR database (HRD) on a PostgreSQL server.
CREATE TABLE HR_KARYAWAN (nip varchar(10) NOT NULL PRIMARY KEY, NAMAKARYAWAN varchar(30), DEPT varchar(3));
