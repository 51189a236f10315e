// The eight wire tables are checked code by code against glibc's iconv, which knows the published
// code pages independently of our tables; the codes the tables leave alone or replace are listed here.
#include "config/charset.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <map>
#include <optional>
#include <set>
#include <string>

namespace {

// One byte through iconv; nullopt when the target page has no single byte for it.
std::optional<unsigned char> IconvByte(const char* from, const char* to, unsigned char b) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    char in[1] = {static_cast<char>(b)};
    char out[8];
    char* ip = in;
    char* op = out;
    size_t il = 1, ol = sizeof out;
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || op - out != 1)
        return std::nullopt;
    return static_cast<unsigned char>(out[0]);
}

std::set<int> Codes(std::initializer_list<std::pair<int, int>> spans) {
    std::set<int> s;
    for (auto [a, b] : spans)
        for (int i = a; i <= b; ++i)
            s.insert(i);
    return s;
}

struct TableRule {
    int table;
    const char* from; // iconv names
    const char* to;
    std::set<int> mapped; // codes converted as the code pages say; all others unchanged unless replaced
};

const std::map<int, int>& Cp866Replacements() {
    static const std::map<int, int> r = [] {
        std::map<int, int> m;
        auto put = [&m](std::initializer_list<int> from, int to) {
            for (int f : from)
                m[f] = to;
        };
        put({0x80, 0x81, 0x83, 0x88, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x98,
             0x9A, 0x9C, 0x9D, 0x9E, 0x9F, 0xA3, 0xA5, 0xB4, 0xBC, 0xBD, 0xBE},
            0x3F);
        put({0x82, 0x91, 0x92}, 0x27);
        put({0x84, 0x93, 0x94}, 0x22);
        put({0x85}, 0x3A);
        put({0x86}, 0xC5);
        put({0x87}, 0xD8);
        put({0x89}, 0x25);
        put({0x8B, 0xAB}, 0x3C);
        put({0x9B, 0xBB}, 0x3E);
        put({0x95}, 0x07);
        put({0x96, 0x97, 0xAD}, 0x2D);
        put({0x99}, 0x54);
        put({0xA6}, 0xB3);
        put({0xA7}, 0x15);
        put({0xA9}, 0x63);
        put({0xAC}, 0xBF);
        put({0xAE}, 0x52);
        put({0xB1}, 0x2B);
        put({0xB2}, 0x49);
        put({0xB3}, 0x69);
        put({0xB5}, 0xE7);
        put({0xB6}, 0x14);
        return m;
    }();
    return r;
}

std::vector<TableRule> Rules() {
    return {
        {1, "CP866", "CP1251", Codes({{0x00, 0xAF}, {0xE0, 0xEF}})},
        {2, "KOI8-R", "CP1251", Codes({{0x00, 0x7F}, {0xC0, 0xFF}})},
        {3, "MACCYRILLIC", "CP1251",
         Codes({{0x00, 0x9F}, {0xA9, 0xA9}, {0xB1, 0xB1}, {0xB5, 0xB5}, {0xDF, 0xFE}})},
        {4, "ISO-8859-5", "CP1251", Codes({{0x00, 0x7F}, {0xA0, 0xA0}, {0xAD, 0xAD}, {0xB0, 0xEF}})},
        {5, "CP1251", "CP866",
         Codes({{0x00, 0x7F},
                {0xA0, 0xA2},
                {0xA4, 0xA4},
                {0xA8, 0xA8},
                {0xAA, 0xAA},
                {0xAF, 0xB0},
                {0xB7, 0xBA},
                {0xBF, 0xFF}})},
        {6, "CP1251", "KOI8-R", Codes({{0x00, 0x7F}, {0xC0, 0xFF}})},
        {7, "CP1251", "MACCYRILLIC",
         Codes({{0x00, 0x7F}, {0xA9, 0xA9}, {0xB1, 0xB1}, {0xB5, 0xB5}, {0xC0, 0xFF}})},
        {8, "CP1251", "ISO-8859-5", Codes({{0x00, 0x7F}, {0xA0, 0xA0}, {0xAD, 0xAD}, {0xC0, 0xFF}})},
    };
}

class CharsetTableTest : public testing::TestWithParam<TableRule> {};

TEST_P(CharsetTableTest, EveryCodeFollowsItsRule) {
    const TableRule& rule = GetParam();
    const auto& table = CharsetTable(rule.table);
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(testing::Message() << "table " << rule.table << " code " << std::hex << b);
        int expected;
        if (rule.mapped.count(b)) {
            auto viaIconv = IconvByte(rule.from, rule.to, static_cast<unsigned char>(b));
            ASSERT_TRUE(viaIconv.has_value());
            expected = *viaIconv;
        } else if (rule.table == 5) {
            ASSERT_TRUE(Cp866Replacements().count(b)) << "code neither mapped nor replaced";
            expected = Cp866Replacements().at(b);
        } else {
            expected = b;
        }
        EXPECT_EQ(table[b], expected);
        // A table is applied byte by byte, NUL included, and keeps the length.
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(ConvertCharset(one, rule.table), std::string(1, static_cast<char>(expected)));
    }
}

INSTANTIATE_TEST_SUITE_P(AllTables, CharsetTableTest, testing::ValuesIn(Rules()),
                         [](const testing::TestParamInfo<TableRule>& i) {
                             return "Table" + std::to_string(i.param.table);
                         });

// Every Cyrillic letter of Windows-1251 (C0..FF) goes out and comes back through each table pair.
TEST(Charset, CyrillicLettersRoundTripThroughEveryWireTable) {
    std::string letters;
    for (int b = 0xC0; b <= 0xFF; ++b)
        letters.push_back(static_cast<char>(b));
    std::string text = "Hi " + letters +
                       " #chan\x01\x03"
                       "04";
    for (int enc = 1; enc <= 5; ++enc) {
        SCOPED_TRACE(enc);
        std::string wire = EncodeOutgoingLine(text, enc);
        EXPECT_NE(wire, text);
        EXPECT_EQ(DecodeIncomingLine(wire, enc), text);
    }
}

TEST(Charset, NamedCases) {
    // KOI8-R "privet" arrives as Windows-1251; KOI8-R yo (A3) stays A3.
    EXPECT_EQ(DecodeIncomingLine("\xD0\xD2\xC9\xD7\xC5\xD4", 2), "\xEF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_EQ(DecodeIncomingLine("\xA3", 2), "\xA3");
    // CP866 Yo (F0) arrives as F0; a typed Windows-1251 Yo (A8) is sent as F0.
    EXPECT_EQ(DecodeIncomingLine("\xF0", 1), "\xF0");
    EXPECT_EQ(EncodeOutgoingLine("\xA8", 1), "\xF0");
    // Ellipsis and em dash sent as CP866.
    EXPECT_EQ(EncodeOutgoingLine("wait\x85 \x97 ok", 1), "wait: - ok");
    // Encoding 0 and unknown values change nothing either way.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    for (int enc : {0, 6, -1}) {
        EXPECT_EQ(DecodeIncomingLine(all, enc), all);
        EXPECT_EQ(EncodeOutgoingLine(all, enc), all);
    }
    EXPECT_EQ(ConvertCharset(all, 9), all);
}

struct Utf8Case {
    const char* name;
    std::string in;
    std::string out;
};

TEST(Charset, Utf8ToCp1251WholeLineRule) {
    const std::vector<Utf8Case> cases = {
        {"cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 all", "\xCF\xF0\xE8\xE2\xE5\xF2 all"},
        {"yo and em dash", "\xD0\x81\xE2\x80\x94", "\xA8\x97"},
        {"no place in the code page",
         "a\xE4\xB8\xAD"
         "b",
         "a?b"},
        {"1251 line stays", "\xCF\xF0\xE8\xE2\xE5\xF2", "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {"emoji stays", "hi \xF0\x9F\x98\x80 \xD0\x9F", "hi \xF0\x9F\x98\x80 \xD0\x9F"},
        {"emoji at end stays", "\xD0\x9F\xF0\x9F\x98\x80", "\xD0\x9F\xF0\x9F\x98\x80"},
        {"cut off two-byte", "\xD0\x9F\xD0", "\xD0\x9F\xD0"},
        {"cut off three-byte", "\xD0\x9F\xE2\x80", "\xD0\x9F\xE2\x80"},
        {"bad continuation", "\xD0\x9F\xD0\x41", "\xD0\x9F\xD0\x41"},
        {"stray continuation", "\xD0\x9F\x80", "\xD0\x9F\x80"},
        {"overlong slash", "\xD0\x9F\xC0\xAF", "\xD0\x9F\xC0\xAF"},
        {"overlong CR in three bytes", "\xD0\x9F\xE0\x80\x8D", "\xD0\x9F\xE0\x80\x8D"},
        {"surrogate", "\xD0\x9F\xED\xA0\x80", "\xD0\x9F\xED\xA0\x80"},
        {"ascii only", "PRIVMSG #a :hi", "PRIVMSG #a :hi"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeIncomingLine(c.in, 5), c.out) << c.name;
    }
}

TEST(Charset, Cp1251ToUtf8AndBack) {
    EXPECT_EQ(EncodeOutgoingLine("", 5), "");
    EXPECT_EQ(EncodeOutgoingLine("\xCF\xF0\xE8 x", 5), "\xD0\x9F\xD1\x80\xD0\xB8 x");
    EXPECT_EQ(EncodeOutgoingLine("\x88\xB9", 5), "\xE2\x82\xAC\xE2\x84\x96"); // euro, numero
    // Every byte of Windows-1251 survives the trip through UTF-8.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(DecodeIncomingLine(EncodeOutgoingLine(all, 5), 5), all);
}

} // namespace
