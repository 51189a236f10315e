#pragma once
// Where passwords live: the desktop's keyring (Secret Service through QtKeychain) or, for tests,
// memory. A store answers for one entry name at a time; it never falls back to a plain file.
#include <QString>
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
};

// The desktop keyring. Each call waits (running a local event loop) until the keyring answers or
// timeoutMs passes; a missing or locked Secret Service answers Unavailable.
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
