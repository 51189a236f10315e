#pragma once
// The server-event handlers and the small text rules they share. The dispatcher hands each one the
// split line and the result slots; a handler never keeps state of its own between lines.
#include "protocol/irc_message.h"
#include "protocol/protocol_env.h"

#include <QDateTime>
#include <string>
#include <string_view>
#include <vector>

class TDispatcher;
class TUserList;

struct TDispatchContext {
    const TProtocolEnv& Env;
    TDispatcher& Dispatcher;
    // Set while the user's own outgoing message is dispatched as its echo.
    const bool& Echoing;
    TIrcMessage& Msg;
    std::string& Window;
    std::string& Text;
    TDispatchPairs& Pairs;
};
using THandler = void (*)(TDispatchContext&);

// Named commands, in the order of ServerCommands.
void HandlePrivmsg(TDispatchContext& c);
void HandleNotice(TDispatchContext& c);
void HandleJoin(TDispatchContext& c);
void HandleNick(TDispatchContext& c);
void HandleMode(TDispatchContext& c);
void HandleQuit(TDispatchContext& c);
void HandlePart(TDispatchContext& c);
void HandleKick(TDispatchContext& c);
void HandleTopic(TDispatchContext& c);
void HandleInvite(TDispatchContext& c);
void HandlePing(TDispatchContext& c);
// IRCv3 events about members and groups of lines (protocol/handlers_ircv3.cpp).
void HandleAway(TDispatchContext& c);
void HandleAccount(TDispatchContext& c);
void HandleChghost(TDispatchContext& c);
void HandleBatch(TDispatchContext& c);
// A QUIT or JOIN inside an open netsplit or netjoin batch: its nick is added to the batch's line of
// each window it would have been shown in, and true says it is not shown on its own.
bool GatherBatchLine(TDispatcher& d, const TIrcMessage& msg, const std::string& window,
                     const TDispatchPairs& pairs, bool tabbed);
// A numeric reply; `line` is the code, one blank and the rest of the reply.
void HandleNumeric(TDispatchContext& c, const std::string& line);

// The opening the membership handlers share: raises the event's sound; a line without parameters
// is shown as received and gives false. Otherwise ":bob!b@h TOPIC #c :new topic" -> Nick "bob",
// Target "#c", Rest ":new topic" (the parameters trimmed and split at their first blank).
struct THandlerStart {
    std::string Nick;
    std::string Target;
    std::string Rest;
};
bool StartHandler(TDispatchContext& c, int soundEvent, THandlerStart& start);

// --- user lists ---
struct TUserItem;
void AddUserListItem(TUserList& list, const std::string& text);
// One list entry of a names reply or a join: every leading status mark (multi-prefix) is kept in
// the item's marks, the highest one stays in its text; "nick!user@host" (userhost-in-names) keeps
// the address apart. marks: the server's PREFIX marks, highest first.
TUserItem MakeMemberItem(std::string_view entry, std::string_view marks);
void SetUserMark(TUserItem& item, char mark, bool on);
// Every item's text gets its highest mark in front (in the order of marks); the list is sorted again.
void RefreshUserPrefixes(TUserList& list, std::string_view marks);
void RefreshUserPrefixes(TUserList& list); // with the classic marks "@%+"
// The same for one item, which may move; returns its new index.
int RefreshUserPrefix(TUserList& list, int index, std::string_view marks);
// "anna" matches "anna" and, ignoring its first character, "nna" (both without regard to case).
bool UserEntryMatches(const std::string& item, const std::string& nick);
// The same rule over an item's upper-cased key and an upper-cased nickname, without allocating.
bool UserKeyMatches(const std::string& key, const std::string& upperNick);
// Index of the first item matching nick in list order, or -1.
int FindUserEntry(const TUserList& list, const std::string& nick);

// Whether name is a channel name: it starts with one of the server's CHANTYPES ("#&" until told).
bool IsChannelName(const TConnectionState& state, std::string_view name);

// "+ov" -> "+o+v", "-ooo" -> "-o-o-o", "+o-v" unchanged.
std::string SignModeString(std::string modes);

// --- shared text rules ---
// ":" + palette number of the slot + ":".
std::string ColorTag(const TSettings& settings, int slot);
// Nick trimmed, one leading ":" removed.
std::string CleanNick(const std::string& nick);
std::string RemoveLeadingColon(std::string s);
// Text up to the first blank, or the whole text when it has none.
std::string FirstWord(const std::string& s);
// Text after the first blank, or empty when it has none.
std::string AfterFirstWord(const std::string& s);
// Delphi-style "#####0.00": at least one integer digit, two decimals.
std::string FormatSeconds(double seconds);
// The system's short date and long time format.
std::string FormatDateTime(const QDateTime& dt);
// Replaces each "%s" of fmt in turn by the next argument; nothing else in fmt is interpreted.
std::string FormatS(const std::string& fmt, const std::vector<std::string>& args);
// Decimal (optionally signed) 64-bit integer; false when s is not one.
bool TryStrToInt64(std::string_view s, long long& value);
