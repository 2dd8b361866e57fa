#include "attendance/formabsen.h"
#include "devices/fprint_reader.h"
#include "devices/virtualreaderctl.h"
#include "shell/globals.h"
#include "support/testdb.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The worker thread owns GLib's default context; Qt must not run it here.
static const bool kNoGlib = qputenv("QT_NO_GLIB", "1");

// The station end to end through libfprint's virtual reader: a finger is
// enrolled, stored as template text among the demo's simulated ones, and a
// touch of it is recorded.
class tst_fprintattendance : public QObject {
    Q_OBJECT
private slots:
    void enrollStoreTouchRecord()
    {
        QVERIFY(kNoGlib);
        TestEnv env;
        env.openBranch();
        QTemporaryDir sockDir;
        const QString sock = sockDir.filePath(QStringLiteral("vfp"));
        VirtualReader::useSocket(sock);
        auto* reader = new FprintReader;
        QVERIFY(reader->isUsable());
        reader->setRescanInterval(100);
        QSignalSpy plugged(reader, &FingerReader::plugged);
        QVERIFY(reader->isPlugged() || plugged.wait(5000));
        VirtualReader::send(sock, "SET_ENROLL_STAGES 3");

        QSignalSpy enrolled(reader, &FingerReader::enrolled);
        reader->enroll();
        for (int i = 0; i < 3; ++i)
            VirtualReader::send(sock, "SCAN agus");
        QVERIFY(!enrolled.isEmpty() || enrolled.wait(5000));
        const EnrollResult e = enrolled.at(0).at(0).value<EnrollResult>();
        QVERIFY(e.ok);
        TestEnv::exec(cnUSER, QStringLiteral("UPDATE DATAKARYAWAN SET finger1 = ?, finger2 = NULL WHERE nip = ?"),
                      {encodeFINGER(e.templ), QStringLiteral("1010003")});

        formABSEN w(nullptr, reader);
        reader->setParent(&w);
        QSignalSpy armed(&w, &formABSEN::armed);
        w.show();
        QVERIFY(w.isReady());
        // The gallery is read off the window's thread; the reader is armed once it is back.
        QVERIFY(armed.wait(5000));
        QSignalSpy identified(reader, &FingerReader::identified);
        VirtualReader::send(sock, "SCAN agus");
        QVERIFY(!identified.isEmpty() || identified.wait(5000));
        QCOMPARE(identified.at(0).at(0).value<IdentifyResult>().outcome, IdentifyResult::Match);
        // Greeted once the touch is in the station's journal.
        QTRY_COMPARE(w.findChild<QLabel*>(QStringLiteral("lblUSER"))->text(),
                     QStringLiteral("SELAMAT PAGI,  AGUS PRATAMA (ID : 1010003)"));
        // Written by the station's worker once journaled.
        QTRY_COMPARE(TestEnv::scalar(cnUSER, QStringLiteral("SELECT COUNT(*) FROM ABSENKARYAWAN")).toInt(), 1);
        QSqlQuery q(cnUSER.db());
        QVERIFY(q.exec(QStringLiteral("SELECT NIP, TANGGAL, JAM, KETERANGAN FROM ABSENKARYAWAN")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("1010003"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("2026-12-14"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("08:00:00"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("IN"));
        QVERIFY(!q.next());
    }
};

QTEST_MAIN(tst_fprintattendance)
#include "tst_fprintattendance.moc"
