#pragma once
// The 16 fixed colours of the IRC colour codes and the colour of a scheme slot.
#include "config/settings.h"
#include "display/output_view.h"

// Palette entry 0..15; anything else gives black.
TRgb PaletteColor(int index);
// The palette colour of a slot of the scheme: the slot's text read as a decimal number; a text that
// is not a number, or a negative number, gives black.
TRgb ColorOf(const TColorIdx& scheme, int slot);
