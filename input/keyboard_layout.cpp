#include "input/keyboard_layout.h"

#include <array>
#include <cstring>

namespace {

// One physical key per position: what it gives in the US layout and in the Russian layout.
constexpr char kLatinSide[] = "qwertyuiop[]asdfghjkl;'zxcvbnm,./QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>?@#$^&";
constexpr char kCyrillicSide[] = "\xE9\xF6\xF3\xEA\xE5\xED\xE3\xF8\xF9\xE7\xF5\xFA" // й ц у к е н г ш щ з х ъ
                                 "\xF4\xFB\xE2\xE0\xEF\xF0\xEE\xEB\xE4\xE6\xFD" // ф ы в а п р о л д ж э
                                 "\xFF\xF7\xF1\xEC\xE8\xF2\xFC\xE1\xFE\x2E" // я ч с м и т ь б ю .
                                 "\xC9\xD6\xD3\xCA\xC5\xCD\xC3\xD8\xD9\xC7\xD5\xDA" // Й ... Ъ
                                 "\xD4\xDB\xC2\xC0\xCF\xD0\xCE\xCB\xC4\xC6\xDD"     // Ф ... Э
                                 "\xDF\xD7\xD1\xCC\xC8\xD2\xDC\xC1\xDE\x2C"         // Я ... Ю ,
                                 "\x22\xB9\x3B\x3A\x3F";                            // " № ; : ?
constexpr size_t kPairs = sizeof(kLatinSide) - 1;
static_assert(kPairs == 71 && sizeof(kCyrillicSide) - 1 == 71);

using Map = std::array<unsigned char, 256>;

Map BuildMap(const char* from, const char* to) {
    Map m{};
    for (int i = 0; i < 256; ++i)
        m[i] = static_cast<unsigned char>(i);
    for (size_t i = 0; i < kPairs; ++i)
        m[static_cast<unsigned char>(from[i])] = static_cast<unsigned char>(to[i]);
    return m;
}

} // namespace

std::string ConvertKeyboardLayout(const std::string& text) {
    static const Map toCyrillic = BuildMap(kLatinSide, kCyrillicSide);
    static const Map toLatin = BuildMap(kCyrillicSide, kLatinSide);
    size_t ascii = 0;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x80)
            ++ascii;
    const Map& m = ascii >= text.size() / 2 ? toCyrillic : toLatin;
    std::string out = text;
    for (char& c : out)
        c = static_cast<char>(m[static_cast<unsigned char>(c)]);
    return out;
}
