/*
 * Gives the toolbar's actions their icons, turns the colour modes and Connect into checkable
 * buttons, and sets their check marks from the client's state. Buttons and menu items are matched
 * by object name, and a missing one is skipped. DecorateToolBar does the setup and wires clicks to
 * the form's RefreshToolBarState, while ShowToolBarState writes the marks from ColorScheme and the
 * connected flag it is given.
 */
#include "app/ui/toolbar_look.h"

#include "app/client.h"
#include "app/ui/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QMenu>
#include <QToolBar>

namespace {

struct TToolIcon {
    const char* action;
    const char* theme;
    const char* fallback;
};

// Theme names from the freedesktop naming rules where one fits; the colour modes have none.
constexpr TToolIcon kIcons[] = {
    {"ToolButtonConnect", "network-connect", "connect"},
    {"ToolButtonAway", "user-away", "away"},
    {"Options1", "preferences-system", "options"},
    {"ToolFind", "edit-find", "find"},
    {"ToolClearScreen", "edit-clear", "clear"},
    {"ToolMonochrome", "quorvel-monochrome", "monochrome"},
    {"ToolColored", "quorvel-colored", "colored"},
    {"ToolANSI", "quorvel-ansi", "ansi"},
    {"ToolButtonJoin", "list-add", "join"},
    {"ToolButtonPart", "list-remove", "part"},
    {"ToolButtonList", "view-list-details", "list"},
    {"ToolButtonAbout", "help-about", "about"},
};

// The index is the ColorScheme value and also pairs each button with its menu item, so both arrays
// must keep this order: ColorScheme 2 checks "ToolANSI", whose item is "ANSI1".
const char* const kModeButtons[3] = {"ToolMonochrome", "ToolColored", "ToolANSI"};
const char* const kModeItems[3] = {"Monochrome1", "Colored1", "ANSI1"};

QAction* ToolAction(TMainWindow& form, const char* name) {
    for (QAction* a : form.ToolBar()->actions())
        if (a->objectName() == QLatin1String(name))
            return a;
    return nullptr;
}

// The "Colored" button sits between "Monochrome" and "ANSI" and does what its menu item does.
void AddColoredButton(TMainWindow& form) {
    // The ANSI button is the insertion point and the menu item does the work, so both must exist.
    // An existing "ToolColored" ends the call, which prevents a duplicate.
    QAction* ansi = ToolAction(form, "ToolANSI");
    QAction* item = form.findChild<QAction*>("Colored1");
    if (!ansi || !item || ToolAction(form, "ToolColored"))
        return;
    auto* colored = new QAction(QObject::tr("Colored"), form.ToolBar());
    colored->setObjectName("ToolColored");
    colored->setToolTip(QObject::tr("Colored Mode"));
    form.ToolBar()->insertAction(ansi, colored);
    // Connected before DecorateToolBar adds its refresh to the same signal. Slots run in
    // connection order, so the menu item has been triggered by the time the marks are refreshed.
    QObject::connect(colored, &QAction::triggered, item, &QAction::trigger);
}

} // namespace

QIcon ToolBarIcon(const QString& themeName, const QString& fallback) {
    return QIcon::fromTheme(themeName, QIcon(QStringLiteral(":/toolbar/%1.svg").arg(fallback)));
}

void DecorateToolBar(TMainWindow& form) {
    if (!form.ToolBar())
        return;
    // Must precede the icon loop and the grouping, since both look up "ToolColored" by name.
    AddColoredButton(form);
    for (const TToolIcon& t : kIcons)
        if (QAction* a = ToolAction(form, t.action))
            a->setIcon(ToolBarIcon(t.theme, t.fallback));

    auto* modes = new QActionGroup(form.ToolBar());
    modes->setExclusive(true);
    for (int i = 0; i < 3; ++i) {
        QAction* button = ToolAction(form, kModeButtons[i]);
        if (!button)
            continue;
        button->setCheckable(true);
        modes->addAction(button);
        // The menu items change the mode too; the buttons follow them.
        // (after the item's own handler has set the mode).
        if (QAction* item = form.findChild<QAction*>(kModeItems[i])) {
            // toggled also reports a check changed by code; triggered also reports a click that
            // leaves the check as it was.
            QObject::connect(item, &QAction::toggled, &form, [&form] { form.RefreshToolBarState(); });
            QObject::connect(item, &QAction::triggered, &form, [&form] { form.RefreshToolBarState(); });
        }
        QObject::connect(button, &QAction::triggered, &form, [&form] { form.RefreshToolBarState(); });
    }
    if (QAction* connect = ToolAction(form, "ToolButtonConnect")) {
        connect->setCheckable(true);
        // A click toggles the check mark at once; the link's answer decides what it shows.
        QObject::connect(connect, &QAction::triggered, &form, [&form] { form.RefreshToolBarState(); });
    }
    form.RefreshToolBarState();
}

void ShowToolBarState(TMainWindow& form, bool connected) {
    if (!form.ToolBar())
        return;
    const int scheme = form.Client().Settings().ColorScheme;
    // A ColorScheme outside 0 to 2 leaves all three unchecked. setChecked emits toggled but not
    // triggered, and the refresh listens only to triggered on these buttons, so showing the state
    // cannot start another refresh.
    for (int i = 0; i < 3; ++i)
        if (QAction* button = ToolAction(form, kModeButtons[i]))
            button->setChecked(scheme == i);
    if (QAction* connect = ToolAction(form, "ToolButtonConnect")) {
        connect->setChecked(connected);
        connect->setIcon(connected ? ToolBarIcon("network-disconnect", "disconnect")
                                   : ToolBarIcon("network-connect", "connect"));
        if (QAction* item = form.findChild<QAction*>("Connect1"))
            connect->setText(item->text());
    }
}
