#include "display/render_attributes.h"

#include "display/palette.h"
#include "text/utf8.h"

namespace {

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

TLineAttributes AttributesPerUtf16Unit(std::string_view text, const TLineAttributes& perByte) {
    TLineAttributes out;
    out.reserve(perByte.size());
    for (size_t i = 0; i < text.size() && i < perByte.size();) {
        const TUtf8Char c = Utf8At(text, i);
        const size_t units = c.Valid && c.CodePoint > 0xFFFF ? 2 : 1;
        for (size_t u = 0; u < units; ++u)
            out.push_back(perByte[i]);
        i += c.Bytes;
    }
    return out;
}

void RenderAttributes(IOutputView& view, int lineStart, const TLineAttributes& perByte,
                      const TRenderContext& ctx, std::string_view text) {
    bool ascii = true;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    TLineAttributes converted;
    if (!ascii && view.CountsUtf16Units())
        converted = AttributesPerUtf16Unit(text, perByte);
    const TLineAttributes& attributes = ascii || !view.CountsUtf16Units() ? perByte : converted;
    const TCharFormat inserted = InsertedFormat(ctx);
    const int n = static_cast<int>(attributes.size());
    int runStart = 0;
    TCharFormat run = inserted;
    TCharFormat f = inserted;
    for (int k = 0; k <= n; ++k) {
        if (k == n)
            f = inserted;
        else if (k == 0 || !(attributes[static_cast<size_t>(k)] == attributes[static_cast<size_t>(k - 1)]))
            f = FormatOfAttributes(attributes[static_cast<size_t>(k)], ctx);
        if (k < n && f == run)
            continue;
        if (!(run == inserted) && k > runStart)
            view.FormatRange(lineStart + runStart, k - runStart, run);
        run = f;
        runStart = k;
    }
}
