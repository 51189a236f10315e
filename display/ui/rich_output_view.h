#pragma once
#include "display/output_view.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QString>
#include <QTextCharFormat>
#include <QTimer>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class QTextLayout;

// The user's selection in an output view, in positions of the whole text (UTF-16 units, a line
// break one position).
class TViewSelection {
public:
    TViewSelection() = default;
    TViewSelection(int start, int end, QString text) : m_start(start), m_end(end), m_text(std::move(text)) {}
    bool HasSelection() const { return m_end > m_start; }
    int Start() const { return m_start; }
    int End() const { return m_end; }
    // Line breaks inside the selection as '\n'.
    const QString& Text() const { return m_text; }

private:
    int m_start = 0;
    int m_end = 0;
    QString m_text;
};

// An output view: the lines of a window, each its text and runs of formats, drawn by the view
// itself. Only the lines on screen are laid out (and kept laid out while they stay there), so
// adding a line costs a copy of its text and nothing of the lines already shown; the scroll bar
// counts lines, its value the line at the top. A line after a quiet while reaches the screen
// kFlushDelayMs after it; while lines keep coming, the screen follows them every kMaxFlushDelayMs
// (longer while painting is slow, but wait and paint together stay within kNewestLinesMs where
// painting allows), so a flood costs a few repaints a second of what is on screen.
class TRichOutputView : public QAbstractScrollArea, public IOutputView {
    Q_OBJECT
public:
    static constexpr int kFlushDelayMs = 40;
    static constexpr int kMaxFlushDelayMs = 100;
    static constexpr int kNewestLinesMs = 200;
    static constexpr int kMargin = 4;

    explicit TRichOutputView(QWidget* parent = nullptr);
    ~TRichOutputView() override;

    int Length() const override { return m_length; }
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
    bool WordWrap() const { return m_wrap; }

    bool CaretAtEnd() const override { return m_caret >= Length(); }
    void MoveCaretToEnd() override { m_caret = Length(); }
    void MoveCaretBack(int chars) override { m_caret = m_caret > chars ? m_caret - chars : 0; }
    void ScrollToBottom() override;

    // Brings the scroll bar up to date with the lines added so far (and repaints soon).
    void Flush() const;
    // The caret of the output logic (where the next line goes); the user's selection is left
    // alone by appending.
    int Caret() const { return m_caret; }

    // The whole text, each line followed by '\n'.
    QString PlainText() const;
    int LineCount() const { return static_cast<int>(m_lines.size()); }
    QString LineText(int line) const;
    // The format of the character at a position (the default format past the text).
    TCharFormat FormatAt(int position) const;

    // The selection is hidden while the view has no focus, unless this is on (the find dialog).
    void SetShowSelectionUnfocused(bool on);
    // The user's selection, also while it is hidden.
    TViewSelection Selection() const;
    // Its length, without copying its text.
    int SelectionLength() const;
    // Whether a selection is drawn now.
    bool SelectionShown() const;
    // Selects [anchor, position) in either order; tells of it when it changed.
    void Select(int anchor, int position);
    // Scrolls so that the line holding the position is on screen.
    void EnsureVisible(int position);
    // Copies the selection to the clipboard.
    void Copy() const;

    // The character under a point of the viewport: its line, its column in the line, and the
    // screen line of a wrapped line holding it (start and length in the line). False beside,
    // above or below the text.
    struct THit {
        int Line = -1;
        int Column = -1;
        int RowStart = 0;
        int RowLength = 0;
    };
    bool CharacterAt(const QPoint& point, THit& hit) const;
    // The nearest position between characters to a point of the viewport (mouse selection).
    int PositionAt(const QPoint& point) const;
    // Where the character at a position is drawn in the viewport; empty when it is off screen.
    QRect CharacterRect(int position) const;

signals:
    void SelectionChanged();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct TRun {
        int Start;  // in the line's text
        int Format; // index into m_formats
    };
    struct TLine {
        QString Text;
        std::vector<TRun> Runs;
        int Start = 0;     // position of the first character in the whole text
        bool Break = true; // followed by a line break (all but a line cut off at the limit)
    };
    struct TPlaced {
        int Line;
        qreal Top;
        qreal Height;
    };
    struct TFormatHash {
        size_t operator()(const TCharFormat& f) const;
    };

    static qint64 NowMs();
    void DoFlush();
    void TakePendingBottom();
    void ScheduleFlush();
    int FormatIndex(const TCharFormat& format);
    const QTextCharFormat& QtFormat(int index) const;
    void SetRuns(TLine& line, int from, int to, int format);
    // The format index of the run holding a column of the line.
    static int RunFormat(const std::vector<TRun>& runs, int column);
    // The selection's ends, first the smaller.
    std::pair<int, int> SelectionRange() const;
    int LineOf(int position) const;
    QTextLayout* LayoutOf(int line) const;
    qreal HeightOf(int line) const;
    void DropLayouts();
    void KeepLayoutsNear(const std::vector<TPlaced>& placed) const;
    std::vector<TPlaced> Placement() const;
    void UpdateScrollRange();
    int TailLines() const;
    qreal TextWidth() const;
    QString TextBetween(int start, int end) const;
    void SetSelectionEnds(int anchor, int position, bool tell);
    void ScrollBy(int lines);
    void SelectWordAt(int position);

    std::vector<TLine> m_lines;
    int m_length = 0;
    int m_limit = kViewTextLimit;
    int m_caret = 0;

    std::vector<TCharFormat> m_formats;
    std::unordered_map<TCharFormat, int, TFormatHash> m_formatIndex;
    mutable std::vector<QTextCharFormat> m_qtFormats; // built from m_formats for the current font
    mutable std::unordered_map<int, std::unique_ptr<QTextLayout>> m_layouts;
    mutable qreal m_widest = 0;

    TViewFont m_font;
    QFont m_qfont;
    qreal m_lineSpacing = 14;
    TRgb m_background = 0x000000;
    bool m_wrap = true;

    bool m_wantBottom = false;
    bool m_rangeStale = false;
    bool m_painting = false;
    bool m_keepBottom = false;
    QTimer m_flushTimer;
    int m_flushDelay = kMaxFlushDelayMs;
    qint64 m_lastFlushMs = -(1LL << 40); // long ago

    int m_anchor = 0; // selection ends, in either order
    int m_position = 0;
    bool m_selecting = false;
    qint64 m_doubleClickMs = -(1LL << 40);
    bool m_selectionHidden = false;
    bool m_showUnfocused = false;
};
