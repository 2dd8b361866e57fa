#pragma once
#include "reports/recaptable.h"

#include <QDialog>

class QLabel;
class QTableView;
class RecapModel;

// One employee's days of a month, opened from the month view.
class formREKAPDETAIL : public QDialog {
    Q_OBJECT
public:
    explicit formREKAPDETAIL(QWidget* parent = nullptr);
    // Reads and shows the employee's days of the period at the branch; `since`
    // as employeeTable takes it.
    void showEmployee(const QString& nip, const QString& nama, const Recap::Period& p, const QDate& today,
                      const QDate& since = {}, const Recap::Branch& branch = Recap::workstationBranch());
    const Recap::Table& table() const;

private:
    QLabel* lblDETAIL;
    QTableView* FLEX_DETAIL;
    RecapModel* m_model;
};
