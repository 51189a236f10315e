#include "plugins/plugins.h"

#include "config/home_dir.h"
#include "plugins/plugin_library.h"
#include "plugins/plugin_rules.h"
#include "text/text_codec.h"
#include "text/text_util.h"

#include <QDir>
#include <QElapsedTimer>
#include <map>

TPlugins::TPlugins(IPluginsNeeds& needs, const TSettings& settings, TConnectionState& state,
                   TChatWindows& windows, const TLanguageTexts& language)
    : m_needs(needs), m_settings(settings), m_state(state), m_windows(windows), m_language(language) {
    m_queueTimer.setInterval(100);
    m_dirTimer.setInterval(2000);
    connect(&m_queueTimer, &QTimer::timeout, this, &TPlugins::PluginTimerTick);
    connect(&m_dirTimer, &QTimer::timeout, this, &TPlugins::CheckPluginDirectory);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            [this](const QString&) { m_dirChanged = true; });
}

TPlugins::~TPlugins() {
    // The widgets may be going too: nobody is told any more.
    blockSignals(true);
    UnloadAll();
}

QString TPlugins::PluginDirectory() const {
    QString dir = HomePath(ToQt(m_settings.PluginPath));
    while (dir.size() > 1 && dir.endsWith('/'))
        dir.chop(1);
    return dir;
}

void TPlugins::StartUp() {
    ScanPlugins();
    // Later changes of PluginPath are scanned on request but this stays the watched directory.
    m_watchedDir = PluginDirectory();
    if (QDir(m_watchedDir).exists())
        m_watcher.addPath(m_watchedDir);
    m_dirTimer.start();
}

void TPlugins::StopDirectoryWatch() {
    m_dirTimer.stop();
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_dirChanged = false;
}

void TPlugins::ScanPlugins() {
    ++ScanCalls;
    // A plugin inside a call must not lose its entry; the next directory check retries.
    if (AnyPluginBusy()) {
        m_dirChanged = true;
        return;
    }
    QDir dir(PluginDirectory());
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden, QDir::NoSort);
    std::vector<std::string> names;
    std::map<std::string, QString> diskNames;
    bool anyFile = false;
    for (const QString& f : files) {
        const std::string name = FromQt(f);
        if (!f.endsWith(".so", Qt::CaseInsensitive))
            continue;
        anyFile = true;
        // A name the client's text cannot spell exactly could not be found again by its caption.
        if (ToQt(name) != f)
            continue;
        names.push_back(name);
        diskNames.emplace(name, f);
    }
    if (!anyFile) {
        m_itemsCleared = true;
        emit MenuChanged();
        return;
    }
    names = PluginNamesFromFiles(names);

    std::vector<std::string> current;
    current.reserve(m_list.size());
    for (const auto& b : m_list)
        current.push_back(b.PluginFile);
    const auto edits = ReconcilePluginList(current, names);
    if (edits.empty() && !m_list.empty() && !m_itemsCleared)
        return; // same count: the list and the menu stay as they are
    for (const auto& e : edits) {
        const auto at = m_list.begin() + e.index;
        switch (e.kind) {
        case TListEdit::Keep:
            break;
        case TListEdit::Remove:
            if (at->Module)
                m_orphans.push_back(at->Module);
            m_list.erase(at);
            break;
        case TListEdit::Insert:
        case TListEdit::Append: {
            TBotStru b;
            b.PluginFile = e.name;
            b.DiskName = diskNames[e.name];
            m_list.insert(at, std::move(b));
            break;
        }
        }
    }
    m_itemsCleared = false;
    emit MenuChanged();
}

void TPlugins::CheckPluginDirectory() {
    if (m_needs.DccWindowOpen())
        return;
    if (!m_dirChanged)
        return;
    m_dirChanged = false;
    ScanPlugins();
    // The watch ends when the directory goes away; take it up again once it is back.
    if (!m_watchedDir.isEmpty() && !m_watcher.directories().contains(m_watchedDir) &&
        QDir(m_watchedDir).exists())
        m_watcher.addPath(m_watchedDir);
}

int TPlugins::ItemCount() const {
    return m_itemsCleared ? 0 : static_cast<int>(m_list.size());
}

std::string TPlugins::ItemCaption(int item) const {
    if (item < 0 || item >= ItemCount())
        return {};
    return LowerCase(m_list[static_cast<size_t>(item)].PluginFile);
}

bool TPlugins::ItemTicked(int item) const {
    if (item < 0 || item >= ItemCount())
        return false;
    return m_list[static_cast<size_t>(item)].Module != nullptr;
}

int TPlugins::EntryOfItem(int item) const {
    const std::string caption = ItemCaption(item);
    for (int i = 0; i < ItemCount(); ++i)
        if (SameText(ItemCaption(i), caption))
            return i;
    return -1;
}

void TPlugins::ShowSwitchMessage(const std::string& caption, bool enabled, int item) {
    const std::string window =
        m_windows.Count() > 0 ? m_windows.At(m_windows.ActiveIndex()).WindowName : std::string();
    std::string text = ":" + m_settings.ActiveColors[SlotNotice] + ":* " +
                       m_language.Text("Main", 69, "Plugin") + " '" + caption + "' ";
    if (enabled)
        text += m_language.Text("Main", 70, "is enabled") + " (" + PluginShortcutText(item) + ")";
    else
        text += m_language.Text("Main", 71, "is disabled");
    m_needs.ShowLine(window, text);
}

void TPlugins::Unload(TBotStru& bot) {
    PluginLibrary::Unload(bot.Module);
    bot.Module = nullptr;
    bot.AnswerEntry = nullptr;
}

void TPlugins::BotClick(int item) {
    if (m_settings.DisablePlugins || item < 0 || item >= ItemCount())
        return;
    const int e = EntryOfItem(item);
    if (e < 0)
        return;
    TBotStru& bot = m_list[static_cast<size_t>(e)];
    // Never free a library while a call into it is still on the stack.
    if (bot.Busy)
        return;
    const std::string caption = ItemCaption(item);
    bot.Busy = true;
    if (bot.Module) {
        Unload(bot);
        bot.Busy = false;
        emit TicksChanged();
        ShowSwitchMessage(caption, false, item);
        return;
    }
    // Only a plain file name of the plugin directory, loaded by its absolute path.
    void* module = nullptr;
    if (IsSafePluginFileName(bot.PluginFile) && !bot.DiskName.isEmpty())
        module = PluginLibrary::Load(QDir(PluginDirectory()).absoluteFilePath(bot.DiskName));
    if (!module) {
        bot.Busy = false;
        return;
    }
    bot.Module = module;
    bot.AnswerEntry = PluginLibrary::FindAnswer(module);
    bot.Busy = false;
    emit TicksChanged();
    ShowSwitchMessage(caption, true, item);
}

void TPlugins::EnablePluginByName(const std::string& name) {
    const std::string n = PluginNameWithSuffix(name);
    for (int i = 0; i < ItemCount(); ++i)
        if (SameText(ItemCaption(i), n)) {
            if (!ItemTicked(i))
                BotClick(i);
            return;
        }
}

void TPlugins::DisablePluginByName(const std::string& name) {
    const std::string n = PluginNameWithSuffix(name);
    for (int i = 0; i < ItemCount(); ++i)
        if (SameText(ItemCaption(i), n)) {
            if (ItemTicked(i))
                BotClick(i);
            return;
        }
}

void TPlugins::DisableAllPlugins() {
    ++DisableAllCalls;
    PluginsEnabled = 0;
    for (int i = 0; i < ItemCount(); ++i)
        if (ItemTicked(i))
            BotClick(i);
}

bool TPlugins::AnyPluginEnabled() const {
    if (PluginsEnabled > 0)
        return true;
    for (const auto& b : m_list)
        if (b.Module)
            return true;
    return false;
}

void TPlugins::ReenablePlugins() {
    ++m_reenableCalls;
    const auto& wanted = m_settings.LastPlugins;
    for (int i = 0; i < ItemCount(); ++i) {
        if (ItemTicked(i))
            continue;
        const std::string caption = ItemCaption(i);
        for (const auto& w : wanted)
            if (SameText(caption, w)) {
                BotClick(i);
                break;
            }
    }
}

std::string TPlugins::TickedCaptions() const {
    std::string out;
    for (int i = 0; i < ItemCount(); ++i)
        if (ItemTicked(i)) {
            if (!out.empty())
                out += ",";
            out += ItemCaption(i);
        }
    return out;
}

void TPlugins::UnloadAll() {
    const bool anyTicked = !TickedCaptions().empty();
    for (auto& b : m_list) {
        Unload(b);
        b.EventQueue.clear();
        b.ReplyPending = false;
        b.Reply.clear();
    }
    for (void* h : m_orphans)
        PluginLibrary::Unload(h);
    m_orphans.clear();
    PluginOutput.clear();
    if (anyTicked)
        emit TicksChanged();
}

std::string TPlugins::CallAnswer(TBotStru& bot, const std::string& text, const std::string& target,
                                 const std::string& sender, const std::string& ownNick,
                                 const std::string& command, const std::string& prefix) {
    // A fresh, zeroed answer buffer: a plugin that forgets the length byte answers nothing.
    TShortString answer{};
    const TShortString textArg = ToShortString(text), targetArg = ToShortString(target),
                       senderArg = ToShortString(sender), ownNickArg = ToShortString(ownNick),
                       commandArg = ToShortString(command), prefixArg = ToShortString(prefix);
    bot.Busy = true;
    std::string reply;
    QElapsedTimer took;
    took.start();
    try {
        bot.AnswerEntry(answer.data(), textArg.data(), targetArg.data(), senderArg.data(), ownNickArg.data(),
                        commandArg.data(), prefixArg.data());
        reply = FromShortString(answer);
    } catch (...) {
        // A C++ plugin that lets an exception escape has answered nothing.
        reply.clear();
    }
    bot.Busy = false;
    // A plugin may hold the client up; at least the user learns which one did.
    if (took.elapsed() > kSlowPluginCallMs && m_windows.Count() > 0) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(took.elapsed()) / 1000.0);
        m_needs.ShowLine(m_windows.At(0).WindowName, ":" + m_settings.ActiveColors[SlotNotice] +
                                                         ":* Plugin '" + bot.PluginFile + "' took " +
                                                         seconds + " s to answer");
    }
    return reply;
}

void TPlugins::NotifyPlugins(const std::string& text, const std::string& target, const std::string& sender,
                             const std::string& ownNick, const std::string& command,
                             const std::string& prefix) {
    // The oldest record is reused, so keeping the recent events costs no allocation per event
    // once the strings have grown to their usual sizes; a few records stay in the cache, where
    // hundreds taken in turn would each be cold by the time they come round again.
    if (RecentEvents.size() >= kRecentPluginEvents) {
        TPluginEvent e = std::move(RecentEvents.front());
        RecentEvents.pop_front();
        e.Text.assign(text);
        e.Target.assign(target);
        e.Sender.assign(sender);
        e.OwnNick.assign(ownNick);
        e.Command.assign(command);
        e.Prefix.assign(prefix);
        RecentEvents.push_back(std::move(e));
    } else {
        RecentEvents.push_back({text, target, sender, ownNick, command, prefix});
    }
    if (m_list.empty())
        return; // no plugin: nothing to call or queue
    for (size_t i = 0; i < m_list.size(); ++i) {
        TBotStru& bot = m_list[i];
        if (!bot.AnswerEntry)
            continue;
        if (bot.Busy) {
            bot.EventQueue.push_back({text, target, sender, command, prefix});
            continue;
        }
        // A later answer replaces one still pending; an empty one leaves it, or a quiet event
        // between a trigger and the next tick would lose the answer to the trigger.
        std::string reply = CallAnswer(bot, text, target, sender, ownNick, command, prefix);
        if (!reply.empty()) {
            bot.Reply = std::move(reply);
            bot.ReplyPending = true;
        }
    }
}

void TPlugins::PluginTimerTick() {
    // Sending echoes the user's own lines through the dispatcher, which may queue new answers.
    std::vector<std::string> out;
    out.swap(PluginOutput);
    for (const auto& line : out) {
        if (m_windows.Count() == 0)
            break;
        m_state.OwnLineEntered = true;
        m_needs.SendLine(*m_windows.At(m_windows.ActiveIndex()).OutputView, line);
    }
    for (auto& bot : m_list)
        if (bot.ReplyPending) {
            if (!bot.Reply.empty())
                PluginOutput.push_back(bot.Reply);
            bot.ReplyPending = false;
        }
    for (size_t i = 0; i < m_list.size(); ++i) {
        TBotStru& bot = m_list[i];
        if (!bot.AnswerEntry || bot.Busy)
            continue;
        if (bot.EventQueue.empty()) {
            bot.Reply = CallAnswer(bot, {}, {}, {}, {}, {}, {});
        } else {
            TQueueItem q = std::move(bot.EventQueue.front());
            bot.EventQueue.pop_front();
            bot.Reply = CallAnswer(bot, q.Text, q.Target, q.Sender, {}, q.Command, q.Prefix);
        }
        if (!bot.Reply.empty())
            PluginOutput.push_back(bot.Reply);
        bot.Reply.clear();
    }
}

bool TPlugins::AnyPluginBusy() const {
    for (const auto& b : m_list)
        if (b.Busy)
            return true;
    return false;
}

void TPlugins::SetQueueTimerActive(bool on) {
    if (on)
        m_queueTimer.start();
    else
        m_queueTimer.stop();
}
