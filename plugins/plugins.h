#pragma once
// The plugin host: the plugins found in the plugin directory, the menu items that switch them,
// the calls into them with every dispatched event and with a poll every 100 ms, and the sending
// of their answers.
#include "config/language.h"
#include "config/settings.h"
#include "display/chat_windows.h"
#include "plugins/include/quorvel_plugin.h"
#include "plugins/plugins_needs.h"
#include "protocol/connection_state.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <string>
#include <vector>

// One event as the dispatcher passed it (kept for the callers' tests).
struct TPluginEvent {
    std::string Text, Target, Sender, OwnNick, Command, Prefix;
};

// An event that waits for its plugin to be free. The own nickname is not kept.
struct TQueueItem {
    std::string Text, Target, Sender, Command, Prefix;
};

// A call into a plugin that takes longer than this is named in the server window.
inline constexpr qint64 kSlowPluginCallMs = 2000;

// One plugin; entry i of the list belongs to item i of the Plugins menu.
struct TBotStru {
    quorvel_answer_fn AnswerEntry = nullptr; // none while off or when the file has no Answer
    void* Module = nullptr;                  // set while the library is loaded
    std::string Reply;                       // the plugin's last answer
    std::string PluginFile;                  // the file name in the client's text
    QString DiskName;                        // the same name as the file system spells it
    bool ReplyPending = false;               // Reply came from an event and waits to be queued
    bool Busy = false;                       // a call into the plugin is in progress
    std::deque<TQueueItem> EventQueue;       // events that came while Busy, oldest first
};

class TPlugins : public QObject {
    Q_OBJECT
public:
    TPlugins(IPluginsNeeds& needs, const TSettings& settings, TConnectionState& state, TChatWindows& windows,
             const TLanguageTexts& language);
    ~TPlugins() override;

    // Start-up, once the settings are loaded: list the directory, watch it, start the 2 s check.
    void StartUp();
    // Shutdown: stop watching the directory.
    void StopDirectoryWatch();
    // The plugin directory: the home directory plus PluginPath.
    QString PluginDirectory() const;

    // Reads the plugin directory and brings the list and the menu in line with it.
    void ScanPlugins();
    // The directory timer: rescans after a change, unless a DCC window is open.
    void CheckPluginDirectory();
    bool DirectoryChangePending() const { return m_dirChanged; }

    // The Plugins menu as the widgets show it: captions are the lower-cased file names.
    int ItemCount() const;
    std::string ItemCaption(int item) const;
    bool ItemTicked(int item) const;

    // Switches the plugin of a menu item on or off (mouse, Ctrl+1..9, welcome, "/PLUGIN ").
    void BotClick(int item);
    void EnablePluginByName(const std::string& name);
    void DisablePluginByName(const std::string& name);
    // Clicks every ticked item, in order.
    void DisableAllPlugins();
    // True while some plugin is loaded (the options dialog keeps PluginPath then).
    bool AnyPluginEnabled() const;
    // The options dialog's name for a rescan after a change of PluginPath.
    void ScanPluginDirectory() { ScanPlugins(); }
    // After the welcome: switches on the unticked items named in LastPlugins.
    void ReenablePlugins();
    int ReenableCalls() const { return m_reenableCalls; }
    // Bookkeeping for the callers' tests: calls made, and loaded plugins a test stands in for
    // (counted by AnyPluginEnabled, cleared by DisableAllPlugins).
    int DisableAllCalls = 0;
    int ScanCalls = 0;
    int PluginsEnabled = 0;
    // Captions of the ticked items joined by "," (the LastBots setting at shutdown).
    std::string TickedCaptions() const;
    // Shutdown: unloads every library and empties the queues.
    void UnloadAll();

    // Called by the dispatcher's handlers with every event.
    void NotifyPlugins(const std::string& text, const std::string& target, const std::string& sender,
                       const std::string& ownNick, const std::string& command, const std::string& prefix);
    // The 100 ms timer: sends the answers, queues the pending replies, polls or feeds the queue.
    void PluginTimerTick();
    bool AnyPluginBusy() const;
    bool Busy() const { return AnyPluginBusy(); }
    // The 100 ms timer runs while connected (the connection starts and stops it).
    void SetQueueTimerActive(bool on);
    bool QueueTimerActive() const { return m_queueTimer.isActive(); }

    std::vector<TBotStru>& PluginList() { return m_list; }
    const std::vector<TBotStru>& PluginList() const { return m_list; }
    // Answers waiting to be sent, in order.
    std::vector<std::string> PluginOutput;
    // The last events passed in, newest last (at most kRecentPluginEvents).
    std::deque<TPluginEvent> RecentEvents;
    static constexpr size_t kRecentPluginEvents = 8;

signals:
    // The items were rebuilt, shown or hidden.
    void MenuChanged();
    // An item was ticked or unticked.
    void TicksChanged();

private:
    std::string CallAnswer(TBotStru& bot, const std::string& text, const std::string& target,
                           const std::string& sender, const std::string& ownNick, const std::string& command,
                           const std::string& prefix);
    int EntryOfItem(int item) const;
    void ShowSwitchMessage(const std::string& caption, bool enabled, int item);
    void Unload(TBotStru& bot);

    IPluginsNeeds& m_needs;
    const TSettings& m_settings;
    TConnectionState& m_state;
    TChatWindows& m_windows;
    const TLanguageTexts& m_language;
    std::vector<TBotStru> m_list;
    // Libraries of entries the directory scan dropped while they were on; freed at shutdown.
    std::vector<void*> m_orphans;
    // The items were emptied because the directory held no plugin file.
    bool m_itemsCleared = true;
    int m_reenableCalls = 0;
    QTimer m_queueTimer;
    QTimer m_dirTimer;
    QFileSystemWatcher m_watcher;
    QString m_watchedDir;
    bool m_dirChanged = false;
};
