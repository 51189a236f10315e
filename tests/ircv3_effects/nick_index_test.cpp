// The user list's nick index answers exactly as the matching rule over the whole list would.
#include "display/chat_windows.h"
#include "protocol/handlers.h"
#include "text/text_util.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// The reference answer for FindMember: the rule is tried on each entry in list order, so the
// lowest matching position wins and -1 means none. It does not use the index under test.
int LinearFind(const TUserList& list, const std::string& nick) {
    for (int i = 0; i < list.Count(); ++i)
        if (UserEntryMatches(list.Item(i).Text, nick))
            return i;
    return -1;
}

// Positions are gathered in ascending order, so FindMembers has to agree on the order as well as
// on the set.
std::vector<int> LinearFindAll(const TUserList& list, const std::string& nick) {
    std::vector<int> all;
    for (int i = 0; i < list.Count(); ++i)
        if (UserEntryMatches(list.Item(i).Text, nick))
            all.push_back(i);
    return all;
}

TEST(NickIndex, AgreesWithTheMatchingRuleThroughRandomChanges) {
    // Few short names, so that "anna" / "nna", prefixes and duplicates meet often.
    const std::vector<std::string> names{"a",   "an",    "anna", "nna", "Nna", "bob", "ob", "@bob",
                                         "+an", "%anna", "@nna", "b",   "@",   "[x]", "x]"};
    std::mt19937 rng(1234);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    TUserList list;
    for (int step = 0; step < 4000; ++step) {
        switch (pick(5)) {
        case 0:
        case 1:
            list.Add(names[pick(names.size())]);
            break;
        case 2:
            // With an empty list pick(0) would take a remainder by zero, so the step changes
            // nothing.
            if (list.Count() > 0)
                list.Delete(static_cast<int>(pick(static_cast<size_t>(list.Count()))));
            break;
        case 3:
            if (list.Count() > 0)
                list.SetText(static_cast<int>(pick(static_cast<size_t>(list.Count()))),
                             names[pick(names.size())]);
            break;
        default: {
            std::vector<TUserItem> items;
            for (int k = 0; k < 3; ++k) {
                TUserItem item;
                item.Text = names[pick(names.size())];
                item.Key = UpperCase(item.Text);
                items.push_back(item);
            }
            // About one bulk step in eight goes through SetItems, the others through AddItems.
            if (pick(8) == 0)
                list.SetItems(std::move(items));
            else
                list.AddItems(std::move(items));
        }
        }
        // Looking up each name after each change makes a failure point at the step that broke the
        // index.
        for (const auto& nick : names) {
            ASSERT_EQ(list.FindMember(nick), LinearFind(list, nick)) << "step " << step << " nick " << nick;
            ASSERT_EQ(list.FindMembers(nick), LinearFindAll(list, nick)) << "step " << step;
        }
        // Equal keys may be neighbours, as duplicates are, hence LE and not LT.
        for (int i = 1; i < list.Count(); ++i)
            ASSERT_LE(list.Item(i - 1).Key, list.Item(i).Key);
    }
}

TEST(NickIndex, SetTextKeepsMarksAndDetails) {
    TUserList list;
    list.Add("@bob");
    list.Item(0).Modes[0] = '+';
    list.Item(0).Away = true;
    list.Item(0).Address = "b@h";
    list.Add("carl");
    // The key CARL sorts before ZED, so the renamed entry moves from 0 to 1, and SetText returns
    // the new position.
    int at = list.SetText(0, "zed");
    EXPECT_EQ(at, 1);
    EXPECT_EQ(list.Item(1).Text, "zed");
    // The '@' came from the text given to Add and the '+' was set by hand; both stay although
    // "zed" has no mark.
    EXPECT_EQ(list.Item(1).Modes, (TUserModes{'+', 0, '@'}));
    EXPECT_TRUE(list.Item(1).Away);
    EXPECT_EQ(list.Item(1).Address, "b@h");
    EXPECT_EQ(list.FindMember("bob"), -1);
    EXPECT_EQ(list.FindMember("ZED"), 1);
}

} // namespace
