-- The user database for a test server: run in VEDAVOZAVAR.
CREATE TABLE DATAKARYAWAN (
    cabang varchar(4), nip varchar(10) NOT NULL PRIMARY KEY, namakaryawan varchar(30), userid varchar(20),
    userid2 varchar(20), dept varchar(3), status char(1), posko varchar(3), possales varchar(3),
    aokode varchar(5), aotagih1 varchar(5), aotagih2 varchar(5), aotagih3 varchar(4),
    aktif char(1) DEFAULT '0', tanggal datetime, userinput varchar(20), tanggalupdate datetime,
    userupdate varchar(20), finger1 varchar(max), finger2 varchar(max));
CREATE TABLE DATAKARYAWAN2 (
    NIP varchar(10) NOT NULL PRIMARY KEY, NAMAKARYAWAN varchar(30), USERID varchar(20), USERID2 varchar(20),
    DEPT varchar(3), FINGER1 varchar(max), FINGER2 varchar(max), AOTAGIH1 varchar(5), AOTAGIH2 varchar(5),
    AOTAGIH3 varchar(4), CABANG varchar(4), aktif char(1) DEFAULT '0');
CREATE TABLE DATAIMGKARYAWAN (nip varchar(10) NOT NULL PRIMARY KEY, wajah varbinary(max), imagejari varbinary(max));
CREATE TABLE TBLKARYAWAN_NONIK (
    CABANG varchar(4), NIPS varchar(10) NOT NULL PRIMARY KEY, NAMAKARYAWAN varchar(30), TANGGAL datetime,
    tglexp datetime);
CREATE TABLE ABSENKARYAWAN (
    CABANG varchar(4), NIP varchar(10) NOT NULL, NAMAKARYAWAN varchar(30), TANGGAL datetime NOT NULL,
    JAM varchar(8) DEFAULT '00:00:00', JAM_IN varchar(8), JAM_OUT varchar(8), KETERANGAN varchar(6),
    TELAT varchar(5), ABSENDI varchar(4), PRIMARY KEY (NIP, TANGGAL));
-- ABSENKARYAWAN belongs to the company: we create no index on it. The
-- recap reads a period of one branch (by CABANG or by ABSENDI) or of every
-- branch; recommended to the database's owners, as on our other engines:
--   CREATE INDEX ABSENKARYAWAN_CABANG ON ABSENKARYAWAN (CABANG, TANGGAL);
--   CREATE INDEX ABSENKARYAWAN_ABSENDI ON ABSENKARYAWAN (ABSENDI, TANGGAL);
--   CREATE INDEX ABSENKARYAWAN_TANGGAL ON ABSENKARYAWAN (TANGGAL);
CREATE TABLE TBLCABANG (kodecab varchar(4) NOT NULL PRIMARY KEY, keterangan varchar(50), interval smallint);
CREATE TABLE TBLVERSIABSEN (versi varchar(5) NOT NULL PRIMARY KEY, tanggal datetime);
CREATE TABLE TBLVERSI (versiabsen varchar(5));
CREATE TABLE TBLUSER2 (userid varchar(20) NOT NULL PRIMARY KEY, password varchar(50), ilevel int);
