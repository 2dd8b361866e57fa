-- The user database (VEDAVOZAVAR) on a PostgreSQL server. Names are unquoted,
-- so the server keeps them in lower case and the program's statements match
-- them in any case. Dates are date columns, dates with times timestamp(0)
-- columns, times of day the "HH:MM:SS" texts the program writes, yes/no
-- flags 0 or 1, pictures bytea.
CREATE TABLE DATAKARYAWAN (
    cabang varchar(4), nip varchar(10) NOT NULL PRIMARY KEY, namakaryawan varchar(30), userid varchar(20),
    userid2 varchar(20), dept varchar(3), status char(1), posko varchar(3), possales varchar(3),
    aokode varchar(5), aotagih1 varchar(5), aotagih2 varchar(5), aotagih3 varchar(4),
    aktif char(1) DEFAULT '0', tanggal timestamp(0), userinput varchar(20), tanggalupdate timestamp(0),
    userupdate varchar(20), finger1 text, finger2 text);
CREATE TABLE DATAKARYAWAN2 (
    NIP varchar(10) NOT NULL PRIMARY KEY, NAMAKARYAWAN varchar(30), USERID varchar(20), USERID2 varchar(20),
    DEPT varchar(3), FINGER1 text, FINGER2 text, AOTAGIH1 varchar(5), AOTAGIH2 varchar(5),
    AOTAGIH3 varchar(4), CABANG varchar(4), aktif char(1) DEFAULT '0');
CREATE TABLE DATAIMGKARYAWAN (nip varchar(10) NOT NULL PRIMARY KEY, wajah bytea, imagejari bytea);
CREATE TABLE TBLKARYAWAN_NONIK (
    CABANG varchar(4), NIPS varchar(10) NOT NULL PRIMARY KEY, NAMAKARYAWAN varchar(30), TANGGAL date,
    tglexp date);
CREATE TABLE ABSENKARYAWAN (
    CABANG varchar(4), NIP varchar(10) NOT NULL, NAMAKARYAWAN varchar(30), TANGGAL date NOT NULL,
    JAM varchar(8) DEFAULT '00:00:00', JAM_IN varchar(8), JAM_OUT varchar(8), KETERANGAN varchar(6),
    TELAT varchar(5), ABSENDI varchar(4), PRIMARY KEY (NIP, TANGGAL));
-- The recap reads a period of one branch (by the employee's list or by the
-- reader) or of every branch.
CREATE INDEX ABSENKARYAWAN_CABANG ON ABSENKARYAWAN (CABANG, TANGGAL);
CREATE INDEX ABSENKARYAWAN_ABSENDI ON ABSENKARYAWAN (ABSENDI, TANGGAL);
CREATE INDEX ABSENKARYAWAN_TANGGAL ON ABSENKARYAWAN (TANGGAL);
CREATE TABLE TBLCABANG (kodecab varchar(4) NOT NULL PRIMARY KEY, keterangan varchar(50), interval smallint);
CREATE TABLE TBLVERSIABSEN (versi varchar(5) NOT NULL PRIMARY KEY, tanggal date);
CREATE TABLE TBLVERSI (versiabsen varchar(5));
CREATE TABLE TBLUSER2 (userid varchar(20) NOT NULL PRIMARY KEY, password varchar(50), ilevel int);
-- The server clock the program reads (the local time of the server).
CREATE FUNCTION server_clock() RETURNS timestamp(3) LANGUAGE sql STABLE AS 'SELECT LOCALTIMESTAMP(3)';
-- Change counters of the employee tables, kept by triggers, so that the
-- attendance station sees in one small read whether its gallery is current,
-- and beside them the counter's value at each employee number's last
-- change, so that it then reads only the rows that changed. The counter
-- steps once per transaction (the step is remembered in a setting local to
-- the transaction): a transaction that writes many rows updates its row
-- once, instead of piling up versions of one row that every later
-- statement of the transaction has to walk. Its lock is held to the end,
-- so the counters' values are committed in their order.
CREATE TABLE VERSIKARYAWAN (TABEL varchar(20) NOT NULL PRIMARY KEY, VERSI bigint NOT NULL);
CREATE TABLE VERSIKARYAWANNIP (TABEL varchar(20) NOT NULL, NIP varchar(10) NOT NULL, VERSI bigint NOT NULL,
    PRIMARY KEY (TABEL, NIP));
CREATE INDEX versikaryawannip_versi ON VERSIKARYAWANNIP (TABEL, VERSI);
CREATE FUNCTION versikaryawan_naik() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    t text := upper(TG_TABLE_NAME);
    k text := 'tamvira.versi_' || lower(TG_TABLE_NAME);
    v bigint := nullif(current_setting(k, true), '')::bigint;
BEGIN
    IF v IS NULL THEN
        INSERT INTO VERSIKARYAWAN VALUES (t, 1) ON CONFLICT (TABEL) DO UPDATE SET VERSI = VERSIKARYAWAN.VERSI + 1
            RETURNING VERSI INTO v;
        PERFORM set_config(k, v::text, true);
    END IF;
    IF TG_OP <> 'INSERT' THEN
        INSERT INTO VERSIKARYAWANNIP VALUES (t, OLD.nip, v) ON CONFLICT (TABEL, NIP) DO UPDATE
            SET VERSI = excluded.VERSI WHERE VERSIKARYAWANNIP.VERSI <> excluded.VERSI;
    END IF;
    IF TG_OP <> 'DELETE' THEN
        INSERT INTO VERSIKARYAWANNIP VALUES (t, NEW.nip, v) ON CONFLICT (TABEL, NIP) DO UPDATE
            SET VERSI = excluded.VERSI WHERE VERSIKARYAWANNIP.VERSI <> excluded.VERSI;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER datakaryawan_versi AFTER INSERT OR UPDATE OR DELETE ON DATAKARYAWAN FOR EACH ROW EXECUTE FUNCTION versikaryawan_naik();
CREATE TRIGGER datakaryawan2_versi AFTER INSERT OR UPDATE OR DELETE ON DATAKARYAWAN2 FOR EACH ROW EXECUTE FUNCTION versikaryawan_naik();
