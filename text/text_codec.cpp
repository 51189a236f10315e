/*
 * Converts between UTF-8 strings, Qt strings and Windows-1251 bytes. Text of unknown encoding is
 * first checked as a whole for well-formed UTF-8: if it passes it is copied unchanged, otherwise
 * each byte is mapped to its character and encoded again as UTF-8. File text takes the same path
 * once its byte-order mark is cut off. The functions share only a constant table, so they can be
 * called in any order.
 */
#include "text/text_codec.h"

#include <array>

namespace {

// Windows-1251, bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

bool IsContinuation(unsigned char c) {
    // Continuation bytes have the bit form 10xxxxxx, that is 0x80 to 0xBF.
    return (c & 0xC0) == 0x80;
}

} // namespace

QString ToQt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQt(const QString& text) {
    QByteArray bytes = text.toUtf8();
    // The explicit length keeps embedded NUL characters.
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

char16_t Cp1251ToUnicode(unsigned char b) {
    return b < 0x80 ? char16_t(b) : kHigh[b - 0x80];
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // U+041F gives 0xC0 | 0x10 = 0xD0, then 0x80 | 0x1F = 0x9F.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool IsWellFormedUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        // ASCII runs are the common case: step over them eight bytes at a time.
        while (i + 8 <= n) {
            unsigned long long w = 0;
            for (int k = 0; k < 8; ++k)
                w |= static_cast<unsigned long long>(p[i + k]) << (8 * k);
            // The mask holds the top bit of each of the eight bytes, so a non-zero result means
            // that at least one is not ASCII.
            if (w & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        // The text may end exactly with an eight-byte block; p[i] would then lie behind it.
        if (i >= n)
            break;
        unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        // 0xC0 and 0xC1 are left out because they could only begin overlong forms.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0; // overlong
            else if (c == 0xED)
                hi = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90; // overlong
            else if (c == 0xF4)
                hi = 0x8F; // above U+10FFFF
        } else {
            return false;
        }
        // The length is tested first, so that the reads of the second and later bytes stay inside
        // the text.
        if (i + len > n || p[i + 1] < lo || p[i + 1] > hi)
            return false;
        for (size_t k = 2; k < len; ++k)
            if (!IsContinuation(p[i + k]))
                return false;
        i += len;
    }
    return true;
}

std::string Cp1251TextToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    // The loop variable is unsigned, so bytes from 0x80 up do not turn negative before the table
    // lookup.
    for (unsigned char b : bytes)
        AppendUtf8(out, Cp1251ToUnicode(b));
    return out;
}

std::string FileTextToUtf8(std::string_view bytes) {
    // The mark is itself well-formed UTF-8 and would otherwise stay in the result.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    return Utf8OrCp1251(bytes);
}

std::string Utf8OrCp1251(std::string_view bytes) {
    // One bad byte changes the reading of the whole text. A lone 0xCF lacks its second byte, so it
    // is read as Windows-1251 and becomes D0 9F.
    if (IsWellFormedUtf8(bytes))
        return std::string(bytes);
    return Cp1251TextToUtf8(bytes);
}
