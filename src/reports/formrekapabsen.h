#pragma once
#include "reports/formrekapdetail.h"
#include "reports/recapexport.h"
#include "reports/recapqueries.h"
#include "reports/recaptable.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QChartView;
class QComboBox;
class RecapBranchesPage;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class RecapModel;

// The branch's attendance recap: who came on a day, and each employee's
// month, with export to CSV, PDF and the printer. Admin and regional users
// may also choose every branch side by side.
class formREKAPABSEN : public QWidget {
    Q_OBJECT
public:
    explicit formREKAPABSEN(QWidget* parent = nullptr, const Recap::Branch& branch = Recap::workstationBranch());

    // The user the login admitted, and that user's level: what the window
    // offers follows the user admitted last to it.
    Q_INVOKABLE void admit(const QString& user, int level);
    // What cboCABANG offers.
    QStringList branchChoices() const;
    RecapBranchesPage* branchesPage() const { return m_branches; }
    // The window of one branch opened from the view of all branches (nullptr while none).
    formREKAPABSEN* branchWindow(const QString& code) const { return m_branchWindows.value(code); }
    const Recap::Branch& branch() const { return m_branch; }

    enum View { DayView = 0, MonthView = 1 };
    // Reads and shows the day or month holding `date`.
    void showDay(const QDate& date);
    void showMonth(const QDate& date);
    const Recap::Table& dayTable() const;
    const Recap::Table& monthTable() const;
    const Recap::ChartData& chartData() const { return m_chart; }
    // The employee window opened by a double click in the month view (nullptr while none).
    formREKAPDETAIL* detail() const { return m_detail; }

private:
    void buildControls();
    void onTab(int index);
    void cmdHARI_Click();
    void cmdBULAN_Click();
    void cmdCSV_Click();
    void cmdPDF_Click();
    void cmdCETAK_Click();
    void openEmployee(int row);
    void onBranchChoice(int index);
    void openBranch(const Recap::Branch& branch, const QDate& month);
    void closeBranchWindows();
    bool allBranchesShown() const;
    // The table of the tab in front, or nullptr (with a message) when it has no rows.
    const Recap::Table* tableToExport();
    QString proposedFile(const QString& suffix) const;
    Recap::PagePainter extraPage() const;

    QComboBox* cboCABANG;
    RecapBranchesPage* m_branches;
    QTabWidget* tabREKAP;
    QDateEdit* dtpTANGGAL;
    QDateEdit* dtpBULAN;
    QPushButton* cmdHARI;
    QPushButton* cmdBULAN;
    QLabel* lblHARI;
    QLabel* lblBULAN;
    QTableView* FLEX_HARI;
    QTableView* FLEX_BULAN;
    QChartView* chartTELATHARI;
    QChartView* chartTELATKARYAWAN;
    QPushButton* cmdCSV;
    QPushButton* cmdPDF;
    QPushButton* cmdCETAK;
    QPushButton* cmdKELUAR;

    RecapModel* m_dayModel;
    RecapModel* m_monthModel;
    Recap::MonthRecap m_month;
    Recap::ChartData m_chart;
    bool m_monthLoaded = false;
    QPointer<formREKAPDETAIL> m_detail;
    Recap::Branch m_branch;
    QString m_user;
    int m_level = 2;       // until a login admits someone: this branch only
    bool m_single = false; // opened from the view of all branches for one branch
    QHash<QString, QPointer<formREKAPABSEN>> m_branchWindows;
};
