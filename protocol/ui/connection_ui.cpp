#include "app/client.h"
#include "app/shell.h"
#include "app/ui/install.h"
#include "app/ui/main_frame.h"
#include "protocol/away.h"
#include "protocol/idle.h"
#include "protocol/server_link.h"
#include "protocol/ui/countdown_painter.h"
#include "protocol/ui/idle_time.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

#include <memory>
#include <utility>

namespace {
// The shortest time between two idle steps.
constexpr qint64 kIdleStepMs = 100;
} // namespace

void InstallConnectionUi(TMainFrame& form) {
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

    // "Away" (F10): the Help menu's item only carries the shortcut, so the action lives on the
    // window itself (a hidden menu item would not take its shortcut). The tab menu shows the same
    // action near its end, before the "log" item; one action, so the shortcut stays unambiguous.
    auto* away = new QAction(QObject::tr("Away"), &form);
    away->setObjectName("Away3");
    away->setShortcut(QKeySequence(Qt::Key_F10));
    away->setShortcutContext(Qt::WindowShortcut);
    form.addAction(away);
    if (auto* tabMenu = form.findChild<QMenu*>("PopupMenu3")) {
        QAction* before = nullptr;
        const auto items = tabMenu->actions();
        for (int i = 0; i < items.size(); ++i)
            if (items[i]->objectName() == "log1")
                before = i > 0 && items[i - 1]->isSeparator() ? items[i - 1] : items[i];
        tabMenu->insertSeparator(before);
        tabMenu->insertAction(before, away);
    }
    QObject::connect(away, &QAction::triggered, &form, [&link] { link.Away().AwayClick(); });
    auto* awayButton = form.ToolBar()->addAction(QObject::tr("Away"));
    awayButton->setObjectName("ToolButtonAway");
    awayButton->setToolTip(QObject::tr("Away/Back"));
    QObject::connect(awayButton, &QAction::triggered, &form, [&link] { link.Away().AwayClick(); });

    // The shell's start and exit steps that belong to the connection.
    form.Shell().Connect = [&link] { link.Connect1Click(); };
    form.Shell().CloseConnection = [&link](bool sendQuit) { link.CloseForExit(sendQuit); };
    form.Shell().StopReader = [&link] { link.StopReader(); };

    QPointer<TMainFrame> guard(&form);
    link.CountdownPainter = [guard](int number) {
        if (guard)
            PaintReconnectNumber(*guard, number);
    };

    WatchApplicationInput();
    // The idle step runs when the event queue has run empty, but at most every kIdleStepMs: during
    // a flood the queue runs empty hundreds of times a second, and each step formats the title and
    // status texts and reads the desktop's idle time. A single-shot timer applies the state left
    // by the last events soon after the queue stays empty.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        auto* pacer = new QTimer(&form);
        pacer->setSingleShot(true);
        auto lastStep = std::make_shared<QElapsedTimer>();
        // The queue runs empty once more right after the timer's own step: that is no new event.
        auto afterTimerStep = std::make_shared<bool>(false);
        auto step = [guard, lastStep] {
            lastStep->start();
            if (guard)
                guard->Client().Link().Idle().IdleStep();
        };
        QObject::connect(pacer, &QTimer::timeout, &form, [step, afterTimerStep] {
            step();
            *afterTimerStep = true;
        });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &form,
                         [step, pacer, lastStep, afterTimerStep] {
                             if (std::exchange(*afterTimerStep, false))
                                 return;
                             const qint64 since = lastStep->isValid() ? lastStep->elapsed() : kIdleStepMs;
                             if (since >= kIdleStepMs) {
                                 pacer->stop();
                                 step();
                             } else if (!pacer->isActive()) {
                                 pacer->start(static_cast<int>(kIdleStepMs - since));
                             }
                         });
    }
}
