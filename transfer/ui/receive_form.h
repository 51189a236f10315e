/*
 * Declares the receive dialog, which builds its own widgets and reads what it shows from the
 * model; the public accessors give out the child widgets, which the dialog owns as their Qt
 * parent.
 */
#pragma once
// TReceiveFileDialog "Receive file": the widget over TReceiveWindow.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class TClient;
class TReceiveWindow;

class TReceiveFileDialog : public QDialog {
    Q_OBJECT
public:
    TReceiveFileDialog(TReceiveWindow& model, TClient& client, QWidget* parent);
    ~TReceiveFileDialog() override;

    QLabel* SenderLabel() const { return m_sender; }
    QLabel* FileLabel() const { return m_file; }
    QLabel* SizeLabel() const { return m_size; }
    QLabel* StatusLabel() const { return m_status; }
    QProgressBar* ProgressBar() const { return m_progress; }
    QPushButton* CancelButton() const { return m_cancel; }

public slots:
    void reject() override; // Esc

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Refresh();

    // Not owned. Null once the model has closed, so each use outside the constructor tests it
    // first.
    TReceiveWindow* m_model;
    QString m_senderCaption, m_fileCaption, m_sizeCaption;
    QLabel* m_sender;
    QLabel* m_file;
    QLabel* m_size;
    QProgressBar* m_progress;
    QLabel* m_status;
    QPushButton* m_cancel;
};
