#include <platform/CodePage.h>
#include <platform/ErrorListBox.h>
#include <platform/Messages.h>

#include <QApplication>
#include <QTest>

namespace {

QByteArray bytesOf(const std::string &text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string_view view(const QByteArray &bytes)
{
    return std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

class TestErrorList : public QObject
{
    Q_OBJECT

private slots:
    void addingLines_data();
    void addingLines();
    void everyByteComesBack();
    void userTextOutsideCodePage();
    void errorBoxFullStop_data();
    void errorBoxFullStop();
};

void TestErrorList::addingLines_data()
{
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("header lines") << QList<QByteArray>{"Brindle Sound bank \"a.d10\".",
                                                       "LIST OF SOUNDS with ERRORS:", ""}
                                  << QByteArray("Brindle Sound bank \"a.d10\".\r\nLIST OF SOUNDS "
                                                "with ERRORS:\r\n\r\n");
    QTest::newRow("zero byte cuts the line and its line break")
        << QList<QByteArray>{"one", QByteArray("tw\0o", 4), "three"}
        << QByteArray("one\r\ntw\r\nthree");
    QTest::newRow("a line that is only a zero byte adds nothing")
        << QList<QByteArray>{"one", QByteArray("\0", 1), "two"} << QByteArray("one\r\ntwo\r\n");
    QTest::newRow("CR LF inside a line breaks it")
        << QList<QByteArray>{"a\r\nb", "c"} << QByteArray("a\r\nb\r\nc\r\n");
    QTest::newRow("lone CR and LF stay single bytes")
        << QList<QByteArray>{"a\rb\nc", "d\r"} << QByteArray("a\rb\nc\r\nd\r\r\n");
}

void TestErrorList::addingLines()
{
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QByteArray, text);
    platform::ErrorListBox list;
    for (const QByteArray &line : lines)
        list.appendLine(view(line));
    QCOMPARE(bytesOf(list.text()), text);

    list.clear();
    QCOMPARE(bytesOf(list.text()), QByteArray());
}

void TestErrorList::everyByteComesBack()
{
    QByteArray all;
    for (int byte = 1; byte < 256; ++byte)
        all.append(static_cast<char>(byte));
    platform::ErrorListBox list;
    list.appendLine(view(all));
    list.appendLine(view(all));
    QCOMPARE(bytesOf(list.text()), all + "\r\n" + all + "\r\n");

    // The code page on its own, and the characters the windows show for it.
    QCOMPARE(bytesOf(platform::toCodePage(platform::fromCodePage(view(all)))), all);
    QCOMPARE(platform::fromCodePage("\x80\xC4\xE9\xA0"), QStringLiteral("€Äé\u00A0"));
}

void TestErrorList::userTextOutsideCodePage()
{
    platform::ErrorListBox list;
    list.appendLine(std::string_view("line"));
    list.moveCursor(QTextCursor::End);
    list.insertPlainText(QStringLiteral("Ж€😀\n"));
    QCOMPARE(bytesOf(list.text()), QByteArray("line\r\n?\x80?\r\n"));
    // The file name in the header can hold any character; what the code page lacks becomes '?'.
    list.appendLine(QStringLiteral("Brindle Sound bank \"Łódź.d10\"."));
    QVERIFY(list.text().ends_with("Brindle Sound bank \"?\xF3"
                                  "d?.d10\".\r\n"));
}

void TestErrorList::errorBoxFullStop_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letter") << "File not found"
                            << "File not found.";
    QTest::newRow("digit") << "I/O error 21"
                           << "I/O error 21.";
    QTest::newRow("slash, code 47") << "a/"
                                    << "a/.";
    QTest::newRow("full stop, code 46") << "Done."
                                        << "Done.";
    QTest::newRow("quote, code 34") << "Cannot \"x\""
                                    << "Cannot \"x\"";
    QTest::newRow("blank") << "x "
                           << "x ";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("non-ASCII") << "Bänk ä"
                               << "Bänk ä.";
}

void TestErrorList::errorBoxFullStop()
{
    QFETCH(QString, failure);
    QFETCH(QString, shown);
    QCOMPARE(platform::errorBoxText(failure), shown);
}

QTEST_MAIN(TestErrorList)
#include "tst_error_list.moc"
