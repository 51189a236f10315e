#include "protocol/reader_thread.h"

#include "protocol/server_connection.h"

#include <QMetaObject>
#include <QPointer>

namespace {

// Lines of a busy channel arrive one at a time, and each hand-off wakes the main thread and waits
// for it. After a small read the reader waits this long and takes what came meanwhile, so many
// lines share one hand-off; the delay is far below anything the eye or a lag figure notices.
constexpr int kGatherMs = 2;
// A read this large already carries many lines: handed on at once.
constexpr size_t kSmallRead = 16384;

} // namespace

TServerReader::TServerReader(std::shared_ptr<TSocketChannel> channel,
                             const std::atomic<bool>& socksNegotiating, QObject* receiver,
                             std::function<void(const std::string&)> deliver, std::function<void()> closed)
    : m_channel(std::move(channel)), m_socksNegotiating(socksNegotiating), m_receiver(receiver),
      m_deliver(std::move(deliver)), m_closed(std::move(closed)) {}

TServerReader::~TServerReader() {
    Stop();
    wait();
}

void TServerReader::Stop() {
    m_stop.store(true);
    if (m_channel)
        m_channel->Shutdown();
}

void TServerReader::SyncLines(std::vector<std::string>& lines) {
    // Runs on the main thread; the reader waits until it returns.
    QMetaObject::invokeMethod(
        m_receiver,
        [this, &lines] {
            for (const std::string& line : lines) {
                if (m_stop.load())
                    return;
                try {
                    m_deliver(line);
                } catch (...) {
                    // A failure while handling one line drops that line only.
                }
            }
        },
        Qt::BlockingQueuedConnection);
}

void TServerReader::run() {
    TLineSplitter splitter;
    std::vector<std::string> lines;
    std::string buf;
    while (!m_stop.load()) {
        if (m_channel->IsShut())
            break;
        if (m_socksNegotiating.load()) {
            // The proxy exchange has not succeeded: nothing is read until the user disconnects.
            m_channel->WaitWake(1000);
            continue;
        }
        buf.clear();
        auto r = m_channel->Read(buf, -1);
        if (r == TSocketChannel::TReadResult::Data) {
            // The end of the connection met while gathering is handled after the lines before it.
            auto after = TSocketChannel::TReadResult::Data;
            if (buf.size() < kSmallRead) {
                m_channel->WaitWake(kGatherMs);
                if (!m_stop.load() && !m_channel->IsShut()) {
                    const auto more = m_channel->Read(buf, 0);
                    if (more == TSocketChannel::TReadResult::Closed ||
                        more == TSocketChannel::TReadResult::Error)
                        after = more;
                }
            }
            lines.clear();
            splitter.Feed(buf.data(), buf.size(), lines);
            std::erase_if(lines, [](const std::string& l) { return l.empty(); });
            if (!lines.empty() && !m_stop.load()) {
                FLine = lines.back();
                SyncLines(lines);
            }
            if (after == TSocketChannel::TReadResult::Data)
                continue;
            r = after;
        }
        if (r == TSocketChannel::TReadResult::Woken || m_stop.load())
            break;
        // Closed, reset or failed under the reader: the main thread handles the disconnection.
        if (r == TSocketChannel::TReadResult::Closed || r == TSocketChannel::TReadResult::Error) {
            if (!m_stop.load()) {
                auto closed = m_closed;
                auto* self = this;
                QMetaObject::invokeMethod(
                    m_receiver,
                    [self, closed] {
                        if (!self->Stopped() && closed)
                            closed();
                    },
                    Qt::BlockingQueuedConnection);
            }
            break;
        }
    }
}
