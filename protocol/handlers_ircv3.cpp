// What the IRCv3 capabilities add to the membership handlers: away-notify (AWAY), account-notify
// (ACCOUNT), chghost (CHGHOST) keep the members' details in every channel list up to date, and
// BATCH opens and closes a group of lines (a netsplit or netjoin is then shown as one line).
#include "display/chat_windows.h"
#include "protocol/dispatcher.h"
#include "protocol/handlers.h"
#include "protocol/irc_line.h"
#include "text/text_util.h"

#include <algorithm>

namespace {

// Runs change on the member nick in every channel list that holds it.
template <typename Change>
void ForEachMembership(const TProtocolEnv& env, const std::string& nick, Change change) {
    if (nick.empty())
        return;
    auto& w = env.Windows();
    for (int i = 1; i < w.Count(); ++i) {
        TUserList* list = w.At(i).UserList.get();
        if (!list)
            continue;
        int k = list->FindMember(nick);
        if (k < 0)
            continue;
        if (change(list->Item(k)))
            list->NotifyChanged();
    }
}

bool IsGatheredBatch(const std::string& type) {
    return SameText(type, "netsplit") || SameText(type, "netjoin");
}

} // namespace

void HandleAway(TDispatchContext& c) {
    // ":bob!b@h AWAY :gone fishing" -> bob is away; ":bob!b@h AWAY" -> bob is back.
    const bool away = !c.Msg.ParamList.empty() && !c.Msg.ParamList[0].empty();
    ForEachMembership(c.Env, CleanNick(c.Msg.Nick), [away](TUserItem& item) {
        if (item.Away == away)
            return false;
        item.Away = away;
        return true;
    });
}

void HandleAccount(TDispatchContext& c) {
    // ":bob!b@h ACCOUNT bobacct" -> logged in as bobacct; "ACCOUNT *" -> logged out.
    if (c.Msg.ParamList.empty())
        return;
    std::string account = c.Msg.ParamList[0] == "*" ? std::string() : c.Msg.ParamList[0];
    ForEachMembership(c.Env, CleanNick(c.Msg.Nick), [&account](TUserItem& item) {
        item.Account = account;
        return true;
    });
}

void HandleChghost(TDispatchContext& c) {
    // ":bob!b@old CHGHOST newuser new.host" -> bob's address is newuser@new.host.
    if (c.Msg.ParamList.size() < 2 || c.Msg.ParamList[0].empty() || c.Msg.ParamList[1].empty())
        return;
    std::string address = c.Msg.ParamList[0] + "@" + c.Msg.ParamList[1];
    ForEachMembership(c.Env, CleanNick(c.Msg.Nick), [&address](TUserItem& item) {
        item.Address = address;
        return true;
    });
}

void HandleBatch(TDispatchContext& c) {
    // "BATCH +ref netsplit a.net b.net" opens; "BATCH -ref" closes and shows what was gathered.
    auto& batches = c.Dispatcher.Batches;
    const auto& params = c.Msg.ParamList;
    if (params.empty() || params[0].size() < 2)
        return;
    const std::string ref = params[0].substr(1);
    if (params[0][0] == '+') {
        // A server that never closes its batches must not grow this without end.
        constexpr size_t kMaxOpenBatches = 64;
        if (batches.size() >= kMaxOpenBatches && !batches.count(ref))
            return;
        TOpenBatch batch;
        if (params.size() >= 2)
            batch.Type = params[1];
        batch.Params.assign(params.begin() + std::min<size_t>(2, params.size()), params.end());
        batches[ref] = std::move(batch);
        return;
    }
    if (params[0][0] != '-')
        return;
    auto it = batches.find(ref);
    if (it == batches.end())
        return;
    TOpenBatch batch = std::move(it->second);
    batches.erase(it);
    if (!IsGatheredBatch(batch.Type) || batch.Gathered.empty())
        return;
    const bool split = SameText(batch.Type, "netsplit");
    std::string servers;
    for (const auto& p : batch.Params)
        servers += (servers.empty() ? "" : " ") + p;
    const std::string head = ColorTag(c.Env.Settings(), split ? SlotQuit : SlotJoin) +
                             (split ? "* Netsplit" : "* Netjoin") +
                             (servers.empty() ? std::string() : " (" + servers + ")") + ": ";
    for (const auto& [window, nicks] : batch.Gathered)
        c.Pairs.push_back({window, head + nicks});
    c.Window = batch.Gathered.front().first;
    c.Text = c.Pairs.front().Text;
}

bool GatherBatchLine(TDispatcher& d, const TIrcMessage& msg, const std::string& window,
                     const TDispatchPairs& pairs, bool tabbed) {
    const std::string* ref = FindTag(msg, "batch");
    if (!ref)
        return false;
    auto it = d.Batches.find(*ref);
    if (it == d.Batches.end() || !IsGatheredBatch(it->second.Type))
        return false;
    if (msg.Command != "QUIT" && msg.Command != "JOIN")
        return false;
    const std::string nick = CleanNick(msg.Nick);
    auto& gathered = it->second.Gathered;
    auto add = [&](const std::string& w) {
        auto g = std::find_if(gathered.begin(), gathered.end(),
                              [&](const auto& e) { return SameText(e.first, w); });
        constexpr size_t kMaxLine = 400;
        if (g == gathered.end())
            gathered.emplace_back(w, nick);
        else if (g->second.size() < kMaxLine)
            g->second += ", " + nick;
        else if (g->second.compare(g->second.size() - 3, 3, "...") != 0)
            g->second += ", ...";
    };
    if (tabbed && !pairs.empty())
        for (const auto& p : pairs)
            add(p.Window);
    else
        add(window);
    return true;
}
