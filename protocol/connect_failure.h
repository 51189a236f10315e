#pragma once
// Why a connect failed, in one line for the server window, from the connection's error text.
#include <string>

enum class TConnectFailure { Refused, HostNotFound, TimedOut, Certificate, Tls, Other };

// The kind of a failure from TServerConnection::LastError(); tls: the attempt used TLS.
//   "Connection refused" -> Refused; "cannot resolve irc.x" -> HostNotFound;
//   "connect timed out" -> TimedOut; "self-signed certificate" (tls) -> Certificate.
TConnectFailure ClassifyConnectError(const std::string& error, bool tls);

// "Connection to irc.x:6697 failed: the TLS certificate was rejected (certificate has expired)".
// Empty when error is empty (a failure that has already said why, such as the proxy's).
std::string ConnectFailureText(const std::string& error, bool tls, const std::string& host, int port);
