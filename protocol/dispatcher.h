#pragma once
// Every server line passes through here: conversion, the split into tags, prefix, command and
// parameters, the search for a command word in table order, the handler, and the hand-off of the
// resulting pairs to the output pipeline.
#include "protocol/ctcp_limiter.h"
#include "protocol/handlers.h"
#include "protocol/irc_message.h"
#include "protocol/protocol_env.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A batch the server opened and has not closed yet: its type and parameters, and for a netsplit or
// netjoin the nicks gathered per window ("#c" -> "ann, bob"), in the order the windows came.
struct TOpenBatch {
    std::string Type;
    std::vector<std::string> Params;
    std::vector<std::pair<std::string, std::string>> Gathered;
};

// A named server command: its word as it stands in a line (with the blank after it) and its handler.
struct TServerCommand {
    const char* Word;
    THandler Handler;
};

// Searched in this order: the first word found where it can be the command decides.
inline constexpr std::array<TServerCommand, 11> ServerCommandTable = {{
    {"PRIVMSG ", HandlePrivmsg},
    {"NOTICE ", HandleNotice},
    {"JOIN ", HandleJoin},
    {"NICK ", HandleNick},
    {"MODE ", HandleMode},
    {"QUIT ", HandleQuit},
    {"PART ", HandlePart},
    {"KICK ", HandleKick},
    {"TOPIC ", HandleTopic},
    {"INVITE ", HandleInvite},
    {"PING ", HandlePing},
}};

// The command words alone, in table order.
inline constexpr std::array<const char*, ServerCommandTable.size()> ServerCommands = [] {
    std::array<const char*, ServerCommandTable.size()> words{};
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = ServerCommandTable[i].Word;
    return words;
}();

class TDispatcher {
public:
    TDispatcher(IProtocolNeeds& needs, TSettings& settings, TConnectionState& state, TChatWindows& windows,
                TLanguageTexts& language)
        : m_env(needs, settings, state, windows, language) {}

    void HandleServerLine(const std::string& line);
    // Returns the window name and the display text; also fills DispatchPairs and Message.
    // Safe to re-enter (the echo of a message sent by a handler comes back through here).
    void DispatchServerLine(const std::string& line, std::string& window, std::string& text);

    // A pause between perform lines that keeps the window responsive. Tests replace it.
    void Pause(int ms);
    std::function<void(int ms)> PauseHook;

    TDispatchPairs DispatchPairs;
    // Set while the user's own outgoing message is dispatched as its echo: what it shows is the
    // user's own request, so it is not answered.
    bool Echoing = false;
    TIrcMessage Message;
    // Open batches by reference; emptied at every welcome.
    std::map<std::string, TOpenBatch> Batches;
    // Bounds the CTCP replies a flood of requests can draw.
    TCtcpLimiter CtcpLimiter;

private:
    TProtocolEnv m_env;
    // The message of the line before last: its storage serves the next line's split.
    TIrcMessage m_spare;
};

// Removes colour and attribute codes: "\x03" "4,12x" -> "x"; "\x03" ",5x" -> ",5x".
std::string StripColorCodes(const std::string& text);
