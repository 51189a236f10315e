// Away members are drawn dimmer in the user list, and back in the normal colour on their return.
#include "display/chat_windows.h"
#include "display/ui/user_list_view.h"

#include <QPalette>
#include <gtest/gtest.h>

namespace {

TEST(AwayMembersView, AwayMemberIsDimmedAndUndimmed) {
    TUserList list;
    list.Add("@ann");
    list.Add("bob");
    TUserListView view(list);
    const QColor dim = view.palette().color(QPalette::Disabled, QPalette::Text);
    auto colour = [&](int row) { return view.item(row)->foreground().color(); };
    ASSERT_EQ(view.count(), 2);
    EXPECT_NE(colour(1), dim);

    list.Item(list.FindMember("bob")).Away = true;
    view.Refresh();
    EXPECT_EQ(view.item(1)->text(), "bob");
    EXPECT_EQ(colour(1), dim);
    EXPECT_NE(colour(0), dim);

    list.Item(list.FindMember("bob")).Away = false;
    view.Refresh();
    EXPECT_NE(colour(1), dim);
}

} // namespace
