#include "display/ui/rich_output_view.h"

#include "text/text_codec.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

namespace {
QColor Rgb(TRgb c) {
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

// Every line is one line of the view; a break inside it would shift every later position.
void FlattenBreaks(QString& q) {
    for (QChar& ch : q) {
        char16_t u = ch.unicode();
        if (u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1 ||
            u == 0xFFFC)
            ch = QLatin1Char(' ');
    }
}

// Laid-out lines kept beyond those on screen, so scrolling back and forth does not lay them out
// again each time.
constexpr size_t kKeptLayouts = 400;

} // namespace

qint64 TRichOutputView::NowMs() {
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

size_t TRichOutputView::TFormatHash::operator()(const TCharFormat& f) const {
    const uint64_t style = (f.Style.Bold ? 1u : 0u) | (f.Style.Italic ? 2u : 0u) |
                           (f.Style.Underline ? 4u : 0u) | (f.Style.StrikeOut ? 8u : 0u);
    const uint64_t key =
        (static_cast<uint64_t>(f.Foreground) << 32) ^ (static_cast<uint64_t>(f.Background + 1) << 4) ^ style;
    return std::hash<uint64_t>()(key);
}

TRichOutputView::TRichOutputView(QWidget* parent) : QAbstractScrollArea(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    SetFont(m_font);
    SetColors(0xFFFFFF, m_background);

    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(kFlushDelayMs);
    connect(&m_flushTimer, &QTimer::timeout, this, [this] { DoFlush(); });

    // The scroll bar reports the thumb drag and the end of each scroll action to the logic.
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(1);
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

TRichOutputView::~TRichOutputView() = default;

int TRichOutputView::FormatIndex(const TCharFormat& format) {
    auto it = m_formatIndex.find(format);
    if (it != m_formatIndex.end())
        return it->second;
    const int index = static_cast<int>(m_formats.size());
    m_formats.push_back(format);
    m_formatIndex.emplace(format, index);
    return index;
}

const QTextCharFormat& TRichOutputView::QtFormat(int index) const {
    if (m_qtFormats.size() < m_formats.size()) {
        const size_t from = m_qtFormats.size();
        m_qtFormats.resize(m_formats.size());
        for (size_t i = from; i < m_formats.size(); ++i) {
            const TCharFormat& format = m_formats[i];
            QTextCharFormat& f = m_qtFormats[i];
            f.setFontWeight(format.Style.Bold ? QFont::Bold : QFont::Normal);
            f.setFontItalic(format.Style.Italic);
            f.setFontUnderline(format.Style.Underline);
            f.setFontStrikeOut(format.Style.StrikeOut);
            f.setForeground(Rgb(format.Foreground));
            if (format.Background != kNoColor)
                f.setBackground(Rgb(static_cast<TRgb>(format.Background)));
        }
    }
    return m_qtFormats[static_cast<size_t>(index)];
}

void TRichOutputView::AppendLine(const std::string& text, const TCharFormat& format) {
    const int room = m_limit - Length();
    if (room <= 0)
        return;
    TLine line;
    line.Text = ::ToQt(text);
    FlattenBreaks(line.Text);
    line.Break = line.Text.size() < room;
    if (!line.Break)
        line.Text.truncate(room);
    line.Start = m_length;
    if (!line.Text.isEmpty())
        line.Runs.push_back({0, FormatIndex(format)});
    m_length += static_cast<int>(line.Text.size()) + (line.Break ? 1 : 0);
    m_lines.push_back(std::move(line));
    m_caret = Length();
    m_rangeStale = true;
    ScheduleFlush();
}

// Gives characters [from, to) of the line the format, keeping the runs sorted, starting at 0 and
// without two equal neighbours.
void TRichOutputView::SetRuns(TLine& line, int from, int to, int format) {
    std::vector<TRun>& runs = line.Runs;
    const int length = static_cast<int>(line.Text.size());
    // Colour codes format a new line from left to right: each range starts in the last run.
    if (!runs.empty() && from >= runs.back().Start) {
        const int after = runs.back().Format;
        auto add = [&runs](int start, int f) {
            if (!runs.empty() && runs.back().Start == start)
                runs.back().Format = f;
            else
                runs.push_back({start, f});
            if (runs.size() >= 2 && runs[runs.size() - 2].Format == runs.back().Format)
                runs.pop_back();
        };
        add(from, format);
        if (to < length)
            add(to, after);
        return;
    }
    const int after = to < length ? RunFormat(runs, to) : -1;
    std::vector<TRun> out;
    out.reserve(runs.size() + 2);
    for (const TRun& r : runs)
        if (r.Start < from)
            out.push_back(r);
    out.push_back({from, format});
    if (after >= 0) {
        out.push_back({to, after});
        for (const TRun& r : runs)
            if (r.Start > to)
                out.push_back(r);
    }
    runs.clear();
    for (const TRun& r : out)
        if (runs.empty() || runs.back().Format != r.Format)
            runs.push_back(r);
}

int TRichOutputView::LineOf(int position) const {
    auto it = std::upper_bound(m_lines.begin(), m_lines.end(), position,
                               [](int p, const TLine& l) { return p < l.Start; });
    return static_cast<int>(it - m_lines.begin()) - 1;
}

void TRichOutputView::FormatRange(int start, int count, const TCharFormat& format) {
    if (start < 0) {
        count += start;
        start = 0;
    }
    const int end = std::min(start + count, Length());
    if (end <= start || m_lines.empty())
        return;
    const int f = FormatIndex(format);
    for (int i = std::max(0, LineOf(start)); i < LineCount(); ++i) {
        TLine& line = m_lines[static_cast<size_t>(i)];
        if (line.Start >= end)
            break;
        const int length = static_cast<int>(line.Text.size());
        const int from = std::max(0, start - line.Start);
        const int to = std::min(length, end - line.Start);
        if (from >= to)
            continue;
        SetRuns(line, from, to, f);
        m_layouts.erase(i);
    }
    ScheduleFlush();
}

// A line after a quiet while is drawn kFlushDelayMs later; while lines keep coming, the screen
// follows them kMaxFlushDelayMs apart (or later still while painting is slow), so a stream costs
// a few repaints a second, each laying out only what is on screen.
void TRichOutputView::ScheduleFlush() {
    if (m_flushTimer.isActive())
        return;
    const bool streaming = NowMs() - m_lastFlushMs < kNewestLinesMs;
    m_flushTimer.start(streaming ? m_flushDelay : kFlushDelayMs);
}

void TRichOutputView::Flush() const {
    auto* self = const_cast<TRichOutputView*>(this);
    self->m_flushTimer.stop();
    if (m_rangeStale)
        self->UpdateScrollRange();
    self->TakePendingBottom();
    self->viewport()->update();
}

// The timer only asks for a repaint: the paint brings the scroll bar up to date with the lines
// of that moment, so the lines at the bottom are laid out once, for the screen.
void TRichOutputView::DoFlush() {
    m_lastFlushMs = NowMs();
    viewport()->update();
}

void TRichOutputView::TakePendingBottom() {
    if (!m_wantBottom)
        return;
    m_wantBottom = false;
    QScrollBar* v = verticalScrollBar();
    v->setValue(v->maximum());
}

void TRichOutputView::Clear() {
    // The flush timer keeps running: in a flood that empties the view faster than a repaint falls
    // due, restarting it here would keep every line after the emptying off the screen.
    m_lines.clear();
    m_lines.shrink_to_fit();
    m_length = 0;
    m_caret = 0;
    m_formats.clear();
    m_formatIndex.clear();
    m_qtFormats.clear();
    DropLayouts();
    m_widest = 0;
    m_anchor = m_position = 0;
    m_selecting = false;
    m_selectionHidden = false;
    m_rangeStale = true;
    ScheduleFlush();
}

QString TRichOutputView::PlainText() const {
    QString all;
    all.reserve(m_length);
    for (const TLine& line : m_lines) {
        all += line.Text;
        if (line.Break)
            all += QLatin1Char('\n');
    }
    return all;
}

std::string TRichOutputView::Text() const {
    return FromQt(PlainText());
}

QString TRichOutputView::LineText(int line) const {
    if (line < 0 || line >= LineCount())
        return {};
    return m_lines[static_cast<size_t>(line)].Text;
}

TCharFormat TRichOutputView::FormatAt(int position) const {
    const int i = LineOf(position);
    if (i < 0)
        return {};
    const TLine& line = m_lines[static_cast<size_t>(i)];
    const int column = position - line.Start;
    if (column >= line.Text.size() || line.Runs.empty())
        return {};
    return m_formats[static_cast<size_t>(RunFormat(line.Runs, column))];
}

int TRichOutputView::RunFormat(const std::vector<TRun>& runs, int column) {
    int f = runs.empty() ? 0 : runs.front().Format;
    for (const TRun& r : runs) {
        if (r.Start > column)
            break;
        f = r.Format;
    }
    return f;
}

void TRichOutputView::SetFont(const TViewFont& font) {
    m_font = font;
    QFont f(::ToQt(font.Name), font.Size > 0 ? font.Size : 9);
    f.setStyleHint(QFont::Monospace);
    f.setBold(font.Style.Bold);
    f.setItalic(font.Style.Italic);
    f.setUnderline(font.Style.Underline);
    f.setStrikeOut(font.Style.StrikeOut);
    m_qfont = f;
    setFont(f);
    m_lineSpacing = std::max<qreal>(1, QFontMetricsF(f).lineSpacing());
    m_qtFormats.clear();
    DropLayouts();
    m_widest = 0;
    m_rangeStale = true;
    m_keepBottom = true;
    ScheduleFlush();
}

void TRichOutputView::SetColors(TRgb text, TRgb background) {
    m_background = background;
    QPalette p = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, Rgb(background));
        p.setColor(group, QPalette::Text, Rgb(text));
    }
    setPalette(p);
    viewport()->update();
}

void TRichOutputView::SetWordWrap(bool on) {
    if (m_wrap == on)
        return;
    m_wrap = on;
    DropLayouts();
    m_widest = 0;
    m_rangeStale = true;
    m_keepBottom = true;
    Flush();
}

void TRichOutputView::ScrollToBottom() {
    m_wantBottom = true;
    ScheduleFlush();
}

qreal TRichOutputView::TextWidth() const {
    return std::max<qreal>(1, viewport()->width() - 2 * kMargin);
}

QTextLayout* TRichOutputView::LayoutOf(int index) const {
    auto it = m_layouts.find(index);
    if (it != m_layouts.end())
        return it->second.get();
    const TLine& line = m_lines[static_cast<size_t>(index)];
    auto layout = std::make_unique<QTextLayout>(line.Text, m_qfont);
    // The shaped glyphs stay with the layout: drawing would otherwise shape the line again.
    layout->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(m_wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout->setTextOption(option);
    QList<QTextLayout::FormatRange> ranges;
    ranges.reserve(static_cast<qsizetype>(line.Runs.size()));
    const int length = static_cast<int>(line.Text.size());
    for (size_t k = 0; k < line.Runs.size(); ++k) {
        const int start = line.Runs[k].Start;
        const int end = k + 1 < line.Runs.size() ? line.Runs[k + 1].Start : length;
        ranges.push_back({start, end - start, QtFormat(line.Runs[k].Format)});
    }
    layout->setFormats(ranges);
    layout->beginLayout();
    qreal y = 0;
    const qreal width = TextWidth();
    for (;;) {
        QTextLine row = layout->createLine();
        if (!row.isValid())
            break;
        row.setLineWidth(width);
        row.setPosition(QPointF(0, y));
        y += row.height();
    }
    layout->endLayout();
    if (!m_wrap)
        m_widest = std::max(m_widest, layout->maximumWidth());
    QTextLayout* raw = layout.get();
    m_layouts.emplace(index, std::move(layout));
    return raw;
}

qreal TRichOutputView::HeightOf(int line) const {
    if (!m_wrap)
        return m_lineSpacing;
    QTextLayout* layout = LayoutOf(line);
    return std::max<qreal>(m_lineSpacing, layout->boundingRect().height());
}

void TRichOutputView::DropLayouts() {
    m_layouts.clear();
}

void TRichOutputView::KeepLayoutsNear(const std::vector<TPlaced>& placed) const {
    if (m_layouts.size() <= kKeptLayouts + placed.size() || placed.empty())
        return;
    const int first = placed.front().Line - static_cast<int>(kKeptLayouts / 2);
    const int last = placed.back().Line + static_cast<int>(kKeptLayouts / 2);
    for (auto it = m_layouts.begin(); it != m_layouts.end();)
        it = it->first < first || it->first > last ? m_layouts.erase(it) : std::next(it);
}

// The number of lines, counted from the last, that fit on screen as a whole (at least one).
int TRichOutputView::TailLines() const {
    const qreal room = viewport()->height() - 2 * kMargin;
    if (!m_wrap)
        return std::max(1, static_cast<int>(room / m_lineSpacing));
    int n = 0;
    qreal used = 0;
    for (int i = LineCount() - 1; i >= 0; --i) {
        used += HeightOf(i);
        if (used > room)
            break;
        ++n;
    }
    return std::max(1, n);
}

// New lines move the view only through ScrollToBottom (auto-scroll may be off); a change of the
// view's size, font or wrapping keeps a view that showed the newest line showing it.
void TRichOutputView::UpdateScrollRange() {
    m_rangeStale = false;
    QScrollBar* v = verticalScrollBar();
    const bool atBottom = m_keepBottom && v->value() >= v->maximum();
    m_keepBottom = false;
    const int tail = TailLines();
    const int max = std::max(0, LineCount() - tail);
    v->setPageStep(tail);
    v->setRange(0, max);
    if (atBottom)
        v->setValue(max);
    QScrollBar* h = horizontalScrollBar();
    if (m_wrap) {
        h->setRange(0, 0);
    } else {
        h->setPageStep(static_cast<int>(TextWidth()));
        h->setSingleStep(std::max(1, static_cast<int>(m_lineSpacing)));
        h->setRange(0, std::max(0, static_cast<int>(m_widest - TextWidth() + 1)));
    }
}

// The lines on screen with their tops: at the bottom of the range the last line sits at the
// bottom edge, else the line of the scroll value at the top.
std::vector<TRichOutputView::TPlaced> TRichOutputView::Placement() const {
    std::vector<TPlaced> placed;
    const int n = LineCount();
    if (n == 0)
        return placed;
    const QScrollBar* v = verticalScrollBar();
    const qreal height = viewport()->height();
    if (v->value() >= v->maximum()) {
        qreal bottom = height - kMargin;
        for (int i = n - 1; i >= 0 && bottom > 0; --i) {
            const qreal h = HeightOf(i);
            bottom -= h;
            placed.push_back({i, bottom, h});
        }
        std::reverse(placed.begin(), placed.end());
        // Fewer lines than the screen holds start at the top.
        if (!placed.empty() && placed.front().Line == 0 && placed.front().Top > kMargin) {
            const qreal shift = placed.front().Top - kMargin;
            for (TPlaced& p : placed)
                p.Top -= shift;
        }
        return placed;
    }
    qreal top = kMargin;
    for (int i = std::clamp(v->value(), 0, n - 1); i < n && top < height; ++i) {
        const qreal h = HeightOf(i);
        placed.push_back({i, top, h});
        top += h;
    }
    return placed;
}

void TRichOutputView::paintEvent(QPaintEvent* e) {
    // No flush here: a flush asks for the next paint, which would flush again, once per turn.
    QElapsedTimer took;
    took.start();
    {
        // Moving the scroll bar here needs no second paint: this one draws the new place.
        m_painting = true;
        if (m_rangeStale)
            UpdateScrollRange();
        TakePendingBottom();
        m_painting = false;
    }
    QPainter p(viewport());
    p.fillRect(e->rect(), Rgb(m_background));
    const std::vector<TPlaced> placed = Placement();
    const auto [selStart, selEnd] = SelectionShown() ? SelectionRange() : std::pair<int, int>(0, 0);
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Active, QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::Active, QPalette::HighlightedText));
    const qreal x = kMargin - horizontalScrollBar()->value();
    const QRectF clip = e->rect();
    for (const TPlaced& at : placed) {
        if (at.Top + at.Height < clip.top() || at.Top > clip.bottom())
            continue;
        const TLine& line = m_lines[static_cast<size_t>(at.Line)];
        QList<QTextLayout::FormatRange> overlay;
        if (selEnd > selStart) {
            const int from = std::max(selStart, line.Start) - line.Start;
            const int to = std::min(selEnd, line.Start + static_cast<int>(line.Text.size())) - line.Start;
            if (to > from)
                overlay.push_back({from, to - from, selected});
        }
        LayoutOf(at.Line)->draw(&p, QPointF(x, at.Top), overlay, clip);
    }
    KeepLayoutsNear(placed);
    // While lines pour in, painting takes at most about a fifth of the time: the next repaint
    // waits five times as long as this one took (between kMaxFlushDelayMs and twice that), and
    // wait and paint together stay within kNewestLinesMs where painting allows.
    const qint64 ms = took.elapsed();
    const qint64 wait = std::clamp<qint64>(ms * 5, kMaxFlushDelayMs, 2 * kMaxFlushDelayMs);
    m_flushDelay =
        static_cast<int>(std::min<qint64>(wait, std::max<qint64>(kFlushDelayMs, kNewestLinesMs - ms)));
}

void TRichOutputView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    if (m_wrap)
        DropLayouts();
    m_keepBottom = true;
    UpdateScrollRange();
}

void TRichOutputView::scrollContentsBy(int, int) {
    if (!m_painting)
        viewport()->update();
}
