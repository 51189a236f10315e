/*
 * Builds the send dialog and ties it to a TSendWindow in both directions. Edits are written into
 * the model as they happen, and buttons call its actions; the model answers through OnChanged,
 * OnVisible and OnClosed. The constructor fills the fields before connecting their signals and
 * calls Refresh last. m_model is null once the model has closed, and the destructor clears the
 * hooks if the dialog goes first, so neither side calls a destroyed partner.
 */
#include "transfer/ui/send_form.h"

#include "app/client.h"
#include "text/text_codec.h"
#include "transfer/send_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

TSendFileDialog::TSendFileDialog(TSendWindow& model, TClient& client, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_model(&model) {
    setObjectName("Form10");
    // Closing must not delete the dialog by itself: the OnClosed hook below does that once the
    // model has ended.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto text = [&](int index, const char* builtin) {
        return ToQt(client.Text("SendReceive", index, builtin));
    };
    setWindowTitle(text(1, "Send File"));

    auto* grid = new QGridLayout(this);
    m_file = new QLineEdit(this);
    m_file->setReadOnly(true);
    m_browse = new QPushButton("...", this);
    // A push button in a dialog is auto-default and would take over Enter when focused; switching
    // this off here and on Cancel leaves Enter to Send.
    m_browse->setAutoDefault(false);
    m_nick = new QLineEdit(this);
    m_port = new QLineEdit(this);
    // Five digits are enough for the highest port, 65535; Send checks the range itself.
    m_port->setMaxLength(5);
    m_packet = new QComboBox(this);
    // The position in this list becomes PacketIndex, which picks the block size from kPacketSizes,
    // so both must list the same sizes in the same order.
    m_packet->addItems({"512", "1024", "2048", "4096", "8192"});
    m_interface = new QComboBox(this);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_status = new QLabel(this);
    m_send = new QPushButton(text(6, "Send"), this);
    m_send->setDefault(true);
    m_cancel = new QPushButton(text(7, "Cancel"), this);
    m_cancel->setAutoDefault(false);

    auto* fileRow = new QHBoxLayout();
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_browse);
    grid->addWidget(new QLabel(text(2, "File:"), this), 0, 0);
    grid->addLayout(fileRow, 0, 1, 1, 3);
    grid->addWidget(new QLabel(text(3, "Nick:"), this), 1, 0);
    grid->addWidget(m_nick, 1, 1, 1, 3);
    grid->addWidget(new QLabel(text(4, "Port:"), this), 2, 0);
    grid->addWidget(m_port, 2, 1);
    grid->addWidget(new QLabel(text(5, "Packet:"), this), 2, 2);
    grid->addWidget(m_packet, 2, 3);
    grid->addWidget(new QLabel(text(17, "Interface to send through:"), this), 3, 0, 1, 2);
    grid->addWidget(m_interface, 3, 2, 1, 2);
    grid->addWidget(m_progress, 4, 0, 1, 4);
    grid->addWidget(m_status, 5, 0, 1, 4);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(m_send);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 6, 0, 1, 4);

    // Initial values from the model.
    m_nick->setText(ToQt(model.Nick));
    m_port->setText(ToQt(model.Port));
    m_packet->setCurrentIndex(model.PacketIndex);
    // Added in the model's order, because the index the user picks is passed straight to
    // SelectInterface. With no addresses the index is -1 and nothing is selected.
    for (const auto& address : model.Interfaces)
        m_interface->addItem(ToQt(address));
    m_interface->setCurrentIndex(model.InterfaceIndex);

    connect(m_browse, &QPushButton::clicked, this, [this] { BrowseClick(); });
    connect(m_nick, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_model)
            m_model->Nick = FromQt(text);
    });
    connect(m_port, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_model)
            m_model->Port = FromQt(text);
    });
    connect(m_packet, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_model)
            m_model->PacketIndex = index;
    });
    // activated fires for a choice by the user and not for setCurrentIndex, so only a real choice
    // is stored as LastInterface.
    connect(m_interface, &QComboBox::activated, this, [this](int index) {
        if (m_model)
            m_model->SelectInterface(index);
    });
    connect(m_send, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->SendClicked();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->Close(true);
    });

    // These hooks capture this and stay in the model until OnClosed fires or the destructor clears
    // them.
    model.OnChanged = [this] { Refresh(); };
    model.OnVisible = [this](bool visible) {
        setVisible(visible);
        if (visible)
            raise();
    };
    model.OnClosed = [this] {
        // The model is forgotten before hide, so later signals and events of this dialog no longer
        // reach it. deleteLater puts off the destruction until control is back in the event loop.
        m_model = nullptr;
        hide();
        deleteLater();
    };
    Refresh();
}

TSendFileDialog::~TSendFileDialog() {
    if (m_model) {
        m_model->OnChanged = nullptr;
        m_model->OnVisible = nullptr;
        m_model->OnClosed = nullptr;
    }
}

// Copies only what the model changes on its own. Nick, port, packet and interface are not written
// back, since the widgets are where they are edited.
void TSendFileDialog::Refresh() {
    if (!m_model)
        return;
    m_file->setText(m_model->File);
    const bool on = m_model->ControlsEnabled;
    // Cancel is left out of this list on purpose of use: it stays enabled while a transfer has the
    // other controls locked, so the user can end it.
    for (QWidget* w :
         {static_cast<QWidget*>(m_file), static_cast<QWidget*>(m_browse), static_cast<QWidget*>(m_nick),
          static_cast<QWidget*>(m_port), static_cast<QWidget*>(m_packet), static_cast<QWidget*>(m_interface),
          static_cast<QWidget*>(m_send)})
        w->setEnabled(on);
    m_progress->setValue(m_model->Progress);
    m_status->setText(ToQt(m_model->Status));
}

void TSendFileDialog::BrowseClick() {
    if (!m_model)
        return;
    QString path = QFileDialog::getOpenFileName(this, QString(), m_model->File, QStringLiteral("(*.*) (*)"));
    // An empty path means the file dialog was cancelled, and the model keeps the file it had.
    if (!path.isEmpty() && m_model)
        m_model->ChooseFile(path);
}

void TSendFileDialog::reject() {
    // Esc does not go to QDialog, which would hide the window; the model may keep it open, hide it
    // or close it.
    if (m_model)
        m_model->Close(false);
}

void TSendFileDialog::closeEvent(QCloseEvent* event) {
    // A window whose transfer has ended closes; else the model decides (hide, or stay).
    if (!m_model)
        return event->accept();
    // The event is refused because the model does the hiding itself, through OnVisible or
    // OnClosed.
    event->ignore();
    m_model->Close(false);
}
