/*
 * Builds the View menu and its toolbar buttons, and moves the input line and the tab row within
 * their layouts. The menu handlers keep a reference to the client's settings: the colour, output
 * mode and input position items write their choice straight into it, while word wrap, autoscroll
 * and clear go through the client's output. Traffic also runs the other way, since opening the
 * menu sets the check marks again from the settings. The toolbar buttons hold no logic of their
 * own and trigger the matching menu items.
 */
#include "display/ui/view_menu.h"

#include "app/client.h"
#include "app/ui/main_frame.h"
#include "display/output_pipeline.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>

namespace {

// The check state is set before the caller connects anything, so the initial value does not run a
// handler.
QAction* AddCheckItem(QMenu* menu, const char* name, const QString& caption, bool checked) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    a->setCheckable(true);
    a->setChecked(checked);
    return a;
}

// Moves a widget to the first or last place of the box layout that holds it.
void MoveInLayout(QWidget* w, bool first) {
    if (!w || !w->parentWidget())
        return;
    // The cast gives null for a grid or other layout, and indexOf is negative when a nested layout
    // holds the widget; in both cases the widget stays where it is.
    auto* box = qobject_cast<QBoxLayout*>(w->parentWidget()->layout());
    if (!box || box->indexOf(w) < 0)
        return;
    // Removal comes first so that count() no longer includes the widget: of three items two
    // remain, and inserting at 2 makes it the last.
    box->removeWidget(w);
    box->insertWidget(first ? 0 : box->count(), w);
}

} // namespace

// The two widgets go to opposite ends: with bottom true the input line becomes last and the tabs
// first. The tab shape changes too, so that the tabs face the pages from their new side.
void ApplyInputConsolePosition(TMainFrame& form, bool bottom) {
    MoveInLayout(form.InputLine(), !bottom);
    if (auto* tabs = form.findChild<QTabBar*>("PageControl1")) {
        tabs->setShape(bottom ? QTabBar::RoundedNorth : QTabBar::RoundedSouth);
        MoveInLayout(tabs, bottom);
    }
}

void InstallViewMenu(TMainFrame& form) {
    TClient& client = form.Client();
    TSettings& s = client.Settings();
    QMenu* view = form.ViewMenu();

    QAction* wrap = AddCheckItem(view, "WordWrap1", QObject::tr("Word Wrap"), s.Wordwrap);
    wrap->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    // Unlike triggered, toggled also fires on setChecked, so a changed setting found when the menu
    // opens reaches the output as well.
    QObject::connect(wrap, &QAction::toggled, &form, [&client](bool on) { client.Output().SetWordWrap(on); });

    QAction* autoScroll = AddCheckItem(view, "Autoscroll1", QObject::tr("Autoscroll"), s.AutoScroll);
    QObject::connect(autoScroll, &QAction::toggled, &form,
                     [&client](bool on) { client.Output().SetAutoScroll(on); });

    QAction* clear = view->addAction(QObject::tr("Clear Screen"));
    clear->setObjectName("ClearScreen1");
    clear->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
    QObject::connect(clear, &QAction::triggered, &form, [&client] { client.Output().ClearScreen(); });

    view->addSeparator();
    QMenu* colors = view->addMenu(QObject::tr("Colors"));
    colors->setObjectName("Colors1");
    auto* colorGroup = new QActionGroup(colors);
    const char* colorNames[3] = {"Monochrome1", "Colored1", "ANSI1"};
    const QString colorCaptions[3] = {QObject::tr("Monochrome"), QObject::tr("Colored"), QObject::tr("ANSI")};
    QAction* colorItems[3];
    for (int i = 0; i < 3; ++i) {
        QAction* a = AddCheckItem(colors, colorNames[i], colorCaptions[i], s.ColorScheme == i);
        colorGroup->addAction(a);
        // The item's index is the stored scheme value, so ANSI stores 2. Being tied to triggered,
        // this does not run when the menu only refreshes its check marks.
        QObject::connect(a, &QAction::triggered, &form, [&s, i] { s.ColorScheme = i; });
        colorItems[i] = a;
    }

    QMenu* output = view->addMenu(QObject::tr("Output Mode"));
    output->setObjectName("OutputMode1");
    auto* outputGroup = new QActionGroup(output);
    QAction* normal = AddCheckItem(output, "Normal1", QObject::tr("Normal"), !s.HackerMode);
    QAction* debug = AddCheckItem(output, "Debug1", QObject::tr("Debug"), s.HackerMode);
    outputGroup->addAction(normal);
    outputGroup->addAction(debug);
    QObject::connect(normal, &QAction::triggered, &form, [&s] { s.HackerMode = false; });
    QObject::connect(debug, &QAction::triggered, &form, [&s] { s.HackerMode = true; });

    QMenu* console = view->addMenu(QObject::tr("Input Console"));
    console->setObjectName("InputConsole1");
    auto* consoleGroup = new QActionGroup(console);
    QAction* top = AddCheckItem(console, "Top1", QObject::tr("Top"), !s.Input);
    QAction* bottom = AddCheckItem(console, "Bottom1", QObject::tr("Bottom"), s.Input);
    consoleGroup->addAction(top);
    consoleGroup->addAction(bottom);
    TMainFrame* f = &form;
    QObject::connect(top, &QAction::triggered, &form, [f, &s] {
        s.Input = false;
        ApplyInputConsolePosition(*f, false);
    });
    QObject::connect(bottom, &QAction::triggered, &form, [f, &s] {
        s.Input = true;
        ApplyInputConsolePosition(*f, true);
    });
    // The settings file is read after the menus are built: the first turn of the event loop puts
    // the input line where it was, and every opening of the menu shows the current settings.
    QTimer::singleShot(0, &form, [f, &s] {
        // Only the top position needs a move; the layout as built is taken to have the input line
        // at the bottom.
        if (!s.Input)
            ApplyInputConsolePosition(*f, false);
    });
    // The action pointers, including the colorItems array, are captured by copy because these
    // locals are gone when the menu opens; the settings stay a reference so that current values
    // are read.
    QObject::connect(view, &QMenu::aboutToShow, &form, [=, &s] {
        wrap->setChecked(s.Wordwrap);
        autoScroll->setChecked(s.AutoScroll);
        for (int i = 0; i < 3; ++i)
            colorItems[i]->setChecked(s.ColorScheme == i);
        normal->setChecked(!s.HackerMode);
        debug->setChecked(s.HackerMode);
        top->setChecked(!s.Input);
        bottom->setChecked(s.Input);
    });

    // Toolbar buttons share the menu items' actions.
    QToolBar* bar = form.ToolBar();
    QAction* tbClear = bar->addAction(QObject::tr("Clear Screen"));
    tbClear->setObjectName("ToolClearScreen");
    tbClear->setToolTip(QObject::tr("Clear Screen"));
    QObject::connect(tbClear, &QAction::triggered, clear, &QAction::trigger);
    QAction* tbMono = bar->addAction(QObject::tr("Monochrome"));
    tbMono->setObjectName("ToolMonochrome");
    tbMono->setToolTip(QObject::tr("Monochrome Mode"));
    // Triggering the menu item checks it, unchecks the previous scheme through the group and
    // stores 0.
    QObject::connect(tbMono, &QAction::triggered, colorItems[0], &QAction::trigger);
    QAction* tbAnsi = bar->addAction(QObject::tr("ANSI"));
    tbAnsi->setObjectName("ToolANSI");
    tbAnsi->setToolTip(QObject::tr("ANSI Mode"));
    QObject::connect(tbAnsi, &QAction::triggered, colorItems[2], &QAction::trigger);
}
