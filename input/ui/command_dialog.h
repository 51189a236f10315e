#pragma once
// TCommandDialog "Command processor": asks for the arguments of the command of row CommandIndex.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TClient;

class TCommandDialog : public QDialog {
    Q_OBJECT
public:
    TCommandDialog(TClient& client, QWidget* parent = nullptr);

    QLineEdit* ArgumentsEdit() const { return m_edit; }
    void OkClick();

private:
    void FormCreate();

    TClient& m_client;
    QLabel* m_description = nullptr;
    QLabel* m_syntax = nullptr;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Shows the dialog for CommandIndex and, on OK, runs the filled template as a command line.
void OpenCommandDialog(TClient& client, QWidget* parent);
