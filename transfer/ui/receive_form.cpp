/*
 * Shows the state of a TReceiveWindow and passes the user's Cancel, Esc and close requests back to
 * it. The model drives the dialog through three hooks set in the constructor: OnChanged redraws,
 * OnVisible shows or hides, and OnClosed ends the dialog. Either side may go first, so m_model
 * becomes null when the model closes, and the destructor clears the hooks when the dialog is the
 * first to go.
 */
#include "transfer/ui/receive_form.h"

#include "app/client.h"
#include "text/text_codec.h"
#include "transfer/receive_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TReceiveFileDialog::TReceiveFileDialog(TReceiveWindow& model, TClient& client, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_model(&model) {
    setObjectName("Form11");
    // The window appears without taking the keyboard focus from whatever the user is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto text = [&](int index, const char* builtin) {
        return ToQt(client.Text("SendReceive", index, builtin));
    };
    setWindowTitle(text(8, "Receive file"));
    m_senderCaption = text(9, "Sender:");
    m_fileCaption = text(2, "File:");
    m_sizeCaption = text(10, "Size:");

    auto* layout = new QVBoxLayout(this);
    m_sender = new QLabel(m_senderCaption, this);
    m_file = new QLabel(m_fileCaption, this);
    m_size = new QLabel(m_sizeCaption, this);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_status = new QLabel(this);
    m_cancel = new QPushButton(text(7, "Cancel"), this);
    // Plain text keeps QLabel from interpreting markup in the model's strings, such as a file name
    // containing tags.
    for (QLabel* l : {m_sender, m_file, m_size, m_status})
        l->setTextFormat(Qt::PlainText);
    layout->addWidget(m_sender);
    layout->addWidget(m_file);
    layout->addWidget(m_size);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(m_cancel);
    layout->addLayout(row);

    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->Close(true);
    });
    model.OnChanged = [this] { Refresh(); };
    model.OnVisible = [this](bool visible) {
        setVisible(visible);
        if (visible)
            raise();
    };
    model.OnClosed = [this] {
        // Cleared before hide, so later events find no model; deleteLater lets the call in
        // progress finish before the dialog is destroyed.
        m_model = nullptr;
        hide();
        deleteLater();
    };
    Refresh();
}

TReceiveFileDialog::~TReceiveFileDialog() {
    // The hooks capture this, so a model that outlives the dialog must not keep them.
    if (m_model) {
        m_model->OnChanged = nullptr;
        m_model->OnVisible = nullptr;
        m_model->OnClosed = nullptr;
    }
}

void TReceiveFileDialog::Refresh() {
    if (!m_model)
        return;
    // An empty label in the model means it has no text yet, and the caption set by the constructor
    // stays.
    if (!m_model->SenderLabel.empty())
        m_sender->setText(ToQt(m_model->SenderLabel));
    if (!m_model->FileLabel.empty())
        m_file->setText(ToQt(m_model->FileLabel));
    if (!m_model->SizeLabel.empty())
        m_size->setText(ToQt(m_model->SizeLabel));
    m_progress->setValue(m_model->Progress);
    m_status->setText(ToQt(m_model->Status));
}

void TReceiveFileDialog::reject() {
    // QDialog would hide itself on Esc; here the model decides, and hides the dialog through
    // OnVisible or OnClosed.
    if (m_model)
        m_model->Close(false);
}

void TReceiveFileDialog::closeEvent(QCloseEvent* event) {
    // A window whose transfer has ended closes; else the model decides (hide, or stay).
    if (!m_model)
        return event->accept();
    event->ignore();
    m_model->Close(false);
}
