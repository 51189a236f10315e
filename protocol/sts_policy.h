#pragma once
// Strict Transport Security for IRC (the IRCv3 "sts" capability): the value a server offers, and
// the policies learnt from TLS connections, kept in a small file so that they hold across restarts.
#include <QString>

#include <map>
#include <string>

// "port=6697,duration=300" -> Port 6697, Duration 300. Keys the rules do not know are skipped; a
// port outside 1..65535 or a duration that is not a decimal number counts as absent.
struct TStsOffer {
    int Port = 0;
    bool HasDuration = false;
    long long Duration = 0;
};
TStsOffer ParseStsValue(const std::string& value);

// One policy per host name (compared without regard to case): TLS on Port until Expires (seconds
// since the epoch). The file holds one "host port expires" line per policy; lines it cannot read are
// dropped. Every change is written at once.
class TStsPolicies {
public:
    explicit TStsPolicies(QString file = {});

    // The file to read and write; reads it. Empty: policies live in memory only.
    void SetFile(const QString& file);
    // The TLS port of the policy for host that holds at `now`, or 0.
    int Lookup(const std::string& host, long long now) const;
    // A TLS connection's duration: the policy is (re)set to hold `duration` seconds from now;
    // 0 removes it.
    void Store(const std::string& host, int port, long long duration, long long now);

private:
    struct TPolicy {
        int Port = 0;
        long long Expires = 0;
    };
    void Load();
    void Save() const;

    QString m_file;
    std::map<std::string, TPolicy> m_policies;
};

// The file of the policies in the data directory.
QString StsPolicyFile();
