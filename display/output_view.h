#pragma once
// What the display logic needs of an output view. The Qt implementation sits over QPlainTextEdit
// (display/ui/rich_output_view); MemoryOutputView keeps text and per-character formats for tests.
#include "config/font_style.h"

#include <cstdint>
#include <functional>
#include <string>

// 0xRRGGBB
using TRgb = uint32_t;
inline constexpr int64_t kNoColor = -1;

struct TCharFormat {
    TRgb Foreground = 0;
    int64_t Background = kNoColor; // kNoColor: the view's own background
    TFontStyle Style;
    bool operator==(const TCharFormat&) const = default;
};

struct TViewFont {
    std::string Name = "DejaVu Sans Mono";
    int Size = 9;
    int Charset = 1;
    TFontStyle Style;
    bool operator==(const TViewFont&) const = default;
};

// What the vertical scroll bar of a view reports: the thumb is being dragged (with its position),
// the thumb was released at a position, a scroll action ended, or anything else.
enum class TScrollCode { ThumbTrack, ThumbPosition, EndScroll, Other };

// The largest text a view holds; the output pipeline empties a view long before it.
inline constexpr int kViewTextLimit = 0x200000;

class IOutputView {
public:
    virtual ~IOutputView() = default;

    // Number of characters, line breaks counted as one character each.
    virtual int Length() const = 0;
    // Adds text (UTF-8, no line break inside) followed by a line break, in the given
    // format; the new line starts at the Length() seen before the call.
    virtual void AppendLine(const std::string& text, const TCharFormat& format) = 0;
    // Re-formats characters [start, start+count) of the whole text.
    virtual void FormatRange(int start, int count, const TCharFormat& format) = 0;
    // Whether positions count UTF-16 units, as Qt's documents do (a character of several UTF-8
    // bytes is one position, one above U+FFFF two); else they count bytes of the text.
    virtual bool CountsUtf16Units() const { return false; }
    virtual void Clear() = 0;
    virtual std::string Text() const = 0;

    // Text beyond the limit is cut off when it is added (default kViewTextLimit). Views that keep
    // no text may leave both alone.
    virtual void SetTextLimit(int chars) { m_textLimit = chars; }
    virtual int TextLimit() const { return m_textLimit; }

    virtual void SetFont(const TViewFont& font) = 0;
    // The font last set; a view that does not keep it answers the default font, and the output
    // pipeline then sets the font again before each line.
    virtual const TViewFont& Font() const {
        static const TViewFont kDefault;
        return kDefault;
    }
    virtual void SetColors(TRgb text, TRgb background) = 0;
    virtual TRgb BackgroundColor() const = 0;
    virtual void SetWordWrap(bool on) = 0;

    virtual bool CaretAtEnd() const = 0;
    virtual void MoveCaretToEnd() = 0;
    virtual void MoveCaretBack(int chars) = 0;
    virtual void ScrollToBottom() = 0;

    // Set by the output pipeline when the view is created; the view calls it after each vertical
    // scroll it has carried out.
    std::function<void(TScrollCode code, int position)> OnVerticalScroll;

private:
    int m_textLimit = kViewTextLimit;
};
