-- A branch AR database on a PostgreSQL server (the AR database and each
-- <branch>_AR). Forms as in user.sql.
CREATE TABLE TBLPARAMETER (
    keterangan varchar(20) NOT NULL PRIMARY KEY, type1 varchar(50), type2 varchar(50), type3 date,
    type4 varchar(50));
CREATE TABLE TBLCABANG (kdcab varchar(4) NOT NULL PRIMARY KEY, keterangan varchar(50));
CREATE TABLE TBLPOSSALES (
    kdcab varchar(4) NOT NULL, kdpossales varchar(3) NOT NULL, keterangan varchar(50),
    PRIMARY KEY (kdcab, kdpossales));
CREATE TABLE TBLKOLEKTOR (kdkolektor varchar(5) NOT NULL PRIMARY KEY, keterangan varchar(50));
CREATE TABLE TBLSURVEYOR (kdsurveyor varchar(5) NOT NULL PRIMARY KEY, keterangan varchar(50));
CREATE TABLE TBLAO (kdao varchar(5) NOT NULL PRIMARY KEY, keterangan varchar(50));
CREATE TABLE TBLUSER (
    namauser varchar(20) NOT NULL PRIMARY KEY, password varchar(50), level int,
    accAPPLCS smallint DEFAULT 0 CHECK (accAPPLCS IN (0, 1)), accBPKB smallint DEFAULT 0 CHECK (accBPKB IN (0, 1)));
CREATE TABLE TBLUSERONLINE (userid varchar(20) NOT NULL PRIMARY KEY);
CREATE TABLE GENERATE (
    userid varchar(20) NOT NULL PRIMARY KEY, password varchar(50), mykey varchar(10), nmkomputer varchar(30),
    status varchar(3), tgl_in timestamp(0));
CREATE TABLE DAFTARAO (kodeao varchar(5) NOT NULL PRIMARY KEY, keterangan varchar(30), tgl_in timestamp(0));
CREATE TABLE KONTRAK (nopk varchar(12) NOT NULL PRIMARY KEY, NAMA varchar(50), KET varchar(50));
CREATE TABLE JADWAL (
    NOPK varchar(12) NOT NULL, KE int NOT NULL, TGLBY date, BYRRP numeric(19, 4) DEFAULT 0,
    PRIMARY KEY (NOPK, KE));
CREATE VIEW VIEW_AR AS SELECT nopk, NAMA, KET FROM KONTRAK;
CREATE VIEW VIEW_JADWAL2 AS SELECT NOPK, KE, TGLBY, BYRRP FROM JADWAL;
CREATE TABLE DATACS (
    NOPK varchar(12) NOT NULL PRIMARY KEY, PENERIMA varchar(50), NOPOLISI varchar(12), NOBPKB varchar(20),
    WAJAH bytea);
CREATE TABLE DOKUMEN_KONS (NOPK varchar(12) NOT NULL PRIMARY KEY, picture3 bytea);
CREATE TABLE PPBPKB (
    NOPK varchar(12) NOT NULL PRIMARY KEY, NAMA varchar(50), TGLLUNAS date, TANGGAL timestamp(0),
    USERID varchar(20), TANGGAL2 timestamp(0), USERID2 varchar(20), POSKO varchar(3), WAJAH bytea,
    KTP bytea, TANDATANGAN bytea, SK bytea, WAJAH2 bytea, TANGGAL3 timestamp(0), USERID3 varchar(20));
CREATE TABLE BPKBKELUAR (
    NOPK varchar(12) NOT NULL PRIMARY KEY, otorisasi smallint DEFAULT 0 CHECK (otorisasi IN (0, 1)),
    WAJAH2 bytea);
CREATE TABLE tmpIMAGE (NOPK varchar(12), NAMA varchar(50), GAMBAR bytea);
-- The server clock the program reads (the local time of the server).
CREATE FUNCTION server_clock() RETURNS timestamp(3) LANGUAGE sql STABLE AS 'SELECT LOCALTIMESTAMP(3)';
