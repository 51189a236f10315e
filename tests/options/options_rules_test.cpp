/*
 * Checks the text and index rules behind the options lists, captions and sound button, and the
 * random word generator, without opening a window. The rule tests feed in one literal and compare
 * the result; an empty string or -1 stands for a refusal or for no selection. The generator tests
 * go from the letter table to a single step through one row and then to whole words, first from
 * scripted numbers and then from a seeded engine, so a failure points at the lowest layer that
 * breaks.
 */
#include "config/generate_name.h"
#include "config/options_rules.h"

#include <gtest/gtest.h>
#include <numeric>
#include <random>

TEST(OptionsRules, ListEntries) {
    EXPECT_EQ(ServerListEntry("  irc.example"), "irc.example:6667");
    EXPECT_EQ(ServerListEntry(" irc.example:7000 "), "irc.example:7000");
    EXPECT_EQ(ServerListEntry("irc.example:0"), "");
    EXPECT_EQ(ServerListEntry("irc.example:x"), "");
    EXPECT_EQ(ServerListEntry("   "), "");
    EXPECT_EQ(ChannelListEntry("  general"), "#general");
    EXPECT_EQ(ChannelListEntry("#general key"), "#general key");
    EXPECT_EQ(ChannelListEntry("&local"), "&local");
    EXPECT_EQ(ChannelListEntry("   "), "");
    // Blanks are cut at the front only, so the trailing one stays in the entry.
    EXPECT_EQ(PlainListEntry("  word "), "word ");
}

TEST(OptionsRules, Removal) {
    // With the flag set the last remaining entry is kept; without it removal may go on until the
    // list is empty.
    EXPECT_FALSE(RemovalAllowed(1, true));
    EXPECT_TRUE(RemovalAllowed(2, true));
    EXPECT_TRUE(RemovalAllowed(1, false));
    EXPECT_FALSE(RemovalAllowed(0, false));
    // The arguments are the removed row and the count left. Removing row 1 leaves another entry at
    // row 1; removing row 3 of four leaves rows 0 to 2, so the last one is taken.
    EXPECT_EQ(SelectionAfterRemoval(1, 3), 1);
    EXPECT_EQ(SelectionAfterRemoval(3, 3), 2);
    EXPECT_EQ(SelectionAfterRemoval(0, 0), -1);
}

TEST(OptionsRules, CaptionUpdaters) {
    EXPECT_EQ(CaptionNumberEdit("60"), "60");
    EXPECT_EQ(CaptionNumberEdit("-1"), "");
    EXPECT_EQ(CaptionNumberEdit("6x"), "");
    EXPECT_EQ(CaptionNumberEdit(""), "");
    EXPECT_EQ(FillCaption("Ping server every %s seconds", "60"), "Ping server every 60 seconds");
    // One marker is replaced; the second %s and the %d stay as plain text.
    EXPECT_EQ(FillCaption("%s%s %d", "5"), "5%s %d");
    EXPECT_EQ(FillCaption("no marker", "5"), "no marker");
}

TEST(OptionsRules, SoundPathOnTheButton) {
    std::string sixty(60, 'a');
    EXPECT_EQ(ShortSoundPath(sixty), sixty);
    // 27 + 10 + 30 = 67 characters. The first 27 and the last 30 survive around four dots, which
    // makes 61, one more than the longest path shown uncut here.
    std::string path = std::string(27, 'h') + std::string(10, 'm') + std::string(30, 't');
    EXPECT_EQ(ShortSoundPath(path), std::string(27, 'h') + "...." + std::string(30, 't'));
    EXPECT_EQ(ShortSoundPath(path).size(), 61u);
}

TEST(GenerateName, TableHoldsTheQuotedRows) {
    // All 69 counts of row q lie under u, so u follows q whatever number is drawn. The word tests
    // below rely on this.
    const auto& q = kLetterPairCounts['q' - 'a'];
    EXPECT_EQ(std::accumulate(q.begin(), q.end(), 0), 69);
    EXPECT_EQ(q['u' - 'a'], 69);
    const auto& z = kLetterPairCounts['z' - 'a'];
    EXPECT_EQ(z['a' - 'a'], 6);
    EXPECT_EQ(z['e' - 'a'], 8);
    EXPECT_EQ(z['o' - 'a'], 3);
    EXPECT_EQ(std::accumulate(z.begin(), z.end(), 0), 17);
    const auto& a = kLetterPairCounts[0];
    EXPECT_EQ(std::accumulate(a.begin(), a.end(), 0), 1744);
    std::vector<int> sorted(a.begin(), a.end());
    // Sorting through reverse iterators puts the largest counts first.
    std::sort(sorted.rbegin(), sorted.rend());
    EXPECT_EQ(std::vector<int>(sorted.begin(), sorted.begin() + 4), (std::vector<int>{321, 261, 210, 207}));
    EXPECT_EQ(a['n' - 'a'], 321);
    EXPECT_EQ(a['r' - 'a'], 261);
    EXPECT_EQ(a['l' - 'a'], 210);
    EXPECT_EQ(a['t' - 'a'], 207);
    // A row that sums to 0 would leave its letter with no follower to draw.
    for (const auto& row : kLetterPairCounts)
        EXPECT_GT(std::accumulate(row.begin(), row.end(), 0), 0);
}

TEST(GenerateName, NextLetterWalksTheRunningShares) {
    EXPECT_EQ(NextLetter('q', 0.0), 'u');
    EXPECT_EQ(NextLetter('q', 0.999), 'u');
    EXPECT_EQ(NextLetter('z', 0.0), 'a'); // a: 6/17
    // The shares of row z end at 6/17 for a, 14/17 for e and 17/17 for o. The 1e-9 steps just past
    // a boundary, so rounding cannot put the draw back on the earlier letter.
    EXPECT_EQ(NextLetter('z', 6.0 / 17 + 1e-9), 'e');
    EXPECT_EQ(NextLetter('z', 14.0 / 17 + 1e-9), 'o');
    EXPECT_EQ(NextLetter('z', 1.0), 'z'); // no share holds it: the previous letter again
}

TEST(GenerateName, LengthAndLettersFromAScriptedSource) {
    std::vector<int> uniforms = {4, 16}; // length 3 + 1 + 4 = 8, first letter "q"
    size_t ui = 0;
    // Two whole numbers are enough, one for the length and one for the first letter ('a' + 16 is
    // 'q'). The fraction stays at 0.0, which picks u next.
    TRandomSource scripted{[&](int) { return uniforms[ui++]; }, [] { return 0.0; }};
    std::string w = GenerateName(5, 3, scripted);
    EXPECT_EQ(w.size(), 8u);
    EXPECT_EQ(w.substr(0, 2), "qu");
}

TEST(GenerateName, RandomWordsStayInRange) {
    std::mt19937 rng(7);
    TRandomSource seeded{[&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); },
                         [&] { return std::uniform_real_distribution<double>(0, 1)(rng); }};
    std::set<size_t> lengths;
    for (int i = 0; i < 500; ++i) {
        std::string w = GenerateName(5, 3, seeded);
        lengths.insert(w.size());
        for (char c : w)
            ASSERT_TRUE(c >= 'a' && c <= 'z') << w;
        // Starts at 1 to look back one letter; a q at the end of a word has no follower to check.
        for (size_t k = 1; k < w.size(); ++k)
            if (w[k - 1] == 'q')
                EXPECT_EQ(w[k], 'u') << w;
    }
    // Comparing whole sets proves two things: no length leaves 3 + 1 + 0 = 4 to 3 + 1 + 4 = 8, and
    // all five lengths turn up.
    EXPECT_EQ(lengths, (std::set<size_t>{4, 5, 6, 7, 8}));
    EXPECT_EQ(CapitalizeFirst("word"), "Word");
}
