#pragma once
// The widget side of the tray and window modes: the tray icon with its menu, the View menu items,
// and the main window's events that the modes react to (minimise, activation, the close button).
#include <QIcon>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QSystemTrayIcon;
class TMainFrame;

// The tray tooltip for a window caption: its first 63 characters, never read as markup (the
// caption holds channel and nick names from the server).
QString TrayToolTip(const QString& caption);

class TNotifyWindow : public QObject {
    Q_OBJECT
public:
    explicit TNotifyWindow(TMainFrame& form);

    QSystemTrayIcon* TrayIcon() const { return m_tray; }
    QMenu* TrayMenu() const { return m_trayMenu; }
    const QIcon& ProgramIcon() const { return m_icon; }
    const QIcon& BlankIcon() const { return m_blank; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTray();
    void BuildViewMenu();
    void WireHooks();
    void BringForward();

    TMainFrame& m_form;
    QIcon m_icon, m_blank;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_trayMenu = nullptr;
    QAction* m_onTop = nullptr;
    bool m_inStateChange = false;
    bool m_wasMaximized = false;
    bool m_alive = true;
};
