#pragma once
// Paints the attributes recorded by ParseControlCodes onto the line just added to a view.
#include "display/control_codes.h"
#include "display/output_view.h"

#include <string_view>

struct TRenderContext {
    TFontStyle Style;                 // the view's font style
    TRgb SchemeBackground = 0xFFFFFF; // the scheme's background slot
    TRgb SchemeText = 0x000000;       // the scheme's Text slot
    TRgb Base = 0x000000;             // the line's own colour, as inserted
};

// The format the line was inserted with: base colour, the view's background, the view's style.
TCharFormat InsertedFormat(const TRenderContext& ctx);

// The format one character ends up with.
TCharFormat FormatOfAttributes(const TCharAttributes& a, const TRenderContext& ctx);

// Formats the positions from lineStart on as the attribute runs say. Neighbouring runs of equal
// formats are set in one call and positions that keep the inserted format are not touched, so the
// cost is proportional to the line's runs, never to what the view already holds. `text` is the
// line the attributes belong to (positions count its bytes): for a view that counts UTF-16 units,
// each character then takes the attributes of its first byte, once per unit.
void RenderAttributes(IOutputView& view, int lineStart, const TLineAttributes& attributes,
                      const TRenderContext& ctx, std::string_view text = {});
// Attributes over the bytes of `text` as attributes over its UTF-16 units (the line break's
// position is not among them).
TLineAttributes AttributesPerUtf16Unit(std::string_view text, const TLineAttributes& perByte);
