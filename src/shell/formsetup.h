#pragma once
#include <QDialog>

class QLineEdit;

// Where the connection settings are entered and stored.
class formSETUP : public QDialog {
    Q_OBJECT
public:
    explicit formSETUP(QWidget* parent = nullptr);

private:
    void cmdUpdate_Click();
    void cmdCLEAR_Click();
    void kHelp_Click();

    QLineEdit* txtUSERID;
    QLineEdit* txtPWD;
    QLineEdit* txtSERVER;
    QLineEdit* txtDBAR1;
};
