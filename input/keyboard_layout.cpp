/*
 * Swaps text between the two layouts through a pair of strings in which equal indexes mean the
 * same key. Each direction has its own map, built on first use and kept. ConvertKeyboardLayout
 * makes two passes: the first counts ASCII characters to pick one direction for the whole text,
 * the second replaces what the chosen map knows and copies the rest, digits and invalid bytes
 * included.
 */
#include "input/keyboard_layout.h"

#include "text/utf8.h"

#include <string_view>
#include <unordered_map>

namespace {

// One physical key per position: what it gives in the US layout and in the Russian layout.
constexpr std::string_view kLatinSide =
    "qwertyuiop[]asdfghjkl;'zxcvbnm,./QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>?@#$^&";
constexpr std::u32string_view kCyrillicSide = U"йцукенгшщзхъфывапролджэячсмитьбю."
                                              U"ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ,"
                                              U"\"№;:?";
// The maps pair the strings by index, so a key added to one side needs its partner at the same
// place in the other.
static_assert(kLatinSide.size() == 71 && kCyrillicSide.size() == 71);

using TMap = std::unordered_map<char32_t, char32_t>;

const TMap& ToCyrillic() {
    static const TMap m = [] {
        TMap t;
        for (size_t i = 0; i < kLatinSide.size(); ++i)
            t.emplace(static_cast<unsigned char>(kLatinSide[i]), kCyrillicSide[i]);
        return t;
    }();
    return m;
}

const TMap& ToLatin() {
    static const TMap m = [] {
        TMap t;
        for (size_t i = 0; i < kLatinSide.size(); ++i)
            t.emplace(kCyrillicSide[i], static_cast<unsigned char>(kLatinSide[i]));
        return t;
    }();
    return m;
}

} // namespace

std::string ConvertKeyboardLayout(const std::string& text) {
    size_t ascii = 0, count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        TUtf8Char c = Utf8At(text, i);
        if (c.Valid && c.CodePoint < 0x80)
            ++ascii;
        i += c.Bytes;
    }
    // Blanks and digits count as ASCII. "ab привет" has 3 of 9, below 9 / 2 = 4, so it goes to
    // Latin and its "ab " stays.
    const TMap& m = ascii >= count / 2 ? ToCyrillic() : ToLatin();
    std::string out;
    out.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size();) {
        TUtf8Char c = Utf8At(text, i);
        auto it = c.Valid ? m.find(c.CodePoint) : m.end();
        if (it != m.end())
            Utf8Append(out, it->second);
        else
            out.append(text, i, c.Bytes);
        i += c.Bytes;
    }
    return out;
}
