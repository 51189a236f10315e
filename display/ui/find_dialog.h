#pragma once
// The find dialog over the active output view ("Find Text", Ctrl+F; "Find Next", F3), and the
// "Toolbar" item of the View menu.
#include <QDialog>
#include <QKeySequence>
#include <QList>
#include <string>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class TClient;
class TMainFrame;
class TRichOutputView;

// Modeless, downward only: a text, "Match case", "Whole word", "Find Next" and "Cancel", and a line
// that says when a search found nothing (more).
class TFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget* parent = nullptr);
    QLineEdit* TextEdit() const { return m_text; }
    QCheckBox* MatchCase() const { return m_matchCase; }
    QCheckBox* WholeWord() const { return m_wholeWord; }
    // The line under the options: why the last search selected nothing (empty after a match).
    QLabel* Status() const { return m_status; }
    void SetStatus(const QString& text);

signals:
    void FindRequested();
    void Closed();

protected:
    void hideEvent(QHideEvent* e) override;

private:
    QLineEdit* m_text = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QCheckBox* m_wholeWord = nullptr;
    QLabel* m_status = nullptr;
};

class TOutputFind : public QObject {
    Q_OBJECT
public:
    TOutputFind(TClient& client, QWidget* window);

    TFindDialog* Dialog() const { return m_dialog; }
    // "Find Text": shows the dialog.
    void FindText1Click();
    // "Find" in the dialog: takes its text and options and searches.
    void FindFromDialog();
    // "Find Next": searches again with the stored text, when there is one.
    void FindNext1Click();

    std::string FindTextValue;
    bool FindMatchCase = false;
    bool FindWholeWord = false;

private:
    TRichOutputView* ActiveView() const;
    void Search();
    void DialogShown(bool shown);

    TClient& m_client;
    QWidget* m_window;
    TFindDialog* m_dialog = nullptr;
    // Paste shortcuts taken from the main window's items while the dialog is shown.
    QList<QPair<QAction*, QList<QKeySequence>>> m_takenShortcuts;
};

// Adds "Find Text" and "Find Next" to the View menu and "Find" to the toolbar, and the
// "Toolbar" item.
TOutputFind* InstallFindUi(TMainFrame& form);
