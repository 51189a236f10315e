#pragma once
// TFileWriter: writes the pieces of a file, in order, at their positions on a thread of its own,
// so the thread that receives them does not wait for the disk. One piece is written while the next
// one is filled; Put waits only while the piece before is still being written.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class TFileWriter {
public:
    // Pieces go to fd from position `at` on, in buffers of `capacity` bytes; `written` follows what
    // has reached the file.
    TFileWriter(int fd, int64_t at, size_t capacity, std::atomic<int64_t>& written);
    // Writes what was handed over, then ends.
    ~TFileWriter();
    TFileWriter(const TFileWriter&) = delete;
    TFileWriter& operator=(const TFileWriter&) = delete;

    // Hands over buffer[0, length); buffer is exchanged for another one of the same capacity.
    // False once a write has failed (nothing more is written then).
    bool Put(std::vector<char>& buffer, size_t length);
    // Waits until everything handed over is in the file; false when a write failed.
    bool Drain();
    bool Failed() const { return m_failed; }

private:
    void Run();

    int m_fd;
    int64_t m_at;
    std::atomic<int64_t>& m_written;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<char> m_piece;
    size_t m_pieceLength = 0;
    bool m_pending = false;
    bool m_quit = false;
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};
