#include "display/ui/rich_output_view.h"

#include "config/text_codec.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace {
QColor Rgb(TRgb c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }
} // namespace

TMyRichEdit::TMyRichEdit(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

QTextCharFormat TMyRichEdit::ToQt(const TCharFormat& format, const TViewFont& font) {
    QTextCharFormat f;
    f.setFontFamilies({::ToQt(font.Name)});
    f.setFontPointSize(font.Size > 0 ? font.Size : 9);
    f.setFontWeight(format.Style.Bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(format.Style.Italic);
    f.setFontUnderline(format.Style.Underline);
    f.setFontStrikeOut(format.Style.StrikeOut);
    f.setForeground(Rgb(format.Foreground));
    if (format.Background != kNoColor)
        f.setBackground(Rgb(static_cast<TRgb>(format.Background)));
    else
        f.clearBackground();
    return f;
}

int TMyRichEdit::Length() const { return m_length; }

void TMyRichEdit::AppendLine(const std::string& text, const TCharFormat& format) {
    // Appending through a cursor at the end touches only the last block: O(line length).
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    QString q = ::ToQt(text);
    c.insertText(q, ToQt(format, m_font));
    c.insertBlock();
    m_length += static_cast<int>(q.size()) + 1;
}

void TMyRichEdit::FormatRange(int start, int count, const TCharFormat& format) {
    if (count <= 0)
        return;
    QTextCursor c(document());
    c.setPosition(start);
    c.setPosition(std::min(start + count, m_length), QTextCursor::KeepAnchor);
    c.setCharFormat(ToQt(format, m_font));
}

void TMyRichEdit::Clear() {
    clear();
    m_length = 0;
}

std::string TMyRichEdit::Text() const {
    QString all = toPlainText();
    return FromQt(all);
}

void TMyRichEdit::SetFont(const TViewFont& font) {
    m_font = font;
    QFont f(::ToQt(font.Name), font.Size > 0 ? font.Size : 9);
    f.setStyleHint(QFont::Monospace);
    f.setBold(font.Style.Bold);
    f.setItalic(font.Style.Italic);
    setFont(f);
}

void TMyRichEdit::SetColors(TRgb text, TRgb background) {
    m_background = background;
    QPalette p = palette();
    p.setColor(QPalette::Base, Rgb(background));
    p.setColor(QPalette::Text, Rgb(text));
    setPalette(p);
}

void TMyRichEdit::SetWordWrap(bool on) { setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap); }

bool TMyRichEdit::CaretAtEnd() const { return textCursor().position() >= m_length; }

void TMyRichEdit::MoveCaretToEnd() {
    QTextCursor c = textCursor();
    c.movePosition(QTextCursor::End);
    setTextCursor(c);
}

void TMyRichEdit::MoveCaretBack(int chars) {
    QTextCursor c = textCursor();
    c.setPosition(std::max(0, c.position() - chars));
    setTextCursor(c);
}

void TMyRichEdit::ScrollToBottom() {
    ensureCursorVisible();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
