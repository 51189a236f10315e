#pragma once
// The 16 colours of the IRC colour codes and the lookup of a colour-scheme slot.
#include "config/settings.h"
#include "display/output_view.h"

#include <array>
#include <string_view>

inline constexpr std::array<TRgb, 16> kPalette = {
    0xFFFFFF, // 0 white
    0x000000, // 1 black
    0x000080, // 2 navy
    0x008000, // 3 green
    0xFF0000, // 4 red
    0x800000, // 5 maroon
    0x800080, // 6 purple
    0xFF7F00, // 7 orange
    0xFFFF00, // 8 yellow
    0x00FF00, // 9 lime
    0x008080, // 10 teal
    0x00FFFF, // 11 cyan
    0x0000FF, // 12 blue
    0xFF00FF, // 13 fuchsia
    0x606060, // 14 dark grey
    0xC0C0C0, // 15 silver
};

inline bool IsPaletteIndex(int index) {
    return index >= 0 && index < static_cast<int>(kPalette.size());
}

// Palette entry 0..15; anything else gives black.
inline TRgb PaletteColor(int index) {
    return IsPaletteIndex(index) ? kPalette[static_cast<size_t>(index)] : kPalette[1];
}

// A slot text read as a palette number: "04" -> red. Not a number, negative or past the palette
// gives black, so a damaged scheme never indexes outside the table.
TRgb PaletteColorOfText(std::string_view slotText);

// The palette colour of slot `slot` of the scheme.
TRgb ColorOf(const TColorIdx& scheme, int slot);
