#pragma once
// The mouse on the output views and user lists: quoting a clicked nickname into the input line,
// opening addresses, the nickname and channel menus, copy on select, and the items of the tab
// menu that act on the active tab. Holds the hover state of the main window.
#include <QObject>
#include <QPoint>
#include <functional>
#include <string>

class QAction;
class QMenu;
class QUrl;
class QWidget;
class TClient;
struct TInputContext;
class TMainFrame;
class TRichOutputView;
class TTabsView;
class TUserListView;

class TOutputMenus : public QObject {
    Q_OBJECT
public:
    TOutputMenus(TClient& client, TTabsView* tabs, QWidget* window);

    QMenu* NickMenu() const { return m_nickMenu; }
    QMenu* ChannelMenu() const { return m_channelMenu; }
    QMenu* TabJoinMenu() const { return m_tabJoin; }
    // "DCC Send File" of the nickname and tab menus.
    QAction* NickSendFileAction() const { return m_nickSendFile; }
    QAction* TabSendFileAction() const { return m_tabSendFile; }

    // The input line becomes QuoteMask(name) + " " + its text, caret at the end.
    void QuoteIntoInput(const std::string& name);
    // A click on view at pos (viewport coordinates).
    void OutputClick(TRichOutputView* view, const QPoint& pos, Qt::MouseButton button,
                     Qt::KeyboardModifiers mods, const QPoint& globalPos);
    // A press on a user list item.
    void UserListPress(TUserListView* list, const QPoint& pos, Qt::MouseButton button,
                       Qt::KeyboardModifiers mods, const QPoint& globalPos);
    // The word under pos of view, empty when the mouse is over no character.
    static std::string WordUnder(TRichOutputView* view, const QPoint& pos);

    // How addresses are opened (the desktop's handler; tests record instead).
    std::function<void(const QUrl&)> OpenUrl;

    void UpdateNickMenu();
    void UpdateChannelMenu();
    void UpdateTabMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildNickMenu();
    void BuildChannelMenu();
    void BuildTabMenu();
    void HookView(int index);
    QAction* Add(QMenu* menu, const char* name, const char* caption, void (*handler)(const TInputContext&));
    std::string PopupText(const char* section, int minCount, int key, const std::string& fallback) const;

    TClient& m_client;
    TTabsView* m_tabs;
    QWidget* m_window;
    QMenu* m_nickMenu = nullptr;
    QMenu* m_channelMenu = nullptr;
    QAction* m_whois = nullptr;
    QAction* m_whowas = nullptr;
    QAction* m_query = nullptr;
    QAction* m_control = nullptr;
    QAction* m_nickSendFile = nullptr;
    QAction* m_nickLogSeparator = nullptr;
    QAction* m_nickLog = nullptr;
    QAction* m_channelItems[5] = {};

    // Tab menu items, by group.
    QAction* m_tabSeparator1 = nullptr;
    QList<QAction*> m_tabChannelItems; // List Users, Show Topic, Show Bans
    QList<QAction*> m_tabServerItems;  // Info .. Server Time
    QList<QAction*> m_tabPrivateItems; // Whois .. DCC Send File
    QAction* m_tabWhois = nullptr;
    QAction* m_tabWhowas = nullptr;
    QAction* m_tabSendFile = nullptr;
    QMenu* m_tabJoin = nullptr;

    int m_lastSelLength = 0;
    bool m_menuShown = false;
};

// Installs the menus and mouse handling on the main window.
TOutputMenus* InstallOutputInteraction(TMainFrame& form, TTabsView* tabs);
// Status bar hints by the panel under the mouse.
void InstallStatusHints(TMainFrame& form);
