/*
 * Joins the client's window modes and popups to the Qt main window. One direction runs through
 * hooks: TWindowModes and TPopupManager call the functions assigned in WireHooks to show, hide,
 * flash or fade the form, drive the tray icon and create popup windows. The other runs through the
 * tray menu, the View menu and an event filter on the form, which turn clicks and window events
 * into calls on TWindowModes. m_alive closes the filter's path once the client is destroyed, since
 * the form can outlive it and still receive events.
 */
#include "notify/ui/notify_window.h"

#include "app/client.h"
#include "app/ui/about_box.h"
#include "app/ui/main_frame.h"
#include "config/ui/language_ui.h"
#include "notify/popup_manager.h"
#include "notify/popup_menu.h"
#include "notify/ui/popup_window.h"
#include "notify/window_modes.h"
#include "protocol/idle.h"
#include "protocol/server_link.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QWindowStateChangeEvent>

namespace {

// The program's icon; a drawn stand-in when the picture cannot be loaded.
QIcon LoadProgramIcon() {
    QIcon icon(QStringLiteral(":/quorvel.svg"));
    // An icon made from a file name can be non-null and still give no picture, for instance
    // without SVG support, so a pixmap is tried as well.
    if (!icon.isNull() && !icon.pixmap(16, 16).isNull())
        return icon;
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x2a, 0x6f, 0xb5));
    p.setPen(Qt::NoPen);
    p.drawEllipse(1, 1, 14, 14);
    return QIcon(pm);
}

// The blink phase's picture: fully transparent, of the small-icon size.
QIcon MakeBlankIcon() {
    int size = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    QPixmap pm(size > 0 ? size : 16, size > 0 ? size : 16);
    pm.fill(Qt::transparent);
    return QIcon(pm);
}

} // namespace

QString TrayToolTip(const QString& caption) {
    // Cut before escaping, so the cut cannot fall inside an escape sequence.
    const QString tip = caption.left(63);
    if (!Qt::mightBeRichText(tip))
        return tip;
    // Qt would format a tip that looks like rich text. Escaping keeps the title's characters
    // literal, and the wrapper makes sure Qt reads the escapes back.
    return QStringLiteral("<qt>") + tip.toHtmlEscaped() + QStringLiteral("</qt>");
}

TNotifyWindow::TNotifyWindow(TMainFrame& form)
    : QObject(&form), m_form(form), m_icon(LoadProgramIcon()), m_blank(MakeBlankIcon()) {
    setObjectName(QStringLiteral("NotifyWindow"));
    // The order matters: the hooks use m_tray, and building the View menu can already call
    // SetAlwaysOnTop, which should find the hooks assigned.
    BuildTray();
    WireHooks();
    BuildViewMenu();
    form.installEventFilter(this);
    // The main window frees its logic before its children: from then on its events are not ours.
    connect(&form.Client(), &QObject::destroyed, this, [this] {
        // The flag also stops a tray minimise that is already queued, which removing the filter
        // would not.
        m_alive = false;
        m_form.removeEventFilter(this);
    });
}

void TNotifyWindow::BuildTray() {
    TWindowModes& modes = m_form.Client().WindowModes();
    m_tray = new QSystemTrayIcon(m_icon, this);
    m_tray->setObjectName(QStringLiteral("TrayIcon1"));
    m_trayMenu = new QMenu(&m_form);
    m_trayMenu->setObjectName(QStringLiteral("PopupMenu4"));

    QAction* open = m_trayMenu->addAction(QStringLiteral("Open Quorvel"));
    open->setObjectName(QStringLiteral("OpenQuorvel1"));
    QFont bold = open->font();
    bold.setBold(true); // the default item
    open->setFont(bold);
    connect(open, &QAction::triggered, this, [&modes] { modes.RestoreFromTray(); });

    QAction* www = m_trayMenu->addAction(QStringLiteral("Quorvel in WWW"));
    www->setObjectName(QStringLiteral("QuorvelInWWW1"));
    connect(www, &QAction::triggered, this,
            [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kMakerAddress))); });
    m_trayMenu->addSeparator();
    QAction* about = m_trayMenu->addAction(QStringLiteral("About..."));
    about->setObjectName(QStringLiteral("About2"));
    connect(about, &QAction::triggered, this, [this] { m_form.ShowAboutBox(); });
    m_trayMenu->addSeparator();
    QAction* exit = m_trayMenu->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("Exit2"));
    connect(exit, &QAction::triggered, &m_form, &QWidget::close);

    // Asked each time the menu opens, because the answer can change. The WWW item is left enabled
    // throughout.
    connect(m_trayMenu, &QMenu::aboutToShow, this, [&modes, open, about, exit] {
        const bool enabled = modes.TrayMenuEnabled();
        open->setEnabled(enabled);
        about->setEnabled(enabled);
        exit->setEnabled(enabled);
    });
    m_tray->setContextMenu(m_trayMenu);
    // Its items are entries of the Main section, translated with the menu bar.
    RegisterLanguageMenu(m_form, m_trayMenu, "Main");
    connect(m_tray, &QSystemTrayIcon::activated, this, [&modes](QSystemTrayIcon::ActivationReason reason) {
        // A middle click is ignored, and a right click is left to the context menu set above.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            modes.TrayLeftClick();
    });
}

void TNotifyWindow::BuildViewMenu() {
    TClient& client = m_form.Client();
    TSettings& s = client.Settings();
    TWindowModes& modes = client.WindowModes();
    QMenu* view = m_form.ViewMenu();
    if (!view->isEmpty())
        view->addSeparator();

    QMenu* popups = view->addMenu(QStringLiteral("Popup Messages"));
    popups->setObjectName(QStringLiteral("PopupMessages1"));
    // A QActionGroup is exclusive by default, so checking an item unchecks only the others of its
    // own group.
    QActionGroup* groups[2] = {new QActionGroup(popups), new QActionGroup(popups)};
    QAction* items[kPopupMenuItems.size()] = {};
    for (size_t i = 0; i < kPopupMenuItems.size(); ++i) {
        const TPopupMenuItem& item = kPopupMenuItems[i];
        // Index 4 is the first scope item in the table, so the line parts modes from scopes.
        // Reordering the table means changing this number and kPopupMenuDefaults too.
        if (i == 4)
            popups->addSeparator();
        QAction* a = popups->addAction(QString::fromLatin1(item.Caption));
        a->setObjectName(QString::fromLatin1(item.Name));
        a->setCheckable(true);
        groups[item.Group]->addAction(a);
        // setChecked does not emit triggered, so placing the start-up marks below does not write
        // the settings again.
        connect(a, &QAction::triggered, this, [&s, i] { ClickPopupMenuItem(s, static_cast<int>(i)); });
        items[i] = a;
    }
    for (int checked : LoadPopupMenu(s))
        items[checked]->setChecked(true);

    m_onTop = view->addAction(QStringLiteral("Always On Top"));
    m_onTop->setObjectName(QStringLiteral("AlwaysOnTop1"));
    m_onTop->setCheckable(true);
    m_onTop->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    // Unlike the popup items this listens to toggled, so that setChecked(true) further down also
    // applies a stored on-top mode at start-up.
    connect(m_onTop, &QAction::toggled, this, [&modes](bool on) { modes.SetAlwaysOnTop(on); });
    // Others (a file transfer) may switch the mode off; the check mark follows the setting.
    connect(view, &QMenu::aboutToShow, this, [this, &s] {
        // Without the blocker, refreshing the mark would emit toggled and call SetAlwaysOnTop
        // again.
        QSignalBlocker block(m_onTop);
        m_onTop->setChecked(s.AlwaysOnTop);
    });
    if (s.AlwaysOnTop)
        m_onTop->setChecked(true);

    view->addSeparator();
    QAction* more = view->addAction(QStringLiteral("Increase Opacity"));
    more->setObjectName(QStringLiteral("IcreaseOpacity1"));
    more->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    connect(more, &QAction::triggered, this, [&modes] { modes.IncreaseOpacity(); });
    QAction* less = view->addAction(QStringLiteral("Decrease Opacity"));
    less->setObjectName(QStringLiteral("DecreaseOpacity1"));
    less->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    connect(less, &QAction::triggered, this, [&modes] { modes.DecreaseOpacity(); });
}

void TNotifyWindow::BringForward() {
    // Only the minimised bit is cleared, so a window that was maximised comes back maximised.
    m_form.setWindowState((m_form.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_form.show();
    m_form.raise();
    m_form.activateWindow();
}

void TNotifyWindow::WireHooks() {
    TClient& client = m_form.Client();
    TWindowModes& modes = client.WindowModes();
    TWindowHooks& h = modes.Hooks;
    h.AddTrayIcon = [this] {
        // Asked on each call, as a desktop's tray can appear or vanish while the program runs.
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            return false;
        m_tray->show();
        return true;
    };
    h.UpdateTrayIcon = [this](bool blank) {
        m_tray->setIcon(blank ? m_blank : m_icon);
        // Set together with the picture, so the tip follows the window title at each update, blank
        // phase included.
        m_tray->setToolTip(TrayToolTip(m_form.windowTitle()));
    };
    h.DeleteTrayIcon = [this] { m_tray->hide(); };
    h.HideTaskbarWindow = [this] { m_form.hide(); };
    h.ShowTaskbarWindow = [this] { BringForward(); };
    h.ShowMinimized = [this] { m_form.showMinimized(); };
    h.Minimize = [this] { m_form.showMinimized(); };
    h.BringToFront = [this] { BringForward(); };
    // Asks for attention for 400 ms; Qt does nothing when the window is already active.
    h.FlashTaskbar = [this] { QApplication::alert(&m_form, 400); };
    h.SetOnTop = [this](bool on) {
        // Read before the flag changes, so that a window hidden until now, for instance in the
        // tray, is not brought up by the change.
        const bool visible = m_form.isVisible();
        m_form.setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (visible)
            m_form.show(); // changing the flag hides the window
    };
    // The value runs from 0 to 255: 204 becomes 0.8. With the mode off the window is opaque
    // whatever the value.
    h.SetTransparency = [this](int value, bool on) { m_form.setWindowOpacity(on ? value / 255.0 : 1.0); };
    h.AboutBoxOpen = [this] {
        for (TAboutBox* box : m_form.findChildren<TAboutBox*>())
            if (box->isVisible())
                return true;
        return false;
    };
    // Called once the hooks are assigned, so that the modes can reach the window.
    modes.ApplyStartupOpacity();
    client.Link().Idle().OpacityShownRecently = [&modes] { return modes.OpacityShownRecently(); };

    TPopupManager& popups = client.Popups();
    popups.WorkArea = [] {
        QScreen* screen = QGuiApplication::primaryScreen();
        // The available geometry leaves out panels and taskbars, so popups are placed beside them.
        return screen ? screen->availableGeometry() : QRect();
    };
    popups.BringBack = [&modes] { modes.PopupLeftClick(); };
    popups.StopTrayBlinking = [&modes] { modes.StopTrayBlinking(); };
    popups.UpdateDisplayTime();
    popups.SetViewFactory([](const TPopupContent& c) { return std::make_unique<TPopUp>(c); });
}

bool TNotifyWindow::eventFilter(QObject* watched, QEvent* event) {
    // A false result passes the event on to the form. After the client is gone this has to return
    // before m_form.Client() is used.
    if (watched != &m_form || !m_alive)
        return false;
    TWindowModes& modes = m_form.Client().WindowModes();
    switch (event->type()) {
    case QEvent::WindowStateChange: {
        // Ignores a state change that arrives nested while an outer one is still being handled.
        if (m_inStateChange)
            break;
        m_inStateChange = true;
        const auto old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        if (m_form.isMinimized()) {
            // After the minimise has finished: showMinimized() shows the window again last.
            QTimer::singleShot(0, this, [this] {
                // Checked again, because the window may have been restored or the client destroyed
                // since the event.
                if (m_alive && m_form.isMinimized())
                    m_form.Client().WindowModes().MinimizeToTray();
            });
        } else if (m_form.isMaximized()) {
            // The mark survives a minimise, so a window that goes from maximised to minimised and
            // back still gets its resize on the later restore.
            m_wasMaximized = true;
        } else if (m_wasMaximized && (old & Qt::WindowMaximized) && !m_form.isFullScreen()) {
            // Once per restore: the platform may confirm the new state with a second event.
            m_wasMaximized = false;
            // The size is taken now, but the resize waits for the event loop so that the restore
            // still under way does not overwrite it.
            const QSize before = m_form.normalGeometry().size();
            QTimer::singleShot(0, &m_form, [this, before] {
                // Skipped when the window has been maximised or minimised again in the meantime.
                if (!m_form.isMaximized() && !m_form.isMinimized())
                    m_form.resize(RestoredWindowSize(before));
            });
        }
        m_inStateChange = false;
        break;
    }
    case QEvent::ActivationChange:
        // This event also arrives when the window loses the focus; only gaining it is passed on.
        if (m_form.isActiveWindow())
            modes.Activated();
        break;
    case QEvent::Close:
        // Only the window's own close button: "Exit" and a signal still end the program.
        if (event->spontaneous() && modes.CloseButton()) {
            // Ignoring the event keeps the window open, and returning true keeps it from the
            // form's own close handling.
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}
