// Pure rules of the connection: address parsing, proxy messages, line cleaning and splitting.
#include "connection_fixture.h"
#include "protocol/away.h"
#include "protocol/server_connection.h"
#include "protocol/server_link.h"

#include <gtest/gtest.h>

TEST(ParseIPv4, Table) {
    struct Case {
        const char* text;
        uint32_t bytes;
    } cases[] = {
        {"10.0.0.1", 0x0A000001},
        {"127.0.0.1", 0x7F000001},
        {"255.255.255.255", 0xFFFFFFFF},
        {"1.2.3", 0x01020300},
        {"1", 0x01000000},
        {"", 0},
        {"256.1.1.1", 0},
        {"1.2.3.4.5", 0},
        {"1.2.3.a", 0},
        {"localhost", 0},
        {"1.2.3.999", 0},
        {" 1.2.3.4", 0},
        {"001.002.003.004", 0x01020304},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseIPv4(c.text), c.bytes) << c.text;
}

TEST(ResolveHost, AddressUnchangedAndLocalName) {
    EXPECT_EQ(ResolveHost("10.1.2.3"), "10.1.2.3");
    // /etc/hosts answers for localhost; no query leaves the machine. A machine without it (a bare
    // root) has no local name to look up, so only the address rule is checked there.
    if (LocalhostResolves())
        EXPECT_EQ(ResolveHost("localhost"), "127.0.0.1");
}

TEST(SocksReplyText, Codes) {
    EXPECT_EQ(SocksReplyText(1), ": general SOCKS server failure");
    EXPECT_EQ(SocksReplyText(5), ": connection refused");
    EXPECT_EQ(SocksReplyText(9), ": to X'FF' unassigned");
    EXPECT_EQ(SocksReplyText(0), "");
    EXPECT_EQ(SocksReplyText(10), "");
    EXPECT_EQ(SocksReplyText(-1), "");
}

TEST(SocksMessages, Bytes) {
    EXPECT_EQ(SocksGreeting(0), std::string("\x05\x01\x00", 3));
    EXPECT_EQ(SocksGreeting(2), std::string("\x05\x01\x02", 3));
    EXPECT_EQ(SocksAuthRequest("bob", "pw"), std::string("\x01\x03"
                                                         "bob"
                                                         "\x02"
                                                         "pw",
                                                         8));
    EXPECT_EQ(SocksConnectRequest(0x7F000001, 6667),
              std::string("\x05\x01\x00\x01\x7f\x00\x00\x01\x1a\x0b", 10));
    // A length byte cannot announce more than 255 bytes.
    std::string longUser(300, 'u');
    std::string m = SocksAuthRequest(longUser, "");
    EXPECT_EQ(static_cast<unsigned char>(m[1]), 255);
    EXPECT_EQ(m.size(), 1u + 1 + 255 + 1);
    EXPECT_EQ(SocksConnectReplyLength(std::string("\x05\x00\x00\x01", 4)), 10u);
    EXPECT_EQ(SocksConnectReplyLength(std::string("\x05\x00\x00\x03\x05", 5)), 12u);
    EXPECT_EQ(SocksConnectReplyLength(std::string("\x05\x00", 2)), 0u);
}

TEST(RandomDigits, NineDigits) {
    std::string a = RandomDigits(), b = RandomDigits();
    ASSERT_EQ(a.size(), 9u);
    for (char c : a)
        EXPECT_TRUE(c >= '0' && c <= '9');
    EXPECT_NE(a, b); // one chance in a billion of a false alarm
}

TEST(CleanProtocolLine, RemovesLineBreaksAndNul) {
    EXPECT_EQ(CleanProtocolLine(std::string("PRIVMSG #a :x\r\nQUIT\0y", 21)), "PRIVMSG #a :xQUITy");
}

TEST(ExpandAwayNick, AnyLetterCase) {
    EXPECT_EQ(ExpandAwayNick("%nick%_away", "ann"), "ann_away");
    EXPECT_EQ(ExpandAwayNick("%NiCk%|%NICK%", "ann"), "ann|ann");
    EXPECT_EQ(ExpandAwayNick("away", "ann"), "away");
}

TEST(LineSplitter, LinesAcrossChunksAndCR) {
    TLineSplitter s;
    std::vector<std::string> lines;
    s.Feed("PING :a\r\nPRIV", 13, lines);
    s.Feed("MSG #c :x\n\n", 11, lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "PING :a");
    EXPECT_EQ(lines[1], "PRIVMSG #c :x");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(s.Partial(), "");
}

TEST(LineSplitter, LongLineCutAndRestDiscarded) {
    static_assert(kMaxLineLength >= 8191 + 512);
    TLineSplitter s;
    std::vector<std::string> lines;
    std::string huge(kMaxLineLength * 3, 'x');
    // Fed in uneven chunks, the tail after the bound never reaches a line.
    for (size_t i = 0; i < huge.size(); i += 1000)
        s.Feed(huge.data() + i, std::min<size_t>(1000, huge.size() - i), lines);
    s.Feed("yyy\r\nNEXT\r\n", 11, lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(kMaxLineLength, 'x'));
    EXPECT_EQ(lines[1], "NEXT");

    // A line of exactly the bound is whole.
    lines.clear();
    std::string exact(kMaxLineLength, 'z');
    exact += "\r\n";
    s.Feed(exact.data(), exact.size(), lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), kMaxLineLength);
}
