#pragma once
// Every server line passes through here: conversion, the search for a command word in table order,
// the handler, and the hand-off of the resulting pairs to the output pipeline.
#include "protocol/irc_message.h"

#include <array>
#include <functional>
#include <string>

class TClient;

inline constexpr std::array<const char*, 11> ServerCommands = {
    "PRIVMSG ", "NOTICE ", "JOIN ", "NICK ", "MODE ", "QUIT ", "PART ", "KICK ", "TOPIC ", "INVITE ", "PING ",
};

class TDispatcher {
public:
    explicit TDispatcher(TClient& client) : m_client(client) {}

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

private:
    TClient& m_client;
};

// Removes colour and attribute codes: "\x03" "4,12x" -> "x"; "\x03" ",5x" -> ",5x".
std::string StripColorCodes(const std::string& text);
