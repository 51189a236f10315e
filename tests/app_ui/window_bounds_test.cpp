// The main window's bounds on the offscreen platform: maximising keeps the bounds from before,
// restoring gives them back 50 pixels smaller (not below 411 x 186), and the settings file gets the
// bounds from before maximising together with Maximized.
#include "main_window_fixture.h"

#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Window state changes can arrive later through the event loop, so this waits up to five seconds
// and returns false if the state never comes.
bool Settled(TMainWindow& form, bool maximized) {
    return QTest::qWaitFor([&] { return form.isMaximized() == maximized; }, 5000);
}

} // namespace

TEST(WindowBounds, MaximiseAndRestoreFollowTheFiftyPixelRule) {
    struct Case {
        // The first case loses 50 pixels each way. In the second, 430 x 200 would become 380 x
        // 150, so both sides stop at the minimum.
        QSize before, restored;
    } cases[] = {{{500, 350}, {450, 300}}, {{430, 200}, {411, 186}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.width());
        MainWindowHome w(QStringLiteral("Left=40\nTop=30\nWidth=%1\nHeight=%2\n")
                             .arg(c.before.width())
                             .arg(c.before.height())
                             .toUtf8());
        TMainWindow& form = *w.form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.NormalBounds(), QRect(QPoint(40, 30), c.before));

        form.showMaximized();
        ASSERT_TRUE(Settled(form, true));
        // Lets events already queued be handled before the size is compared.
        QTest::qWait(0);
        EXPECT_NE(form.size(), c.before);
        EXPECT_EQ(form.NormalBounds(), QRect(QPoint(40, 30), c.before));

        form.showNormal();
        ASSERT_TRUE(Settled(form, false));
        // The size may follow the state change, so it gets a wait of its own.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.size() == c.restored; }, 5000)) << form.size().width();
        EXPECT_EQ(form.NormalBounds().size(), c.restored);
    }
}

// Starting maximised from the file means the normal bounds can only come from the stored values,
// never from a size the window has shown.
TEST(WindowBounds, ClosingWhileMaximisedStoresTheBoundsFromBefore) {
    MainWindowHome w("Left=60\nTop=70\nWidth=520\nHeight=360\nMaximized=1\n");
    TMainWindow& form = *w.form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(Settled(form, true));
    form.CloseWithoutQuestion();
    // Read from the file itself after closing, so the test sees what was stored and not what the
    // window remembers.
    QSettings ini(w.SettingsFile(), QSettings::IniFormat);
    ini.beginGroup("Main");
    EXPECT_EQ(ini.value("Maximized").toInt(), 1);
    EXPECT_EQ(ini.value("Left").toInt(), 60);
    EXPECT_EQ(ini.value("Top").toInt(), 70);
    EXPECT_EQ(ini.value("Width").toInt(), 520);
    EXPECT_EQ(ini.value("Height").toInt(), 360);
}

TEST(WindowBounds, ClosingAfterAMoveStoresTheFramePosition) {
    MainWindowHome w("Left=300\nTop=300\nWidth=640\nHeight=480\n");
    TMainWindow& form = *w.form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.move(120, 90);
    // In Qt both move() and pos() include the window frame for a top-level window, unlike
    // geometry(). The stored position must match them, while the size stays as loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.pos() == QPoint(120, 90); }, 5000));
    form.CloseWithoutQuestion();
    QSettings ini(w.SettingsFile(), QSettings::IniFormat);
    ini.beginGroup("Main");
    EXPECT_EQ(ini.value("Left").toInt(), 120);
    EXPECT_EQ(ini.value("Top").toInt(), 90);
    EXPECT_EQ(ini.value("Width").toInt(), 640);
    EXPECT_EQ(ini.value("Height").toInt(), 480);
}
