#pragma once
// What the items of the nickname, channel and tab menus do. N is MenuNick (the name the menu was
// opened for), C is ActiveWindowName, T the caption of the active tab. An item that needs N or C
// does nothing while it is empty; an item that acted empties MenuNick (the ignore items keep it).
#include "input/input_needs.h"

#include <string>

// Nickname menu (and the same commands of a private window's tab menu).
void WhoisClick(const TInputContext& input);
void WhowasClick(const TInputContext& input);
void QueryClick(const TInputContext& input);
void OpClick(const TInputContext& input);
void DeopClick(const TInputContext& input);
void VoiceClick(const TInputContext& input);
void DevoiceClick(const TInputContext& input);
void KickClick(const TInputContext& input);
void BanClick(const TInputContext& input);
void BanKickClick(const TInputContext& input);
void BanAddressClick(const TInputContext& input);
void BanKickAddressClick(const TInputContext& input);
void CtcpFingerClick(const TInputContext& input);
void CtcpPingClick(const TInputContext& input);
void CtcpTimeClick(const TInputContext& input);
void CtcpVersionClick(const TInputContext& input);
void CtcpClientInfoClick(const TInputContext& input);
void CtcpSoundClick(const TInputContext& input);
void IgnoreClick(const TInputContext& input);
void UnignoreClick(const TInputContext& input);

// Channel menu (N holds the channel name).
void ChannelJoinClick(const TInputContext& input);
void ChannelPartClick(const TInputContext& input);
void ChannelNamesClick(const TInputContext& input);
void ChannelModeClick(const TInputContext& input);
void ChannelTopicClick(const TInputContext& input);

// Tab menu: neither uses nor empties MenuNick.
void NamesClick(const TInputContext& input);
void TopicClick(const TInputContext& input);
void ShowBansClick(const TInputContext& input);
void InfoClick(const TInputContext& input);
void LusersClick(const TInputContext& input);
void MotdClick(const TInputContext& input);
void TimeClick(const TInputContext& input);
// An entry of the tab menu's "Join" submenu, given its caption.
void JoinMenuEntryClick(const TInputContext& input, const std::string& caption);
