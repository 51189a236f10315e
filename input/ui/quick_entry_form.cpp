/*
 * Shows a one-line dialog at the mouse and acts on the text when Enter is pressed. The mode is
 * read from the command processor when the dialog is made and decides whether the text is applied
 * as a server or as a target.
 */
#include "input/ui/quick_entry_form.h"

#include "app/client.h"
#include "input/command_processor.h"
#include "input/quick_entry.h"
#include "protocol/server_link.h"
#include "text/text_codec.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

TQuickEntryDialog::TQuickEntryDialog(TClient& client, int mode, QWidget* parent)
    : QDialog(parent, Qt::Tool), m_client(client), m_mode(mode) {
    setObjectName("Form7");
    static const char* builtin[] = {"Server:port", "Channel/Nick"};
    // The check keeps the index inside builtin; mode 0 takes entry 1 and mode 1 takes entry 2.
    setWindowTitle(ToQt(client.Text("Other", mode + 1, mode == 0 || mode == 1 ? builtin[mode] : "")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName("Edit1");
    m_edit->setMinimumWidth(160);
    layout->addWidget(m_edit);
    connect(m_edit, &QLineEdit::returnPressed, this, &TQuickEntryDialog::Apply);
}

void TQuickEntryDialog::Apply() {
    std::string text = FromQt(m_edit->text());
    if (m_mode == 0) {
        // The returned count says how often to run the connect click; 0 leaves the connection
        // alone.
        int runs = ApplyQuickServerEntry(m_client.InputContext(), text);
        for (int i = 0; i < runs; ++i)
            m_client.Link().Connect1Click();
    } else if (m_mode == 1) {
        ApplyQuickTargetEntry(m_client.InputContext(), text);
    }
    accept();
}

void OpenQuickEntry(TClient& client, QWidget* parent) {
    auto* form = new TQuickEntryDialog(client, client.Commands().QuickEditMode, parent);
    form->adjustSize();
    QPoint cursor = QCursor::pos();
    int x = cursor.x();
    // Near the right edge the dialog moves left: with the edge at 1919, x = 1900 exceeds 1884 and
    // becomes 1865.
    if (QScreen* screen = QGuiApplication::screenAt(cursor); screen && x > screen->geometry().right() - 35)
        x -= 35;
    form->move(x, cursor.y() - form->frameGeometry().height());
    form->exec();
    delete form;
}
