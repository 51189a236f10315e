// Nickname completion: the candidates' order and the Tab cycle over the input line's text.
#include "input/nick_completion.h"
#include "protocol/recent_speakers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(NickCompletion, RecentSpeakersComeFirstThenTheListWithoutPrefixesOrOwnNick) {
    std::vector<std::string> recent;
    NoteSpeaker(recent, "carol");
    NoteSpeaker(recent, "Bob");
    NoteSpeaker(recent, "gone"); // left the channel since
    NoteSpeaker(recent, "bob");  // again: moves to the front, once
    EXPECT_EQ(recent, (std::vector<std::string>{"bob", "gone", "carol"}));
    const std::vector<std::string> members = {"@alice", "+Bob", "bodo", "carol", "me"};
    EXPECT_EQ(CompletionCandidates(recent, members, "Me"),
              (std::vector<std::string>{"Bob", "carol", "alice", "bodo"}));
}

TEST(NickCompletion, RecentSpeakersAreBounded) {
    std::vector<std::string> recent;
    for (size_t i = 0; i < kRecentSpeakerLimit + 10; ++i)
        NoteSpeaker(recent, "n" + std::to_string(i));
    ASSERT_EQ(recent.size(), kRecentSpeakerLimit);
    EXPECT_EQ(recent.front(), "n" + std::to_string(kRecentSpeakerLimit + 9));
    EXPECT_EQ(recent.back(), "n10"); // the oldest went first
    // A speaker already in the full list moves to the front; nobody else is dropped.
    NoteSpeaker(recent, "N20");
    ASSERT_EQ(recent.size(), kRecentSpeakerLimit);
    EXPECT_EQ(recent[0], "N20");
    EXPECT_EQ(recent[1], "n" + std::to_string(kRecentSpeakerLimit + 9));
    EXPECT_EQ(recent.back(), "n10");
    EXPECT_EQ(std::count(recent.begin(), recent.end(), "n20"), 0);
    NoteSpeaker(recent, "");
    EXPECT_EQ(recent.size(), kRecentSpeakerLimit);
}

TEST(NickCompletion, FirstTabCompletesTheWordBeforeTheCaret) {
    const std::vector<std::string> nicks = {"bob", "bodo", "Alice"};
    struct Case {
        const char* text;
        int caret;
        const char* result;
        int resultCaret;
    };
    for (const Case& c : std::vector<Case>{
             {"bo", 2, "bob: ", 5},                     // at the line's start: ": "
             {"hi al", 5, "hi Alice ", 9},              // elsewhere a blank, the list's spelling
             {"al and more", 2, "Alice:  and more", 7}, // the rest after the caret stays
             {"/msg BO", 7, "/msg bob ", 9},
             {"hi x", 4, "hi x", 4}, // nothing matches: unchanged
             {"hi ", 3, "hi ", 3},   // no word before the caret
             {"", 0, "", 0},
         }) {
        TNickCompleter completer;
        TCompletionResult r = completer.Complete(c.text, c.caret, nicks);
        EXPECT_EQ(r.Text, c.result) << c.text;
        EXPECT_EQ(r.Caret, c.resultCaret) << c.text;
        EXPECT_EQ(r.Changed, std::string(c.text) != c.result) << c.text;
    }
}

TEST(NickCompletion, RepeatedTabCyclesAndAnEditStartsAgain) {
    const std::vector<std::string> nicks = {"bob", "bodo", "boris"};
    TNickCompleter completer;
    TCompletionResult r = completer.Complete("say bo", 6, nicks);
    EXPECT_EQ(r.Text, "say bob ");
    r = completer.Complete(r.Text, r.Caret, nicks);
    EXPECT_EQ(r.Text, "say bodo ");
    r = completer.Complete(r.Text, r.Caret, nicks);
    EXPECT_EQ(r.Text, "say boris ");
    r = completer.Complete(r.Text, r.Caret, nicks);
    EXPECT_EQ(r.Text, "say bob "); // round again
    r = completer.Complete(r.Text, r.Caret, nicks, true);
    EXPECT_EQ(r.Text, "say boris "); // Shift+Tab goes back
    EXPECT_EQ(r.Caret, 10);
    // Typed on after the completion: the next Tab completes the new word.
    r = completer.Complete("say boris bod", 13, nicks);
    EXPECT_EQ(r.Text, "say boris bodo ");
}

TEST(NickCompletion, ABadCaretChangesNothing) {
    TNickCompleter completer;
    for (int caret : {-1, 3})
        EXPECT_FALSE(completer.Complete("bo", caret, {"bob"}).Changed) << caret;
}

} // namespace
