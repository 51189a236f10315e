/*
 * Turns a server's offer text into a port and duration, and keeps a table of TLS ports with expiry
 * times that is mirrored in a text file. Setting the file replaces the table with what can be read
 * from it; a store changes the table, then rewrites the whole file. Callers pass in the current
 * time, and lookups and stores normalise the host alike, so both reach the same key.
 */
#include "protocol/sts_policy.h"

#include "config/home_dir.h"
#include "text/text_util.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <sstream>

namespace {

// Longest duration taken from a server: about a hundred years keeps the sum with now in range.
constexpr long long kMaxDuration = 100LL * 365 * 24 * 3600;

// Eighteen digits always fit in 64 bits, so the loop cannot overflow; a longer number is refused,
// not clamped.
bool DecimalNumber(const std::string& s, long long& value) {
    if (s.empty() || s.size() > 18)
        return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

std::string HostKey(const std::string& host) {
    return LowerCase(Trim(host));
}

} // namespace

TStsOffer ParseStsValue(const std::string& value) {
    TStsOffer offer;
    size_t start = 0;
    // The <= admits an empty last item, as in "port=6697,", where start equals the size and substr
    // still accepts it. If a key repeats, the last valid value wins.
    while (start <= value.size()) {
        size_t comma = value.find(',', start);
        std::string item =
            value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        size_t eq = item.find('=');
        std::string key = LowerCase(item.substr(0, eq));
        std::string v = eq == std::string::npos ? std::string() : item.substr(eq + 1);
        long long n = 0;
        if (key == "port" && DecimalNumber(v, n) && n >= 1 && n <= 65535) {
            offer.Port = static_cast<int>(n);
        } else if (key == "duration" && DecimalNumber(v, n)) {
            offer.HasDuration = true;
            offer.Duration = std::min(n, kMaxDuration);
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return offer;
}

TStsPolicies::TStsPolicies(QString file) {
    SetFile(file);
}

void TStsPolicies::SetFile(const QString& file) {
    m_file = file;
    Load();
}

int TStsPolicies::Lookup(const std::string& host, long long now) const {
    auto it = m_policies.find(HostKey(host));
    // A policy expiring at 1000 no longer holds when now is 1000; it is ignored here but stays in
    // the table.
    if (it == m_policies.end() || it->second.Expires <= now)
        return 0;
    return it->second.Port;
}

void TStsPolicies::Store(const std::string& host, int port, long long duration, long long now) {
    const std::string key = HostKey(host);
    // A space in the key would give the saved line four fields, which Load skips.
    if (key.empty() || key.find(' ') != std::string::npos)
        return;
    // An out-of-range port also removes the host's policy.
    if (duration <= 0 || port < 1 || port > 65535)
        m_policies.erase(key);
    else
        m_policies[key] = {port, now + std::min(duration, kMaxDuration)};
    Save();
}

void TStsPolicies::Load() {
    m_policies.clear();
    if (m_file.isEmpty())
        return;
    QFile f(m_file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // A policy file is a few lines; a huge one is not ours.
    const QByteArray data = f.read(1 << 20);
    std::istringstream in(data.toStdString());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string host, port, expires, extra;
        long long p = 0, e = 0;
        if (!(fields >> host >> port >> expires) || (fields >> extra))
            continue;
        if (!DecimalNumber(port, p) || p < 1 || p > 65535 || !DecimalNumber(expires, e))
            continue;
        m_policies[HostKey(host)] = {static_cast<int>(p), e};
    }
}

void TStsPolicies::Save() const {
    if (m_file.isEmpty())
        return;
    // The old file stays until commit replaces it, so an interrupted write cannot leave half a
    // table.
    QSaveFile f(m_file);
    if (!f.open(QIODevice::WriteOnly))
        return;
    std::string text;
    for (const auto& [host, policy] : m_policies)
        text += host + " " + std::to_string(policy.Port) + " " + std::to_string(policy.Expires) + "\n";
    f.write(text.data(), static_cast<qint64>(text.size()));
    f.commit();
}

QString StsPolicyFile() {
    return QDir(DataDirectory()).filePath("sts_policies.txt");
}
