#include "display/palette.h"

#include "config/text_util.h"

namespace {
constexpr TRgb kPalette[16] = {0xFFFFFF, 0x000000, 0x000080, 0x008000, 0xFF0000, 0x800000, 0x800080, 0xFF7F00,
                               0xFFFF00, 0x00FF00, 0x008080, 0x00FFFF, 0x0000FF, 0xFF00FF, 0x606060, 0xC0C0C0};
} // namespace

TRgb PaletteColor(int index) { return index >= 0 && index < 16 ? kPalette[index] : 0x000000; }

TRgb ColorOf(const TColorIdx& scheme, int slot) {
    if (slot < 0 || slot >= static_cast<int>(scheme.size()))
        return 0x000000;
    int n = -1;
    const std::string& text = scheme[static_cast<size_t>(slot)];
    if (text.empty() || !TryStrToInt(text, n))
        return 0x000000;
    return PaletteColor(n);
}
