#include "app/client.h"
#include "app/ui/install.h"
#include "app/shell.h"
#include "app/ui/main_window.h"
#include "protocol/away.h"
#include "protocol/idle.h"
#include "protocol/server_link.h"
#include "protocol/ui/countdown_painter.h"
#include "protocol/ui/idle_time.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QToolBar>

void InstallConnectionUi(TForm1& form) {
    TClient& client = form.Client();
    TServerLink& link = client.Link();

    // "Connect" / "Disconnect": first item of the File menu, and a toolbar button.
    auto* connect = new QAction(QObject::tr("Connect"), &form);
    connect->setObjectName("Connect1");
    QMenu* file = form.FileMenu();
    QAction* first = file->actions().isEmpty() ? nullptr : file->actions().first();
    file->insertAction(first, connect);
    QObject::connect(connect, &QAction::triggered, &form, [&link] { link.Connect1Click(); });
    auto* connectButton = form.ToolBar()->addAction(QObject::tr("Connect"));
    connectButton->setObjectName("ToolButtonConnect");
    connectButton->setToolTip(QObject::tr("Connect/Disconnect"));
    QObject::connect(connectButton, &QAction::triggered, &form, [&link] { link.Connect1Click(); });

    // "Away" (F10): kept out of sight in the Help menu, it lives on the window so the shortcut
    // works; the tab menu can add the same action (object name "Away3").
    auto* away = new QAction(QObject::tr("Away"), &form);
    away->setObjectName("Away3");
    away->setShortcut(QKeySequence(Qt::Key_F10));
    away->setShortcutContext(Qt::WindowShortcut);
    form.addAction(away);
    QObject::connect(away, &QAction::triggered, &form, [&link] { link.Away().Away3Click(); });
    auto* awayButton = form.ToolBar()->addAction(QObject::tr("Away"));
    awayButton->setObjectName("ToolButtonAway");
    awayButton->setToolTip(QObject::tr("Away/Back"));
    QObject::connect(awayButton, &QAction::triggered, &form, [&link] { link.Away().Away3Click(); });

    // The shell's start and exit steps that belong to the connection.
    form.Shell().Connect = [&link] { link.Connect1Click(); };
    form.Shell().CloseConnection = [&link](bool sendQuit) { link.CloseForExit(sendQuit); };
    form.Shell().StopReader = [&link] { link.StopReader(); };

    QPointer<TForm1> guard(&form);
    link.CountdownPainter = [guard](int number) {
        if (guard)
            PaintReconnectNumber(*guard, number);
    };

    WatchApplicationInput();
    // The idle step runs each time the event queue has run empty.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &form, [guard] {
            if (guard)
                guard->Client().Link().Idle().IdleStep();
        });
    }
}
