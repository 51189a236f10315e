/*
 * Holds the stateless pieces of a SASL login over IRC: it checks a mechanism against the server's
 * offer, builds the PLAIN message and cuts a message into AUTHENTICATE lines. The output of
 * SaslPlainMessage is raw bytes and fits AuthenticateLines, which does the base64 step. Numeric
 * replies 900 to 908 are turned into display text separately.
 */
#include "protocol/sasl.h"

#include "text/text_util.h"

#include <QByteArray>

namespace {

constexpr size_t kChunk = 400;

// Parameter i of the reply, or empty.
std::string Param(const TIrcMessage& msg, size_t i) {
    return i < msg.ParamList.size() ? msg.ParamList[i] : std::string();
}

} // namespace

std::string SaslMechanismName(TSaslMechanism mechanism) {
    switch (mechanism) {
    case TSaslMechanism::Plain:
        return "PLAIN";
    case TSaslMechanism::External:
        return "EXTERNAL";
    default:
        return {};
    }
}

std::string SaslPlainMessage(const std::string& authzid, const std::string& authcid,
                             const std::string& password) {
    std::string m = authzid;
    // push_back adds a real zero byte; appending the literal "\0" would add nothing.
    m.push_back('\0');
    m += authcid;
    m.push_back('\0');
    m += password;
    return m;
}

std::vector<std::string> AuthenticateLines(const std::string& message) {
    // The explicit size keeps the zero bytes inside a PLAIN message from ending it early.
    const QByteArray raw(message.data(), static_cast<qsizetype>(message.size()));
    const std::string encoded = raw.toBase64().toStdString();
    std::vector<std::string> lines;
    for (size_t at = 0; at < encoded.size(); at += kChunk)
        lines.push_back("AUTHENTICATE " + encoded.substr(at, kChunk));
    // A chunk shorter than 400 marks the end, so a full last chunk needs a closing "+": 800
    // characters give two full lines plus "+", 401 give two lines without it. An empty message is
    // a lone "+".
    if (encoded.empty() || encoded.size() % kChunk == 0)
        lines.push_back("AUTHENTICATE +");
    return lines;
}

bool SaslMechanismOffered(const std::string& offered, TSaslMechanism mechanism) {
    // An empty list names no mechanisms, so it rules none out.
    if (offered.empty())
        return true;
    const std::string wanted = SaslMechanismName(mechanism);
    size_t start = 0;
    while (start <= offered.size()) {
        size_t comma = offered.find(',', start);
        std::string name =
            offered.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (SameText(Trim(name), wanted))
            return true;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return false;
}

std::string SaslNumericText(const TIrcMessage& msg) {
    switch (msg.Numeric) {
    case 900:
        // Parameter 0 is the client's own nick; in 900 the account follows the nick and the mask.
        return "SASL: logged in as " + Param(msg, 2);
    case 901:
        return "SASL: logged out";
    case 902:
        return "SASL login failed: the account is locked or held";
    case 903:
        return "SASL login succeeded";
    case 904:
        return "SASL login failed: the server did not accept the account or password";
    case 905:
        return "SASL login failed: the login message was too long";
    case 906:
        return "SASL login aborted";
    case 907:
        return "SASL: already logged in";
    case 908:
        return "SASL: the server offers the mechanisms " + Param(msg, 1);
    default:
        return {};
    }
}
