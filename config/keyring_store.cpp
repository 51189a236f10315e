#include "config/password_store.h"

#ifdef QUORVEL_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>
#endif

TKeyringStatus TMemoryPasswordStore::Read(const QString& entry, std::string& secret) {
    if (!available)
        return TKeyringStatus::Unavailable;
    auto it = entries.find(entry);
    if (it == entries.end())
        return TKeyringStatus::NotFound;
    secret = it->second;
    return TKeyringStatus::Ok;
}

TKeyringStatus TMemoryPasswordStore::Write(const QString& entry, const std::string& secret) {
    if (!available)
        return TKeyringStatus::Unavailable;
    entries[entry] = secret;
    return TKeyringStatus::Ok;
}

TKeyringStatus TMemoryPasswordStore::Remove(const QString& entry) {
    if (!available)
        return TKeyringStatus::Unavailable;
    entries.erase(entry);
    return TKeyringStatus::Ok;
}

namespace {

#ifdef QUORVEL_HAVE_KEYCHAIN
constexpr const char* kService = "Quorvel";

class TKeyringStore : public IPasswordStore {
public:
    explicit TKeyringStore(int timeoutMs) : m_timeoutMs(timeoutMs) {}

    TKeyringStatus Read(const QString& entry, std::string& secret) override {
        QKeychain::ReadPasswordJob job(kService);
        job.setKey(entry);
        TKeyringStatus st = Run(job);
        if (st == TKeyringStatus::Ok) {
            QByteArray data = job.binaryData();
            secret.assign(data.constData(), static_cast<size_t>(data.size()));
        }
        return st;
    }

    TKeyringStatus Write(const QString& entry, const std::string& secret) override {
        QKeychain::WritePasswordJob job(kService);
        job.setKey(entry);
        job.setBinaryData(QByteArray(secret.data(), static_cast<qsizetype>(secret.size())));
        return Run(job);
    }

    TKeyringStatus Remove(const QString& entry) override {
        QKeychain::DeletePasswordJob job(kService);
        job.setKey(entry);
        TKeyringStatus st = Run(job);
        return st == TKeyringStatus::NotFound ? TKeyringStatus::Ok : st;
    }

private:
    // Jobs answer through signals; the settings are read and written synchronously, so wait here.
    TKeyringStatus Run(QKeychain::Job& job) {
        job.setAutoDelete(false);
        // Never the library's plain-text fallback: no keyring means no stored password.
        job.setInsecureFallback(false);
        bool done = false;
        QEventLoop loop;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
            done = true;
            loop.quit();
        });
        QTimer::singleShot(m_timeoutMs, &loop, &QEventLoop::quit);
        job.start();
        if (!done)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!done)
            return TKeyringStatus::Unavailable;
        switch (job.error()) {
        case QKeychain::NoError:
            return TKeyringStatus::Ok;
        case QKeychain::EntryNotFound:
            return TKeyringStatus::NotFound;
        default:
            return TKeyringStatus::Unavailable;
        }
    }

    int m_timeoutMs;
};
#endif

// Built without QtKeychain: no keyring ever answers.
class TNoKeyringStore : public IPasswordStore {
public:
    TKeyringStatus Read(const QString&, std::string&) override { return TKeyringStatus::Unavailable; }
    TKeyringStatus Write(const QString&, const std::string&) override { return TKeyringStatus::Unavailable; }
    TKeyringStatus Remove(const QString&) override { return TKeyringStatus::Unavailable; }
};

} // namespace

std::unique_ptr<IPasswordStore> MakeKeyringStore(int timeoutMs) {
#ifdef QUORVEL_HAVE_KEYCHAIN
    return std::make_unique<TKeyringStore>(timeoutMs);
#else
    (void)timeoutMs;
    return std::make_unique<TNoKeyringStore>();
#endif
}
