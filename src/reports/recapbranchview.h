#pragma once
#include "reports/recapbranches.h"
#include "reports/recapexport.h"
#include "reports/recapmodel.h"

#include <QWidget>

class QChart;
class QChartView;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;

// The branches in a grid sorted by the column clicked: sorting reorders the
// rows themselves, so that the CSV and PDF come out in the order on screen.
class RecapBranchModel : public RecapModel {
    Q_OBJECT
public:
    using RecapModel::RecapModel;
    void setRecap(const Recap::BranchRecap& r);
    const Recap::BranchRecap& recap() const { return m_recap; }
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    Recap::BranchRecap m_recap;
    int m_column = Recap::bcCode;
    Qt::SortOrder m_order = Qt::AscendingOrder;
};

namespace RecapCharts {
// Late arrivals per branch, one bar a branch code.
QChart* lateByBranch(const QList<QPair<QString, int>>& bars);
} // namespace RecapCharts

// The page "SEMUA CABANG" of the recap: every branch side by side for a day
// or a month; a double click opens that branch's month.
class RecapBranchesPage : public QWidget {
    Q_OBJECT
public:
    explicit RecapBranchesPage(QWidget* parent = nullptr);
    void setDate(const QDate& d);
    QDate date() const;
    // Reads and shows every branch for the day or the month holding `date`.
    void showBranches(const QDate& date, bool month);
    const Recap::Table& table() const { return m_model->table(); }
    const Recap::BranchRecap& recap() const { return m_model->recap(); }
    bool isMonth() const;
    // The chart on a page of its own, for the PDF and the printer.
    Recap::PagePainter extraPage() const;

signals:
    // A branch row was double clicked: its month recap is wanted.
    void branchChosen(const Recap::Branch& branch, const QDate& month);

private:
    void refreshChart();

    QRadioButton* optHARIAN;
    QRadioButton* optBULANAN;
    QDateEdit* dtpCABANG;
    QPushButton* cmdCABANG;
    QLabel* lblCABANG;
    QTableView* FLEX_CABANG;
    QChartView* chartTELATCABANG;
    RecapBranchModel* m_model;
};
