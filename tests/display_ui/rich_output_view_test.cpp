/*
 * Drives real output views on their own and through the client's output pipeline, and checks text,
 * character formats, scrolling and selection. Lines appended to a view are collected first and
 * reach the document with a flush, which a test either calls itself or waits for in an event loop.
 * Positions count characters over flushed and pending lines together, with one position for the
 * break that ends a line. The fixture's host hands each new view to the client and keeps a pointer
 * to it, so a test can feed lines in through the client and inspect the widget directly.
 */
#include "display/memory_output_view.h"
#include "display/output_pipeline.h"
#include "display/palette.h"
#include "display/ui/rich_output_view.h"
#include "support/fake_host.h"
#include "support/test_client.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <random>

namespace {

// The character format at a position of the view.
TCharFormat FormatAt(TRichOutputView& v, int pos) {
    // Pending lines and ranges are applied first, so the caller reads the format as the document
    // finally holds it.
    v.Flush();
    return v.FormatAt(pos);
}

// A client whose windows are real output views.
class UiHost : public FakeHost {
public:
    std::unique_ptr<IOutputView> CreateOutputView() override {
        // The caller gets ownership and Rich keeps only a plain pointer, taken before the view is
        // returned. An entry is valid only as long as the client keeps that view. The fixed size
        // gives the wrapping and scroll bar tests a known area to work with.
        auto v = std::make_unique<TRichOutputView>();
        v->resize(600, 300);
        Rich.push_back(v.get());
        return v;
    }
    std::vector<TRichOutputView*> Rich;
};

class RichViewTest : public ::testing::Test {
protected:
    UiHost host;
    // Must stay below host: the client is built on a reference to it, and members are destroyed in
    // reverse order, so the host outlives the client.
    TClient client{host};
    void SetUp() override {
        // Makes the host create its first view. Server() depends on this, as at(0) throws while
        // Rich is empty.
        client.CreateServerWindow();
        client.Link().SetTestSink([](const std::string&) { return true; });
        client.Settings().FStyle = "[....]";
    }
    TRichOutputView& Server() { return *host.Rich.at(0); }
};

TEST_F(RichViewTest, ColouredLineReadsBackPerCharacter) {
    // The literal is split after the control codes because a hex escape takes in as many hex
    // digits as follow: "\x02c" would be one character, not a bold code and a 'c'. The ":02:"
    // prefix gives 'a' colour 2, the next code gives 'b' colour 4 on 5, then bold starts at 'c'
    // and underline joins it at 'd'. The codes themselves take up no positions in the view.
    client.Output().ShowLine("localhost", ":02:a\x03"
                                          "4,5b\x02"
                                          "c\x1f"
                                          "d\x16");
    TRichOutputView& v = Server();
    ASSERT_EQ(v.Text(), "abcd\n");
    EXPECT_EQ(FormatAt(v, 0).Foreground, kPalette[2]);
    EXPECT_EQ(FormatAt(v, 0).Background, kNoColor);
    EXPECT_EQ(FormatAt(v, 1).Foreground, kPalette[4]);
    EXPECT_EQ(FormatAt(v, 1).Background, static_cast<int64_t>(kPalette[5]));
    EXPECT_FALSE(FormatAt(v, 1).Style.Bold);
    EXPECT_TRUE(FormatAt(v, 2).Style.Bold);
    EXPECT_TRUE(FormatAt(v, 3).Style.Underline);
    EXPECT_TRUE(FormatAt(v, 3).Style.Bold);
}

TEST_F(RichViewTest, PositionsStayRightAcrossFlushes) {
    TRichOutputView& v = Server();
    TCharFormat red;
    red.Foreground = kPalette[4];
    v.AppendLine("first", TCharFormat{});
    v.Flush();
    EXPECT_EQ(v.Length(), 6);
    v.AppendLine("second", TCharFormat{});
    v.AppendLine("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82",
                 TCharFormat{}); // Cyrillic, two bytes each
    // The length counts characters, not bytes: the six Cyrillic letters take twelve bytes but add
    // 7 with their break. Pending lines are already included before they are flushed.
    EXPECT_EQ(v.Length(), 6 + 7 + 7);
    // One range across the flushed line, a pending line and into the next.
    v.FormatRange(3, 8, red);
    v.Flush();
    EXPECT_EQ(v.Length(), 20);
    EXPECT_EQ(FormatAt(v, 2).Foreground, 0u);
    // The range covers positions 3 to 10, which are "st", the break at 5 and "secon". The 'd' at
    // 11 is the first character past it and keeps the default colour.
    for (int p = 3; p < 11; ++p) {
        if (p != 5) { // the line break
            EXPECT_EQ(FormatAt(v, p).Foreground, kPalette[4]) << p;
        }
    }
    EXPECT_EQ(FormatAt(v, 11).Foreground, 0u);
    EXPECT_EQ(v.LineCount(), 3);
    EXPECT_EQ(v.LineText(2), QString::fromUtf8("Привет"));
}

TEST_F(RichViewTest, LineBreaksInsideATextDoNotShiftPositions) {
    TRichOutputView& v = Server();
    v.AppendLine("a\rb\nc", TCharFormat{});
    // Five characters and the final break. Each inner break becomes one space, so a position
    // worked out from the original text still points at the same character.
    EXPECT_EQ(v.Length(), 6);
    EXPECT_EQ(v.Text(), "a b c\n");
}

TEST_F(RichViewTest, TextLimitCutsWhatDoesNotFit) {
    TRichOutputView& v = Server();
    v.SetTextLimit(10);
    v.AppendLine("12345", TCharFormat{});
    v.AppendLine("abcdefgh", TCharFormat{});
    v.AppendLine("more", TCharFormat{});
    // "12345" and its break use 6 of the 10 positions, so 4 letters of the second line fit,
    // without a break, and the third line is dropped whole.
    EXPECT_EQ(v.Length(), 10);
    EXPECT_EQ(v.Text(), "12345\nabcd");
}

TEST_F(RichViewTest, ClearDropsCollectedLinesToo) {
    TRichOutputView& v = Server();
    v.AppendLine("flushed", TCharFormat{});
    v.Flush();
    // At the time of Clear one line is in the document and one is still waiting. Had the waiting
    // one survived, it would turn up in front of "fresh".
    v.AppendLine("pending", TCharFormat{});
    v.Clear();
    EXPECT_EQ(v.Length(), 0);
    EXPECT_EQ(v.Text(), "");
    v.AppendLine("fresh", TCharFormat{});
    EXPECT_EQ(v.Text(), "fresh\n");
}

TEST_F(RichViewTest, LinesAppearWithoutAnExplicitFlush) {
    TRichOutputView& v = Server();
    // A height of 60 is too small for 50 lines, so the scroll bar must get a range once they are
    // laid out.
    v.resize(600, 60);
    v.show();
    for (int i = 0; i < 50; ++i)
        v.AppendLine("line " + std::to_string(i), TCharFormat{});
    // The scroll bar learns of the lines with the next repaint, not one line at a time.
    EXPECT_EQ(v.verticalScrollBar()->maximum(), 0);
    QEventLoop loop;
    // Waits 100 ms beyond the longest flush delay, so the view's own timing has to bring the lines
    // in.
    QTimer::singleShot(TRichOutputView::kMaxFlushDelayMs + 100, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GT(v.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(v.PlainText().left(7), "line 0\n");
}

// A flood empties the view more often than a repaint falls due: what follows an emptying must
// still reach the screen while the emptying goes on.
TEST_F(RichViewTest, LinesAfterRepeatedEmptyingStillAppear) {
    TRichOutputView& v = Server();
    v.show();
    // Watches the viewport and notes a paint that happens while the view has lines; a paint of the
    // emptied view does not count. The event is passed on, so painting goes ahead as usual.
    struct PaintSeen : QObject {
        TRichOutputView* View = nullptr;
        bool Shown = false;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint && View->LineCount() > 0)
                Shown = true;
            return QObject::eventFilter(o, e);
        }
    } seen;
    // The filter follows this pointer on a paint event, so it has to be set before the filter is
    // installed.
    seen.View = &v;
    v.viewport()->installEventFilter(&seen);
    QElapsedTimer t;
    t.start();
    // Each round empties the view, adds one line and lets events run for about 5 ms. If Clear put
    // off the pending repaint each time, no line would be painted before the limit of four flush
    // delays. The loop ends early at the first paint that counts.
    for (int i = 0; !seen.Shown && t.elapsed() < 4 * TRichOutputView::kMaxFlushDelayMs; ++i) {
        v.Clear();
        v.AppendLine("line " + std::to_string(i), TCharFormat{});
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    v.viewport()->removeEventFilter(&seen);
    EXPECT_TRUE(seen.Shown);
}

TEST_F(RichViewTest, SelectionIsHiddenWithoutFocus) {
    TRichOutputView& v = Server();
    v.AppendLine("select me", TCharFormat{});
    v.Flush();
    v.Select(0, 6);
    int changes = 0;
    // Connected after Select, so the count covers only what the focus changes emit. Hiding and
    // showing the selection must not be reported as a change, since the selected text stays the
    // same.
    QObject::connect(&v, &TRichOutputView::SelectionChanged, [&] { ++changes; });

    // The event is sent straight to the view, so the test does not depend on the window system
    // giving it focus.
    QFocusEvent out(QEvent::FocusOut, ::Qt::OtherFocusReason);
    QApplication::sendEvent(&v, &out);
    EXPECT_FALSE(v.SelectionShown());
    EXPECT_EQ(v.Selection().Text(), "select");

    QFocusEvent in(QEvent::FocusIn, ::Qt::OtherFocusReason);
    QApplication::sendEvent(&v, &in);
    EXPECT_TRUE(v.SelectionShown());
    EXPECT_EQ(v.Selection().Text(), "select");
    EXPECT_EQ(changes, 0);

    v.SetShowSelectionUnfocused(true);
    QApplication::sendEvent(&v, &out);
    EXPECT_TRUE(v.SelectionShown());
}

TEST_F(RichViewTest, ScrollBarReportsThumbAndEndOfScroll) {
    TRichOutputView& v = Server();
    std::vector<std::pair<TScrollCode, int>> seen;
    v.OnVerticalScroll = [&](TScrollCode code, int pos) { seen.emplace_back(code, pos); };
    for (int i = 0; i < 100; ++i)
        v.AppendLine("line", TCharFormat{});
    v.Flush();
    QScrollBar* bar = v.verticalScrollBar();
    // Makes sure that 7 is a position within the bar's range.
    ASSERT_GT(bar->maximum(), 10);
    // Emitting the signals stands in for a drag with the mouse. A move reports ThumbTrack with its
    // position, the release reports ThumbPosition, and a single step reports just EndScroll.
    emit bar->sliderMoved(7);
    emit bar->sliderReleased();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(TScrollCode::ThumbTrack, 7));
    EXPECT_EQ(seen[1].first, TScrollCode::ThumbPosition);
    EXPECT_EQ(seen[2].first, TScrollCode::EndScroll);
}

TEST_F(RichViewTest, PipelineKeepsTheNewestLineInSightUnlessTheThumbIsHeldUp) {
    TRichOutputView& v = Server();
    v.show();
    for (int i = 0; i < 200; ++i)
        client.Output().ShowLine("localhost", ":01:line " + std::to_string(i));
    v.Flush();
    QApplication::processEvents();
    QScrollBar* bar = v.verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());

    // The user pulls the thumb up: new lines leave the view where it is.
    bar->setValue(20);
    // Two moves with a falling position, 40 and then 20, make an upward drag. Emitting the signal
    // does not move the bar, which is why setValue put it at 20 beforehand.
    emit bar->sliderMoved(40);
    emit bar->sliderMoved(20);
    ASSERT_TRUE(client.Output().ThumbDraggedUp);
    for (int i = 0; i < 50; ++i)
        client.Output().ShowLine("localhost", ":01:more " + std::to_string(i));
    v.Flush();
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 20);

    // Releasing it restores auto-scroll for the next line.
    emit bar->sliderReleased();
    client.Output().ShowLine("localhost", ":01:last");
    v.Flush();
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(RichViewTest, AppendingLeavesTheUserSelectionAlone) {
    TRichOutputView& v = Server();
    client.Output().ShowLine("localhost", ":01:keep this");
    v.Flush();
    // Selects "keep", the first four characters. The later lines go through the pipeline, so its
    // formatting and scrolling must leave the selection alone too, not just the append.
    v.Select(0, 4);
    for (int i = 0; i < 5; ++i)
        client.Output().ShowLine("localhost", ":01:next");
    v.Flush();
    EXPECT_EQ(v.Selection().Text(), "keep");
}

} // namespace

namespace {

// Many distinct formats: every character still ends up with its own colour.
TEST_F(RichViewTest, ManyDistinctFormatsInOneBatch) {
    TRichOutputView& v = Server();
    for (int i = 0; i < 300; ++i) {
        // Length includes the lines still pending, so it is the position where the next line will
        // start. Each line takes 3 positions, 'a', 'b' and the break, which puts the coloured 'b'
        // of line i at i * 3 + 1 and makes 900 in all.
        const int start = v.Length();
        TCharFormat f;
        // Starts at 1 because 0 is the default foreground, which the 'a' characters are checked
        // against.
        f.Foreground = static_cast<TRgb>(i + 1);
        v.AppendLine("ab", TCharFormat{});
        v.FormatRange(start + 1, 1, f);
    }
    v.Flush();
    ASSERT_EQ(v.Length(), 900);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(FormatAt(v, i * 3).Foreground, 0u) << i;
        EXPECT_EQ(FormatAt(v, i * 3 + 1).Foreground, static_cast<TRgb>(i + 1)) << i;
    }
}

} // namespace

namespace {

// Ranges in any order, across lines and over each other, leave every character with the format
// a plain per-character view gives it.
TEST_F(RichViewTest, FormatRunsAgreeWithPerCharacterFormats) {
    TRichOutputView& v = Server();
    MemoryOutputView plain;
    // The fixed seed repeats the same steps in each run, so a failure can be reproduced.
    std::mt19937 random(7);
    for (int step = 0; step < 400; ++step) {
        // Step 0 appends, so there is a line before the first range. Texts have 0 to 29
        // characters, which brings in empty lines as well.
        if (step % 5 == 0) {
            const std::string text(static_cast<size_t>(random() % 30), 'x');
            v.AppendLine(text, TCharFormat{});
            plain.AppendLine(text, TCharFormat{});
            continue;
        }
        TCharFormat f;
        f.Foreground = static_cast<TRgb>(random() % 4);
        f.Style.Bold = random() % 2;
        // Mostly forward over the newest line, as colour codes go; sometimes anywhere.
        const int length = v.Length();
        // Two steps out of three start within the last 39 positions or at the end, clamped to 0
        // while the text is short. The others start anywhere from 0 up to and including the end.
        const int start = step % 3 ? std::max(0, length - static_cast<int>(random() % 40))
                                   : static_cast<int>(random() % static_cast<unsigned>(length + 1));
        // Gives -2 to 22, so negative and zero counts and ranges running past the end are tried on
        // both views.
        const int count = static_cast<int>(random() % 25) - 2;
        v.FormatRange(start, count, f);
        plain.FormatRange(start, count, f);
    }
    ASSERT_EQ(v.Text(), plain.Text());
    const std::string text = plain.Text();
    for (int p = 0; p < static_cast<int>(text.size()); ++p) {
        // Formats are not compared at line breaks, where the two views need not agree.
        if (text[static_cast<size_t>(p)] == '\n')
            continue;
        EXPECT_EQ(v.FormatAt(p), plain.Formats()[static_cast<size_t>(p)]) << p;
    }
}

} // namespace

namespace {

// Without auto-scroll, new lines leave a view where it is, also when it showed the newest line;
// a change of its size keeps a view at the newest line there.
TEST_F(RichViewTest, WithoutAutoScrollNewLinesDoNotMoveTheView) {
    TRichOutputView& v = Server();
    v.show();
    for (int i = 0; i < 100; ++i)
        client.Output().ShowLine("localhost", ":01:line " + std::to_string(i));
    v.Flush();
    QScrollBar* bar = v.verticalScrollBar();
    ASSERT_EQ(bar->value(), bar->maximum());
    const int before = bar->value();
    client.Settings().AutoScroll = false;
    for (int i = 0; i < 20; ++i)
        client.Output().ShowLine("localhost", ":01:more " + std::to_string(i));
    v.Flush();
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), before);
    // The range has grown, so the unchanged value is no longer the bottom. Without this, the check
    // above would also pass if no line had arrived.
    EXPECT_GT(bar->maximum(), before);

    client.Settings().AutoScroll = true;
    client.Output().ShowLine("localhost", ":01:last");
    v.Flush();
    ASSERT_EQ(bar->value(), bar->maximum());
    // Halving the height from 300 to 150 raises the maximum, so the view has to move to stay at
    // the newest line.
    v.resize(600, 150);
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());
}

} // namespace

namespace {

// A double click takes the word under the mouse, a third click the whole line; dragging selects
// across lines with the break as '\n'.
TEST_F(RichViewTest, MouseSelectsWordsLinesAndRanges) {
    TRichOutputView& v = Server();
    v.show();
    v.AppendLine("alpha beta gamma", TCharFormat{});
    v.AppendLine("second line", TCharFormat{});
    v.Flush();
    QApplication::processEvents();
    // Position 7 is the 'e' of "beta", which runs from 6 to 9.
    const QPoint beta = v.CharacterRect(7).center();
    QTest::mouseDClick(v.viewport(), ::Qt::LeftButton, {}, beta);
    EXPECT_EQ(v.Selection().Text(), "beta");
    // This press has to come within the double click interval and at the same place to count as
    // the third click.
    QTest::mousePress(v.viewport(), ::Qt::LeftButton, {}, beta);
    QTest::mouseRelease(v.viewport(), ::Qt::LeftButton, {}, beta);
    EXPECT_EQ(v.Selection().Text(), "alpha beta gamma");

    // Lets the interval run out, so the next press starts a new single click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const int second = static_cast<int>(v.PlainText().indexOf("line"));
    // Position 11 is the 'g' of "gamma". Aiming at the left edge of a character puts the
    // selection's end in front of it, so the drag takes in the 'g' and stops before the 'l' of
    // "line".
    QTest::mousePress(v.viewport(), ::Qt::LeftButton, {}, v.CharacterRect(11).topLeft() + QPoint(0, 2));
    // The move is built by hand to report the left button as held, which makes it a drag; the
    // event's own button is NoButton because a move presses none.
    QMouseEvent drag(QEvent::MouseMove, v.CharacterRect(second).topLeft() + QPoint(0, 2), QPoint(),
                     ::Qt::NoButton, ::Qt::LeftButton, {});
    QApplication::sendEvent(v.viewport(), &drag);
    EXPECT_EQ(v.Selection().Text(), "gamma\nsecond ");
}

} // namespace
