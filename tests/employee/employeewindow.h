#pragma once
// Drives the employee window offscreen on the demo branch: controls by
// objectName, keys as a user presses them, boxes answered by the script.
#include "data/sql.h"
#include "devices/cameratestpattern.h"
#include "employee/formkaryawan.h"
#include "shell/filedialog.h"
#include "shell/globals.h"
#include "shell/msgbox.h"
#include "support/testdb.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QtTest>
#include <memory>

struct EmployeeWindow {
    TestEnv env;
    std::unique_ptr<formKARYAWAN> w;

    explicit EmployeeWindow(TestEnv::Rows rows = TestEnv::Demo) : env(rows)
    {
        env.openBranch();
        FileDialog::setScripted(true);
    }
    ~EmployeeWindow()
    {
        w.reset();
        FileDialog::setScripted(false);
    }
    bool open()
    {
        EmployeeDevices devices;
        devices.camera = [](QObject* parent) { return new TestPatternCamera({}, parent); };
        w = std::make_unique<formKARYAWAN>(nullptr, devices);
        w->setAdmittedUser(QStringLiteral("MANAGER"));
        w->show();
        return QTest::qWaitForWindowActive(w.get());
    }

    QLineEdit* box(const char* name) const { return w->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QLabel* label(const char* name) const { return w->findChild<QLabel*>(QString::fromLatin1(name)); }
    QPushButton* button(const char* name) const { return w->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QRadioButton* option(const char* name) const { return w->findChild<QRadioButton*>(QString::fromLatin1(name)); }
    QButtonGroup* group(const char* name) const { return w->findChild<QButtonGroup*>(QString::fromLatin1(name)); }
    QTableWidget* grid() const { return w->findChild<QTableWidget*>(QStringLiteral("FLEX_GRID")); }
    QGroupBox* panel() const { return w->findChild<QGroupBox*>(QStringLiteral("frmUSER")); }
    QString focused() const
    {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }

    // The grid's rows as "nip|name|userid|dept|posko" (the header not counted).
    QStringList gridRows() const
    {
        QStringList out;
        for (int r = 0; r < grid()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 5; ++c)
                cells << (grid()->item(r, c) ? grid()->item(r, c)->text() : QString());
            out << cells.join(u'|');
        }
        return out;
    }
    // Puts the grid on the employee's row (1 = first) and presses a key there.
    void gridKey(int row, Qt::Key key)
    {
        grid()->setFocus();
        grid()->setCurrentCell(row - 1, 0);
        QTest::keyClick(grid(), key);
    }
    int rowOf(const QString& nip) const
    {
        for (int r = 0; r < grid()->rowCount(); ++r)
            if (grid()->item(r, 0) && grid()->item(r, 0)->text() == nip)
                return r + 1;
        return -1;
    }
    // Types into a box that has the focus and leaves it with Enter.
    void typeAndEnter(const char* name, const QString& text)
    {
        QLineEdit* b = box(name);
        QTest::keyClicks(b, text);
        QTest::keyClick(b, Qt::Key_Return);
    }
    // The fields a save needs, set without leaving any field; the focus
    // first rests where no field check waits (Save runs the check of the
    // field that holds the focus).
    void fill(const QString& nip, const QString& name, const QString& posko = "101", const QString& possales = "P01")
    {
        option("optAKTIF_0")->setFocus();
        box("txtNIP")->setText(nip);
        box("txtNAMA")->setText(name);
        box("txtPOSKO")->setText(posko);
        box("txtPOSSALES")->setText(possales);
    }
    void save() { button("cmdSAVE")->click(); }

    static QStringList texts(const QList<MsgBox::Shown>& shown)
    {
        QStringList t;
        for (const MsgBox::Shown& s : shown)
            t << s.caption + ": " + s.text;
        return t;
    }
    // One column of the employee's rows, "" for NULL.
    static QString stored(const QString& nip, const QString& column)
    {
        QSqlQuery q = runQuery(cnUSER, QStringLiteral("SELECT %1 FROM DATAKARYAWAN WHERE nip = ?").arg(column), {nip});
        return q.next() ? TestEnv::text(q.value(0)) : QStringLiteral("<no row>");
    }
    static int count(const QString& sql, const QVariantList& values = {})
    {
        return TestEnv::scalar(cnUSER, sql, values).toInt();
    }
};
