// Wire encodings end to end: two clients on a real ngircd, one speaking a Cyrillic wire charset,
// the other passing bytes through unchanged, so each side sees exactly what went over the wire.
#include "connection_fixture.h"
#include "display/output_pipeline.h"
#include "support/ngircd_peer.h"

#include <gtest/gtest.h>

namespace {

const std::string kCp1251 = "\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0"; // "Привет, мир"
const std::string kKoi8 = "\xf0\xd2\xc9\xd7\xc5\xd4, \xcd\xc9\xd2";   // the same in KOI8-R
const std::string kUtf8 = "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, \xd0\xbc\xd0\xb8\xd1\x80";

struct Pair {
    NgircdPeer server;
    NetClient ann, bob;

    bool Start() {
        if (!server.Start())
            return false;
        const std::string entry = "127.0.0.1:" + std::to_string(server.Port());
        ann.SetServer(entry);
        bob.SetServer(entry);
        bob.client.Settings().Nickname = "bob";
        ann.client.Link().Connect1Click();
        bob.client.Link().Connect1Click();
        if (!ann.WaitShows("Welcome") || !bob.WaitShows("Welcome"))
            return false;
        Send(ann, "JOIN #t");
        Send(bob, "JOIN #t");
        return WaitFor([&] { return Window(ann, "#t").find("bob") != std::string::npos; });
    }
    void Send(NetClient& c, const std::string& line) {
        c.client.Output().SendLine(*c.client.Windows().At(0).OutputView, line);
    }
    std::string Window(NetClient& c, const std::string& name) {
        int i = c.client.Windows().Find(name);
        return i < 0 ? std::string() : c.client.Windows().At(i).OutputView->Text();
    }
    bool WaitWindowHas(NetClient& c, const std::string& name, const std::string& part) {
        return WaitFor([&] { return Window(c, name).find(part) != std::string::npos; });
    }
};

} // namespace

TEST(CharsetEndToEnd, Koi8rBothWays) {
    Pair p;
    ASSERT_TRUE(p.Start()) << p.ann.ServerText();
    p.ann.client.Settings().Encoding = 2;
    p.Send(p.ann, "PRIVMSG #t :" + kCp1251);
    EXPECT_TRUE(p.WaitWindowHas(p.bob, "#t", kKoi8)) << "the wire did not carry KOI8-R";
    p.Send(p.bob, "PRIVMSG #t :" + kKoi8);
    EXPECT_TRUE(p.WaitWindowHas(p.ann, "#t", "<bob> " + kCp1251)) << p.Window(p.ann, "#t");
}

TEST(CharsetEndToEnd, Utf8ConvertsValidLinesAndLeavesOthersAsReceived) {
    Pair p;
    ASSERT_TRUE(p.Start()) << p.ann.ServerText();
    p.ann.client.Settings().Encoding = 5;
    p.Send(p.ann, "PRIVMSG #t :" + kCp1251);
    EXPECT_TRUE(p.WaitWindowHas(p.bob, "#t", kUtf8));

    p.Send(p.bob, "PRIVMSG #t :" + kUtf8);
    EXPECT_TRUE(p.WaitWindowHas(p.ann, "#t", "<bob> " + kCp1251));
    // A line in the 1251 code page is not UTF-8: shown as received.
    p.Send(p.bob, "PRIVMSG #t :raw " + kCp1251);
    EXPECT_TRUE(p.WaitWindowHas(p.ann, "#t", "<bob> raw " + kCp1251));
    // A four-byte sequence leaves the whole line as received.
    const std::string emoji = "\xf0\x9f\x98\x80 " + kUtf8;
    p.Send(p.bob, "PRIVMSG #t :" + emoji);
    EXPECT_TRUE(p.WaitWindowHas(p.ann, "#t", "<bob> " + emoji));
}
