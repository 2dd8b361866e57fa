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
    // After a failed ping, the next one waits for this; a name that cannot be
    // resolved fails at once, and Timer1 alone would ping every millisecond.
    QTimer* tmrRETRY;
    QFutureWatcher<bool> m_ping;
    int m_value = 0;
    bool m_waiting = false; // a failed ping's second is not over
    bool m_closed = false;
};
