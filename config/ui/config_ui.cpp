/*
 * Adds the options action, one object shared by the File menu and the toolbar, to the main window,
 * registers the tab menu for translation and then builds the Language menu. A window without a
 * tabs view skips that registration.
 */
#include "app/ui/install.h"
#include "app/ui/main_frame.h"
#include "config/ui/language_ui.h"
#include "config/ui/options_dialog.h"
#include "display/ui/tabs_view.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

void InstallConfigUi(TMainFrame& form) {
    auto* options = new QAction(QObject::tr("Options"), &form);
    options->setObjectName("Options1");
    options->setShortcut(QKeySequence(Qt::ALT | Qt::Key_O));
    options->setToolTip("Options");
    QObject::connect(options, &QAction::triggered, &form, [&form] { OpenOptionsDialog(form); });
    form.FileMenu()->addAction(options);
    form.ToolBar()->addAction(options);
    // The tab menu takes its texts from the Hints and NamePopup sections.
    if (auto* tabs = form.findChild<TTabsView*>())
        RegisterLanguageMenu(form, tabs->TabMenu(), "TabPopup");
    BuildLanguageMenu(form);
}
