#include "app/client.h"
#include "app/shell.h"
#include "app/ui/install.h"
#include "app/ui/main_frame.h"
#include "plugins/plugins.h"
#include "text/text_codec.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

namespace {

// Mirrors the model: one checkable item per plugin, the check mark always the model's.
void SyncTicks(QMenu* sub, TPlugins& plugins) {
    const auto actions = sub->actions();
    for (int i = 0; i < actions.size(); ++i) {
        QSignalBlocker block(actions[i]);
        actions[i]->setChecked(plugins.ItemTicked(i));
    }
}

void Rebuild(QMenu* commands, QAction* separator, QMenu* sub, TPlugins& plugins) {
    // The item being clicked may be the one that asked for this; free the old ones later.
    for (QAction* a : sub->actions()) {
        sub->removeAction(a);
        a->deleteLater();
    }
    const int n = plugins.ItemCount();
    for (int i = 0; i < n; ++i) {
        auto* a = new QAction(ToQt(plugins.ItemCaption(i)), sub);
        a->setCheckable(true);
        a->setChecked(plugins.ItemTicked(i));
        if (i < 9)
            a->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + i)));
        QObject::connect(a, &QAction::triggered, sub, [sub, &plugins, i] {
            plugins.BotClick(i);
            SyncTicks(sub, plugins); // a failed load leaves the item unticked
        });
        sub->addAction(a);
    }
    separator->setVisible(n > 0);
    sub->menuAction()->setVisible(n > 0);
    (void)commands;
}

} // namespace

void InstallPluginsUi(TMainFrame& form) {
    TClient& client = form.Client();
    TPlugins& plugins = client.Plugins();
    QMenu* commands = form.CommandsMenu();
    QAction* separator = commands->addSeparator();
    auto* sub = new QMenu(QObject::tr("Plugins"), commands);
    sub->menuAction()->setObjectName("TalkBot1");
    sub->setObjectName("TalkBot1Menu");
    commands->addMenu(sub);
    separator->setVisible(false);
    sub->menuAction()->setVisible(false);

    QObject::connect(&plugins, &TPlugins::MenuChanged, sub,
                     [commands, separator, sub, &plugins] { Rebuild(commands, separator, sub, plugins); });
    QObject::connect(&plugins, &TPlugins::TicksChanged, sub, [sub, &plugins] { SyncTicks(sub, plugins); });

    form.Shell().StopPluginWatch = [&plugins] { plugins.StopDirectoryWatch(); };
    form.Shell().ReleasePlugins = [&plugins] { plugins.UnloadAll(); };

    // The settings are loaded by now: list the directory and start watching it.
    plugins.StartUp();
}
