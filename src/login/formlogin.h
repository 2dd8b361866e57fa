#pragma once
#include "login/logingate.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// The login window in front of the consumer-photo, BPKB and attendance-recap modules.
class formLOGIN : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int nBAG MEMBER nBAG)
public:
    explicit formLOGIN(QWidget* parent = nullptr);

    // Module to open: 0 consumer photo, 1 BPKB release, 2 attendance recap; set by the main menu.
    int nBAG = 0;
    int nUSERLEVEL() const { return m_userLevel; }

    bool checkPASSWORD();

signals:
    // What the OK button decided for an admitted user, before the module opens.
    void decided(LoginGate::Decision decision);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void showEvent(QShowEvent* e) override;

private:
    bool validateUSERID();
    void cmdOK_Click();
    void cmdCANCEL_Click();
    // Opens the module's window for the user just admitted, at that user's level.
    void openModule(LoginGate::Decision d, const QString& user, int level);
    void closeLogin();

    QLineEdit* txtUSERID;
    QLineEdit* txtPASSWORD;
    QLineEdit* txtPASSWORD2;
    QPushButton* cmdOK;
    QPushButton* cmdCANCEL;
    QLabel* lblKET;

    int m_userLevel = 0;
    LoginGate::PasswordCheck m_lastCheck;
    QString m_checkedUser; // the user box text that last passed its check
    bool m_validating = false;
    bool m_swallowPress = false;
    bool m_placed = false;
};
