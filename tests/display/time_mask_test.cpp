/*
 * Checks the rewriting of time masks into Qt format strings, and a clock whose time source the
 * test replaces with a lambda so that it decides when a second passes.
 */
#include "display/time_mask.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// "mm" means minutes after an hour but month in a date, while "nn" gives minutes in both. An am/pm
// mark also turns the hours from "HH" into "hh".
TEST(TimeMask, TranslatesToQtFormats) {
    struct {
        std::string mask;
        QString qt;
    } cases[] = {
        {"hh:mm:ss", "HH:mm:ss"},
        {"h:n:s", "H:m:s"},
        {"dd.mm.yyyy hh:nn", "dd.MM.yyyy HH:mm"},
        {"[hh:mm]", "[HH:mm]"},
        {"hh:mm am/pm", "hh:mm ap"},
        {"hh:mm AM/PM", "hh:mm AP"},
        {"\"at\" hh", "'at' HH"},
        {"'it''s' hh", "'its' HH"},
        {"'o''clock' hh", "'oclock' HH"},
        {"hh 'h'", "HH 'h'"},
        {"hh:mm:ss.zzz", "HH:mm:ss.zzz"},
        {"x hh", "'x' HH"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeMaskToQtFormat(c.mask), c.qt) << c.mask;
}

TEST(TimeMask, FormatsOncePerSecond) {
    TTimestampClock clock;
    const int64_t base = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)).toMSecsSinceEpoch();
    int64_t now = base;
    int calls = 0;
    clock.Now = [&] {
        ++calls;
        return now;
    };
    EXPECT_EQ(clock.Format("hh:mm:ss"), "03:04:05");
    now = base + 999;
    EXPECT_EQ(clock.Format("hh:mm:ss"), "03:04:05");
    now = base + 1000;
    EXPECT_EQ(clock.Format("hh:mm:ss"), "03:04:06");
    EXPECT_EQ(clock.Format("hh-nn"), "03-04");
    EXPECT_EQ(clock.Today(), "02012026");
    // Four Format calls and one Today call read the time source once each.
    EXPECT_EQ(calls, 5);
}

} // namespace
