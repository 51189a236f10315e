#pragma once
#include "display/output_view.h"

#include <QTextCursor>
#include <QTextEdit>

// An output view over a read-only QTextEdit in plain-text mode; attributes are set per range.
// Lines are appended through a cursor kept at the end of the document, so adding a line costs
// the same however much the view already holds.
class TMyRichEdit : public QTextEdit, public IOutputView {
    Q_OBJECT
public:
    explicit TMyRichEdit(QWidget* parent = nullptr);

    int Length() const override;
    void AppendLine(const std::string& text, const TCharFormat& format) override;
    void FormatRange(int start, int count, const TCharFormat& format) override;
    void Clear() override;
    std::string Text() const override;

    void SetTextLimit(int chars) override { m_limit = chars; }
    int TextLimit() const override { return m_limit; }
    void SetFont(const TViewFont& font) override;
    const TViewFont& Font() const override { return m_font; }
    void SetColors(TRgb text, TRgb background) override;
    TRgb BackgroundColor() const override { return m_background; }
    void SetWordWrap(bool on) override;

    bool CaretAtEnd() const override;
    void MoveCaretToEnd() override;
    void MoveCaretBack(int chars) override;
    void ScrollToBottom() override;

    // The selection is hidden while the view has no focus, unless this is on (the find dialog).
    void SetShowSelectionUnfocused(bool on);
    // The user's selection, also while it is hidden.
    QTextCursor Selection() const;

    static QTextCharFormat ToQt(const TCharFormat& format, const TViewFont& font);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    const QTextCharFormat& QtFormat(const TCharFormat& format);
    void SetCaret(const QTextCursor& c);
    void HideSelection();
    void RestoreSelection();

    TViewFont m_font;
    TRgb m_background = 0x000000;
    int m_limit = kViewTextLimit;
    QTextCursor m_end;    // always at the end of the document
    QTextCursor m_hidden; // the selection put aside while the view has no focus
    bool m_selectionHidden = false;
    bool m_showUnfocused = false;
    // The last format converted, reused while lines keep the same format.
    TCharFormat m_lastFormat;
    QTextCharFormat m_lastQtFormat;
    bool m_haveLast = false;
};
