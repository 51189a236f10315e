// The user's side of an output view: the selection, what the mouse and the keys do with it, and
// where a point of the viewport falls in the text.
#include "display/ui/rich_output_view.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextLayout>

namespace {
// Everything but white space counts, so a word keeps its punctuation: "(foo-bar)," is one word.
bool IsWordCharacter(QChar c) {
    return !c.isSpace();
}
} // namespace

// The strict hit test: it succeeds only when the point lies on a character, and hit is written
// only on success. Points in the margin, right of a row's text or outside the placed lines give
// false. PositionAt is the lenient counterpart that always finds a position.
bool TRichOutputView::CharacterAt(const QPoint& point, THit& hit) const {
    // From viewport to layout coordinates: the margin comes off and the scrolled distance is added
    // back.
    const qreal x = point.x() - kMargin + horizontalScrollBar()->value();
    for (const TPlaced& at : Placement()) {
        if (point.y() < at.Top || point.y() >= at.Top + at.Height)
            continue;
        QTextLayout* layout = LayoutOf(at.Line);
        for (int k = 0; k < layout->lineCount(); ++k) {
            const QTextLine row = layout->lineAt(k);
            // Rows run from top to bottom, so the first one whose lower edge lies below the point
            // is the row that was hit.
            if (point.y() - at.Top >= row.y() + row.height())
                continue;
            if (x < 0 || x >= row.naturalTextWidth())
                return false;
            // xToCursor rounds to the nearest gap. With characters 10 wide, x = 17 gives column 2
            // at x 20, right of the point, so the step back below yields character 1. For x = 12
            // it gives column 1 at x 10, which stays.
            int column = row.xToCursor(x, QTextLine::CursorBetweenCharacters);
            // The cursor sits between characters: the one under the point is on its side.
            if (x < row.cursorToX(column))
                --column;
            // The step back can leave the row, and so can a cursor at its very end: a row starting
            // at 20 with length 10 holds only 20 to 29.
            if (column < row.textStart() || column >= row.textStart() + row.textLength())
                return false;
            hit.Line = at.Line;
            hit.Column = column;
            hit.RowStart = row.textStart();
            hit.RowLength = row.textLength();
            return true;
        }
        return false;
    }
    return false;
}

// Gives the text position nearest to a point, for clicks and drags that may leave the text. Above
// the first placed line it is that line's start, below the last one that line's end, and 0 when
// nothing is placed. The result is a gap between characters, not a character.
int TRichOutputView::PositionAt(const QPoint& point) const {
    const std::vector<TPlaced> placed = Placement();
    if (placed.empty())
        return 0;
    if (point.y() < placed.front().Top)
        return m_lines[static_cast<size_t>(placed.front().Line)].Start;
    const qreal x = point.x() - kMargin + horizontalScrollBar()->value();
    for (const TPlaced& at : placed) {
        // Only the lower edge is tested, so a point in a gap between two lines belongs to the line
        // below it.
        if (point.y() >= at.Top + at.Height)
            continue;
        QTextLayout* layout = LayoutOf(at.Line);
        const TLine& line = m_lines[static_cast<size_t>(at.Line)];
        for (int k = 0; k < layout->lineCount(); ++k) {
            const QTextLine row = layout->lineAt(k);
            // The last row also takes what is left of the line's height below it, so a line that
            // contains the point always returns here.
            if (point.y() - at.Top < row.y() + row.height() || k + 1 == layout->lineCount())
                return line.Start + row.xToCursor(x, QTextLine::CursorBetweenCharacters);
        }
    }
    const TLine& last = m_lines[static_cast<size_t>(placed.back().Line)];
    return last.Start + static_cast<int>(last.Text.size());
}

// The rectangle of one character in viewport coordinates, the reverse of CharacterAt. It is empty
// when the position has no line or its line is not among the placed ones.
QRect TRichOutputView::CharacterRect(int position) const {
    const int i = LineOf(position);
    if (i < 0)
        return {};
    for (const TPlaced& at : Placement()) {
        if (at.Line != i)
            continue;
        QTextLayout* layout = LayoutOf(i);
        const int column = position - m_lines[static_cast<size_t>(i)].Start;
        const QTextLine row = layout->lineForTextPosition(column);
        if (!row.isValid())
            return {};
        // In right-to-left text the next cursor lies to the left: x0 = 30 and x1 = 20 give left 20
        // and width 10. The minimum width of 1 keeps a rectangle for positions without width, such
        // as the end of a line.
        const qreal x0 = row.cursorToX(column);
        const qreal x1 = row.cursorToX(column + 1);
        const qreal left = kMargin - horizontalScrollBar()->value();
        return QRectF(left + std::min(x0, x1), at.Top + row.y(), std::max<qreal>(1, std::abs(x1 - x0)),
                      row.height())
            .toRect();
    }
    return {};
}

// Collects the text of the half-open range from start to end. A line break takes one position,
// directly after the line's text: for "abc" starting at 0 with Break set, 1 to 3 gives "bc" and 1
// to 4 gives "bc" and a newline.
QString TRichOutputView::TextBetween(int start, int end) const {
    QString out;
    if (end <= start)
        return out;
    // LineOf can give a negative index, and the walk then begins at the first line.
    for (int i = std::max(0, LineOf(start)); i < LineCount(); ++i) {
        const TLine& line = m_lines[static_cast<size_t>(i)];
        if (line.Start >= end)
            break;
        const int length = static_cast<int>(line.Text.size());
        const int from = std::max(0, start - line.Start);
        const int to = std::min(length, end - line.Start);
        if (to > from)
            out += QStringView(line.Text).mid(from, to - from);
        // Lines without Break are joined directly. The newline is added only when its own position
        // lies inside the range.
        if (line.Break && end > line.Start + length && start <= line.Start + length)
            out += QLatin1Char('\n');
    }
    return out;
}

// The ends are stored in the order they were made, so a backward drag has the anchor behind the
// position: anchor 12 and position 5 give 5 and 12. Both are held within the text.
std::pair<int, int> TRichOutputView::SelectionRange() const {
    return {std::clamp(std::min(m_anchor, m_position), 0, m_length),
            std::clamp(std::max(m_anchor, m_position), 0, m_length)};
}

TViewSelection TRichOutputView::Selection() const {
    const auto [start, end] = SelectionRange();
    return TViewSelection(start, end, TextBetween(start, end));
}

int TRichOutputView::SelectionLength() const {
    const auto [start, end] = SelectionRange();
    return end - start;
}

// Says whether to paint the selection, not whether there is one: Selection and Copy ignore the
// hidden flag.
bool TRichOutputView::SelectionShown() const {
    return !m_selectionHidden && m_anchor != m_position;
}

// The one place here that moves the selection's ends. Unchanged ends, after clamping, cause
// neither a repaint nor a signal.
void TRichOutputView::SetSelectionEnds(int anchor, int position, bool tell) {
    anchor = std::clamp(anchor, 0, m_length);
    position = std::clamp(position, 0, m_length);
    if (anchor == m_anchor && position == m_position)
        return;
    // Read before the ends change: the signal is left out when an empty selection merely moves to
    // another place, but sent when a selection becomes empty.
    const bool was = m_anchor != m_position;
    m_anchor = anchor;
    m_position = position;
    viewport()->update();
    if (tell && (was || anchor != position))
        emit SelectionChanged();
}

void TRichOutputView::Select(int anchor, int position) {
    SetSelectionEnds(anchor, position, true);
}

void TRichOutputView::EnsureVisible(int position) {
    const int line = LineOf(std::clamp(position, 0, m_length));
    if (line < 0)
        return;
    Flush();
    // A line that is already wholly in view leaves the scroll position alone.
    for (const TPlaced& at : Placement())
        if (at.Line == line && at.Top >= 0 && at.Top + at.Height <= viewport()->height())
            return;
    QScrollBar* v = verticalScrollBar();
    v->setValue(std::clamp(line - v->pageStep() / 2, 0, v->maximum()));
}

void TRichOutputView::Copy() const {
    const TViewSelection sel = Selection();
    // Without a selection the clipboard keeps what it had.
    if (sel.HasSelection())
        QApplication::clipboard()->setText(sel.Text());
}

// Takes effect at once. Switching it off while the view has the focus hides nothing yet;
// focusOutEvent does that later.
void TRichOutputView::SetShowSelectionUnfocused(bool on) {
    m_showUnfocused = on;
    if (on) {
        m_selectionHidden = false;
        viewport()->update();
    } else if (!hasFocus()) {
        m_selectionHidden = true;
        viewport()->update();
    }
}

void TRichOutputView::ScrollBy(int lines) {
    QScrollBar* v = verticalScrollBar();
    v->setValue(v->value() + lines);
}

// Grows from a gap in both directions. In "ab cd" position 2 selects "ab" and position 3 selects
// "cd"; with white space on both sides the selection stays as it was.
void TRichOutputView::SelectWordAt(int position) {
    const int i = LineOf(position);
    if (i < 0)
        return;
    const TLine& line = m_lines[static_cast<size_t>(i)];
    int from = position - line.Start, to = from;
    const int length = static_cast<int>(line.Text.size());
    while (from > 0 && IsWordCharacter(line.Text[from - 1]))
        --from;
    while (to < length && IsWordCharacter(line.Text[to]))
        ++to;
    if (to > from)
        Select(line.Start + from, line.Start + to);
}

void TRichOutputView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    const int at = PositionAt(e->position().toPoint());
    // A third click soon after a double click takes the whole line.
    if (NowMs() - m_doubleClickMs <= QApplication::doubleClickInterval()) {
        // A time far in the past, so that the next click counts as a single one again.
        m_doubleClickMs = -(1LL << 40);
        const int line = LineOf(at);
        if (line >= 0) {
            const TLine& l = m_lines[static_cast<size_t>(line)];
            Select(l.Start, l.Start + static_cast<int>(l.Text.size()));
            // Leaves before m_selecting is set, so a slight move of the mouse cannot turn the line
            // selection into a drag.
            return;
        }
    }
    m_selecting = true;
    // Shift keeps the old anchor and moves only the other end.
    if (e->modifiers() & Qt::ShiftModifier)
        SetSelectionEnds(m_anchor, at, true);
    else
        SetSelectionEnds(at, at, true);
}

void TRichOutputView::mouseMoveEvent(QMouseEvent* e) {
    if (!m_selecting || !(e->buttons() & Qt::LeftButton))
        return;
    const QPoint p = e->position().toPoint();
    // Dragging past an edge scrolls that way.
    if (p.y() < 0)
        ScrollBy(-1);
    else if (p.y() >= viewport()->height())
        ScrollBy(1);
    // Comes after the scrolling, so the position is looked up in the newly placed lines and the
    // selection grows with them.
    SetSelectionEnds(m_anchor, PositionAt(p), true);
}

void TRichOutputView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    m_selecting = false;
    QClipboard* clip = QApplication::clipboard();
    const TViewSelection sel = Selection();
    // Only platforms with a separate mouse selection, such as X11, take this; the ordinary
    // clipboard is left to Copy. It also serves double and triple clicks, as each ends with a
    // release.
    if (clip->supportsSelection() && sel.HasSelection())
        clip->setText(sel.Text(), QClipboard::Selection);
}

void TRichOutputView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    SelectWordAt(PositionAt(e->position().toPoint()));
    // Qt reports a third click as a plain press, so mousePressEvent needs this time to recognise
    // it.
    m_doubleClickMs = NowMs();
}

void TRichOutputView::keyPressEvent(QKeyEvent* e) {
    // Ctrl+Insert is tested separately because not every platform binds it to Copy.
    if (e == QKeySequence::Copy || (e->key() == Qt::Key_Insert && e->modifiers() == Qt::ControlModifier)) {
        Copy();
        return;
    }
    if (e == QKeySequence::SelectAll) {
        Select(0, m_length);
        return;
    }
    QScrollBar* v = verticalScrollBar();
    switch (e->key()) {
    case Qt::Key_Up:
        ScrollBy(-1);
        return;
    case Qt::Key_Down:
        ScrollBy(1);
        return;
    case Qt::Key_PageUp:
        v->triggerAction(QAbstractSlider::SliderPageStepSub);
        return;
    case Qt::Key_PageDown:
        v->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return;
    // Home and End scroll only with Ctrl; without it they go to the base class, like every key not
    // handled here.
    case Qt::Key_Home:
        if (e->modifiers() & Qt::ControlModifier) {
            v->triggerAction(QAbstractSlider::SliderToMinimum);
            return;
        }
        break;
    case Qt::Key_End:
        if (e->modifiers() & Qt::ControlModifier) {
            v->triggerAction(QAbstractSlider::SliderToMaximum);
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void TRichOutputView::contextMenuEvent(QContextMenuEvent* e) {
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("&Copy"), this, [this] { Copy(); });
    // Depends on the ends alone, so Copy is offered for a hidden selection too.
    copy->setEnabled(SelectionLength() > 0);
    menu.addAction(tr("Select All"), this, [this] { Select(0, m_length); });
    menu.exec(e->globalPos());
}

void TRichOutputView::focusInEvent(QFocusEvent* e) {
    if (m_selectionHidden) {
        m_selectionHidden = false;
        viewport()->update();
    }
    QAbstractScrollArea::focusInEvent(e);
}

// Hides the selection without touching its ends, so focusInEvent can show the same one again.
void TRichOutputView::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    if (!m_showUnfocused && !m_selectionHidden) {
        m_selectionHidden = true;
        viewport()->update();
    }
}
