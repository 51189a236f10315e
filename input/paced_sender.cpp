/*
 * Start reads the line count once and runs the first Step itself. After that the single-shot timer
 * or ResumeNow enters Step again until that count is reached, and then Finished runs. Nothing
 * resets m_sending or m_stopped, so an object sends once and a stop is final.
 */
#include "input/paced_sender.h"

#include "input/multiline_text.h"

#include <QPointer>
#include <QThread>

TPacedSender::TPacedSender(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TPacedSender::Step);
}

TPacedSender::~TPacedSender() {
    m_stopped = true;
}

bool TPacedSender::Start() {
    if (m_sending)
        return false;
    m_sending = true;
    m_count = LineCount ? LineCount() : 0;
    m_next = 0;
    Step();
    return true;
}

void TPacedSender::Stop() {
    m_stopped = true;
    m_timer.stop();
}

void TPacedSender::ResumeNow() {
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    Step();
}

void TPacedSender::Step() {
    // A line may end the window (a quit processes events); the sender must notice it is gone.
    QPointer<TPacedSender> self(this);
    while (m_next < m_count && !m_stopped) {
        // Advanced before the hand-over, so a line that throws is not tried again.
        const int i = m_next++;
        // A line removed meanwhile, or a failing hand-over, costs that line only.
        try {
            if (LineAt && i < (LineCount ? LineCount() : 0)) {
                std::string line = LineAt(i);
                if (DisableColors && DisableColors())
                    line = StripControlCodes(line);
                if (Process)
                    Process(line);
            }
        } catch (...) {
        }
        // self is tested first: once a callback has deleted the sender, m_stopped may no longer be
        // read.
        if (!self || m_stopped)
            return;
        // No pause follows the last line: with 3 lines, i = 2 fails 2 < 2.
        if (i < (LineCount ? LineCount() : 0) - 1) {
            const int pause = SendPauseMs(Speed ? Speed() : 10);
            if (pause <= 0)
                continue;
            if (PluginBusy && PluginBusy()) {
                QThread::msleep(static_cast<unsigned long>(pause));
                continue;
            }
            m_timer.start(pause);
            return;
        }
    }
    if (m_stopped)
        return;
    if (Finished)
        Finished();
}
