// The echo of what the user sends: in the window it was typed in, whatever the target.
#include "input_fixture.h"

namespace {

bool Has(MemoryOutputView* v, const std::string& part) {
    return v && v->Text().find(part) != std::string::npos;
}

TEST_F(InputTest, EchoGoesToTheWindowTheLineWasTypedIn) {
    int a = AddWindow("#a");
    AddWindow("#b");
    Client().Windows().SetActive(a);
    Client().ActiveWindowName = "#a";
    Type("hello there");
    EXPECT_TRUE(Has(tc.View("#a"), "hello there")) << tc.View("#a")->Text();
    // A message to another target still shows where it was typed.
    Type("/msg #b psst");
    EXPECT_TRUE(Has(tc.View("#a"), "psst"));
    EXPECT_FALSE(Has(tc.View("#b"), "psst"));
    // Raw lines and empty lines are not shown.
    const std::string before = tc.View("#a")->Text();
    Type("/whois someone");
    Commands().ExecuteCommandLine("/F ");
    EXPECT_EQ(tc.View("#a")->Text(), before);
    EXPECT_EQ(tc.Sent.back(), "");
}

TEST_F(InputTest, AmsgIsEchoedInEachChannelAndNotInPrivateWindows) {
    AddWindow("#a");
    AddWindow("bob");
    AddWindow("#b");
    AddWindow("#c");
    Type("/AMSG hello");
    EXPECT_EQ(tc.Sent.size(), 3u);
    for (const char* ch : {"#a", "#b", "#c"})
        EXPECT_TRUE(Has(tc.View(ch), "hello")) << ch;
    EXPECT_FALSE(Has(tc.View("bob"), "hello"));
}

} // namespace
