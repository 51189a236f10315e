#include "display/window_manager.h"

#include "app/client.h"
#include "app/host.h"
#include "display/chat_windows.h"
#include "display/log_files.h"
#include "display/palette.h"
#include "protocol/server_link.h"

#include <chrono>
#include <exception>

namespace {

// The quote text of a Shift+click: "%s" takes the name, "%%" is a percent sign, any other '%'
// stays as it is. "%s," with "bob" -> "bob,".
std::string FormatQuoteMask(const std::string& mask, const std::string& name) {
    std::string out;
    bool used = false;
    for (size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] == '%' && i + 1 < mask.size()) {
            char n = mask[i + 1];
            if ((n == 's' || n == 'S') && !used) {
                out += name;
                used = true;
                ++i;
                continue;
            }
            if (n == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += mask[i];
    }
    return out;
}

} // namespace

qint64 MonotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TFontStyle FontStyleFromText(const std::string& text) {
    TFontStyle s;
    auto at = [&text](size_t i, char letter) {
        return i < text.size() && (text[i] == letter || text[i] == letter + ('a' - 'A'));
    };
    s.Bold = at(1, 'B');
    s.Italic = at(2, 'I');
    s.Underline = at(3, 'U');
    s.StrikeOut = at(4, 'S');
    return s;
}

TViewFont OutputFontOf(const TSettings& s) {
    TViewFont f;
    f.Name = s.FName;
    f.Size = s.FSize;
    f.Charset = s.FCharset;
    f.Style = FontStyleFromText(s.FStyle);
    return f;
}

TWindowManager::TWindowManager(TClient& client) : m_client(client) {
    m_activityTimer.setInterval(400);
    connect(&m_activityTimer, &QTimer::timeout, this, &TWindowManager::UpdateActivityMarks);
    // Every view gets the settings of an output view, whoever creates its window.
    m_client.Windows().SetWindowSetup([this](TChatWindow& w) {
        const TSettings& s = m_client.Settings();
        w.OutputView->SetFont(OutputFontOf(s));
        w.OutputView->SetColors(ColorOf(s.ActiveColors, SlotText), ColorOf(s.ActiveColors, SlotBackground));
        w.OutputView->SetWordWrap(s.Wordwrap);
        w.ActivityCounter = 0;
    });
}

int TWindowManager::CreateChatWindow(const std::string& name) {
    int index = m_client.Windows().Create(name);
    if (index < 0)
        return -1;
    if (CanRefocusInput())
        FocusInputLine();
    return index;
}

int TWindowManager::FindChatWindow(const std::string& name, int first) const {
    return m_client.Windows().Find(name, first);
}

void TWindowManager::OpenPrivateWindow(const std::string& nick) {
    size_t skip = nick.find_first_not_of("%+@");
    std::string name = skip == std::string::npos ? std::string() : nick.substr(skip);
    if (name.empty())
        return;
    auto& w = m_client.Windows();
    int i = FindChatWindow(name, 1);
    if (i < 0)
        i = CreateChatWindow(name);
    if (i < 0)
        return;
    w.SetActive(i);
    m_client.ActiveWindowName = name;
}

void TWindowManager::Close1Click() {
    auto& w = m_client.Windows();
    int i = w.ActiveIndex();
    if (i <= 0 || i >= w.Count() || w.At(i).WindowName.empty())
        return;
    std::string name = w.At(i).WindowName;
    bool channel = w.IsChannelWindow(i);
    if (w.At(i).UserList)
        ReleaseUserListData(*w.At(i).UserList);
    DestroyChatWindow(i);
    if (i == w.Count())
        w.SetActive(i - 1);
    m_client.ActiveWindowName = w.Active().WindowName;
    // Without a connection the write fails; the window stays closed and nothing is shown.
    if (channel)
        m_client.Link().WriteLine("PART " + name);
}

void TWindowManager::DestroyChatWindow(int index) {
    auto& w = m_client.Windows();
    // The server window lives until exit.
    if (index < 1 || index >= w.Count())
        return;
    m_client.Logs().CloseLog(w.At(index).WindowName + ".log");
    // A pending focus follows its tab, and is dropped with it.
    int& pending = m_client.PendingFocusIndex;
    if (pending == index)
        pending = 0;
    else if (pending > index)
        --pending;
    w.Destroy(index);
}

void TWindowManager::ReleaseUserListData(TUserList& list) {
    list.Clear();
}

void TWindowManager::DestroyOtherWindows() {
    auto& w = m_client.Windows();
    for (int n = w.Count() - 1; n > 0; --n) {
        if (w.At(1).UserList)
            ReleaseUserListData(*w.At(1).UserList);
        DestroyChatWindow(1);
    }
}

void TWindowManager::SelectNextWindow() {
    auto& w = m_client.Windows();
    if (w.Count() == 0)
        return;
    w.SetActive((w.ActiveIndex() + 1) % w.Count());
    PageControl1Change();
}

void TWindowManager::SelectPreviousWindow() {
    auto& w = m_client.Windows();
    if (w.Count() == 0)
        return;
    w.SetActive((w.ActiveIndex() + w.Count() - 1) % w.Count());
    PageControl1Change();
}

void TWindowManager::SelectTab(int index) {
    auto& w = m_client.Windows();
    if (index < 0 || index >= w.Count())
        return;
    w.SetActive(index);
    PageControl1Change();
}

void TWindowManager::PageControl1Change() {
    auto& w = m_client.Windows();
    int i = w.ActiveIndex();
    if (i > 0 && i < w.Count()) {
        w.SetTabImage(i, 2);
        m_client.ActiveWindowName = w.At(i).WindowName;
    }
    if (CanRefocusInput())
        FocusInputLine();
}

void TWindowManager::RestartActivityTimer() {
    m_activityTimer.stop();
    m_activityTimer.start();
}

void TWindowManager::UpdateActivityMarks() {
    if (m_client.SelectingSince != -1 && MonotonicMs() - m_client.SelectingSince > 1000) {
        m_client.SelectingSince = -1;
        if (CanRefocusInput())
            FocusInputLine();
    }
    auto& w = m_client.Windows();
    int active = w.ActiveIndex();
    for (int i = 0; i < w.Count(); ++i) {
        TChatWindow& win = w.At(i);
        if (win.ActivityCounter == 0) {
            if (i == active)
                w.SetTabImage(i, i == 0 ? 1 : 2);
            continue;
        }
        ++win.ActivityCounter;
        if (win.ActivityCounter >= 6) {
            win.ActivityCounter = 0;
            w.SetTabImage(i, i == 0 ? 1 : (i == active ? 2 : 3));
        } else if (win.ActivityCounter % 2 == 1) {
            w.SetTabImage(i, 0);
        } else {
            w.SetTabImage(i, i == 0 ? 1 : 3);
        }
    }
}

void TWindowManager::FocusInputLine() {
    if (!m_client.Settings().GiveFocus)
        return;
    try {
        if (m_client.Host().IsForeground())
            m_client.Host().FocusInputLine();
    } catch (const std::exception&) {
        // A focus change that fails changes nothing.
    }
}

bool TWindowManager::CanRefocusInput() const {
    IHost& host = m_client.Host();
    return m_client.SelectingSince == -1 && !host.FindDialogShowing() && !host.SendWindowExists();
}

bool TWindowManager::MultipageMode() const {
    return m_client.Settings().Tabbed;
}

void TWindowManager::Pause1Click() {
    std::string question = m_client.Text("Main", 51, "Are you sure to change window mode?");
    if (m_client.Host().Ask("Quorvel", question, TQuestionKind::YesNo) != TAnswer::Yes)
        return;
    TSettings& s = m_client.Settings();
    s.Tabbed = !s.Tabbed;
    // Single-window mode: the channels stay joined, their lines now go to the server window.
    if (!s.Tabbed)
        DestroyOtherWindows();
    emit MultipageModeChanged(s.Tabbed);
}

bool TWindowManager::TabMouseDown(int index, bool ctrl, bool shift) {
    auto& w = m_client.Windows();
    if (w.Count() > 0) {
        const std::string& name = w.Active().WindowName;
        if (ctrl) {
            m_client.ActiveWindowName = name;
        } else if (shift) {
            std::string text;
            for (char c : m_client.Host().InputLineText())
                if (c != '\r' && c != '\n')
                    text += c;
            m_client.Host().SetInputLineText(FormatQuoteMask(m_client.Settings().QuoteMask, name) + " " +
                                             text);
            if (CanRefocusInput())
                FocusInputLine();
        }
    }
    DragFromIndex = index >= 0 && index < w.Count() ? index : -1;
    DragToIndex = -1;
    return DragFromIndex >= 1;
}

bool TWindowManager::TabDragOver(int index) {
    DragToIndex = index >= 0 && index < m_client.Windows().Count() ? index : -1;
    return DragFromIndex >= 1 && DragToIndex >= 1 && DragToIndex != DragFromIndex;
}

void TWindowManager::TabDragDrop() {
    if (!TabDragOver(DragToIndex))
        return;
    int& pending = m_client.PendingFocusIndex;
    int from = DragFromIndex, to = DragToIndex;
    if (pending == from)
        pending = to;
    else if (pending > from && pending <= to)
        --pending;
    else if (pending < from && pending >= to && pending > 0)
        ++pending;
    m_client.Windows().Move(from, to);
    DragFromIndex = DragToIndex = -1;
}

void TWindowManager::UsersSplitterMoved(int width) {
    if (width >= 0)
        m_client.Settings().UsersWidth = width;
}

void TWindowManager::ApplyPendingFocus() {
    int& pending = m_client.PendingFocusIndex;
    if (pending <= 0 || !m_client.Host().InputLineText().empty())
        return;
    auto& w = m_client.Windows();
    int i = pending;
    pending = 0;
    if (i >= w.Count())
        return;
    w.SetActive(i);
    m_client.ActiveWindowName = w.At(i).WindowName;
}

void TWindowManager::RenameServerWindow() {
    if (m_client.Windows().Count() > 0)
        m_client.Windows().SetCaption(0, m_client.ServerWindowName());
}
