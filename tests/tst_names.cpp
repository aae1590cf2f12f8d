/*
 * Checks the functions that turn a bank's path into the names of the files beside it, and those
 * that make a name fit to show on a terminal or in a window. Each check is a table of rows and a
 * slot that passes each row through the functions; no files are created and no state is shared, so
 * the order does not matter. The two display functions treat the same kinds of characters but
 * write them differently: the terminal gets \xNN for each byte, the screen a visible symbol or
 * <U+NNNN>.
 */
#include <bank/names.h>
#include <bank/text_controls.h>
#include <cli/terminal_text.h>

#include <QTest>

class TestNames : public QObject
{
    Q_OBJECT

private slots:
    void derivedNames_data();
    void derivedNames();
    void namesOnATerminal_data();
    void namesOnATerminal();
    void namesOnScreen_data();
    void namesOnScreen();
};

// The name is what follows the last slash, and the base is the name up to its last full stop. The
// repaired copy keeps the whole name behind "corr-", while the list takes only the base:
// "/banks/my.old.d10" gives "corr-my.old.d10" but "err-my.old.txt".
void TestNames::derivedNames_data()
{
    QTest::addColumn<QString>("bankPath");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("repairedBeside");
    QTest::addColumn<QString>("errorListBeside");

    QTest::newRow("ordinary") << "/banks/bank.d10"
                              << "bank.d10"
                              << "bank"
                              << "/banks/corr-bank.d10"
                              << "/banks/err-bank.txt";
    QTest::newRow("several full stops") << "/banks/my.old.d10"
                                        << "my.old.d10"
                                        << "my.old"
                                        << "/banks/corr-my.old.d10"
                                        << "/banks/err-my.old.txt";
    QTest::newRow("no full stop") << "/banks/BANK"
                                  << "BANK"
                                  << "BANK"
                                  << "/banks/corr-BANK"
                                  << "/banks/err-BANK.txt";
    // A leading full stop counts as the start of an extension, so the base is empty, not ".d10".
    QTest::newRow("only a leading full stop") << "/banks/.d10"
                                              << ".d10"
                                              << ""
                                              << "/banks/corr-.d10"
                                              << "/banks/err-.txt";
    QTest::newRow("upper-case extension") << "/banks/A.D10"
                                          << "A.D10"
                                          << "A"
                                          << "/banks/corr-A.D10"
                                          << "/banks/err-A.txt";
    QTest::newRow("other extension") << "/banks/a.bak"
                                     << "a.bak"
                                     << "a"
                                     << "/banks/corr-a.bak"
                                     << "/banks/err-a.txt";
    // A search for the last full stop through the whole path would cut inside the folder's name.
    QTest::newRow("full stop only in the folder") << "/my.banks/BANK"
                                                  << "BANK"
                                                  << "BANK"
                                                  << "/my.banks/corr-BANK"
                                                  << "/my.banks/err-BANK.txt";
    // With an empty name the prefixes still follow the folder directly, and no slash is lost or
    // doubled.
    QTest::newRow("path ending in a delimiter") << "/banks/"
                                                << ""
                                                << ""
                                                << "/banks/corr-"
                                                << "/banks/err-.txt";
    QTest::newRow("root folder") << "/x.d10"
                                 << "x.d10"
                                 << "x"
                                 << "/corr-x.d10"
                                 << "/err-x.txt";
    // Without a folder the results stay relative; no slash or "./" is put in front.
    QTest::newRow("bare name") << "x.d10"
                               << "x.d10"
                               << "x"
                               << "corr-x.d10"
                               << "err-x.txt";
    QTest::newRow("blanks and UTF-8") << "/b/Bänk 2.d10"
                                      << "Bänk 2.d10"
                                      << "Bänk 2"
                                      << "/b/corr-Bänk 2.d10"
                                      << "/b/err-Bänk 2.txt";
}

void TestNames::derivedNames()
{
    QFETCH(QString, bankPath);
    QFETCH(QString, name);
    QFETCH(QString, base);
    QFETCH(QString, repairedBeside);
    QFETCH(QString, errorListBeside);

    const std::string path = bankPath.toStdString();
    QCOMPARE(QString::fromStdString(std::string(bank::fileNamePart(path))), name);
    // baseName receives the name already cut from its folder, so full stops in folder names never
    // reach it.
    QCOMPARE(QString::fromStdString(std::string(bank::baseName(bank::fileNamePart(path)))), base);
    // repairedFileName returns a name without a folder, and besideBank takes the folder from the
    // same path.
    QCOMPARE(QString::fromStdString(bank::besideBank(path, bank::repairedFileName(path))),
             repairedBeside);
    QCOMPARE(QString::fromStdString(bank::besideBank(path, bank::errorListFileName(path))),
             errorListBeside);
}

// These tests handle only strings, so a core application without windows is enough.
QTEST_GUILESS_MAIN(TestNames)
void TestNames::namesOnATerminal_data()
{
    // The columns hold bytes, not QString, because several names are not valid UTF-8 and would be
    // changed by the conversion.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("shown");

    // A backslash is not doubled, although the escapes begin with one.
    QTest::newRow("plain, UTF-8 and a backslash") << QByteArray("B\xC3\xA4nk \\ \xE2\x82\xAC.d10")
                                                  << QByteArray("B\xC3\xA4nk \\ \xE2\x82\xAC.d10");
    // The literal is split because a hex escape takes in all hex digits that follow: "\x7Fc" would
    // be read as one character.
    QTest::newRow("C0, DEL") << QByteArray("a\nb\x1B\x7F"
                                           "c")
                             << QByteArray("a\\x0Ab\\x1B\\x7Fc");
    // C2 9B is valid UTF-8 for U+009B, which a terminal may take as the start of a control
    // sequence, with "1m" as its rest. Validity alone is therefore not enough to let a character
    // through.
    QTest::newRow("a C1 control in UTF-8") << QByteArray("x\xC2\x9B"
                                                         "1m")
                                           << QByteArray("x\\xC2\\x9B1m");
    QTest::newRow("a lone C1 byte") << QByteArray("x\x9B"
                                                  "1m")
                                    << QByteArray("x\\x9B1m");
    QTest::newRow("not UTF-8") << QByteArray("caf\xE9") << QByteArray("caf\\xE9");
    // E2 announces three bytes and only two are there, so each of them is escaped.
    QTest::newRow("cut short") << QByteArray("\xE2\x82") << QByteArray("\\xE2\\x82");
    // C0 AF would decode to 2F, a slash, but UTF-8 allows only the shortest form, so the bytes
    // count as invalid.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << QByteArray("\\xC0\\xAF");
    QTest::newRow("overlong slash, three bytes")
        << QByteArray("\xE0\x80\xAF") << QByteArray("\\xE0\\x80\\xAF");
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << QByteArray("\\xED\\xA0\\x80");
    // The first four are U+202A, U+202E, U+2066 and U+2069, the ends of two ranges. The last,
    // U+202F, comes right after the first range and must pass unchanged.
    QTest::newRow("bidirectional controls")
        << QByteArray("\xE2\x80\xAA\xE2\x80\xAE\xE2\x81\xA6\xE2\x81\xA9\xE2\x80\xAF")
        << QByteArray("\\xE2\\x80\\xAA\\xE2\\x80\\xAE\\xE2\\x81\\xA6\\xE2\\x81\\xA9\xE2\x80\xAF");
    QTest::newRow("bidirectional marks, line and paragraph separators")
        << QByteArray("a\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C\xE2\x80\xA8\xE2\x80\xA9z")
        << QByteArray("a\\xE2\\x80\\x8E\\xE2\\x80\\x8F\\xD8\\x9C\\xE2\\x80\\xA8\\xE2\\x80\\xA9z");
    QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80") << QByteArray("\xF0\x9F\x98\x80");
}

void TestNames::namesOnATerminal()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, shown);
    const std::string result = cli::terminalText(name.toStdString());
    QCOMPARE(QByteArray::fromStdString(result), shown);
}

// The one rule by which the windows and the page show a name on screen.
void TestNames::namesOnScreen_data()
{
    // QString columns can hold only characters, so the byte that is no UTF-8 is checked in
    // namesOnScreen itself.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain and UTF-8") << QStringLiteral("B\u00e4nk \u20ac \U0001F600.d10")
                                     << QStringLiteral("B\u00e4nk \u20ac \U0001F600.d10");
    // A control below 20 hex is shown by the symbol at 2400 hex plus its value: 0A becomes U+240A
    // and 1B becomes U+241B. DEL does not follow that sum and has its own symbol, U+2421.
    QTest::newRow("line feed, escape, DEL")
        << QStringLiteral("nl\nfake\x1b\x7f.d10") << QStringLiteral("nl\u240afake\u241b\u2421.d10");
    // This control is written out as its code point in four hex digits.
    QTest::newRow("a C1 control") << QStringLiteral("x\u009b1m") << QStringLiteral("x<U+009B>1m");
    QTest::newRow("right-to-left override")
        << QStringLiteral("photo\u202egpj.d10") << QStringLiteral("photo<U+202E>gpj.d10");
    QTest::newRow("isolates, marks and separators")
        << QStringLiteral("\u2066\u2069\u200e\u200f\u061c\u2028\u2029")
        << QStringLiteral("<U+2066><U+2069><U+200E><U+200F><U+061C><U+2028><U+2029>");
    // These lie just outside the replaced characters: U+200D before U+200E, U+202F after U+202E,
    // and U+2060 between the two groups. A range drawn too wide would change them.
    QTest::newRow("neighbours that stay")
        << QStringLiteral("\u200d\u202f\u2060") << QStringLiteral("\u200d\u202f\u2060");
}

void TestNames::namesOnScreen()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(bank::visibleText(name.toStdString())), shown);
    // A byte that is no UTF-8 shows as the replacement character.
    QCOMPARE(QString::fromStdString(bank::visibleText("caf\xE9")), QStringLiteral("caf\ufffd"));
}

#include "tst_names.moc"
