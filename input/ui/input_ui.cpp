/*
 * Connects the input commands to the main window: menu items, toolbar buttons, shortcuts and
 * double-clicks end in a few small click functions. InstallInputUi needs the form's menus and bars
 * to exist and makes the connections; later events go from there to the command dialog, colour
 * picker, quick entry or transfer windows. What is to be opened travels through two fields of the
 * command processor, CommandIndex and QuickEditMode, so they are set before the call that opens
 * the window.
 */
#include "app/client.h"
#include "app/ui/install.h"
#include "app/ui/main_frame.h"
#include "display/ui/tabs_view.h"
#include "input/command_processor.h"
#include "input/command_templates.h"
#include "input/quick_entry.h"
#include "input/ui/color_picker_form.h"
#include "input/ui/command_dialog.h"
#include "input/ui/input_line_keys.h"
#include "input/ui/quick_entry_form.h"
#include "text/text_codec.h"
#include "transfer/transfers.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>

namespace {

// The "Main" language entries of the Commands menu items: 27-39, the CTCP submenu 41-45 and 49.
int MainEntryOfRow(int row) {
    if (row <= 12)
        return 27 + row;
    // Row 12 gives 39, row 13 gives 41 and row 17 gives 45. Entry 40 is skipped because it is the
    // caption of the submenu itself; row 18 falls through to 49.
    if (row <= 17)
        return 41 + (row - 13);
    return 49;
}

void CommandItemClick(TMainFrame& form, int row) {
    // The dialog gets no row as an argument, so the index must be stored first.
    form.Client().Commands().CommandIndex = row;
    OpenCommandDialog(form.Client(), &form);
}

void ColorConsoleClick(TMainFrame& form) {
    OpenColorPicker(form.Client(), &form, form.InputLine());
}

void LineColorClick(TMainFrame& form) {
    auto& commands = form.Client().Commands();
    // The mode is 2 just while the picker call runs. ColorConsoleClick opens the same picker
    // without setting a mode, so a 2 left behind would still be there on its next use.
    commands.QuickEditMode = 2;
    OpenColorPicker(form.Client(), &form, form.InputLine());
    commands.QuickEditMode = 0;
    if (form.StatusPanel(0))
        form.StatusPanel(0)->update();
}

// Double-click on the status bar: line colour, server, target or the hidden transfer windows.
class TStatusBarClicks : public QObject {
public:
    // The form owns this filter as its QObject parent. Watching the bar and its panels separately
    // lets eventFilter tell them apart by the watched object.
    explicit TStatusBarClicks(TMainFrame& form) : QObject(&form), m_form(form) {
        form.statusBar()->installEventFilter(this);
        for (int i = 0; i < 5; ++i)
            if (form.StatusPanel(i))
                form.StatusPanel(i)->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        // A click on a panel names its panel; elsewhere on the bar the mouse's x decides.
        int panel = -1;
        // Panels 3 and 4 both become 3, which StatusBarDblClick handles in its default branch.
        for (int i = 0; i < 5; ++i)
            if (watched == m_form.StatusPanel(i))
                panel = std::min(i, 3);
        if (panel < 0) {
            const int x = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().x();
            // Start with the computed edges, then replace them by the real right edge of each
            // panel that exists, in the same global coordinates as x: a panel 100 wide that starts
            // at 200 ends at 299.
            std::array<int, 3> edges =
                FixedPanelRightEdges(m_form.statusBar()->mapToGlobal(QPoint(0, 0)).x());
            for (int i = 0; i < 3; ++i)
                if (QWidget* p = m_form.StatusPanel(i))
                    edges[static_cast<size_t>(i)] = p->mapToGlobal(QPoint(p->width() - 1, 0)).x();
            panel = StatusPanelAt(x, edges);
        }
        // The double-click is consumed even when there is no connection and nothing opens.
        StatusBarDblClick(panel);
        return true;
    }

    void StatusBarDblClick(int panel) {
        TClient& client = m_form.Client();
        if (!client.State().Connected)
            return;
        auto& commands = client.Commands();
        switch (panel) {
        case 0:
            LineColorClick(m_form);
            break;
        case 1:
            commands.QuickEditMode = 0;
            OpenQuickEntry(client, &m_form);
            break;
        case 2:
            commands.QuickEditMode = 1;
            OpenQuickEntry(client, &m_form);
            break;
        // Panel 3 lands here, as would any other value. The mode stays 3 afterwards.
        default:
            commands.QuickEditMode = 3;
            client.Transfers().RestoreTransferWindows();
            break;
        }
    }

private:
    TMainFrame& m_form;
};

} // namespace

void InstallInputUi(TMainFrame& form) {
    TClient& client = form.Client();
    new TInputLineKeys(form);
    // A double-click on a channel's user list opens the private window of the entry.
    if (auto* tabs = form.findChild<TTabsView*>())
        QObject::connect(
            tabs, &TTabsView::UserListDoubleClicked, &form,
            [&client](int, const std::string& entry) { client.Commands().UserListDblClick(&entry); });
    ApplyInputLineLook(form); // the settings are loaded before the subsystems install
    new TStatusBarClicks(form);

    // The Commands menu: thirteen commands, then the CTCP submenu with the last six.
    QMenu* commands = form.CommandsMenu();
    QMenu* ctcp = nullptr;
    // Rows must run upwards: the submenu is null until row 13 creates it, just before that row and
    // the later ones are added to it.
    for (int row = 0; row < kCommandTemplateCount; ++row) {
        const auto& t = CommandTemplates[static_cast<size_t>(row)];
        if (row == 13) {
            ctcp = commands->addMenu(ToQt(client.Text("Main", 40, "CTCP")));
            ctcp->setObjectName("CTCP1");
        }
        QMenu* menu = row < 13 ? commands : ctcp;
        QAction* a = menu->addAction(ToQt(client.Text("Main", MainEntryOfRow(row), t.Caption)));
        a->setObjectName(t.MenuItem);
        if (*t.Shortcut)
            a->setShortcut(QKeySequence(t.Shortcut));
        // The row is captured by value because the loop variable changes; the form as context ends
        // the connection when it is destroyed.
        QObject::connect(a, &QAction::triggered, &form, [&form, row] { CommandItemClick(form, row); });
    }

    // Toolbar: Join, Part and List do what the menu items do.
    const struct {
        int row, hint;
        const char* name;
        const char* text;
    } buttons[] = {{0, 7, "ToolButtonJoin", "Join Channel"},
                   {1, 8, "ToolButtonPart", "Part Channel"},
                   {2, 9, "ToolButtonList", "List Channels"}};
    // The table is local, so the lambda copies the row out of it instead of keeping a reference to
    // b.
    for (const auto& b : buttons) {
        QAction* a = form.ToolBar()->addAction(ToQt(client.Text("Hints", b.hint, b.text)));
        a->setObjectName(b.name);
        a->setToolTip(ToQt(client.Text("Hints", b.hint, b.text)));
        QObject::connect(a, &QAction::triggered, &form,
                         [&form, row = b.row] { CommandItemClick(form, row); });
    }

    // View menu: the colour picker for colour codes and for the line colour.
    QAction* console = form.ViewMenu()->addAction(ToQt(client.Text("Main", 22, "Color Console")));
    console->setObjectName("Colorconsole2");
    console->setShortcut(QKeySequence("Ctrl+K"));
    QObject::connect(console, &QAction::triggered, &form, [&form] { ColorConsoleClick(form); });
    QAction* lineColor = form.ViewMenu()->addAction(ToQt(client.Text("Main", 72, "Set Line Color")));
    lineColor->setObjectName("ColorPicker1");
    lineColor->setShortcut(QKeySequence("Alt+K"));
    QObject::connect(lineColor, &QAction::triggered, &form, [&form] { LineColorClick(form); });
}
