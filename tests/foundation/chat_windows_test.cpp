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
    EXPECT_EQ(w.Find("LOCALHOST", 1), -1);
    EXPECT_EQ(w.Find("localhost"), 0);
}

// Names compare as the server's CASEMAPPING says, read from the connection state at each lookup.
TEST(ChatWindows, FindFollowsTheServersCaseMapping) {
    TestClient t;
    auto& w = t.client.Windows();
    auto& mapping = t.client.State().CaseMapping;
    const int brackets = w.Create("[bob]");
    const int cyrillic = w.Create("#чат😀");
    struct {
        const char* mapping;
        const char* name;
        int at;
    } cases[] = {
        {"rfc1459", "{BOB}", brackets}, {"rfc1459", "#чат😀", cyrillic}, {"rfc1459", "#ЧАТ😀", -1},
        {"ascii", "{BOB}", -1},         {"ascii", "[BOB]", brackets},   {"rfc8265", "#ЧАТ😀", cyrillic},
        {"rfc8265", "#Чат😀", cyrillic}, {"rfc8265", "#чат", -1},
    };
    for (auto& c : cases) {
        mapping = c.mapping;
        EXPECT_EQ(w.Find(c.name), c.at) << c.mapping << " " << c.name;
    }
}

TEST(ChatWindows, CreateRules) {
    TestClient t;
    auto& w = t.client.Windows();
    EXPECT_EQ(w.Create(""), -1);
    int i = w.Create(std::string("\xFF\xE0", 2));
    EXPECT_EQ(w.At(i).WindowName, std::string("\xDF\xE0", 2));
    EXPECT_EQ(w.Find(std::string("\xFF\xE0", 2)), i); // lookups ignore case
    const int ya = w.Create("яа");
    EXPECT_EQ(w.At(ya).WindowName, "Яа");
    EXPECT_EQ(w.Find("яа"), ya); // also under rfc1459, which leaves Cyrillic case alone
    EXPECT_EQ(w.Find("аЯ"), -1);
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
    EXPECT_EQ(texts, (std::vector<std::string>{"%half", "+voice", "@op", "Alice", "zed"}));
    EXPECT_EQ(list.Item(0).Modes[1], '%');
    EXPECT_EQ(list.Item(1).Modes[0], '+');
    EXPECT_EQ(list.Item(2).Modes[2], '@');
    EXPECT_EQ(list.IndexOf("ALICE"), 3);
    EXPECT_EQ(list.IndexOf("bob"), -1);
}

TEST(UserList, KeysFollowTheCaseMappingAndAreMadeAgainWhenItChanges) {
    std::string mapping = "rfc1459";
    TUserList list;
    list.FollowCaseMapping(&mapping);
    list.Add("{x}");
    list.Add("Zed");
    list.Add("@Ärger");
    EXPECT_EQ(list.IndexOf("[X]"), 2); // "{x}" sorts as "[X]": after the letters
    EXPECT_EQ(list.IndexOf("@ärger"), -1);
    EXPECT_EQ(list.KeyOf("{x}"), "[X]");
    mapping = "rfc8265";
    EXPECT_EQ(list.IndexOf("@ärger"), 0); // keys of the old mapping: compared one by one
    EXPECT_EQ(list.IndexOf("[X]"), -1);
    list.Add("bob");
    EXPECT_EQ(list.Item(1).Text, "bob");
    EXPECT_EQ(list.Item(0).Key, "@ÄRGER");
    EXPECT_EQ(list.IndexOf("@ÄRGER"), 0);
    EXPECT_EQ(list.IndexOf("{X}"), 3);
    // Bulk items get their keys here, whatever they came with.
    list.SetItems({TUserItem{"ölaf", {0, 0, 0}, "stale"}, TUserItem{"Anna", {0, 0, 0}, ""}});
    EXPECT_EQ(list.Item(1).Key, "ÖLAF");
    EXPECT_EQ(list.IndexOf("ÖLAF"), 1);
}
