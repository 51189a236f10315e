/*
 * Put and Run hand one buffer back and forth under m_mutex: Put swaps a filled piece in and sets
 * m_pending, Run writes it and clears the flag. Both sides wait on m_changed, each with its own
 * condition. A failed write sets m_failed for good, and later pieces are refused.
 */
#include "transfer/file_writer.h"

#include <cerrno>
#include <unistd.h>

TFileWriter::TFileWriter(int fd, int64_t at, size_t capacity, std::atomic<int64_t>& written)
    : m_fd(fd), m_at(at), m_written(written), m_piece(capacity) {
    m_thread = std::thread([this] { Run(); });
}

TFileWriter::~TFileWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

bool TFileWriter::Put(std::vector<char>& buffer, size_t length) {
    if (length == 0)
        return !m_failed;
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_pending; });
        if (m_failed)
            return false;
        m_piece.swap(buffer);
        m_pieceLength = length;
        m_pending = true;
    }
    m_changed.notify_all();
    return true;
}

bool TFileWriter::Drain() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return !m_pending; });
    return !m_failed;
}

void TFileWriter::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_pending || m_quit; });
        // Testing m_pending rather than m_quit lets a piece handed over just before destruction
        // still be written.
        if (!m_pending)
            return; // quit with nothing left to write
        const char* data = m_piece.data();
        const size_t length = m_pieceLength;
        const int64_t at = m_at;
        // Unlocked during the write; m_piece stays untouched because Put waits until m_pending
        // clears.
        lock.unlock();
        bool ok = true;
        // A short write continues where it stopped: 1000 of 4096 bytes leaves 3096 for at + 1000.
        for (size_t done = 0; done < length;) {
            const ssize_t w = ::pwrite(m_fd, data + done, length - done, at + static_cast<int64_t>(done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += static_cast<size_t>(w);
        }
        lock.lock();
        if (ok) {
            m_at += static_cast<int64_t>(length);
            // A file position, not a count: 500 bytes written from 1000 store 1500.
            m_written.store(m_at);
        } else {
            m_failed = true;
        }
        m_pending = false;
        m_changed.notify_all();
    }
}
