/*
 * Exercises the employee record panel's field checks offscreen, through keystrokes, focus changes
 * and Save clicks as a user makes them. Every slot gets a newly built EmployeeWindow from init and
 * destroys it in cleanup, and most begin with startAdding, which opens the window and starts a new
 * employee with the focus on the NIP. Tests then type, press Enter or click Save, and read the
 * outcome three ways: the boxes recorded by MsgBox::takeShown, the name of the focused widget, and
 * the stored column from EmployeeWindow::stored. Data-driven slots pair a _data table with a slot
 * that fetches the same columns.
 */
#include "data/browsedriver.h"
#include "employeewindow.h"

#include <QSignalSpy>
#include <memory>

// The record panel's fields as a user leaves them: the NIP and user-id
// checks of a new employee, the code fields and their labels, the keys.
class tst_employeefields : public QObject {
    Q_OBJECT
    std::unique_ptr<EmployeeWindow> t;

    // Types text as keystrokes carrying it, beyond Latin-1 too.
    static void type(QLineEdit* box, const QString& text)
    {
        // Each character goes out as its own click with Key_unknown and the character as the event
        // text, so the box inserts the text itself and no Qt key code is needed for it.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // Every caller's first steps rely on the focus being in txtNIP after this, because
    // typeAndEnter does not move the focus itself.
    void startAdding()
    {
        // The focus checks below only hold once the window is active.
        QVERIFY(t->open());
        // Row 1 here is grid row 0; Insert on the grid starts a new employee.
        t->gridKey(1, Qt::Key_Insert);
        QCOMPARE(t->focused(), QStringLiteral("txtNIP"));
    }

private slots:
    // A new window and test environment for every slot, so no slot sees another's focus, boxes or
    // panel state.
    void init() { t = std::make_unique<EmployeeWindow>(); }
    // Destroys the window first, then ends the scripted file dialogs, per the EmployeeWindow
    // destructor.
    void cleanup() { t.reset(); }

    // An empty "shown" means the NIP is accepted from HR and its name fills txtNAMA; a refused NIP
    // leaves the name empty and the department at FIN, e.g. "9999999" gives the HRD PUSAT message.
    // Of the accepted rows, only 1010008 yields MKT.
    void newNip_data()
    {
        QTest::addColumn<QString>("nip");
        QTest::addColumn<QString>("shown"); // "" when accepted
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("dept");
        QTest::newRow("of another branch") << "1020001"
                                           << "Tamvira: N I P : 1020001 Sudah ada dicab 102  a/n. YANTI SUSANTI....!"
                                           << ""
                                           << "FIN";
        QTest::newRow("of this branch") << "1010003"
                                        << "Tamvira: N I P : 1010003 Sudah ada dicab 101  a/n. AGUS PRATAMA....!"
                                        << ""
                                        << "FIN";
        QTest::newRow("missing at HR") << "9999999"
                                       << "Tamvira: N I P : 9999999 tidak ada di data HRD PUSAT....!"
                                       << ""
                                       << "FIN";
        QTest::newRow("HR marketing") << "1010008"
                                      << ""
                                      << "FAJAR NUGROHO"
                                      << "MKT";
        QTest::newRow("HR finance") << "1010009"
                                    << ""
                                    << "INDAH PERMATASARI"
                                    << "FIN";
        QTest::newRow("HR other department") << "1010010"
                                             << ""
                                             << "YUSUF HIDAYAT"
                                             << "FIN";
    }
    void newNip()
    {
        QFETCH(QString, nip);
        QFETCH(QString, shown);
        QFETCH(QString, name);
        QFETCH(QString, dept);
        startAdding();
        t->typeAndEnter("txtNIP", nip);
        // takeShown drains the recorded boxes, so later checks only see boxes shown after this
        // point.
        const auto boxes = MsgBox::takeShown();
        if (shown.isEmpty()) {
            QVERIFY(boxes.isEmpty());
            QCOMPARE(t->box("txtNIP")->text(), nip);
            QCOMPARE(t->focused(), QStringLiteral("txtNAMA"));
        } else {
            // A refusal must show exactly one box, with the expected caption and text.
            QCOMPARE(EmployeeWindow::texts(boxes), QStringList{shown});
            QCOMPARE(boxes[0].icon, MsgBox::Information);
            QCOMPARE(t->box("txtNIP")->text(), QString());
            QCOMPARE(t->focused(), QStringLiteral("txtNIP"));
        }
        QCOMPARE(t->box("txtNAMA")->text(), name);
        QCOMPARE(t->w->sDEPT(), dept);
        // The marketing code group frm1 is enabled only for MKT, so only the "HR marketing" row
        // expects it enabled.
        QCOMPARE(t->w->findChild<QGroupBox*>("frm1")->isEnabled(), dept == "MKT");
    }

    // Finance empties the marketing codes; back to marketing they stay empty.
    void financeEmptiesMarketing()
    {
        startAdding();
        // Marketing first, so frm1 is enabled and holds codes that the FIN NIP must then wipe.
        t->option("optDEPT_1")->click();
        t->box("txtAOKODE")->setText("S0001");
        t->label("lblAOKODE")->setText(" SURVEYOR 1");
        t->box("txtAOTAGIH1")->setText("K0001");
        // Accepting a NIP whose HR department is FIN switches the option to optDEPT_0 and clears
        // the marketing codes and their labels.
        t->typeAndEnter("txtNIP", "1010009"); // head office says FIN
        QVERIFY(t->option("optDEPT_0")->isChecked());
        QCOMPARE(t->box("txtAOKODE")->text(), QString());
        QCOMPARE(t->label("lblAOKODE")->text(), QString());
        QCOMPARE(t->box("txtAOTAGIH1")->text(), QString());
        // Choosing marketing again enables the group but does not restore the codes it held.
        t->option("optDEPT_1")->click();
        QVERIFY(t->w->findChild<QGroupBox*>("frm1")->isEnabled());
        QCOMPARE(t->box("txtAOKODE")->text(), QString());
    }

    // An unreachable HR table refuses a new NIP with its description; the
    // locked NIP of an employee being changed is not checked at all.
    void hrUnreachable()
    {
        // On SQLite the HR data is an attached database named HRD, so detaching it leaves the HR
        // table unresolvable.
        if (cnUSER.engine() == Engine::Sqlite) {
            TestEnv::exec(cnUSER, "DETACH DATABASE HRD");
        } else {
            // The head office's table gone behind the linked server.
            Connection hr("head-office");
            // A separate connection named "head-office" reaches the HRD database itself to drop
            // the table the branch reads through the link.
            TestEnv::openDatabase(hr, "HRD");
            TestEnv::exec(hr, "DROP TABLE HR_KARYAWAN");
            hr.close();
        }
        startAdding();
        t->typeAndEnter("txtNIP", "1010008");
        const auto boxes = MsgBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].caption, QStringLiteral("Tamvira"));
        QCOMPARE(boxes[0].icon, MsgBox::Critical);
        // The description must name the table, compared without case because the text comes from
        // the database engine.
        QVERIFY2(boxes[0].text.contains("HR_KARYAWAN", Qt::CaseInsensitive), qPrintable(boxes[0].text));
        QCOMPARE(t->box("txtNIP")->text(), QString());
        QCOMPARE(t->focused(), QStringLiteral("txtNIP"));

        // Cancel drops the new record; Enter on 1010003's row then opens an existing employee for
        // change.
        t->button("cmdCANCEL")->click();
        t->gridKey(t->rowOf("1010003"), Qt::Key_Return);
        // Enter in the locked NIP moves on to the name with no box, even though HR is unreachable,
        // which shows no HR lookup ran.
        t->box("txtNIP")->setFocus();
        QTest::keyClick(t->box("txtNIP"), Qt::Key_Return);
        QCOMPARE(t->focused(), QStringLiteral("txtNAMA"));
        QVERIFY(MsgBox::takeShown().isEmpty());
    }

    // A refused NIP keeps the focus, and the click that tried to leave it does not save.
    void clickPastRefusedNip()
    {
        startAdding();
        // Typed without Enter, so the NIP check only runs when the Save click takes the focus
        // away.
        QTest::keyClicks(t->box("txtNIP"), "9999999");
        t->box("txtNAMA")->setText("X");
        // The click's focus change runs the NIP check, which refuses 9999999; Save does not go on
        // to store.
        QTest::mouseClick(t->button("cmdSAVE"), Qt::LeftButton);
        QCOMPARE(EmployeeWindow::texts(MsgBox::takeShown()),
                 QStringList{"Tamvira: N I P : 9999999 tidak ada di data HRD PUSAT....!"});
        QCOMPARE(t->focused(), QStringLiteral("txtNIP"));
        // Lets events left over from the refused click run before the second attempt.
        QCoreApplication::processEvents();
        // A later click works.
        t->box("txtNIP")->setText("1010008");
        t->box("txtPOSKO")->setText("101");
        t->box("txtPOSSALES")->setText("P01");
        QTest::mouseClick(t->button("cmdSAVE"), Qt::LeftButton);
        QVERIFY(MsgBox::takeShown().isEmpty());
        QCOMPARE(EmployeeWindow::stored("1010008", "namakaryawan"), QStringLiteral("FAJAR NUGROHO"));
    }

    void userId_data()
    {
        // Finance checks the id against TBLUSER and marketing against the online user list; each
        // refusal names the list that lacked it. An accepted id is stored upper-cased, e.g. "budi"
        // becomes "BUDI", and a blank id passes in either department.
        QTest::addColumn<QString>("nip");  // typed first, "" to keep the department
        QTest::addColumn<QString>("dept"); // button clicked when no NIP is typed
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("finance: in TBLUSER") << ""
                                             << "optDEPT_0"
                                             << "budi"
                                             << "";
        QTest::newRow("finance: online list only") << ""
                                                   << "optDEPT_0"
                                                   << "FAJAR"
                                                   << "Tamvira: User Id : FAJAR tidak ada di Table User ....!";
        QTest::newRow("marketing: online list") << ""
                                                << "optDEPT_1"
                                                << "FAJAR"
                                                << "";
        QTest::newRow("marketing: TBLUSER only") << ""
                                                 << "optDEPT_1"
                                                 << "BUDI"
                                                 << "Tamvira: User Id : BUDI tidak ada di Table User Online ....!";
        // Head office's ACC shows as finance, and finance is what is checked.
        QTest::newRow("HR ACC checked as finance") << "1010010"
                                                   << ""
                                                   << "FAJAR"
                                                   << "Tamvira: User Id : FAJAR tidak ada di Table User ....!";
        QTest::newRow("blank, whatever the department") << ""
                                                        << "optDEPT_1"
                                                        << "   "
                                                        << "";
    }
    void userId()
    {
        // Rows with a NIP leave the department to HR; rows without one click the department
        // button.
        QFETCH(QString, nip);
        QFETCH(QString, dept);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        startAdding();
        if (!nip.isEmpty())
            t->typeAndEnter("txtNIP", nip);
        if (!dept.isEmpty())
            t->option(qPrintable(dept))->click();
        // typeAndEnter does not move the focus, so the user-id box must hold it first.
        t->box("txtUSERID")->setFocus();
        t->typeAndEnter("txtUSERID", typed);
        const auto boxes = MsgBox::takeShown();
        if (shown.isEmpty()) {
            QVERIFY(boxes.isEmpty());
            // Accepted text is shown upper-cased and the focus moves on to optAKTIF_0.
            QCOMPARE(t->box("txtUSERID")->text(), typed.toUpper());
            QCOMPARE(t->focused(), QStringLiteral("optAKTIF_0"));
        } else {
            QCOMPARE(EmployeeWindow::texts(boxes), QStringList{shown});
            QCOMPARE(t->box("txtUSERID")->text(), QString());
            QCOMPARE(t->focused(), QStringLiteral("txtUSERID"));
        }
    }

    // Codes are typed in lower case and must come back upper-cased, e.g. "k0003" becomes "K0003",
    // with the label set to the description after one leading space. The pos sales label shows
    // only the space, and an empty second collector leaves both the code and the label empty.
    void codeLabels_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::newRow("posko") << "txtPOSKO"
                               << "101"
                               << "lblCABANG"
                               << " CABANG JAKARTA TIMUR";
        QTest::newRow("pos sales: described from TBLCABANG") << "txtPOSSALES"
                                                             << "P02"
                                                             << "lblPOSSALES"
                                                             << " ";
        QTest::newRow("surveyor") << "txtAOKODE"
                                  << "S0002"
                                  << "lblAOKODE"
                                  << " SURVEYOR 2";
        QTest::newRow("collector") << "txtAOTAGIH1"
                                   << "K0003"
                                   << "lblAOTAGIH1"
                                   << " KOLEKTOR 3";
        QTest::newRow("second collector") << "txtAOTAGIH2"
                                          << "K0012"
                                          << "lblAOTAGIH2"
                                          << " KOLEKTOR 12";
        QTest::newRow("empty") << "txtAOTAGIH2"
                               << ""
                               << "lblAOTAGIH2"
                               << "";
    }
    void codeLabels()
    {
        QFETCH(QString, field);
        QFETCH(QString, code);
        QFETCH(QString, label);
        QFETCH(QString, text);
        startAdding();
        // Marketing enables the surveyor and collector fields.
        t->option("optDEPT_1")->click();
        // The posko is set before any pos sales code is looked up, since a pos sales code belongs
        // to one posko.
        t->box("txtPOSKO")->setText("101");
        // "old" proves the label is rewritten, including to "" for the empty code.
        t->label(qPrintable(label))->setText("old");
        // Watches for a browse window; a known or empty code must not open one.
        BrowseDriver browse;
        t->box(qPrintable(field))->setFocus();
        t->typeAndEnter(qPrintable(field), code.toLower());
        QVERIFY(!browse.opened); // an empty second collector only moves on
        QCOMPARE(t->box(qPrintable(field))->text(), code);
        QCOMPARE(t->label(qPrintable(label))->text(), text);
        QVERIFY(MsgBox::takeShown().isEmpty());
    }

    // An unknown code is replaced by the one picked in the browse window; a
    // closed browse window empties the field. Never refused.
    void unknownCodeBrowsed()
    {
        startAdding();
        t->option("optDEPT_1")->click();
        // Picks S0003 in the browse window's target box and confirms with OK.
        BrowseDriver pick([](formBROWSE* b) {
            QTest::keyClicks(b->findChild<QLineEdit*>("txt_TARGET1"), "S0003");
            QTest::mouseClick(b->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        });
        t->box("txtAOKODE")->setFocus();
        // "S00" is no complete surveyor code, so the browse window opens and its pick replaces the
        // typed text and fills the label.
        t->typeAndEnter("txtAOKODE", "S00");
        QVERIFY(pick.opened);
        QCOMPARE(pick.title, QStringLiteral("TABLE SURVEYOR"));
        QCOMPARE(t->box("txtAOKODE")->text(), QStringLiteral("S0003"));
        QCOMPARE(t->label("lblAOKODE")->text(), QStringLiteral(" SURVEYOR 3"));
        // The platform gives the window back its activation after the browse window.
        t->w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t->w.get()));
        // After the pick the focus has moved on to the next field, the first collector.
        QCOMPARE(t->focused(), QStringLiteral("txtAOTAGIH1"));

        // No action: the browse window is closed without a pick, which empties the field and its
        // label; the focus still moves on.
        BrowseDriver close;
        t->typeAndEnter("txtAOTAGIH1", "ZZ");
        QVERIFY(close.opened);
        QCOMPARE(t->box("txtAOTAGIH1")->text(), QString());
        QCOMPARE(t->label("lblAOTAGIH1")->text(), QString());
        t->w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t->w.get()));
        QCOMPARE(t->focused(), QStringLiteral("txtAOTAGIH2"));
    }

    // Arriving in the posko empties the pos sales, which belongs to one posko.
    void poskoArrivalEmptiesPosSales()
    {
        startAdding();
        // Set without focus, so no field check runs on these values.
        t->box("txtPOSSALES")->setText("P01");
        t->label("lblPOSSALES")->setText(" X");
        t->box("txtNAMA")->setFocus();
        // Enter in the name moves to the FIN option, as keyFilters also shows.
        QTest::keyClick(t->box("txtNAMA"), Qt::Key_Return); // to FIN
        // Tab from the FIN option enters the posko, and that arrival alone empties the pos sales
        // and its label.
        QTest::keyClick(t->w->focusWidget(), Qt::Key_Tab);  // to the posko
        QCOMPARE(t->focused(), QStringLiteral("txtPOSKO"));
        QCOMPARE(t->box("txtPOSSALES")->text(), QString());
        QCOMPARE(t->label("lblPOSSALES")->text(), QString());
    }

    // Alt+S clicks Save while the focus stays in the field: the field's own
    // check runs first and refuses as leaving it would; a code field gets
    // its validator (the browse window) before the save.
    void accessKeySave_data()
    {
        QTest::addColumn<QString>("nip");   // head office's (FIN 1010009, MKT 1010008), or the one typed
        QTest::addColumn<QString>("dept");  // department button clicked then
        QTest::addColumn<QString>("field"); // typed into last; the focus stays there
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pick"); // typed in the browse window, "" closes it; "-": none opens
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("column"); // of the employee's row after the save
        QTest::addColumn<QString>("stored");
        // What stored returns when the save made no row.
        const QString none = "<no row>";
        // A posko browse window closed without a pick leaves the posko empty, so the save refuses
        // with the required-posko box; a name refuses on its first character outside the code
        // page.
        QTest::newRow("NIP not at head office")
            << "7777777"
            << "optDEPT_0"
            << "txtNIP"
            << "7777777"
            << "-" << QStringList{"Tamvira: N I P : 7777777 tidak ada di data HRD PUSAT....!"} << "namakaryawan"
            << none;
        QTest::newRow("user id unknown") << "1010009"
                                         << "optDEPT_0"
                                         << "txtUSERID"
                                         << "ZZZ"
                                         << "-" << QStringList{"Tamvira: User Id : ZZZ tidak ada di Table User ....!"}
                                         << "userid" << none;
        QTest::newRow("user id known") << "1010009"
                                       << "optDEPT_0"
                                       << "txtUSERID"
                                       << "budi"
                                       << "-" << QStringList() << "userid"
                                       << "BUDI";
        QTest::newRow("posko unknown, browse closed")
            << "1010009"
            << "optDEPT_0"
            << "txtPOSKO"
            << "ZZ9"
            << "" << QStringList{"Info: Kode Cab/Posko tidak boleh kosong ....!"} << "posko" << none;
        QTest::newRow("surveyor picked in the browse window") << "1010008"
                                                              << "optDEPT_1"
                                                              << "txtAOKODE"
                                                              << "S00"
                                                              << "S0003" << QStringList() << "aokode"
                                                              << "S0003";
        QTest::newRow("name outside the code page")
            << "1010009"
            << "optDEPT_0"
            << "txtNAMA" << QString::fromUtf8("王小明") << "-"
            << QStringList{QString::fromUtf8("Info: Nama Karyawan tidak boleh berisi karakter \"王\". Gunakan huruf "
                                             "Latin, angka dan tanda baca saja.")}
            << "namakaryawan" << none;
    }
    void accessKeySave()
    {
        QFETCH(QString, nip);
        QFETCH(QString, dept);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, pick);
        QFETCH(QStringList, shown);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        startAdding();
        // When the NIP is the field typed, fill leaves the NIP empty so the typed value is the
        // only NIP entered.
        const bool typingNip = field == "txtNIP";
        // fill sets values without running any field check, so the department is not taken from HR
        // and is chosen by the click below.
        t->fill(typingNip ? QString() : nip, "SOMEONE");
        t->option(qPrintable(dept))->click();
        QLineEdit* box = t->box(qPrintable(field));
        // Cleared, then given keystrokes, so the box holds exactly the typed text as typed input.
        box->clear();
        box->setFocus();
        type(box, typed);
        QCOMPARE(QApplication::focusWidget(), box);
        // Typing alone must show no box; any box seen later comes from the Alt+S.
        QVERIFY(MsgBox::takeShown().isEmpty());

        std::unique_ptr<BrowseDriver> browse;
        // With "-" no watcher is made; an empty pick makes the action return at once, closing the
        // window without a pick.
        if (pick != "-")
            browse = std::make_unique<BrowseDriver>([pick](formBROWSE* b) {
                if (pick.isEmpty())
                    return;
                QTest::keyClicks(b->findChild<QLineEdit*>("txt_TARGET1"), pick);
                QTest::mouseClick(b->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
            });
        QSignalSpy clicked(t->button("cmdSAVE"), &QPushButton::clicked);
        QTest::keyClick(box, Qt::Key_S, Qt::AltModifier);
        // Alt+S triggers the button's mnemonic, which animates the click, so clicked comes later
        // and is polled for.
        QTRY_COMPARE(clicked.count(), 1);
        if (browse)
            QVERIFY(browse->opened);
        QCOMPARE(EmployeeWindow::texts(MsgBox::takeShown()), shown);
        // Refused saves write no row, so the read gives "<no row>"; accepted ones store the value,
        // e.g. "budi" stored as BUDI.
        QCOMPARE(EmployeeWindow::stored(nip, column), stored);
        if (stored == "<no row>")
            QVERIFY(t->panel()->isVisible()); // still adding, the entries kept for a retry
    }

    // The name box holds Windows-1252 text only, as the name column does:
    // leaving it and saving refuse anything else.
    void nameOutsideCodePage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Chinese") << QString::fromUtf8("王小明") << false;
        QTest::newRow("L with stroke") << QString::fromUtf8("ŁUKASZ") << false;
        QTest::newRow("e acute, in the code page") << QString::fromUtf8("JOSÉ") << true;
    }
    void nameOutsideCodePage()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        startAdding();
        // A known finance NIP and an empty name, set with the focus away from any checked field.
        t->fill("1010009", "");
        t->box("txtNAMA")->setFocus();
        t->box("txtNAMA")->clear();
        type(t->box("txtNAMA"), name);
        // Enter leaves the name box and runs its check: one box for a refused name, none for JOSÉ.
        QTest::keyClick(t->box("txtNAMA"), Qt::Key_Return);
        const QStringList left = EmployeeWindow::texts(MsgBox::takeShown());
        QCOMPARE(left.size(), accepted ? 0 : 1);
        if (!accepted) {
            QVERIFY2(left[0].startsWith("Info: Nama Karyawan tidak boleh berisi karakter"), qPrintable(left[0]));
            QCOMPARE(t->focused(), QStringLiteral("txtNAMA"));
            QCOMPARE(t->box("txtNAMA")->text(), name); // kept, to be corrected
        }
        // Save clicked from another field, the name set without leaving its box.
        t->box("txtNAMA")->setText("X");
        t->box("txtPOSSALES")->setFocus();
        t->box("txtNAMA")->setText(name);
        QTest::mouseClick(t->button("cmdSAVE"), Qt::LeftButton);
        // The save refuses the same names the field check refuses and stores the accepted one
        // unchanged.
        QCOMPARE(EmployeeWindow::texts(MsgBox::takeShown()).size(), accepted ? 0 : 1);
        QCOMPARE(EmployeeWindow::stored("1010009", "namakaryawan"), accepted ? name : QStringLiteral("<no row>"));
    }

    void keyFilters()
    {
        startAdding();
        // The NIP box takes digits only: "10a1-0 8" keeps 1, 0, 1, 0, 8.
        QTest::keyClicks(t->box("txtNIP"), "10a1-0 8");
        QCOMPARE(t->box("txtNIP")->text(), QStringLiteral("10108"));
        t->box("txtNIP")->clear();
        t->box("txtNAMA")->setFocus();
        // The name box upper-cases as typed and keeps spaces and apostrophes.
        QTest::keyClicks(t->box("txtNAMA"), "siti o'neil");
        QCOMPARE(t->box("txtNAMA")->text(), QStringLiteral("SITI O'NEIL"));
        QTest::keyClick(t->box("txtNAMA"), Qt::Key_Return);
        QCOMPARE(t->box("txtNAMA")->text(), QStringLiteral("SITI O'NEIL"));
        // Enter in the name moves the focus to the FIN option without changing the text.
        QCOMPARE(t->focused(), QStringLiteral("optDEPT_0"));
    }
};

// Creates the application and runs each private slot, with init and cleanup around every one; the
// moc include follows because the Q_OBJECT class is declared in this file.
QTEST_MAIN(tst_employeefields)
#include "tst_employeefields.moc"
