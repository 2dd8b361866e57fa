/*
 * Qt Test suite for the formBPKB window, which looks up a paid-off contract, takes pictures of it
 * from a camera, and saves them with Simpan or SAVE DATA. init builds a fresh demo database with a
 * fixed clock and opens a window on fake cameras for each test; cleanup tears both down and drains
 * the recorded message boxes. Helpers find the window's children by object name and drive them
 * with simulated keys and clicks. tick fires the capture's frame timer by hand, so each call
 * delivers exactly one fake frame. Tests compare the enabled widgets, the pictures shown, the
 * MsgBox records, the PPBPKB and BPKBKELUAR rows, and the picture files on disk.
 */
#include "app/program.h"
#include "data/browsedriver.h"
#include "data/sql.h"
#include "devices/capturesession.h"
#include "devices/imagefiles.h"
#include "documents/bpkbrelease.h"
#include "documents/fakecamera.h"
#include "documents/formbpkb.h"
#include "documents/imagereport.h"
#include "login/formlogin.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/mdiutama.h"
#include "shell/msgbox.h"
#include "shell/scramble.h"
#include "support/blockedfile.h"
#include "support/testdb.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using BpkbRelease::Stage;

namespace {
// Fixed time handed to the test environment; kStamp is how that time is expected to read back from
// the stored date columns.
const QDateTime kClock(QDate(2024, 3, 5), QTime(14, 7, 9));
const QString kStamp = QStringLiteral("2024-03-05 14:07:09");
// File-name suffix for each picture slot, indexed by slot minus one. For example, slot 2 of
// 010000011 is the file sFOLDER + "010000011KS.jpg".
const char* const kSuffix[6] = {"WS", "KS", "TS", "SS", "AS", "WA"};

// Returns an empty array when the file cannot be opened, so a missing file reads as no bytes.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// One PPBPKB row as column -> value.
QVariantMap request(const QString& nopk)
{
    // Column names are upper-cased so that the tests can look up columns by upper-case names on
    // any engine. An empty map means no row exists, which the refusal tests rely on.
    QSqlQuery q = runQuery(cnAR, "SELECT * FROM PPBPKB WHERE NOPK = ?", {nopk});
    QVariantMap row;
    if (!q.next())
        return row;
    for (int i = 0; i < q.record().count(); ++i)
        row.insert(q.record().fieldName(i).toUpper(), q.value(i));
    return row;
}
// Searches every widget in the application, not only the window's children, so that previews are
// found wherever they are placed.
QList<ImagePreview*> previews()
{
    QList<ImagePreview*> found;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* p = qobject_cast<ImagePreview*>(w))
            found << p;
    return found;
}
} // namespace

class tst_formbpkb : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Reset in each init. The camera factory keeps a pointer to this member, and w is declared
    // after it, so the window is destroyed before the log.
    CameraLog cam;
    std::unique_ptr<formBPKB> w;

    QLineEdit* box(const char* name) const { return w->findChild<QLineEdit*>(name); }
    QPushButton* button(const QString& name) const { return w->findChild<QPushButton*>(name); }
    QLabel* image(int k) const { return w->findChild<QLabel*>(QStringLiteral("Image%1").arg(k)); }
    QString text(const char* name) const { return w->findChild<QLabel*>(name)->text(); }
    QLabel* lbl(const char* name) const { return w->findChild<QLabel*>(name); }
    // k runs from 1 to 6 and picks the suffix from kSuffix.
    QString file(const QString& nopk, int k) const { return w->sFOLDER() + nopk + kSuffix[k - 1] + ".jpg"; }
    // What is enabled, in a fixed order.
    QStringList enabled() const
    {
        // The order is every cmdSTART from 1 to 5, then every cmdSAVE, then every cmdSTOP, then
        // the three buttons and the two boxes. Expected lists must follow the same order, for
        // example {"cmdSAVE5", "cmdSTOP5", "cmdCLEAR"}.
        QStringList on;
        for (const char* kind : {"cmdSTART", "cmdSAVE", "cmdSTOP"})
            for (int k = 1; k <= 5; ++k)
                if (button(kind + QString::number(k))->isEnabled())
                    on << kind + QString::number(k);
        for (const char* b : {"cmdSIMPAN", "cmdSAVEDATA", "cmdCLEAR"})
            if (button(b)->isEnabled())
                on << b;
        for (const char* b : {"txtNOPK", "txtPOSKO"})
            if (box(b)->isEnabled())
                on << b;
        return on;
    }
    // The pictures shown, as "1234" style digits (6 = FOTO KONSUMEN).
    QString shown() const
    {
        // Digits come out in ascending slot order. For example, "1236" means slots 1, 2, 3 and the
        // customer photo.
        QString s;
        for (int k = 1; k <= 6; ++k)
            if (hasPicture(image(k)))
                s += QString::number(k);
        return s;
    }
    void enter(const QString& typed)
    {
        // Focus goes to the box first so the keystrokes reach it as a user's would; Return is what
        // starts the lookup.
        QLineEdit* n = box("txtNOPK");
        n->setFocus();
        QTest::keyClicks(n, typed);
        QTest::keyClick(n, Qt::Key_Return);
    }
    // Calls the timer's timeout signal directly, so a frame arrives synchronously instead of after
    // a real interval.
    void tick() { QMetaObject::invokeMethod(w->capture()->frameTimer(), "timeout"); }
    // With frame false, SAVE PICT is pressed while no frame has been shown yet.
    void takePhoto(int k, bool frame = true)
    {
        button(QStringLiteral("cmdSTART%1").arg(k))->click();
        if (frame)
            tick();
        button(QStringLiteral("cmdSAVE%1").arg(k))->click();
    }
    void typePosko(const QString& typed)
    {
        // The box is cleared first, so the typed code replaces any code already in it.
        box("txtPOSKO")->setFocus();
        box("txtPOSKO")->clear();
        QTest::keyClicks(box("txtPOSKO"), typed);
        QTest::keyClick(box("txtPOSKO"), Qt::Key_Return);
    }
    void doubleClick(int k) { QTest::mouseDClick(image(k), Qt::LeftButton); }
    static QByteArray stored(const QString& sql, const QString& nopk)
    {
        // Returns the first value of the query's row as bytes, for one contract number.
        return TestEnv::scalar(cnAR, sql, {nopk}).toByteArray();
    }

private slots:
    void init()
    {
        // A new demo environment for each test, so rows saved by one test never reach the next.
        env = std::make_unique<TestEnv>(TestEnv::Demo, kClock);
        env->openBranch();
        // The log is zeroed before the window is built, so open and release counts start from
        // nothing.
        cam = CameraLog();
        w = std::make_unique<formBPKB>(nullptr, fakeCameras(&cam));
        // Stands in for a login admitting BUDI, whose name the saves then record.
        w->setAdmittedUser(QStringLiteral("BUDI"));
        w->show();
        // Waiting for activation lets the focus checks that follow hold.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }
    void cleanup()
    {
        // The read-and-write hook is cleared first, so a hook installed by requestRace cannot fire
        // in later tests.
        BpkbRelease::setBetweenReadAndWrite({});
        for (ImagePreview* p : previews())
            delete p;
        // The window goes before the environment it reads from.
        w.reset();
        env.reset();
        // Drops any message boxes still recorded, so the next test counts only its own.
        MsgBox::takeShown();
    }

    void opening()
    {
        QCOMPARE(w->windowTitle(), QStringLiteral("::. appl TAMVIRA FINANCE"));
        QCOMPARE(text("Label1"), QStringLiteral("PENGAJUAN PENGELUARAN BPKB"));
        QCOMPARE(w->findChild<QDateEdit*>("dtpLUNAS")->text(), QStringLiteral("__/__/____"));
        // Before a contract is entered, only CLEAR and the two boxes can be used.
        QCOMPARE(enabled(), (QStringList{"cmdCLEAR", "txtNOPK", "txtPOSKO"}));
        QCOMPARE(QApplication::focusWidget(), box("txtNOPK"));
        // The six frames stand in one row, left to right.
        const QStringList order = {"lbl1", "Label9", "Label5", "Label11", "Label12", "Label14"};
        const QStringList captions = {"FOTO KONSUMEN", "FOTO WAJAH", "FOTO KTP", "FOTO TTD", "FOTO SK", "FOTO AMBIL"};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(text(qPrintable(order[i])), captions[i]);
            // The first caption has no left neighbour; each later one must stand strictly to the
            // right of the one before it.
            if (i)
                QVERIFY(w->findChild<QLabel*>(order[i])->x() > w->findChild<QLabel*>(order[i - 1])->x());
        }
        // Tab goes from the number to the posko.
        QTest::keyClick(box("txtNOPK"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box("txtPOSKO"));
    }

    // Leaving the number box over the demo contracts.
    // clang-format off
    void check_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");  // refusal, else empty
        QTest::addColumn<int>("stage");
        QTest::addColumn<QStringList>("on");
        QTest::addColumn<QString>("lunas");
        QTest::addColumn<QString>("pictures");
        QTest::addColumn<QString>("posko");
        const QString notAR = "Error, No PK : %1 tidak ada di data AR";
        const QString unpaid = "Error, No PK : %1 belum LUNAS (Angsuran masih ada yg blm dibayar)";
        const QStringList request = {"cmdSTART1", "cmdSTART2", "cmdSTART3", "cmdSTART4",
                                     "cmdSIMPAN", "cmdCLEAR",  "txtPOSKO"};
        const QStringList viewing = {"cmdCLEAR"};
        const QStringList collection = {"cmdSTART5", "cmdCLEAR"};
        // Marks refusal rows, where check returns before the stage is compared.
        const int none = -1;
        QTest::newRow("new request") << "11" << "" << int(Stage::NewRequest) << request << "05-01-2024" << "6" << "";
        QTest::newRow("saved request") << "12" << "" << int(Stage::NewRequest) << request << "05-01-2024" << "12346"
                                       << "A02|POSKO PULOGADUNG";
        QTest::newRow("no schedule") << "18" << "" << int(Stage::NewRequest) << request << "" << "" << "";
        QTest::newRow("waiting") << "19" << "" << int(Stage::Waiting) << viewing << "05-01-2024" << "12346"
                                 << "A02|POSKO PULOGADUNG";
        QTest::newRow("waiting, otorisasi NULL") << "20" << "" << int(Stage::Waiting) << viewing << "05-01-2024"
                                                 << "1234" << "A01|POSKO CAKUNG";
        QTest::newRow("collection") << "21" << "" << int(Stage::Collection) << collection << "05-01-2024" << "12346"
                                    << "A02|POSKO PULOGADUNG";
        QTest::newRow("collected") << "22" << "" << int(Stage::Collected) << viewing << "05-01-2024" << "123456"
                                   << "A01|POSKO CAKUNG";
        QTest::newRow("authorised, no request") << "23" << "" << int(Stage::Collected) << viewing << "05-01-2024" << ""
                                                << "";
        QTest::newRow("no DATACS row") << "25" << "" << int(Stage::NewRequest) << request << "05-01-2024" << "" << "";
        QTest::newRow("nine digits") << "010000011" << "" << int(Stage::NewRequest) << request << "05-01-2024"
                                     << "6" << "";
        // The refusal texts show the number the window looked up. Typed 99 becomes 010000099, the
        // eight digits 01234567 become 011234567, and the over-long entry is cut to its first
        // twelve characters.
        QTest::newRow("not found") << "99" << notAR.arg("010000099") << none << QStringList() << "" << "" << "";
        QTest::newRow("eight digits") << "01234567" << notAR.arg("011234567") << none << QStringList() << "" << ""
                                      << "";
        QTest::newRow("longer than the column") << "0100000110123456789012345" << notAR.arg("010000011012") << none
                                                << QStringList() << "" << "" << "";
        QTest::newRow("remark set") << "14" << notAR.arg("010000014") << none << QStringList() << "" << "" << "";
        QTest::newRow("TGLBY NULL") << "15" << unpaid.arg("010000015") << none << QStringList() << "" << "" << "";
        QTest::newRow("TGLBY blank") << "16" << unpaid.arg("010000016") << none << QStringList() << "" << "" << "";
        QTest::newRow("BYRRP 0") << "17" << unpaid.arg("010000017") << none << QStringList() << "" << "" << "";
    }
    // clang-format on
    void check()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(int, stage);
        QFETCH(QStringList, on);
        QFETCH(QString, lunas);
        QFETCH(QString, pictures);
        QFETCH(QString, posko);
        enter(typed);
        const QList<MsgBox::Shown> boxes = MsgBox::takeShown();
        // On a refusal, the window must be back where it started: the box emptied and focused, and
        // nothing enabled but the first three.
        if (!message.isEmpty()) {
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].text, message);
            QCOMPARE(boxes[0].caption, QStringLiteral("Tamvira"));
            QCOMPARE(boxes[0].icon, MsgBox::Information);
            QCOMPARE(box("txtNOPK")->text(), QString());
            QCOMPARE(QApplication::focusWidget(), box("txtNOPK"));
            QCOMPARE(enabled(), (QStringList{"cmdCLEAR", "txtNOPK", "txtPOSKO"}));
            QCOMPARE(text("lblNAMA"), QString());
            return;
        }
        QVERIFY(boxes.isEmpty());
        const QString n = box("txtNOPK")->text();
        // Every accepted entry, whatever was typed, leaves a nine-character number in the box.
        QCOMPARE(n.size(), 9);
        QCOMPARE(int(w->stage()), stage);
        QCOMPARE(enabled(), on);
        QCOMPARE(text("lblNAMA"), TestEnv::scalar(cnAR, "SELECT NAMA FROM VIEW_AR WHERE nopk = ?", {n}).toString());
        QCOMPARE(text("lblLUNAS"), lunas);
        QCOMPARE(w->findChild<QDateEdit*>("dtpLUNAS")->text(),
                 lunas.isEmpty() ? QStringLiteral("__/__/____") : QString(lunas).replace('-', '/'));
        QCOMPARE(shown(), pictures);
        // The code and the name are joined as "code|name", for example "A02|POSKO PULOGADUNG".
        // When no posko is expected, only the box text is compared, and it must be empty.
        QCOMPARE(box("txtPOSKO")->text() + (posko.isEmpty() ? "" : "|" + text("lblPOSKO")), posko);
        // Each picture shown came from a file holding exactly its column's bytes.
        const char* const columns[5] = {"WAJAH", "KTP", "TANDATANGAN", "SK", "WAJAH2"};
        // Only the slots listed in the pictures column are checked against their PPBPKB columns;
        // slot 5 is WAJAH2.
        for (int k = 1; k <= 5; ++k)
            if (pictures.contains(QString::number(k)))
                QCOMPARE(fileBytes(file(n, k)),
                         stored(QStringLiteral("SELECT %1 FROM PPBPKB WHERE NOPK = ?").arg(columns[k - 1]), n));
        if (pictures.contains('6')) {
            // The customer photo comes from DATACS, or from DOKUMEN_KONS when DATACS holds none.
            // When it is not shown, no file may exist for it.
            QByteArray face = stored("SELECT WAJAH FROM DATACS WHERE NOPK = ?", n);
            if (face.isEmpty())
                face = stored("SELECT picture3 FROM DOKUMEN_KONS WHERE NOPK = ?", n);
            QCOMPARE(fileBytes(file(n, 6)), face);
        } else {
            QVERIFY(!QFile::exists(file(n, 6)));
        }
    }

    void posko()
    {
        // Typed letters turn upper case; Enter takes a posko code and moves on.
        enter("11");
        // Typed in lower case, so the test also proves the letters are turned upper case.
        typePosko("a01");
        QCOMPARE(box("txtPOSKO")->text(), QStringLiteral("A01"));
        QCOMPARE(text("lblPOSKO"), QStringLiteral("POSKO CAKUNG"));
        QVERIFY(QApplication::focusWidget() != box("txtPOSKO"));
        // Leaving with a code TBLCABANG does not hold empties the name, refuses nothing.
        box("txtPOSKO")->setFocus();
        box("txtPOSKO")->setText("ZZZ");
        // Moving focus away by Tab reason is what makes txtPOSKO run its leave check.
        button("cmdCLEAR")->setFocus(Qt::TabFocusReason);
        QCOMPARE(text("lblPOSKO"), QString());
        QVERIFY(MsgBox::takeShown().isEmpty());
    }

    // A posko code picked in the browse window is named, as a typed one is,
    // before and after the window is active again; a closed browse window
    // empties both.
    void poskoPickedInTheBrowseWindow_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("search"); // typed in the code search; empty: the window is closed
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("a code's start") << "A0"
                                        << "A03"
                                        << "A03"
                                        << "POSKO KRAMAT JATI";
        QTest::newRow("no code starts so") << "Z"
                                           << "B02"
                                           << "B02"
                                           << "POSKO TAMBUN";
        QTest::newRow("closed") << "A0"
                                << ""
                                << ""
                                << "";
    }
    void poskoPickedInTheBrowseWindow()
    {
        QFETCH(QString, typed);
        QFETCH(QString, search);
        QFETCH(QString, code);
        QFETCH(QString, name);
        enter("11");
        // Runs against the browse window when it opens. An empty search leaves the window without
        // a pick.
        BrowseDriver browse([&](formBROWSE* b) {
            if (search.isEmpty())
                return;
            QTest::keyClicks(b->findChild<QLineEdit*>("txt_TARGET1"), search);
            QTest::mouseClick(b->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        });
        // A stale name is planted so the test can show that the name is rewritten, even to empty
        // in the closed row.
        lbl("lblPOSKO")->setText("OLD");
        typePosko(typed);
        // Every row opens the browse window, including a prefix that no code starts with.
        QVERIFY(browse.opened);
        QCOMPARE(box("txtPOSKO")->text(), code);
        QCOMPARE(text("lblPOSKO"), name);
        // The platform gives the window back its activation after the browse window.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QCOMPARE(text("lblPOSKO"), name);
        QVERIFY(QApplication::focusWidget() != box("txtPOSKO"));
        QVERIFY(MsgBox::takeShown().isEmpty());
    }

    // Simpan of a new request: the first save's columns, the files' bytes.
    // clang-format off
    void firstSave_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("letter");
        QTest::addColumn<QVariant>("tgllunas");
        QTest::newRow("without letter") << "11" << false << QVariant("2024-01-05");
        QTest::newRow("with letter, no schedule") << "18" << true << QVariant();
    }
    // clang-format on
    void firstSave()
    {
        QFETCH(QString, typed);
        QFETCH(bool, letter);
        QFETCH(QVariant, tgllunas);
        gINTERVAL = 7; // the branch offset is not added to the save's time
        enter(typed);
        const QString n = box("txtNOPK")->text();
        typePosko("A01");
        takePhoto(1);
        // Records the identity of slot 1's pixmap, so the test can see that capturing slot 2 does
        // not replace it.
        const qint64 first = image(1)->pixmap().cacheKey();
        button("cmdSTART2")->click();
        QCOMPARE(enabled().filter("cmdSTART"), QStringList()); // one capture at a time
        tick();
        QCOMPARE(image(1)->pixmap().cacheKey(), first); // slot 2 leaves slot 1's picture
        button("cmdSAVE2")->click();
        takePhoto(3);
        if (letter)
            takePhoto(4);
        button("cmdSIMPAN")->click();

        const QList<MsgBox::Shown> boxes = MsgBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("DATA TELAH DISIMPAN"));
        QCOMPARE(boxes[0].caption, QStringLiteral("Tamvira"));
        const QVariantMap row = request(n);
        QCOMPARE(row["NOPK"].toString(), n);
        QCOMPARE(row["NAMA"].toString(),
                 TestEnv::scalar(cnAR, "SELECT NAMA FROM VIEW_AR WHERE nopk = ?", {n}).toString());
        // The second row has no payment schedule, so TGLLUNAS must be stored as NULL.
        QCOMPARE(row["TGLLUNAS"].isNull(), tgllunas.isNull());
        if (!tgllunas.isNull())
            QCOMPARE(TestEnv::text(row["TGLLUNAS"]), tgllunas.toString());
        QCOMPARE(TestEnv::text(row["TANGGAL"]), kStamp);
        QCOMPARE(row["USERID"].toString(), QStringLiteral("BUDI"));
        QVERIFY(row["TANGGAL2"].isNull() && row["USERID2"].isNull());
        QCOMPARE(row["POSKO"].toString(), QStringLiteral("A01"));
        QCOMPARE(row["WAJAH"].toByteArray(), fileBytes(file(n, 1)));
        QCOMPARE(row["KTP"].toByteArray(), fileBytes(file(n, 2)));
        QCOMPARE(row["TANDATANGAN"].toByteArray(), fileBytes(file(n, 3)));
        // SK is stored only when slot 4 was taken.
        QCOMPARE(row["SK"].isNull(), !letter);
        if (letter)
            QCOMPARE(row["SK"].toByteArray(), fileBytes(file(n, 4)));
        QVERIFY(row["WAJAH"] != row["KTP"]);
        // The window is empty again, the number box emptied.
        QCOMPARE(box("txtNOPK")->text(), QString());
        QCOMPARE(enabled(), (QStringList{"cmdCLEAR", "txtNOPK", "txtPOSKO"}));
        QCOMPARE(shown(), QString());
        // Every camera open was matched by a release by the time the window emptied.
        QCOMPARE(cam.opened, cam.released);
    }

    // A repeated save keeps the first save's columns and replaces the rest.
    void repeatedSave()
    {
        // 010000012 already has a saved request in the demo data.
        const QVariantMap before = request("010000012");
        w->setAdmittedUser(QStringLiteral("SITI"));
        enter("12");
        typePosko("A03");
        // Only slot 2 is retaken, so KTP is the only picture column expected to change.
        takePhoto(2);
        button("cmdSIMPAN")->click();
        QCOMPARE(MsgBox::takeShown().size(), 1);
        const QVariantMap after = request("010000012");
        for (const char* kept : {"NOPK", "NAMA", "TGLLUNAS", "TANGGAL", "USERID", "WAJAH", "TANDATANGAN", "SK"})
            QCOMPARE(after[kept], before[kept]);
        // The second saver and the time of the save go into the second pair of columns, leaving
        // TANGGAL and USERID as they were.
        QCOMPARE(TestEnv::text(after["TANGGAL2"]), kStamp);
        QCOMPARE(after["USERID2"].toString(), QStringLiteral("SITI"));
        QCOMPARE(after["POSKO"].toString(), QStringLiteral("A03"));
        QVERIFY(after["KTP"] != before["KTP"]);
        QCOMPARE(after["KTP"].toByteArray(), fileBytes(file("010000012", 2)));
    }

    // clang-format off
    void simpanRefusals_data()
    {
        QTest::addColumn<QString>("posko");
        QTest::addColumn<int>("photos");  // slots 1..n taken
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::newRow("posko of spaces") << "   " << 3 << "Kode Posko tidak boleh posko....!" << "Tamvira";
        QTest::newRow("posko empty") << "" << 3 << "Kode Posko tidak boleh posko....!" << "Tamvira";
        QTest::newRow("no signature") << "A01" << 2
                                      << "Pengambilan Gambar Wajah/KTP/ Tanda Tangan Konsumen belum dilakukan."
                                      << "TAMVIRA";
    }
    // clang-format on
    void simpanRefusals()
    {
        QFETCH(QString, posko);
        QFETCH(int, photos);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        enter("11");
        // Set directly, without Enter, so no posko lookup runs before Simpan.
        box("txtPOSKO")->setText(posko);
        for (int k = 1; k <= photos; ++k)
            takePhoto(k);
        // Captured before the click, so the test can show that a refusal changes nothing that can
        // be used.
        const QStringList on = enabled();
        button("cmdSIMPAN")->click();
        const QList<MsgBox::Shown> boxes = MsgBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, message);
        // The captions differ in case between the posko refusal and the picture refusal.
        QCOMPARE(boxes[0].caption, caption);
        QCOMPARE(boxes[0].icon, MsgBox::Information);
        QVERIFY(request("010000011").isEmpty());
        QCOMPARE(enabled(), on);
        QCOMPARE(box("txtNOPK")->text(), QStringLiteral("010000011"));
        // Only the posko refusals send focus back to the posko box.
        if (message.startsWith("Kode"))
            QCOMPARE(QApplication::focusWidget(), box("txtPOSKO"));
    }

    // The collection photo goes into both tables, same bytes.
    void collection()
    {
        w->setAdmittedUser(QStringLiteral("DEWI"));
        enter("21");
        button("cmdSTART5")->click();
        // While capturing, START is off and SAVE and STOP are on.
        QCOMPARE(enabled(), (QStringList{"cmdSAVE5", "cmdSTOP5", "cmdCLEAR"}));
        tick();
        // STOP discards the live frame without keeping a picture.
        button("cmdSTOP5")->click();
        QCOMPARE(enabled(), (QStringList{"cmdSTART5", "cmdCLEAR"}));
        QVERIFY(!hasPicture(image(5)));
        button("cmdSTART5")->click();
        tick();
        button("cmdSAVE5")->click();
        QCOMPARE(enabled(), (QStringList{"cmdSTART5", "cmdSAVEDATA", "cmdCLEAR"}));
        button("cmdSAVEDATA")->click();
        // A successful SAVE DATA shows no message at all.
        QVERIFY(MsgBox::takeShown().isEmpty());
        const QByteArray as = fileBytes(file("010000021", 5));
        QVERIFY(!decodePicture(as).isNull());
        const QVariantMap row = request("010000021");
        QCOMPARE(row["WAJAH2"].toByteArray(), as);
        // The same bytes as in PPBPKB and in the file.
        QCOMPARE(stored("SELECT WAJAH2 FROM BPKBKELUAR WHERE NOPK = ?", "010000021"), as);
        QCOMPARE(TestEnv::text(row["TANGGAL3"]), kStamp);
        QCOMPARE(row["USERID3"].toString(), QStringLiteral("DEWI"));
        QCOMPARE(box("txtNOPK")->text(), QString());
        QCOMPARE(enabled(), (QStringList{"cmdCLEAR", "txtNOPK", "txtPOSKO"}));
        // Next time the contract is collected.
        enter("21");
        QCOMPARE(w->stage(), Stage::Collected);
    }

    // SAVE PICT 5 without a frame still offers SAVE DATA, which then refuses.
    void collectionWithoutFrame()
    {
        enter("21");
        takePhoto(5, false);
        QVERIFY(button("cmdSAVEDATA")->isEnabled());
        button("cmdSAVEDATA")->click();
        const QList<MsgBox::Shown> boxes = MsgBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("Pengambilan Wajah yg datang untuk ambil Bpkb belum dilakukan."));
        QCOMPARE(boxes[0].caption, QStringLiteral("TAMVIRA"));
        // The refusal left WAJAH2 NULL and kept the contract in the window.
        QVERIFY(request("010000021")["WAJAH2"].isNull());
        QCOMPARE(box("txtNOPK")->text(), QStringLiteral("010000021"));
    }

    // A refused BPKBKELUAR write rolls back the PPBPKB one; the window stays.
    void collectionRefused()
    {
        // From here on, BPKBKELUAR updates fail with this text, while the PPBPKB update made
        // earlier in the same save must be undone.
        TestEnv::refuseUpdates(cnAR, "BPKBKELUAR", "BPKBKELUAR terkunci");
        enter("21");
        takePhoto(5);
        button("cmdSAVEDATA")->click();
        const QList<MsgBox::Shown> boxes = MsgBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        // The server's words, with whatever the engine puts before them.
        QVERIFY2(boxes[0].text.startsWith(QStringLiteral("Proses Penyimpanan Data BPKB Gagal !\n")) &&
                     boxes[0].text.endsWith(QStringLiteral("BPKBKELUAR terkunci")),
                 qPrintable(boxes[0].text));
        QCOMPARE(boxes[0].caption, QStringLiteral("Error"));
        QCOMPARE(boxes[0].icon, MsgBox::Critical);
        const QVariantMap row = request("010000021");
        // All three collection columns are still NULL, which shows the PPBPKB write was rolled
        // back.
        QVERIFY(row["WAJAH2"].isNull() && row["TANGGAL3"].isNull() && row["USERID3"].isNull());
        QCOMPARE(box("txtNOPK")->text(), QStringLiteral("010000021"));
        QVERIFY(hasPicture(image(5)));
        QVERIFY(button("cmdSAVEDATA")->isEnabled());
    }

    // Another workstation inserts the request between Simpan's read and its
    // write: the row is updated, not duplicated, and the save succeeds.
    void requestRace()
    {
        // A reader that does not block another writer, as on the server.
        if (cnAR.engine() == Engine::Sqlite)
            QCOMPARE(TestEnv::scalar(cnAR, "PRAGMA journal_mode=WAL").toString(), QStringLiteral("wal"));
        int calls = 0;
        // The insert happens only on the first call; later calls return at once.
        BpkbRelease::setBetweenReadAndWrite([&] {
            if (calls++)
                return;
            Connection other("other-workstation");
            TestEnv::openDatabase(other, "TAMVIRA_AR");
            execSQL(other, "INSERT INTO PPBPKB (NOPK, NAMA, TANGGAL, USERID, POSKO) VALUES (?, ?, ?, ?, ?)",
                    {"010000011", "HADI SUSILO", "2024-03-05 14:06:00", "SITI", "A02"});
            other.close();
        });
        enter("11");
        typePosko("A01");
        for (int k = 1; k <= 3; ++k)
            takePhoto(k);
        button("cmdSIMPAN")->click();
        QCOMPARE(MsgBox::takeShown().value(0).text, QStringLiteral("DATA TELAH DISIMPAN"));
        // The hook was reached twice, and the row then holds the other workstation's first-save
        // columns with this save's second-save columns.
        QCOMPARE(calls, 2);
        QCOMPARE(TestEnv::scalar(cnAR, "SELECT COUNT(*) FROM PPBPKB WHERE NOPK = ?", {"010000011"}).toInt(), 1);
        const QVariantMap row = request("010000011");
        QCOMPARE(row["USERID"].toString(), QStringLiteral("SITI"));
        QCOMPARE(TestEnv::text(row["TANGGAL"]), QStringLiteral("2024-03-05 14:06:00"));
        QCOMPARE(TestEnv::text(row["TANGGAL2"]), kStamp);
        QCOMPARE(row["USERID2"].toString(), QStringLiteral("BUDI"));
        QCOMPARE(row["POSKO"].toString(), QStringLiteral("A01"));
        QCOMPARE(row["WAJAH"].toByteArray(), fileBytes(file("010000011", 1)));
    }

    // Saves read files: one that is refused stops the save after its own message.
    void unusableFile()
    {
        enter("12");
        // Slot 2's file is overwritten with bytes that are not a picture, so Simpan fails when it
        // reads the file.
        QFile ks(file("010000012", 2));
        QVERIFY(ks.open(QIODevice::WriteOnly));
        ks.write("not a picture");
        ks.close();
        const QVariantMap before = request("010000012");
        button("cmdSIMPAN")->click();
        const QList<MsgBox::Shown> boxes = MsgBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("Format File Gambar Salah!"));
        // The whole row is unchanged, and Simpan stays on for another try.
        QCOMPARE(request("010000012"), before);
        QCOMPARE(box("txtNOPK")->text(), QStringLiteral("010000012"));
        QVERIFY(button("cmdSIMPAN")->isEnabled());
    }

    // A frame that cannot reach its file (a folder, or a link to an older
    // picture elsewhere) is told and stays for another SAVE PICT; until then
    // SIMPAN stores nothing, so no older picture is taken for it.
    void fileBlocked_data() { BlockedFile::addRows(); }
    void fileBlocked()
    {
        QFETCH(QString, standing);
        QFETCH(QString, reason);
        enter("11");
        typePosko("A01");
        const QString path = file("010000011", 1);
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath("lama.jpg");
        // Only the link case needs an older picture in place for the link to point at.
        if (standing == "link") {
            QImage older(40, 30, QImage::Format_RGB32);
            older.fill(Qt::red);
            QVERIFY(older.save(outside, "JPG"));
        }
        QVERIFY(BlockedFile::place(standing, path, outside));
        const QByteArray outsideBefore = fileBytes(outside);
        // Slots 2 and 3 are taken first, so only slot 1's save meets the blocked path.
        takePhoto(2);
        takePhoto(3);
        takePhoto(1);
        QList<MsgBox::Shown> boxes = MsgBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text,
                 QStringLiteral("File %1 tidak dapat ditulis: %2").arg(QDir::toNativeSeparators(path), reason));
        // Slot 1 still shows its frame, and 6 is the customer photo.
        QCOMPARE(shown(), QStringLiteral("1236"));
        QVERIFY(button("cmdSAVE1")->isEnabled() && button("cmdSTOP1")->isEnabled());
        // The outside file is untouched, so the link was not written through.
        QCOMPARE(fileBytes(outside), outsideBefore);

        button("cmdSIMPAN")->click();
        boxes = MsgBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("Gambar di layar belum tersimpan ke file. Ulangi SAVE PICT."));
        // Simpan refused while slot 1's frame was unwritten, and nothing was stored.
        QVERIFY(request("010000011").isEmpty());

        // The way cleared, the same frame is saved and then stored.
        QVERIFY(BlockedFile::clear(standing, path));
        // The same frame still on screen is saved again without a new capture.
        button("cmdSAVE1")->click();
        QVERIFY(MsgBox::takeShown().isEmpty());
        QVERIFY(!decodePicture(fileBytes(path)).isNull());
        button("cmdSIMPAN")->click();
        QCOMPARE(MsgBox::takeShown().value(0).text, QStringLiteral("DATA TELAH DISIMPAN"));
        QCOMPARE(request("010000011")["WAJAH"].toByteArray(), fileBytes(path));
        QCOMPARE(fileBytes(outside), outsideBefore);
    }

    // The collection's frame that cannot reach its file leaves SAVE DATA off
    // until SAVE PICT writes it.
    void collectionBlocked()
    {
        enter("21");
        const QString path = file("010000021", 5);
        QFile::remove(path);
        // A folder stands at the file's path, so writing the picture must fail.
        QVERIFY(QDir().mkpath(path));
        takePhoto(5);
        const QList<MsgBox::Shown> boxes = MsgBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("File %1 tidak dapat ditulis: yang dituju adalah folder, bukan file")
                                    .arg(QDir::toNativeSeparators(path)));
        QVERIFY(hasPicture(image(5)));
        // SAVE DATA stays off while the frame has no file, and SAVE PICT stays on to retry.
        QVERIFY(!button("cmdSAVEDATA")->isEnabled());
        QVERIFY(button("cmdSAVE5")->isEnabled());
        QVERIFY(QDir().rmdir(path));
        button("cmdSAVE5")->click();
        QVERIFY(button("cmdSAVEDATA")->isEnabled());
        button("cmdSAVEDATA")->click();
        QVERIFY(MsgBox::takeShown().isEmpty());
        QCOMPARE(request("010000021")["WAJAH2"].toByteArray(), fileBytes(path));
    }

    // CLEAR lets go of the camera, keeps the number and enables its box.
    void clearStopsCapture()
    {
        enter("11");
        button("cmdSTART1")->click();
        tick();
        button("cmdCLEAR")->click();
        QVERIFY(!w->capture()->isCapturing());
        // CLEAR released the one camera that START opened.
        QCOMPARE(cam.released, 1);
        QCOMPARE(box("txtNOPK")->text(), QStringLiteral("010000011"));
        QCOMPARE(enabled(), (QStringList{"cmdCLEAR", "txtNOPK", "txtPOSKO"}));
        QCOMPARE(shown(), QString());
        QCOMPARE(QApplication::focusWidget(), box("txtNOPK"));
    }

    void databaseFailure()
    {
        // Without this view the contract lookup fails, and the failure's text must name the view.
        TestEnv::exec(cnAR, "DROP VIEW VIEW_JADWAL2");
        enter("11");
        const QList<MsgBox::Shown> boxes = MsgBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].text.contains("VIEW_JADWAL2", Qt::CaseInsensitive), qPrintable(boxes[0].text));
        QCOMPARE(boxes[0].caption, QStringLiteral("Error"));
        QCOMPARE(boxes[0].icon, MsgBox::Critical);
        QCOMPARE(box("txtNOPK")->text(), QString());
        QCOMPARE(text("lblNAMA"), QString());
        QCOMPARE(enabled(), (QStringList{"cmdCLEAR", "txtNOPK", "txtPOSKO"}));
        QCOMPARE(QApplication::focusWidget(), box("txtNOPK"));
    }

    // The viewer shows the stored file in memory; tmpIMAGE is left alone.
    void viewer()
    {
        // A row from another workstation that showing previews must leave as it is.
        TestEnv::exec(cnAR, "INSERT INTO tmpIMAGE (NOPK, NAMA, GAMBAR) VALUES (?, ?, ?)",
                      {"010000001", "HARYANTO", QByteArray("other workstation")});
        enter("12");
        const QByteArray wajah = stored("SELECT WAJAH FROM PPBPKB WHERE NOPK = ?", "010000012");
        const QByteArray sk = stored("SELECT SK FROM PPBPKB WHERE NOPK = ?", "010000012");

        // Slot 5 is empty for this contract, so the double-click opens nothing and says nothing.
        doubleClick(5); // FOTO AMBIL holds nothing
        QVERIFY(previews().isEmpty());
        QVERIFY(MsgBox::takeShown().isEmpty());

        doubleClick(4);
        QCOMPARE(previews().size(), 1);
        ImagePreview* p = previews().first();
        QCOMPARE(p->windowTitle(), QStringLiteral("Tampilan Gambar"));
        QCOMPARE(p->nopk(), QStringLiteral("010000012"));
        QCOMPARE(p->nama(), QStringLiteral("RATNA SARI"));
        QCOMPARE(p->picture(), decodePicture(sk));
        // The stored SK picture's size in the demo data.
        QCOMPARE(p->picture().size(), QSize(288, 408));
        QCOMPARE(p->pageCount(), 1);

        // Live frames on the screen: the preview still shows the stored file.
        button("cmdSTART1")->click();
        tick();
        QVERIFY(pictureOf(image(1)) != decodePicture(wajah));
        // The existing preview is reused: the count stays at one, and p now shows the stored WAJAH
        // rather than the live frame.
        doubleClick(1);
        QCOMPARE(previews().size(), 1);
        QCOMPARE(p->picture(), decodePicture(wajah));

        // An unusable file: its message, no new picture.
        QFile ks(file("010000012", 2));
        QVERIFY(ks.open(QIODevice::WriteOnly));
        ks.write("not a picture");
        ks.close();
        // The broken file's message appears, and the preview keeps its last picture.
        doubleClick(2);
        QCOMPARE(MsgBox::takeShown().value(0).text, QStringLiteral("Format File Gambar Salah!"));
        QCOMPARE(p->picture(), decodePicture(wajah));

        QSqlQuery q = runQuery(cnAR, "SELECT NOPK, NAMA, GAMBAR FROM tmpIMAGE");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("010000001"));
        QCOMPARE(q.value(2).toByteArray(), QByteArray("other workstation"));
        QVERIFY(!q.next());
    }

    // The window records the user the login admitted to it, whatever a later
    // login does: one refused for want of the right, one cancelled, or one of
    // another user admitted to the window (who then records in it).
    void admittedUserKept_data()
    {
        QTest::addColumn<QString>("later");   // the next login's user, "" to cancel it
        QTest::addColumn<QString>("refusal"); // what that login says
        QTest::addColumn<QString>("typed");   // the contract then saved: 11 Simpan, 21 SAVE DATA
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("recorded");
        const QString noRight = "Anda tidak punya hak akses untuk buka program BPKB...!";
        QTest::newRow("SITI refused, Simpan") << "SITI" << noRight << "11"
                                              << "USERID"
                                              << "BUDI";
        QTest::newRow("SITI refused, SAVE DATA") << "SITI" << noRight << "21"
                                                 << "USERID3"
                                                 << "BUDI";
        QTest::newRow("cancelled, Simpan") << ""
                                           << ""
                                           << "11"
                                           << "USERID"
                                           << "BUDI";
        QTest::newRow("cancelled, SAVE DATA") << ""
                                              << ""
                                              << "21"
                                              << "USERID3"
                                              << "BUDI";
        QTest::newRow("ADMIN admitted, Simpan") << "ADMIN"
                                                << ""
                                                << "11"
                                                << "USERID"
                                                << "ADMIN";
    }
    void admittedUserKept()
    {
        QFETCH(QString, later);
        QFETCH(QString, refusal);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        QFETCH(QString, recorded);
        // The window from init is dropped; this test uses the one the login opens.
        w.reset();
        registerWindows();
        // Registered after registerWindows, so the menu opens formBPKB on fake cameras.
        mdiUTAMA::registerWindow("formBPKB", [this] { return new formBPKB(nullptr, fakeCameras(&cam)); });
        // BUDI and SITI (level 3) touched the station today.
        for (const char* user : {"BUDI", "SITI"})
            TestEnv::exec(cnAR,
                          "INSERT INTO GENERATE (userid, password, mykey, nmkomputer, status) VALUES (?, ?, ?, ?, ?)",
                          {user, scrambleTEXT(QString::fromLatin1(user).toLower(), Installation::current().scrambleKey),
                           "ab123CDEFG", "05-03-2024 07:55:10", "IN"});
        mdiUTAMA main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        // The helpers act on the window the login opened; the frame owns it.
        const auto giveBack = qScopeGuard([this] { (void)w.release(); });
        auto login = [&main](const QString& user, const QString& password) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the last login window gone
            main.findChild<QAction*>("mnuMENU_2")->trigger();
            auto* l = qobject_cast<formLOGIN*>(main.area()->activeSubWindow()->widget());
            // No login window makes the lambda return false, which fails the QVERIFY around it.
            if (!l)
                return false;
            if (user.isEmpty()) {
                l->findChild<QPushButton*>("cmdCANCEL")->click();
                return true;
            }
            auto* u = l->findChild<QLineEdit*>("txtUSERID");
            u->setFocus();
            QTest::keyClicks(u, user);
            QTest::keyClick(u, Qt::Key_Return);
            QTest::keyClicks(l->findChild<QLineEdit*>("txtPASSWORD"), password);
            l->findChild<QPushButton*>("cmdOK")->click();
            return true;
        };
        QVERIFY(login("BUDI", "budi"));
        QVERIFY(MsgBox::takeShown().isEmpty());
        // From here on, the helpers act on the window the login opened.
        w.reset(qobject_cast<formBPKB*>(main.window("formBPKB")));
        QVERIFY(w);
        QCOMPARE(w->admittedUser(), QStringLiteral("BUDI"));

        // An empty later user cancels the login; any other user types the lower-case name as the
        // password.
        QVERIFY(login(later, later.toLower()));
        QStringList shown;
        for (const MsgBox::Shown& b : MsgBox::takeShown())
            shown << b.text;
        QCOMPARE(shown.join(" / "), refusal);
        // The later login neither closed nor replaced the window.
        QCOMPARE(qobject_cast<formBPKB*>(main.window("formBPKB")), w.get()); // still open, the same window

        // The window is made active again before typing into it.
        main.area()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        enter(typed);
        const QString n = box("txtNOPK")->text();
        if (typed == "11") {
            typePosko("A01");
            for (int k = 1; k <= 3; ++k)
                takePhoto(k);
            button("cmdSIMPAN")->click();
            QCOMPARE(MsgBox::takeShown().value(0).text, QStringLiteral("DATA TELAH DISIMPAN"));
        } else {
            takePhoto(5);
            button("cmdSAVEDATA")->click();
            QVERIFY(MsgBox::takeShown().isEmpty());
        }
        // The user recorded is the one who opened the window, except when another user is admitted
        // to it.
        QCOMPARE(request(n)[column].toString(), recorded);
    }

    // Through the menu and the login: the window opens in the main window,
    // centred with its top at a third of the free height; so does the preview.
    void fromTheMenu()
    {
        w.reset();
        registerWindows();
        mdiUTAMA main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        main.findChild<QAction*>("mnuMENU_2")->trigger();
        auto* login = qobject_cast<formLOGIN*>(main.area()->activeSubWindow()->widget());
        QVERIFY(login);
        auto* user = login->findChild<QLineEdit*>("txtUSERID");
        user->setFocus();
        QTest::keyClicks(user, "ADMIN");
        QTest::keyClick(user, Qt::Key_Return);
        QTest::keyClicks(login->findChild<QLineEdit*>("txtPASSWORD"), "admin");
        login->findChild<QPushButton*>("cmdOK")->click();
        QVERIFY(MsgBox::takeShown().isEmpty());
        QMdiSubWindow* sub = main.area()->activeSubWindow();
        QVERIFY(sub);
        auto* bpkb = qobject_cast<formBPKB*>(sub->widget());
        QVERIFY(bpkb);
        const QSize area = main.area()->viewport()->size();
        QCOMPARE(sub->x(), qMax(0, (area.width() - sub->width()) / 2));
        // Centred across the width, with the top at a third of the free height. For example, a
        // 600-pixel area and a 300-pixel window give y = 100; qMax keeps both at 0 when the window
        // is larger than the area.
        QCOMPARE(sub->y(), qMax(0, (area.height() - sub->height()) / 3));

        auto* n = bpkb->findChild<QLineEdit*>("txtNOPK");
        n->setFocus();
        QTest::keyClicks(n, "22");
        QTest::keyClick(n, Qt::Key_Return);
        // Contract 22 shows all six pictures, so double-clicking slot 5 opens a preview, which
        // must appear as the main area's active sub-window.
        QTest::mouseDClick(bpkb->findChild<QLabel*>("Image5"), Qt::LeftButton);
        QMdiSubWindow* shownSub = main.area()->activeSubWindow();
        QVERIFY(shownSub && qobject_cast<ImagePreview*>(shownSub->widget()));
        main.close();
    }
};

// Builds the application object that the windows and QTest need, then runs every private slot as a
// test.
QTEST_MAIN(tst_formbpkb)
#include "tst_formbpkb.moc"
