#pragma once

#include <QPlainTextEdit>

#include <string>
#include <string_view>

namespace platform {

// The error list: an editable text box whose whole text is one code-page string with CR LF
// between lines. On screen a CR LF pair is a line break; a lone CR or LF byte (possible inside
// a sound name) is shown as its control picture so that it survives the trip back to bytes.
class ErrorListBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit ErrorListBox(QWidget *parent = nullptr);

    // Shows `bytes`, the whole list in the code page, at once.
    void setText(std::string_view bytes);

    // The whole text as code-page bytes, CR LF between lines, exactly as the box holds it.
    std::string text() const;

    static QString toDisplay(std::string_view bytes);
    static std::string fromDisplay(const QString &display);

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
};

} // namespace platform
