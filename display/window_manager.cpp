#include "display/window_manager.h"

#include "config/language.h"
#include "config/settings.h"
#include "config/settings_file.h"
#include "display/chat_windows.h"
#include "display/palette.h"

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
    // The one reading of the settings file, so the view and the saved value agree.
    return TextToFontStyle(text);
}

TViewFont OutputFontOf(const TSettings& s) {
    TViewFont f;
    f.Name = s.FName;
    f.Size = s.FSize;
    f.Charset = s.FCharset;
    f.Style = FontStyleFromText(s.FStyle);
    return f;
}

bool IsOutputFontOf(const TViewFont& f, const TSettings& s) {
    return f.Name == s.FName && f.Size == s.FSize && f.Charset == s.FCharset &&
           f.Style == FontStyleFromText(s.FStyle);
}

namespace {
// The period of the activity marks.
constexpr int kActivityMs = 400;
} // namespace

TWindowManager::TWindowManager(IWindowNeeds& needs, TSettings& settings, TChatWindows& windows,
                               const TLanguageTexts& language)
    : m_needs(needs), m_settings(settings), m_windows(windows), m_language(language) {
    m_activityTimer.setInterval(kActivityMs);
    connect(&m_activityTimer, &QTimer::timeout, this, &TWindowManager::ActivityTick);
    // Every view gets the settings of an output view, whoever creates its window.
    m_windows.SetWindowSetup([this](TChatWindow& w) {
        const TSettings& s = m_settings;
        w.OutputView->SetFont(OutputFontOf(s));
        w.OutputView->SetColors(ColorOf(s.ActiveColors, SlotText), ColorOf(s.ActiveColors, SlotBackground));
        w.OutputView->SetWordWrap(s.Wordwrap);
        w.ActivityCounter = 0;
    });
}

int TWindowManager::CreateChatWindow(const std::string& name) {
    const bool isPrivate = !name.empty() && name[0] != '#' && name[0] != '&';
    if (isPrivate && !PrivateWindowAllowed())
        return -1;
    const int index = AppendWindow(name);
    if (isPrivate && index > 0) {
        m_privateOpened.push_back(PrivateWindowClock());
        m_privateBoundNoticed = false;
    }
    return index;
}

// Thousands of senders must not make thousands of tabs: that costs seconds per PING and minutes
// at exit. The user's own /QUERY is not counted.
bool TWindowManager::PrivateWindowAllowed() {
    const qint64 now = PrivateWindowClock();
    while (!m_privateOpened.empty() && now - m_privateOpened.front() >= 60000)
        m_privateOpened.pop_front();
    if (static_cast<int>(m_privateOpened.size()) >= kAutoPrivateLimit) {
        if (!m_privateBoundNoticed) {
            m_privateBoundNoticed = true;
            m_needs.ShowServerNotice("* More than " + std::to_string(kAutoPrivateLimit) +
                                     " private windows opened within a minute: lines of further new "
                                     "senders are shown in the server window.");
        }
        return false;
    }
    return true;
}

int TWindowManager::AppendWindow(const std::string& name) {
    int index = m_windows.Create(name);
    if (index < 0)
        return -1;
    if (CanRefocusInput())
        FocusInputLine();
    return index;
}

int TWindowManager::FindChatWindow(const std::string& name, int first) const {
    return m_windows.Find(name, first);
}

void TWindowManager::OpenPrivateWindow(const std::string& nick) {
    size_t skip = nick.find_first_not_of("%+@");
    std::string name = skip == std::string::npos ? std::string() : nick.substr(skip);
    if (name.empty())
        return;
    auto& w = m_windows;
    int i = FindChatWindow(name, 1);
    if (i < 0)
        i = AppendWindow(name);
    if (i < 0)
        return;
    w.SetActive(i);
    m_needs.SetActiveWindowName(name);
}

void TWindowManager::Close1Click() {
    auto& w = m_windows;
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
    m_needs.SetActiveWindowName(w.Active().WindowName);
    // Without a connection the write fails; the window stays closed and nothing is shown.
    if (channel)
        m_needs.WriteServerLine("PART " + name);
}

void TWindowManager::DestroyChatWindow(int index) {
    auto& w = m_windows;
    // The server window lives until exit.
    if (index < 1 || index >= w.Count())
        return;
    m_needs.CloseLog(w.At(index).WindowName + ".log");
    // A pending focus follows its tab, and is dropped with it.
    const int pending = m_needs.PendingFocusIndex();
    if (pending == index)
        m_needs.SetPendingFocusIndex(0);
    else if (pending > index)
        m_needs.SetPendingFocusIndex(pending - 1);
    w.Destroy(index);
}

void TWindowManager::ReleaseUserListData(TUserList& list) {
    list.Clear();
}

void TWindowManager::DestroyOtherWindows() {
    auto& w = m_windows;
    if (w.Count() <= 1)
        return;
    emit ManyWindowsClosing(true);
    for (int n = w.Count() - 1; n > 0; --n) {
        if (w.At(n).UserList)
            ReleaseUserListData(*w.At(n).UserList);
        DestroyChatWindow(n);
    }
    emit ManyWindowsClosing(false);
}

void TWindowManager::SelectNextWindow() {
    auto& w = m_windows;
    if (w.Count() == 0)
        return;
    w.SetActive((w.ActiveIndex() + 1) % w.Count());
    PageControl1Change();
}

void TWindowManager::SelectPreviousWindow() {
    auto& w = m_windows;
    if (w.Count() == 0)
        return;
    w.SetActive((w.ActiveIndex() + w.Count() - 1) % w.Count());
    PageControl1Change();
}

void TWindowManager::SelectTab(int index) {
    auto& w = m_windows;
    if (index < 0 || index >= w.Count())
        return;
    w.SetActive(index);
    PageControl1Change();
}

void TWindowManager::PageControl1Change() {
    auto& w = m_windows;
    int i = w.ActiveIndex();
    if (i > 0 && i < w.Count()) {
        w.SetTabImage(i, 2);
        m_needs.SetActiveWindowName(w.At(i).WindowName);
    }
    if (CanRefocusInput())
        FocusInputLine();
}

void TWindowManager::RestartActivityTimer() {
    // Every shown line comes here. Setting a timer again unregisters and registers it, which costs
    // more than the rest of the line's bookkeeping; so a running timer only has the time noted,
    // and a tick that comes too soon after it moves itself to a full interval after that time.
    m_activityRestarted.start();
    if (!m_activityTimer.isActive())
        m_activityTimer.start(kActivityMs);
}

void TWindowManager::ActivityTick() {
    const qint64 since = m_activityRestarted.isValid() ? m_activityRestarted.elapsed() : kActivityMs;
    // A coarse timer may fire up to 5% early: such a tick is the one that was due.
    if (since < kActivityMs - kActivityMs / 20) {
        m_activityTimer.start(static_cast<int>(kActivityMs - since));
        return;
    }
    if (m_activityTimer.interval() != kActivityMs)
        m_activityTimer.start(kActivityMs);
    UpdateActivityMarks();
}

void TWindowManager::UpdateActivityMarks() {
    const qint64 selectingSince = m_needs.SelectingSince();
    if (selectingSince != -1 && MonotonicMs() - selectingSince > 1000) {
        m_needs.SetSelectingSince(-1);
        if (CanRefocusInput())
            FocusInputLine();
    }
    auto& w = m_windows;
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
    if (!m_settings.GiveFocus)
        return;
    try {
        if (m_needs.IsForeground())
            m_needs.FocusInputLine();
    } catch (const std::exception&) {
        // A focus change that fails changes nothing.
    }
}

bool TWindowManager::CanRefocusInput() const {
    return m_needs.SelectingSince() == -1 && !m_needs.FindDialogShowing() && !m_needs.SendWindowExists();
}

bool TWindowManager::MultipageMode() const {
    return m_settings.Tabbed;
}

void TWindowManager::Pause1Click() {
    std::string question = m_language.Text("Main", 51, "Are you sure to change window mode?");
    if (!m_needs.AskYesNo("Quorvel", question))
        return;
    TSettings& s = m_settings;
    s.Tabbed = !s.Tabbed;
    // Single-window mode: the channels stay joined, their lines now go to the server window.
    if (!s.Tabbed)
        DestroyOtherWindows();
    emit MultipageModeChanged(s.Tabbed);
}

bool TWindowManager::TabMouseDown(int index, bool ctrl, bool shift) {
    auto& w = m_windows;
    if (w.Count() > 0) {
        const std::string& name = w.Active().WindowName;
        if (ctrl) {
            m_needs.SetActiveWindowName(name);
        } else if (shift) {
            std::string text;
            for (char c : m_needs.InputLineText())
                if (c != '\r' && c != '\n')
                    text += c;
            m_needs.SetInputLineText(FormatQuoteMask(m_settings.QuoteMask, name) + " " + text);
            if (CanRefocusInput())
                FocusInputLine();
        }
    }
    DragFromIndex = index >= 0 && index < w.Count() ? index : -1;
    DragToIndex = -1;
    return DragFromIndex >= 1;
}

bool TWindowManager::TabDragOver(int index) {
    DragToIndex = index >= 0 && index < m_windows.Count() ? index : -1;
    return DragFromIndex >= 1 && DragToIndex >= 1 && DragToIndex != DragFromIndex;
}

void TWindowManager::TabDragDrop() {
    if (!TabDragOver(DragToIndex))
        return;
    // A pending focus follows its tab to the new place.
    const int pending = m_needs.PendingFocusIndex();
    const int from = DragFromIndex, to = DragToIndex;
    if (pending == from)
        m_needs.SetPendingFocusIndex(to);
    else if (pending > from && pending <= to)
        m_needs.SetPendingFocusIndex(pending - 1);
    else if (pending < from && pending >= to && pending > 0)
        m_needs.SetPendingFocusIndex(pending + 1);
    m_windows.Move(from, to);
    DragFromIndex = DragToIndex = -1;
}

void TWindowManager::UsersSplitterMoved(int width) {
    if (width >= 0)
        m_settings.UsersWidth = width;
}

void TWindowManager::ApplyPendingFocus() {
    const int pending = m_needs.PendingFocusIndex();
    if (pending <= 0 || !m_needs.InputLineText().empty())
        return;
    auto& w = m_windows;
    const int i = pending;
    m_needs.SetPendingFocusIndex(0);
    if (i >= w.Count())
        return;
    w.SetActive(i);
    m_needs.SetActiveWindowName(w.At(i).WindowName);
}

void TWindowManager::RenameServerWindow() {
    if (m_windows.Count() > 0)
        m_windows.SetCaption(0, ServerWindowName(m_settings));
}
