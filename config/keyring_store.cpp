/*
 * Stores secrets by entry name, either in memory or in the system keyring through QtKeychain.
 * MakeKeyringStore picks the keyring class at build time, so callers deal only with the interface
 * and its status values. Each keyring operation starts a job: Read, Write and Remove block in Wait
 * until the answer or the time limit, whereas ReadLater returns at once and needs the caller's
 * event loop to deliver its callback.
 */
#include "config/password_store.h"

#ifdef QUORVEL_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>

#include <optional>
#include <utility>

#include <QEventLoop>
#include <QTimer>
#endif

// The `available` flag is tested before the map, so switching it off makes even a stored entry
// report Unavailable while the entries stay. `secret` is assigned only on Ok.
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
        auto* job = new QKeychain::ReadPasswordJob(kService);
        job->setKey(entry);
        // The reference to the caller's `secret` stays valid because the lambda runs only inside
        // Wait. On NotFound or a timeout it does not run, and `secret` keeps its old content.
        return Wait(job, [&secret, job] {
            QByteArray data = job->binaryData();
            secret.assign(data.constData(), static_cast<size_t>(data.size()));
        });
    }

    TKeyringStatus Write(const QString& entry, const std::string& secret) override {
        auto* job = new QKeychain::WritePasswordJob(kService);
        job->setKey(entry);
        job->setBinaryData(QByteArray(secret.data(), static_cast<qsizetype>(secret.size())));
        return Wait(job, {});
    }

    TKeyringStatus Remove(const QString& entry) override {
        auto* job = new QKeychain::DeletePasswordJob(kService);
        job->setKey(entry);
        TKeyringStatus st = Wait(job, {});
        // An entry that was already absent counts as removed, as in the memory store, where
        // erasing a missing key gives Ok.
        return st == TKeyringStatus::NotFound ? TKeyringStatus::Ok : st;
    }

    void ReadLater(const QString& entry, std::function<void(TKeyringStatus, std::string)> done) override {
        auto* job = new QKeychain::ReadPasswordJob(kService);
        job->setKey(entry);
        Prepare(*job);
        // The first of answer and time limit decides; the job stays alive for a later answer.
        auto answer = std::make_shared<std::function<void(TKeyringStatus, std::string)>>(std::move(done));
        QObject::connect(job, &QKeychain::Job::finished, job, [answer, job] {
            // The stored function is emptied before the call, so whichever handler comes second
            // finds nothing to call and `done` runs at most once.
            if (auto f = std::exchange(*answer, nullptr)) {
                QByteArray data = job->binaryData();
                f(Status(*job), std::string(data.constData(), static_cast<size_t>(data.size())));
            }
        });
        QTimer::singleShot(m_timeoutMs, job, [answer] {
            if (auto f = std::exchange(*answer, nullptr))
                f(TKeyringStatus::Unavailable, {});
        });
        job->start();
    }

private:
    static void Prepare(QKeychain::Job& job) {
        // The job deletes itself once its answer came, even after we stopped waiting for it.
        job.setAutoDelete(true);
        // Never the library's plain-text fallback: no keyring means no stored password.
        job.setInsecureFallback(false);
    }

    static TKeyringStatus Status(const QKeychain::Job& job) {
        switch (job.error()) {
        case QKeychain::NoError:
            return TKeyringStatus::Ok;
        case QKeychain::EntryNotFound:
            return TKeyringStatus::NotFound;
        // Every other error ends up here, so callers cannot tell a refusal from a missing keyring.
        default:
            return TKeyringStatus::Unavailable;
        }
    }

    // The settings are written synchronously at exit, so wait here, but never longer than the
    // limit; `onOk` reads the job's data while it still exists.
    TKeyringStatus Wait(QKeychain::Job* job, const std::function<void()>& onOk) {
        Prepare(*job);
        // Stays empty until the job answers, which is how a timeout is told from an answer once
        // the loop has ended.
        std::optional<TKeyringStatus> result;
        QEventLoop loop;
        // Tied to the loop: once we return, a late answer reaches nothing of ours.
        QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
            result = Status(*job);
            if (*result == TKeyringStatus::Ok && onOk)
                onOk();
            loop.quit();
        });
        QTimer::singleShot(m_timeoutMs, &loop, &QEventLoop::quit);
        job->start();
        // If the job finishes inside start(), quit() has hit a loop that is not running yet and
        // has no effect, so exec() would wait out the whole time limit. User input stays queued
        // during the wait, but other events are handled, so unrelated code can run in the middle
        // of this call.
        if (!result)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        // No answer in time gives Unavailable. The job is not cancelled, so a write or removal may
        // still take effect later.
        return result.value_or(TKeyringStatus::Unavailable);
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
