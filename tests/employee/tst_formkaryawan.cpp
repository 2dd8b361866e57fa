/*
 * Drives the employee window of the demo branch, code 101, through the EmployeeWindow helper and
 * checks the list, the grid keys, the checks a save makes, and what a save writes. init builds a
 * fresh window and each test opens it. Each test then acts through grid keys, panel boxes and
 * buttons. It checks the message boxes taken from MsgBox, the grid rows, and the DATAKARYAWAN,
 * DATAIMGKARYAWAN and TBLKARYAWAN_NONIK rows. Answers to questions are queued with
 * MsgBox::queueAnswer before the save, and ServerClock::pin fixes the time a change records.
 */
#include "data/serverclock.h"
#include "employeewindow.h"
#include "support/modaldriver.h"

// The employee window on the demo branch: the list, the keys of the grid,
// the save's checks and what a save writes.
class tst_formkaryawan : public QObject {
    Q_OBJECT
    std::unique_ptr<EmployeeWindow> t;

    // Insert on the grid: the panel for a new employee.
    void startAdding()
    {
        // The panel must be showing before fill() types into it, so the check stops the test here
        // if Insert did not open it.
        t->gridKey(1, Qt::Key_Insert);
        QVERIFY(t->panel()->isVisible());
    }

private slots:
    // A new window for each test and each data row, so no panel state carries over; cleanup
    // destroys it so the next one starts unopened.
    void init() { t = std::make_unique<EmployeeWindow>(); }
    void cleanup() { t.reset(); }

    void opening()
    {
        QVERIFY(t->open());
        formKARYAWAN* w = t->w.get();
        QCOMPARE(w->windowTitle(), QStringLiteral("::. appl TAMVIRA FINANCE"));
        QStringList headers;
        // Only the first five header columns are compared.
        for (int c = 0; c < 5; ++c)
            headers << t->grid()->horizontalHeaderItem(c)->text();
        QCOMPARE(headers, (QStringList{"N.I.P", "NAMA KARYAWAN", "USERID", "DEPT", "CAB/POSKO"}));
        // The branch's employees by NIP as text, inactive ones too; the posko's description.
        const QStringList rows = t->gridRows();
        QCOMPARE(rows.size(), 9);
        // Rows sort by NIP as text: "101000001" comes before "1010001" because at the seventh
        // character '0' sorts before '1'.
        QCOMPARE(rows.mid(0, 3), (QStringList{"101000001|ANDI SAPUTRA||MKT|POSKO PULOGADUNG",
                                              "101000002|RINA MARLINA||MKT|POSKO PULOGADUNG",
                                              "1010001|BUDI SANTOSO|BUDI|FIN|CABANG JAKARTA TIMUR"}));
        QVERIFY(rows.contains("1010006|HENDRA GUNAWAN||MKT|CABANG JAKARTA TIMUR"));
        QCOMPARE(t->grid()->currentRow(), 0);
        // nROW counts the listed rows and matches the grid's nine.
        QCOMPARE(w->nROW, 9);
        QVERIFY(!t->panel()->isVisible());
        QCOMPARE(t->label("lblKet")->text(), QStringLiteral(" karyawan "));
        QCOMPARE(t->label("Label4")->text(), QStringLiteral(" F1 :  Register Finger"));
        QVERIFY(QFileInfo(w->sFOLDER).isDir());
        // The photo folder is the document root plus the branch code, and open() leaves it
        // existing.
        QCOMPARE(w->sFOLDER, t->env.documentRoot() + "/101/");
        // All four photo buttons start enabled before any capture.
        for (const char* b : {"cmdSTART", "cmdSAVE1", "cmdSTOP", "cmdLOAD"})
            QVERIFY(t->button(b)->isEnabled());
        QVERIFY(t->option("optDEPT_0")->isChecked());
        QVERIFY(!w->findChild<QGroupBox*>("frm1")->isEnabled());
        QVERIFY(MsgBox::takeShown().isEmpty());
    }

    // Delete and Escape change nothing; Cancel hides the panel and keeps what it holds.
    void gridKeysAndCancel()
    {
        QVERIFY(t->open());
        const QStringList before = t->gridRows();
        // Delete and Escape on row 3 must leave the list and the window untouched.
        t->gridKey(3, Qt::Key_Delete);
        t->gridKey(3, Qt::Key_Escape);
        QVERIFY(t->w->isVisible());
        QCOMPARE(t->gridRows(), before);
        QVERIFY(!t->panel()->isVisible());

        // Return on an existing employee opens the panel for a change. The NIP is read-only, and
        // the grid stays enabled, unlike when adding.
        t->gridKey(5, Qt::Key_Return); // AGUS PRATAMA
        QVERIFY(t->panel()->isVisible());
        QVERIFY(t->box("txtNIP")->isReadOnly());
        QVERIFY(t->grid()->isEnabled());
        QCOMPARE(t->focused(), QStringLiteral("txtNAMA"));
        t->box("txtNAMA")->setText("DIUBAH");
        t->button("cmdCANCEL")->click();
        QVERIFY(!t->panel()->isVisible());
        // Cancel keeps the typed text in the box, while the stored name below stays as it was.
        QCOMPARE(t->box("txtNAMA")->text(), QStringLiteral("DIUBAH"));
        QCOMPARE(t->focused(), QStringLiteral("FLEX_GRID"));
        QCOMPARE(EmployeeWindow::stored("1010003", "namakaryawan"), QStringLiteral("AGUS PRATAMA"));

        startAdding();
        QVERIFY(!t->box("txtNIP")->isReadOnly());
        QVERIFY(!t->w->findChild<QGroupBox*>("frmGRID")->isEnabled());
        QCOMPARE(t->box("txtNAMA")->text(), QString()); // the panel starts afresh
        // Adding counts the new row: the nine listed plus one.
        QCOMPARE(t->w->nROW, 10);
        QCOMPARE(t->focused(), QStringLiteral("txtNIP"));
        t->button("cmdCANCEL")->click();
        QVERIFY(t->w->findChild<QGroupBox*>("frmGRID")->isEnabled());
    }

    void emptyBranch()
    {
        // With no employees, the grid still shows one row of five empty cells joined by '|'.
        TestEnv::exec(cnUSER, "DELETE FROM DATAKARYAWAN WHERE cabang = '101'");
        QVERIFY(t->open());
        QCOMPARE(t->gridRows(), QStringList{"||||"});
        // Watches for the enrollment window. Return on the blank row must open no panel, and F1
        // must open no enrollment.
        ModalDriver enrollment("formREGFINGER2");
        t->gridKey(1, Qt::Key_Return);
        QVERIFY(!t->panel()->isVisible());
        t->gridKey(1, Qt::Key_F1);
        // Lets a queued opening of the enrollment window happen before it is checked.
        QCoreApplication::processEvents();
        QVERIFY(!enrollment.opened());
        startAdding();
        // With no employees, nROW counts only the new row. After the save, the blank row is
        // replaced by the saved one.
        QCOMPARE(t->w->nROW, 1);
        t->fill("1010008", "FAJAR NUGROHO");
        t->save();
        QCOMPARE(t->gridRows(), QStringList{"1010008|FAJAR NUGROHO||FIN|CABANG JAKARTA TIMUR"});
    }

    void saveChecks_data()
    {
        QTest::addColumn<QString>("nip");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("posko");
        QTest::addColumn<QString>("possales");
        QTest::addColumn<QString>("cleared"); // option group left with no button
        QTest::addColumn<int>("answer");      // to the question about a missing NIP
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("focus");
        const QString ask = "Confirm: Karyawan Baru yang belum ada NIP di HRD ?";
        // Answering No to the missing-NIP question still shows the NIP message, and focus goes
        // back to txtNIP.
        QTest::newRow("no NIP, answered No")
            << ""
            << "BARU"
            << "101"
            << "P01"
            << "" << int(MsgBox::No) << QStringList{ask, "Info: NIP Karyawan tidak boleh kosong ....!"} << "txtNIP";
        QTest::newRow("no name") << "1010008"
                                 << ""
                                 << "101"
                                 << "P01"
                                 << "" << 0 << QStringList{"Info: Nama Karyawan tidak boleh kosong ....!"} << "txtNAMA";
        // Answering Yes lets the missing NIP pass. A name of two spaces still fails as empty.
        QTest::newRow("no NIP, Yes, blank name")
            << ""
            << "  "
            << "101"
            << "P01"
            << "" << int(MsgBox::Yes) << QStringList{ask, "Info: Nama Karyawan tidak boleh kosong ....!"} << "txtNAMA";
        // Rows with a typed NIP and a name fail at one later field each: department, status, posko
        // or pos sales.
        QTest::newRow("no department") << "1010008"
                                       << "X"
                                       << "101"
                                       << "P01"
                                       << "optDEPT" << 0 << QStringList{"Info: Department tidak boleh kosong ....!"}
                                       << "optDEPT_0";
        QTest::newRow("no status") << "1010008"
                                   << "X"
                                   << "101"
                                   << "P01"
                                   << "optSTATUS" << 0 << QStringList{"Info: Status cabang tidak boleh kosong ....!"}
                                   << "optSTATUS_0";
        QTest::newRow("no posko") << "1010008"
                                  << "X"
                                  << ""
                                  << "P01"
                                  << "" << 0 << QStringList{"Info: Kode Cab/Posko tidak boleh kosong ....!"}
                                  << "txtPOSKO";
        // A posko of one space passes its check while a pos sales of two spaces fails, so the two
        // fields treat blanks differently.
        QTest::newRow("posko a space passes, pos sales spaces fail")
            << "1010008"
            << "X"
            << " "
            << "  "
            << "" << 0 << QStringList{"Info: Kode Pos Sales tidak boleh kosong ....!"} << "txtPOSSALES";
    }
    void saveChecks()
    {
        QFETCH(QString, nip);
        QFETCH(QString, name);
        QFETCH(QString, posko);
        QFETCH(QString, possales);
        QFETCH(QString, cleared);
        QFETCH(int, answer);
        QFETCH(QStringList, shown);
        QFETCH(QString, focus);
        QVERIFY(t->open());
        startAdding();
        t->fill(nip, name, posko, possales);
        if (!cleared.isEmpty()) {
            // A checked button of an exclusive QButtonGroup cannot be unchecked directly. The
            // group is made non-exclusive for the uncheck, then restored.
            QButtonGroup* g = t->group(qPrintable(cleared));
            g->setExclusive(false);
            g->checkedButton()->setChecked(false);
            g->setExclusive(true);
        }
        // An answer of 0 queues nothing; only rows without a NIP reach the question.
        if (answer)
            MsgBox::queueAnswer(MsgBox::Answer(answer));
        t->save();
        const auto boxes = MsgBox::takeShown();
        QCOMPARE(EmployeeWindow::texts(boxes), shown);
        // The last box is the Info message of the failed check, after any Confirm question.
        QCOMPARE(boxes.last().icon, MsgBox::Information);
        QCOMPARE(t->focused(), focus);
        QVERIFY(t->panel()->isVisible());
        // The demo's ten employees and the nine of branches 102 and 201: nothing added.
        QCOMPARE(EmployeeWindow::count("SELECT COUNT(*) FROM DATAKARYAWAN"), 19);
        // The temporary-number and photo tables keep their demo counts.
        QCOMPARE(EmployeeWindow::count("SELECT COUNT(*) FROM TBLKARYAWAN_NONIK"), 2);
        QCOMPARE(EmployeeWindow::count("SELECT COUNT(*) FROM DATAIMGKARYAWAN"), 4);
        QCOMPARE(t->gridRows().size(), 9);
    }

    void newEmployee_data()
    {
        QTest::addColumn<QString>("nip");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("aktif");
        QTest::addColumn<QString>("storedNip");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("typed NIP") << "1010008"
                                   << "FAJAR NUGROHO" << 0 << 0 << "1010008" << QStringList{};
        // An empty NIP answered Yes gets a drawn number. The branch already lists 101000001 and
        // 101000002, and the expected number is 101000003.
        QTest::newRow("temporary number")
            << ""
            << "TONO" << 1 << 0 << "101000003" << QStringList{"Confirm: Karyawan Baru yang belum ada NIP di HRD ?"};
        QTest::newRow("pos sales, not active") << "1010011"
                                               << "DIAN PURNAMA" << 2 << 1 << "1010011" << QStringList{};
        // The name is stored exactly as typed, apostrophe included.
        QTest::newRow("apostrophe stored as typed") << "1010012"
                                                    << "O'NEIL" << 0 << 0 << "1010012" << QStringList{};
    }
    void newEmployee()
    {
        QFETCH(QString, nip);
        QFETCH(QString, name);
        QFETCH(int, status);
        QFETCH(int, aktif);
        QFETCH(QString, storedNip);
        QFETCH(QStringList, shown);
        QVERIFY(t->open());
        const QStringList before = t->gridRows();
        startAdding();
        t->fill(nip, name);
        t->option(qPrintable(QStringLiteral("optSTATUS_%1").arg(status)))->setChecked(true);
        t->option(qPrintable(QStringLiteral("optAKTIF_%1").arg(aktif)))->setChecked(true);
        // The trailing space of the user ID is kept in the stored row and in the grid.
        t->box("txtUSERID")->setText("BARU ");
        // Yes answers the missing-NIP question. Rows with a typed NIP expect no box at all.
        MsgBox::queueAnswer(MsgBox::Yes);
        t->save();
        QCOMPARE(EmployeeWindow::texts(MsgBox::takeShown()), shown);
        QSqlQuery q = runQuery(cnUSER,
                               "SELECT cabang, namakaryawan, userid, dept, status, posko, possales, aotagih3, aktif, "
                               "tanggal, userinput, tanggalupdate FROM DATAKARYAWAN WHERE nip = ?",
                               {storedNip});
        QVERIFY(q.next());
        QStringList row;
        // NULL is written as the text "NULL" so a missing value differs from an empty one:
        // tanggalupdate is NULL for a new row, and aotagih3 is empty.
        for (int c = 0; c < 12; ++c)
            row << (q.value(c).isNull() ? "NULL" : TestEnv::text(q.value(c)));
        // Posko 101 and pos sales P01 come from fill(), FIN from the department option left at its
        // default, and tanggal and userinput from the recorded author.
        QCOMPARE(row, (QStringList{"101", name, "BARU ", "FIN", QString::number(status), "101", "P01", "",
                                   QString::number(aktif), "2026-12-14 08:00:00", "MANAGER", "NULL"}));
        // The photo row exists, without a photo.
        QVERIFY(
            TestEnv::scalar(cnUSER, "SELECT COUNT(*) FROM DATAIMGKARYAWAN WHERE nip = ? AND wajah IS NULL", {storedNip})
                .toInt() == 1);
        // Appended at the end, the list not re-sorted.
        QCOMPARE(t->gridRows(), before + QStringList{storedNip + "|" + name + "|BARU |FIN|CABANG JAKARTA TIMUR"});
        // currentRow is zero-based, so with nine rows before, the appended row is index 9.
        QCOMPARE(t->grid()->currentRow(), before.size());
        QVERIFY(!t->panel()->isVisible());
        // Only a drawn number gets a TBLKARYAWAN_NONIK row, dated like the employee and expiring
        // one month later: 2026-12-14 gives 2027-01-14.
        if (nip.isEmpty())
            QCOMPARE(TestEnv::scalar(cnUSER,
                                     "SELECT NAMAKARYAWAN || '|' || TANGGAL || '|' || tglexp "
                                     "FROM TBLKARYAWAN_NONIK WHERE NIPS = ?",
                                     {storedNip})
                         .toString(),
                     name + "|2026-12-14|2027-01-14");

        // Shown again as stored.
        t->gridKey(t->rowOf(storedNip), Qt::Key_Return);
        QCOMPARE(t->box("txtNAMA")->text(), name);
        QVERIFY(t->option(qPrintable(QStringLiteral("optSTATUS_%1").arg(status)))->isChecked());
        QVERIFY(t->option(qPrintable(QStringLiteral("optAKTIF_%1").arg(aktif)))->isChecked());
        QCOMPARE(t->label("lblCABANG")->text(), QStringLiteral(" CABANG JAKARTA TIMUR"));
    }

    // Every employee of the demo branch can be changed and saved as it is:
    // each has the posko and the pos sales a save needs.
    void demoEmployeesSaveAsTheyAre_data()
    {
        QTest::addColumn<QString>("nip");
        // The same nine NIPs that the branch lists when the window opens.
        for (const char* nip :
             {"1010001", "1010002", "1010003", "1010004", "1010005", "1010006", "1010007", "101000001", "101000002"})
            QTest::newRow(nip) << QString::fromLatin1(nip);
    }
    void demoEmployeesSaveAsTheyAre()
    {
        QFETCH(QString, nip);
        const QString posko = EmployeeWindow::stored(nip, "posko");
        const QString possales = EmployeeWindow::stored(nip, "possales");
        QVERIFY(t->open());
        t->gridKey(t->rowOf(nip), Qt::Key_Return);
        QCOMPARE(t->box("txtNIP")->text(), nip);
        // The clock is pinned after opening so the save records exactly this time and the MANAGER
        // user.
        ServerClock::pin(QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
        t->save();
        QCOMPARE(EmployeeWindow::texts(MsgBox::takeShown()), QStringList{});
        // Four columns are joined into one string so a single comparison shows all of them. Posko
        // and pos sales must come back unchanged.
        QCOMPARE(EmployeeWindow::stored(nip, "tanggalupdate") + "|" + EmployeeWindow::stored(nip, "userupdate") + "|" +
                     EmployeeWindow::stored(nip, "posko") + "|" + EmployeeWindow::stored(nip, "possales"),
                 "2026-12-15 09:30:00|MANAGER|" + posko + "|" + possales);
    }

    void changeKeepsAuthorAndRow()
    {
        QVERIFY(t->open());
        const QStringList before = t->gridRows();
        // rowOf gives a one-based grid row while currentRow is zero-based, hence row - 1 below.
        const int row = t->rowOf("1010003");
        t->gridKey(row, Qt::Key_Return);
        QCOMPARE(t->box("txtNIP")->text(), QStringLiteral("1010003"));
        QVERIFY(t->option("optDEPT_1")->isChecked());
        QVERIFY(t->option("optSTATUS_1")->isChecked());
        QCOMPARE(t->box("txtPOSKO")->text(), QStringLiteral("A01"));
        QCOMPARE(t->label("lblCABANG")->text(), QStringLiteral(" POSKO CAKUNG"));
        QCOMPARE(t->box("txtAOTAGIH1")->text(), QStringLiteral("K0001"));
        QCOMPARE(t->label("lblAOTAGIH1")->text(), QStringLiteral(" ")); // described in TBLAO only
        ServerClock::pin(QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
        t->box("txtNAMA")->setText("AGUS PRATAMA PUTRA");
        t->box("txtPOSSALES")->setText("P01");
        t->save();
        QVERIFY(MsgBox::takeShown().isEmpty());
        // Eight columns are selected. The first seven are compared as text, and finger1 is checked
        // on its own.
        QSqlQuery q = runQuery(cnUSER, "SELECT cabang, namakaryawan, tanggal, userinput, tanggalupdate, userupdate, "
                                       "aotagih1, finger1 FROM DATAKARYAWAN WHERE nip = '1010003'");
        QVERIFY(q.next());
        QStringList got;
        for (int c = 0; c < 7; ++c)
            got << TestEnv::text(q.value(c));
        // The creation date and author stay as first stored; only the update columns take the
        // pinned time and MANAGER.
        QCOMPARE(got, (QStringList{"101", "AGUS PRATAMA PUTRA", "2025-12-14 08:00:00", "ADMIN", "2026-12-15 09:30:00",
                                   "MANAGER", "K0001"}));
        QVERIFY(!q.value(7).toString().isEmpty()); // the templates are not this window's
        QStringList expected = before;
        // The changed row is rewritten in place, with the description of its own posko, not the
        // branch.
        expected[row - 1] = "1010003|AGUS PRATAMA PUTRA|AGUS|MKT|POSKO CAKUNG";
        QCOMPARE(t->gridRows(), expected);
        QCOMPARE(t->grid()->currentRow(), row - 1);
    }

    // Rows that hold odd values: NULLs show empty, a status outside 0-2 no
    // button, a department other than MKT shows FIN.
    void oddStoredValues()
    {
        // Department ACC, status 7 and NULLs stand for stored values the window's options cannot
        // show.
        TestEnv::exec(cnUSER, "UPDATE DATAKARYAWAN SET dept = 'ACC', status = '7', posko = NULL, aktif = NULL, "
                              "aokode = NULL WHERE nip = '1010002'");
        QVERIFY(t->open());
        t->gridKey(t->rowOf("1010002"), Qt::Key_Return);
        QVERIFY(t->option("optDEPT_0")->isChecked());
        QCOMPARE(t->w->sDEPT(), QStringLiteral("FIN"));
        QCOMPARE(t->group("optSTATUS")->checkedId(), -1);
        QCOMPARE(t->group("optAKTIF")->checkedId(), -1);
        QCOMPARE(t->box("txtPOSKO")->text(), QString());
        QVERIFY(MsgBox::takeShown().isEmpty());
        // Posko and pos sales are filled so that the status is the first check left to fail.
        t->box("txtPOSKO")->setText("101");
        t->box("txtPOSSALES")->setText("P01");
        t->save();
        QCOMPARE(EmployeeWindow::texts(MsgBox::takeShown()),
                 QStringList{"Info: Status cabang tidak boleh kosong ....!"});
    }

    // A NIP that another workstation took after the checks: the save writes
    // nothing and the other row stays as it was.
    void nipTakenMeanwhile_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("taken");
        // The typed NIP is inserted in branch 102 after the panel is filled and before the save.
        QTest::newRow("typed NIP") << "1010012"
                                   << "1010012";
        // With no NIP, the number the save will draw is inserted first.
        QTest::newRow("temporary number just drawn") << ""
                                                     << "101000003";
    }
    void nipTakenMeanwhile()
    {
        QFETCH(QString, typed);
        QFETCH(QString, taken);
        QVERIFY(t->open());
        const QStringList before = t->gridRows();
        startAdding();
        t->fill(typed, "BARU");
        TestEnv::exec(
            cnUSER, "INSERT INTO DATAKARYAWAN (cabang, nip, namakaryawan, dept) VALUES ('102', ?, 'LAIN ORANG', 'MKT')",
            {taken});
        MsgBox::queueAnswer(MsgBox::Yes);
        t->save();
        // The message names the other branch and the holder of the NIP, with two spaces after the
        // branch code.
        QStringList expected{"Tamvira: N I P : " + taken + " Sudah ada dicab 102  a/n. LAIN ORANG....!"};
        if (typed.isEmpty())
            expected.prepend("Confirm: Karyawan Baru yang belum ada NIP di HRD ?");
        QCOMPARE(EmployeeWindow::texts(MsgBox::takeShown()), expected);
        QCOMPARE(EmployeeWindow::stored(taken, "cabang || '|' || namakaryawan || '|' || dept"),
                 QStringLiteral("102|LAIN ORANG|MKT"));
        // No photo row is written for the taken NIP either.
        QCOMPARE(EmployeeWindow::count("SELECT COUNT(*) FROM DATAIMGKARYAWAN WHERE nip = ?", {taken}), 0);
        QCOMPARE(t->gridRows(), before);
        QVERIFY(t->panel()->isVisible());
        QCOMPARE(t->focused(), QStringLiteral("txtNIP"));
        if (!typed.isEmpty()) {
            QCOMPARE(t->box("txtNIP")->text(), typed);
            return;
        }
        // The drawn number stays used; the next save draws another.
        QCOMPARE(t->box("txtNIP")->text(), QString());
        // The drawn number stays recorded in TBLKARYAWAN_NONIK though the save failed, so the next
        // save draws 101000004.
        QCOMPARE(EmployeeWindow::count("SELECT COUNT(*) FROM TBLKARYAWAN_NONIK WHERE NIPS = ?", {taken}), 1);
        MsgBox::queueAnswer(MsgBox::Yes);
        t->save();
        MsgBox::takeShown();
        QCOMPARE(EmployeeWindow::stored("101000004", "namakaryawan"), QStringLiteral("BARU"));
        QCOMPARE(t->gridRows().size(), before.size() + 1);
    }

    // A failing save shows its description and writes neither row.
    void failingSaveRollsBack()
    {
        QVERIFY(t->open());
        const QStringList before = t->gridRows();
        startAdding();
        t->fill("1010008", "FAJAR NUGROHO");
        // Without the photo table, the second write of the save fails.
        TestEnv::exec(cnUSER, "DROP TABLE DATAIMGKARYAWAN");
        t->save();
        const auto boxes = MsgBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].caption, QStringLiteral("Error"));
        QCOMPARE(boxes[0].icon, MsgBox::Critical);
        QVERIFY2(boxes[0].text.contains("DATAIMGKARYAWAN", Qt::CaseInsensitive), qPrintable(boxes[0].text));
        // stored() gives "<no row>" when no row matches, so the employee row was undone along with
        // the failed photo row.
        QCOMPARE(EmployeeWindow::stored("1010008", "nip"), QStringLiteral("<no row>"));
        QVERIFY(t->panel()->isVisible());
        // The panel stays open with what was typed, so the user can save again.
        QCOMPARE(t->box("txtNAMA")->text(), QStringLiteral("FAJAR NUGROHO"));
        QCOMPARE(t->gridRows(), before);
    }

    // F1 hands the selected employee to the enrollment window.
    void f1OpensEnrollment()
    {
        QVERIFY(t->open());
        QString nip, name;
        // The callback runs while the enrollment window is open and reads the NIP and name it was
        // given.
        ModalDriver enrollment("formREGFINGER2", [&](QWidget* reg) {
            nip = reg->findChild<QLineEdit*>("txtUSER")->text();
            name = reg->findChild<QLineEdit*>("txtNAMA")->text();
        });
        t->gridKey(t->rowOf("1010004"), Qt::Key_F1);
        QVERIFY(enrollment.opened());
        QCOMPARE(nip, QStringLiteral("1010004"));
        QCOMPARE(name, QStringLiteral("DEWI LESTARI"));
        // F1 opens enrollment without opening the edit panel.
        QVERIFY(!t->panel()->isVisible());
    }
};

// QTEST_MAIN builds the application and runs every private slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_formkaryawan)
#include "tst_formkaryawan.moc"
