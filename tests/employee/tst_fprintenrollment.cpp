/*
 * Enrolls a finger with the enrollment window on libfprint's virtual reader, which is driven by
 * text commands over a socket in a temporary directory, then opens the attendance station on that
 * same reader and checks the finger is identified and greeted by name. Enrollment stages are set
 * to 3, so three SCAN commands complete one enrollment, and No is queued for the second-finger
 * question so the window closes after finger 1. Between the two, the stored finger1 is decoded and
 * checked as a valid template.
 */
#include "attendance/formabsen.h"
#include "devices/fprint_reader.h"
#include "devices/simulatedreader.h"
#include "devices/virtualreaderctl.h"
#include "employee/employeeimages.h"
#include "employee/formregfinger2.h"
#include "shell/globals.h"
#include "shell/msgbox.h"
#include "support/testdb.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The worker thread owns GLib's default context; Qt must not run it here.
static const bool kNoGlib = qputenv("QT_NO_GLIB", "1");

// A finger enrolled with the enrollment window on libfprint's virtual
// reader is recognised by the station on the same reader.
class tst_fprintenrollment : public QObject {
    Q_OBJECT
private slots:
    void enrollThenRecognise()
    {
        QVERIFY(kNoGlib);
        TestEnv env;
        env.openBranch();
        storeFingerImage("1010007", jpegBytes(SimulatedReader::pictureFor("1010007")));
        QTemporaryDir sockDir;
        const QString sock = sockDir.filePath("vfp");
        VirtualReader::useSocket(sock);
        auto* reader = new FprintReader;
        QVERIFY(reader->isUsable());
        reader->setRescanInterval(100);
        QSignalSpy plugged(reader, &FingerReader::plugged);
        // The reader may already be plugged before the spy exists, so the state is checked first
        // and the signal waited for only otherwise; the later spies follow the same pattern.
        QVERIFY(reader->isPlugged() || plugged.wait(5000));
        VirtualReader::send(sock, "SET_ENROLL_STAGES 3");

        {
            EmployeeDevices devices;
            devices.reader = reader;
            // The window lives in an inner block so it is destroyed before the station takes the
            // same reader.
            formREGFINGER2 w(nullptr, devices);
            w.sNIP = "1010007";
            w.nmUSER = "MAYA KUSUMA";
            w.show();
            auto* start = w.findChild<QPushButton*>("cmdSTART");
            QVERIFY(start->isEnabled());
            QSignalSpy enrolled(reader, &FingerReader::enrolled);
            MsgBox::queueAnswer(MsgBox::No);
            start->click();
            for (int i = 0; i < 3; ++i)
                VirtualReader::send(sock, "SCAN maya");
            QVERIFY(!enrolled.isEmpty() || enrolled.wait(10000));
            QTRY_VERIFY(!w.isVisible());
            const auto shown = MsgBox::takeShown();
            QCOMPARE(shown.size(), 1);
            QVERIFY(shown[0].text.startsWith("DATA FINGER BERHASIL DISIMPAN"));
        }
        const QString stored =
            TestEnv::scalar(cnUSER, "SELECT finger1 FROM DATAKARYAWAN WHERE nip = '1010007'").toString();
        QVERIFY(FprintReader::isValidTemplate(decodeFINGER(stored)));

        formABSEN station(nullptr, reader);
        // The station becomes the reader's parent, so the reader is deleted with the station at
        // the end of the test.
        reader->setParent(&station);
        station.show();
        QVERIFY(station.isReady());
        QSignalSpy identified(reader, &FingerReader::identified);
        VirtualReader::send(sock, "SCAN maya");
        QVERIFY(!identified.isEmpty() || identified.wait(10000));
        // The first argument of the first identified signal carries the result; it must be a Match
        // for the scanned identity.
        QCOMPARE(identified.at(0).at(0).value<IdentifyResult>().outcome, IdentifyResult::Match);
        // Greeted once the station's journal has the touch.
        QTRY_COMPARE(station.findChild<QLabel*>("lblUSER")->text(),
                     QStringLiteral("SELAMAT PAGI,  MAYA KUSUMA (ID : 1010007)"));
    }
};

QTEST_MAIN(tst_fprintenrollment)
#include "tst_fprintenrollment.moc"
