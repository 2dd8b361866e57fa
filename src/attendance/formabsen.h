#pragma once
#include "attendance/attendancerules.h"
#include "attendance/galleryrefresh.h"
#include "attendance/identification.h"
#include "attendance/stationclock.h"
#include "attendance/stationjournal.h"
#include "attendance/stationsync.h"
#include "devices/fingerreader.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QTimer;

// The attendance station: employees clock in and out with a finger.
class formABSEN : public QWidget {
    Q_OBJECT
public:
    // reader: the station's reader (the window takes it over when it has no
    // parent); without one the window says so and records nothing.
    explicit formABSEN(QWidget* parent = nullptr, FingerReader* reader = nullptr);
    ~formABSEN() override;

    FingerReader* reader() const { return dev; }
    bool isReady() const { return bREADY; }
    // The gallery the reader is armed with (empty until the first one is read).
    const Gallery& gallery() const;
    // Keeps the gallery fresh off this window's thread (null when not ready).
    GalleryRefresher* galleryRefresher() const { return m_refresh; }
    QString pictureFolder() const { return sPICTDIR; }
    // Sends the journal's touches to the server off this window's thread
    // (null when the journal could not be opened).
    StationSync* sync() const { return m_sync; }
    // Writes the touches into the journal off this window's thread (null
    // when the journal could not be opened).
    JournalWriter* journalWriter() const { return m_writer; }

    // Empties the face photo.
    void clearPICT();
    // Puts a panel of the program's (the demo reader's) under the station.
    void addDevicePanel(QWidget* panel);
    // The kiosk: the window takes whatever size it is given (the whole
    // screen) and its rows grow or shrink with it, panels kept as they are.
    void setFillsScreen(bool fill);
    bool fillsScreen() const { return m_fillScreen; }
    // How much the rows are enlarged (1: their natural size).
    double rowScale() const { return m_scale; }

    // Display clearing: a tick counts 500 ms.
    static constexpr int kShowTicks = 7;   // greeting, photo and sample
    static constexpr int kFailTicks = 3;   // "FINGER GAGAL.. !!!"
    static constexpr int kErrorTicks = 10; // a failure of the database
    static constexpr int kRearmMs = 60000; // idle gallery refresh

signals:
    // The reader waits for the next touch against gallery().
    void armed();
    // An identified touch's answer is on screen: the greeting once the touch
    // is in the journal, or why it is not.
    void touchAnswered();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

private:
    void buildControls();
    void applyScale(double s);
    void fitRowsToWindow();
    void forgetTouch();
    void showRestingPrompt();
    void setUpReader(FingerReader* given);
    void arm();
    void armNow();
    void onGalleryRefreshed(bool changed);
    void onIdentified(const IdentifyResult& r);
    void identifyFINGER(const IdentifyResult& r);
    void showFailure(const QString& text, int holdTicks);
    void showFace(const QByteArray& bytes);
    void showFaceFile();
    void onFacts(const TouchFacts& facts);
    void onAppended(quint64 ticket, qint64 id, const QString& error);
    void showSyncStatus();
    void onGalleryFailed();
    void openJournal();
    void showPicture(QLabel* box, const QImage& img);
    void cmdDAFTAR_Click();
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();

    QLabel* lblCABANG;
    QLabel* lblJAM;
    QLabel* Picture1;
    QLabel* Image1;
    QLabel* lblUSER;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* cmdDAFTAR;
    QTimer* Timer1;
    QTimer* Timer2;
    QTimer* Timer3;
    QTimer* tmrREARM;
    class QVBoxLayout* m_outer = nullptr;
    class QGridLayout* m_rows = nullptr;
    bool m_fillScreen = false;
    double m_scale = 1.0;
    QSize m_naturalRows; // the rows' size at scale 1
    QSize m_fittedTo;    // the room the rows were last fitted to

    QPointer<FingerReader> dev;
    bool bREADY = false;
    bool bKARYAWAN2 = false;
    bool bALLOWED = false;
    bool m_touching = false;
    bool m_hot = false;
    int nLEVEL = 9;
    int nTICKSHOW = 0;
    int nTICKFAIL = 0;
    int m_failClearAt = kFailTicks;
    QString sPICTDIR;
    EmployeeRow m_employee;
    GalleryRefresher* m_refresh = nullptr;
    GalleryPtr m_gallery; // what the reader is armed with: answers are read against it
    StationClock m_clock;
    std::unique_ptr<StationJournal> m_journal; // this thread's connection to the station's file
    StationSync* m_sync = nullptr;
    JournalWriter* m_writer = nullptr;
    quint64 m_ticket = 0;  // the identification on screen; a journal answer for an older one is not shown
    QDateTime m_touchAt;   // the server clock at the touch on screen
    qint64 m_onScreen = 0; // journal number of the touch shown; 0 once the display has cleared
    QString m_daftarUser;  // the user id the registration button on screen opens for
    QString m_journalError;
    QDateTime m_snapshotAt; // the gallery in use was kept from then (invalid: read from the server)
};
