// The split of a received line into tags, prefix, command and parameters.
#include "protocol/irc_line.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Tags = std::vector<std::pair<std::string, std::string>>;
using Params = std::vector<std::string>;

// Checks the line parser and its helpers against tables of lines and expected parts. Each row is
// parsed twice, into a new message and into one still filled from a longer line, and both must
// give the same result, so nothing may survive reuse. The smaller tests take the helpers alone:
// undoing tag escapes, cutting the tags off, and looking a tag up by key.
struct LineCase {
    const char* line;
    Tags tags;
    const char* prefix;
    const char* nick;
    const char* user;
    const char* host;
    const char* command;
    Params params;
    // -1 unless the command is three digits: "005" gives 5, while "12" gives -1.
    int numeric;
};

class IrcLineSplit : public ::testing::TestWithParam<LineCase> {};

TEST_P(IrcLineSplit, GivesEachPart) {
    const auto& c = GetParam();
    // Fresh, and into a message that held a longer line with more of everything before.
    TIrcMessage used = ParseIrcLine("@t=1;u=2;v=3 :old!o@h.x 005 me A B C D E F G :end of an old line");
    // The parser fills ParamList only, so this text must be cleared by the next parse; the loop
    // expects Params to be empty in both messages.
    used.Params = "left over";
    ParseIrcLine(c.line, used);
    const TIrcMessage fresh = ParseIrcLine(c.line);
    // The cast gives both pointers one type, which the braced list needs: fresh is const and used
    // is not.
    for (const TIrcMessage* m : {&fresh, static_cast<const TIrcMessage*>(&used)}) {
        Tags tags;
        for (const auto& t : m->Tags)
            tags.emplace_back(t.Key, t.Value);
        EXPECT_EQ(tags, c.tags);
        EXPECT_EQ(m->Prefix, c.prefix);
        EXPECT_EQ(m->Nick, c.nick);
        EXPECT_EQ(m->User, c.user);
        EXPECT_EQ(m->Host, c.host);
        EXPECT_EQ(m->Command, c.command);
        EXPECT_EQ(m->ParamList, c.params);
        EXPECT_EQ(m->Numeric, c.numeric);
        EXPECT_EQ(m->Raw, std::string(LineAfterTags(c.line)));
        EXPECT_TRUE(m->Params.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, IrcLineSplit,
    ::testing::Values(
        LineCase{"@time=2026-12-20T10:00:00Z :bob!b@h PRIVMSG #c :hi",
                 {{"time", "2026-12-20T10:00:00Z"}},
                 "bob!b@h",
                 "bob",
                 "b",
                 "h",
                 "PRIVMSG",
                 {"#c", "hi"},
                 -1},
        // Every escape of a tag value, a key without value, an empty entry, a vendor key.
        LineCase{"@a=x\\:y\\sz\\\\w\\r\\n;b;;example.com/c=\\q\\ PING",
                 {{"a", std::string("x;y z\\w\r\n")}, {"b", ""}, {"example.com/c", "q"}},
                 "",
                 "",
                 "",
                 "",
                 "PING",
                 {},
                 -1},
        LineCase{"PING :irc.test", {}, "", "", "", "", "PING", {"irc.test"}, -1},
        // The trailing parameter keeps its colons and blanks.
        LineCase{":s 332 me #c :a: b :c", {}, "s", "s", "", "", "332", {"me", "#c", "a: b :c"}, 332},
        LineCase{":n!u@h TOPIC #c :", {}, "n!u@h", "n", "u", "h", "TOPIC", {"#c", ""}, -1},
        LineCase{
            ":s 005 me A=1 B C D E F G H I J K L M N :are supported",
            {},
            "s",
            "s",
            "",
            "",
            "005",
            {"me", "A=1", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "are supported"},
            5},
        LineCase{":nick@host JOIN #c", {}, "nick@host", "nick", "", "host", "JOIN", {"#c"}, -1},
        LineCase{"", {}, "", "", "", "", "", {}, -1}, LineCase{"@", {}, "", "", "", "", "", {}, -1},
        LineCase{"@only=tags", {{"only", "tags"}}, "", "", "", "", "", {}, -1},
        LineCase{":", {}, "", "", "", "", "", {}, -1},
        LineCase{"   a   b  ", {}, "", "", "", "", "a", {"b"}, -1},
        LineCase{"@=v;k=\\ :x 12 :y", {{"k", ""}}, "x", "x", "", "", "12", {"y"}, -1}));

} // namespace

namespace {

// A backslash before a character without an escape of its own is dropped and the character kept,
// so "\x\;" becomes "x;". A backslash at the very end vanishes.
TEST(UnescapeTagValue, FollowsTheEscapeTable) {
    EXPECT_EQ(UnescapeTagValue("a\\:b\\sc\\\\d\\re\\nf"), "a;b c\\d\re\nf");
    EXPECT_EQ(UnescapeTagValue("end\\"), "end");
    EXPECT_EQ(UnescapeTagValue("\\x\\;"), "x;");
    EXPECT_EQ(UnescapeTagValue(""), "");
}

// Both blanks after the tags go, and a line of tags alone leaves an empty string.
TEST(LineAfterTags, DropsTheTagsAndTheBlanksAfterThem) {
    EXPECT_EQ(LineAfterTags("@a=1;b  :x PING y"), ":x PING y");
    EXPECT_EQ(LineAfterTags(":x PING y"), ":x PING y");
    EXPECT_EQ(LineAfterTags("@a=1"), "");
}

// The result is null for an unknown key, so it has to be tested before it is read.
TEST(FindTag, GivesTheLastValueOfAKey) {
    TIrcMessage m = ParseIrcLine("@k=1;j=2;k=3 PING");
    ASSERT_NE(FindTag(m, "k"), nullptr);
    EXPECT_EQ(*FindTag(m, "k"), "3");
    EXPECT_EQ(FindTag(m, "z"), nullptr);
}

} // namespace
