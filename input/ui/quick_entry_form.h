#pragma once
// TQuickEntryDialog, the quick entry at the mouse: a server address (QuickEditMode 0) or a target name (1).
#include <QDialog>

class QLineEdit;
class TClient;

class TQuickEntryDialog : public QDialog {
    Q_OBJECT
public:
    TQuickEntryDialog(TClient& client, int mode, QWidget* parent = nullptr);
    QLineEdit* Edit() const { return m_edit; }
    // Enter in the field.
    void Apply();

private:
    TClient& m_client;
    int m_mode;
    QLineEdit* m_edit = nullptr;
};

// Opens the quick entry for QuickEditMode at the mouse and runs what it asks for.
void OpenQuickEntry(TClient& client, QWidget* parent);
