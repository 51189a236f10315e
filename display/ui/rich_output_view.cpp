#include "display/ui/rich_output_view.h"

#include "text/text_codec.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QFocusEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>

namespace {
QColor Rgb(TRgb c) {
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

// Every line is one block; a break inside it would shift every later position.
void FlattenBreaks(QString& q) {
    for (QChar& ch : q) {
        char16_t u = ch.unicode();
        if (u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1 ||
            u == 0xFFFC)
            ch = QLatin1Char(' ');
    }
}

constexpr qsizetype kKeptPendingChars = 64 * 1024;

int DocumentLength(const QTextDocument* d) {
    return d->characterCount() - 1;
}
} // namespace

TRichOutputView::TRichOutputView(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setUndoRedoEnabled(false);
    document()->setUndoRedoEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_end = QTextCursor(document());
    m_end.movePosition(QTextCursor::End);

    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(kFlushDelayMs);
    connect(&m_flushTimer, &QTimer::timeout, this, [this] { DoFlush(); });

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

QTextCharFormat TRichOutputView::ToQt(const TCharFormat& format, const TViewFont& font) {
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

int TRichOutputView::Length() const {
    return DocumentLength(document()) + static_cast<int>(m_pendingText.size());
}

uint8_t TRichOutputView::PendingFormatIndex(const TCharFormat& format) {
    for (size_t i = 0; i < m_pendingFormats.size(); ++i)
        if (m_pendingFormats[i] == format)
            return static_cast<uint8_t>(i);
    if (m_pendingFormats.size() >= 255) {
        // Too many distinct formats in one turn: move what there is into the document first.
        DoFlush();
    }
    m_pendingFormats.push_back(format);
    return static_cast<uint8_t>(m_pendingFormats.size() - 1);
}

void TRichOutputView::AppendLine(const std::string& text, const TCharFormat& format) {
    const int room = m_limit - Length();
    if (room <= 0)
        return;
    QString q = ::ToQt(text);
    FlattenBreaks(q);
    const bool lineBreak = q.size() < room;
    if (!lineBreak)
        q.truncate(room);
    // Taking a format slot may move the collected lines into the document: take it first.
    const uint8_t f = PendingFormatIndex(format);
    if (m_pendingText.isEmpty())
        m_pendingStart = DocumentLength(document());
    m_pendingText += q;
    if (lineBreak)
        m_pendingText += QLatin1Char('\n');
    m_pendingChars.resize(static_cast<size_t>(m_pendingText.size()), f);
    m_caret = Length();
    if (!m_flushTimer.isActive())
        m_flushTimer.start(m_flushDelay);
}

void TRichOutputView::FormatRange(int start, int count, const TCharFormat& format) {
    if (start < 0) {
        count += start;
        start = 0;
    }
    const int end = std::min(start + count, Length());
    if (end <= start)
        return;
    const bool pending = !m_pendingText.isEmpty();
    // Taking a format slot may move the collected lines into the document: take it first.
    const uint8_t f = pending ? PendingFormatIndex(format) : 0;
    // Text already in the document is formatted there.
    const int docLength = m_pendingText.isEmpty() ? DocumentLength(document()) : m_pendingStart;
    if (start < docLength) {
        QTextCursor c(document());
        c.setPosition(start);
        c.setPosition(std::min(end, docLength), QTextCursor::KeepAnchor);
        c.setCharFormat(ToQt(format, m_font));
        start = docLength;
    }
    if (start >= end)
        return;
    // The rest lies in the collected text.
    std::fill(m_pendingChars.begin() + (start - m_pendingStart),
              m_pendingChars.begin() + (end - m_pendingStart), f);
}

void TRichOutputView::Flush() const {
    const_cast<TRichOutputView*>(this)->DoFlush();
}

void TRichOutputView::DoFlush() {
    m_flushTimer.stop();
    if (!m_pendingText.isEmpty()) {
        QElapsedTimer took;
        took.start();
        std::vector<QTextCharFormat> qt;
        qt.reserve(m_pendingFormats.size());
        for (const auto& f : m_pendingFormats)
            qt.push_back(ToQt(f, m_font));
        // A cursor at the end would follow every insertion and have its block laid out each
        // time; the user's caret in a read-only view is parked at the start unless it selects.
        QTextCursor user = textCursor();
        if (!user.hasSelection() && user.position() != 0 && user.position() >= DocumentLength(document())) {
            user.setPosition(0);
            SetCursorQuietly(user);
        }
        m_end.movePosition(QTextCursor::End);
        m_end.beginEditBlock();
        const int n = static_cast<int>(m_pendingText.size());
        const QChar* data = m_pendingText.constData();
        int runStart = 0;
        for (int k = 1; k <= n; ++k) {
            const uint8_t f = m_pendingChars[static_cast<size_t>(runStart)];
            if (k < n && m_pendingChars[static_cast<size_t>(k)] == f)
                continue;
            // The document copies the characters; a '\n' among them starts a new block that
            // carries this run's format, as a separate block insertion would.
            m_end.insertText(QString::fromRawData(data + runStart, k - runStart), qt[f]);
            runStart = k;
        }
        m_end.endEditBlock();
        // A flood's large batch does not keep its room for good.
        if (m_pendingText.capacity() > kKeptPendingChars) {
            m_pendingText = QString();
            m_pendingChars = std::vector<uint8_t>();
        }
        m_pendingText.resize(0);
        m_pendingChars.clear();
        m_pendingFormats.clear();
        m_lastFlushMs = took.elapsed();
    }
    if (m_wantBottom) {
        m_wantBottom = false;
        QScrollBar* v = verticalScrollBar();
        v->setValue(v->maximum());
    }
}

void TRichOutputView::Clear() {
    // The flush timer keeps running: in a flood that empties the view faster than a batch falls
    // due, restarting it here would keep every line after the emptying off the screen.
    m_pendingText.resize(0);
    m_pendingChars.clear();
    m_pendingFormats.clear();
    m_hidden = QTextCursor();
    m_selectionHidden = false;
    clear();
    m_end = QTextCursor(document());
    m_end.movePosition(QTextCursor::End);
    m_caret = 0;
}

std::string TRichOutputView::Text() const {
    Flush();
    return FromQt(document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
}

void TRichOutputView::SetFont(const TViewFont& font) {
    Flush(); // collected lines keep the font they were added with
    m_font = font;
    QFont f(::ToQt(font.Name), font.Size > 0 ? font.Size : 9);
    f.setStyleHint(QFont::Monospace);
    f.setBold(font.Style.Bold);
    f.setItalic(font.Style.Italic);
    f.setUnderline(font.Style.Underline);
    f.setStrikeOut(font.Style.StrikeOut);
    setFont(f);
}

void TRichOutputView::SetColors(TRgb text, TRgb background) {
    m_background = background;
    QPalette p = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, Rgb(background));
        p.setColor(group, QPalette::Text, Rgb(text));
    }
    setPalette(p);
}

void TRichOutputView::SetWordWrap(bool on) {
    setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TRichOutputView::ScrollToBottom() {
    m_wantBottom = true;
    if (m_pendingText.isEmpty())
        DoFlush();
}

void TRichOutputView::paintEvent(QPaintEvent* e) {
    // No flush here: a flush asks for the next paint, which would flush again, once per turn.
    QElapsedTimer t;
    t.start();
    QPlainTextEdit::paintEvent(e);
    // While lines pour in, moving them into the document and painting take at most about a fifth
    // of the time: the next batch waits five times as long as the last flush and this paint took
    // (between kFlushDelayMs and kMaxFlushDelayMs).
    // The wait, the flush and the paint together stay within kNewestLinesMs, so a flood still
    // shows its newest lines that often.
    const qint64 ms = t.elapsed() + m_lastFlushMs;
    const qint64 wait = std::clamp<qint64>(ms * 5, kFlushDelayMs, kMaxFlushDelayMs);
    m_flushDelay =
        static_cast<int>(std::min<qint64>(wait, std::max<qint64>(kFlushDelayMs, kNewestLinesMs - ms)));
}

void TRichOutputView::SetShowSelectionUnfocused(bool on) {
    m_showUnfocused = on;
    if (on)
        RestoreSelection();
    else if (!hasFocus())
        HideSelection();
}

QTextCursor TRichOutputView::Selection() const {
    return m_selectionHidden ? m_hidden : textCursor();
}

// Hiding and restoring are not changes of the user's selection: nobody hears of them (copy on
// select), and the view does not scroll to the cursor.
void TRichOutputView::SetCursorQuietly(const QTextCursor& c) {
    const QSignalBlocker quiet(this);
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    const int vv = v->value(), hv = h->value();
    setTextCursor(c);
    v->setValue(vv);
    h->setValue(hv);
}

void TRichOutputView::HideSelection() {
    QTextCursor c = textCursor();
    if (m_selectionHidden || !c.hasSelection())
        return;
    m_hidden = c;
    m_selectionHidden = true;
    c.clearSelection();
    SetCursorQuietly(c);
}

void TRichOutputView::RestoreSelection() {
    if (!m_selectionHidden)
        return;
    m_selectionHidden = false;
    if (!m_hidden.isNull())
        SetCursorQuietly(m_hidden);
    m_hidden = QTextCursor();
}

void TRichOutputView::focusInEvent(QFocusEvent* e) {
    RestoreSelection();
    QPlainTextEdit::focusInEvent(e);
}

void TRichOutputView::focusOutEvent(QFocusEvent* e) {
    QPlainTextEdit::focusOutEvent(e);
    if (!m_showUnfocused)
        HideSelection();
}
