/*
 * Checks when showing a line scrolls the view to its end and refocuses, and what holds that back:
 * autoscroll switched off, a selection in progress, the program in the background, or a thumb
 * dragged up. Lines go through ShowLine, while drags come in through the hook the pipeline puts on
 * each view and change state kept in the pipeline itself.
 */
#include "pipeline_fixture.h"

namespace {

TEST_F(PipelineTest, ScrollToEndScrollsAndRefocuses) {
    Show("localhost", ":01:a");
    EXPECT_EQ(Server().Scrolls(), 1);
    EXPECT_TRUE(Server().CaretAtEnd());
    EXPECT_EQ(Focused(), 1);
}

TEST_F(PipelineTest, NoRefocusWhileSelectingOrInAnotherWindow) {
    // A value of 0 or more stands for a selection in progress, -1 for none. Each of the two lines
    // is barred from refocusing by a different condition, yet both still scroll.
    client.SelectingSince = 5;
    Show("localhost", ":01:a");
    host.Foreground = false;
    client.SelectingSince = -1;
    Show("localhost", ":01:b");
    EXPECT_EQ(Focused(), 0);
    EXPECT_EQ(Server().Scrolls(), 2);
}

TEST_F(PipelineTest, WithoutAutoscrollTheCaretStepsBackAndNothingScrolls) {
    s.AutoScroll = false;
    Show("localhost", ":01:abcdef");
    EXPECT_EQ(Server().Scrolls(), 0);
    // "abcdef" and its line end make 7, so the caret stands at 5.
    EXPECT_EQ(Server().Caret(), Server().Length() - 2);
    EXPECT_EQ(Focused(), 0);
}

TEST_F(PipelineTest, ThumbDraggedUpHoldsTheViewUntilReleased) {
    Show("localhost", ":01:a");
    ASSERT_EQ(Server().Scrolls(), 1);
    // The view reports through the hook the pipeline installed on it.
    ASSERT_TRUE(Server().OnVerticalScroll);
    Server().OnVerticalScroll(TScrollCode::ThumbTrack, 100);
    // The first position has nothing to compare with and is only remembered; the move from 100 to
    // 60 is what counts as up.
    EXPECT_EQ(out.ThumbTrackPos, 100);
    EXPECT_FALSE(out.ThumbDraggedUp);
    Server().OnVerticalScroll(TScrollCode::ThumbTrack, 60);
    EXPECT_TRUE(out.ThumbDraggedUp);
    Show("localhost", ":01:b");
    Show("localhost", ":01:c");
    EXPECT_EQ(Server().Scrolls(), 1);
    // Dragging down again does not release the hold.
    Server().OnVerticalScroll(TScrollCode::ThumbTrack, 80);
    EXPECT_TRUE(out.ThumbDraggedUp);
    Server().OnVerticalScroll(TScrollCode::ThumbPosition, 80);
    EXPECT_EQ(out.ThumbTrackPos, -1);
    EXPECT_FALSE(out.ThumbDraggedUp);
    Show("localhost", ":01:d");
    EXPECT_EQ(Server().Scrolls(), 2);
}

TEST_F(PipelineTest, ThumbStateIsSharedByNewWindows) {
    Show("#chan", ":02:[#chan] <bob> hi");
    ASSERT_TRUE(View("#chan")->OnVerticalScroll);
    View("#chan")->OnVerticalScroll(TScrollCode::ThumbTrack, 10);
    View("#chan")->OnVerticalScroll(TScrollCode::ThumbTrack, 5);
    EXPECT_TRUE(out.ThumbDraggedUp);
    // The drag began in #chan but is released through the server view, which works because the
    // state is not kept per view.
    Server().OnVerticalScroll(TScrollCode::EndScroll, 0);
    EXPECT_FALSE(out.ThumbDraggedUp);
}

TEST_F(PipelineTest, ThumbTrackTakesFocusOnlyInTheForeground) {
    out.VerticalScroll(TScrollCode::ThumbTrack, 1);
    EXPECT_EQ(Focused(), 1);
    host.Foreground = false;
    out.VerticalScroll(TScrollCode::ThumbTrack, 2);
    EXPECT_EQ(Focused(), 1);
}

TEST_F(PipelineTest, ViewMenuOperations) {
    Show("localhost", ":01:server");
    Show("#chan", ":02:[#chan] <bob> hi");
    out.SetWordWrap(false);
    EXPECT_FALSE(s.Wordwrap);
    EXPECT_FALSE(Server().WordWrap());
    EXPECT_FALSE(View("#chan")->WordWrap());

    // Clearing affects the active window alone, while word wrap went to both.
    client.Windows().SetActive(Index("#chan"));
    out.ClearScreen();
    EXPECT_EQ(View("#chan")->Length(), 0);
    EXPECT_GT(Server().Length(), 0);

    s.AutoScroll = false;
    int before = View("#chan")->Scrolls();
    out.SetAutoScroll(true);
    EXPECT_TRUE(s.AutoScroll);
    // Switching autoscroll on catches up with one scroll at once; switching it off leaves the view
    // where it is.
    EXPECT_EQ(View("#chan")->Scrolls(), before + 1);
    out.SetAutoScroll(false);
    EXPECT_EQ(View("#chan")->Scrolls(), before + 1);
}

} // namespace
