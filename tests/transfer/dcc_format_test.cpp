/*
 * Checks the text side of DCC transfers with plain values, without a socket or a file. For
 * sending, a path becomes a name fit for a request line, and the address becomes a decimal number.
 * For receiving, the split fields of a request are checked and turned into numbers, with the
 * sender's nick as the last field, and an offered name is reduced to one that can be saved. The
 * remaining tests cover acknowledgements, percentages, shortened text and the names of the
 * client's own files.
 */
#include "transfer/dcc_format.h"

#include <gtest/gtest.h>

TEST(DccFormat, OfferLinesForAFileWithABlank) {
    const std::string name = OfferedFileName("/home/me/my file.txt");
    // Blanks separate the fields of a request, so one inside the name would split it in two.
    // OfferChecks shows such an offer, "my" and "file.txt", being refused.
    EXPECT_EQ(name, "my_file.txt");
    EXPECT_EQ(OfferNoticeLine("bob", name, "192.168.0.5", "1717", 1000),
              "NOTICE bob :DCC SEND FILE=my_file.txt HOST=192.168.0.5:1717 SIZE=1000");
    // The notice above is for people and carries the dotted address. The request itself is framed
    // by \x01 and carries the address as one number: 192 * 16777216 + 168 * 65536 + 0 * 256 + 5 =
    // 3232235525.
    EXPECT_EQ(OfferLine("bob", name, AddressToNumber("192.168.0.5"), "1717", 1000),
              "PRIVMSG bob :\x01"
              "DCC SEND my_file.txt 3232235525 1717 1000\x01");
}

TEST(DccFormat, ResumeAndAcceptLines) {
    EXPECT_EQ(ResumeLine("alice", "a.zip", "1717", 3000), "PRIVMSG alice :\x01"
                                                          "DCC RESUME a.zip 1717 3000\x01");
    // The answer repeats the port and position of the resume request. Here the position is passed
    // as text, while ResumeLine takes a number.
    EXPECT_EQ(AcceptLine("bob", "a.zip", "1717", "3000"), "PRIVMSG bob :\x01"
                                                          "DCC ACCEPT a.zip 1717 3000\x01");
}

// A refused address gives an empty string and not "0", because "0" is the proper result for
// 0.0.0.0. Exactly four parts are needed, each present, numeric and at most 255.
TEST(DccFormat, AddressNumbers) {
    struct Case {
        const char* dotted;
        const char* number;
    } cases[] = {
        {"200.1.1.1", "3355508993"},
        {"192.168.0.5", "3232235525"},
        {"127.0.0.1", "2130706433"},
        {"0.0.0.0", "0"},
        {"255.255.255.255", "4294967295"},
        {"256.1.1.1", ""},
        {"1.2.3", ""},
        {"1.2.3.4.5", ""},
        {"a.b.c.d", ""},
        {"", ""},
        {"1..2.3", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddressToNumber(c.dotted), c.number) << c.dotted;
    EXPECT_EQ(NumberToAddress(3355508993LL), "200.1.1.1");
    // This number and the negative one below differ by 4294967296, so they have the same low 32
    // bits and must give the same address.
    EXPECT_EQ(NumberToAddress(3232235777LL), "192.168.1.1");
    // The signed reading the handlers pass on names the same address.
    EXPECT_EQ(NumberToAddress(-1062731519LL), "192.168.1.1");
    EXPECT_EQ(NumberToAddress(2130706433LL), "127.0.0.1");
}

TEST(DccFormat, ShortenText) {
    EXPECT_EQ(ShortenText("short", 50), "short");
    std::string fifty(50, 'a');
    // A text of exactly the limit is returned as it is; only a longer one loses its middle.
    EXPECT_EQ(ShortenText(fifty, 50), fifty);
    // Different letters in the two halves show which end of the text each kept piece came from.
    std::string longer = std::string(30, 'x') + std::string(30, 'y');
    std::string s = ShortenText(longer, 50);
    EXPECT_EQ(s, std::string(22, 'x') + "...." + std::string(25, 'y'));
}

TEST(DccFormat, SanitizeKeepsOnlyTheAllowedCharacters) {
    // Each refused character becomes one underscore of its own, so the name keeps its length.
    EXPECT_EQ(SanitizeOfferedName("a b*c?d:e\"f<g>h+i,j;k=l@m"), "a_b_c_d_e_f_g_h_i_j_k_l_m");
    EXPECT_EQ(SanitizeOfferedName("!#$%&()-.09"), "!#$%&()-.09");
    // The backslash and the bar are let through, while each of the two high bytes is replaced
    // separately.
    EXPECT_EQ(SanitizeOfferedName("x\\y|z\xFD\xFF"), "x\\y|z__");
}

// Both kinds of slash and the drive colon end a component, whatever the platform. When nothing
// usable is left, as with "..", "." or a trailing slash, the result is empty, and a caller has to
// take that as having no name.
TEST(DccFormat, ReceivedNamesKeepOnlyTheLastComponent) {
    struct Case {
        const char* offered;
        const char* saved;
    } cases[] = {
        {"..\\..\\x.exe", "x.exe"},
        {"../../x.exe", "x.exe"},
        {"/etc/passwd", "passwd"},
        {"C:x.exe", "x.exe"},
        {"C:\\Windows\\x.dll", "x.dll"},
        {"a.zip", "a.zip"},
        {"..", ""},
        {".", ""},
        {"dir/", ""},
        {"..\\..", ""},
        {"a/..", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReceivedFileName(c.offered), c.saved) << c.offered;
}

TEST(DccFormat, Acknowledgements) {
    // The count goes out as four bytes, highest first: 300 is 0x012C, giving 00 00 01 2C. The
    // explicit length is needed because the literal starts with a zero byte, where a plain C
    // string would end.
    EXPECT_EQ(EncodeAck(300), std::string("\x00\x00\x01\x2C", 4));
    EXPECT_EQ(EncodeAck(1460), std::string("\x00\x00\x05\xB4", 4));
    EXPECT_EQ(EncodeAck(5000), std::string("\x00\x00\x13\x88", 4));
    // With the top bit set the value exceeds a signed 32-bit integer, so it must be handled as
    // unsigned.
    EXPECT_EQ(EncodeAck(0xA1B2C3D4u), std::string("\xA1\xB2\xC3\xD4", 4));
}

TEST(DccFormat, Percent) {
    EXPECT_EQ(Percent(3000, 5000), 60);
    EXPECT_EQ(Percent(1, 3), 33);
    // Rounds to the nearest whole number: 66.7 gives 67, and 33.3 above gives 33.
    EXPECT_EQ(Percent(2, 3), 67);
    // An empty file has a total of 0, which must give 0 percent and not a division by zero.
    EXPECT_EQ(Percent(5, 0), 0);
}

TEST(DccFormat, OfferChecks) {
    using V = std::vector<std::string>;
    // The fields are name, address, port, size and nick, exactly five. The port runs from 1 to
    // 65535 and the size from 0 to 4294967295. The address may also come in its signed reading,
    // but not above 32 bits.
    struct Case {
        V fields;
        bool valid;
    } cases[] = {
        {{"a.zip", "3232235525", "1717", "5000", "bob"}, true},
        {{"a.zip", "-1062731771", "1717", "5000", "bob"}, true},
        {{"a.zip", "3232235525", "1717", "2147483647", "bob"}, true},
        {{"a.zip", "3232235525", "1717", "0", "bob"}, true},
        {{"a.zip", "3232235525", "1717", "2147483648", "bob"}, true},
        {{"a.zip", "3232235525", "1717", "4294967295", "bob"}, true},
        {{"a.zip", "3232235525", "1717", "4294967296", "bob"}, false},
        {{"a.zip", "3232235525", "1717", "99999999999999999999", "bob"}, false},
        {{"a.zip", "3232235525", "1717", "-5", "bob"}, false},
        {{"a.zip", "3232235525", "1717", "5k", "bob"}, false},
        {{"a.zip", "x", "1717", "5000", "bob"}, false},
        {{"a.zip", "4294967296", "1717", "5000", "bob"}, false},
        {{"a.zip", "3232235525", "0", "5000", "bob"}, false},
        {{"a.zip", "3232235525", "65536", "5000", "bob"}, false},
        {{"a.zip", "3232235525", "-1", "5000", "bob"}, false},
        {{"my", "file.txt", "3232235525", "1717", "5000", "bob"}, false},
        {{"a.zip", "3232235525", "1717", "bob"}, false},
    };
    for (const auto& c : cases) {
        auto r = CheckOffer(c.fields);
        EXPECT_EQ(r.has_value(), c.valid) << c.fields[0] << " " << c.fields[1] << " " << c.fields[2];
    }
    // -1062731771 + 4294967296 = 3232235525, so the signed form still leads to 192.168.0.5.
    auto r = CheckOffer({"a.zip", "-1062731771", "1717", "5000", "bob"});
    ASSERT_TRUE(r);
    EXPECT_EQ(NumberToAddress(r->Address), "192.168.0.5");
    EXPECT_EQ(r->Port, 1717);
    EXPECT_EQ(r->Size, 5000);
}

// The fields are name, port, position and nick. Position 0 is allowed, and the upper bound is the
// largest unsigned 32-bit value, as for an offer's size.
TEST(DccFormat, ReplyChecks) {
    using V = std::vector<std::string>;
    EXPECT_TRUE(CheckReply(V{"a.zip", "1717", "3000", "bob"}));
    EXPECT_TRUE(CheckReply(V{"a.zip", "1717", "0", "bob"}));
    EXPECT_FALSE(CheckReply(V{"a.zip", "1717", "-1", "bob"}));
    EXPECT_EQ(CheckReply(V{"a.zip", "1717", "4294967295", "bob"})->Position, 4294967295LL);
    EXPECT_FALSE(CheckReply(V{"a.zip", "1717", "4294967296", "bob"}));
    EXPECT_FALSE(CheckReply(V{"a.zip", "99999", "3000", "bob"}));
    EXPECT_FALSE(CheckReply(V{"a.zip", "1717", "x", "bob"}));
    EXPECT_FALSE(CheckReply(V{"a.zip", "1717", "bob"}));
    auto extra = CheckReply(V{"a.zip", "1717", "3000", "token", "bob"});
    ASSERT_TRUE(extra);
    // Unlike an offer, a reply may carry further fields after the position. The nick is therefore
    // taken from the end and not from a fixed index.
    EXPECT_EQ(extra->Nick, "bob");
}

// A name belongs to the client when it ends in .ini or .lng, or equals the program name given.
// Only the real ending counts, so "quorvel.ini.txt" does not match, and neither does "ini" without
// its dot.
TEST(DccFormat, ClientFilesInTheHomeDirectory) {
    EXPECT_TRUE(IsClientFileName("quorvel.ini", "quorvel"));
    EXPECT_TRUE(IsClientFileName("Work.INI", "quorvel"));
    EXPECT_TRUE(IsClientFileName("Russian.lng", "quorvel"));
    EXPECT_TRUE(IsClientFileName("quorvel", "quorvel"));
    EXPECT_FALSE(IsClientFileName("quorvel.ini.txt", "quorvel"));
    EXPECT_FALSE(IsClientFileName("a.zip", "quorvel"));
    EXPECT_FALSE(IsClientFileName("ini", "quorvel"));
}
