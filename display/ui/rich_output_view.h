#pragma once
#include "display/output_view.h"

#include <QTextEdit>

// An output view over a read-only QTextEdit in plain-text mode; attributes are set per range.
class TMyRichEdit : public QTextEdit, public IOutputView {
    Q_OBJECT
public:
    explicit TMyRichEdit(QWidget* parent = nullptr);

    int Length() const override;
    void AppendLine(const std::string& text, const TCharFormat& format) override;
    void FormatRange(int start, int count, const TCharFormat& format) override;
    void Clear() override;
    std::string Text() const override;

    void SetFont(const TViewFont& font) override;
    void SetColors(TRgb text, TRgb background) override;
    TRgb BackgroundColor() const override { return m_background; }
    void SetWordWrap(bool on) override;

    bool CaretAtEnd() const override;
    void MoveCaretToEnd() override;
    void MoveCaretBack(int chars) override;
    void ScrollToBottom() override;

    static QTextCharFormat ToQt(const TCharFormat& format, const TViewFont& font);

private:
    TViewFont m_font;
    TRgb m_background = 0x000000;
    int m_length = 0;
};
