#pragma once
// What the items of the nickname, channel and tab menus do. N is MenuNick (the name the menu was
// opened for), C is ActiveWindowName, T the caption of the active tab. An item that needs N or C
// does nothing while it is empty; an item that acted empties MenuNick (the ignore items keep it).
#include <string>

class TClient;

// Nickname menu (and the same commands of a private window's tab menu).
void Whois1Click(TClient& client);
void Whowas2Click(TClient& client);
void Query1Click(TClient& client);
void Op2Click(TClient& client);
void Deop1Click(TClient& client);
void Voice1Click(TClient& client);
void Devoice1Click(TClient& client);
void Kick2Click(TClient& client);
void Ban1Click(TClient& client);
void BanKick1Click(TClient& client);
void Banadderss1Click(TClient& client);
void BanKickaddress1Click(TClient& client);
void Finger2Click(TClient& client);
void Ping2Click(TClient& client);
void ime2Click(TClient& client);
void Version2Click(TClient& client);
void Client1Click(TClient& client);
void Sound2Click(TClient& client);
void Ignore1Click(TClient& client);
void Unignore1Click(TClient& client);

// Channel menu (N holds the channel name).
void Join2Click(TClient& client);
void Part2Click(TClient& client);
void Names2Click(TClient& client);
void Mode3Click(TClient& client);
void opic3Click(TClient& client);

// Tab menu: neither uses nor empties MenuNick.
void Names3Click(TClient& client);
void opic1Click(TClient& client);
void ShowBans1Click(TClient& client);
void Info1Click(TClient& client);
void Lusers1Click(TClient& client);
void MessageoftheDay1Click(TClient& client);
void ime3Click(TClient& client);
// An entry of the tab menu's "Join" submenu, given its caption.
void JoinMenuEntryClick(TClient& client, const std::string& caption);
