/*
 * Tests BrowseModel and the Wildcard matcher on their own, with no browse window shown. Each model
 * test builds a model from (code, description) rows through make, then reads it back through
 * column for display text and shades for row backgrounds, so a whole column or stripe pattern
 * compares as one list. The wildcard rows check a parsed Wildcard::Pattern and the free
 * Wildcard::matches against the same expected answer, including patterns that fail to parse.
 */
#include "data/browsemodel.h"
#include "data/wildcard.h"

#include <QApplication>
#include <QPalette>
#include <QtTest>

// The browse window's rows and search patterns, without the window.
class TestBrowseModel : public QObject {
    Q_OBJECT

    static QStringList column(const BrowseModel& m, int c)
    {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.index(r, c).data().toString();
        return out;
    }
    static QStringList shades(const BrowseModel& m)
    {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r) {
            const QVariant v = m.index(r, 1).data(Qt::BackgroundRole);
            // The invalid check comes first so a row with no background reads as none; grey means
            // the brush equals the palette's Button colour, so the test follows whatever palette
            // is in use.
            out << (!v.isValid() ? QStringLiteral("none")
                    : v.value<QBrush>().color() == QApplication::palette().color(QPalette::Button)
                        ? QStringLiteral("grey")
                    : v.value<QBrush>().color() == QColor(Qt::white) ? QStringLiteral("white")
                                                                     : QStringLiteral("other"));
        }
        return out;
    }
    // Returns a new model that the caller owns; each test wraps it in a std::unique_ptr.
    static BrowseModel* make(const QList<BrowseModel::Row>& rows)
    {
        auto* m = new BrowseModel;
        m->setRows(rows);
        return m;
    }

private slots:
    // valid is whether the pattern parses; match is the answer expected from both the Pattern
    // object and the free function, and a pattern that fails to parse is expected to match
    // nothing.
    void wildcard_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("match");
        QTest::newRow("prefix") << "K12*"
                                << "K123" << true << true;
        // A pattern must cover the whole text: K12 does not match K123 without a trailing star.
        QTest::newRow("whole text") << "K12"
                                    << "K123" << true << false;
        QTest::newRow("any one") << "K?2"
                                 << "KX2" << true << true;
        QTest::newRow("any one is not none") << "K?2"
                                             << "K2" << true << false;
        QTest::newRow("empty run") << "K*2"
                                   << "K2" << true << true;
        // Traced: the first star takes X and AB follows; the second star has to grow to XAB before
        // AC lands at the very end of the text.
        QTest::newRow("run gives back") << "*AB*AC"
                                        << "XABXABAC" << true << true;
        QTest::newRow("run, tail missing") << "*AB"
                                           << "ABA" << true << false;
        // Traced: the star first takes nothing and AB matches at the start, but # then meets X;
        // the star grows to ABX, AB matches again and # takes 1.
        QTest::newRow("run, first place fails") << "*AB#"
                                                << "ABXAB1" << true << true;
        QTest::newRow("digit") << "#0#"
                               << "101" << true << true;
        QTest::newRow("digit not letter") << "#"
                                          << "A" << true << false;
        QTest::newRow("list range") << "[B-C]01"
                                    << "C01" << true << true;
        QTest::newRow("list range misses") << "[B-C]01"
                                           << "D01" << true << false;
        QTest::newRow("none of") << "[!0-9A]*"
                                 << "B01" << true << true;
        QTest::newRow("none of, listed") << "[!0-9A]*"
                                         << "A01" << true << false;
        QTest::newRow("lone ! is itself") << "[!]"
                                          << "!" << true << true;
        QTest::newRow("dash first") << "[-A]"
                                    << "-" << true << true;
        QTest::newRow("dash last") << "[A-]"
                                   << "-" << true << true;
        QTest::newRow("empty list is nothing") << "A[]B"
                                               << "AB" << true << true;
        QTest::newRow("dotted list is its characters") << "[.A.]"
                                                       << "A" << true << true;
        QTest::newRow("regex characters literal") << ".+(\\^$|)"
                                                  << ".+(\\^$|)" << true << true;
        QTest::newRow("dot is no any") << ".+"
                                       << "AA" << true << false;
        QTest::newRow("case counts") << "A*"
                                     << "a" << true << false;
        // The emoji is a surrogate pair, two UTF-16 units, yet ? takes it as one character.
        QTest::newRow("surrogate pair one character") << "A?B"
                                                      << QString::fromUtf8("A\xF0\x9F\x98\x80"
                                                                           "B")
                                                      << true << true;
        // A list left open or a range running backwards makes the pattern invalid, and an invalid
        // pattern matches nothing.
        QTest::newRow("unclosed list") << "[B"
                                       << "B" << false << false;
        QTest::newRow("reversed range") << "[C-A]"
                                        << "B" << false << false;
    }
    void wildcard()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(bool, match);
        const Wildcard::Pattern p(pattern);
        QCOMPARE(p.isValid(), valid);
        QCOMPARE(p.matches(text), match);
        QCOMPARE(Wildcard::matches(text, pattern), match);
    }

    // Stripes stay in place on screen while the rows move under them, and a
    // row held by the view follows its row.
    void shadingBelongsToPosition()
    {
        std::unique_ptr<BrowseModel> m(make({{"C", "c"}, {"A", "a"}, {"D", "d"}, {"B", "b"}, {"E", "e"}}));
        const QStringList stripes{"grey", "white", "grey", "white", "grey"};
        QCOMPARE(shades(*m), stripes);
        const QPersistentModelIndex held(m->index(0, 1));
        m->sort(0, Qt::AscendingOrder);
        QCOMPARE(column(*m, 0), (QStringList{"A", "B", "C", "D", "E"}));
        QCOMPARE(shades(*m), stripes);
        // Sorting moves C from row 0 to row 2; the persistent index moves with it while row 0
        // keeps the grey stripe.
        QCOMPARE(held.row(), 2);
        QCOMPARE(held.data().toString(), QStringLiteral("c"));
    }

    // Sorts are stable on the order shown and compare code by code, capitals first.
    void sortIsStable()
    {
        std::unique_ptr<BrowseModel> m(make({{"K1", "X"}, {"K2", "Y"}, {"K3", "X"}, {"K4", "y"}, {"K5", "Y"}}));
        m->sort(1, Qt::AscendingOrder);
        // Traced: X sorts before Y and Y before y, and ties keep their order, so X gives K1, K3,
        // then Y gives K2, K5, then y gives K4.
        QCOMPARE(column(*m, 0), (QStringList{"K1", "K3", "K2", "K5", "K4"}));
        m->sort(1, Qt::DescendingOrder);
        // Descending is not the ascending list reversed: y comes first, then the Y tie and the X
        // tie, each still in the order shown before, K2 before K5 and K1 before K3.
        QCOMPARE(column(*m, 0), (QStringList{"K4", "K2", "K5", "K1", "K3"}));
        m->sort(0, Qt::DescendingOrder);
        QCOMPARE(column(*m, 0), (QStringList{"K5", "K4", "K3", "K2", "K1"}));
    }

    void findRow_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("row");
        // The stored code is b01 yet B* finds it at row 1, and *NORTH* finds North, although the
        // wildcard rows show that case counts in Wildcard itself.
        QTest::newRow("code, lower case stored") << 0 << "B*" << 1;
        QTest::newRow("first of several") << 1 << "*NORTH*" << 0;
        QTest::newRow("description inside") << 1 << "*SOUTH" << 2;
        QTest::newRow("no match") << 0 << "Z*" << -1;
        // A pattern that fails to parse and a column past the last one both give -1, the same as
        // no match.
        QTest::newRow("invalid pattern") << 0 << "[A*" << -1;
        QTest::newRow("no such column") << 2 << "*" << -1;
    }
    void findRow()
    {
        QFETCH(int, column);
        QFETCH(QString, pattern);
        QFETCH(int, row);
        std::unique_ptr<BrowseModel> m(make({{"a01", "North"}, {"b01", "North east"}, {"b02", "South"}}));
        QCOMPARE(m->findRow(column, pattern), row);
    }

    // An empty list still shows one empty, unshaded row that a search can select.
    void emptyList()
    {
        std::unique_ptr<BrowseModel> m(make({}));
        // The placeholder row keeps rowCount at 1; a star matches its empty code, so findRow
        // returns 0, while A* finds nothing.
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(column(*m, 0), QStringList{QString()});
        QCOMPARE(shades(*m), QStringList{"none"});
        QCOMPARE(m->findRow(0, "*"), 0);
        QCOMPARE(m->findRow(0, "A*"), -1);
        m->sort(0, Qt::DescendingOrder);
        QCOMPARE(m->rowCount(), 1);
    }
};

// QTEST_MAIN gives a QApplication, which shades needs for the application palette.
QTEST_MAIN(TestBrowseModel)
#include "tst_browsemodel.moc"
