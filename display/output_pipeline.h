#pragma once
// The one road of a (window name, text) pair into a tab, and of a protocol line to the server with
// the echo of the user's own messages.
#include "display/control_codes.h"
#include "display/display_needs.h"
#include "display/output_view.h"
#include "display/time_mask.h"

#include <QMetaObject>
#include <functional>
#include <optional>
#include <string>

class TChatWindows;
struct TRenderContext;
struct TSettings;

// Views emptied as a whole once they hold more than this, well below kViewTextLimit.
inline constexpr int kViewClearThreshold = 0x100000;

class TOutputPipeline {
public:
    TOutputPipeline(IOutputNeeds& needs, TSettings& settings, TChatWindows& windows);
    ~TOutputPipeline();
    TOutputPipeline(const TOutputPipeline&) = delete;
    TOutputPipeline& operator=(const TOutputPipeline&) = delete;

    void ShowLine(const std::string& window, const std::string& text);
    // The same with the time the line carries (milliseconds since the epoch, e.g. the server's
    // time tag): the timestamp shown and logged is that time in local time instead of now.
    void ShowLine(const std::string& window, const std::string& text, std::optional<int64_t> at);
    // Writes a protocol line to the server; the user's own PRIVMSG or NOTICE is then shown in the
    // view and logged as the server-line handlers render its echo.
    void SendLine(IOutputView& view, const std::string& line);

    // Keeps the newest line in sight unless auto-scroll is off or the user holds the thumb up.
    void ScrollToEnd(IOutputView& view);
    // What a view's vertical scroll bar reports (shared by all views).
    void VerticalScroll(TScrollCode code, int position);

    // View menu operations.
    void SetWordWrap(bool on);
    void SetAutoScroll(bool on);
    void ClearScreen();

    // Called first by ShowLine with its arguments when set (tests watch the pairs through it).
    std::function<void(const std::string&, const std::string&)> ShowLineTap;
    // Called with the log name (without ".log") and the line (with CR LF) before it is written.
    std::function<void(const std::string&, const std::string&)> LogTap;

    bool OutputBusy = false;
    int LineStart = 0;
    int LineTargetIndex = 0;
    int ThumbTrackPos = -1;
    bool ThumbDraggedUp = false;
    TLineAttributes LineAttributes;
    TTimestampClock Clock;
    // Set by the server's UTF8ONLY: lines go out in UTF-8 whatever Encoding says.
    bool Utf8Only = false;

private:
    TViewFont OutputFont() const;
    TRenderContext RenderContext(TRgb base) const;
    bool DebugMode() const;
    bool PopupWanted(const std::string& window) const;
    void WriteLogLine(const std::string& name, std::string line);
    void PrepareView(IOutputView& view);

    IOutputNeeds& m_needs;
    TSettings& m_settings;
    TChatWindows& m_windows;
    QMetaObject::Connection m_created;
    // Scratch text of ParseControlCodes, kept from line to line.
    std::string m_plain;
};
