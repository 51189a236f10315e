// The eight wire tables are checked code by code against glibc's iconv, which knows the published
// code pages independently of our tables; the codes the tables leave alone or replace are listed here.
// The wire codecs around them, between the client's UTF-8 and each encoding, are checked the same way.
#include "config/charset.h"
#include "text/text_codec.h"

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

// iconv's bytes for a UTF-8 text in a wire code page ("" when iconv cannot convert all of it).
std::string IconvText(const char* to, const std::string& utf8) {
    iconv_t cd = iconv_open(to, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string in = utf8, out(utf8.size() * 4 + 4, '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1))
        return {};
    out.resize(out.size() - ol);
    return out;
}

const char* const kIconvNames[] = {"", "CP866", "KOI8-R", "MACCYRILLIC", "ISO-8859-5", "UTF-8", "CP1251"};

// The 66 Russian letters in UTF-8.
std::string RussianLetters() {
    return "\xD0\x81\xD1\x91" // Ё ё
           "\xD0\x90\xD0\x91\xD0\x92\xD0\x93\xD0\x94\xD0\x95\xD0\x96\xD0\x97\xD0\x98\xD0\x99\xD0\x9A\xD0\x9B"
           "\xD0\x9C\xD0\x9D\xD0\x9E\xD0\x9F\xD0\xA0\xD0\xA1\xD0\xA2\xD0\xA3\xD0\xA4\xD0\xA5\xD0\xA6\xD0\xA7"
           "\xD0\xA8\xD0\xA9\xD0\xAA\xD0\xAB\xD0\xAC\xD0\xAD\xD0\xAE\xD0\xAF"
           "\xD0\xB0\xD0\xB1\xD0\xB2\xD0\xB3\xD0\xB4\xD0\xB5\xD0\xB6\xD0\xB7\xD0\xB8\xD0\xB9\xD0\xBA\xD0\xBB"
           "\xD0\xBC\xD0\xBD\xD0\xBE\xD0\xBF\xD1\x80\xD1\x81\xD1\x82\xD1\x83\xD1\x84\xD1\x85\xD1\x86\xD1\x87"
           "\xD1\x88\xD1\x89\xD1\x8A\xD1\x8B\xD1\x8C\xD1\x8D\xD1\x8E\xD1\x8F";
}

// А..я leave as each code page writes them and come back as the same UTF-8 letters.
TEST(Charset, CyrillicLettersTravelEveryWireEncoding) {
    const std::string letters = RussianLetters().substr(4); // Ё ё have no place in some tables
    const std::string text = "Hi " + letters +
                             " #chan\x01\x03"
                             "04";
    for (int enc = 1; enc <= 6; ++enc) {
        SCOPED_TRACE(kEncodingNames[static_cast<size_t>(enc)]);
        std::string wire = EncodeOutgoingLine(text, enc);
        EXPECT_EQ(wire, IconvText(kIconvNames[enc], text));
        EXPECT_EQ(DecodeIncomingLine(wire, enc), text);
    }
}

// One line with accents, Cyrillic, a symbol, an emoji and CJK, by each encoding: what goes on the
// wire and what the same bytes read back as. A character a code page lacks goes out as one "?".
TEST(Charset, MixedLineEachEncoding) {
    const std::string text = "h\xC3\xA9llo \xE2\x80\x94 \xE2\x9C\x93 \xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5"
                             "\xD1\x82 \xF0\x9F\x98\x80 \xE4\xBD\xA0\xE5\xA5\xBD"; // héllo — ✓ привет 😀 你好
    const std::string privet = "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
    const std::string emDash = "\xE2\x80\x94";
    struct Case {
        int enc;
        std::string dashOnWire; // the em dash as the table sends it
        std::string dashBack;   // and as it reads back
    };
    const std::vector<Case> cases = {
        {1, "-", "-"},           // CP866: the nearest DOS character
        {2, "\x97", emDash},     // KOI8-R, ISO-8859-5: the code passes unchanged both ways
        {3, "\x97", "\xD0\xA7"}, // MAC passes it out unchanged, but reads its 97 as the letter Che
        {4, "\x97", emDash},     {6, "\x97", emDash}, // CP1251 has the dash itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kEncodingNames[static_cast<size_t>(c.enc)]);
        const std::string wire = EncodeOutgoingLine(text, c.enc);
        EXPECT_EQ(wire, "h?llo " + c.dashOnWire + " ? " + IconvText(kIconvNames[c.enc], privet) + " ? ??");
        EXPECT_EQ(DecodeIncomingLine(wire, c.enc), "h?llo " + c.dashBack + " ? " + privet + " ? ??");
    }
    for (int enc : {0, 5}) {
        EXPECT_EQ(EncodeOutgoingLine(text, enc), text);
        EXPECT_EQ(DecodeIncomingLine(text, enc), text);
    }
}

TEST(Charset, NamedCases) {
    // KOI8-R "privet" arrives as the UTF-8 word; KOI8-R yo (A3) passes its table unchanged and so
    // reads as the Windows-1251 character of A3.
    EXPECT_EQ(DecodeIncomingLine("\xD0\xD2\xC9\xD7\xC5\xD4", 2),
              "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
    EXPECT_EQ(DecodeIncomingLine("\xA3", 2), "\xD0\x88");
    // CP866 F0 passes its table unchanged; a typed Yo is sent as F0.
    EXPECT_EQ(DecodeIncomingLine("\xF0", 1), "\xD1\x80");
    EXPECT_EQ(EncodeOutgoingLine("\xD0\x81", 1), "\xF0");
    // Ellipsis and em dash sent as CP866.
    EXPECT_EQ(EncodeOutgoingLine("wait\xE2\x80\xA6 \xE2\x80\x94 ok", 1), "wait: - ok");
    // Values outside 0..6 act as 0.
    const std::string utf8 = "\xC3\xA9 \xF0\x9F\x98\x80";
    for (int enc : {0, 7, -1, 99}) {
        SCOPED_TRACE(enc);
        EXPECT_EQ(DecodeIncomingLine(utf8, enc), utf8);
        EXPECT_EQ(EncodeOutgoingLine(utf8, enc), utf8);
        EXPECT_EQ(DecodeIncomingLine("\xCF\xF0\xE8", enc), "\xD0\x9F\xD1\x80\xD0\xB8");
    }
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(ConvertCharset(all, 9), all);
}

struct Utf8Case {
    const char* name;
    std::string in;
    std::string out;
};

// Under PLAIN and UTF-8 a received line is kept when it is UTF-8 and read as Windows-1251 when it
// is not; either way every byte is still there and the result is UTF-8.
TEST(Charset, DefaultEncodingReadsOtherLinesAsCp1251) {
    const std::string pe = "\xD0\x9F";
    const std::vector<Utf8Case> cases = {
        {"cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 all",
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 all"},
        {"emoji", "hi \xF0\x9F\x98\x80 \xD0\x9F", "hi \xF0\x9F\x98\x80 \xD0\x9F"},
        {"1251 line", "\xCF\xF0\xE8\xE2\xE5\xF2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"cut off two-byte", "\xD0\x9F\xD0", "\xD0\xA0\xD1\x9F\xD0\xA0"},
        {"cut off four-byte", "\xF0\x9F\x98", "\xD1\x80\xD1\x9F\xC2\x98"},
        {"bad continuation", "\xD0\x41", "\xD0\xA0\x41"},
        {"stray continuation", "\x80", "\xD0\x82"},
        {"overlong slash", "\xC0\xAF", "\xD0\x90\xD0\x87"},
        {"overlong CR in three bytes", "\xE0\x80\x8D", "\xD0\xB0\xD0\x82\xD0\x8C"},
        {"surrogate", "\xED\xA0\x80", "\xD0\xBD\xC2\xA0\xD0\x82"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\xD1\x84\xD1\x92\xD0\x82\xD0\x82"},
        {"unassigned 98", "\x98", "\xC2\x98"},
        {"ascii only", "PRIVMSG #a :hi", "PRIVMSG #a :hi"},
        {"empty", "", ""},
    };
    for (int enc : {0, 5})
        for (const auto& c : cases) {
            EXPECT_EQ(DecodeIncomingLine(c.in, enc), c.out) << c.name;
            EXPECT_TRUE(IsWellFormedUtf8(DecodeIncomingLine(c.in, enc))) << c.name;
        }
}

TEST(Charset, Cp1251BothWays) {
    EXPECT_EQ(EncodeOutgoingLine("", 6), "");
    EXPECT_EQ(EncodeOutgoingLine("\xD0\x9F\xD1\x80\xD0\xB8 x", 6), "\xCF\xF0\xE8 x");
    EXPECT_EQ(EncodeOutgoingLine("\xE2\x82\xAC\xE2\x84\x96", 6), "\x88\xB9"); // euro, numero
    // A UTF-8 line received under CP1251 is read as Windows-1251 all the same.
    EXPECT_EQ(DecodeIncomingLine("\xD0\x9F", 6), "\xD0\xA0\xD1\x9F");
    // Bytes that are no character in the client's text go out as "?" each.
    EXPECT_EQ(EncodeOutgoingLine("a\xFF\xD0z", 6), "a??z");
    // Every byte of Windows-1251 survives the trip through the client's UTF-8.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::string inside = DecodeIncomingLine(all, 6);
    EXPECT_TRUE(IsWellFormedUtf8(inside));
    EXPECT_EQ(EncodeOutgoingLine(inside, 6), all);
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
}

// The file rule: all UTF-8 is taken as it is, anything else is Windows-1251; a file's BOM is dropped.
TEST(TextCodec, Utf8OrCp1251) {
    EXPECT_EQ(Utf8OrCp1251("Gr\xC3\xBC\xC3\x9F"
                           "e"),
              "Gr\xC3\xBC\xC3\x9F"
              "e");
    EXPECT_EQ(FileTextToUtf8("\xEF\xBB\xBF[Main]"), "[Main]");
    EXPECT_EQ(Utf8OrCp1251("\xEF\xBB\xBF[Main]"), "\xEF\xBB\xBF[Main]"); // a line keeps it
    EXPECT_EQ(Utf8OrCp1251("\xCF\xF0\xE8 \xD0\x9F"), "\xD0\x9F\xD1\x80\xD0\xB8 \xD0\xA0\xD1\x9F");
    EXPECT_EQ(FromQt(ToQt("\xF0\x9F\x98\x80 \xE4\xBD\xA0")), "\xF0\x9F\x98\x80 \xE4\xBD\xA0");
    EXPECT_EQ(ToQt("\xF0\x9F\x98\x80").size(), 2); // one emoji, two UTF-16 units
    EXPECT_EQ(ToQt("a\xFF"), QString::fromUtf16(u"a\uFFFD"));
}

} // namespace
