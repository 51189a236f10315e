#pragma once
// The operations on the tabs: creating, finding, activating, closing and reordering chat windows,
// the activity blinking, the input-line focus rule and the multipage mode. The model is
// TChatWindows; this object applies the client's rules to it. The tab widget calls in here.
#include "display/display_needs.h"
#include "display/output_view.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>

class TChatWindows;
class TLanguageTexts;
class TUserList;
struct TSettings;

// Milliseconds of a monotonic clock: the time base of SelectingSince.
qint64 MonotonicMs();

// "[BI..]" -> bold and italic; anything not at its place counts as off.
TFontStyle FontStyleFromText(const std::string& text);
// The output font of the settings (FName, FSize, FCharset, FStyle).
TViewFont OutputFontOf(const TSettings& s);
// Whether `f` is OutputFontOf(s), without building that font (and copying its name).
bool IsOutputFontOf(const TViewFont& f, const TSettings& s);

class TWindowManager : public QObject {
    Q_OBJECT
public:
    TWindowManager(IWindowNeeds& needs, TSettings& settings, TChatWindows& windows,
                   const TLanguageTexts& language);

    // Appends a tab with its view set up from the settings; returns its index, -1 for an empty
    // name. The new tab is not activated. Private windows opened this way (for a sender's line)
    // are bounded: beyond kAutoPrivateLimit of them within a minute it returns -1, so the line
    // goes to the server window, which says so once.
    int CreateChatWindow(const std::string& name);
    // The clock of that bound (milliseconds); tests set their own.
    std::function<qint64()> PrivateWindowClock = MonotonicMs;
    int FindChatWindow(const std::string& name, int first = 0) const;
    // Activates (creating when needed) the private window of the nickname without its mode prefix.
    void OpenPrivateWindow(const std::string& nick);
    void Close1Click();
    void DestroyChatWindow(int index);
    void ReleaseUserListData(TUserList& list);
    // Destroys every tab but the server window, without PART lines (single-window mode,
    // disconnection, shutdown). From the last tab down, so each removal is at the end.
    void DestroyOtherWindows();
    void SelectNextWindow();
    void SelectPreviousWindow();
    // The user selected the tab `index` (the page control has already activated it).
    void SelectTab(int index);
    void PageControl1Change();

    void UpdateActivityMarks();
    // Puts the next tick of the 400 ms activity timer a full interval after now.
    void RestartActivityTimer();
    QTimer& ActivityTimer() { return m_activityTimer; }

    void FocusInputLine();
    bool CanRefocusInput() const;

    void Pause1Click();
    bool MultipageMode() const;

    // Left button on the tab row, after the click activated the tab under the mouse (`index`,
    // -1 for none). Returns true when a drag may begin from that tab.
    bool TabMouseDown(int index, bool ctrl, bool shift);
    // While dragging over tab `index`: whether the drop would be accepted.
    bool TabDragOver(int index);
    // Drops the dragged tab on DragToIndex.
    void TabDragDrop();
    int DragFromIndex = -1;
    int DragToIndex = -1;

    // The user moved a user-list splitter; `width` is the active window's user-list width, or -1
    // when it has none.
    void UsersSplitterMoved(int width);
    // Deferred focus of a new private window, run on each idle pass.
    void ApplyPendingFocus();
    // The active server entry changed: the server window takes the new host name.
    void RenameServerWindow();

signals:
    void MultipageModeChanged(bool on);
    // Around the removals of DestroyOtherWindows: a view may stop laying out until it ends.
    void ManyWindowsClosing(bool starting);

private:
    IWindowNeeds& m_needs;
    TSettings& m_settings;
    TChatWindows& m_windows;
    const TLanguageTexts& m_language;
    QTimer m_activityTimer;
    // When RestartActivityTimer last ran: a running timer that fires sooner sets itself again.
    QElapsedTimer m_activityRestarted;
    std::deque<qint64> m_privateOpened; // when the private windows of the last minute opened
    bool m_privateBoundNoticed = false;

    int AppendWindow(const std::string& name);
    void ActivityTick();
    bool PrivateWindowAllowed();
};

inline constexpr int kAutoPrivateLimit = 100;
