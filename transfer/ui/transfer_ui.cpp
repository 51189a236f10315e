/*
 * Connects the transfer model to the main window: factories let it open its dialogs, a menu action
 * starts a send, and its status callback repaints the panel.
 */
#include "app/client.h"
#include "app/ui/install.h"
#include "app/ui/main_frame.h"
#include "transfer/transfers.h"
#include "transfer/ui/receive_form.h"
#include "transfer/ui/send_form.h"
#include "transfer/ui/transfer_panel.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

void InstallTransferUi(TMainFrame& form) {
    TClient& client = form.Client();
    TTransfers& transfers = client.Transfers();
    // The dialog pointer isn't kept here; the form is passed along with the model. The captured
    // form and client must outlive the factory.
    transfers.SendViewFactory = [&form, &client](TSendWindow& model) {
        new TSendFileDialog(model, client, &form);
    };
    transfers.ReceiveViewFactory = [&form, &client](TReceiveWindow& model) {
        new TReceiveFileDialog(model, client, &form);
    };

    QAction* send = form.CommandsMenu()->addAction(QObject::tr("DCC Send File"));
    send->setObjectName("DCCSendFile1");
    send->setShortcut(QKeySequence(Qt::ALT | Qt::Key_D));
    QObject::connect(send, &QAction::triggered, &form, [&transfers] { transfers.OpenSendWindow(); });

    // Panel 3 shows the hidden transfer; a double-click on it (or on panel 4) restores it.
    QLabel* panel = form.StatusPanel(3);
    // The painter holds a reference to ProgressColor, not a copy, so the setting must outlive it.
    auto* painter = new TTransferPanel(panel, transfers, client.Settings().ProgressColor);
    if (QLabel* next = form.StatusPanel(4))
        next->installEventFilter(painter);
    // update() only queues a repaint, so rapid progress calls merge into one.
    transfers.OnStatusBar = [panel] { panel->update(); };
}
