// The toolbar: pictures for every button, the colour modes as one exclusive group that follows the
// setting, and the Connect button that says what a click will do.
#include "app/client.h"
#include "app/ui/toolbar_look.h"
#include "main_window_fixture.h"

#include <QAction>
#include <QIcon>
#include <QToolBar>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace {

// Looks a button up by object name, since captions can change; nullptr when the toolbar has none
// of that name.
QAction* Tool(TMainWindow& form, const char* name) {
    for (QAction* a : form.ToolBar()->actions())
        if (a->objectName() == QLatin1String(name))
            return a;
    return nullptr;
}

// The order matters: an entry's index is the ColorScheme value its button stands for.
const char* const kModes[3] = {"ToolMonochrome", "ToolColored", "ToolANSI"};

// Checks the setting and all three buttons together, so a button left checked from the previous
// mode fails as well. The ASSERT leaves only this helper; the calling test goes on after it.
void ExpectMode(TMainWindow& form, int scheme) {
    EXPECT_EQ(form.Client().Settings().ColorScheme, scheme);
    for (int i = 0; i < 3; ++i) {
        QAction* a = Tool(form, kModes[i]);
        ASSERT_NE(a, nullptr) << kModes[i];
        EXPECT_EQ(a->isChecked(), i == scheme) << kModes[i];
    }
}

} // namespace

TEST(ToolBar, EveryButtonHasAPicture) {
    MainWindowHome w;
    int buttons = 0;
    for (QAction* a : w.form->ToolBar()->actions()) {
        if (a->isSeparator() || a->objectName().isEmpty() || a->objectName() == "SoundSetupButton")
            continue;
        // These actions put a widget of their own on the toolbar, so an icon is not required of
        // them.
        if (qobject_cast<QWidgetAction*>(a))
            continue;
        ++buttons;
        EXPECT_FALSE(a->icon().pixmap(16, 16).isNull()) << a->objectName().toStdString();
    }
    // Without this lower bound the test would also pass on a toolbar where the loop skipped every
    // action.
    EXPECT_GE(buttons, 12);
}

TEST(ToolBar, OwnPicturesStandInForAMissingTheme) {
    MainWindowHome w;
    const QString saved = QIcon::themeName();
    // The theme name is global to the process, so it is put back at the end for the tests that
    // follow. With neither the theme nor the icon name known, the picture has to come from the
    // second argument.
    QIcon::setThemeName("quorvel-no-such-theme");
    for (const char* name : {"connect", "disconnect", "away", "options", "find", "clear", "monochrome",
                             "colored", "ansi", "join", "part", "list", "about"}) {
        QIcon icon = ToolBarIcon(QStringLiteral("quorvel-no-such-icon"), name);
        EXPECT_FALSE(icon.pixmap(16, 16).isNull()) << name;
    }
    QIcon::setThemeName(saved);
}

// The fixture appends the given line to its [Main] section before the window is built, so mode 1
// is the starting state. Each step then moves to a different mode, except the repeated click.
TEST(ToolBar, ColourModesAreOneExclusiveGroupThatFollowsTheSetting) {
    MainWindowHome w("ColorScheme=1\n");
    TMainWindow& form = *w.form;
    ExpectMode(form, 1);
    // From the toolbar.
    Tool(form, "ToolMonochrome")->trigger();
    ExpectMode(form, 0);
    Tool(form, "ToolANSI")->trigger();
    ExpectMode(form, 2);
    // A second click on the checked button keeps it checked.
    Tool(form, "ToolANSI")->trigger();
    ExpectMode(form, 2);
    // From the View menu's radio items.
    form.findChild<QAction*>("Colored1")->trigger();
    ExpectMode(form, 1);
    form.findChild<QAction*>("Monochrome1")->trigger();
    ExpectMode(form, 0);
    // The toolbar button "Colored" sits between the two others.
    const auto actions = form.ToolBar()->actions();
    EXPECT_LT(actions.indexOf(Tool(form, "ToolMonochrome")), actions.indexOf(Tool(form, "ToolColored")));
    EXPECT_LT(actions.indexOf(Tool(form, "ToolColored")), actions.indexOf(Tool(form, "ToolANSI")));
}

TEST(ToolBar, ConnectButtonShowsDisconnectWhileConnected) {
    MainWindowHome w;
    TMainWindow& form = *w.form;
    QAction* button = Tool(form, "ToolButtonConnect");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(button->text(), "Connect");
    // Kept as an image because QImage compares by pixels, which lets the later checks tell the two
    // pictures apart.
    const QImage disconnected = button->icon().pixmap(16, 16).toImage();

    // The caption is set directly, so both states are reached without a server.
    form.SetConnectCaption("Disconnect");
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(button->text(), "Disconnect");
    EXPECT_NE(button->icon().pixmap(16, 16).toImage(), disconnected);
    // The hint names both actions whatever the state.
    EXPECT_EQ(button->toolTip(), "Connect/Disconnect");

    form.SetConnectCaption("Connect");
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(button->text(), "Connect");
    EXPECT_EQ(button->icon().pixmap(16, 16).toImage(), disconnected);
}
