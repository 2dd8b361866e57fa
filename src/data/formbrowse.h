#pragma once
#include <QDialog>
#include <QVariant>
#include <QVariantList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class BrowseModel;

// The modal list a user picks a code from: code and description of one code
// table, searchable and sortable. Set kategori, sql (columns KODE and
// KETERANGAN) and sqlValues, run exec(), then read nilai.
class formBROWSE : public QDialog {
    Q_OBJECT
public:
    explicit formBROWSE(QWidget* parent = nullptr);
    // The program-wide instance; its members keep their values between uses.
    static formBROWSE* instance();

    QVariant kategori;
    QString sql;
    QVariantList sqlValues;
    // The picked code, "" for the header row, "cancel" after a close without a pick.
    QVariant nilai;
    bool wasChosen() const { return m_chosen; }

    // Loads the grid from sql on cnAR (a refused query fails here, before the
    // window shows) and runs the window until it closes.
    int exec() override;
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void TBLGRID();
    void SHOWTBLGRID();
    void pickRow();
    void sortColumn(int column);
    void findRow(int column, const QString& text);
    void selectRow(int row);

    QLabel* TITLE;
    QLineEdit* txt_TARGET1;
    QLineEdit* txt_TARGET2;
    QTableView* FLEXI;
    BrowseModel* m_rows;
    QPushButton* cmdOK;

    bool m_chosen = false;
    int m_lastSorted = -1;
    Qt::SortOrder m_order = Qt::AscendingOrder;
};
