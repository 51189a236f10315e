#pragma once
#include "display/output_view.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <vector>

// An output view: a read-only plain-text editor whose characters carry their own colours and
// styles. Lines are collected and moved into the document in one edit step kFlushDelayMs after
// the first of them (longer while flushing and painting are slow, at most kMaxFlushDelayMs, and
// never so long that wait, flush and paint together pass kNewestLinesMs; at
// once when the text is read or Flush is called), so a flood costs one document update and one
// layout of the visible tail per batch, not per line, and lines that Clear empties away before
// the batch is due never reach the document. The editor lays out only the blocks it shows, so
// appending does not grow with the view's size.
class TRichOutputView : public QPlainTextEdit, public IOutputView {
    Q_OBJECT
public:
    static constexpr int kFlushDelayMs = 40;
    static constexpr int kMaxFlushDelayMs = 100;
    static constexpr int kNewestLinesMs = 180;

    explicit TRichOutputView(QWidget* parent = nullptr);

    int Length() const override;
    void AppendLine(const std::string& text, const TCharFormat& format) override;
    void FormatRange(int start, int count, const TCharFormat& format) override;
    bool CountsUtf16Units() const override { return true; }
    void Clear() override;
    std::string Text() const override;

    void SetTextLimit(int chars) override { m_limit = chars; }
    int TextLimit() const override { return m_limit; }
    void SetFont(const TViewFont& font) override;
    const TViewFont& Font() const override { return m_font; }
    void SetColors(TRgb text, TRgb background) override;
    TRgb BackgroundColor() const override { return m_background; }
    void SetWordWrap(bool on) override;

    bool CaretAtEnd() const override { return m_caret >= Length(); }
    void MoveCaretToEnd() override { m_caret = Length(); }
    void MoveCaretBack(int chars) override { m_caret = m_caret > chars ? m_caret - chars : 0; }
    void ScrollToBottom() override;

    // Moves the collected lines into the document now (tests and readers of document()).
    void Flush() const;
    // The caret of the output logic (where the next line goes); the user's own cursor and
    // selection are left alone by appending.
    int Caret() const { return m_caret; }

    // The selection is hidden while the view has no focus, unless this is on (the find dialog).
    void SetShowSelectionUnfocused(bool on);
    // The user's selection, also while it is hidden.
    QTextCursor Selection() const;

    static QTextCharFormat ToQt(const TCharFormat& format, const TViewFont& font);

protected:
    void paintEvent(QPaintEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void DoFlush();
    uint8_t PendingFormatIndex(const TCharFormat& format);
    void HideSelection();
    void RestoreSelection();
    void SetCursorQuietly(const QTextCursor& c);

    TViewFont m_font;
    TRgb m_background = 0x000000;
    int m_limit = kViewTextLimit;
    int m_caret = 0;
    QTextCursor m_end; // always at the end of the document

    // The collected lines as one text, each line break a '\n' (the document makes it a block), and
    // per character of it an index into m_pendingFormats: a batch goes in with one insertion per
    // run of equal formats, runs running on across line breaks.
    QString m_pendingText;
    std::vector<uint8_t> m_pendingChars;
    std::vector<TCharFormat> m_pendingFormats;
    int m_pendingStart = 0; // Length() of the document when the first pending line was added
    bool m_wantBottom = false;
    QTimer m_flushTimer;
    int m_flushDelay = kFlushDelayMs;
    qint64 m_lastFlushMs = 0;

    QTextCursor m_hidden; // the selection put aside while the view has no focus
    bool m_selectionHidden = false;
    bool m_showUnfocused = false;
};
