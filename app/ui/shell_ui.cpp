/*
 * Fills the window's File and Help menus with the exit, readme and about entries, adds an About
 * button to the toolbar, and then has the toolbar decorated. Decoration finds buttons by object
 * name and passes over absent ones, so a button added after InstallShellUi gets no icon or toggle
 * wiring. Each connection has the form as its receiver or context, so it ends with the form.
 */
#include "app/ui/about_box.h"
#include "app/ui/install.h"
#include "app/ui/main_window.h"
#include "app/ui/toolbar_look.h"
#include "config/home_dir.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>
#include <QUrl>

namespace {

// readme.txt of the home directory; an installed copy of the README otherwise.
QString ReadmePath() {
    QStringList candidates = {HomePath("readme.txt"),
                              QCoreApplication::applicationDirPath() + "/../share/doc/quorvel/README.md",
                              QCoreApplication::applicationDirPath() + "/../README.md"};
    for (const QString& c : candidates)
        if (QFileInfo::exists(c))
            return QFileInfo(c).absoluteFilePath();
    // With no readme found, the first candidate goes back unchecked, so a result does not prove
    // that the file exists.
    return candidates.front();
}

} // namespace

void InstallShellUi(TMainWindow& form) {
    QMenu* file = form.FileMenu();
    // An empty menu gets no separator, so Exit never starts below a stray line.
    if (!file->isEmpty())
        file->addSeparator();
    QAction* exit = file->addAction("Exit");
    exit->setObjectName("Exit1");
    exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    QObject::connect(exit, &QAction::triggered, &form, &QWidget::close);

    QMenu* help = form.HelpMenu();
    QAction* readme = help->addAction("View Readme");
    readme->setObjectName("ViewReadme1");
    // The path is looked up at each click, so a readme added while running is found.
    QObject::connect(readme, &QAction::triggered, &form,
                     [] { QDesktopServices::openUrl(QUrl::fromLocalFile(ReadmePath())); });
    QAction* about = help->addAction("About Quorvel");
    about->setObjectName("About1");
    about->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F1));
    QObject::connect(about, &QAction::triggered, &form, [&form] { form.ShowAboutBox(); });

    QAction* aboutButton = form.ToolBar()->addAction("About");
    aboutButton->setObjectName("ToolButtonAbout");
    aboutButton->setToolTip("About Quorvel");
    QObject::connect(aboutButton, &QAction::triggered, &form, [&form] { form.ShowAboutBox(); });

    // The shell installs last: every toolbar button exists now.
    DecorateToolBar(form);
}
