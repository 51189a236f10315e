// STS values and the policy file: what holds, for how long, and what a damaged file gives.
#include "protocol/sts_policy.h"
#include "support/peer_process.h"

#include <gtest/gtest.h>

#include <QString>

// Checks how an STS value is split into port and duration, and how policies are kept per host in a
// text file until they expire. The parser is run on single values; the policy tests go through
// Store and Lookup, with the time passed in as seconds, so expiry is tested without waiting. A
// second TStsPolicies on the same path reads what the first one wrote and so plays a restart.
TEST(StsValue, PortAndDuration) {
    struct Case {
        std::string value;
        int port;
        // Tells duration=0, which is a request to remove the policy, from a value without a
        // duration: both give Duration 0.
        bool hasDuration;
        long long duration;
    } cases[] = {
        {"port=6697,duration=300", 6697, true, 300},
        {"duration=0", 0, true, 0},
        {"port=6697", 6697, false, 0},
        {"PORT=1,preload,duration=86400", 1, true, 86400},
        {"port=0,duration=-5", 0, false, 0},
        {"port=65536,duration=1e9", 0, false, 0},
        {"port=6697x", 0, false, 0},
        {"", 0, false, 0},
        {"duration=99999999999999999999", 0, false, 0},
    };
    // PORT shows that the case of a key does not matter, and preload that an unknown key is
    // skipped. Ports 0, 65536 and 6697x come out as 0. A negative, exponent or overflowing
    // duration counts as not given, and one bad part does not depend on the other.
    for (const auto& cs : cases) {
        TStsOffer o = ParseStsValue(cs.value);
        EXPECT_EQ(o.Port, cs.port) << cs.value;
        EXPECT_EQ(o.HasDuration, cs.hasDuration) << cs.value;
        EXPECT_EQ(o.Duration, cs.duration) << cs.value;
    }
}

TEST(StsPolicies, KeptInTheFileForTheDurationAndRemovedByZero) {
    std::string dir = MakeTempDir("quorvel-sts");
    QString file = QString::fromStdString(dir + "/sts_policies.txt");
    {
        TStsPolicies p(file);
        // Stored at 1000 for 300 seconds, the policy ends at 1300: second 1299 still finds it and
        // second 1300 does not. Host names match in any case of letters.
        p.Store("IRC.Example.org", 6697, 300, 1000);
        p.Store("other.example", 7000, 10, 1000);
        EXPECT_EQ(p.Lookup("irc.example.org", 1299), 6697);
    }
    TStsPolicies restarted(file);
    EXPECT_EQ(restarted.Lookup("irc.example.ORG", 1299), 6697);
    EXPECT_EQ(restarted.Lookup("irc.example.org", 1300), 0); // expired
    EXPECT_EQ(restarted.Lookup("other.example", 1009), 7000);
    EXPECT_EQ(restarted.Lookup("unknown.example", 1000), 0);
    // A duration of 0 removes the policy at 1100, although it had until 1300 to run.
    restarted.Store("irc.example.org", 6697, 0, 1100);
    // Each of these lookups reads the file anew, so they show that the removal was written and
    // that the other host kept its entry.
    EXPECT_EQ(TStsPolicies(file).Lookup("irc.example.org", 1100), 0);
    EXPECT_EQ(TStsPolicies(file).Lookup("other.example", 1009), 7000);
    RemoveTree(dir);
}

TEST(StsPolicies, DamagedLinesAreDropped) {
    std::string dir = MakeTempDir("quorvel-sts");
    std::string path = dir + "/sts_policies.txt";
    // A good line is host, port and expiry, the last as an absolute time: 5000 is still ahead of
    // the 1000 asked for below. Each of the others breaks one part of that form, and the good line
    // must survive them.
    WriteTextFile(path, "good.example 6697 5000\n"
                        "bad-port.example 0 5000\n"
                        "bad-expiry.example 6697 soon\n"
                        "extra.example 6697 5000 more\n"
                        "\n"
                        "short.example 6697\n"
                        "\x01\xff garbage\n");
    TStsPolicies p(QString::fromStdString(path));
    EXPECT_EQ(p.Lookup("good.example", 1000), 6697);
    for (const char* host : {"bad-port.example", "bad-expiry.example", "extra.example", "short.example"})
        EXPECT_EQ(p.Lookup(host, 1000), 0) << host;
    // A missing file or directory holds no policy and breaks nothing.
    TStsPolicies none(QString::fromStdString(dir + "/no/such/file"));
    EXPECT_EQ(none.Lookup("good.example", 1000), 0);
    // The path cannot be written, yet the policy holds in memory for as long as this object lives.
    none.Store("good.example", 6697, 100, 1000);
    EXPECT_EQ(none.Lookup("good.example", 1000), 6697);
    RemoveTree(dir);
}
