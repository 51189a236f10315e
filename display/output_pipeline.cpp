#include "display/output_pipeline.h"

#include "app/client.h"
#include "app/host.h"
#include "config/charset.h"
#include "display/log_files.h"
#include "display/palette.h"
#include "display/render_attributes.h"
#include "display/window_manager.h"
#include "protocol/dispatcher.h"
#include "protocol/server_link.h"
#include "text/text_util.h"

namespace {

// Where "[" name "] " is put into a log line: right behind the timestamp and its blank.
size_t TagPosition(const std::string& text, const std::string& mask) {
    return std::min(text.size(), mask.size() + 1);
}

// Removes "[" name "] " behind the ColorTag when the name stands there (position 5, counted from 0
// after the four characters of the tag).
bool StripBracketTag(std::string& text, const std::string& name) {
    if (name.empty() || text.size() < 5 || text[4] != '[')
        return false;
    // An occurrence starting before position 5 lies within the first 5 + len characters, so only
    // that prefix needs upper-casing.
    if (UpperCase(std::string_view(text).substr(0, 5 + name.size())).find(UpperCase(name)) != 5)
        return false;
    text.erase(4, name.size() + 3);
    return true;
}

// Clears OutputBusy however the entry point is left, an error in the middle of a line included.
struct TBusyGuard {
    bool& busy;
    explicit TBusyGuard(bool& b) : busy(b) { busy = true; }
    ~TBusyGuard() { busy = false; }
};

} // namespace

TOutputPipeline::TOutputPipeline(TClient& client) : m_client(client) {
    // Every new view reports its scrolling here: the thumb state is shared by all views.
    m_created = QObject::connect(&client.Windows(), &TChatWindows::WindowCreated, [this](int index) {
        auto& view = *m_client.Windows().At(index).OutputView;
        view.OnVerticalScroll = [this](TScrollCode code, int position) { VerticalScroll(code, position); };
    });
    for (int i = 0; i < client.Windows().Count(); ++i)
        client.Windows().At(i).OutputView->OnVerticalScroll = [this](TScrollCode code, int position) {
            VerticalScroll(code, position);
        };
}

TOutputPipeline::~TOutputPipeline() {
    QObject::disconnect(m_created);
    for (int i = 0; i < m_client.Windows().Count(); ++i)
        m_client.Windows().At(i).OutputView->OnVerticalScroll = nullptr;
}

bool TOutputPipeline::DebugMode() const {
    return m_client.Settings().HackerMode;
}

TViewFont TOutputPipeline::OutputFont() const {
    return OutputFontOf(m_client.Settings());
}

TRenderContext TOutputPipeline::RenderContext(TRgb base) const {
    const auto& colors = m_client.Settings().ActiveColors;
    TRenderContext ctx;
    ctx.Style = FontStyleFromText(m_client.Settings().FStyle);
    ctx.SchemeBackground = ColorOf(colors, SlotBackground);
    ctx.SchemeText = ColorOf(colors, SlotText);
    ctx.Base = base;
    return ctx;
}

// Empties an overfull view, notes where the new line starts and sets the insertion font.
void TOutputPipeline::PrepareView(IOutputView& view) {
    if (view.Length() > kViewClearThreshold)
        view.Clear();
    LineStart = view.Length();
    view.MoveCaretToEnd();
    TViewFont font = OutputFont();
    if (!(view.Font() == font))
        view.SetFont(font);
}

void TOutputPipeline::ShowLine(const std::string& window, const std::string& text) {
    if (ShowLineTap)
        ShowLineTap(window, text);
    auto& windows = m_client.Windows();
    auto& s = m_client.Settings();
    if (windows.Count() == 0)
        return;
    TBusyGuard busy(OutputBusy);
    std::string T = text;
    const std::string& W = window;
    const bool channelName = StartsWithChannelChar(W);

    int index = windows.Find(W);
    if (index >= 0)
        LineTargetIndex = index;

    // A private line while private messages are disabled leaves no trace at all.
    if (!SameText(W, m_client.ServerWindowName()) && !channelName && s.DisablePrivate)
        return;

    bool inActiveWindow = false;
    IOutputView* view = index >= 0 ? windows.At(index).OutputView.get() : nullptr;
    if (index < 0) {
        if (s.Tabbed && !W.empty() && (channelName || s.AutoPrivate)) {
            const int created = m_client.WindowManager().CreateChatWindow(W);
            LineTargetIndex = created > 0 ? created : 0;
            view = windows.At(LineTargetIndex).OutputView.get();
            if (created > 0 && !channelName && s.AutoFocusPrivate) {
                if (m_client.Host().InputLineText().empty()) {
                    windows.SetActive(LineTargetIndex);
                    m_client.ActiveWindowName = windows.At(LineTargetIndex).WindowName;
                } else {
                    m_client.PendingFocusIndex = LineTargetIndex;
                }
            }
        } else if (s.Tabbed && !W.empty()) {
            view = windows.Active().OutputView.get();
            LineTargetIndex = 0;
            inActiveWindow = true;
        } else {
            // Single-page mode, and a pair without a window name: the server window.
            view = windows.At(0).OutputView.get();
            LineTargetIndex = 0;
        }
    }
    IOutputView& V = *view;

    if (s.TrayBlinking && !channelName && LineTargetIndex > 0)
        m_client.Host().StartTrayBlinking();

    windows.At(LineTargetIndex).ActivityCounter = 1;
    m_client.WindowManager().RestartActivityTimer();

    int c = 0;
    std::string N;
    if (s.Tabbed && !inActiveWindow) {
        size_t lt = T.find('<');
        N = lt == std::string::npos ? T : T.substr(lt + 1);
        size_t gt = N.find('>');
        if (gt != std::string::npos)
            N.erase(gt);
        if (channelName) {
            StripBracketTag(T, W);
        } else if (SameText(N, W)) {
            size_t blank = T.find(' ');
            if (blank != std::string::npos && blank >= 4)
                T.erase(4, blank - 4 + 1);
        }
    }

    const bool debug = DebugMode();
    if (T.size() >= 4 && T[0] == ':' && T[3] == ':') {
        int number = 0;
        c = TryStrToInt(std::string_view(T).substr(1, 2), number) && IsPaletteIndex(number) ? number : 0;
        T.erase(0, 4);
    }
    if (T.empty())
        T = "   ";

    PrepareView(V);
    const auto& colors = s.ActiveColors;
    const TRgb textColor = ColorOf(colors, SlotText);
    const TRgb base = kPalette[static_cast<size_t>(c)];
    TCharFormat format;
    format.Foreground = (debug || s.ColorScheme == 0) ? textColor : base;
    format.Style = FontStyleFromText(s.FStyle);

    if (!debug) {
        if (s.Timestamp)
            T = Clock.Format(s.TimeMask) + " " + T;
        T = ParseControlCodes(T, LineAttributes);
    }

    std::string P = T;
    std::string H = W;
    int K = 2;
    if (!N.empty()) {
        const std::string tag = "<" + N + ">";
        const size_t want = s.Timestamp ? s.TimeMask.size() + 1 : 0;
        const size_t at = P.find(tag);
        if (at != std::string::npos && at == want) {
            P = Trim(P.substr(at + tag.size()));
            if (!SameText(N, W)) {
                H = N + " " + W;
                K = 1;
            } else {
                K = 0;
            }
        }
    }

    V.AppendLine(T, format);
    if (s.ColorScheme == 2 && !debug)
        RenderAttributes(V, LineStart, LineAttributes, RenderContext(format.Foreground));
    ScrollToEnd(V);

    const std::string X = T;
    if (windows.IsChannelWindow(LineTargetIndex)) {
        const std::string tag = "[" + windows.At(LineTargetIndex).WindowName + "] ";
        T.insert(s.Timestamp ? TagPosition(T, s.TimeMask) : 0, tag);
    }

    if (s.SaveLog) {
        const bool separate = s.SeparateLogs;
        if (s.LogServerWindow || AsciiUpper(W) != AsciiUpper(m_client.ServerWindowName()))
            WriteLogLine(separate ? W : Clock.Today(), separate ? X : T);
    }

    if (!s.PopupNever && LineTargetIndex != 0 && PopupWanted(W))
        m_client.Host().ShowPopup(H, P, s.Timestamp ? s.TimeMask : std::string(), K);
}

void TOutputPipeline::WriteLogLine(const std::string& name, std::string line) {
    line += "\r\n";
    if (LogTap)
        LogTap(name, line);
    int slot = m_client.Logs().OpenLog(name + ".log");
    if (slot >= 0)
        m_client.Logs().WriteLog(slot, line);
}

bool TOutputPipeline::PopupWanted(const std::string& W) const {
    const auto& s = m_client.Settings();
    auto& host = m_client.Host();
    const bool tray = host.InTray();
    if (s.PopupAlways) {
    } else if (s.PopupTrayOnly) {
        if (!tray)
            return false;
    } else if (s.PopupNoFocus) {
        if (host.IsForeground())
            return false;
    } else {
        return false;
    }
    const std::string& lineWindow = m_client.Windows().At(LineTargetIndex).WindowName;
    const bool isActive = SameText(lineWindow, m_client.ActiveWindowName);
    if (s.PopupActive)
        return isActive;
    if (s.PopupInactive)
        return s.PopupAlways ? (tray || !isActive) : !isActive;
    if (s.PopupPrivateOnly)
        return !StartsWithChannelChar(W);
    return s.PopupAll;
}

void TOutputPipeline::SendLine(IOutputView& V, const std::string& L) {
    auto& s = m_client.Settings();
    TBusyGuard busy(OutputBusy);
    PrepareView(V);
    const TRgb textColor = ColorOf(s.ActiveColors, SlotText);
    TCharFormat format;
    format.Foreground = textColor;
    format.Style = FontStyleFromText(s.FStyle);

    // A failed write shows and logs nothing.
    if (!m_client.Link().WriteLine(EncodeOutgoingLine(L, s.Encoding)))
        return;
    if (!StartsWith(L, "PRIVMSG ") && !StartsWith(L, "NOTICE "))
        return;
    std::string W, T;
    {
        auto& dispatcher = m_client.Dispatcher();
        const bool wasEchoing = dispatcher.Echoing;
        dispatcher.Echoing = true;
        struct Restore {
            TDispatcher& d;
            bool v;
            ~Restore() { d.Echoing = v; }
        } restore{dispatcher, wasEchoing};
        dispatcher.DispatchServerLine(":" + s.Nickname + "!" + s.Nickname + "@" + s.Email + " " + L, W, T);
    }
    if (T.empty())
        return;
    auto& windows = m_client.Windows();
    if (windows.Count() > 0)
        StripBracketTag(T, windows.Active().WindowName);
    const bool debug = DebugMode();
    if (!debug) {
        T.erase(0, std::min<size_t>(4, T.size()));
        if (s.Timestamp)
            T = Clock.Format(s.TimeMask) + " " + T;
        T = ParseControlCodes(T, LineAttributes);
    }
    // The view may have been emptied or refilled by the dispatcher's own lines.
    LineStart = V.Length();
    V.AppendLine(T, format);
    if (s.ColorScheme == 2 && !debug)
        RenderAttributes(V, LineStart, LineAttributes, RenderContext(textColor));
    ScrollToEnd(V);

    std::string X = T;
    const std::string& active = m_client.ActiveWindowName;
    if (!active.empty()) {
        const std::string tag = "[" + active + "] ";
        if (s.Timestamp) {
            size_t at = TagPosition(X, s.TimeMask);
            if (at >= X.size() || X[at] != '[')
                X.insert(at, tag);
        } else if (X.empty() || X[0] != '[') {
            X.insert(0, tag);
        }
    }
    if (s.SaveLog) {
        if (s.SeparateLogs) {
            std::string name = Trim(active);
            WriteLogLine(name.empty() ? W : name, X);
        } else {
            WriteLogLine(Clock.Today(), T);
        }
    }
}

void TOutputPipeline::ScrollToEnd(IOutputView& V) {
    if (!m_client.Settings().AutoScroll || ThumbDraggedUp) {
        if (V.CaretAtEnd())
            V.MoveCaretBack(2);
        return;
    }
    V.MoveCaretToEnd();
    V.ScrollToBottom();
    auto& manager = m_client.WindowManager();
    if (manager.CanRefocusInput())
        manager.FocusInputLine();
}

void TOutputPipeline::VerticalScroll(TScrollCode code, int position) {
    if (ThumbTrackPos != -1 && position < ThumbTrackPos)
        ThumbDraggedUp = true;
    switch (code) {
    case TScrollCode::ThumbTrack:
        ThumbTrackPos = position;
        if (m_client.WindowManager().CanRefocusInput() && m_client.Host().IsForeground())
            m_client.Host().FocusInputLine();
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
    m_client.Settings().Wordwrap = on;
    for (int i = 0; i < m_client.Windows().Count(); ++i)
        m_client.Windows().At(i).OutputView->SetWordWrap(on);
}

void TOutputPipeline::SetAutoScroll(bool on) {
    m_client.Settings().AutoScroll = on;
    if (on && m_client.Windows().Count() > 0)
        ScrollToEnd(*m_client.Windows().Active().OutputView);
}

void TOutputPipeline::ClearScreen() {
    if (m_client.Windows().Count() > 0)
        m_client.Windows().Active().OutputView->Clear();
}
