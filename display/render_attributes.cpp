/*
 * Turns the attribute runs of one line, counted in bytes of its text, into formats on ranges of
 * the view. RenderAttributes feeds the runs to a TFormatSetter, by way of ForEachUtf16Run when the
 * view counts UTF-16 units and the text is not pure ASCII. The setter gets each format from
 * FormatOfAttributes and joins equal neighbours. The line must already stand in the view at
 * lineStart in the inserted format, because ranges with that format are skipped.
 */
#include "display/render_attributes.h"

#include "display/palette.h"
#include "text/utf8.h"

#include <algorithm>

namespace {

// -1 means no usable colour; the callers test for it before they index the palette.
int Index(int8_t value) {
    return IsPaletteIndex(value) ? value : -1;
}
TRgb Pal(int index) {
    return kPalette[static_cast<size_t>(index)];
}

// A dark background (black, navy, green, red, maroon, purple, orange) gets white text.
bool IsDarkPaletteColor(TRgb c) {
    for (int i = 1; i <= 7; ++i)
        if (Pal(i) == c)
            return true;
    return false;
}

} // namespace

TCharFormat InsertedFormat(const TRenderContext& ctx) {
    TCharFormat f;
    f.Foreground = ctx.Base;
    f.Background = kNoColor;
    f.Style = ctx.Style;
    return f;
}

TCharFormat FormatOfAttributes(const TCharAttributes& a, const TRenderContext& ctx) {
    TCharFormat f = InsertedFormat(ctx);
    if (a.Plain)
        return f; // plain wins over everything else

    if (a.Bold || a.Underline) {
        f.Style.Bold = f.Style.Bold || a.Bold;
        f.Style.Underline = f.Style.Underline || a.Underline;
    }
    const int fg = Index(a.Foreground);
    const int bg = Index(a.Background);
    // Swaps the two colours, and a missing one comes from the scheme: black text on a white
    // background turns into white on black.
    if (a.Reverse && !a.Coloured) {
        f.Foreground = bg >= 0 ? Pal(bg) : ctx.SchemeBackground;
        f.Background = fg >= 0 ? Pal(fg) : ctx.SchemeText;
    } else if (a.Coloured && !a.Reverse) {
        if (fg >= 0 && bg >= 0 && fg == bg) {
            // Text on its own colour would be invisible.
            f.Foreground = (fg >= 1 && fg <= 7) ? Pal(0) : Pal(1);
            f.Background = Pal(bg);
        } else {
            if (fg >= 0) {
                // A colour equal to the scheme's background is kept only if the run brings a
                // different background. White on a white scheme without one turns black.
                if (Pal(fg) != ctx.SchemeBackground || (bg >= 0 && Pal(bg) != ctx.SchemeBackground))
                    f.Foreground = Pal(fg);
                else
                    f.Foreground = IsDarkPaletteColor(ctx.SchemeBackground) ? Pal(0) : Pal(1);
            }
            if (bg >= 0)
                f.Background = Pal(bg);
        }
    }
    return f;
}

namespace {

bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Calls emit(start, length, attributes) for the UTF-16 unit runs of `text`: each character takes
// the attributes at its first byte, once per unit; neighbouring runs with equal attributes are one.
template <typename Emit>
void ForEachUtf16Run(std::string_view text, const TLineAttributes& perByte, Emit&& emit) {
    const auto& runs = perByte.Runs();
    const size_t end = std::min(text.size(), perByte.Size());
    size_t r = 0, i = 0, unit = 0;
    size_t outStart = 0, outLength = 0;
    const TCharAttributes* outAttributes = nullptr;
    while (i < end) {
        // A character that began in an earlier run may have covered whole runs.
        while (runs[r].Start + runs[r].Length <= i)
            ++r;
        const TCharAttributes& a = runs[r].Attributes;
        const size_t runEnd = std::min(end, runs[r].Start + runs[r].Length);
        size_t units = 0;
        while (i < runEnd) {
            if (static_cast<unsigned char>(text[i]) < 0x80) {
                ++i;
                ++units;
                continue;
            }
            const TUtf8Char c = Utf8At(text, i);
            // Two bytes of "é" make one unit, four bytes of an emoji two; an invalid sequence
            // counts as one. The step may pass runEnd, so a character split between runs keeps the
            // attributes of its first byte.
            units += c.Valid && c.CodePoint > 0xFFFF ? 2 : 1;
            i += c.Bytes;
        }
        if (outAttributes && *outAttributes == a) {
            outLength += units;
        } else {
            if (outAttributes)
                emit(outStart, outLength, *outAttributes);
            // Points into perByte, which must stay unchanged until the last emit.
            outAttributes = &a;
            outStart = unit;
            outLength = units;
        }
        unit += units;
    }
    if (outAttributes)
        emit(outStart, outLength, *outAttributes);
}

// Collects neighbouring runs of equal formats and sets those that differ from the inserted one.
class TFormatSetter {
public:
    TFormatSetter(IOutputView& view, int lineStart, const TRenderContext& ctx)
        : m_view(view), m_lineStart(lineStart), m_ctx(ctx), m_inserted(InsertedFormat(ctx)),
          m_format(m_inserted) {}
    void Add(size_t start, size_t length, const TCharAttributes& a) {
        const TCharFormat f = FormatOfAttributes(a, m_ctx);
        // Only the formats are compared, not the positions, so runs must arrive in order and
        // without gaps.
        if (m_length > 0 && f == m_format) {
            m_length += length;
            return;
        }
        Flush();
        m_format = f;
        m_start = start;
        m_length = length;
    }
    void Flush() {
        // Text in the inserted format already looks right, so a line without codes costs no call
        // to the view.
        if (m_length > 0 && !(m_format == m_inserted))
            m_view.FormatRange(m_lineStart + static_cast<int>(m_start), static_cast<int>(m_length), m_format);
        m_length = 0;
    }

private:
    IOutputView& m_view;
    const int m_lineStart;
    const TRenderContext& m_ctx;
    const TCharFormat m_inserted;
    TCharFormat m_format;
    size_t m_start = 0;
    size_t m_length = 0;
};

} // namespace

TLineAttributes AttributesPerUtf16Unit(std::string_view text, const TLineAttributes& perByte) {
    TLineAttributes out;
    ForEachUtf16Run(text, perByte,
                    [&out](size_t, size_t length, const TCharAttributes& a) { out.Append(length, a); });
    return out;
}

void RenderAttributes(IOutputView& view, int lineStart, const TLineAttributes& attributes,
                      const TRenderContext& ctx, std::string_view text) {
    TFormatSetter setter(view, lineStart, ctx);
    // In pure ASCII each byte is one unit, so the byte runs fit either way of counting.
    if (view.CountsUtf16Units() && !IsAscii(text)) {
        ForEachUtf16Run(text, attributes, [&setter](size_t start, size_t length, const TCharAttributes& a) {
            setter.Add(start, length, a);
        });
    } else {
        for (const TAttributeRun& run : attributes.Runs())
            setter.Add(run.Start, run.Length, run.Attributes);
    }
    // The last range is still held back in the setter and would be lost without this.
    setter.Flush();
}
