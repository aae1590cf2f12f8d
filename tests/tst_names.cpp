#include <bank/names.h>

#include <QTest>

class TestNames : public QObject
{
    Q_OBJECT

private slots:
    void derivedNames_data();
    void derivedNames();
};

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
    QTest::newRow("full stop only in the folder") << "/my.banks/BANK"
                                                  << "BANK"
                                                  << "BANK"
                                                  << "/my.banks/corr-BANK"
                                                  << "/my.banks/err-BANK.txt";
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
    QCOMPARE(QString::fromStdString(std::string(bank::baseName(bank::fileNamePart(path)))), base);
    QCOMPARE(QString::fromStdString(bank::besideBank(path, bank::repairedFileName(path))),
             repairedBeside);
    QCOMPARE(QString::fromStdString(bank::besideBank(path, bank::errorListFileName(path))),
             errorListBeside);
}

QTEST_GUILESS_MAIN(TestNames)
#include "tst_names.moc"
