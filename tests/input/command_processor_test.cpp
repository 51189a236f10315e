/*
 * Types lines into a connected test client and compares the protocol lines caught by the send sink
 * with the expected ones. A table of typed lines, each run with its own colours, covers the plain
 * mapping from text to protocol. The single tests around it cover what outlives one line: the
 * target, the history, the notice choice, the quit state and the open windows. A few tests need no
 * client: they check how plugin switches and run commands are split, and one of them starts a real
 * process.
 */
#include "config/settings.h"
#include "input/run_command.h"
#include "input_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

// The byte that opens and closes a CTCP message inside PRIVMSG or NOTICE text.
const std::string kSoh = "\x01";
// The literal is split because a hex escape swallows every hex digit after it: "\x0304" would be
// one oversized escape instead of the colour byte followed by "04". The split literals further
// down have the same reason.
const std::string kRed = "\x03"
                         "04";

// One row of the table: the text typed, the colour settings in force, and the full list of lines
// expected at the server.
struct TypedCase {
    const char* name;
    std::string typed;
    // -1 stands for no colour. A back colour without a fore colour has no effect, so fore -1 with
    // back 5 still sends plain "hi".
    int fore, back;
    std::vector<std::string> sent;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TypedCase. Failures then show the row's name instead of a dump of its bytes.
void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << c.name;
}

class TypedLines : public InputTest, public ::testing::WithParamInterface<TypedCase> {};

// The settings and the target must be in place before Type, which submits the line at once. No row
// sends a CTCP request to "me", so requests to oneself stay out of this table. The whole list is
// compared, so a surplus line fails a row just as a missing one does.
TEST_P(TypedLines, SendExactlyTheseProtocolLines) {
    const auto& c = GetParam();
    Settings().ForeColor = c.fore;
    Settings().BackColor = c.back;
    Settings().Nickname = "me";
    Client().ActiveWindowName = "#a";
    Type(c.typed);
    EXPECT_EQ(tc.Sent, c.sent);
    EXPECT_EQ(tc.host.InputLine, "");
}

// The lambda at the end makes each row's name the test's suffix, so names must be unique and hold
// just letters, digits and underscores. Fore 4 and back 12 turn "hi" into the colour byte, "04,12"
// and "hi", with fore padded to two digits. Text opening with its own colour or reverse code gets
// no prefix, and neither does /msg text. Template words need the blank after them: "/join #x key"
// becomes "JOIN #x key", while a bare "/join" goes out raw in the case it was typed.
INSTANTIATE_TEST_SUITE_P(
    Table, TypedLines,
    ::testing::Values(
        TypedCase{"PlainText", "hi", -1, -1, {"PRIVMSG #a :hi"}},
        TypedCase{"PlainTextForeAndBack",
                  "hi",
                  4,
                  12,
                  {"PRIVMSG #a :\x03"
                   "04,12hi"}},
        TypedCase{"PlainTextForeOnly", "hi", 4, -1, {"PRIVMSG #a :" + kRed + "hi"}},
        TypedCase{"OwnColourKept",
                  "\x03"
                  "09hi",
                  4,
                  12,
                  {"PRIVMSG #a :\x03"
                   "09hi"}},
        TypedCase{"ReverseNotColoured", "\x16hi", 4, 12, {"PRIVMSG #a :\x16hi"}},
        TypedCase{"NoForeNoColour", "hi", -1, 5, {"PRIVMSG #a :hi"}},
        TypedCase{"Action", "/me waves", 4, -1, {"PRIVMSG #a :" + kSoh + "ACTION " + kRed + "waves" + kSoh}},
        TypedCase{"ActionOwnColour",
                  "/ME \x03"
                  "02x",
                  4,
                  -1,
                  {"PRIVMSG #a :" + kSoh +
                   "ACTION \x03"
                   "02x" +
                   kSoh}},
        TypedCase{"ActionNoColour", "/me waves", -1, 3, {"PRIVMSG #a :" + kSoh + "ACTION waves" + kSoh}},
        TypedCase{"MsgWithText", "/msg bob hello there", 4, -1, {"PRIVMSG bob :hello there"}},
        TypedCase{"MsgOneWordIsRaw", "/msg WHO", -1, -1, {"WHO"}},
        TypedCase{"RawTrimsLeft", "/raw   PRIVMSG x :y ", -1, -1, {"PRIVMSG x :y "}},
        TypedCase{"Quote", "/QUOTE MODE #a +i", -1, -1, {"MODE #a +i"}},
        TypedCase{"PartAll", "/partall whatever", -1, -1, {"JOIN 0"}},
        TypedCase{"Unknown", "/whatever x", -1, -1, {"whatever x"}},
        TypedCase{"RunOffIsRaw", "/RUN notepad a.txt", -1, -1, {"RUN notepad a.txt"}},
        TypedCase{"JoinTemplate", "/join #x key", -1, -1, {"JOIN #x key"}},
        TypedCase{"PartTemplate", "/part #a good bye", -1, -1, {"PART #a :good bye"}},
        TypedCase{"TopicTemplateDropsColon", "/topic #c", -1, -1, {"TOPIC #c"}},
        TypedCase{"WordWithoutBlankMatchesNoTemplate", "/join", -1, -1, {"join"}},
        TypedCase{
            "TemplateCaseInsensitive", "/KiCk #c bob bad behaviour", -1, -1, {"KICK #c bob :bad behaviour"}},
        TypedCase{"CtcpVersion", "/v bob", -1, -1, {"PRIVMSG bob :" + kSoh + "VERSION" + kSoh}},
        TypedCase{"CtcpFingerColonTarget", "/F :bob", -1, -1, {"PRIVMSG bob :" + kSoh + "FINGER" + kSoh}},
        TypedCase{"CtcpPing", "/p nick", -1, -1, {"PRIVMSG nick :" + kSoh + "PING 123456789" + kSoh}},
        TypedCase{"CtcpTime", "/t nick", -1, -1, {"PRIVMSG nick :" + kSoh + "TIME" + kSoh}},
        TypedCase{"CtcpClientInfo", "/c nick", -1, -1, {"PRIVMSG nick :" + kSoh + "CLIENTINFO" + kSoh}},
        TypedCase{"CtcpSound", "/s nick", -1, -1, {"PRIVMSG nick :" + kSoh + "SOUND" + kSoh}},
        TypedCase{"FingerWithoutTargetIsRaw", "/F ", -1, -1, {"F"}},
        TypedCase{"ServerTimeIsNotCtcp", "/time", -1, -1, {"time"}},
        TypedCase{"QuitWithMessageTemplate", "/quit bye", -1, -1, {"QUIT :bye"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The modifiers are compared as a whole: Ctrl alone gives a NOTICE, Ctrl with Shift an ordinary
// PRIVMSG. The second line also shows that the next Enter replaces the earlier notice choice.
TEST_F(InputTest, CtrlEnterSendsNoticeAndOtherModifiersDoNot) {
    Client().ActiveWindowName = "#a";
    Type("hi", ssCtrl);
    Type("ho", ssCtrl | ssShift);
    Type("hu", 0);
    EXPECT_EQ(tc.Sent, (std::vector<std::string>{"NOTICE #a :hi", "PRIVMSG #a :ho", "PRIVMSG #a :hu"}));
}

TEST_F(InputTest, SendAsNoticeStaysForLinesFromOtherCallers) {
    Client().ActiveWindowName = "#a";
    Type("x", ssCtrl);
    // ProcessInputLine gets no modifiers, so the choice made by the last Enter still holds and the
    // Ctrl from "x" turns this line into a NOTICE too.
    Commands().ProcessInputLine("pasted");
    EXPECT_EQ(tc.Sent.back(), "NOTICE #a :pasted");
}

TEST_F(InputTest, NothingHappensWhileDisconnected) {
    // The fixture starts out connected, so the flag has to be taken back first. All three ways in
    // are tried: Enter, a menu-style command line and a line from another caller.
    Client().State().Connected = false;
    Type("hello");
    Commands().ExecuteCommandLine("/WHOIS x");
    Commands().ProcessInputLine("/join #x");
    EXPECT_TRUE(tc.Sent.empty());
    // The typed text stays in the field, so the user does not lose it and can send it after
    // connecting.
    EXPECT_EQ(tc.host.InputLine, "hello");
    EXPECT_TRUE(Commands().History.empty());
}

TEST_F(InputTest, EmptyAfterRemovingLineBreaksSendsNothing) {
    // Removing the CR and LF leaves nothing, and an empty line is neither sent nor kept in the
    // history.
    Type("\r\n");
    EXPECT_TRUE(tc.Sent.empty());
    EXPECT_TRUE(Commands().History.empty());
}

TEST_F(InputTest, NoTypedOrBuiltTextCanStartASecondProtocolLine) {
    Client().ActiveWindowName = "#a";
    Type("hi\r\nQUIT :pwned");
    // The length is given because a string built from the bare literal would end at the NUL.
    // Counted out, "/msg bob a" is 10, CR LF 2, "QUIT" 4, the NUL and "x" 2, together 18.
    Commands().ProcessInputLine(std::string("/msg bob a\r\nQUIT\0x", 18));
    Commands().ProcessInputLine("/join #x\nPRIVMSG evil :y");
    Commands().ExecuteCommandLine("/WHOIS a\rb");
    ASSERT_EQ(tc.Sent.size(), 4u);
    for (const auto& line : tc.Sent) {
        // The search set also needs its length, 3, or the NUL would not be among the characters
        // looked for.
        EXPECT_EQ(line.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << line;
    }
    // The line break is dropped without a blank in its place, so "hi" and "QUIT" run together into
    // one message text.
    EXPECT_EQ(tc.Sent[0], "PRIVMSG #a :hiQUIT :pwned");
    // The word QUIT inside a message must not count as the user's own wish to leave.
    EXPECT_FALSE(Client().State().UserDisconnect);
}

TEST_F(InputTest, JoinMakesTheChannelTheTarget) {
    struct {
        const char* typed;
        // The first channel of a list becomes the target. In "/raw JOIN  #w" the doubled blank
        // makes the word after JOIN empty, so the target becomes empty as well.
        const char* target;
    } cases[] = {{"/join #x key", "#x"}, {"/join #x,#y", "#x"}, {"/JOIN #z", "#z"}, {"/raw JOIN  #w", ""}};
    for (auto& c : cases) {
        // Set anew for each case, so that a join which left the target alone would show up as
        // "before".
        Client().ActiveWindowName = "before";
        Type(c.typed);
        EXPECT_EQ(Client().ActiveWindowName, c.target) << c.typed;
    }
    // Relies on the raw JOIN being the last case: its empty target leaves two blanks in "PRIVMSG
    // :hello".
    Type("hello");
    EXPECT_EQ(tc.Sent.back(), "PRIVMSG  :hello");
}

TEST_F(InputTest, QuitAddsTheQuitMessageAndDisconnects) {
    Settings().QuitMessage = "see you";
    Type("/quit");
    // "/quit" has no blank after it and so matches no template; the word keeps its lower case and
    // the quit message is added behind a colon. "/quit bye" in the table takes the template and
    // sends "QUIT :bye".
    EXPECT_EQ(tc.Sent, std::vector<std::string>{"quit :see you"});
    EXPECT_TRUE(Client().State().UserDisconnect);
    // Quitting holds just during the wait for the server, which is over when Type returns. The
    // fixture cuts that wait to 20 ms.
    EXPECT_FALSE(Client().State().Quitting);
    EXPECT_FALSE(Client().State().Connected);
}

TEST_F(InputTest, FinishQuitWithoutAQuitDisconnectsAtOnce) {
    Commands().FinishQuit();
    EXPECT_FALSE(Client().State().Connected);
}

TEST_F(InputTest, NickBeforeRegistrationIsTakenAtOnce) {
    Settings().Nickname = "taken";
    Type("/nick other");
    EXPECT_EQ(Settings().Nickname, "taken");
    // Without this flag a /nick line is sent but leaves the setting alone, as the check above
    // shows. With it the new name is stored straight away.
    Client().State().NickRejected = true;
    Type("/nick  other2 ");
    EXPECT_EQ(tc.Sent.back(), "NICK  other2"); // the doubled blank gives an empty first word
    EXPECT_EQ(Settings().Nickname, "other2");
}

TEST_F(InputTest, CtcpToOwnNickArmsOwnLineEntered) {
    Settings().Nickname = "Me";
    // The nickname is compared without regard to case, "ME" against "Me". A request to someone
    // else clears the flag again, and a plain message sets it.
    Type("/v ME");
    EXPECT_TRUE(Client().State().OwnLineEntered);
    Type("/v bob");
    EXPECT_FALSE(Client().State().OwnLineEntered);
    Type("hello");
    EXPECT_TRUE(Client().State().OwnLineEntered);
}

TEST_F(InputTest, PingNotesWhenItWasSent) {
    QDateTime before = QDateTime::currentDateTime();
    Type("/p bob");
    EXPECT_TRUE(Client().State().CtcpPingSentAt.isValid());
    // The stamp may lie up to one millisecond before the time noted ahead of the command.
    EXPECT_GE(Client().State().CtcpPingSentAt, before.addMSecs(-1));
}

// The lines follow the order in which the windows were created: #a, #b and &c for /amsg and /ame,
// bob for /qmsg and /qme. The server window gets none. The colour rules match those for single
// lines: fore 4 is put before "hello" and "waves", but "x" with its own colour 05 stays as it is.
TEST_F(InputTest, AmsgAndAmeGoToEveryChannelQmsgToEveryPrivateWindow) {
    AddWindow("#a");
    AddWindow("bob");
    AddWindow("#b");
    AddWindow("&c");
    Settings().ForeColor = 4;
    Type("/AMSG hello");
    EXPECT_EQ(tc.Sent,
              (std::vector<std::string>{"PRIVMSG #a :" + kRed + "hello", "PRIVMSG #b :" + kRed + "hello",
                                        "PRIVMSG &c :" + kRed + "hello"}));
    tc.Sent.clear();
    Type("/qme waves");
    EXPECT_EQ(tc.Sent,
              (std::vector<std::string>{"PRIVMSG bob :" + kSoh + "ACTION " + kRed + "waves" + kSoh}));
    tc.Sent.clear();
    Type("/qmsg yo");
    Type("/ame \x03"
         "05x");
    EXPECT_EQ(tc.Sent, (std::vector<std::string>{"PRIVMSG bob :" + kRed + "yo",
                                                 "PRIVMSG #a :\x01"
                                                 "ACTION \x03"
                                                 "05x\x01",
                                                 "PRIVMSG #b :\x01"
                                                 "ACTION \x03"
                                                 "05x\x01",
                                                 "PRIVMSG &c :\x01"
                                                 "ACTION \x03"
                                                 "05x\x01"}));
    EXPECT_EQ(tc.host.InputLine, "");
}

TEST_F(InputTest, ClearEmptiesOnlyTheActiveWindow) {
    int a = AddWindow("#a");
    tc.ServerView()->AppendLine("server text", {});
    tc.View("#a")->AppendLine("channel text", {});
    Client().Windows().SetActive(a);
    // Despite its name the command touches just the active window, which is why #a is made active
    // first. The server window's text has to survive.
    Type("/clearall");
    EXPECT_EQ(tc.View("#a")->Length(), 0);
    EXPECT_GT(tc.ServerView()->Length(), 0);
    EXPECT_TRUE(tc.Sent.empty());
}

TEST_F(InputTest, QueryOpensThePrivateWindowAndMaySendAMessage) {
    // The "@" in front of a nick is taken off before the window is looked up or opened, so the
    // window is called "bob". Nothing goes to the server until there is text after the nick.
    Type("/query @bob");
    EXPECT_GE(Client().Windows().Find("bob"), 0);
    EXPECT_EQ(Client().ActiveWindowName, "bob");
    EXPECT_TRUE(tc.Sent.empty());
    Type("/query carol hi there");
    EXPECT_EQ(Client().ActiveWindowName, "carol");
    EXPECT_EQ(Client().Windows().Active().WindowName, "carol");
    EXPECT_EQ(tc.Sent, std::vector<std::string>{"PRIVMSG carol :hi there"});
}

TEST_F(InputTest, PluginSwitchesSendNothing) {
    Type("/plugin -a +b c");
    EXPECT_TRUE(tc.Sent.empty());
    EXPECT_EQ(tc.host.InputLine, "");
    // Blanks alone name no plugin, and here an empty line does go to the server.
    Type("/plugin   ");
    EXPECT_EQ(tc.Sent, std::vector<std::string>{""});
}

TEST(PluginSwitches, SignsChooseOnAndOff) {
    using P = std::vector<std::pair<std::string, bool>>;
    // A word without a sign counts as switched on, like "c" here. The doubled blank in the next
    // case yields no empty name.
    EXPECT_EQ(ParsePluginSwitches("-a +b c"), (P{{"a", false}, {"b", true}, {"c", true}}));
    EXPECT_EQ(ParsePluginSwitches("x  -y"), (P{{"x", true}, {"y", false}}));
}

TEST_F(InputTest, EmptyCommandLinesGoOutAsBareLines) {
    // Typed, "/F " sends "F", as the table shows. ExecuteCommandLine passes by the templates, so
    // the same text ends up as an empty line.
    Commands().ExecuteCommandLine("/F ");
    Commands().ExecuteCommandLine("/MSG ");
    EXPECT_EQ(tc.Sent, (std::vector<std::string>{"", ""}));
}

TEST_F(InputTest, ExecuteCommandLineSkipsTemplatesAndReplacesTheInputLine) {
    tc.host.InputLine = "half typed";
    Commands().ExecuteCommandLine("/JOIN #x key");
    EXPECT_EQ(tc.Sent, std::vector<std::string>{"JOIN #x key"});
    EXPECT_EQ(tc.host.InputLine, "");
    // The flag must be down again after the call, or lines typed later would no longer be
    // expanded.
    EXPECT_FALSE(Commands().NoTemplateExpansion);
    // Without expansion a template's command word is an ordinary raw line.
    Commands().ExecuteCommandLine("/part #x bye");
    EXPECT_EQ(tc.Sent.back(), "part #x bye");
}

TEST_F(InputTest, TypedTemplateSetsCommandIndex) {
    Type("/names #x");
    // 9 is the row of NAMES in the template table. "/hello" matches no row and leaves the index as
    // it was.
    EXPECT_EQ(Commands().CommandIndex, 9);
    Type("/hello");
    EXPECT_EQ(Commands().CommandIndex, 9);
}

TEST_F(InputTest, HistoryWalksBackToTheOldestAndDownStartsOver) {
    EXPECT_FALSE(Commands().HistoryUp().has_value());
    Type("a");
    Type("b");
    Type("c");
    std::vector<std::string> shown;
    // Four steps over three entries: the walk stops at the oldest, so "a" is shown twice.
    // HistoryDown then gives an empty line and resets the walk, and the next step up starts at "c"
    // again.
    for (int i = 0; i < 4; ++i)
        shown.push_back(Commands().HistoryUp().value_or("<none>"));
    EXPECT_EQ(shown, (std::vector<std::string>{"c", "b", "a", "a"}));
    EXPECT_EQ(Commands().HistoryDown(), "");
    EXPECT_EQ(Commands().HistoryUp().value_or("<none>"), "c");
    EXPECT_EQ(Commands().HistoryCount, 3);
}

TEST_F(InputTest, UserListDoubleClickOpensThePrivateWindow) {
    // A null entry opens nothing, which leaves the server window as the one window. With an entry,
    // the "@" is dropped from the name.
    Commands().UserListDblClick(nullptr);
    EXPECT_EQ(Client().Windows().Count(), 1);
    std::string entry = "@op";
    Commands().UserListDblClick(&entry);
    EXPECT_EQ(Client().ActiveWindowName, "op");
}

TEST_F(InputTest, RunStartsTheProgramOnlyWhenAllowed) {
    std::vector<TProgramStart> started;
    // Replaces the real start, so the test just records what would have been run.
    Commands().RunProgram = [&](const TProgramStart& s) { started.push_back(s); };
    Settings().AllowRun = true;
    Type("/RUN notepad a.txt");
    // With no program named nothing is started, and an empty line goes to the server instead.
    Type("/run   ");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].Program, "notepad");
    EXPECT_EQ(started[0].Arguments, std::vector<std::string>{"a.txt"});
    EXPECT_EQ(tc.Sent, std::vector<std::string>{""});
}

TEST(RunCommand, SplitsProgramAndParameters) {
    // Outer blanks are trimmed, while the doubled blank inside "a.txt  b" is kept. A quoted
    // program may contain blanks and keeps its quotes at this stage.
    struct {
        const char* rest;
        const char* program;
        const char* params;
    } cases[] = {
        {"notepad a.txt", "notepad", "a.txt"},
        {"  notepad   a.txt  b ", "notepad", "a.txt  b"},
        {"\"C:\\My Tools\\x.exe\" -v", "\"C:\\My Tools\\x.exe\"", "-v"},
        {"\"x.exe\" a b", "\"x.exe\"", "a b"},
        {"\"never closed a b", "\"never closed a b", "closed a b"},
        {"single", "single", ""},
    };
    for (auto& c : cases) {
        TRunCommand r = SplitRunCommand(c.rest);
        EXPECT_EQ(r.Program, c.program) << c.rest;
        EXPECT_EQ(r.Parameters, c.params) << c.rest;
    }
    // ProgramStartOf does the second half of the work: it takes the quotes off the program and
    // splits the parameters into arguments, where "two words" in quotes remains one.
    TProgramStart s = ProgramStartOf(SplitRunCommand("\"/opt/my tool\" -v \"two words\""));
    EXPECT_EQ(s.Program, "/opt/my tool");
    EXPECT_EQ(s.Arguments, (std::vector<std::string>{"-v", "two words"}));
}

// The real start: the parameters reach the program as arguments, never through a shell, so a
// semicolon does not start a second command.
TEST(RunCommand, StartsTheProgramWithoutAShell) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string a = dir.filePath("a").toStdString();
    std::string b = dir.filePath("b").toStdString();
    // touch receives two arguments, the path ending in "a;touch" and the path of b. So those two
    // files appear, while a shell would have created "a". The paths go in unquoted, so the
    // temporary directory's path must not contain blanks.
    StartProgram(ProgramStartOf(SplitRunCommand("touch " + a + ";touch " + b)));
    QString semicolonFile = dir.filePath("a;touch");
    // The program runs on its own after StartProgram returns, so the test polls for the file, at
    // most 200 times 10 ms, about two seconds.
    for (int i = 0; i < 200 && !QFile::exists(semicolonFile); ++i)
        QThread::msleep(10);
    EXPECT_TRUE(QFile::exists(semicolonFile));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(b)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(a)));
}

} // namespace
