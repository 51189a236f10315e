#pragma once
// Where passwords live: the desktop's keyring (Secret Service through QtKeychain) or, for tests,
// memory. A store answers for one entry name at a time; it never falls back to a plain file.
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>

enum class TKeyringStatus { Ok, NotFound, Unavailable };

class IPasswordStore {
public:
    virtual ~IPasswordStore() = default;
    virtual TKeyringStatus Read(const QString& entry, std::string& secret) = 0;
    virtual TKeyringStatus Write(const QString& entry, const std::string& secret) = 0;
    // Removing an entry that does not exist is Ok.
    virtual TKeyringStatus Remove(const QString& entry) = 0;
    // Asks without waiting; `done` runs exactly once, from the event loop or (stores that answer
    // at once) before this returns. This default answers through Read.
    virtual void ReadLater(const QString& entry, std::function<void(TKeyringStatus, std::string)> done) {
        std::string secret;
        TKeyringStatus st = Read(entry, secret);
        done(st, std::move(secret));
    }
};

// The desktop keyring. Read/Write/Remove wait (running a local event loop) until the keyring
// answers or timeoutMs passes; ReadLater never waits and gives up after timeoutMs. A missing or
// locked Secret Service answers Unavailable. Every job lives on the heap until its own answer comes,
// however late: a reply after the time limit lands in a live job and is dropped.
std::unique_ptr<IPasswordStore> MakeKeyringStore(int timeoutMs = 10000);

// Entries in memory; available unless told otherwise. Used by tests.
class TMemoryPasswordStore : public IPasswordStore {
public:
    bool available = true;
    std::map<QString, std::string> entries;

    TKeyringStatus Read(const QString& entry, std::string& secret) override;
    TKeyringStatus Write(const QString& entry, const std::string& secret) override;
    TKeyringStatus Remove(const QString& entry) override;
};
