#pragma once
// What the items of the nickname, channel and tab menus do. N is MenuNick (the name the menu was
// opened for), C is ActiveWindowName, T the caption of the active tab. An item that needs N or C
// does nothing while it is empty; an item that acted empties MenuNick (the ignore items keep it).
#include <string>

class TClient;

// Nickname menu (and the same commands of a private window's tab menu).
void WhoisClick(TClient& client);
void WhowasClick(TClient& client);
void QueryClick(TClient& client);
void OpClick(TClient& client);
void DeopClick(TClient& client);
void VoiceClick(TClient& client);
void DevoiceClick(TClient& client);
void KickClick(TClient& client);
void BanClick(TClient& client);
void BanKickClick(TClient& client);
void BanAddressClick(TClient& client);
void BanKickAddressClick(TClient& client);
void CtcpFingerClick(TClient& client);
void CtcpPingClick(TClient& client);
void CtcpTimeClick(TClient& client);
void CtcpVersionClick(TClient& client);
void CtcpClientInfoClick(TClient& client);
void CtcpSoundClick(TClient& client);
void IgnoreClick(TClient& client);
void UnignoreClick(TClient& client);

// Channel menu (N holds the channel name).
void ChannelJoinClick(TClient& client);
void ChannelPartClick(TClient& client);
void ChannelNamesClick(TClient& client);
void ChannelModeClick(TClient& client);
void ChannelTopicClick(TClient& client);

// Tab menu: neither uses nor empties MenuNick.
void NamesClick(TClient& client);
void TopicClick(TClient& client);
void ShowBansClick(TClient& client);
void InfoClick(TClient& client);
void LusersClick(TClient& client);
void MotdClick(TClient& client);
void TimeClick(TClient& client);
// An entry of the tab menu's "Join" submenu, given its caption.
void JoinMenuEntryClick(TClient& client, const std::string& caption);
