#pragma once

// The style part of a font: stored as "[BIUS]" text in the settings file.
struct TFontStyle {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    bool operator==(const TFontStyle&) const = default;
};
