#pragma once
#include "employee/employeedevices.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

// Enrolls up to two fingers of one employee into finger1 / finger2, once
// a fingerprint picture of the employee is stored ("Get Image Finger").
class formREGFINGER2 : public QDialog {
    Q_OBJECT
public:
    // devices: the station's reader, and the program's panel for it.
    explicit formREGFINGER2(QWidget* parent = nullptr, EmployeeDevices devices = {});
    ~formREGFINGER2() override;

    // Set by the opener before the window shows.
    QString sNIP;
    QString nmUSER;
    int nFINGER = 1;

    // START on only when the employee's fingerprint picture is stored.
    void getIMGFINGER();
    bool isEnrolling() const { return m_running; }
    FingerReader* reader() const { return m_reader; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    void start(int finger);
    void cmdCANCEL_Click();
    void chameleonButton1_Click();
    void onEnrolled(const EnrollResult& r);
    void stopReader();

    QLineEdit* txtUSER;
    QLineEdit* txtNAMA;
    QPushButton* cmdSTART;
    QPushButton* cmdSTART2;
    QPushButton* cmdCANCEL;
    QPushButton* chameleonButton1;
    QLabel* lblEvents;

    EmployeeDevices m_devices;
    QPointer<FingerReader> m_reader;
    bool m_loaded = false;
    bool m_running = false; // an enrollment of this window is under way
};
