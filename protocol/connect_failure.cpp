/*
 * Sorts a connect error by words found in its text and builds the line shown to the user.
 * ConnectFailureText passes the text to ClassifyConnectError and picks a wording by the result;
 * for certificate, TLS and unsorted failures the original error is kept in the line.
 */
#include "protocol/connect_failure.h"

#include "text/text_util.h"

namespace {

bool Has(const std::string& upperText, const char* upperPart) {
    return upperText.find(upperPart) != std::string::npos;
}

} // namespace

TConnectFailure ClassifyConnectError(const std::string& error, bool tls) {
    const std::string e = UpperCase(error);
    // The words are looked for in capitals in the upper-cased text, and the first match wins.
    if (Has(e, "CANNOT RESOLVE"))
        return TConnectFailure::HostNotFound;
    if (Has(e, "REFUSED"))
        return TConnectFailure::Refused;
    if (Has(e, "TIMED OUT"))
        return TConnectFailure::TimedOut;
    if (!tls)
        return TConnectFailure::Other;
    // The verification results of OpenSSL name the certificate or the name it does not match.
    if (Has(e, "CERTIFICATE") || Has(e, "MISMATCH") || Has(e, "ISSUER"))
        return TConnectFailure::Certificate;
    // These words are tested after the certificate ones, since "SSL: certificate verify failed"
    // holds both and must count as Certificate.
    if (Has(e, "ERROR:") || Has(e, "SSL") || Has(e, "TLS"))
        return TConnectFailure::Tls;
    return TConnectFailure::Other;
}

std::string ConnectFailureText(const std::string& error, bool tls, const std::string& host, int port) {
    if (error.empty())
        return {};
    const std::string where = host + ":" + std::to_string(port);
    const std::string head = "Connection to " + where + " failed: ";
    switch (ClassifyConnectError(error, tls)) {
    case TConnectFailure::Refused:
        return head + "refused (no server listens on that port)";
    case TConnectFailure::HostNotFound:
        return head + "host " + host + " not found";
    case TConnectFailure::TimedOut:
        return head + "timed out";
    case TConnectFailure::Certificate:
        return head + "the TLS certificate was rejected (" + error + ")";
    case TConnectFailure::Tls:
        return head + "TLS handshake failed (" + error + ")";
    case TConnectFailure::Other:
        break;
    }
    return head + error;
}
