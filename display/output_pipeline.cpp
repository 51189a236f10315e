/*
 * Carries a (window name, text) pair into a tab, the log and a popup, and a protocol line to the
 * server with its echo shown afterwards. ShowLine picks the view, cuts the tags that the tab makes
 * needless, puts the timestamp in front, lets ParseControlCodes split the line into plain text and
 * LineAttributes, then appends, colours, scrolls and logs. SendLine follows much the same steps
 * once the server line is written. LineStart must be taken right before a line is appended,
 * because colouring counts from it. LineTargetIndex tells the log and popup steps which tab the
 * line went to.
 */
#include "display/output_pipeline.h"

#include "config/charset.h"
#include "config/settings.h"
#include "display/chat_windows.h"
#include "display/palette.h"
#include "display/render_attributes.h"
#include "display/window_manager.h"
#include "text/text_util.h"

namespace {

// Where "[" name "] " is put into a log line: right behind the timestamp and its blank.
size_t TagPosition(const std::string& text, const std::string& mask) {
    // The time is taken to be as long as its mask: a mask of eight characters gives 9. The clamp
    // keeps a shorter text from making insert() throw.
    return std::min(text.size(), mask.size() + 1);
}

// Removes "[" name "] " behind the ColorTag when the name stands there (position 5, counted from 0
// after the four characters of the tag).
bool StripBracketTag(std::string& text, const std::string& name) {
    if (name.empty() || text.size() < 5 || text[4] != '[')
        return false;
    // The first occurrence must start at position 5: no match at 0..4, one at 5. Compared
    // character by character with the same upper-casing, without upper-cased copies per line.
    const auto matchesAt = [&](size_t at) {
        if (at + name.size() > text.size())
            return false;
        for (size_t k = 0; k < name.size(); ++k)
            if (UpperChar(static_cast<unsigned char>(text[at + k])) !=
                UpperChar(static_cast<unsigned char>(name[k])))
                return false;
        return true;
    };
    for (size_t at = 0; at < 5; ++at)
        if (matchesAt(at))
            return false;
    if (!matchesAt(5))
        return false;
    // The colour tag in front stays; the count is the name plus '[', ']' and the blank. For "#c"
    // five characters go, so ":04:[#c] hi" becomes ":04:hi".
    text.erase(4, name.size() + 3);
    return true;
}

// The Encoding item that puts UTF-8 on the wire.
constexpr int kUtf8Encoding = 5;

// Clears OutputBusy however the entry point is left, an error in the middle of a line included.
struct TBusyGuard {
    bool& busy;
    explicit TBusyGuard(bool& b) : busy(b) { busy = true; }
    ~TBusyGuard() { busy = false; }
};

} // namespace

TOutputPipeline::TOutputPipeline(IOutputNeeds& needs, TSettings& settings, TChatWindows& windows)
    : m_needs(needs), m_settings(settings), m_windows(windows) {
    // Every new view reports its scrolling here: the thumb state is shared by all views.
    m_created = QObject::connect(&m_windows, &TChatWindows::WindowCreated, [this](int index) {
        auto& view = *m_windows.At(index).OutputView;
        view.OnVerticalScroll = [this](TScrollCode code, int position) { VerticalScroll(code, position); };
    });
    // Views that existed before the signal was connected get the same hook here.
    for (int i = 0; i < m_windows.Count(); ++i)
        m_windows.At(i).OutputView->OnVerticalScroll = [this](TScrollCode code, int position) {
            VerticalScroll(code, position);
        };
}

TOutputPipeline::~TOutputPipeline() {
    // The connection and the hooks hold this object's address, so they must go before it does. The
    // windows are still used here and therefore have to outlive the pipeline.
    QObject::disconnect(m_created);
    for (int i = 0; i < m_windows.Count(); ++i)
        m_windows.At(i).OutputView->OnVerticalScroll = nullptr;
}

// In this mode lines get no timestamp, no parsing of control codes and no colouring by attributes.
bool TOutputPipeline::DebugMode() const {
    return m_settings.HackerMode;
}

TViewFont TOutputPipeline::OutputFont() const {
    return OutputFontOf(m_settings);
}

TRenderContext TOutputPipeline::RenderContext(TRgb base) const {
    const auto& colors = m_settings.ActiveColors;
    TRenderContext ctx;
    ctx.Style = FontStyleFromText(m_settings.FStyle);
    ctx.SchemeBackground = ColorOf(colors, SlotBackground);
    ctx.SchemeText = ColorOf(colors, SlotText);
    ctx.Base = base;
    return ctx;
}

// Empties an overfull view, notes where the new line starts and sets the insertion font.
void TOutputPipeline::PrepareView(IOutputView& view) {
    LineStart = view.Length();
    if (LineStart > kViewClearThreshold) {
        view.Clear();
        LineStart = view.Length();
    }
    view.MoveCaretToEnd();
    // The font is compared before each line, so a change in the settings takes hold with the next
    // line, and an unchanged font costs no call.
    if (!IsOutputFontOf(view.Font(), m_settings))
        view.SetFont(OutputFont());
}

void TOutputPipeline::ShowLine(const std::string& window, const std::string& text) {
    ShowLine(window, text, std::nullopt);
}

void TOutputPipeline::ShowLine(const std::string& window, const std::string& text,
                               std::optional<int64_t> at) {
    if (ShowLineTap)
        ShowLineTap(window, text);
    auto& windows = m_windows;
    const auto& s = m_settings;
    if (windows.Count() == 0)
        return;
    TBusyGuard busy(OutputBusy);
    std::string line = text;
    const bool channelName = windows.IsChannel(window);

    // When no window is found, LineTargetIndex keeps the value of an earlier line until one of the
    // branches below sets it.
    int index = windows.Find(window);
    if (index >= 0)
        LineTargetIndex = index;

    // A private line while private messages are disabled leaves no trace at all.
    if (!SameText(window, ServerWindowName(s)) && !channelName && s.DisablePrivate)
        return;

    bool inActiveWindow = false;
    IOutputView* view = index >= 0 ? windows.At(index).OutputView.get() : nullptr;
    if (index < 0) {
        if (s.Tabbed && !window.empty() && (channelName || s.AutoPrivate)) {
            // The view is looked up only after the window has been created. A result of 0 or less
            // sends the line to window 0 instead.
            const int created = m_needs.CreateChatWindow(window);
            LineTargetIndex = created > 0 ? created : 0;
            view = windows.At(LineTargetIndex).OutputView.get();
            if (created > 0 && !channelName && s.AutoFocusPrivate) {
                // The new tab takes the focus only while the input line is empty. With text being
                // typed the switch is left pending, so the text does not end up in front of
                // another window.
                if (m_needs.InputLineText().empty()) {
                    windows.SetActive(LineTargetIndex);
                    m_needs.SetActiveWindowName(windows.At(LineTargetIndex).WindowName);
                } else {
                    m_needs.SetPendingFocusIndex(LineTargetIndex);
                }
            }
        } else if (s.Tabbed && !window.empty()) {
            // A private line that may not open its own tab is shown where the user is looking, but
            // counts as one of window 0: it marks activity there and raises no popup.
            // inActiveWindow keeps its tags and nickname in place, since this tab does not tell
            // whose line it is.
            view = windows.Active().OutputView.get();
            LineTargetIndex = 0;
            inActiveWindow = true;
        } else {
            // Single-page mode, and a pair without a window name: the server window.
            view = windows.At(0).OutputView.get();
            LineTargetIndex = 0;
        }
    }
    IOutputView& target = *view;

    // Blinks for lines in private tabs only; channels and window 0 are left out.
    if (s.TrayBlinking && !channelName && LineTargetIndex > 0)
        m_needs.StartTrayBlinking();

    windows.At(LineTargetIndex).ActivityCounter = 1;
    m_needs.RestartActivityTimer();

    int color = 0;
    std::string nick;
    if (s.Tabbed && !inActiveWindow) {
        // Takes the name between the first '<' and the next '>': ":04:<bob> hi" gives "bob".
        // Without brackets it is just a piece of the line, which is why the popup code below looks
        // for "<nick>" again at its exact place.
        const size_t lt = line.find('<');
        const size_t from = lt == std::string::npos ? 0 : lt + 1;
        const size_t gt = line.find('>', from);
        nick.assign(line, from, gt == std::string::npos ? std::string::npos : gt - from);
        if (channelName) {
            StripBracketTag(line, window);
        } else if (SameText(nick, window)) {
            // A private tab already names its partner, so everything from behind the colour tag
            // through the first blank goes: in ":04:<bob> hi" the blank is at 9, six characters
            // are erased and ":04:hi" is left. The test for 4 keeps the unsigned count from
            // wrapping.
            size_t blank = line.find(' ');
            if (blank != std::string::npos && blank >= 4)
                line.erase(4, blank - 4 + 1);
        }
    }

    const bool debug = DebugMode();
    // The colour tag is a two-digit number between colons: ":04:" gives palette entry 4. A number
    // that cannot be read or lies past the palette, such as ":99:", gives 0, and the tag is cut
    // off all the same.
    if (line.size() >= 4 && line[0] == ':' && line[3] == ':') {
        int number = 0;
        color =
            TryStrToInt(std::string_view(line).substr(1, 2), number) && IsPaletteIndex(number) ? number : 0;
        line.erase(0, 4);
    }
    if (line.empty())
        line = "   ";

    PrepareView(target);
    const auto& colors = s.ActiveColors;
    const TRgb textColor = ColorOf(colors, SlotText);
    const TRgb base = kPalette[static_cast<size_t>(color)];
    TCharFormat format;
    // The line's own colour counts only when a colour scheme mode other than 0 is set; otherwise
    // the scheme's text colour is used.
    format.Foreground = (debug || s.ColorScheme == 0) ? textColor : base;
    format.Style = FontStyleFromText(s.FStyle);

    if (!debug) {
        // The timestamp has to go in before the control codes are parsed, so that the runs in
        // LineAttributes cover it too and match the line as the view holds it.
        if (s.Timestamp)
            line = (at ? Clock.FormatAt(s.TimeMask, *at) : Clock.Format(s.TimeMask)) + " " + line;
        ParseControlCodes(line, m_plain, LineAttributes);
        line.swap(m_plain); // the old text's buffer serves the next line
    }

    target.AppendLine(line, format);
    // The line's colour is passed as the base, so characters without colours of their own keep it.
    if (s.ColorScheme == 2 && !debug)
        RenderAttributes(target, LineStart, LineAttributes, RenderContext(format.Foreground), line);
    ScrollToEnd(target);

    // A separate log holds the line as shown; the daily log tags channel lines with their name.
    // Built only when something is logged.
    if (s.SaveLog && (s.LogServerWindow || AsciiUpper(window) != AsciiUpper(ServerWindowName(s)))) {
        if (s.SeparateLogs) {
            WriteLogLine(window, line);
        } else {
            std::string tagged = line;
            if (windows.IsChannelWindow(LineTargetIndex)) {
                const std::string tag = "[" + windows.At(LineTargetIndex).WindowName + "] ";
                // With an eight-character mask the tag goes in at 9: "12:00:00 <bob> hi" becomes
                // "12:00:00 [#c] <bob> hi".
                tagged.insert(s.Timestamp ? TagPosition(tagged, s.TimeMask) : 0, tag);
            }
            WriteLogLine(Clock.Today(), std::move(tagged));
        }
    }

    if (s.PopupNever || LineTargetIndex == 0 || !PopupWanted(window))
        return;
    // The popup shows the text behind "<nick>"; its kind says whose line it is: 2 no nickname in
    // place, 1 a nickname other than the window's (a channel line), 0 the window's own nickname.
    std::string popupText = line;
    std::string popupTitle = window;
    int popupKind = 2;
    if (!nick.empty()) {
        const std::string tag = "<" + nick + ">";
        // The nickname counts only right behind the timestamp, or at 0 without one; a "<bob>"
        // further on in the text does not. In "#c", "12:00:00 <bob> hi" with an eight-character
        // mask gives the text "hi", the title "bob #c" and kind 1.
        const size_t want = s.Timestamp ? s.TimeMask.size() + 1 : 0;
        const size_t at = popupText.find(tag);
        if (at != std::string::npos && at == want) {
            popupText = Trim(popupText.substr(at + tag.size()));
            if (!SameText(nick, window)) {
                popupTitle = nick + " " + window;
                popupKind = 1;
            } else {
                popupKind = 0;
            }
        }
    }
    m_needs.ShowPopup(popupTitle, popupText, s.Timestamp ? s.TimeMask : std::string(), popupKind);
}

void TOutputPipeline::WriteLogLine(const std::string& name, std::string line) {
    line += "\r\n";
    if (LogTap)
        LogTap(name, line);
    m_needs.WriteLog(name, line);
}

// Decides in two steps: first whether the state of the program allows a popup, then whether this
// window is wanted. In each step the first option that is set decides. It reads LineTargetIndex,
// so ShowLine must have chosen the tab before.
bool TOutputPipeline::PopupWanted(const std::string& window) const {
    const auto& s = m_settings;
    const bool tray = m_needs.InTray();
    if (s.PopupAlways) {
    } else if (s.PopupTrayOnly) {
        if (!tray)
            return false;
    } else if (s.PopupNoFocus) {
        if (m_needs.IsForeground())
            return false;
    } else {
        return false;
    }
    const std::string& lineWindow = m_windows.At(LineTargetIndex).WindowName;
    const bool isActive = SameText(lineWindow, m_needs.ActiveWindowName());
    if (s.PopupActive)
        return isActive;
    // With PopupAlways a line for the active window pops up as well while the program sits in the
    // tray, where that window is out of sight.
    if (s.PopupInactive)
        return s.PopupAlways ? (tray || !isActive) : !isActive;
    if (s.PopupPrivateOnly)
        return !m_windows.IsChannel(window);
    return s.PopupAll;
}

void TOutputPipeline::SendLine(IOutputView& view, const std::string& line) {
    const auto& s = m_settings;
    TBusyGuard busy(OutputBusy);
    PrepareView(view);
    const TRgb textColor = ColorOf(s.ActiveColors, SlotText);
    TCharFormat format;
    format.Foreground = textColor;
    format.Style = FontStyleFromText(s.FStyle);

    // A failed write shows and logs nothing.
    if (!m_needs.WriteServerLine(EncodeOutgoingLine(line, Utf8Only ? kUtf8Encoding : s.Encoding)))
        return;
    // Other commands, such as a JOIN, end here without an echo.
    if (!StartsWith(line, "PRIVMSG ") && !StartsWith(line, "NOTICE "))
        return;
    // The echo: the line as the server would relay it from us, rendered by the same handlers.
    const TShownPair echo =
        m_needs.DispatchOwnEcho(":" + s.Nickname + "!" + s.Nickname + "@" + s.Email + " " + line);
    std::string shown = echo.Text;
    if (shown.empty())
        return;
    auto& windows = m_windows;
    // This has to come before the colour tag is cut off, because StripBracketTag expects the name
    // behind it at position 5.
    if (windows.Count() > 0)
        StripBracketTag(shown, windows.Active().WindowName);
    const bool debug = DebugMode();
    if (!debug) {
        // The four characters of the colour tag are dropped unread: own lines start out in the
        // scheme's text colour whatever the number says.
        shown.erase(0, std::min<size_t>(4, shown.size()));
        if (s.Timestamp)
            shown = Clock.Format(s.TimeMask) + " " + shown;
        shown = ParseControlCodes(shown, LineAttributes);
    }
    // The view may have been emptied or refilled by the dispatcher's own lines.
    LineStart = view.Length();
    view.AppendLine(shown, format);
    if (s.ColorScheme == 2 && !debug)
        RenderAttributes(view, LineStart, LineAttributes, RenderContext(textColor), shown);
    ScrollToEnd(view);

    std::string tagged = shown;
    const std::string active = m_needs.ActiveWindowName();
    if (!active.empty()) {
        const std::string tag = "[" + active + "] ";
        if (s.Timestamp) {
            size_t at = TagPosition(tagged, s.TimeMask);
            if (at >= tagged.size() || tagged[at] != '[')
                tagged.insert(at, tag);
        } else if (tagged.empty() || tagged[0] != '[') {
            tagged.insert(0, tag);
        }
    }
    if (s.SaveLog) {
        if (s.SeparateLogs) {
            // Without an active window name the log is named after the window the echo was meant
            // for.
            std::string name = Trim(active);
            WriteLogLine(name.empty() ? echo.Window : name, tagged);
        } else {
            WriteLogLine(Clock.Today(), shown);
        }
    }
}

void TOutputPipeline::ScrollToEnd(IOutputView& view) {
    // While scrolling is off or held, the view is not scrolled and the focus stays where it is;
    // only a caret at the very end is moved off it.
    if (!m_settings.AutoScroll || ThumbDraggedUp) {
        if (view.CaretAtEnd())
            view.MoveCaretBack(2);
        return;
    }
    view.MoveCaretToEnd();
    view.ScrollToBottom();
    if (m_needs.CanRefocusInput())
        m_needs.RefocusInputLine();
}

void TOutputPipeline::VerticalScroll(TScrollCode code, int position) {
    // This test must come before the switch, which overwrites the last position. A drag reported
    // at 100 and then at 90 sets the flag, and it stays set until the thumb is released, even if
    // the thumb moves down again. At -1 no drag is under way and nothing is compared.
    if (ThumbTrackPos != -1 && position < ThumbTrackPos)
        ThumbDraggedUp = true;
    switch (code) {
    case TScrollCode::ThumbTrack:
        ThumbTrackPos = position;
        if (m_needs.CanRefocusInput() && m_needs.IsForeground())
            m_needs.FocusInputLine();
        break;
    case TScrollCode::ThumbPosition:
    case TScrollCode::EndScroll:
        ThumbTrackPos = -1;
        ThumbDraggedUp = false;
        break;
    case TScrollCode::Other:
        break;
    }
}

void TOutputPipeline::SetWordWrap(bool on) {
    m_settings.Wordwrap = on;
    for (int i = 0; i < m_windows.Count(); ++i)
        m_windows.At(i).OutputView->SetWordWrap(on);
}

void TOutputPipeline::SetAutoScroll(bool on) {
    m_settings.AutoScroll = on;
    // Only the active view catches up at once; another one scrolls when its next line arrives.
    if (on && m_windows.Count() > 0)
        ScrollToEnd(*m_windows.Active().OutputView);
}

void TOutputPipeline::ClearScreen() {
    if (m_windows.Count() > 0)
        m_windows.Active().OutputView->Clear();
}
