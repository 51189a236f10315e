#include "display/ui/rich_output_view.h"

#include "config/text_codec.h"

#include <QFocusEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>

namespace {
QColor Rgb(TRgb c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// Every text is placed in one block; a break inside it would shift every later position.
void FlattenBreaks(QString& q) {
    for (QChar& ch : q) {
        char16_t u = ch.unicode();
        if (u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC)
            ch = QLatin1Char(' ');
    }
}
} // namespace

TMyRichEdit::TMyRichEdit(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    document()->setUndoRedoEnabled(false);
    m_end = QTextCursor(document());
    m_end.movePosition(QTextCursor::End);

    // The scroll bar reports the thumb drag and the end of each scroll action to the logic.
    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::sliderMoved, this, [this](int pos) {
        if (OnVerticalScroll)
            OnVerticalScroll(TScrollCode::ThumbTrack, pos);
    });
    connect(bar, &QScrollBar::sliderReleased, this, [this, bar] {
        if (OnVerticalScroll)
            OnVerticalScroll(TScrollCode::ThumbPosition, bar->value());
    });
    connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) {
        if (action == QAbstractSlider::SliderMove || !OnVerticalScroll)
            return;
        OnVerticalScroll(TScrollCode::EndScroll, bar->value());
    });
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

const QTextCharFormat& TMyRichEdit::QtFormat(const TCharFormat& format) {
    if (!m_haveLast || !(format == m_lastFormat)) {
        m_lastFormat = format;
        m_lastQtFormat = ToQt(format, m_font);
        m_haveLast = true;
    }
    return m_lastQtFormat;
}

int TMyRichEdit::Length() const { return document()->characterCount() - 1; }

void TMyRichEdit::AppendLine(const std::string& text, const TCharFormat& format) {
    const int length = Length();
    const int room = m_limit - length;
    if (room <= 0)
        return;
    QString q = ::ToQt(text);
    FlattenBreaks(q);
    const bool fits = q.size() < room;
    if (!fits)
        q.truncate(room);
    const QTextCharFormat& f = QtFormat(format);
    m_end.movePosition(QTextCursor::End);
    m_end.beginEditBlock();
    m_end.insertText(q, f);
    if (fits)
        m_end.insertBlock(QTextBlockFormat(), f);
    m_end.endEditBlock();
}

void TMyRichEdit::FormatRange(int start, int count, const TCharFormat& format) {
    const int length = Length();
    if (start < 0) {
        count += start;
        start = 0;
    }
    if (count <= 0 || start >= length)
        return;
    QTextCursor c(document());
    c.setPosition(start);
    c.setPosition(std::min(start + count, length), QTextCursor::KeepAnchor);
    c.setCharFormat(QtFormat(format));
}

void TMyRichEdit::Clear() {
    m_hidden = QTextCursor();
    m_selectionHidden = false;
    clear();
    m_end = QTextCursor(document());
    m_end.movePosition(QTextCursor::End);
}

std::string TMyRichEdit::Text() const { return FromQt(document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'))); }

void TMyRichEdit::SetFont(const TViewFont& font) {
    m_font = font;
    m_haveLast = false;
    QFont f(::ToQt(font.Name), font.Size > 0 ? font.Size : 9);
    f.setStyleHint(QFont::Monospace);
    f.setBold(font.Style.Bold);
    f.setItalic(font.Style.Italic);
    f.setUnderline(font.Style.Underline);
    f.setStrikeOut(font.Style.StrikeOut);
    setFont(f);
}

void TMyRichEdit::SetColors(TRgb text, TRgb background) {
    m_background = background;
    QPalette p = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, Rgb(background));
        p.setColor(group, QPalette::Text, Rgb(text));
    }
    setPalette(p);
}

void TMyRichEdit::SetWordWrap(bool on) { setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap); }

// Moves the caret without letting QTextEdit scroll it into view: scrolling is the logic's choice.
void TMyRichEdit::SetCaret(const QTextCursor& c) {
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    const int vv = v->value(), hv = h->value();
    setTextCursor(c);
    v->setValue(vv);
    h->setValue(hv);
}

bool TMyRichEdit::CaretAtEnd() const { return textCursor().position() >= Length(); }

void TMyRichEdit::MoveCaretToEnd() {
    QTextCursor c = textCursor();
    // A selection the user is making or has made stays; the caret is not needed to append.
    if (c.hasSelection() || c.position() == Length())
        return;
    c.movePosition(QTextCursor::End);
    SetCaret(c);
}

void TMyRichEdit::MoveCaretBack(int chars) {
    QTextCursor c = textCursor();
    if (c.hasSelection())
        return;
    c.setPosition(std::max(0, c.position() - chars));
    SetCaret(c);
}

void TMyRichEdit::ScrollToBottom() {
    QScrollBar* v = verticalScrollBar();
    v->setValue(v->maximum());
}

void TMyRichEdit::SetShowSelectionUnfocused(bool on) {
    m_showUnfocused = on;
    if (on)
        RestoreSelection();
    else if (!hasFocus())
        HideSelection();
}

QTextCursor TMyRichEdit::Selection() const { return m_selectionHidden ? m_hidden : textCursor(); }

void TMyRichEdit::HideSelection() {
    QTextCursor c = textCursor();
    if (m_selectionHidden || !c.hasSelection())
        return;
    m_hidden = c;
    m_selectionHidden = true;
    c.clearSelection();
    // Hiding is not a change of the user's selection: nobody hears of it (copy on select).
    const QSignalBlocker quiet(this);
    SetCaret(c);
}

void TMyRichEdit::RestoreSelection() {
    if (!m_selectionHidden)
        return;
    m_selectionHidden = false;
    const QSignalBlocker quiet(this);
    if (!m_hidden.isNull())
        SetCaret(m_hidden);
    m_hidden = QTextCursor();
}

void TMyRichEdit::focusInEvent(QFocusEvent* e) {
    RestoreSelection();
    QTextEdit::focusInEvent(e);
}

void TMyRichEdit::focusOutEvent(QFocusEvent* e) {
    QTextEdit::focusOutEvent(e);
    if (!m_showUnfocused)
        HideSelection();
}
