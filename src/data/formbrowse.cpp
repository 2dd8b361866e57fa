#include "data/formbrowse.h"

#include "data/gridshade.h"
#include "data/sql.h"
#include "data/utility.h"
#include "data/wildcard.h"
#include "shell/globals.h"
#include "shell/textinput.h"
#include "shell/windowplace.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Column widths of 1150 and 4700 twips at 15 twips a pixel.
constexpr int kCodeWidth = 1150 / 15;
constexpr int kDescriptionWidth = 4700 / 15;

QString cellText(const QSqlQuery& q, int column)
{
    if (column < 0) return {};
    const QVariant v = q.value(column);
    return v.isNull() ? QString() : v.toString();
}
} // namespace

formBROWSE::formBROWSE(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formBROWSE"));
    setWindowTitle(QStringLiteral("::. appl TAMVIRA FINANCE"));

    TITLE = new QLabel(QStringLiteral("BROWSE DATA"), this);
    TITLE->setObjectName(QStringLiteral("TITLE"));
    QFont f = TITLE->font();
    f.setBold(true);
    TITLE->setFont(f);

    txt_TARGET1 = new QLineEdit(this);
    txt_TARGET1->setObjectName(QStringLiteral("txt_TARGET1"));
    txt_TARGET1->setFixedWidth(kCodeWidth);
    txt_TARGET2 = new QLineEdit(this);
    txt_TARGET2->setObjectName(QStringLiteral("txt_TARGET2"));
    TextInput::apply(txt_TARGET1, TextInput::UpperCase | TextInput::EnterMovesOn);
    TextInput::apply(txt_TARGET2, TextInput::UpperCase | TextInput::EnterMovesOn);

    FLEXI = new QTableWidget(this);
    FLEXI->setObjectName(QStringLiteral("FLEXI"));
    FLEXI->setColumnCount(2);
    FLEXI->verticalHeader()->hide();
    FLEXI->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FLEXI->setSelectionBehavior(QAbstractItemView::SelectRows);
    FLEXI->setSelectionMode(QAbstractItemView::SingleSelection);
    FLEXI->horizontalHeader()->setSectionsClickable(true);
    FLEXI->horizontalHeader()->setStretchLastSection(true);
    FLEXI->setMinimumSize(kCodeWidth + kDescriptionWidth + 24, 300);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false);

    auto* search = new QHBoxLayout;
    search->addWidget(txt_TARGET1);
    search->addWidget(txt_TARGET2, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TITLE);
    layout->addLayout(search);
    layout->addWidget(FLEXI, 1);
    layout->addLayout(bottom);

    connect(cmdOK, &QPushButton::clicked, this, &formBROWSE::pickRow);
    connect(FLEXI, &QTableWidget::cellDoubleClicked, this, &formBROWSE::pickRow);
    connect(FLEXI->horizontalHeader(), &QHeaderView::sectionClicked, this, &formBROWSE::sortColumn);
    connect(txt_TARGET1, &QLineEdit::textChanged, this, [this](const QString& t) { findRow(0, t); });
    connect(txt_TARGET2, &QLineEdit::textChanged, this, [this](const QString& t) { findRow(1, t); });

    // The window sees the keys before its controls do.
    for (QWidget* w : {static_cast<QWidget*>(txt_TARGET1), static_cast<QWidget*>(txt_TARGET2),
                       static_cast<QWidget*>(FLEXI), static_cast<QWidget*>(cmdOK)})
        w->installEventFilter(this);
    TBLGRID();
}

formBROWSE* formBROWSE::instance()
{
    static QPointer<formBROWSE> form;
    if (!form) form = new formBROWSE;
    return form;
}

int formBROWSE::exec()
{
    Form_Load();
    return QDialog::exec();
}

void formBROWSE::Form_Load()
{
    m_chosen = false;
    TITLE->setText(kategori.toString());
    {
        // Last use's search text must not select rows in the new list.
        const QSignalBlocker b1(txt_TARGET1), b2(txt_TARGET2);
        txt_TARGET1->clear();
        txt_TARGET2->clear();
    }
    SHOWTBLGRID();
    m_lastSorted = -1;
    m_order = Qt::AscendingOrder;
    adjustSize();
    placeCentred(this);
    FLEXI->setFocus();
}

void formBROWSE::TBLGRID()
{
    FLEXI->clear();
    FLEXI->setRowCount(1);
    FLEXI->setHorizontalHeaderLabels({QStringLiteral("KODE"), QStringLiteral("KETERANGAN")});
    FLEXI->setColumnWidth(0, kCodeWidth);
    FLEXI->setColumnWidth(1, kDescriptionWidth);
    FLEXI->setCurrentCell(0, 0);
}

void formBROWSE::SHOWTBLGRID()
{
    FLEXI->setUpdatesEnabled(false);
    TBLGRID();
    try {
        QSqlQuery q = runQuery(cnAR, sql, sqlValues);
        const QSqlRecord rec = q.record();
        const int kode = rec.indexOf(QStringLiteral("kode"));
        const int keterangan = rec.indexOf(QStringLiteral("keterangan"));
        int row = 0;
        while (q.next()) {
            FLEXI->setRowCount(row + 1);
            FLEXI->setItem(row, 0, new QTableWidgetItem(cellText(q, kode)));
            FLEXI->setItem(row, 1, new QTableWidgetItem(cellText(q, keterangan)));
            colorROW(FLEXI, row);
            ++row;
        }
    } catch (...) {
        FLEXI->setUpdatesEnabled(true);
        throw;
    }
    FLEXI->setCurrentCell(0, 0);
    FLEXI->scrollToTop();
    FLEXI->setUpdatesEnabled(true);
}

void formBROWSE::pickRow()
{
    m_chosen = true;
    const int row = FLEXI->currentRow();
    const QTableWidgetItem* item = row >= 0 ? FLEXI->item(row, 0) : nullptr;
    nilai = item ? item->text() : QString();
    accept();
}

void formBROWSE::done(int result)
{
    if (!m_chosen) nilai = QStringLiteral("cancel");
    QDialog::done(result);
}

void formBROWSE::sortColumn(int column)
{
    // The header cell is the selection now: OK picks nothing until a row is chosen again.
    FLEXI->setCurrentItem(nullptr);
    FLEXI->clearSelection();
    m_order = (column == m_lastSorted && m_order == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
    FLEXI->sortItems(column, m_order);
    shadeRows();
    if (m_lastSorted >= 0) {
        QTableWidgetItem* h = FLEXI->horizontalHeaderItem(m_lastSorted);
        h->setText(h->text().mid(2));
    }
    m_lastSorted = column;
    QTableWidgetItem* h = FLEXI->horizontalHeaderItem(column);
    h->setText((m_order == Qt::AscendingOrder ? QStringLiteral("> ") : QStringLiteral("< ")) + h->text());
}

void formBROWSE::shadeRows()
{
    // Keep the stripes in place once the rows have moved.
    FLEXI->setUpdatesEnabled(false);
    for (int r = 0; r < FLEXI->rowCount(); ++r)
        if (FLEXI->item(r, 0)) colorROW(FLEXI, r);
    FLEXI->setCurrentItem(nullptr);
    FLEXI->clearSelection();
    FLEXI->setUpdatesEnabled(true);
}

void formBROWSE::findRow(int column, const QString& text)
{
    const QRegularExpression pattern = Wildcard::toRegex(text.toUpper() + u'*');
    if (!pattern.isValid()) return;  // an unclosed "[" while typing: keep the selection
    for (int r = 0; r < FLEXI->rowCount(); ++r) {
        const QTableWidgetItem* item = FLEXI->item(r, column);
        if (pattern.match(item ? item->text().toUpper() : QString()).hasMatch()) {
            selectRow(r);
            return;
        }
    }
}

void formBROWSE::selectRow(int row)
{
    FLEXI->setCurrentCell(row, 0);
    FLEXI->selectRow(row);
    if (QTableWidgetItem* item = FLEXI->item(row, 0)) FLEXI->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

bool formBROWSE::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int row = FLEXI->currentRow();
        if (key == Qt::Key_Down) {
            if (row < FLEXI->rowCount() - 1) selectRow(row + 1);
            return true;
        }
        if (key == Qt::Key_Up) {
            if (row > 0) selectRow(row - 1);
            return true;
        }
        if (watched == FLEXI && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            pickRow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
