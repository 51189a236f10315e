#pragma once
// The send loop of the multi-line sender: hands the editor's lines one by one to the command
// processor with a pause between two lines. The pauses run on a timer, so the window stays usable
// (edits, target changes) while lines are being sent; while a plugin is busy a pause is a plain
// wait instead.
#include <QObject>
#include <QTimer>
#include <functional>
#include <string>

class TPacedSender : public QObject {
    Q_OBJECT
public:
    explicit TPacedSender(QObject* parent = nullptr);
    ~TPacedSender() override;

    // Read afresh at every step: the editor may change while lines are being sent.
    std::function<int()> LineCount;
    std::function<std::string(int)> LineAt;
    std::function<int()> Speed;
    std::function<bool()> DisableColors;
    std::function<bool()> PluginBusy;
    std::function<void(const std::string&)> Process;
    std::function<void()> Finished;

    // Starts sending; false when a send is already running or done (a window sends once).
    bool Start();
    bool Sending() const { return m_sending; }
    // The window is going away: no further line is taken.
    void Stop();
    // The pause now running, in milliseconds; 0 when none.
    int PendingPauseMs() const { return m_timer.isActive() ? m_timer.interval() : 0; }
    // Ends the running pause at once (what its timer would do).
    void ResumeNow();

private:
    void Step();

    QTimer m_timer;
    bool m_sending = false;
    bool m_stopped = false;
    int m_count = 0;
    int m_next = 0;
};
