/*
 * Builds the context menus for nicknames, channels and tabs, and turns mouse events over the
 * output and user lists into actions. An application-wide event filter finds the view or list
 * under the mouse and passes presses to OutputClick or UserListPress. These store the clicked name
 * in the client's MenuNick before they open a menu, and the menu's aboutToShow handler builds its
 * captions from that name. The tab menu belongs to TTabsView; this code inserts items into it and
 * shows those that suit the active window. A separate filter supplies tooltips for the status bar.
 */
#include "display/ui/output_menus.h"

#include "app/client.h"
#include "app/host.h"
#include "app/ui/main_frame.h"
#include "config/ui/language_ui.h"
#include "display/log_files.h"
#include "display/output_interaction.h"
#include "display/output_pipeline.h"
#include "display/ui/rich_output_view.h"
#include "display/ui/tabs_view.h"
#include "display/ui/user_list_view.h"
#include "display/window_manager.h"
#include "input/menu_commands.h"
#include "text/text_codec.h"
#include "text/text_util.h"
#include "text/utf8.h"
#include "transfer/transfers.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextLayout>
#include <QToolTip>
#include <QUrl>

TOutputMenus::TOutputMenus(TClient& client, TTabsView* tabs, QWidget* window)
    : QObject(window), m_client(client), m_tabs(tabs), m_window(window) {
    // Held in a replaceable function, so the action for a link can be exchanged; OutputClick skips
    // it when it is empty.
    OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    BuildNickMenu();
    BuildChannelMenu();
    if (m_tabs)
        BuildTabMenu();
    auto& w = m_client.Windows();
    // The signal covers windows created later, the loop below those that already exist; together
    // they hook each window's view.
    connect(&w, &TChatWindows::WindowCreated, this, &TOutputMenus::HookView);
    for (int i = 0; i < w.Count(); ++i)
        HookView(i);
    // Installed on the application because the viewports come and go with their windows;
    // eventFilter therefore sees events of unrelated objects and has to sort them out.
    qApp->installEventFilter(this);
}

// The input context is fetched at the click, not when the menu is built. A null handler leaves the
// action unconnected, for callers that connect their own.
QAction* TOutputMenus::Add(QMenu* menu, const char* name, const char* caption,
                           void (*handler)(const TInputContext&)) {
    QAction* a = menu->addAction(tr(caption));
    a->setObjectName(name);
    if (handler)
        connect(a, &QAction::triggered, this, [this, handler] { handler(m_client.InputContext()); });
    return a;
}

// A language section counts as a whole: with 4 entries in "ChannelPopup" where 5 are required, all
// five captions fall back to English instead of being mixed.
std::string TOutputMenus::PopupText(const char* section, int minCount, int key,
                                    const std::string& fallback) const {
    const TLanguageTexts& lang = m_client.Language();
    if (lang.Count(section) >= minCount)
        return lang.Text(section, key, fallback);
    return fallback;
}

void TOutputMenus::BuildNickMenu() {
    m_nickMenu = new QMenu(m_window);
    m_nickMenu->setObjectName("PopupMenu1");
    m_whois = Add(m_nickMenu, "Whois1", "Whois", WhoisClick);
    m_whowas = Add(m_nickMenu, "Whowas2", "Whowas", WhowasClick);
    m_query = Add(m_nickMenu, "Query1", "Query", QueryClick);
    m_nickMenu->addSeparator();
    QMenu* control = m_nickMenu->addMenu(tr("Control"));
    control->setObjectName("Control1");
    // The submenu's own action is kept, because visibility of a submenu is set through it.
    m_control = control->menuAction();
    Add(control, "Op2", "Op", OpClick);
    Add(control, "Deop1", "Deop", DeopClick);
    Add(control, "Voice1", "Voice", VoiceClick);
    Add(control, "Devoice1", "Devoice", DevoiceClick);
    Add(control, "Kick2", "Kick", KickClick);
    Add(control, "Ban1", "Ban (nickname)", BanClick);
    Add(control, "BanKick1", "Ban, Kick (nickname)", BanKickClick);
    Add(control, "Banadderss1", "Ban (address)", BanAddressClick);
    Add(control, "BanKickaddress1", "Ban, Kick (address)", BanKickAddressClick);
    control->addSeparator();
    Add(control, "Ignore1", "Ignore", IgnoreClick);
    Add(control, "Unignore1", "Unignore", UnignoreClick);
    QMenu* ctcp = m_nickMenu->addMenu(tr("CTCP"));
    ctcp->setObjectName("CTCP2");
    Add(ctcp, "Finger2", "Finger", CtcpFingerClick);
    Add(ctcp, "Ping2", "Ping", CtcpPingClick);
    Add(ctcp, "ime2", "Time", CtcpTimeClick);
    Add(ctcp, "Version2", "Version", CtcpVersionClick);
    Add(ctcp, "Client1", "Client Info", CtcpClientInfoClick);
    Add(ctcp, "Sound2", "Sound", CtcpSoundClick);
    m_nickMenu->addSeparator();
    m_nickSendFile = Add(m_nickMenu, "DCCSendFile1", "DCC Send File", nullptr);
    // MenuNick is read when the item is chosen, so one menu serves every nickname.
    connect(m_nickSendFile, &QAction::triggered, this,
            [this] { m_client.Transfers().OpenSendWindow(m_client.MenuNick, true); });
    // Kept in a member so it can disappear together with the log item; otherwise the menu would
    // end in a stray line.
    m_nickLogSeparator = m_nickMenu->addSeparator();
    m_nickLog = Add(m_nickMenu, "log2", "log", nullptr);
    connect(m_nickLog, &QAction::triggered, this, [this] {
        // Without a nickname the file name would be just ".log".
        if (!m_client.MenuNick.empty())
            OpenLogFile(m_client, m_client.MenuNick + ".log");
    });
    connect(m_nickMenu, &QMenu::aboutToShow, this, &TOutputMenus::UpdateNickMenu);
}

// Runs on aboutToShow, which popup() emits, so MenuNick has to be set before the menu is opened.
void TOutputMenus::UpdateNickMenu() {
    const std::string& n = m_client.MenuNick;
    SetPlainText(m_whois, ToQt(PopupText("NamePopup", 2, 1, "Whois") + " " + n));
    SetPlainText(m_whowas, ToQt(PopupText("NamePopup", 2, 2, "Whowas") + " " + n));
    m_query->setVisible(true);
    m_control->setVisible(true);
    std::string log = n + ".log";
    m_nickLog->setText(ToQt(log));
    bool exists = !n.empty() && m_client.Logs().LogFileExists(log);
    m_nickLogSeparator->setVisible(exists);
    m_nickLog->setVisible(exists);
}

void TOutputMenus::BuildChannelMenu() {
    m_channelMenu = new QMenu(m_window);
    m_channelMenu->setObjectName("PopupMenu2");
    // The order must match kEnglish in UpdateChannelMenu and the numbering of the language
    // section, since all three are joined by index.
    m_channelItems[0] = Add(m_channelMenu, "Join2", "Join", ChannelJoinClick);
    m_channelItems[1] = Add(m_channelMenu, "Part2", "Part", ChannelPartClick);
    m_channelItems[2] = Add(m_channelMenu, "Names2", "Names", ChannelNamesClick);
    m_channelItems[3] = Add(m_channelMenu, "Mode3", "Mode", ChannelModeClick);
    m_channelItems[4] = Add(m_channelMenu, "opic3", "Topic", ChannelTopicClick);
    connect(m_channelMenu, &QMenu::aboutToShow, this, &TOutputMenus::UpdateChannelMenu);
}

// For this menu MenuNick holds a channel name. Language keys start at 1: index 2 is "Names" here
// and key 3 in the section.
void TOutputMenus::UpdateChannelMenu() {
    static const char* const kEnglish[5] = {"Join", "Part", "Names", "Mode", "Topic"};
    for (int i = 0; i < 5; ++i)
        SetPlainText(m_channelItems[i],
                     ToQt(PopupText("ChannelPopup", 5, i + 1, kEnglish[i]) + " " + m_client.MenuNick));
}

void TOutputMenus::BuildTabMenu() {
    QMenu* menu = m_tabs->TabMenu();
    // Our items follow "Close Active Tab"; what other code added after it (Away) stays behind them.
    const auto actions = menu->actions();
    // A missing close action gives -1, and a close action in last place has no successor; both
    // cases fall back to the log separator as the insertion point.
    int close = actions.indexOf(m_tabs->CloseAction());
    QAction* before = close >= 0 && close + 1 < actions.size() ? actions[close + 1] : m_tabs->LogSeparator();
    // Each item goes directly before the same fixed action, so items appear in the order of the
    // calls: with Close and Away present, adding A and then B gives Close, A, B, Away.
    auto add = [&](const char* name, const char* caption, void (*handler)(const TInputContext&)) {
        auto* a = new QAction(tr(caption), menu);
        a->setObjectName(name);
        if (handler)
            connect(a, &QAction::triggered, this, [this, handler] { handler(m_client.InputContext()); });
        menu->insertAction(before, a);
        return a;
    };
    auto separator = [&] {
        auto* a = new QAction(menu);
        a->setSeparator(true);
        menu->insertAction(before, a);
        return a;
    };
    auto submenu = [&](const char* name, const char* caption) {
        auto* sub = new QMenu(tr(caption), menu);
        sub->setObjectName(name);
        menu->insertMenu(before, sub);
        return sub;
    };
    m_tabSeparator1 = separator();
    // The order on screen relies on << evaluating its operands from left to right, which C++17
    // guarantees: each add() inserts into the menu as it runs.
    m_tabChannelItems << add("Names3", "List Users", NamesClick) << add("opic1", "Show Topic", TopicClick)
                      << add("ShowBans1", "Show Bans", ShowBansClick);
    m_tabServerItems << add("Info1", "Info", InfoClick) << add("Lusers1", "Lusers", LusersClick)
                     << add("MessageoftheDay1", "Message of the Day", MotdClick)
                     << add("ime3", "Server Time", TimeClick);
    m_tabWhois = add("Whois2", "Whois", WhoisClick);
    m_tabWhowas = add("Whowas3", "Whowas", WhowasClick);
    // Separators join the group's list so that they are hidden along with its items.
    m_tabPrivateItems << m_tabWhois << m_tabWhowas << separator();
    QMenu* control = submenu("Control2", "Control");
    Add(control, "Ignore2", "Ignore", IgnoreClick);
    Add(control, "Unignore2", "Unignore", UnignoreClick);
    QMenu* ctcp = submenu("CTCP3", "CTCP");
    Add(ctcp, "Finger3", "Finger", CtcpFingerClick);
    Add(ctcp, "Ping3", "Ping", CtcpPingClick);
    Add(ctcp, "ime4", "Time", CtcpTimeClick);
    Add(ctcp, "Version3", "Version", CtcpVersionClick);
    Add(ctcp, "Clientinfo2", "Client Info", CtcpClientInfoClick);
    Add(ctcp, "Sound4", "Sound", CtcpSoundClick);
    m_tabPrivateItems << control->menuAction() << ctcp->menuAction() << separator();
    m_tabSendFile = add("DCCSendFile2", "DCC Send File", nullptr);
    // Sends to the window that is active at the click rather than to MenuNick, which another menu
    // may have changed since.
    connect(m_tabSendFile, &QAction::triggered, this, [this] {
        auto& w = m_client.Windows();
        if (w.Count() > 0)
            m_client.Transfers().OpenSendWindow(w.Active().WindowName, true);
    });
    m_tabPrivateItems << m_tabSendFile;
    // This separator and the one after Join belong to no group and are not hidden with the items
    // above.
    separator();
    m_tabJoin = submenu("Join1", "Join");
    separator();
    connect(menu, &QMenu::aboutToShow, this, &TOutputMenus::UpdateTabMenu);
}

void TOutputMenus::UpdateTabMenu() {
    auto& w = m_client.Windows();
    // Filled anew at each opening, so edits to the channel list show up without a restart. It
    // happens before the window count is tested, so Join works with no window open.
    m_tabJoin->clear();
    for (const std::string& entry : m_client.Settings().Channels) {
        QAction* a = m_tabJoin->addAction(ToQt(entry));
        // The lambda holds its own copy of the entry, as the settings list may change before the
        // item is chosen.
        connect(a, &QAction::triggered, this,
                [this, entry] { JoinMenuEntryClick(m_client.InputContext(), entry); });
    }
    if (w.Count() == 0)
        return;
    int active = w.ActiveIndex();
    // Index 0 is treated as the server window; what is neither that nor a channel counts as
    // private.
    bool server = active == 0;
    bool channel = w.IsChannelWindow(active);
    bool priv = !server && !channel;
    m_tabs->CloseAction()->setVisible(!server);
    m_tabSeparator1->setVisible(!server);
    for (QAction* a : m_tabChannelItems)
        a->setVisible(channel);
    for (QAction* a : m_tabServerItems)
        a->setVisible(server);
    for (QAction* a : m_tabPrivateItems)
        a->setVisible(priv);
    if (priv) {
        // Only a private window's name is a person's, so MenuNick stays as it was for server and
        // channel tabs.
        m_client.MenuNick = w.Active().WindowName;
        SetPlainText(m_tabWhois, ToQt(PopupText("NamePopup", 2, 1, "Whois") + " " + m_client.MenuNick));
        SetPlainText(m_tabWhowas, ToQt(PopupText("NamePopup", 2, 2, "Whowas") + " " + m_client.MenuNick));
    }
}

void TOutputMenus::HookView(int index) {
    auto* view = dynamic_cast<TRichOutputView*>(m_client.Windows().At(index).OutputView.get());
    if (!view)
        return;
    // The captured view pointer cannot outlive its view: the view is the sender, and Qt drops the
    // connection when it is destroyed.
    connect(view, &TRichOutputView::SelectionChanged, this, [this, view] {
        if (!m_client.Settings().AutoSelection || m_client.Output().OutputBusy)
            return;
        // Clearing a selection also raises the signal; without this test it would reach Copy with
        // nothing selected.
        if (view->SelectionLength() > 0)
            view->Copy();
    });
}

void TOutputMenus::QuoteIntoInput(const std::string& name) {
    IHost& host = m_client.Host();
    // The whole input line is replaced: QuoteText receives the present text along with the mask
    // and the name and returns the new line.
    host.SetInputLineText(QuoteText(m_client.Settings().QuoteMask, name, host.InputLineText()));
    // The field is looked up by object name. If that name changes, the cursor is no longer moved
    // to the end, and nothing reports it.
    if (auto* input = m_window->findChild<QPlainTextEdit*>("Memo2"))
        input->moveCursor(QTextCursor::End);
    if (m_client.WindowManager().CanRefocusInput())
        m_client.WindowManager().FocusInputLine();
}

std::string TOutputMenus::WordUnder(TRichOutputView* view, const QPoint& pos) {
    view->Flush();
    TRichOutputView::THit hit;
    if (!view->CharacterAt(pos, hit))
        return {};
    // The screen line holding that character (a wrapped line has several); the word is looked
    // up in its UTF-8 text, where the character's offset counts bytes.
    const QString row = view->LineText(hit.Line).mid(hit.RowStart, hit.RowLength);
    // Only the clicked screen row is searched, so a word broken by wrapping yields the part on
    // that row.
    const std::string text = FromQt(row);
    // Column counts from the start of the line and has to be made relative to the row first. With
    // RowStart 80 and Column 85 the word is sought at unit 5, which is byte 6 if one é stands
    // before it.
    return WordAt(text,
                  static_cast<int>(Utf8OffsetOfUtf16(text, static_cast<size_t>(hit.Column - hit.RowStart))));
}

void TOutputMenus::OutputClick(TRichOutputView* view, const QPoint& pos, Qt::MouseButton button,
                               Qt::KeyboardModifiers mods, const QPoint& globalPos) {
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    // Everything the decision depends on is gathered here, so DecideClick works on plain values
    // and this method just carries out its result.
    TClickInput in;
    in.Word = WordUnder(view, pos);
    if (in.Word.empty())
        return;
    in.KnownNick = IsKnownNick(m_client.Windows(), in.Word);
    in.Right = button == Qt::RightButton;
    in.Ctrl = mods & Qt::ControlModifier;
    in.Shift = mods & Qt::ShiftModifier;
    in.Multipage = m_client.WindowManager().MultipageMode();
    in.ChanTypes = m_client.State().ChanTypes;
    TClickResult r = DecideClick(in);
    switch (r.Action) {
    case TClickAction::None:
        break;
    case TClickAction::OpenUrl:
        m_client.WindowManager().FocusInputLine();
        // Words come from server lines: only web and mail addresses are handed to the desktop,
        // never file: or a program's own scheme.
        if (IsOpenableURL(r.Text) && OpenUrl)
            OpenUrl(QUrl(ToQt(r.Text)));
        break;
    case TClickAction::Quote:
        QuoteIntoInput(r.Text);
        break;
    case TClickAction::SetActiveWindow:
        m_client.ActiveWindowName = r.Text;
        break;
    case TClickAction::NickMenu:
        // Set before popup(), whose aboutToShow handler reads it for the captions. popup() returns
        // at once, so eventFilter can test afterwards whether the menu is visible.
        m_client.MenuNick = r.Text;
        m_nickMenu->popup(globalPos);
        break;
    case TClickAction::ChannelMenu:
        m_client.MenuNick = r.Text;
        m_channelMenu->popup(globalPos);
        break;
    }
}

void TOutputMenus::UserListPress(TUserListView* list, const QPoint& pos, Qt::MouseButton button,
                                 Qt::KeyboardModifiers mods, const QPoint& globalPos) {
    QListWidgetItem* item = list->itemAt(pos);
    // A press below the last entry hits no item and leaves MenuNick and the selection unchanged.
    if (!item)
        return;
    // Done for either button, so the highlighted entry is the one the menu refers to.
    list->setCurrentItem(item);
    // Menu commands and quoting need the bare nickname, without the mode prefix shown in the list.
    std::string name = StripModePrefix(FromQt(item->text()));
    if (button == Qt::RightButton) {
        m_client.MenuNick = name;
        m_nickMenu->popup(globalPos);
    } else if (button == Qt::LeftButton && (mods & Qt::ShiftModifier)) {
        QuoteIntoInput(name);
    }
}

bool TOutputMenus::eventFilter(QObject* watched, QEvent* event) {
    QEvent::Type type = event->type();
    // The flag is used up by one context menu event, so a later one, from the keyboard for
    // instance, gets through.
    if (type == QEvent::ContextMenu && m_menuShown) {
        // The press already opened our menu: the view's own menu would cover it.
        m_menuShown = false;
        return true;
    }
    // This runs for every event in the application, so the cheap type test comes before any casts.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    auto* viewport = qobject_cast<QWidget*>(watched);
    // Mouse events also reach objects that are not widgets, and widgets in other top-level
    // windows; both are passed on untouched.
    if (!viewport || viewport->window() != m_window->window())
        return false;
    auto* e = static_cast<QMouseEvent*>(event);
    QPoint pos = e->position().toPoint();
    // A scroll area gets its mouse events on the viewport, so the view is the parent of the
    // watched widget. The second test rules out its other children, such as scroll bars.
    if (auto* view = qobject_cast<TRichOutputView*>(viewport->parentWidget());
        view && view->viewport() == viewport) {
        if (type == QEvent::MouseMove) {
            const int length = view->SelectionLength();
            // Movement alone does not count as selecting; the length has to differ from the last
            // one seen. The time stays set until the button is released, where it returns to -1.
            if (length != m_lastSelLength) {
                m_lastSelLength = length;
                // The input line leaves the focus alone while the user selects.
                m_client.SelectingSince = MonotonicMs();
            }
            // The hand shows over what a click would act on.
            std::string word = Trim(WordUnder(view, pos));
            bool ctrl = e->modifiers() & Qt::ControlModifier;
            // The size test keeps front() and back() off an empty word. In multipage mode a word
            // like <nick> gets the hand, otherwise IsBracketed decides, and with Ctrl held any
            // word does.
            bool angled = word.size() >= 2 && word.front() == '<' && word.back() == '>';
            bool hand = !word.empty() &&
                        (ctrl || (m_client.WindowManager().MultipageMode() ? angled : IsBracketed(word)));
            viewport->setCursor(hand ? Qt::PointingHandCursor : Qt::IBeamCursor);
        } else if (type == QEvent::MouseButtonRelease) {
            if (m_client.SelectingSince != -1) {
                m_client.SelectingSince = -1;
                if (m_client.WindowManager().CanRefocusInput())
                    m_client.WindowManager().FocusInputLine();
            }
        } else {
            OutputClick(view, pos, e->button(), e->modifiers(), e->globalPosition().toPoint());
            m_menuShown = m_nickMenu->isVisible() || m_channelMenu->isVisible();
            // Swallows the press when a menu opened, so the view does not begin a selection
            // beneath it. Other presses go on to the view, which still handles selecting.
            return m_menuShown;
        }
        return false;
    }
    if (auto* list = qobject_cast<TUserListView*>(viewport->parentWidget());
        list && list->viewport() == viewport && type == QEvent::MouseButtonPress) {
        UserListPress(list, pos, e->button(), e->modifiers(), e->globalPosition().toPoint());
        m_menuShown = m_nickMenu->isVisible();
        return m_menuShown;
    }
    return false;
}

namespace {

// The status bar's hint follows the panel under the mouse, counted from the window's left edge.
class TStatusHints : public QObject {
public:
    TStatusHints(TMainFrame& form) : QObject(&form), m_form(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        // The same filter watches the bar and its panels, so the event's local position has a
        // different origin for each; the global one is mapped to the form instead.
        int x = m_form.mapFromGlobal(help->globalPos()).x();
        const TTransfers& t = m_form.Client().Transfers();
        TStatusHint hint = StatusHintFor(x, t.SendWindowHidden, t.ReceiveWindowHidden);
        // Key 0 means there is no hint for this position, and a tip left over from a neighbouring
        // panel is taken down.
        if (hint.Key == 0)
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(),
                               PlainToolTip(ToQt(m_form.Client().Text("Hints", hint.Key, hint.English))),
                               m_form.statusBar());
        // Consumed in either case, so the widget does not show a tooltip of its own on top.
        return true;
    }

private:
    TMainFrame& m_form;
};

} // namespace

void InstallStatusHints(TMainFrame& form) {
    auto* hints = new TStatusHints(form);
    // A tooltip event goes first to the child under the mouse, so the panels are watched too, not
    // just the bar. Panels that do not exist are skipped.
    form.statusBar()->installEventFilter(hints);
    for (int i = 0; i < 5; ++i)
        if (QWidget* panel = form.StatusPanel(i))
            panel->installEventFilter(hints);
}

TOutputMenus* InstallOutputInteraction(TMainFrame& form, TTabsView* tabs) {
    // Created first, because the two registrations below need its finished menus. The form is its
    // parent and deletes it.
    auto* menus = new TOutputMenus(form.Client(), tabs, &form);
    RegisterLanguageMenu(form, menus->NickMenu(), "NamePopup");
    RegisterLanguageMenu(form, menus->ChannelMenu(), "ChannelPopup");
    InstallStatusHints(form);
    return menus;
}
