#pragma once
#include "employee/employeedevices.h"
#include "employee/employeerecord.h"

#include <QPointer>
#include <QWidget>

class EmployeePhoto;
class LeaveCheck;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The branch's employee list and record panel: add and change employees,
// open the finger enrollment for the selected one (F1).
class formKARYAWAN : public QWidget {
    Q_OBJECT
    // The user the station admitted to this window, recorded with every save.
    Q_PROPERTY(QString admittedUser READ admittedUser WRITE setAdmittedUser)
public:
    // devices: the station's reader (handed on to the enrollment), the camera.
    explicit formKARYAWAN(QWidget* parent = nullptr, EmployeeDevices devices = {});
    ~formKARYAWAN() override;

    // Grid rows in the list's own numbering: row 0 is the header, 1 the first employee.
    int nROW = 0;
    bool bNEW = false;
    QString sFOLDER;
    // The department of the selected button ("" when none is).
    QString sDEPT() const;

    void SHOWTBLGRID();
    void TBLGRID();
    void CLEAR_TEXT();
    void DISPLAY_DATA();
    EmployeePhoto* photo() const { return m_photo; }
    QString admittedUser() const { return m_user; }
    void setAdmittedUser(const QString& user) { m_user = user; }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildControls();
    QLineEdit* addBox(const char* name, int maxLength, int options);
    QRadioButton* addOption(QButtonGroup* group, int index, const char* name, const QString& caption, QWidget* parent);
    bool gridKey(int key);
    void registerFinger();
    int gridRows() const;
    void setGridRows(int rows);
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    void selectRow(int row);
    static void selectOption(QButtonGroup* group, int index);
    static void clearOptions(QButtonGroup* group);
    void departmentChanged(bool fin);
    bool leaveNIP();
    bool leaveUSERID();
    // False, with its message, when the name holds a character the name column cannot.
    bool nameFits();
    void leaveCode(QLineEdit* box);
    void enterCode(QLineEdit* box);
    void describeCode(QLineEdit* box);
    QString validated(QLineEdit* box);
    EmployeeRecord panelRecord() const;
    void cmdSAVE_Click();
    void cmdCANCEL_Click();
    void refuse(QWidget* focus, const QString& text, const QString& caption);
    void failed(const QString& description);

    QGroupBox* frmGRID;
    QTableWidget* FLEX_GRID;
    QGroupBox* frmUSER;
    QLineEdit* txtNIP;
    QLineEdit* txtNAMA;
    QButtonGroup* optDEPT;
    QLineEdit* txtPOSKO;
    QLabel* lblCABANG;
    QLineEdit* txtPOSSALES;
    QLabel* lblPOSSALES;
    QButtonGroup* optSTATUS;
    QGroupBox* frm1;
    QLineEdit* txtAOKODE;
    QLabel* lblAOKODE;
    QLineEdit* txtAOTAGIH1;
    QLabel* lblAOTAGIH1;
    QLineEdit* txtAOTAGIH2;
    QLabel* lblAOTAGIH2;
    QLineEdit* txtUSERID;
    QButtonGroup* optAKTIF;
    EmployeePhoto* m_photo;
    QPushButton* cmdSAVE;
    QPushButton* cmdCANCEL;
    QLabel* lblKet;
    QLabel* Label4;
    LeaveCheck* m_leave;

    EmployeeDevices m_devices;
    QString m_drawnNip; // the temporary number the last save drew
    QString m_user;     // who was admitted; a later touch or login does not change it
};
