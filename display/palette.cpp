/*
 * Turns the slot texts of a colour scheme into palette colours, with black as the fallback.
 */
#include "display/palette.h"

TRgb PaletteColorOfText(std::string_view slotText) {
    int value = -1;
    for (char c : slotText)
        if (c < '0' || c > '9')
            return kPalette[1];
    // Nine digits at most keep the sum below within an int: 999999999 still fits.
    if (slotText.empty() || slotText.size() > 9)
        return kPalette[1];
    value = 0;
    for (char c : slotText)
        value = value * 10 + (c - '0');
    return IsPaletteIndex(value) ? kPalette[static_cast<size_t>(value)] : kPalette[1];
}

TRgb ColorOf(const TColorIdx& scheme, int slot) {
    if (slot < 0 || slot >= static_cast<int>(scheme.size()))
        return kPalette[1];
    return PaletteColorOfText(scheme[static_cast<size_t>(slot)]);
}
