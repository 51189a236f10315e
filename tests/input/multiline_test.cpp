/*
 * Checks the parts behind the multi-line editor: splitting and reshaping lines, stripping control
 * codes, choosing a target, sending with pauses and picking colours. The text functions and the
 * colour logic are tested as plain calls. The sender tests use SenderRig, which connects
 * TPacedSender to a list of lines and passes each line to the command processor, so the results
 * appear in tc.Sent. ResumeNow stands in for the end of a pause, which lets the tests run without
 * waiting.
 */
#include "config/settings.h"
#include "input/color_picker.h"
#include "input/multiline_text.h"
#include "input/paced_sender.h"
#include "input_fixture.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

TEST(Multiline, EditorLinesAndCountText) {
    // Empty text gives no line at all, and a final newline ends its line without opening another.
    // An empty line in the middle is kept.
    EXPECT_EQ(SplitEditorLines(""), TLines{});
    EXPECT_EQ(SplitEditorLines("a\n"), TLines{"a"});
    EXPECT_EQ(SplitEditorLines("a\n\nb"), (TLines{"a", "", "b"}));
    // The byte count adds two for each line's end: (2 + 2) + (1 + 2) = 7. The first two %s are
    // filled with lines and bytes, and whatever follows them stays as it is.
    EXPECT_EQ(CountText("There are %s lines (%s bytes)", {"ab", "c"}), "There are 2 lines (7 bytes)");
    EXPECT_EQ(CountText("%s/%s %s %d", {"x"}), "1/3 %s %d");
    EXPECT_EQ(CountText("no values", {}), "no values");
}

TEST(Multiline, ColumnOperations) {
    // A line shorter than the cut becomes empty but keeps its place, so the number of lines does
    // not change.
    EXPECT_EQ(CutLeft({"abcdef", "xy"}, 3), (TLines{"def", ""}));
    EXPECT_EQ(CutRight({"abcdef", "xy"}, 3), (TLines{"abc", "xy"}));
    EXPECT_EQ(CutRight({"abcdef"}, 0), TLines{""});
    EXPECT_EQ(TrimRightAt({"abcdefghij", "ab"}, 4, ""), (TLines{"abcd", "efgh", "ij", "ab"}));
    // The column includes the prefix. The first piece has no prefix and holds six characters;
    // later ones spend three bytes on the colour code and have room for three more, "ghi" and
    // "jkl". The literals are split because the digits would otherwise belong to the hex escape.
    EXPECT_EQ(TrimRightAt({"abcdefghijkl"}, 6,
                          "\x03"
                          "04"),
              (TLines{"abcdef",
                      "\x03"
                      "04ghi",
                      "\x03"
                      "04jkl"}));
    // The prefix goes on also when the rest already starts with a colour code.
    EXPECT_EQ(TrimRightAt({"abcd\x03"
                           "05xy"},
                          4,
                          "\x03"
                          "02"),
              (TLines{"abcd",
                      "\x03"
                      "02\x03",
                      "\x03"
                      "020",
                      "\x03"
                      "025",
                      "\x03"
                      "02x",
                      "\x03"
                      "02y"}));
    EXPECT_EQ(PutIntoBrackets({"hi", ""}), (TLines{"\"hi\"", "\"\""}));
}

// The column must be greater than the prefix length, otherwise a continuation piece would have no
// room for text and the splitting could not advance. The prefix fg has 3 bytes and both has 6, so
// columns 3 and 6 are refused and the lines come back unchanged.
TEST(Multiline, TrimRightIsRefusedWhereNoPieceWouldGetShorter) {
    const std::string fg = "\x03"
                           "04",
                      both = "\x03"
                             "04,12";
    TLines lines{"abcdefghijkl"};
    EXPECT_EQ(TrimRightAt(lines, 0, ""), lines);
    EXPECT_EQ(TrimRightAt(lines, 3, fg), lines);
    EXPECT_EQ(TrimRightAt(lines, 6, both), lines);
    EXPECT_FALSE(TrimRightApplies(3, fg));
    EXPECT_TRUE(TrimRightApplies(4, fg));
    EXPECT_EQ(TrimRightAt(lines, 4, fg).size(), 9u); // "abcd" and eight pieces of one character each
}

TEST(Multiline, PauseFollowsTheSpeed) {
    // The values lie on a straight line of 50 ms less per step of speed: 2000 - 10 * 50 = 1500,
    // reaching 0 at 40.
    EXPECT_EQ(SendPauseMs(0), 2000);
    EXPECT_EQ(SendPauseMs(10), 1500);
    EXPECT_EQ(SendPauseMs(40), 0);
}

TEST(Multiline, StripControlCodesLeavesThePlainText) {
    EXPECT_EQ(StripControlCodes("\x03"
                                "04hello"),
              "hello");
    EXPECT_EQ(StripControlCodes("\x03"
                                "04,12hi\x02!\x0F\x16\x1F"),
              "hi!");
    // A colour code takes at most two digits, then a comma with at most two more. The comma
    // belongs to the code only between digits: here no foreground precedes it, so ",5x" is text,
    // and below in "1,x" no digit follows it.
    EXPECT_EQ(StripControlCodes("\x03,5x"), ",5x");
    EXPECT_EQ(StripControlCodes("\x03"
                                "123"),
              "3");
    EXPECT_EQ(StripControlCodes("\x03"
                                "1,x"),
              ",x");
    EXPECT_EQ(StripControlCodes("\x03"
                                "1,234"),
              "4");
    // Other control characters such as 0x07 go as well, and a colour code at the very end of the
    // text has no digits to take.
    EXPECT_EQ(StripControlCodes("a\x07"
                                "b\x03"),
              "ab");
}

TEST_F(InputTest, TargetListHoldsEveryTabButTheServerWindow) {
    EXPECT_TRUE(TargetListEntries(Client().Windows()).empty());
    // An empty list has nothing to select, hence -1. In a filled list the name is matched without
    // regard to case, and an unknown name falls back to the first entry.
    EXPECT_EQ(TargetListSelection({}, "x"), -1);
    AddWindow("#a");
    AddWindow("Bob");
    TLines entries = TargetListEntries(Client().Windows());
    EXPECT_EQ(entries, (TLines{"#a", "Bob"}));
    EXPECT_EQ(TargetListSelection(entries, "bob"), 1);
    EXPECT_EQ(TargetListSelection(entries, "nobody"), 0);
}

// A sender over a plain list of lines, feeding the command processor.
struct SenderRig {
    // The callbacks capture this, so a rig must stay where it was built: a copy or move would
    // leave them pointing at the old object. The client is held by reference and has to outlive
    // the rig.
    explicit SenderRig(TClient& client, TLines initial) : lines(std::move(initial)) {
        sender.LineCount = [this] { return static_cast<int>(lines.size()); };
        // at() throws on an index outside the list, so the sender has to compare with LineCount
        // again after a pause, when lines may have gone.
        sender.LineAt = [this](int i) { return lines.at(static_cast<size_t>(i)); };
        sender.Speed = [this] { return speed; };
        sender.DisableColors = [this] { return disableColors; };
        sender.PluginBusy = [] { return false; };
        sender.Process = [&client](const std::string& l) { client.Commands().ProcessInputLine(l); };
        sender.Finished = [this] { ++finished; };
    }
    TLines lines;
    int speed = 10;
    bool disableColors = false;
    int finished = 0;
    // Declared last and therefore destroyed first, while the members its callbacks use still
    // exist.
    TPacedSender sender;
};

TEST_F(InputTest, SenderPausesBetweenLinesAndNotAfterTheLast) {
    Client().ActiveWindowName = "#a";
    SenderRig rig(Client(), {"one", "two", "three"});
    // Start sends the first line before it returns; the pause comes between lines, not ahead of
    // them.
    ASSERT_TRUE(rig.sender.Start());
    EXPECT_EQ(tc.Sent, std::vector<std::string>{"PRIVMSG #a :one"});
    EXPECT_EQ(rig.sender.PendingPauseMs(), 1500);
    EXPECT_FALSE(rig.sender.Start()); // a second Send is refused
    // Edits while paused take effect for lines not yet sent.
    rig.lines[1] = "/join #x";
    rig.sender.ResumeNow();
    EXPECT_EQ(rig.sender.PendingPauseMs(), 1500);
    rig.sender.ResumeNow();
    EXPECT_EQ(tc.Sent, (std::vector<std::string>{"PRIVMSG #a :one", "JOIN #x", "PRIVMSG #x :three"}));
    // No pause is pending after the last line, and Finished has been called once.
    EXPECT_EQ(rig.sender.PendingPauseMs(), 0);
    EXPECT_EQ(rig.finished, 1);
}

TEST_F(InputTest, SenderAtFullSpeedHandsEverythingOverAtOnce) {
    Client().ActiveWindowName = "#a";
    SenderRig rig(Client(), {"\x03"
                             "04hello",
                             "", "b"});
    // Speed 40 means no pause, so Start hands over the whole list before returning. The empty line
    // sends nothing, and DisableColors removes the colour code from "hello".
    rig.speed = 40;
    rig.disableColors = true;
    rig.sender.Start();
    EXPECT_EQ(tc.Sent, (std::vector<std::string>{"PRIVMSG #a :hello", "PRIVMSG #a :b"}));
    EXPECT_EQ(rig.finished, 1);
    EXPECT_EQ(tc.host.ProcessEventsCalls, 0);
}

TEST_F(InputTest, SenderSkipsLinesRemovedMeanwhileAndStopsWhenTheWindowGoes) {
    Client().ActiveWindowName = "#a";
    SenderRig rig(Client(), {"a", "b", "c", "d"});
    rig.sender.Start();
    rig.lines.resize(2); // lines 2 and 3 vanish: "b" is the last one now, no pause after it
    rig.sender.ResumeNow();
    EXPECT_EQ(tc.Sent, (std::vector<std::string>{"PRIVMSG #a :a", "PRIVMSG #a :b"}));
    EXPECT_EQ(rig.finished, 1);

    SenderRig second(Client(), {"x", "y"});
    second.sender.Start();
    // Stop drops the remaining lines for good: neither ResumeNow nor the event loop sends "y".
    // Finished is not called, as it marks a run that reached its end.
    second.sender.Stop();
    second.sender.ResumeNow();
    QCoreApplication::processEvents();
    EXPECT_EQ(tc.Sent.back(), "PRIVMSG #a :x");
    EXPECT_EQ(second.finished, 0);
}

TEST_F(InputTest, SenderDropsLinesWhileDisconnectedButStillFinishes) {
    Client().State().Connected = false;
    SenderRig rig(Client(), {"a", "b"});
    rig.speed = 40;
    rig.sender.Start();
    EXPECT_TRUE(tc.Sent.empty());
    EXPECT_EQ(rig.finished, 1);
}

TEST(ColorPicker, LineColourModeTakesForegroundThenBackground) {
    TSettings s;
    s.ForeColor = 3;
    s.BackColor = 4;
    TColorPickerLogic p(s, true);
    // Line colour mode resets both colours to -1 on opening, so closing without a choice leaves no
    // colour. It inserts no text, hence the empty string.
    EXPECT_EQ(p.Open(), "");
    EXPECT_EQ(s.ForeColor, -1);
    EXPECT_EQ(s.BackColor, -1);
    EXPECT_EQ(p.Choose(12), TColorPickerLogic::Result::NextStep);
    EXPECT_TRUE(p.BackgroundStep());
    EXPECT_EQ(s.ForeColor, 12);
    EXPECT_EQ(p.Choose(1), TColorPickerLogic::Result::Close);
    EXPECT_EQ(s.BackColor, 1);

    // In code mode the settings are not touched: Open returns the colour character, Choose makes
    // the number available through Text, and ForeColor keeps the 12 from before.
    TColorPickerLogic codes(s, false);
    EXPECT_EQ(codes.Open(), "\x03");
    EXPECT_EQ(codes.Choose(14), TColorPickerLogic::Result::InsertText);
    EXPECT_EQ(codes.Text(), "14");
    EXPECT_EQ(s.ForeColor, 12);
}

TEST(ColorPicker, KeysChooseCells) {
    EXPECT_EQ(ColorCellForKey(0, false), 0);
    EXPECT_EQ(ColorCellForKey(9, false), 9);
    EXPECT_EQ(ColorCellForKey(0, true), 10);
    // Shift adds 10 to the digit. The cells end at 15, so Shift with 6 or more has no cell and
    // gives -1.
    EXPECT_EQ(ColorCellForKey(5, true), 15);
    EXPECT_EQ(ColorCellForKey(6, true), -1);
    EXPECT_EQ(ColorCellForKey(-1, false), -1);
}

} // namespace
