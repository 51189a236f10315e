/*
 * Keeps a tab row and a stack of pages in step with the client's list of chat windows, with tab,
 * page and window sharing one index. Changes in the model arrive as signals and are applied to
 * both widgets; the user's clicks, drags and keys go the other way, to the window manager, whose
 * answer comes back through the model. While the code itself changes the widgets, m_syncing is set
 * so that the tab bar's currentChanged is not taken for a user's choice.
 */
#include "display/ui/tabs_view.h"

#include "app/client.h"
#include "display/log_files.h"
#include "display/palette.h"
#include "display/ui/tab_images.h"
#include "display/ui/user_list_view.h"
#include "display/window_manager.h"
#include "text/text_codec.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// In pixels, horizontal and vertical distance added together.
constexpr int kDragDistance = 5;
constexpr int kMinPaneWidth = 100;

// Red is in the highest of the three bytes: 0xFF8000 becomes 255, 128, 0.
QColor Rgb(TRgb c) {
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

// A size of zero or less falls back to 9 points, and the style hint asks for another monospaced
// font when the named one is missing.
QFont QtFont(const TViewFont& f) {
    QFont font(ToQt(f.Name), f.Size > 0 ? f.Size : 9);
    font.setStyleHint(QFont::Monospace);
    font.setBold(f.Style.Bold);
    font.setItalic(f.Style.Italic);
    font.setUnderline(f.Style.Underline);
    font.setStrikeOut(f.Style.StrikeOut);
    return font;
}

} // namespace

// --- the tab row ---

TPageTabBar::TPageTabBar(QWidget* parent) : QTabBar(parent) {
    setObjectName("PageControl1");
    setMovable(false);
    setExpanding(false);
    setUsesScrollButtons(true);
    setIconSize(QSize(kTabImageSize, kTabImageSize));
}

void TPageTabBar::mousePressEvent(QMouseEvent* e) {
    // The press activates the tab under the mouse first, as the tab handlers expect.
    QTabBar::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_dragging = false;
    m_pressPos = e->position().toPoint();
    bool allowed = false;
    // The answer is written through a pointer to a local variable, so the slot must be connected
    // directly and run before emit returns. With no slot connected, false stands and no drag can
    // begin.
    emit LeftPressed(tabAt(m_pressPos), e->modifiers(), &allowed);
    m_dragAllowed = allowed;
}

void TPageTabBar::mouseMoveEvent(QMouseEvent* e) {
    QTabBar::mouseMoveEvent(e);
    if (!m_pressed || !m_dragAllowed)
        return;
    QPoint pos = e->position().toPoint();
    // Three pixels across and two down make 5 and start the drag. Once started it stays on, even
    // if the mouse returns to where it was pressed.
    if (!m_dragging && (pos - m_pressPos).manhattanLength() >= kDragDistance)
        m_dragging = true;
    if (m_dragging) {
        bool accept = false;
        emit DraggedOver(tabAt(pos), &accept);
        setCursor(accept ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
    }
}

void TPageTabBar::mouseReleaseEvent(QMouseEvent* e) {
    QTabBar::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    bool wasDragging = m_dragging;
    // The flags are cleared before the signals go out, so a handler that asks Dragging() already
    // gets false. The old value is kept for the decision below.
    m_pressed = m_dragAllowed = m_dragging = false;
    unsetCursor();
    if (wasDragging) {
        int index = tabAt(e->position().toPoint());
        bool accept = false;
        // Asked again for the tab under the release, which may differ from that of the last move.
        // The handler of Dropped passes no index on, so this is also the last time the window
        // manager is told the target.
        emit DraggedOver(index, &accept);
        if (accept)
            emit Dropped(index);
    }
}

void TPageTabBar::contextMenuEvent(QContextMenuEvent* e) {
    emit MenuRequested(tabAt(e->pos()), e->globalPos());
}

// --- the tab widget ---

TTabsView::TTabsView(TClient& client, QWidget* parent) : QWidget(parent), m_client(client) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabBar = new TPageTabBar(this);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_tabBar);
    layout->addWidget(m_pages, 1);

    m_tabMenu = new QMenu(this);
    m_tabMenu->setObjectName("PopupMenu3");
    m_closeAction = m_tabMenu->addAction(tr("Close Active Tab"));
    m_closeAction->setObjectName("Close1");
    m_logSeparator = m_tabMenu->addSeparator();
    m_logAction = m_tabMenu->addAction("log");
    m_logAction->setObjectName("log1");
    connect(m_tabMenu, &QMenu::aboutToShow, this, &TTabsView::UpdateTabMenu);
    connect(m_closeAction, &QAction::triggered, this, [this] { m_client.WindowManager().Close1Click(); });
    connect(m_logAction, &QAction::triggered, this, [this] {
        // Active() is asked for only when there is a window.
        if (m_client.Windows().Count() > 0)
            OpenLogFile(m_client, m_client.Windows().Active().WindowName + ".log");
    });

    auto& w = m_client.Windows();
    auto& mgr = m_client.WindowManager();
    connect(&w, &TChatWindows::WindowCreated, this, &TTabsView::AddPage);
    connect(&w, &TChatWindows::WindowDestroyed, this, &TTabsView::RemovePage);
    connect(&w, &TChatWindows::WindowMoved, this, [this](int from, int to) {
        // Taking the current page out of the stack makes another one current. The flag keeps tab
        // changes during the move from reaching SelectTab, and SyncCurrent then restores the
        // model's choice.
        m_syncing = true;
        m_tabBar->moveTab(from, to);
        QWidget* page = m_pages->widget(from);
        // removeWidget does not delete the page, so the same widget goes back in at its new index.
        m_pages->removeWidget(page);
        m_pages->insertWidget(to, page);
        m_syncing = false;
        SyncCurrent();
    });
    connect(&w, &TChatWindows::ActiveChanged, this, [this] { SyncCurrent(); });
    connect(&w, &TChatWindows::CaptionChanged, this, [this, &w](int index) {
        const TChatWindow& tab = w.At(index);
        // A window without a label of its own shows its name.
        m_tabBar->setTabText(index, ToQt(tab.Label.empty() ? tab.WindowName : tab.Label));
    });
    connect(&w, &TChatWindows::TabImageChanged, this,
            [this, &w](int index) { m_tabBar->setTabIcon(index, TabImageIcon(w.At(index).TabImage)); });
    connect(&w, &TChatWindows::UserListChanged, this, [this](int index) {
        if (auto* list = UserListView(index))
            list->ScheduleRefresh();
    });

    connect(m_tabBar, &QTabBar::currentChanged, this, [this, &w, &mgr](int index) {
        // Only changes made by the user pass; those made under m_syncing come from the model
        // already.
        if (m_syncing || index < 0 || index >= w.Count())
            return;
        m_pages->setCurrentIndex(index);
        mgr.SelectTab(index);
    });
    connect(m_tabBar, &TPageTabBar::LeftPressed, this,
            [this, &mgr](int index, Qt::KeyboardModifiers mods, bool* allowed) {
                bool ctrl = mods & Qt::ControlModifier;
                bool shift = mods & Qt::ShiftModifier;
                *allowed = mgr.TabMouseDown(index, ctrl, shift);
                // Runs after TabMouseDown, so the cursor lands behind whatever text the input
                // field holds by then.
                if (!ctrl && shift)
                    if (auto* input = window()->findChild<QPlainTextEdit*>("Memo2"))
                        input->moveCursor(QTextCursor::End);
            });
    connect(m_tabBar, &TPageTabBar::DraggedOver, this,
            [&mgr](int index, bool* accept) { *accept = mgr.TabDragOver(index); });
    connect(m_tabBar, &TPageTabBar::Dropped, this, [&mgr](int) { mgr.TabDragDrop(); });
    connect(m_tabBar, &TPageTabBar::MenuRequested, this, [this, &w](int index, const QPoint& pos) {
        // The menu's items act on the active tab: the one clicked becomes it, as a left click would.
        if (index >= 0 && index < w.Count() && index != w.ActiveIndex())
            m_tabBar->setCurrentIndex(index);
        m_tabMenu->popup(pos);
    });

    // The main window sees these keys before the focused control.
    qApp->installEventFilter(this);

    // Windows that existed before the signals were connected get their pages here; later ones come
    // through WindowCreated.
    for (int i = 0; i < w.Count(); ++i)
        AddPage(i);
}

// Null for an index without a page, which UserListView passes on as a null list.
QSplitter* TTabsView::Page(int index) const {
    return qobject_cast<QSplitter*>(m_pages->widget(index));
}

TUserListView* TTabsView::UserListView(int index) const {
    QSplitter* page = Page(index);
    return page ? page->findChild<TUserListView*>() : nullptr;
}

// Builds the page for a window the model already holds at this index. The output view belongs to
// the model although the page becomes its parent, which is why RemovePage has to take care over
// the order of deletion.
void TTabsView::AddPage(int index) {
    auto& w = m_client.Windows();
    TChatWindow& win = w.At(index);
    const TSettings& s = m_client.Settings();

    auto* page = new QSplitter(Qt::Horizontal);
    page->setHandleWidth(2);
    page->setChildrenCollapsible(false);
    page->setOpaqueResize(true);
    // An output view that is missing or is no widget is replaced by a blank one, so the user list,
    // if any, is still the splitter's second pane.
    QWidget* view = dynamic_cast<QWidget*>(win.OutputView.get());
    if (!view)
        view = new QWidget;
    page->addWidget(view);
    // Extra width goes to the output view; the user list, with factor 0, keeps its own when the
    // window is resized.
    page->setStretchFactor(0, 1);
    if (win.UserList) {
        auto* list = new TUserListView(*win.UserList);
        QPalette p = list->palette();
        p.setColor(QPalette::Base, Rgb(ColorOf(s.ActiveColors, SlotBackground)));
        p.setColor(QPalette::Text, Rgb(ColorOf(s.ActiveColors, SlotOtherText)));
        list->setPalette(p);
        list->setFont(QtFont(OutputFontOf(s)));
        list->setFrameShape(QFrame::NoFrame);
        view->setMinimumWidth(kMinPaneWidth);
        list->setMinimumWidth(kMinPaneWidth);
        page->addWidget(list);
        page->setStretchFactor(1, 0);
        // With 800 pixels, a list width of 150 and a handle of 2, the view gets 648. If the stack
        // is still narrower than the minimum, the total is raised to 252, so the view's share
        // never drops below kMinPaneWidth.
        int total = std::max(m_pages->width(), s.UsersWidth + kMinPaneWidth + page->handleWidth());
        page->setSizes({total - s.UsersWidth - page->handleWidth(), s.UsersWidth});
        // The index is looked up at the time of the click, because moving or closing tabs changes
        // it after the page was made.
        connect(list, &TUserListView::UserDoubleClicked, this, [this, list](const std::string& text) {
            for (int i = 0; i < m_client.Windows().Count(); ++i)
                if (UserListView(i) == list) {
                    emit UserListDoubleClicked(i, text);
                    break;
                }
        });
        // The signal comes from dragging the handle, not from setSizes, so the initial layout is
        // not reported as a new width.
        connect(page, &QSplitter::splitterMoved, this, [this] { SplitterMoved(); });
    }

    // The first tab inserted into an empty bar becomes current by itself. Without the flag that
    // would select a window in the model.
    m_syncing = true;
    m_pages->insertWidget(index, page);
    m_tabBar->insertTab(index, TabImageIcon(win.TabImage), ToQt(win.WindowName));
    m_syncing = false;
    SyncCurrent();
}

// Runs while the model still has the window at this index, since its output view is looked up
// below.
void TTabsView::RemovePage(int index) {
    QWidget* page = m_pages->widget(index);
    m_syncing = true;
    m_pages->removeWidget(page);
    m_tabBar->removeTab(index);
    m_syncing = false;
    if (!page)
        return;
    // The model frees the view right after this signal. Taking the view out of its page first
    // (a reparent) would walk the focus chain of the whole window, once per tab: closing thousands
    // of tabs took minutes. So the page, hidden, waits for the view's deletion and goes after it,
    // from the event loop. The user list refers to the model's list, so it goes now.
    auto* view = dynamic_cast<QWidget*>(m_client.Windows().At(index).OutputView.get());
    // No view to wait for, or one that lives elsewhere: the page can go at once.
    if (!view || view->parentWidget() != page) {
        delete page;
        return;
    }
    for (auto* list : page->findChildren<TUserListView*>(Qt::FindDirectChildrenOnly))
        delete list;
    page->hide();
    connect(view, &QObject::destroyed, page, &QObject::deleteLater);
}

// Carries the model's active window to the tab row and the stack, never the reverse.
void TTabsView::SyncCurrent() {
    int active = m_client.Windows().ActiveIndex();
    // While tabs are being added the active index can lie beyond those made so far; nothing is
    // selected then.
    if (active < 0 || active >= m_tabBar->count())
        return;
    m_syncing = true;
    m_tabBar->setCurrentIndex(active);
    m_pages->setCurrentIndex(active);
    m_syncing = false;
}

// Only the page in front can be dragged, so the active window's list is the one measured; -1 means
// it has none.
void TTabsView::SplitterMoved() {
    TUserListView* list = UserListView(m_client.Windows().ActiveIndex());
    m_client.WindowManager().UsersSplitterMoved(list ? list->width() : -1);
}

// Runs each time the menu is about to open, so the log item is shown only if the active window's
// file exists at that moment.
void TTabsView::UpdateTabMenu() {
    auto& w = m_client.Windows();
    if (w.Count() == 0) {
        m_logSeparator->setVisible(false);
        m_logAction->setVisible(false);
        return;
    }
    std::string caption = w.Active().WindowName + ".log";
    m_logAction->setText(ToQt(caption));
    bool exists = m_client.Logs().LogFileExists(caption);
    m_logSeparator->setVisible(exists);
    m_logAction->setVisible(exists);
}

QAction* TTabsView::InstallMultipageItem(QMenu* viewMenu) {
    if (!viewMenu)
        return nullptr;
    m_multipage = new QAction(tr("Multipage Mode"), viewMenu);
    m_multipage->setObjectName("Pause1");
    m_multipage->setCheckable(true);
    m_multipage->setShortcut(QKeySequence(Qt::Key_F12));
    m_multipage->setChecked(m_client.Settings().Tabbed);
    // Stays null when "Word Wrap" is missing or is the last item; insertAction then appends, which
    // in the latter case is still right after it.
    QAction* before = nullptr;
    const auto actions = viewMenu->actions();
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i]->text().remove('&') == "Word Wrap" && i + 1 < actions.size())
            before = actions[i + 1];
    viewMenu->insertAction(before, m_multipage);
    auto& mgr = m_client.WindowManager();
    // Clicking a checkable action flips its mark by itself, so the mark is first put back and then
    // changed by MultipageModeChanged. setChecked does not emit triggered, so this cannot loop.
    connect(m_multipage, &QAction::triggered, this, [this, &mgr] {
        // The check mark follows the answer, not the click.
        m_multipage->setChecked(m_client.Settings().Tabbed);
        mgr.Pause1Click();
    });
    connect(&mgr, &TWindowManager::MultipageModeChanged, m_multipage, &QAction::setChecked);
    // A visible tab bar lays out all its tabs again at each removal: hidden, it waits for the end.
    connect(&mgr, &TWindowManager::ManyWindowsClosing, this, [this](bool starting) {
        if (starting) {
            // isVisibleTo ignores whether the window itself is shown; isVisible would store false
            // for a minimised or hidden parent and leave the bar hidden afterwards.
            m_tabBarWasVisible = m_tabBar->isVisibleTo(this);
            m_tabBar->setVisible(false);
        } else {
            m_tabBar->setVisible(m_tabBarWasVisible);
        }
    });
    // Settings are loaded after the menus exist: show the current mode whenever the menu opens.
    connect(viewMenu, &QMenu::aboutToShow, m_multipage,
            [this] { m_multipage->setChecked(m_client.Settings().Tabbed); });
    return m_multipage;
}

// Sees the key presses of the whole application; returning true keeps a key from the control that
// has the focus.
bool TTabsView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Dialogs and other top-level windows keep their own Ctrl+Tab and Ctrl+F4.
    if (!widget || widget->window() != window())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Other modifier bits, such as the keypad's, are dropped, so the exact comparison for Ctrl+F4
    // works.
    Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    auto& mgr = m_client.WindowManager();
    // Shift+Tab usually arrives as Backtab, so both key codes are accepted and either sign of
    // Shift means backwards.
    bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (tab && (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        if ((mods & Qt::ShiftModifier) || key->key() == Qt::Key_Backtab)
            mgr.SelectPreviousWindow();
        else
            mgr.SelectNextWindow();
        return true;
    }
    if (key->key() == Qt::Key_F4 && mods == Qt::ControlModifier) {
        mgr.Close1Click();
        return true;
    }
    return false;
}

// Does nothing when the file does not exist.
void OpenLogFile(TClient& client, const std::string& caption) {
    if (!client.Logs().LogFileExists(caption))
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(client.Logs().LogFilePath(caption)));
}
