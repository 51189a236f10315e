#pragma once
// The tab row and the pages: mirrors TChatWindows, holds no state of its own. Each page holds the
// window's output view and, for a channel, its user list behind a 2-pixel splitter. Mouse, drag,
// keys and the tab menu go to TWindowManager.
#include <QTabBar>
#include <QWidget>
#include <string>

class QAction;
class QMenu;
class QSplitter;
class QStackedWidget;
class TClient;
class TUserListView;

// The tab row: tells the tab widget about presses, 5-pixel drags and drops.
class TPageTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit TPageTabBar(QWidget* parent = nullptr);
    bool Dragging() const { return m_dragging; }

signals:
    void LeftPressed(int index, Qt::KeyboardModifiers modifiers, bool* dragAllowed);
    // index: the tab under the mouse, -1 for none; *accept tells whether a drop would be taken.
    void DraggedOver(int index, bool* accept);
    void Dropped(int index);
    // index: the tab under the mouse, -1 for none.
    void MenuRequested(int index, const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    bool m_pressed = false;
    bool m_dragAllowed = false;
    bool m_dragging = false;
    QPoint m_pressPos;
};

class TTabsView : public QWidget {
    Q_OBJECT
public:
    TTabsView(TClient& client, QWidget* parent = nullptr);
    TPageTabBar* TabBar() const { return m_tabBar; }
    QStackedWidget* Pages() const { return m_pages; }
    // The page of tab `index`: a splitter holding the output view and, for channels, the user list.
    QSplitter* Page(int index) const;
    TUserListView* UserListView(int index) const;
    // The tab context menu (PopupMenu3). Items of other subsystems go before LogSeparator().
    // A right click on a tab makes that tab the active one first, so every item acts on it.
    QMenu* TabMenu() const { return m_tabMenu; }
    QAction* CloseAction() const { return m_closeAction; }
    QAction* LogSeparator() const { return m_logSeparator; }
    QAction* LogAction() const { return m_logAction; }
    // Caption and visibility of the "log" item for the active tab.
    void UpdateTabMenu();
    // Adds "Multipage Mode" (F12) to the View menu, after "Word Wrap" when that is there.
    QAction* InstallMultipageItem(QMenu* viewMenu);
    QAction* MultipageAction() const { return m_multipage; }

signals:
    // A double click in a channel's user list: the window index and the item text.
    void UserListDoubleClicked(int windowIndex, const std::string& itemText);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddPage(int index);
    void RemovePage(int index);
    void SyncCurrent();
    void SplitterMoved();

    TClient& m_client;
    TPageTabBar* m_tabBar = nullptr;
    QStackedWidget* m_pages = nullptr;
    bool m_tabBarWasVisible = true;
    QMenu* m_tabMenu = nullptr;
    QAction* m_closeAction = nullptr;
    QAction* m_logSeparator = nullptr;
    QAction* m_logAction = nullptr;
    QAction* m_multipage = nullptr;
    bool m_syncing = false;
};

// The "log" menu items: opens log directory + SanitizeFileName(caption) with the desktop's
// default program (LogClick).
void OpenLogFile(TClient& client, const std::string& caption);
