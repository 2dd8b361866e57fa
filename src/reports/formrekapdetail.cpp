/*
 * Shows one employee's days in a dialog: a wrapping summary label over a read-only grid, with a
 * Tutup button that closes it. showEmployee reads that employee's days for the period and branch,
 * builds the table with Recap::employeeTable, then fills the model, the grid's column widths, the
 * title and the label; table() returns the model's current table.
 */
#include "reports/formrekapdetail.h"

#include "reports/recapmodel.h"
#include "reports/recapqueries.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

formREKAPDETAIL::formREKAPDETAIL(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formREKAPDETAIL"));
    lblDETAIL = new QLabel(this);
    lblDETAIL->setObjectName(QStringLiteral("lblDETAIL"));
    lblDETAIL->setWordWrap(true);
    FLEX_DETAIL = new RecapGrid(this);
    FLEX_DETAIL->setObjectName(QStringLiteral("FLEX_DETAIL"));
    FLEX_DETAIL->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FLEX_DETAIL->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_model = new RecapModel(this);
    FLEX_DETAIL->setModel(m_model);
    auto* cmdTUTUP = new QPushButton(QStringLiteral("Tutup"), this);
    cmdTUTUP->setObjectName(QStringLiteral("cmdTUTUP"));
    connect(cmdTUTUP, &QPushButton::clicked, this, &QDialog::close);
    auto* box = new QVBoxLayout(this);
    box->addWidget(lblDETAIL);
    box->addWidget(FLEX_DETAIL, 1);
    box->addWidget(cmdTUTUP, 0, Qt::AlignRight);
}

void formREKAPDETAIL::showEmployee(const QString& nip, const QString& nama, const Recap::Period& p, const QDate& today,
                                   const QDate& since, const Recap::Branch& branch)
{
    // Any exception from the read or the table build leaves before the model, title or label
    // change; formREKAPABSEN catches AppError around this call.
    const Recap::Table t =
        Recap::employeeTable(nip, nama, p, today, Recap::readEmployeeDays(nip, p, branch), since, branch);
    m_model->setTable(t);
    sizeColumns(FLEX_DETAIL, t);
    setWindowTitle(QStringLiteral("Absen %1 (%2) - %3").arg(nama, nip, t.period));
    lblDETAIL->setText(t.summary.join(u'\n'));
}

const Recap::Table& formREKAPDETAIL::table() const
{
    return m_model->table();
}
