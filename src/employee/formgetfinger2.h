#pragma once
#include "employee/employeedevices.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

// Captures one fingerprint picture of an employee into imagejari, or shows
// the one stored. The picture is stored as the JPEG of what picSample shows.
class formGETFINGER2 : public QDialog {
    Q_OBJECT
public:
    // devices: the station's reader, and the program's panel for it.
    explicit formGETFINGER2(QWidget* parent = nullptr, EmployeeDevices devices = {});
    ~formGETFINGER2() override;

    // Set by the opener before the window shows.
    QString nmUSER; // NIP + " / " + name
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

    EmployeeDevices m_devices;
    QPointer<FingerReader> m_reader;
    bool m_loaded = false;
};
