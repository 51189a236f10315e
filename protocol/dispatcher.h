#pragma once
// Every server line passes through here: conversion, the search for a command word in table order,
// the handler, and the hand-off of the resulting pairs to the output pipeline.
#include "protocol/irc_message.h"

#include <array>
#include <string>

class TClient;

inline constexpr std::array<const char*, 11> ServerCommands = {
    "PRIVMSG ", "NOTICE ", "JOIN ", "NICK ", "MODE ", "QUIT ", "PART ", "KICK ", "TOPIC ", "INVITE ", "PING ",
};

class TDispatcher {
public:
    explicit TDispatcher(TClient& client) : m_client(client) {}

    void HandleServerLine(const std::string& line);
    // Returns the window name and the display text; also fills DispatchPairs.
    void DispatchServerLine(const std::string& line, std::string& window, std::string& text);

    TDispatchPairs DispatchPairs;
    TIrcMessage Message;

private:
    TClient& m_client;
};

std::string StripColorCodes(const std::string& text);
