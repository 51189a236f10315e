/*
 * Asks for the arguments of one command and runs the result. CommandIndex picks the template row
 * whose description and syntax are shown. The answer travels through CommandInput in the command
 * processor: FormCreate clears it, OkClick fills it, and OpenCommandDialog expands and executes it
 * once the dialog has been accepted.
 */
#include "input/ui/command_dialog.h"

#include "app/client.h"
#include "app/host.h"
#include "display/window_manager.h"
#include "input/command_processor.h"
#include "input/command_templates.h"
#include "text/text_codec.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TCommandDialog::TCommandDialog(TClient& client, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_client(client) {
    setObjectName("Form2");
    auto* layout = new QVBoxLayout(this);
    m_description = new QLabel(this);
    m_description->setObjectName("Label1");
    m_description->setWordWrap(true);
    m_description->setMinimumHeight(m_description->fontMetrics().lineSpacing() * 2);
    m_syntax = new QLabel(this);
    m_syntax->setObjectName("Label2");
    m_edit = new QLineEdit(this);
    m_edit->setObjectName("Edit1");
    m_ok = new QPushButton(this);
    m_ok->setObjectName("BitBtn1");
    // Enter in the edit field presses this button.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName("BitBtn2");
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addWidget(m_description);
    layout->addWidget(m_syntax);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
    setFixedSize(376, 125);
    connect(m_ok, &QPushButton::clicked, this, &TCommandDialog::OkClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs after the widgets exist, since it writes their texts.
    FormCreate();
    // Comes after setFixedSize, so rect() has its final size. Its centre is (187, 62); a screen
    // centre of (960, 520) puts the top left corner at (773, 458).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TCommandDialog::FormCreate() {
    setWindowTitle(ToQt(m_client.Text("Cmd", 1, "Command processor")));
    m_ok->setText(ToQt(m_client.Text("Cmd", 2, "OK")));
    m_cancel->setText(ToQt(m_client.Text("Cmd", 3, "Cancel")));
    auto& commands = m_client.Commands();
    commands.CommandInput.clear();
    // An index outside the table shows row 0 instead of reading past its end.
    int index = commands.CommandIndex >= 0 && commands.CommandIndex < kCommandTemplateCount
                    ? commands.CommandIndex
                    : 0;
    const auto& row = CommandTemplates[static_cast<size_t>(index)];
    // Entries 1 to 3 are the title and the buttons, so the descriptions start at 4: row 2 uses
    // entry 6.
    m_description->setText(ToQt(m_client.Text("Cmd", 4 + index, row.Description)));
    m_syntax->setText(ToQt(row.Syntax));
}

void TCommandDialog::OkClick() {
    auto& commands = m_client.Commands();
    // Stored before accept(), because OpenCommandDialog reads it as soon as exec() returns.
    commands.CommandInput = CommandDialogInput(FromQt(m_edit->text()), commands.CommandIndex,
                                               m_client.ActiveWindowName, m_client.State().ChanTypes);
    accept();
}

void OpenCommandDialog(TClient& client, QWidget* parent) {
    auto* dialog = new TCommandDialog(client, parent);
    if (dialog->exec() == QDialog::Accepted) {
        auto& commands = client.Commands();
        commands.ExecuteCommandLine("/" + commands.ExpandCommandTemplate(commands.CommandInput));
    }
    delete dialog;
    // Reached after Cancel as well, so the input line gets the focus back either way.
    if (client.WindowManager().CanRefocusInput())
        client.WindowManager().FocusInputLine();
}
