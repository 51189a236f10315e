#include "text/text_util.h"

#include "text/text_codec.h"

#include <QString>
#include <array>
#include <charconv>

namespace {

struct CaseTables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
};

// Built once from Qt's Unicode case mapping, restricted to pairs that stay inside the code page.
const CaseTables& caseTables() {
    static const CaseTables t = [] {
        CaseTables c;
        for (int b = 0; b < 256; ++b) {
            c.upper[b] = static_cast<unsigned char>(b);
            c.lower[b] = static_cast<unsigned char>(b);
        }
        for (int b = 0; b < 256; ++b) {
            std::string one(1, static_cast<char>(b));
            QString q = ToQt(one);
            std::string up = FromQt(q.toUpper());
            std::string low = FromQt(q.toLower());
            if (up.size() == 1 && up[0] != '?' && ToQt(up).toLower() == q)
                c.upper[b] = static_cast<unsigned char>(up[0]);
            if (low.size() == 1 && low[0] != '?' && ToQt(low).toUpper() == q)
                c.lower[b] = static_cast<unsigned char>(low[0]);
        }
        return c;
    }();
    return t;
}

bool isTrimmed(unsigned char c) {
    return c <= 32;
}

} // namespace

std::string Trim(std::string_view s) {
    return TrimRight(TrimLeft(s));
}

std::string TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isTrimmed(static_cast<unsigned char>(s[i])))
        ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && isTrimmed(static_cast<unsigned char>(s[n - 1])))
        --n;
    return std::string(s.substr(0, n));
}

unsigned char UpperChar(unsigned char c) {
    return caseTables().upper[c];
}

std::string UpperCase(std::string_view s) {
    const auto& t = caseTables();
    std::string out(s);
    for (auto& ch : out)
        ch = static_cast<char>(t.upper[static_cast<unsigned char>(ch)]);
    return out;
}

std::string LowerCase(std::string_view s) {
    const auto& t = caseTables();
    std::string out(s);
    for (auto& ch : out)
        ch = static_cast<char>(t.lower[static_cast<unsigned char>(ch)]);
    return out;
}

std::string AsciiUpper(std::string_view s) {
    std::string out(s);
    for (auto& ch : out)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 32);
    return out;
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    const auto& t = caseTables();
    for (size_t i = 0; i < a.size(); ++i)
        if (t.upper[static_cast<unsigned char>(a[i])] != t.upper[static_cast<unsigned char>(b[i])])
            return false;
    return true;
}

bool TryStrToInt(std::string_view s, int& value) {
    if (s.empty())
        return false;
    bool negative = false;
    size_t i = 0;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        i = 1;
    }
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size())
        return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * base + d;
        if (v > 0xFFFFFFFFLL)
            return false;
    }
    if (base == 10) {
        if (negative ? v > 2147483648LL : v > 2147483647LL)
            return false;
        value = static_cast<int>(negative ? -v : v);
    } else {
        // Hexadecimal literals cover the whole 32-bit range, as colour values need.
        auto u = static_cast<unsigned int>(v);
        value = static_cast<int>(negative ? 0u - u : u);
    }
    return true;
}

int StrToIntDef(std::string_view s, int fallback) {
    int v;
    return TryStrToInt(s, v) ? v : fallback;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool StartsWithChannelChar(std::string_view name) {
    return !name.empty() && (name[0] == '#' || name[0] == '&');
}

bool KeepsInFileName(unsigned char c) {
    if ((c >= '0' && c <= '9') || (c >= 65 && c <= 252))
        return true;
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '(':
    case ')':
    case '-':
    case '.':
        return true;
    default:
        return false;
    }
}
