-- A branch AR database for a test server: run in the AR database (and in each <branch>_AR).
CREATE TABLE TBLPARAMETER (
    keterangan varchar(20) NOT NULL PRIMARY KEY, type1 varchar(50), type2 varchar(50), type3 datetime,
    type4 varchar(50));
CREATE TABLE TBLCABANG (kdcab varchar(4) NOT NULL PRIMARY KEY, keterangan varchar(50));
CREATE TABLE TBLPOSSALES (
    kdcab varchar(4) NOT NULL, kdpossales varchar(3) NOT NULL, keterangan varchar(50),
    PRIMARY KEY (kdcab, kdpossales));
CREATE TABLE TBLKOLEKTOR (kdkolektor varchar(5) NOT NULL PRIMARY KEY, keterangan varchar(50));
CREATE TABLE TBLSURVEYOR (kdsurveyor varchar(5) NOT NULL PRIMARY KEY, keterangan varchar(50));
CREATE TABLE TBLAO (kdao varchar(5) NOT NULL PRIMARY KEY, keterangan varchar(50));
CREATE TABLE TBLUSER (
    namauser varchar(20) NOT NULL PRIMARY KEY, password varchar(50), level int, accAPPLCS bit DEFAULT 0,
    accBPKB bit DEFAULT 0);
CREATE TABLE TBLUSERONLINE (userid varchar(20) NOT NULL PRIMARY KEY);
CREATE TABLE GENERATE (
    userid varchar(20) NOT NULL PRIMARY KEY, password varchar(50), mykey varchar(10), nmkomputer varchar(30),
    status varchar(3), tgl_in datetime);
CREATE TABLE DAFTARAO (kodeao varchar(5) NOT NULL PRIMARY KEY, keterangan varchar(30), tgl_in datetime);
CREATE TABLE KONTRAK (nopk varchar(12) NOT NULL PRIMARY KEY, NAMA varchar(50), KET varchar(50));
CREATE TABLE JADWAL (
    NOPK varchar(12) NOT NULL, KE int NOT NULL, TGLBY datetime, BYRRP money DEFAULT 0, PRIMARY KEY (NOPK, KE));
GO
CREATE VIEW VIEW_AR AS SELECT nopk, NAMA, KET FROM KONTRAK;
GO
CREATE VIEW VIEW_JADWAL2 AS SELECT NOPK, KE, TGLBY, BYRRP FROM JADWAL;
GO
CREATE TABLE DATACS (
    NOPK varchar(12) NOT NULL PRIMARY KEY, PENERIMA varchar(50), NOPOLISI varchar(12), NOBPKB varchar(20),
    WAJAH varbinary(max));
CREATE TABLE DOKUMEN_KONS (NOPK varchar(12) NOT NULL PRIMARY KEY, picture3 varbinary(max));
CREATE TABLE PPBPKB (
    NOPK varchar(12) NOT NULL PRIMARY KEY, NAMA varchar(50), TGLLUNAS datetime, TANGGAL datetime,
    USERID varchar(20), TANGGAL2 datetime, USERID2 varchar(20), POSKO varchar(3), WAJAH varbinary(max),
    KTP varbinary(max), TANDATANGAN varbinary(max), SK varbinary(max), WAJAH2 varbinary(max),
    TANGGAL3 datetime, USERID3 varchar(20));
CREATE TABLE BPKBKELUAR (NOPK varchar(12) NOT NULL PRIMARY KEY, otorisasi bit DEFAULT 0, WAJAH2 varbinary(max));
CREATE TABLE tmpIMAGE (NOPK varchar(12), NAMA varchar(50), GAMBAR varbinary(max));
