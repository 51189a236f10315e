#include "text/text_util.h"
#include "text/utf8.h"

#include <gtest/gtest.h>
#include <random>

namespace {

TEST(TextCase, UpperAndLowerCaseAreUnicode) {
    struct {
        std::string lower, upper;
    } cases[] = {
        {"abc xyz", "ABC XYZ"},
        {"\xC3\xA4\xC3\xB6\xC3\xBC", "\xC3\x84\xC3\x96\xC3\x9C"}, // äöü / ÄÖÜ
        {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD1\x91",
         "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2 \xD0\x81"},          // привет ё
        {"\xCF\x83", "\xCE\xA3"},                                               // σ / Σ
        {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},                               // Deseret, four bytes
        {"1_#\xE2\x9C\x93\xF0\x9F\x98\x80", "1_#\xE2\x9C\x93\xF0\x9F\x98\x80"}, // no case at all
    };
    for (auto& c : cases) {
        EXPECT_EQ(UpperCase(c.lower), c.upper) << c.lower;
        EXPECT_EQ(LowerCase(c.upper), c.lower) << c.upper;
        EXPECT_TRUE(SameText(c.lower, c.upper)) << c.lower;
    }
    EXPECT_EQ(UpperCase("\xCF\x82"), "\xCE\xA3"); // final sigma upper-cases to Σ as well
    EXPECT_EQ(UpperCase("stra\xC3\x9F"
                        "e"),
              "STRA\xC3\x9F"
              "E"); // ß has no one-character capital
}

TEST(TextCase, SameTextFoldsCase) {
    struct {
        std::string a, b;
        bool same;
    } cases[] = {
        {"Bob", "bOB", true},
        {"\xC3\x84rger", "\xC3\xA4RGER", true},                                         // Ärger
        {"\xCE\xA3\xCE\xA3", "\xCF\x83\xCF\x82", true},                                 // ΣΣ / σς
        {"\xD0\x92\xD0\xB0\xD1\x81\xD1\x8F", "\xD0\xB2\xD0\x90\xD0\xA1\xD0\xAF", true}, // Вася / вАСЯ
        {"\xE2\x84\xAA", "k", true}, // Kelvin sign folds to k
        {"\xC5\xBF", "S", true},     // long s folds to s
        {"bob", "bobby", false},
        {"user12", "USER13", false},
        {"Bob1", "bOB1", true},
        {"OK", "o\xE2\x84\xAA", true}, // ends in K and in the Kelvin sign
        {"a[", "A{", false},
        {"[a]", "{a}", false},
        {"\xE0", "\xC0", false}, // bytes that are not UTF-8 compare as they are
        {"\xE0", "\xE0", true},
        {"", "", true},
    };
    for (auto& c : cases)
        EXPECT_EQ(SameText(c.a, c.b), c.same) << c.a << " / " << c.b;
}

// Callers search the upper-cased text and cut the original at the same offsets.
TEST(TextCase, CaseChangesKeepEveryByteInPlace) {
    const std::string special[] = {"\xC4\xB1",     "\xC5\xBF", "\xC8\xBA",
                                   "\xE2\xB1\xA5", "\xC9\x90", "\xE1\xBA\x9E"};
    for (const auto& s : special) {
        EXPECT_EQ(UpperCase(s).size(), s.size()) << s;
        EXPECT_EQ(LowerCase(s).size(), s.size()) << s;
    }
    std::mt19937 rng(12);
    for (int i = 0; i < 2000; ++i) {
        std::string t;
        for (int k = 0; k < 12; ++k) {
            std::uniform_int_distribution<int> pick(0, 3);
            const int kind = pick(rng);
            char32_t cp = kind == 0   ? std::uniform_int_distribution<char32_t>(0x20, 0x7E)(rng)
                          : kind == 1 ? std::uniform_int_distribution<char32_t>(0x80, 0x7FF)(rng)
                          : kind == 2 ? std::uniform_int_distribution<char32_t>(0x800, 0xD7FF)(rng)
                                      : std::uniform_int_distribution<char32_t>(0x10000, 0x1FFFF)(rng);
            Utf8Append(t, cp);
        }
        const std::string up = UpperCase(t), low = LowerCase(t);
        ASSERT_EQ(up.size(), t.size()) << t;
        ASSERT_EQ(low.size(), t.size()) << t;
        EXPECT_EQ(Utf8Length(up), Utf8Length(t));
        EXPECT_TRUE(IsValidUtf8(up));
        EXPECT_TRUE(SameText(t, up)) << t;
        EXPECT_TRUE(SameText(t, low)) << t;
    }
}

TEST(TextCase, UpperCharTouchesAsciiLettersOnly) {
    EXPECT_EQ(UpperChar('o'), 'O');
    EXPECT_EQ(UpperChar('{'), '{');
    EXPECT_EQ(UpperChar(0xE0), 0xE0);
}

} // namespace
