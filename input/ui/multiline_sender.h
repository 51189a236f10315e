#pragma once
// TMultilineSender "Multiline text": several lines handed one by one to the command processor at the pace
// of the "Speed" slider, with column operations on the lines before sending.
#include "input/multiline_text.h"
#include "input/paced_sender.h"

#include <QComboBox>
#include <QDialog>

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class TClient;

// The target list: refilled before it drops down when its selection no longer is the target.
class TTargetCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> DropDown;
    void showPopup() override;
};

class TMultilineSender : public QDialog {
    Q_OBJECT
public:
    TMultilineSender(TClient& client, TLines pastedLines, QWidget* parent = nullptr);
    ~TMultilineSender() override;

    QPlainTextEdit* Editor() const { return m_editor; }
    TPacedSender& Sender() { return m_sender; }
    bool Sending() const { return m_sender.Sending(); }

    void SendClick();
    void CutLeftClick();
    void CutRightClick();
    void TrimRightClick();
    void UndoAllClick();
    void QuoteClick();

    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillTargetList();
    void TargetListDropDown();
    void TargetListChange(int index);
    void EditorChange();
    void LimitLength(int position, int removed, int added);
    TLines EditorLines() const;
    void SetEditorLines(const TLines& lines, bool caretToStart);
    int MeasureCaretColumn();
    void ShowEditorMenu(const QPoint& pos);

    TClient& m_client;
    TLines m_pastedLines;
    int m_caretColumn = 0;
    bool m_filling = false;
    bool m_clientGone = false;
    QLabel* m_count = nullptr;
    TTargetCombo* m_targets = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QSlider* m_speed = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_cancel = nullptr;
    QAction* m_disableColors = nullptr;
    QList<QAction*> m_menuItems;
    TPacedSender m_sender;
};

inline constexpr int kMultilineMaxChars = 65535;

// Opens the sender modally with these lines (empty for the input line's double-click); the input
// line is empty when it has closed.
void OpenMultilineSender(TClient& client, QWidget* parent, const TLines& lines);
