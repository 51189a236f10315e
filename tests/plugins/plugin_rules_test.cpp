// The pure rules of the plugin list: which files count, their order, merging a new listing.
#include "plugins/plugin_rules.h"

#include <gtest/gtest.h>

using Names = std::vector<std::string>;

TEST(PluginRules, PluginFilesAreFilteredAndSortedWithoutCase) {
    EXPECT_EQ(PluginNamesFromFiles({"Zeta.SO", "alpha.so", "bass.so", "readme.txt", "x.so.1", ".so",
                                    "LibBass.so", "Beta.So", "so"}),
              (Names{"alpha.so", "Beta.So", "Zeta.SO"}));
}

TEST(PluginRules, OnlyPlainFileNamesAreSafe) {
    EXPECT_TRUE(IsSafePluginFileName("a.so"));
    EXPECT_TRUE(IsSafePluginFileName("a..b.so"));
    for (std::string bad :
         std::vector<std::string>{"", ".", "..", "../a.so", "sub/a.so", "..\\a.so", std::string("a\0.so", 5)})
        EXPECT_FALSE(IsSafePluginFileName(bad)) << bad;
    EXPECT_FALSE(IsPluginFileName("../evil.so"));
}

TEST(PluginRules, ShortStringsCarryTheirLengthAndAreCut) {
    TShortString b = ToShortString("PRIVMSG #a :hi");
    EXPECT_EQ(b[0], 14);
    EXPECT_EQ(FromShortString(b), "PRIVMSG #a :hi");
    TShortString longOne = ToShortString(std::string(300, 'x'));
    EXPECT_EQ(longOne[0], 255);
    EXPECT_EQ(FromShortString(longOne), std::string(255, 'x'));
    EXPECT_EQ(FromShortString(ToShortString("")), "");
    // 254 ASCII bytes and a two-byte letter: the letter does not fit whole, so it is left out.
    TShortString cyrillic = ToShortString(std::string(254, 'x') + "\xD0\x96z");
    EXPECT_EQ(FromShortString(cyrillic), std::string(254, 'x'));
    // An emoji that fits exactly is kept.
    TShortString emoji = ToShortString(std::string(251, 'x') + "\xF0\x9F\x98\x80" + "tail");
    EXPECT_EQ(FromShortString(emoji), std::string(251, 'x') + "\xF0\x9F\x98\x80");
}

TEST(PluginRules, ShortcutsAndNames) {
    EXPECT_EQ(PluginShortcutText(0), "Ctrl+1");
    EXPECT_EQ(PluginShortcutText(8), "Ctrl+9");
    EXPECT_EQ(PluginShortcutText(9), "");
    EXPECT_EQ(PluginNameWithSuffix(" echo "), "echo.so");
    EXPECT_EQ(PluginNameWithSuffix("Echo.SO"), "Echo.SO");
    EXPECT_EQ(PluginNameWithSuffix("so"), "so.so");
}

// Applies the edits the way the host does and returns the resulting list.
static Names Apply(Names list, const Names& names) {
    for (const auto& e : ReconcilePluginList(list, names)) {
        if (e.kind == TListEdit::Remove)
            list.erase(list.begin() + e.index);
        else if (e.kind == TListEdit::Insert || e.kind == TListEdit::Append)
            list.insert(list.begin() + e.index, e.name);
    }
    return list;
}

TEST(PluginRules, NewListingsMergeByPosition) {
    struct Case {
        Names list, names, result;
    } cases[] = {
        {{}, {"a.so", "b.so"}, {"a.so", "b.so"}},
        // Same count: nothing changes even when a name was replaced.
        {{"a.so", "b.so"}, {"a.so", "c.so"}, {"a.so", "b.so"}},
        {{"a.so", "c.so"}, {"a.so", "b.so", "c.so"}, {"a.so", "b.so", "c.so"}},
        {{"b.so"}, {"a.so", "b.so", "c.so"}, {"a.so", "b.so", "c.so"}},
        {{"A.SO", "b.so"}, {"a.so", "b.so", "z.so"}, {"A.SO", "b.so", "z.so"}},
        {{"a.so", "b.so", "c.so"}, {"b.so"}, {"b.so"}},
        {{"a.so", "b.so", "c.so", "d.so"}, {"a.so", "c.so"}, {"a.so", "c.so"}},
        // Fewer names that do not line up: entries go until one matches at its position.
        {{"a.so", "b.so", "c.so"}, {"a.so", "x.so"}, {"a.so"}},
        {{"a.so", "b.so"}, {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Apply(c.list, c.names), c.result)
            << ::testing::PrintToString(c.list) << " + " << ::testing::PrintToString(c.names);
}
