-- Run in the user database after hrd.sql: the head-office HR table as
-- HRD.HR_KARYAWAN, through a foreign server (what a linked server is on SQL
-- Server). Needs the postgres_fdw extension, created once by a superuser.
-- psql variables: hr_host, hr_port, hr_user, hr_password.
CREATE SERVER HOLINK FOREIGN DATA WRAPPER postgres_fdw OPTIONS (host :'hr_host', port :'hr_port', dbname 'HRD');
CREATE USER MAPPING FOR CURRENT_USER SERVER HOLINK OPTIONS (user :'hr_user', password :'hr_password');
CREATE SCHEMA HRD;
IMPORT FOREIGN SCHEMA public LIMIT TO (hr_karyawan) FROM SERVER HOLINK INTO HRD;
