/*
 * Builds the colour code from the settings and puts it before a typed line; a negative colour
 * means none, and without a foreground the background is ignored.
 */
#include "input/line_color.h"

#include "config/settings.h"

// Two digits keep a digit of the text out of the number: colour 3 before "5" gives "035", not
// "35".
std::string ColorNumber(int n) {
    std::string s = std::to_string(n);
    return n >= 0 && n < 10 ? "0" + s : s;
}

std::string LineColorPrefix(const TSettings& settings) {
    if (settings.ForeColor < 0)
        return {};
    std::string p = "\x03" + ColorNumber(settings.ForeColor);
    if (settings.BackColor >= 0)
        p += "," + ColorNumber(settings.BackColor);
    return p;
}

std::string ColoredText(const std::string& text, const TSettings& settings) {
    if (!text.empty() && text[0] == '\x03')
        return text;
    return LineColorPrefix(settings) + text;
}
