#pragma once
// TSendFileDialog "Send File": the widget over TSendWindow. It holds no state of its own: every edit goes
// to the model at once and the model's changes are shown back.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TClient;
class TSendWindow;

class TSendFileDialog : public QDialog {
    Q_OBJECT
public:
    TSendFileDialog(TSendWindow& model, TClient& client, QWidget* parent);
    ~TSendFileDialog() override;

    QLineEdit* FileEdit() const { return m_file; }
    QLineEdit* NickEdit() const { return m_nick; }
    QLineEdit* PortEdit() const { return m_port; }
    QComboBox* PacketBox() const { return m_packet; }
    QComboBox* InterfaceBox() const { return m_interface; }
    QPushButton* SendButton() const { return m_send; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* BrowseButton() const { return m_browse; }
    QProgressBar* ProgressBar() const { return m_progress; }
    QLabel* StatusLabel() const { return m_status; }

public slots:
    void reject() override; // Esc

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Refresh();
    void BrowseClick();

    TSendWindow* m_model;
    QLineEdit* m_file;
    QPushButton* m_browse;
    QLineEdit* m_nick;
    QLineEdit* m_port;
    QComboBox* m_packet;
    QComboBox* m_interface;
    QProgressBar* m_progress;
    QLabel* m_status;
    QPushButton* m_send;
    QPushButton* m_cancel;
};
