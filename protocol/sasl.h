#pragma once
// SASL for IRC (the IRCv3 "sasl" capability): the PLAIN message, the AUTHENTICATE lines that carry
// a response, and the texts of the SASL numerics.
#include "protocol/irc_message.h"

#include <string>
#include <vector>

enum class TSaslMechanism { None = 0, Plain = 1, External = 2 };

// "PLAIN" or "EXTERNAL"; empty for None.
std::string SaslMechanismName(TSaslMechanism mechanism);

// The PLAIN message (RFC 4616): authzid NUL authcid NUL password.
std::string SaslPlainMessage(const std::string& authzid, const std::string& authcid,
                             const std::string& password);

// The AUTHENTICATE lines of one response: the message in Base64, in pieces of 400 bytes; when the
// last piece is exactly 400 bytes long (or the message is empty) a final "AUTHENTICATE +" follows.
//   "" -> {"AUTHENTICATE +"}; 300 Base64 bytes -> one line; 800 -> two lines and "AUTHENTICATE +".
std::vector<std::string> AuthenticateLines(const std::string& message);

// Whether a "sasl=" value from CAP LS 302 (a comma list, empty when the server names none) allows
// the mechanism: "PLAIN,EXTERNAL" allows both, "" allows any.
bool SaslMechanismOffered(const std::string& offered, TSaslMechanism mechanism);

// The server window's text for a SASL numeric (900 to 908), without colour; empty for other codes.
//   ":s 900 ann ann!a@h ann :You are now logged in as ann" -> "SASL: logged in as ann"
std::string SaslNumericText(const TIrcMessage& msg);
