#pragma once
#include "devices/fingerreader.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

// Captures one fingerprint picture of an employee into imagejari, or shows
// the one stored. The picture is stored as the JPEG of what picSample shows.
class formGETFINGER2 : public QDialog {
    Q_OBJECT
public:
    // reader: the one to use (the station's); without one, the installation's.
    explicit formGETFINGER2(QWidget* parent = nullptr, FingerReader* reader = nullptr);
    ~formGETFINGER2() override;

    // Set by the opener before the window shows.
    QString nmUSER;  // NIP + " / " + name
    QString sNIK;
    bool bRUNNING = false;

    FingerReader* reader() const { return m_reader; }
    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    void cmdRUN_Click();
    void cmdCANCEL_Click();
    void cmdSAVE_Click();
    void cmdLOAD_Click();
    void onCaptured(const QImage& picture);

    QLabel* picSample;
    QPushButton* cmdRUN;
    QPushButton* cmdCANCEL;
    QPushButton* cmdSAVE;
    QPushButton* cmdLOAD;
    QLabel* lblUSER;
    QLabel* lblMessages;
    QLabel* lblEvents;

    QPointer<FingerReader> m_reader;
    bool m_loaded = false;
};
