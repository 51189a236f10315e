#pragma once
// TForm2 "Command processor": asks for the arguments of the command of row CommandIndex.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TClient;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    TForm2(TClient& client, QWidget* parent = nullptr);

    QLineEdit* Edit1() const { return m_edit; }
    void BitBtn1Click();

private:
    void FormCreate();

    TClient& m_client;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Shows the dialog for CommandIndex and, on OK, runs the filled template as a command line.
void OpenCommandDialog(TClient& client, QWidget* parent);
