#pragma once
#include <QDialog>
#include <QFutureWatcher>

class QLabel;
class QProgressBar;
class QTimer;

// Shown before connecting: pings the database host until it answers, falls
// back to a known server when it does not, and lets the user stop.
class formPROGRESSBAR : public QDialog {
    Q_OBJECT
public:
    explicit formPROGRESSBAR(QWidget* parent = nullptr);
    ~formPROGRESSBAR() override;

protected:
    void done(int r) override;

private:
    void Timer1_Timer();
    void pingAnswered(bool answered);

    QLabel* lblCAB;
    QProgressBar* ProgressBar1;
    QTimer* Timer1;
    QTimer* Timer2;
    QFutureWatcher<bool> m_ping;
    int m_value = 0;
};
