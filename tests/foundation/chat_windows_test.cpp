/*
 * Checks the client's list of chat windows and the sorted user list of a channel. The client
 * starts with the server window at index 0, so windows created by a test follow from 1.
 */
#include "support/test_client.h"

#include <gtest/gtest.h>

TEST(ChatWindows, ServerWindowIsNamedAfterActiveServerHost) {
    TestClient t;
    ASSERT_EQ(t.client.Windows().Count(), 1);
    EXPECT_EQ(t.client.Windows().At(0).WindowName, "localhost");
    EXPECT_EQ(t.client.Windows().At(0).TabImage, 1);
}

TEST(ChatWindows, FindIgnoresCaseAndHonoursFirstIndex) {
    TestClient t;
    auto& w = t.client.Windows();
    w.Create("#Chan");
    w.Create("Bob");
    EXPECT_EQ(w.Find("#CHAN"), 1);
    EXPECT_EQ(w.Find("bob", 1), 2);
    // The search starts at index 1 and so passes over the server window at 0.
    EXPECT_EQ(w.Find("LOCALHOST", 1), -1);
    EXPECT_EQ(w.Find("localhost"), 0);
}

TEST(ChatWindows, CreateRules) {
    TestClient t;
    auto& w = t.client.Windows();
    EXPECT_EQ(w.Create(""), -1);
    int i = w.Create(std::string("\xFF\xE0", 2));
    // Create changes the first byte of the name from \xFF to \xDF and keeps the second; Find must
    // still match the spelling that was passed in.
    EXPECT_EQ(w.At(i).WindowName, std::string("\xDF\xE0", 2));
    EXPECT_EQ(w.Find(std::string("\xFF\xE0", 2)), i); // lookups ignore case
    int c = w.Create("&local");
    EXPECT_NE(w.At(c).UserList, nullptr);
    EXPECT_EQ(w.At(i).UserList, nullptr);
    EXPECT_EQ(w.At(c).TabImage, 2);
}

TEST(UserList, SortedWithoutCaseAndModesFromPrefix) {
    TUserList list;
    list.Add("zed");
    list.Add("Alice");
    list.Add("@op");
    list.Add("+voice");
    list.Add("%half");
    ASSERT_EQ(list.Count(), 5);
    std::vector<std::string> texts;
    for (auto& item : list.Items())
        texts.push_back(item.Text);
    // The prefix takes part in the sorting, so the prefixed names come before the letters.
    EXPECT_EQ(texts, (std::vector<std::string>{"%half", "+voice", "@op", "Alice", "zed"}));
    // Each prefix has its own slot in Modes: '+' in 0, '%' in 1 and '@' in 2.
    EXPECT_EQ(list.Item(0).Modes[1], '%');
    EXPECT_EQ(list.Item(1).Modes[0], '+');
    EXPECT_EQ(list.Item(2).Modes[2], '@');
    EXPECT_EQ(list.IndexOf("ALICE"), 3);
    EXPECT_EQ(list.IndexOf("bob"), -1);
}
