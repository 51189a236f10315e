#pragma once
// The receive window TReceiveFileDialog as logic: choosing the local file (home directory with AutoGet, else
// the save dialog and its questions), the resume request, the connection to the sender, writing
// and acknowledging what arrives, the speed timer and the close rule.
#include "transfer/dcc_format.h"

#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

class ITransferNeeds;
class TLanguageTexts;
class TTransfers;
class TDccReader;
struct TSettings;

class TReceiveWindow : public QObject {
    Q_OBJECT
public:
    TReceiveWindow(ITransferNeeds& needs, const TSettings& settings, const TLanguageTexts& language,
                   TTransfers& transfers, const TDccOfferFields& offer);
    ~TReceiveWindow() override;

    // Labels, as the widget shows them.
    std::string SenderLabel, FileLabel, SizeLabel, Status;
    int Progress = 0;

    QString ReceivePath;
    int64_t OfferedSize = 0;
    int64_t BytesReceived = 0;
    int64_t BytesPerSecond = 0;
    QDateTime OpenedAt;
    bool CloseAllowed = false;
    // A resume request went out and the acceptance is awaited; the position asked for.
    bool WaitingForAccept = false;
    int64_t RequestedPosition = 0;
    // The connection to the sender is open.
    bool Receiving() const { return m_fd >= 0; }

    // Chooses the local file (save dialog and its questions unless AutoGet) and fills the labels;
    // false when the window gives up. Start() then receives or asks to resume, with the window shown.
    bool Choose();
    void Start();
    void StartReceive();
    // After a valid acceptance at `position` (DccAcceptPosition) from `nick` for `port`.
    void ResumeReceive(int64_t position, const std::string& nick, int port);
    void StopReceive();
    void SpeedTick();
    // [X] or Esc (cancel false) and "Cancel" (cancel true).
    void Close(bool cancel);

    const TDccOfferFields& Offer() const { return m_offer; }

    // Widget hooks.
    std::function<void()> OnChanged;
    std::function<void(bool)> OnVisible;
    std::function<void()> OnClosed;
    void Changed() {
        if (OnChanged)
            OnChanged();
    }
    // Tells the widget the model is going away and forgets it.
    void DetachView() {
        auto closed = std::move(OnClosed);
        OnClosed = nullptr;
        OnChanged = nullptr;
        OnVisible = nullptr;
        if (closed)
            closed();
    }

private:
    bool Connect();
    void FillLabels();
    void RequestResume(const std::string& name, int64_t localSize);
    void PeerGone();
    // The reader thread writes and acknowledges; the window follows its count.
    void StartReader();
    void ReceivedUpTo(int64_t received, bool failed);
    void ShowReceived();
    bool FinishIfComplete();
    // One line in the server window; a failure is reported once.
    void Report(const std::string& line);
    void ReportFailure(const std::string& reason);
    std::string FileShown() const;
    std::string Text(int index, const std::string& builtin) const;

    ITransferNeeds& m_needs;
    const TSettings& m_settings;
    const TLanguageTexts& m_language;
    TTransfers& m_transfers;
    TDccOfferFields m_offer;
    int m_fd = -1;
    QFile m_file;
    std::unique_ptr<TDccReader> m_reader;
    QTimer m_speedTimer;
    // The file must not exist yet when the data begins (AutoGet chose a free name unasked).
    bool m_mustCreate = false;
    enum class TNext { None, Receive, Resume } m_next = TNext::None;
    std::string m_resumeName;
    int64_t m_resumeFrom = 0;
    bool m_reported = false;
};

// directory/name when nothing of that name exists, else the first free "name (n).ext" there (n up
// to 999); empty when none is free.
QString FreeFileName(const QString& directory, const QString& name);
