/*
 * Checks how command templates are filled with words, both directly and by way of the command
 * dialog. CommandDialogInput first adapts the dialog's field to the chosen row, then
 * ExpandTemplate puts the words in place of the placeholders. Rows are addressed by their index in
 * CommandTemplates, so the order of that table is tested as well. The last test sends such lines
 * through the command processor to the server.
 */
#include "input/command_templates.h"
#include "input_fixture.h"

#include <gtest/gtest.h>

namespace {

// What the dialog runs: "/" + the template of the row filled with the dialog's argument text.
struct DialogCase {
    // Index into CommandTemplates; the same number serves as CommandIndex in the command
    // processor.
    int row;
    std::string field;
    // Name of the active window. Row 1, PART, falls back on it when the field is empty, provided
    // it is a channel: "#a" is used, "bob" is not.
    std::string active;
    std::string runs;
};

TEST(CommandTemplates, DialogRunsTheseLines) {
    // Row 0 puts "#" before a name that does not start with a channel character, so "chat key"
    // joins #chat. An unused last parameter takes its colon with it, giving "/TOPIC #c".
    // Placeholders typed into the field vanish: "a %%P1 b" fills row 7 as "a" and "b".
    const DialogCase cases[] = {
        {0, "chat key", "", "/JOIN #chat key"},
        {0, "&local", "", "/JOIN &local"},
        {0, "#x", "", "/JOIN #x"},
        {1, "", "#a", "/PART #a"},
        {1, "", "bob", "/PART"},
        {1, "#a good bye", "", "/PART #a :good bye"},
        {1, "#a :bye", "", "/PART #a :bye"},
        {3, "#c", "", "/TOPIC #c"},
        {3, "#c new topic here", "", "/TOPIC #c :new topic here"},
        {5, "#c bob", "", "/KICK #c bob"},
        {5, "#c bob bad behaviour", "", "/KICK #c bob :bad behaviour"},
        {8, "", "", "/AWAY"},
        {8, "back soon", "", "/AWAY :back soon"},
        {10, "a b c d", "", "/WHOIS a b c d"},
        {10, "nick", "", "/WHOIS nick"},
        {12, "", "", "/QUIT"},
        {13, "bob", "", "/F bob"},
        {13, "", "", "/F"},
        {9, "/names #x", "", "/names #x"},
        {4, "//x", "", "/NICK //x"},
        {7, "a %%P1 b", "", "/NOTICE a :b"},
        {2, "", "", "/LIST"},
        {11, "#c +o bob", "", "/MODE #c +o bob"},
        {11, "#c  +o", "", "/MODE #c  +o"},
        {6, "bob #c extra", "", "/INVITE bob #c extra"},
        {14, "x", "", "/P x"},
        {18, "x", "", "/S x"},
    };
    for (const auto& c : cases) {
        std::string input = CommandDialogInput(c.field, c.row, c.active);
        std::string line = "/" + ExpandTemplate(CommandTemplates[static_cast<size_t>(c.row)].Template, input);
        EXPECT_EQ(line, c.runs) << "row " << c.row << " field '" << c.field << "'";
    }
}

// Join and Part know a channel by the server's channel characters.
TEST(CommandTemplates, DialogInputFollowsTheServersChannelCharacters) {
    EXPECT_EQ(CommandDialogInput("!abcde", kJoinTemplate, "", "#&!"), "!abcde");
    // The last argument lists the characters that open a channel name. "!" is missing from it
    // here, so the name is taken as a bare word and gets a "#".
    EXPECT_EQ(CommandDialogInput("!abcde", kJoinTemplate, "", "#&"), "#!abcde");
    EXPECT_EQ(CommandDialogInput("", kPartTemplate, "&local", "#&"), "&local");
    EXPECT_EQ(CommandDialogInput("", kPartTemplate, "&local", "#"), "");
    EXPECT_EQ(CommandDialogInput("", kPartTemplate, "+modeless", "#&+"), "+modeless");
}

TEST(CommandTemplates, EmptyWordsAndSurplusWords) {
    // A leading blank gives an empty first word; surplus words go to the last parameter.
    EXPECT_EQ(ExpandTemplate("KICK %%P1 %%P2 :%%P3", " bob"), "KICK  bob");
    // The doubled blank makes the second word empty, and everything after it, "bob x", belongs to
    // the third.
    EXPECT_EQ(ExpandTemplate("KICK %%P1 %%P2 :%%P3", "#c  bob x"), "KICK #c  :bob x");
    EXPECT_EQ(ExpandTemplate("LIST %%P", "a b c"), "LIST a b c");
    // Text that brings its own colon does not get a second one.
    EXPECT_EQ(ExpandTemplate("AWAY :%%P", ":gone"), "AWAY :gone");
    // A word full of placeholders cannot make the filling run forever.
    std::string filled = ExpandTemplate("NOTICE %%P1 :%%P2", "%%P%%P%%P %%P%%P %%%%PP");
    EXPECT_EQ(filled.find("%%P"), std::string::npos) << filled;
}

// The blank belongs to each command word, which is why a typed "/join" without one matches no row.
// Moving a row would change the meaning of the fixed indexes used in these tests.
TEST(CommandTemplates, TheTableHasItsNineteenRowsInOrder) {
    const char* words[] = {"JOIN ",   "PART ", "LIST ",  "TOPIC ", "NICK ", "KICK ", "INVITE ",
                           "NOTICE ", "AWAY ", "NAMES ", "WHOIS ", "MODE ", "QUIT ", "F ",
                           "P ",      "T ",    "V ",     "C ",     "S "};
    for (int i = 0; i < kCommandTemplateCount; ++i)
        EXPECT_EQ(TemplateCommandWord(CommandTemplates[static_cast<size_t>(i)].Template), words[i]) << i;
}

TEST_F(InputTest, TheDialogsLinesReachTheServerWithoutTheirSlash) {
    // CommandIndex picks the template, so it must be set before ExpandCommandTemplate is called.
    Commands().CommandIndex = 13;
    Commands().ExecuteCommandLine("/" + Commands().ExpandCommandTemplate("bob"));
    // QUIT has to come last because it disconnects, and nothing is sent after that. The empty
    // argument leaves a bare QUIT, to which the quit message is added.
    Commands().CommandIndex = 12;
    Settings().QuitMessage = "bye all";
    Commands().ExecuteCommandLine("/" + Commands().ExpandCommandTemplate(""));
    EXPECT_EQ(tc.Sent, (std::vector<std::string>{"PRIVMSG bob :\x01"
                                                 "FINGER\x01",
                                                 "QUIT :bye all"}));
}

} // namespace
