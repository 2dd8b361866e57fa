/*
 * Drives the five code-table validators against a fresh demo branch database for each data row.
 * BrowseDriver records whether the browse window opened, its title and the listed codes, and
 * stands in for the user by picking a code or closing the window. Exact codes must come back with
 * no window. Misses must list only matching codes of the routine's kind, and the typed text must
 * be treated as a literal value. Codes longer than their column must be refused with one
 * information box and no query run.
 */
#include "browsedriver.h"
#include "data/mdltable.h"
#include "data/sql.h"
#include "shell/globals.h"
#include "shell/msgbox.h"
#include "support/testdb.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The code-table validators on the demo branch's codes, with the browse
// window answered as a user would: pick a listed code or close it.
class TestValidators : public QObject {
    Q_OBJECT

    static QString run(const QString& routine, const QString& branch, const QString& code)
    {
        // Maps a routine name to its validator; any name not listed falls through to
        // validSURVEYOR. Only POSSALES takes the branch.
        if (routine == QLatin1String("NUM"))
            return validCABANGNUM(code);
        if (routine == QLatin1String("ALPHA"))
            return validCABANGALPHA(code);
        if (routine == QLatin1String("POSSALES"))
            return validPOSSALES(branch, code);
        if (routine == QLatin1String("KOLEKTOR"))
            return validKOLEKTOR(code);
        return validSURVEYOR(code);
    }

private slots:
    void init()
    {
        // QtTest calls init before every data row, so each row starts from an unchanged database
        // and the rows inserted by validate never collide.
        m_env = std::make_unique<TestEnv>();
        m_env->openBranch();
    }
    // Destroys the environment after each row, before the next init builds a new one.
    void cleanup() { m_env.reset(); }

    void validate_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("code");
        // opens says whether the browse window must appear. title is its caption, listed is the
        // grid's code column, and result is what the validator returns.
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("pick"); // code to pick; "" closes the window
        QTest::addColumn<QString>("result");
        const QStringList none{QString()}; // a grid with one empty row
        // Every digit-only branch code in the demo data. This is the list NUM shows when given an
        // empty code.
        const QStringList digitCodes{"101", "102", "103", "104", "110", "111", "201", "202", "301"};
        // Every letter-led branch code. ALPHA falls back to this list when nothing shares the
        // typed prefix.
        const QStringList alphaCodes{"A01", "A02", "A03", "A04", "A10", "A11", "B01", "B02", "B03", "C01"};
        const QString cabang = "TABLE CABANG";

        // Exact codes come back as typed, with no window.
        QTest::newRow("num hit") << "NUM"
                                 << ""
                                 << "110" << false << "" << QStringList() << ""
                                 << "110";
        QTest::newRow("alpha hit") << "ALPHA"
                                   << ""
                                   << "B02" << false << "" << QStringList() << ""
                                   << "B02";
        QTest::newRow("possales hit") << "POSSALES"
                                      << "A01"
                                      << "P11" << false << "" << QStringList() << ""
                                      << "P11";
        QTest::newRow("kolektor hit") << "KOLEKTOR"
                                      << ""
                                      << "K0012" << false << "" << QStringList() << ""
                                      << "K0012";
        // Spaces are trimmed only for the lookup; the caller gets the text back unchanged, spaces
        // included.
        QTest::newRow("kolektor trims, returns as typed") << "KOLEKTOR"
                                                          << ""
                                                          << " K0003 " << false << "" << QStringList() << ""
                                                          << " K0003 ";
        QTest::newRow("surveyor hit") << "SURVEYOR"
                                      << ""
                                      << "S0008" << false << "" << QStringList() << ""
                                      << "S0008";

        // A miss lists only the prefix's codes of the routine's kind.
        QTest::newRow("num prefix") << "NUM"
                                    << ""
                                    << "1" << true << cabang << QStringList{"101", "102", "103", "104", "110", "111"}
                                    << "104"
                                    << "104";
        // A letter code gives NUM an empty grid, not its whole list. Closing the window returns an
        // empty string.
        QTest::newRow("num refuses letter code") << "NUM"
                                                 << ""
                                                 << "A01" << true << cabang << none << ""
                                                 << "";
        QTest::newRow("num empty lists kind") << "NUM"
                                              << ""
                                              << "" << true << cabang << digitCodes << "301"
                                              << "301";
        QTest::newRow("alpha prefix") << "ALPHA"
                                      << ""
                                      << "A1" << true << cabang << QStringList{"A10", "A11"} << "A11"
                                      << "A11";
        QTest::newRow("alpha empty lists kind") << "ALPHA"
                                                << ""
                                                << "" << true << cabang << alphaCodes << "C01"
                                                << "C01";
        // "Z9" matches no code, so the grid falls back to every letter-led code, unlike NUM's
        // empty grid for a wrong kind.
        QTest::newRow("alpha no prefix: all alpha") << "ALPHA"
                                                    << ""
                                                    << "Z9" << true << cabang << alphaCodes << "B03"
                                                    << "B03";
        QTest::newRow("alpha refuses digit code") << "ALPHA"
                                                  << ""
                                                  << "101" << true << cabang << alphaCodes << ""
                                                  << "";
        QTest::newRow("possales one posko") << "POSSALES"
                                            << "A02"
                                            << "P" << true << "TABLE POS SALES" << QStringList{"P01", "P02"} << "P02"
                                            << "P02";
        // P03 belongs to another posko, so even typed in full it finds nothing for A02.
        QTest::newRow("possales of other posko") << "POSSALES"
                                                 << "A02"
                                                 << "P03" << true << "TABLE POS SALES" << none << ""
                                                 << "";
        QTest::newRow("kolektor prefix") << "KOLEKTOR"
                                         << ""
                                         << "K001" << true << "TABLE KOLEKTOR" << QStringList{"K0010", "K0011", "K0012"}
                                         << "K0011"
                                         << "K0011";
        // The trailing space is not trimmed for the surveyor: the exact lookup misses, the prefix
        // lists S0002 alone, and the picked code comes back without the space.
        QTest::newRow("surveyor trailing space")
            << "SURVEYOR"
            << ""
            << "S0002 " << true << "TABLE SURVEYOR" << QStringList{"S0002"} << "S0002"
            << "S0002";
        QTest::newRow("surveyor closed") << "SURVEYOR"
                                         << ""
                                         << "S00" << true << "TABLE SURVEYOR"
                                         << QStringList{"S0001", "S0002", "S0003", "S0004",
                                                        "S0005", "S0006", "S0007", "S0008"}
                                         << ""
                                         << "";

        // The typed code is a value: wildcards are literal, an apostrophe breaks nothing.
        QTest::newRow("percent literal") << "KOLEKTOR"
                                         << ""
                                         << "K%" << true << "TABLE KOLEKTOR" << QStringList{"K%01"} << "K%01"
                                         << "K%01";
        // As an unescaped LIKE pattern "_0%" would also match K0010, whose second character is 0.
        // Only "_0X" may be listed.
        QTest::newRow("underscore literal") << "KOLEKTOR"
                                            << ""
                                            << "_0" << true << "TABLE KOLEKTOR" << QStringList{"_0X"} << ""
                                            << "";
        // The apostrophe reaches the query as data: the grid is empty and no statement fails.
        QTest::newRow("apostrophe") << "SURVEYOR"
                                    << ""
                                    << "S'1" << true << "TABLE SURVEYOR" << none << ""
                                    << "";
    }
    void validate()
    {
        QFETCH(QString, routine);
        QFETCH(QString, branch);
        QFETCH(QString, code);
        QFETCH(bool, opens);
        QFETCH(QString, title);
        QFETCH(QStringList, listed);
        QFETCH(QString, pick);
        QFETCH(QString, result);
        // Codes holding LIKE's own wildcards, which a prefix must match only literally.
        TestEnv::exec(
            cnAR, QStringLiteral("INSERT INTO TBLKOLEKTOR (kdkolektor, keterangan) VALUES (?, ?), (?, ?)"),
            {QStringLiteral("K%01"), QStringLiteral("PERSEN"), QStringLiteral("_0X"), QStringLiteral("GARIS")});

        // Runs when the browse window opens. It types the pick into the search box and presses OK.
        BrowseDriver d([&](formBROWSE* w) {
            if (pick.isEmpty())
                return; // the driver closes the window
            auto* search = w->findChild<QLineEdit*>(QStringLiteral("txt_TARGET1"));
            QTest::keyClicks(search, pick);
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        // The validator is called with the driver in place, so any window it opens is answered
        // before the result returns.
        QCOMPARE(run(routine, branch, code), result);
        QCOMPARE(d.opened, opens);
        if (!opens)
            return;
        QCOMPARE(d.title, title);
        // The grid's codes, in order, must equal the expected list exactly.
        QCOMPARE(d.codes, listed);
    }

    // A code longer than its column can never be in the table; the engine
    // would refuse the longest as a pattern in its own words. Refused here.
    void tooLongCode_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("width");
        // "10100" has 5 characters against a 4-character column.
        QTest::newRow("branch code one past its column") << "NUM"
                                                         << ""
                                                         << "10100" << 4;
        QTest::newRow("box full of wildcards") << "ALPHA"
                                               << "" << QString(32767, u'%') << 4;
        // 32767 copies of one non-Latin letter: length is counted in characters, and the column
        // holds 3.
        QTest::newRow("box full of Arabic") << "POSSALES"
                                            << "A01" << QString(32767, QChar(0x0639)) << 3;
        QTest::newRow("kolektor") << "KOLEKTOR"
                                  << ""
                                  << "K00123" << 5;
        // Even with the spaces trimmed, S000123 has 7 characters against 5.
        QTest::newRow("surveyor between spaces") << "SURVEYOR"
                                                 << ""
                                                 << "  S000123  " << 5;
    }
    void tooLongCode()
    {
        QFETCH(QString, routine);
        QFETCH(QString, branch);
        QFETCH(QString, code);
        QFETCH(int, width);
        // With no callback the driver only records whether a window opened, and none should.
        BrowseDriver d;
        const qint64 before = statementCount();
        QCOMPARE(run(routine, branch, code), QString());
        QVERIFY(!d.opened);
        // An unchanged statement count shows the refusal happens before any query reaches the
        // database.
        QCOMPARE(statementCount(), before);
        // Takes the recorded message boxes. Exactly one, an information box naming the column
        // width, must have been shown.
        const QList<MsgBox::Shown> shown = MsgBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("Kode terlalu panjang: paling banyak %1 karakter.").arg(width));
        QCOMPARE(shown[0].caption, QStringLiteral("Informasi"));
        QCOMPARE(shown[0].icon, MsgBox::Information);
    }

private:
    std::unique_ptr<TestEnv> m_env;
};

// Needs a full application, since the browse window and message boxes are widgets.
QTEST_MAIN(TestValidators)
#include "tst_validators.moc"
