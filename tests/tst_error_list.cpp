#include "support/BankFiles.h"

#include <bank/code_page.h>
#include <bank/error_list.h>
#include <bank/text_controls.h>
#include <platform/ErrorListBox.h>

#include <QApplication>
#include <QStringDecoder>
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
    void typedLineBreaks_data();
    void typedLineBreaks();
    void fileNamesInCodePage_data();
    void fileNamesInCodePage();
};

void TestErrorList::addingLines_data()
{
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("header lines") << QList<QByteArray>{"Brindle Sound bank \"a.d10\".",
                                                       "LIST OF SOUNDS with ERRORS:", ""}
                                  << fixtures::headerLines("a.d10");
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
    // Built by the core, shown by the box, and read back byte for byte.
    std::string built;
    for (const QByteArray &line : lines)
        bank::appendListLine(built, view(line));
    platform::ErrorListBox list;
    list.setText(built);
    QCOMPARE(bytesOf(list.text()), text);

    list.clear();
    QCOMPARE(bytesOf(list.text()), QByteArray());
}

void TestErrorList::everyByteComesBack()
{
    QByteArray all;
    for (int byte = 1; byte < 256; ++byte)
        all.append(static_cast<char>(byte));
    std::string built;
    bank::appendListLine(built, view(all));
    bank::appendListLine(built, view(all));
    platform::ErrorListBox list;
    list.setText(built);
    QCOMPARE(bytesOf(list.text()), all + "\r\n" + all + "\r\n");

    // The code page on its own, and the characters the windows show for it.
    auto fromCodePage = [](std::string_view bytes) {
        return QString::fromStdString(bank::codePageToUtf8(bytes));
    };
    QCOMPARE(bytesOf(bank::utf8ToCodePage(bank::codePageToUtf8(view(all)))), all);
    QCOMPARE(fromCodePage("\x80\xC4\xE9\xA0"), QStringLiteral("€Äé\u00A0"));
    // The program's own table reads every byte as Qt's windows-1252 converter (ICU) does.
    QStringDecoder reference("windows-1252");
    QVERIFY(reference.isValid());
    for (int byte = 0; byte < 256; ++byte) {
        const char raw = static_cast<char>(byte);
        QCOMPARE(fromCodePage(std::string_view(&raw, 1)),
                 reference.decode(QByteArrayView(&raw, 1)));
    }
}

void TestErrorList::userTextOutsideCodePage()
{
    platform::ErrorListBox list;
    list.setText("line\r\n");
    list.moveCursor(QTextCursor::End);
    list.insertPlainText(QStringLiteral("Ж€😀\n"));
    QCOMPARE(bytesOf(list.text()), QByteArray("line\r\n?\x80?\r\n"));
    // The file name in the header can hold any character; what the code page lacks becomes '?'.
    list.setText(bank::newErrorList(bank::codePageFileName("Łódź.d10")));
    QVERIFY(list.text().starts_with("Brindle Sound bank \"?\xF3"
                                    "d?.d10\".\r\n"));
    // One UTF-8 decoder: a sequence that is no character (here a surrogate, as a page's name
    // may hold one) is one replacement for each of its bytes, in the list as on screen.
    QCOMPARE(bytesOf(bank::utf8ToCodePage("\xED\xA0\x80")), QByteArray("???"));
    QCOMPARE(QString::fromStdString(bank::visibleText("\xED\xA0\x80")), QString(3, QChar(0xFFFD)));
    // A character cut short is one, as a browser decodes it.
    QCOMPARE(bytesOf(bank::utf8ToCodePage("a\xE2\x82z\xF0\x9F\x98")), QByteArray("a?z?"));
    QCOMPARE(QString::fromStdString(bank::visibleText("a\xE2\x82z")), QStringLiteral("a\uFFFDz"));
}

// Whether the list ends with a line break is decided on the bytes it would save.
void TestErrorList::typedLineBreaks_data()
{
    QTest::addColumn<bool>("shift");
    QTest::newRow("Enter") << false;
    QTest::newRow("Shift+Enter, a soft line break") << true;
}

void TestErrorList::typedLineBreaks()
{
    QFETCH(bool, shift);
    platform::ErrorListBox list;
    QTest::keyClicks(&list, QStringLiteral("typed"));
    QTest::keyClick(&list, Qt::Key_Return, shift ? Qt::ShiftModifier : Qt::NoModifier);
    std::string text = list.text();
    bank::appendListLine(text, "two");
    QCOMPARE(bytesOf(text), QByteArray("typed\r\ntwo\r\n"));
}

// The bank's file name as the header line holds it.
void TestErrorList::fileNamesInCodePage_data()
{
    QTest::addColumn<QByteArray>("fileName"); // as the file system spells it
    QTest::addColumn<QByteArray>("inList");

    QTest::newRow("UTF-8 with Western letters")
        << QByteArray("B\xC3\xA4nk \xE2\x82\xAC.d10") << QByteArray("B\xE4nk \x80.d10");
    QTest::newRow("UTF-8 outside the code page") << QByteArray("\xC5\x81\xC3\xB3"
                                                               "d\xC5\xBA.d10")
                                                 << QByteArray("?\xF3"
                                                               "d?.d10");
    QTest::newRow("not UTF-8: kept byte for byte")
        << QByteArray("caf\xE9.d10") << QByteArray("caf\xE9.d10");
}

void TestErrorList::fileNamesInCodePage()
{
    QFETCH(QByteArray, fileName);
    QFETCH(QByteArray, inList);
    QCOMPARE(bytesOf(bank::codePageFileName(view(fileName))), inList);
}

QTEST_MAIN(TestErrorList)
#include "tst_error_list.moc"
