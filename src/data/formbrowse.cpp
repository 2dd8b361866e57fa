/*
 * A modal dialog for picking a code from a list. The caller gets the shared instance, sets
 * kategori, sql and sqlValues, and calls exec(). Form_Load clears the search boxes, runs the query
 * on cnAR and fills BrowseModel with (code, description) pairs. Typing in either box selects the
 * first row whose code or description starts with the text. A header click sorts by that column
 * and marks its header with "> " or "< ". OK, a double click or Enter on the grid stores the
 * current row's code in nilai. done() turns any other close into "cancel".
 */
#include "data/formbrowse.h"

#include "data/browsemodel.h"
#include "data/sql.h"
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
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Column widths of 1150 and 4700 twips at 15 twips a pixel.
constexpr int kCodeWidth = 1150 / 15;
constexpr int kDescriptionWidth = 4700 / 15;

// Returns an empty text for a column the result lacks (indexOf gave -1) and for NULL.
QString cellText(const QSqlQuery& q, int column)
{
    if (column < 0)
        return {};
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
    // Both boxes upper-case their text; findRow upper-cases as well.
    TextInput::apply(txt_TARGET1, TextInput::UpperCase | TextInput::EnterMovesOn);
    TextInput::apply(txt_TARGET2, TextInput::UpperCase | TextInput::EnterMovesOn);

    // Rows come from a model: a grid of 50,000 cells set one by one is slow to
    // fill and slower to re-shade after a sort.
    m_rows = new BrowseModel(this);
    FLEXI = new QTableView(this);
    FLEXI->setObjectName(QStringLiteral("FLEXI"));
    FLEXI->setModel(m_rows);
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
    connect(FLEXI, &QTableView::doubleClicked, this, &formBROWSE::pickRow);
    connect(FLEXI->horizontalHeader(), &QHeaderView::sectionClicked, this, &formBROWSE::sortColumn);
    connect(txt_TARGET1, &QLineEdit::textChanged, this, [this](const QString& t) { findRow(0, t); });
    connect(txt_TARGET2, &QLineEdit::textChanged, this, [this](const QString& t) { findRow(1, t); });

    // The window sees the keys before its controls do.
    for (QWidget* w : {static_cast<QWidget*>(txt_TARGET1), static_cast<QWidget*>(txt_TARGET2),
                       static_cast<QWidget*>(FLEXI), static_cast<QWidget*>(cmdOK)})
        w->installEventFilter(this);
    // Run once here so the headers and widths exist before the first load.
    TBLGRID();
}

formBROWSE* formBROWSE::instance()
{
    // QPointer goes back to null if the form is deleted, and the next call then builds a new one.
    // The form has no parent.
    static QPointer<formBROWSE> form;
    if (!form)
        form = new formBROWSE;
    return form;
}

int formBROWSE::exec()
{
    Form_Load();
    return QDialog::exec();
}

void formBROWSE::Form_Load()
{
    // Only pickRow sets this again, so done() can tell a pick from any other close.
    m_chosen = false;
    TITLE->setText(kategori.toString());
    {
        // Last use's search text must not select rows in the new list.
        const QSignalBlocker b1(txt_TARGET1), b2(txt_TARGET2);
        txt_TARGET1->clear();
        txt_TARGET2->clear();
    }
    // TBLGRID rewrites the headers without sort marks. m_lastSorted is reset so that the next sort
    // does not strip two characters from an unmarked header.
    SHOWTBLGRID();
    m_lastSorted = -1;
    m_order = Qt::AscendingOrder;
    adjustSize();
    placeCentred(this);
    FLEXI->setFocus();
}

void formBROWSE::TBLGRID()
{
    m_rows->setRows({});
    m_rows->setHeaderData(0, Qt::Horizontal, QStringLiteral("KODE"));
    m_rows->setHeaderData(1, Qt::Horizontal, QStringLiteral("KETERANGAN"));
    FLEXI->setColumnWidth(0, kCodeWidth);
    FLEXI->setColumnWidth(1, kDescriptionWidth);
    // On an empty model, index(0, 0) is invalid, so this leaves no current row.
    FLEXI->setCurrentIndex(m_rows->index(0, 0));
}

void formBROWSE::SHOWTBLGRID()
{
    TBLGRID();
    QSqlQuery q = runQuery(cnAR, sql, sqlValues);
    const QSqlRecord rec = q.record();
    // A column missing from the result gives -1, and cellText turns it into empty cells.
    const int kode = rec.indexOf(QStringLiteral("kode"));
    const int keterangan = rec.indexOf(QStringLiteral("keterangan"));
    QList<BrowseModel::Row> rows;
    while (q.next())
        rows.append({cellText(q, kode), cellText(q, keterangan)});
    m_rows->setRows(std::move(rows));
    FLEXI->setCurrentIndex(m_rows->index(0, 0));
    FLEXI->scrollToTop();
}

void formBROWSE::pickRow()
{
    m_chosen = true;
    const QModelIndex current = FLEXI->currentIndex();
    // With no current row, for example after a header click, the pick is an empty code.
    nilai = current.isValid() ? current.siblingAtColumn(0).data().toString() : QString();
    accept();
}

void formBROWSE::done(int result)
{
    // Accept, reject, Esc and the close button all arrive here.
    if (!m_chosen)
        nilai = QStringLiteral("cancel");
    QDialog::done(result);
}

void formBROWSE::sortColumn(int column)
{
    // The header cell is the selection now: OK picks nothing until a row is chosen again.
    FLEXI->setCurrentIndex({});
    FLEXI->clearSelection();
    // Clicking the same column while it is ascending turns it descending; anything else sorts
    // ascending. Clicks on column 0, 0, 0, 1 give asc, desc, asc, asc.
    m_order = (column == m_lastSorted && m_order == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_rows->sort(column, m_order);
    const auto header = [this](int c) { return m_rows->headerData(c, Qt::Horizontal).toString(); };
    // Strips the two-character mark from the previously sorted header before the new one is
    // marked. For the same column this is read back after stripping, so "> KODE" becomes "KODE"
    // and then "< KODE".
    if (m_lastSorted >= 0)
        m_rows->setHeaderData(m_lastSorted, Qt::Horizontal, header(m_lastSorted).mid(2));
    m_lastSorted = column;
    m_rows->setHeaderData(column, Qt::Horizontal,
                          (m_order == Qt::AscendingOrder ? QStringLiteral("> ") : QStringLiteral("< ")) +
                              header(column));
}

void formBROWSE::findRow(int column, const QString& text)
{
    // No match, or an unclosed "[" while typing: the selection stays.
    const int row = m_rows->findRow(column, text.toUpper() + u'*');
    if (row >= 0)
        selectRow(row);
}

void formBROWSE::selectRow(int row)
{
    const QModelIndex at = m_rows->index(row, 0);
    FLEXI->setCurrentIndex(at);
    FLEXI->selectRow(row);
    // The found row goes to the top of the view, not just into sight.
    FLEXI->scrollTo(at, QAbstractItemView::PositionAtTop);
}

bool formBROWSE::eventFilter(QObject* watched, QEvent* event)
{
    // Up and Down are taken from every watched control, so the arrows move the grid even while a
    // search box has focus. The key is swallowed even at the ends. With no current row (row -1),
    // Down selects row 0 and Up does nothing.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int row = FLEXI->currentIndex().row();
        if (key == Qt::Key_Down) {
            if (row < m_rows->rowCount() - 1)
                selectRow(row + 1);
            return true;
        }
        if (key == Qt::Key_Up) {
            if (row > 0)
                selectRow(row - 1);
            return true;
        }
        // Enter picks only on the grid; in the search boxes it is left to the box's own handling.
        if (watched == FLEXI && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            pickRow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
