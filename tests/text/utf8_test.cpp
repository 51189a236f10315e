/*
 * Pins down how the UTF-8 helpers read, write, count, locate and cut text. Expected values come
 * from hand-written byte sequences, from Qt's conversions of the same text, and from the helpers
 * checked against each other. Reading comes first because the rest builds on it: what the appender
 * writes must read back, and what the cutters return must still validate. Input that is not UTF-8
 * is part of the contract as well: a byte that starts no valid character counts as one character
 * of one byte.
 */
#include "text/utf8.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>

namespace {

// One character each of one, two, three and four bytes.
const std::string kChars[] = {"a", "\xC3\xA4" /* ä */, "\xE2\x9C\x93" /* ✓ */, "\xF0\x9F\x98\x80" /* 😀 */};

TEST(Utf8, ReadsWellFormedCharactersAndRefusesTheRest) {
    struct {
        std::string bytes;
        // For a refused sequence this is the bare value of its first byte and length is 1, so a
        // reader can step over that byte and try again at the next one.
        char32_t cp;
        size_t length;
        bool valid;
    } cases[] = {
        {"a", U'a', 1, true},
        {"\xC3\xA4", U'ä', 2, true},
        {"\xD0\xB6", U'ж', 2, true},
        {"\xE2\x9C\x93", U'✓', 3, true},
        {"\xF0\x9F\x98\x80", U'😀', 4, true},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
        {"\x80", 0x80, 1, false},             // a continuation byte alone
        {"\xC0\x80", 0xC0, 1, false},         // overlong NUL
        {"\xE0\x80\xAF", 0xE0, 1, false},     // overlong '/'
        {"\xED\xA0\x80", 0xED, 1, false},     // a surrogate
        {"\xF4\x90\x80\x80", 0xF4, 1, false}, // above U+10FFFF
        {"\xE2\x9C", 0xE2, 1, false},         // cut short
        {"\xE2"
         "a\x93",
         0xE2, 1, false}, // a continuation missing
        {"\xFF", 0xFF, 1, false},
        {"\xE0", 0xE0, 1, false}, // Windows-1251 "а"
    };
    for (auto& c : cases) {
        TUtf8Char ch = Utf8At(c.bytes, 0);
        EXPECT_EQ(ch.CodePoint, c.cp) << c.bytes;
        EXPECT_EQ(ch.Bytes, c.length) << c.bytes;
        EXPECT_EQ(ch.Valid, c.valid) << c.bytes;
        // Utf8At judges the one character at an offset, IsValidUtf8 the whole string. Each valid
        // case holds exactly one character, so here the two must agree.
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid && ch.Bytes == c.bytes.size()) << c.bytes;
    }
}

TEST(Utf8, AppendWritesWhatUtf8AtReadsBack) {
    // The values sit on both sides of each change in encoded length: 0x7F is the last of one byte
    // and 0x80 the first of two, then 0x7FF and 0x800, 0xFFFF and 0x10000, up to the last code
    // point.
    for (char32_t cp : {U'\x01', U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xFFFF', U'\x10000', U'\x10FFFF'}) {
        std::string s;
        Utf8Append(s, cp);
        TUtf8Char ch = Utf8At(s, 0);
        EXPECT_TRUE(ch.Valid);
        EXPECT_EQ(ch.CodePoint, cp);
        EXPECT_EQ(ch.Bytes, s.size());
    }
    std::string s;
    Utf8Append(s, 0xD800);
    Utf8Append(s, 0x110000);
    // A surrogate and a value above 0x10FFFF have no UTF-8 form. Each is written as U+FFFD, the
    // bytes EF BF BD, so the string stays valid.
    EXPECT_EQ(s, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8, CountsAndPositionsAgreeWithQt) {
    const std::string texts[] = {
        "",
        "plain",
        "Gr\xC3\xBC\xC3\x9F"
        "e",
        "h\xC3\xA9llo \xE2\x80\x94 \xE2\x9C\x93 \xD0\xBF\xD1\x80\xD0\xB8",
        "#\xD1\x87\xD0\xB0\xD1\x82\xF0\x9F\x98\x80",
        "\xE4\xBD\xA0\xE5\xA5\xBD\xF0\x9F\x98\x80\xF0\x9F\x98\x80x",
    };
    for (const auto& t : texts) {
        const QString q = QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
        // toUcs4 gives one element per code point while q.size() counts UTF-16 units. The line
        // with the emoji after "#чат" has 5 of the first and 6 of the second.
        EXPECT_EQ(Utf8Length(t), static_cast<size_t>(q.toUcs4().size())) << t;
        EXPECT_EQ(Utf16Length(t), static_cast<size_t>(q.size())) << t;
        // Every UTF-16 position that is not inside a surrogate pair maps to the bytes before it.
        for (qsizetype u = 0; u <= q.size(); ++u) {
            // Here q.left(u) would end in half a pair, which has no UTF-8 form to compare with.
            // The size check comes first because the loop also visits the end position, where
            // there is no unit to look at.
            if (u < q.size() && q[u].isLowSurrogate())
                continue;
            const size_t at = Utf8OffsetOfUtf16(t, static_cast<size_t>(u));
            EXPECT_EQ(t.substr(0, at), q.left(u).toStdString()) << t << " @" << u;
            EXPECT_EQ(Utf16Position(t, at), static_cast<size_t>(u)) << t << " @" << u;
        }
    }
}

TEST(Utf8, PositionsInsideACharacterGoToItsEdges) {
    const std::string t = "a\xF0\x9F\x98\x80"
                          "b";              // a😀b: bytes 0, 1..4, 5; UTF-16 0, 1-2, 3
    EXPECT_EQ(Utf8OffsetOfUtf16(t, 2), 1u); // inside the surrogate pair: the emoji's start
    EXPECT_EQ(Utf8OffsetOfUtf16(t, 9), t.size());
    EXPECT_EQ(Utf16Position(t, 3), 3u); // a byte inside the emoji counts it whole
    // A byte inside a character counts that character as passed: byte 3 lies in the emoji, so "a"
    // and the emoji make 2, the same index as for byte 5, where "b" starts.
    EXPECT_EQ(Utf8CharIndex(t, 3), 2u);
    EXPECT_EQ(Utf8CharIndex(t, 5), 2u);
    EXPECT_EQ(Utf8OffsetOfChar(t, 2), 5u);
    EXPECT_EQ(Utf8OffsetOfChar(t, 7), t.size());
}

TEST(Utf8, BytesThatAreNotUtf8CountOneEach) {
    const std::string t = "\xCF\xF0\xE8\xE2\xE5\xF2"; // Windows-1251 "привет"
    EXPECT_EQ(Utf8Length(t), 6u);
    EXPECT_EQ(Utf16Length(t), 6u);
    // Cuts hand the odd bytes back unchanged; none is replaced by U+FFFD.
    EXPECT_EQ(Utf8Left(t, 2), "\xCF\xF0");
    EXPECT_EQ(Utf8Right(t, 2), "\xE5\xF2");
}

// Every cut of a text made of one kind of character at every length: whole characters only.
TEST(Utf8, NoCutSplitsACharacter) {
    for (const auto& ch : kChars) {
        // The single-byte "x" in front shifts the rest, so for the longer characters the valid cut
        // points are not plain multiples of the character's size.
        std::string t = "x";
        for (int i = 0; i < 6; ++i)
            t += ch;
        const size_t length = Utf8Length(t);
        ASSERT_EQ(length, 7u);
        // Starts at 0 for the empty result and goes one past the length, where the whole text must
        // come back.
        for (size_t n = 0; n <= length + 1; ++n) {
            const std::string left = Utf8Left(t, n), right = Utf8Right(t, n), limited = Utf8Limit(t, n);
            EXPECT_TRUE(IsValidUtf8(left)) << ch << " " << n;
            EXPECT_TRUE(IsValidUtf8(right)) << ch << " " << n;
            EXPECT_EQ(Utf8Length(left), std::min(n, length));
            EXPECT_EQ(Utf8Length(right), std::min(n, length));
            EXPECT_EQ(limited, left);
            EXPECT_EQ(t.compare(0, left.size(), left), 0);
            EXPECT_EQ(t.compare(t.size() - right.size(), right.size(), right), 0);
        }
        for (size_t bytes = 0; bytes <= t.size() + 1; ++bytes) {
            const std::string fit = Utf8FitBytes(t, bytes);
            EXPECT_TRUE(IsValidUtf8(fit)) << ch << " " << bytes;
            EXPECT_LE(fit.size(), bytes);
            // With the emoji and a limit of 8, "x" and one emoji take 5 bytes, and 5 + 4 exceeds
            // 8. The min matters past the end: for "a" the text has 7 bytes, and at a limit of 8
            // the sum 7 + 1 would not exceed 8.
            EXPECT_GT(fit.size() + ch.size(), std::min(bytes, t.size())); // nothing more would fit
        }
    }
}

} // namespace
