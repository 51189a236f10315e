/*
 * Checks how the program's texts are replaced by those of an ini-style language file, and how a
 * language is picked for the menu. Many tests take the sections of MinimalLanguage, change one,
 * turn them into file text with Bytes and load that into a TLanguageTexts. A lookup gives a
 * section, a number counted from 1 and an English fallback: a number past the section's Count
 * yields the fallback, a number within it whose key is absent yields "*error*". A refused load
 * still replaces the lists, so its result and the texts are checked separately.
 */
#include "config/language.h"
#include "config/language_tables.h"
#include "support/language_fixture.h"

#include <gtest/gtest.h>

namespace {

// The smallest file the usability rule accepts: one entry in every required section.
TLanguageSections MinimalLanguage() {
    TLanguageSections s;
    for (const char* name :
         {"Main", "NamePopup", "Text", "Hints", "Cmd", "Options", "Multiline", "Colors", "Other"}) {
        // Each entry names its own section, as in "one Main", so a text taken from the wrong
        // section shows up in a comparison.
        s[name]["Count"] = "1";
        s[name]["1"] = std::string("one ") + name;
    }
    return s;
}

std::string Bytes(const TLanguageSections& s) {
    return LanguageFileText(s).toStdString();
}

} // namespace

TEST(LanguageTexts, BuiltInSectionsBeforeAnyFile) {
    TLanguageTexts t;
    EXPECT_EQ(t.Count("Cmd"), 22);
    EXPECT_EQ(t.Text("Cmd", 1, "x"), "Command processor");
    EXPECT_EQ(t.Text("Cmd", 22, "x"), "CTCP SOUND");
    EXPECT_EQ(t.Text("Other", 2, "x"), "Channel/Nick");
    // Beyond the built-in entries, and in every other section, the caller's English text holds.
    EXPECT_EQ(t.Text("Other", 3, "***DISCONNECTED***"), "***DISCONNECTED***");
    EXPECT_EQ(t.Text("Main", 8, "Options"), "Options");
    EXPECT_EQ(t.Text("NoSuchSection", 1, "fallback"), "fallback");
    EXPECT_EQ(t.Count("Main"), 0);
}

TEST(LanguageTexts, EntriesFollowTheProfileValueRules) {
    TLanguageTexts t;
    // Section and key names match without regard to case, and the first of two equal names wins.
    // Blanks around a value are dropped, but a matching pair of quotes is removed and keeps the
    // blanks inside; a lone quote stays as text. Both kinds of line ending occur on purpose.
    std::string file = "; a comment\r\n"
                       "[main]\r\n"
                       "COUNT = 4\r\n"
                       "1 =   &Fichier   \r\n"
                       "2=\"  quoted  \"\r\n"
                       "3='single'\r\n"
                       "4=\"unbalanced\n"
                       "1=second one is ignored\n"
                       "[Main]\n"
                       "1=a second section of the same name is ignored\n";
    // The other required sections get one entry each, or the usability rule would refuse the file
    // before the values could be checked.
    for (auto& [name, n] : std::map<std::string, int>{{"NamePopup", 1},
                                                      {"Text", 1},
                                                      {"Hints", 1},
                                                      {"Cmd", 1},
                                                      {"Options", 1},
                                                      {"Multiline", 1},
                                                      {"Colors", 1},
                                                      {"Other", 1}})
        file += "[" + name + "]\nCount=" + std::to_string(n) + "\n1=x\n";
    ASSERT_TRUE(t.LoadLanguageText(file));
    EXPECT_EQ(t.Text("Main", 1, "&File"), "&Fichier");
    EXPECT_EQ(t.Text("Main", 2, ""), "  quoted  ");
    EXPECT_EQ(t.Text("Main", 3, ""), "single");
    EXPECT_EQ(t.Text("Main", 4, ""), "\"unbalanced");
    // COUNT = 4 makes 5 the first number outside the section, so the caller's text comes back.
    EXPECT_EQ(t.Text("Main", 5, "English"), "English");
}

TEST(LanguageTexts, LongValuesAreCutAt2047) {
    TLanguageTexts t;
    auto s = MinimalLanguage();
    s["Main"]["1"] = std::string(5000, 'x');
    ASSERT_TRUE(t.LoadLanguageText(Bytes(s)));
    EXPECT_EQ(t.Text("Main", 1, "").size(), 2047u);
}

TEST(LanguageTexts, MissingKeyInsideCountReadsAsError) {
    TLanguageTexts t;
    auto s = MinimalLanguage();
    // Key 2 is absent although Count is 3. Number 2 is therefore within range and reads as
    // "*error*", and Has is true for it, while 4 is out of range and gives the fallback.
    s["Hints"] = {{"Count", "3"}, {"1", "h1"}, {"3", "h3"}};
    ASSERT_TRUE(t.LoadLanguageText(Bytes(s)));
    EXPECT_EQ(t.Text("Hints", 1, "Connect/Disconnect"), "h1");
    EXPECT_EQ(t.Text("Hints", 2, "Options"), "*error*");
    EXPECT_EQ(t.Text("Hints", 3, "Find"), "h3");
    EXPECT_EQ(t.Text("Hints", 4, "Monochrome Mode"), "Monochrome Mode");
    EXPECT_TRUE(t.Has("Hints", 2));
    EXPECT_FALSE(t.Has("Hints", 4));
    // A key written with a leading zero is not the key named 1 in decimal.
    s["Hints"] = {{"Count", "1"}, {"01", "zero"}};
    ASSERT_TRUE(t.LoadLanguageText(Bytes(s)));
    EXPECT_EQ(t.Text("Hints", 1, "x"), "*error*");
}

TEST(LanguageTexts, CountValues) {
    // Decimal and 0x numbers count. Text, nothing at all, a negative number, trailing words and a
    // number too large for an int each give 0, so "2 entries" is not read as 2.
    struct Case {
        const char* count;
        int expected;
    } cases[] = {{"2", 2}, {"0x2", 2}, {"two", 0}, {"", 0}, {"-5", 0}, {"2 entries", 0}, {"99999999999", 0}};
    for (auto& c : cases) {
        TLanguageTexts t;
        auto s = MinimalLanguage();
        s["Text"] = {{"Count", c.count}, {"1", "joins!"}, {"2", "is now known as!"}};
        // The result is not checked because it differs by case: a count of 0 leaves a required
        // section empty and the file is refused. The lists are replaced either way, which is what
        // the lines below rely on.
        t.LoadLanguageText(Bytes(s));
        EXPECT_EQ(t.Count("Text"), c.expected) << c.count;
        EXPECT_EQ(t.Text("Text", 1, "joins"), c.expected >= 1 ? "joins!" : "joins") << c.count;
    }
}

TEST(LanguageTexts, HugeCountCostsNothing) {
    TLanguageTexts t;
    auto s = MinimalLanguage();
    // Two billion still fits a 32-bit int and is taken as the count. Building one string for each
    // counted entry would use up time or memory here; a lookup has to find the missing key only
    // when asked.
    s["Options"]["Count"] = "2000000000";
    ASSERT_TRUE(t.LoadLanguageText(Bytes(s)));
    EXPECT_EQ(t.Text("Options", 1999999999, "x"), "*error*");
}

TEST(LanguageTexts, UsabilityRule) {
    TLanguageTexts t;
    EXPECT_TRUE(t.LoadLanguageText(Bytes(MinimalLanguage())));
    // ChannelPopup and SendReceive may be empty; each other section is required.
    for (const char* name :
         {"Main", "NamePopup", "Text", "Hints", "Cmd", "Options", "Multiline", "Colors", "Other"}) {
        auto s = MinimalLanguage();
        s.erase(name);
        EXPECT_FALSE(t.LoadLanguageText(Bytes(s))) << name;
        // Start again from a full set, since the section was erased above. A section with Count 0
        // is refused just like one that is absent.
        s = MinimalLanguage();
        s[name]["Count"] = "0";
        EXPECT_FALSE(t.LoadLanguageText(Bytes(s))) << name;
    }
}

TEST(LanguageTexts, RefusedFileStillReplacesTheLists) {
    TLanguageTexts t;
    auto s = MinimalLanguage();
    s["Main"]["Count"] = "0";
    s["Text"] = {{"Count", "1"}, {"1", "rejoint"}};
    // Main has no entries, so the load returns false, yet the Text and Cmd entries from the same
    // file are already in use afterwards.
    EXPECT_FALSE(t.LoadLanguageText(Bytes(s)));
    EXPECT_EQ(t.Text("Text", 1, "joins"), "rejoint");
    // The built-in command-processor texts went with the old lists.
    EXPECT_EQ(t.Text("Cmd", 1, "Command processor"), "one Cmd");
}

TEST(LanguageTexts, TextThatIsNotIniIsRefusedAndEmptiesTheLists) {
    TLanguageTexts t;
    std::string garbage;
    // An odd multiplier steps through all 256 byte values before repeating, so zero bytes,
    // brackets, equals signs and line ends are all among the 4096 bytes, the same ones on each
    // run.
    for (int i = 0; i < 4096; ++i)
        garbage.push_back(static_cast<char>((i * 7919) & 0xFF));
    // The second text has key lines but no section header to put them under. Only the first round
    // starts with the built-in texts; the later ones check that the lists stay empty.
    for (const std::string& text : {garbage, std::string("just some words\nCount=3\n1=a\n"), std::string()}) {
        EXPECT_FALSE(t.LoadLanguageText(text));
        EXPECT_EQ(t.Count("Cmd"), 0);
        EXPECT_EQ(t.Text("Cmd", 1, "Command processor"), "Command processor");
    }
}

TEST(LanguageFile, LoadsFromHomeDirectoryWithoutRegardToCase) {
    TTempHome home;
    home.WriteLanguage("RUSSIAN.LNG", MinimalLanguage());
    TLanguageTexts t;
    EXPECT_TRUE(t.LoadLanguageFile("Russian.lng"));
    EXPECT_EQ(t.Text("Main", 1, ""), "one Main");
    // A file that is not there also clears the lists, so the Russian entries loaded just before
    // are gone.
    EXPECT_FALSE(t.LoadLanguageFile("Missing.lng"));
    EXPECT_EQ(t.Count("Main"), 0);
}

TEST(LanguageFile, NeverReadsOutsideTheHomeDirectory) {
    TTempHome home;
    QDir(home.Path()).mkdir("sub");
    home.Write("sub/inner.lng", LanguageFileText(MinimalLanguage()));
    home.Write("top.lng", LanguageFileText(MinimalLanguage()));
    TLanguageTexts t;
    // Only the name part inner.lng is looked for, in the home directory itself, and the file lies
    // in sub.
    EXPECT_FALSE(t.LoadLanguageFile("sub/inner.lng"));
    EXPECT_TRUE(t.LoadLanguageFile("sub/../top.lng")); // the name part only: top.lng
    EXPECT_FALSE(t.LoadLanguageFile(""));
}

TEST(LanguageTables, EnglishTextsOfTheMainWindow) {
    EXPECT_STREQ(LanguageEnglish("Main", 1), "&File");
    EXPECT_STREQ(LanguageEnglish("Main", 73), "Private Only");
    EXPECT_STREQ(LanguageEnglish("Hints", 30), "Download active");
    // Corrected spellings keep their entry numbers.
    EXPECT_STREQ(LanguageEnglish("NamePopup", 22), "Ban (address)");
    EXPECT_STREQ(LanguageEnglish("Main", 61), "Increase Opacity");
    EXPECT_STREQ(LanguageEnglish("ChannelPopup", 5), "Topic");
    // One past the last entry of the section gives a null pointer and not an empty string, so
    // callers must test for it.
    EXPECT_EQ(LanguageEnglish("Main", 74), nullptr);
}

// A language file written on Windows in Windows-1251 and one written in UTF-8 both read right;
// a German file, which Windows-1251 cannot hold, works in UTF-8.
TEST(LanguageTexts, Cp1251AndUtf8Files) {
    TTempHome home;
    TLanguageSections russian = MinimalLanguage();
    russian["Main"]["1"] = "\xD4\xE0\xE9\xEB \x97 \xB9"; // Файл — № in Windows-1251
    home.WriteLanguage("Russian.lng", russian);
    TLanguageSections german = MinimalLanguage();
    german["Main"]["1"] =
        "&Datei \xC3\xBC\xC3\xB6\xC3\xA4\xC3\x9F \xE2\x80\x94 \xF0\x9F\x98\x80"; // &Datei üöäß — 😀
    home.WriteLanguage("German.lng", german);
    // The same German text behind a UTF-8 byte order mark must load like the file without one.
    home.Write("Bom.lng", "\xEF\xBB\xBF" + LanguageFileText(german));

    TLanguageTexts t;
    ASSERT_TRUE(t.LoadLanguageFile("Russian.lng"));
    // Texts are handed out as UTF-8 whatever the file held: the single byte D4 becomes D0 A4, and
    // 97, the dash, becomes E2 80 94.
    EXPECT_EQ(t.Text("Main", 1, "x"), "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB \xE2\x80\x94 \xE2\x84\x96");
    EXPECT_EQ(t.Text("Text", 1, "x"), "one Text");
    for (const char* file : {"German.lng", "Bom.lng"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(t.LoadLanguageFile(file));
        EXPECT_EQ(t.Text("Main", 1, "x"), german["Main"]["1"]);
        EXPECT_EQ(t.Text("Other", 1, "x"), "one Other");
    }
    // One byte that is not UTF-8 makes the whole file Windows-1251, the UTF-8 entries included.
    german["Text"]["1"] = "\xE4"; // a Windows-1251 letter
    ASSERT_TRUE(t.LoadLanguageText(Bytes(german)));
    EXPECT_EQ(t.Text("Text", 1, "x"), "\xD0\xB4");
    // "&Datei " takes 7 bytes. The two UTF-8 bytes of ü, C3 BC, are now read as two Windows-1251
    // letters, D0 93 and D1 98, so a cut at 10 bytes ends in the middle of the second letter.
    EXPECT_EQ(t.Text("Main", 1, "x").substr(0, 10), "&Datei \xD0\x93\xD1");
}

#include "config/language_menu.h"

// Only the final extension goes, in either case; then the first letter is raised and the rest
// lowered, also beyond ASCII. A name that is nothing but the extension leaves an empty caption.
TEST(LanguageMenuRules, CaptionFromFileName) {
    EXPECT_EQ(LanguageCaption("RUSSIAN.lng"), "Russian");
    EXPECT_EQ(LanguageCaption("english.LNG"), "English");
    EXPECT_EQ(LanguageCaption("my.lang.lng"), "My.lang");
    EXPECT_EQ(LanguageCaption("русский.lng"), "Русский");
    EXPECT_EQ(LanguageCaption("ÜBERSETZT.lng"), "Übersetzt");
    EXPECT_EQ(LanguageCaption(".lng"), "");
}

// A caption equal to the language setting, without regard to case, wins even when the russian flag
// is set. With "unknown" the flag decides between Russian and English, the first of equal captions
// is taken, and -1 means that nothing fits.
TEST(LanguageMenuRules, StartupChoice) {
    struct Case {
        std::vector<std::string> captions;
        std::string language;
        bool russian;
        int expected;
    } cases[] = {
        {{"English", "Russian"}, "unknown", true, 1}, {{"English", "Russian"}, "unknown", false, 0},
        {{"Russian", "English"}, "english", true, 1}, {{"Deutsch", "English"}, "DEUTSCH", false, 0},
        {{"Deutsch"}, "unknown", true, -1},           {{}, "unknown", false, -1},
        {{"Russian", "Russian"}, "unknown", true, 0},
    };
    for (auto& c : cases) {
        std::vector<int> clicked;
        int got =
            ChooseStartupLanguage(c.captions, c.language, c.russian, [&](int i) { clicked.push_back(i); });
        EXPECT_EQ(got, c.expected) << c.language;
        // The callback must run exactly once with the returned index, and not at all for -1.
        EXPECT_EQ(clicked, c.expected < 0 ? std::vector<int>{} : std::vector<int>{c.expected});
    }
}
