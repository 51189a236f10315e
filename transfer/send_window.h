#pragma once
// The send window TSendFileDialog as logic: its fields, the "..." / Send / Cancel actions, the speed timer
// and the close rule. The widget (transfer/ui) mirrors it and forwards what the user does.
#include "transfer/dcc_server.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class ITransferNeeds;
class TLanguageTexts;
class TTransfers;
struct TSettings;

class TSendWindow : public QObject {
    Q_OBJECT
public:
    TSendWindow(ITransferNeeds& needs, TSettings& settings, const TLanguageTexts& language,
                TTransfers& transfers);
    ~TSendWindow() override;

    // Controls, as the widget shows them.
    QString File;
    std::string Nick;
    std::string Port;
    int PacketIndex = 2;
    std::vector<std::string> Interfaces;
    int InterfaceIndex = -1;
    int Progress = 0;
    std::string Status;
    bool ControlsEnabled = true;

    // Transfer state.
    std::atomic<int64_t> BytesSent{0};
    int BlockSize = 2048;
    bool CloseAllowed = false;
    int64_t BytesPerSecond = 0;
    QDateTime ConnectedAt;

    // "...": a file was chosen in the dialog.
    void ChooseFile(const QString& path);
    // Choosing another interface stores it at once.
    void SelectInterface(int index);
    // "Send" as the user presses it.
    void SendClicked();
    // [X] or Esc (cancel false) and "Cancel" (cancel true).
    void Close(bool cancel);

    // Send's steps; AcceptResume runs them with the resume position set.
    void Send();
    void ResetSend();
    void SpeedTick();
    int ListeningPort() const { return m_server.BoundPort(); }
    int RefusedConnections() const { return m_server.Refused; }
    bool Listening() const { return m_server.Listening(); }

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
    void ShowProgress();
    std::string Text(int index, const std::string& builtin) const;

    ITransferNeeds& m_needs;
    TSettings& m_settings;
    const TLanguageTexts& m_language;
    TTransfers& m_transfers;
    TDccServer m_server;
    QTimer m_speedTimer;
};
