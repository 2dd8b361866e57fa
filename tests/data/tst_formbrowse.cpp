/*
 * Drives the browse window as a user would, through showBROWSE and its catalogue entries, and
 * checks what comes back. Each test builds a BrowseDriver whose action runs while the window is
 * modal, copies what it sees into locals and ends by closing or picking; the assertions run only
 * after showBROWSE returns. init gives every test a fresh TestEnv with the branch open and cleanup
 * drops it, so no rows carry over between tests. The helpers read the FLEXI grid's model directly.
 */
#include "browsedriver.h"
#include "data/apperror.h"
#include "data/dialect.h"
#include "data/formbrowse.h"
#include "data/mdlbrowse.h"
#include "shell/globals.h"
#include "support/testdb.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

// The browse window driven as a user would, over the demo branch codes
// (TBLCABANG: 101..301 then A01..C01, in code order).
class TestFormBrowse : public QObject {
    Q_OBJECT

    static QTableView* grid(formBROWSE* w) { return w->findChild<QTableView*>(QStringLiteral("FLEXI")); }
    static int rowCount(formBROWSE* w) { return grid(w)->model()->rowCount(); }
    static QString text(formBROWSE* w, int row, int c) { return grid(w)->model()->index(row, c).data().toString(); }
    static QString header(formBROWSE* w, int c) { return grid(w)->model()->headerData(c, Qt::Horizontal).toString(); }
    static QColor shade(formBROWSE* w, int row, int c)
    {
        return grid(w)->model()->index(row, c).data(Qt::BackgroundRole).value<QBrush>().color();
    }
    static QString currentCode(formBROWSE* w)
    {
        const QModelIndex current = grid(w)->currentIndex();
        // Gives an empty string when the grid has no current index.
        return current.isValid() ? text(w, current.row(), 0) : QString();
    }
    // Entry 9 filtered on kdcab against % lists every branch; the return value is the picked code,
    // and the tests expect an empty string after a close or Escape.
    static QString showAllBranches()
    {
        return showBROWSE(9, Dialect::likeBound(QStringLiteral("kdcab")), {QStringLiteral("%")});
    }
    static void clickHeader(formBROWSE* w, int column)
    {
        QHeaderView* h = grid(w)->horizontalHeader();
        // sectionViewportPosition is in the header viewport's coordinates, so the click goes to
        // that viewport at the middle of the section.
        const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }
    static QStringList column(formBROWSE* w, int c)
    {
        QStringList out;
        for (int r = 0; r < rowCount(w); ++r)
            out << text(w, r, c);
        return out;
    }

private slots:
    void init()
    {
        // A new environment for each test, so inserted rows such as the cancel collector do not
        // reach later tests.
        m_env = std::make_unique<TestEnv>();
        m_env->openBranch();
    }
    void cleanup() { m_env.reset(); }

    void loadsTitleGridAndShading()
    {
        QString caption, header0, header1;
        QColor row0, row1;
        int current = -2;
        BrowseDriver d([&](formBROWSE* w) {
            caption = w->windowTitle();
            header0 = header(w, 0);
            header1 = header(w, 1);
            row0 = shade(w, 0, 1);
            row1 = shade(w, 1, 1);
            current = grid(w)->currentIndex().row();
            w->close();
        });
        // Closing without a pick makes showBROWSE return an empty string while nilai holds
        // "cancel".
        QCOMPARE(showAllBranches(), QString());
        QVERIFY(d.opened);
        QCOMPARE(caption, QStringLiteral("::. appl TAMVIRA FINANCE"));
        QCOMPARE(d.title, QStringLiteral("TABLE CABANG"));
        QCOMPARE(header0, QStringLiteral("KODE"));
        QCOMPARE(header1, QStringLiteral("KETERANGAN"));
        QCOMPARE(d.codes.size(), 19);
        QCOMPARE(d.codes.first(), QStringLiteral("101"));
        QCOMPARE(d.codes.last(), QStringLiteral("C01"));
        QCOMPARE(row0, QApplication::palette().color(QPalette::Button));
        QCOMPARE(row1, QColor(Qt::white));
        QCOMPARE(current, 0);
        QCOMPARE(formBROWSE::instance()->nilai.toString(), QStringLiteral("cancel"));
    }

    void findRow_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("code");
        // typed is keyed into the box named by box, shown is that box's text afterwards and code
        // the current row's code. Typed text acts as a prefix, so 11 lands on 110 though a
        // wildcard on its own matches whole text.
        QTest::newRow("prefix") << "txt_TARGET1"
                                << "11"
                                << "11"
                                << "110";
        // Keys show as capitals, so a1 searches as A1.
        QTest::newRow("lower case") << "txt_TARGET1"
                                    << "a1"
                                    << "A1"
                                    << "A10";
        QTest::newRow("any one char") << "txt_TARGET1"
                                      << "?02"
                                      << "?02"
                                      << "102";
        QTest::newRow("digit") << "txt_TARGET1"
                               << "#0#"
                               << "#0#"
                               << "101";
        QTest::newRow("list range") << "txt_TARGET1"
                                    << "[b-c]"
                                    << "[B-C]"
                                    << "B01";
        QTest::newRow("not in list") << "txt_TARGET1"
                                     << "[!0-9a]"
                                     << "[!0-9A]"
                                     << "B01";
        // With no match the current row stays where the window opened, on 101, the first row.
        QTest::newRow("no match keeps row") << "txt_TARGET1"
                                            << "Z"
                                            << "Z"
                                            << "101";
        QTest::newRow("unclosed list keeps row") << "txt_TARGET1"
                                                 << "[b"
                                                 << "[B"
                                                 << "101";
        // txt_TARGET2 searches the descriptions, so POSKO C lands on code A01.
        QTest::newRow("description") << "txt_TARGET2"
                                     << "posko c"
                                     << "POSKO C"
                                     << "A01";
        QTest::newRow("description inside") << "txt_TARGET2"
                                            << "*tambun"
                                            << "*TAMBUN"
                                            << "B02";
        QTest::newRow("later row") << "txt_TARGET2"
                                   << "cabang s"
                                   << "CABANG S"
                                   << "301";
    }
    void findRow()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, code);
        QString text, found;
        int selectedItems = -1, topRow = -1, expectedTop = -2;
        BrowseDriver d([&](formBROWSE* w) {
            auto* edit = w->findChild<QLineEdit*>(box);
            edit->setFocus();
            QTest::keyClicks(edit, typed);
            text = edit->text();
            found = currentCode(w);
            selectedItems = int(grid(w)->selectionModel()->selectedIndexes().size());
            const QScrollBar* bar = grid(w)->verticalScrollBar();
            topRow = bar->value();
            // The found row is scrolled to the top of the grid, unless the scroll bar's maximum
            // stops it nearer the end.
            expectedTop = qMin(grid(w)->currentIndex().row(), bar->maximum());
            w->close();
        });
        showAllBranches();
        QVERIFY(d.opened);
        QCOMPARE(text, shown);
        QCOMPARE(found, code);
        // Two selected cells mean the whole two-column row is selected, not a single cell.
        QCOMPARE(selectedItems, 2);
        QCOMPARE(topRow, expectedTop);
    }

    void sortByHeader()
    {
        QStringList afterOne, afterTwo, afterOther;
        QString h0, h0b, h1;
        QColor firstRow;
        BrowseDriver d([&](formBROWSE* w) {
            clickHeader(w, 0);
            afterOne = column(w, 0);
            clickHeader(w, 0);
            afterTwo = column(w, 0);
            h0 = header(w, 0);
            clickHeader(w, 1);
            afterOther = column(w, 1);
            h0b = header(w, 0);
            h1 = header(w, 1);
            firstRow = shade(w, 0, 0);
            // The header is the selection after a sort: OK picks no code.
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        QCOMPARE(showAllBranches(), QString());
        QVERIFY(formBROWSE::instance()->wasChosen());
        // The first click on KODE sorts ascending, which keeps the loaded order since the codes
        // arrive in code order; the second click reverses it.
        QCOMPARE(afterOne, d.codes);
        QStringList reversed(d.codes.rbegin(), d.codes.rend());
        QCOMPARE(afterTwo, reversed);
        // After a descending sort the header shows < before the name; sorting by KETERANGAN clears
        // the mark from KODE and shows > for ascending.
        QCOMPARE(h0, QStringLiteral("< KODE"));
        QStringList names = afterOther;
        std::sort(names.begin(), names.end());
        QCOMPARE(afterOther, names);
        QCOMPARE(afterOther.first(), QStringLiteral("CABANG BEKASI"));
        QCOMPARE(h0b, QStringLiteral("KODE"));
        QCOMPARE(h1, QStringLiteral("> KETERANGAN"));
        // Sorting moves rows but the top row keeps the grey stripe.
        QCOMPARE(firstRow, QApplication::palette().color(QPalette::Button));
    }

    void arrowKeys()
    {
        QStringList seen;
        QString boxText;
        BrowseDriver d([&](formBROWSE* w) {
            QTableView* g = grid(w);
            g->setFocus();
            QTest::keyClick(g, Qt::Key_Down);
            seen << currentCode(w);
            QTest::keyClick(g, Qt::Key_Down);
            seen << currentCode(w);
            QTest::keyClick(g, Qt::Key_Up);
            seen << currentCode(w);
            QTest::keyClick(g, Qt::Key_Up);
            QTest::keyClick(g, Qt::Key_Up);
            seen << currentCode(w);
            // The window takes the arrows before the search box does.
            auto* edit = w->findChild<QLineEdit*>(QStringLiteral("txt_TARGET1"));
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("B"));
            QTest::keyClick(edit, Qt::Key_Down);
            seen << currentCode(w);
            boxText = edit->text();
            g->setCurrentIndex(g->model()->index(rowCount(w) - 1, 0));
            QTest::keyClick(g, Qt::Key_Down);
            seen << currentCode(w);
            seen << QString::number(int(g->selectionModel()->selectedIndexes().size()));
            QTest::keyClick(g, Qt::Key_Return);
        });
        QCOMPARE(showAllBranches(), QStringLiteral("C01"));
        // Traced: Down, Down, Up give 102, 103, 102; two more Ups stop at 101 without wrapping.
        // Typing B finds B01, Down from the box moves to B02, Down on the last row stays on C01,
        // and Return picks C01.
        QCOMPARE(seen, (QStringList{"102", "103", "102", "101", "B02", "C01", "2"}));
        // The Down key moves the grid and leaves the box's text as typed.
        QCOMPARE(boxText, QStringLiteral("B"));
    }

    void pickRow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << "ok";
        QTest::newRow("double-click") << "double";
        QTest::newRow("Enter in grid") << "enter";
    }
    void pickRow()
    {
        QFETCH(QString, how);
        BrowseDriver d([&](formBROWSE* w) {
            QTableView* g = grid(w);
            // Typing A04 in the code box makes A04 current before each way of picking.
            QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("txt_TARGET1")), QStringLiteral("A04"));
            if (how == QLatin1String("ok")) {
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
            } else if (how == QLatin1String("double")) {
                const QRect r = g->visualRect(g->currentIndex().siblingAtColumn(1));
                // An item view takes a double-click only after a press on the same cell.
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
                QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
            } else {
                g->setFocus();
                QTest::keyClick(g, Qt::Key_Enter);
            }
        });
        // Every way of picking returns the code and leaves it in nilai.
        QCOMPARE(showAllBranches(), QStringLiteral("A04"));
        QCOMPARE(formBROWSE::instance()->nilai.toString(), QStringLiteral("A04"));
    }

    void emptyResultOkGivesEmpty()
    {
        int rows = -1;
        BrowseDriver d([&](formBROWSE* w) {
            rows = rowCount(w);
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        // No collector code starts with X, so the grid shows only its one empty placeholder row.
        QCOMPARE(showBROWSE(12, Dialect::likeBound(QStringLiteral("kdkolektor")), {QStringLiteral("X%")}), QString());
        QVERIFY(d.opened);
        QCOMPARE(rows, 1);
        QVERIFY(formBROWSE::instance()->wasChosen());
        // OK on the placeholder counts as a pick: wasChosen holds and nilai is empty rather than
        // "cancel".
        QCOMPARE(formBROWSE::instance()->nilai.toString(), QString());
    }

    void closeGivesEmpty_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close button") << false;
        QTest::newRow("Escape") << true;
    }
    void closeGivesEmpty()
    {
        QFETCH(bool, escape);
        BrowseDriver d([&](formBROWSE* w) {
            grid(w)->setFocus();
            // The move to 102 before closing is discarded: nothing is picked either way.
            QTest::keyClick(grid(w), Qt::Key_Down);
            if (escape)
                QTest::keyClick(grid(w), Qt::Key_Escape);
            else
                w->close();
        });
        QCOMPARE(showAllBranches(), QString());
        QVERIFY(d.opened);
        QCOMPARE(formBROWSE::instance()->nilai.toString(), QStringLiteral("cancel"));
    }

    void codeReadingCancelIsStillPicked()
    {
        if (cnAR.engine() != Engine::Sqlite)
            QSKIP("a server's collector codes hold 5 characters; \"cancel\" has 6");
        // The collector code equals the word nilai holds after a close, yet picking it must still
        // return it.
        TestEnv::exec(cnAR, QStringLiteral("INSERT INTO TBLKOLEKTOR (kdkolektor, keterangan) VALUES ('cancel', 'X')"));
        BrowseDriver d([&](formBROWSE* w) {
            QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("txt_TARGET1")), QStringLiteral("CAN"));
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        QCOMPARE(showBROWSE(12, Dialect::likeBound(QStringLiteral("kdkolektor")), {QStringLiteral("%")}),
                 QStringLiteral("cancel"));
    }

    void searchTextDoesNotCarryOver()
    {
        QString second;
        {
            // The inner scope ends the first driver before the second one is built, so the first
            // driver is gone before the second window opens.
            BrowseDriver d([&](formBROWSE* w) {
                QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("txt_TARGET1")), QStringLiteral("B"));
                w->close();
            });
            showAllBranches();
        }
        BrowseDriver d([&](formBROWSE* w) {
            second = w->findChild<QLineEdit*>(QStringLiteral("txt_TARGET1"))->text() + u'|' + currentCode(w);
            w->close();
        });
        showAllBranches();
        // The second window opens with an empty search box and row 101 current, not B01.
        QCOMPARE(second, QStringLiteral("|101"));
    }

    void refusedQueryAndUnknownEntryFail_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("error");
        // which picks the call in the test body: 0 a condition naming a missing column, 1 and 2
        // entries absent from the filtered catalogue, 3 an entry absent from the unfiltered one,
        // although 9 works for showBROWSE.
        QTest::newRow("bad condition") << 0 << "nosuchcolumn"; // every engine names it
        QTest::newRow("filtered 7") << 1 << "Browse catalogue has no entry 7.";
        QTest::newRow("filtered 25") << 2 << "Browse catalogue has no entry 25.";
        QTest::newRow("unfiltered 9") << 3 << "Browse catalogue has no entry 9.";
    }
    void refusedQueryAndUnknownEntryFail()
    {
        QFETCH(int, which);
        QFETCH(QString, error);
        {
            BrowseDriver first([](formBROWSE* w) { w->close(); });
            showAllBranches(); // the window now holds a working query
        }
        // A driver with no action only records whether the window opened; for each failure it must
        // not.
        BrowseDriver d;
        QString failure;
        try {
            switch (which) {
            case 0:
                showBROWSE(9, QStringLiteral("nosuchcolumn = ?"), {1});
                break;
            case 1:
                showBROWSE(7, QStringLiteral("1 = 1"));
                break;
            case 2:
                showBROWSE(25, QStringLiteral("1 = 1"));
                break;
            default:
                showBROWSEALL(9);
                break;
            }
        } catch (const AppError& e) {
            failure = e.description();
        }
        // The message is matched as a substring, since engines word their errors differently;
        // QVERIFY2 prints the whole message when the check fails.
        QVERIFY2(failure.contains(error), qPrintable(failure));
        QVERIFY(!d.opened);
        QVERIFY(!formBROWSE::instance()->isVisible());
    }

private:
    std::unique_ptr<TestEnv> m_env;
};

// QTEST_MAIN creates the QApplication the window needs.
QTEST_MAIN(TestFormBrowse)
#include "tst_formbrowse.moc"
