/*
 * Carries out what the options dialog asks of the running client: questions, server lines, log and
 * plugin changes, sound volume and view colours. Calls go straight through TClient to the
 * subsystem concerned. Window 0 is taken to be the server window, and the methods that use it
 * first check that it exists.
 */
#include "app/config_wiring.h"

#include "app/client.h"
#include "app/host.h"
#include "config/options_apply.h"
#include "config/settings_file.h"
#include "display/log_files.h"
#include "display/output_pipeline.h"
#include "display/palette.h"
#include "notify/sound_events.h"
#include "plugins/plugins.h"
#include "protocol/server_link.h"

bool TConfigWiring::AskYesNo(const std::string& caption, const std::string& question) {
    return m_client.Host().Ask(caption, question, TQuestionKind::YesNo) == TAnswer::Yes;
}

void TConfigWiring::SetServerWindowCaption(const std::string& caption) {
    if (m_client.Windows().Count() > 0)
        m_client.Windows().SetCaption(0, caption);
}

// Goes through the output pipeline, which needs a view to send from; with no window, or no view in
// window 0, the line is dropped silently.
void TConfigWiring::SendServerLine(const std::string& line) {
    if (m_client.Windows().Count() > 0 && m_client.Windows().At(0).OutputView)
        m_client.Output().SendLine(*m_client.Windows().At(0).OutputView, line);
}

// Bypasses the output pipeline and needs no window; the result of WriteLine is not passed on.
void TConfigWiring::SendUnconvertedLine(const std::string& line) {
    m_client.Link().WriteLine(line);
}

void TConfigWiring::ApplyLogPath() {
    m_client.Logs().ApplyLogPath();
}

void TConfigWiring::LogSwitchesChanged(bool wasLogServerWindow, bool wasSeparateLogs) {
    m_client.Logs().OptionsConfirmed(wasLogServerWindow, wasSeparateLogs);
}

bool TConfigWiring::AnyPluginEnabled() {
    return m_client.Plugins().AnyPluginEnabled();
}

void TConfigWiring::ScanPluginDirectory() {
    m_client.Plugins().ScanPluginDirectory();
}

void TConfigWiring::DisableAllPlugins() {
    m_client.Plugins().DisableAllPlugins();
}

void TConfigWiring::SetSoundVolume(int volume) {
    m_client.Sounds().SetSoundVolume(volume);
}

// Reads colours and font from the settings once, then gives the same values to each open window,
// so the settings must be updated before this call.
void TConfigWiring::ApplyViewColors() {
    const TSettings& s = m_client.Settings();
    TRgb background = ColorOf(s.ActiveColors, SlotBackground);
    TRgb text = ColorOf(s.ActiveColors, SlotText);
    TViewFont font{s.FName, s.FSize, s.FCharset, TextToFontStyle(s.FStyle)};
    for (int i = 0; i < m_client.Windows().Count(); ++i) {
        IOutputView* view = m_client.Windows().At(i).OutputView.get();
        // A window can lack a view, since the host's default CreateOutputView returns null.
        if (!view)
            continue;
        view->SetColors(text, background);
        view->SetFont(font);
    }
}
