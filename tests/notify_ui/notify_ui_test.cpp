// The popups, the tray menu and the window modes in the real main window (offscreen platform).
#include "app/client.h"
#include "app/shell.h"
#include "app/ui/main_window.h"
#include "config/settings.h"
#include "config/ui/language_ui.h"
#include "notify/popup_manager.h"
#include "notify/ui/notify_window.h"
#include "notify/ui/popup_window.h"
#include "notify/window_modes.h"
#include "support/language_fixture.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <chrono>

namespace {

// Polls until the condition holds or the time is up, and returns false on a timeout. The condition
// is tested before the first wait, so one that already holds costs no event processing.
bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // A nested loop ended by a 5 ms timer lets window events and popup timers run between two
        // checks without keeping the processor busy.
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Finds popups by type among all top-level widgets, visible or not, so a popup that was merely
// hidden would still count. The pointers are borrowed: fetch the list again after the event loop
// has run.
QList<TPopUp*> LivePopups() {
    QList<TPopUp*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TPopUp*>(w))
            out.push_back(p);
    return out;
}

// A main window over its own home directory, with the settings file lines given.
struct Form {
    QTemporaryDir home;
    std::unique_ptr<TMainWindow> form;
    // The variable has to be set and the settings file written before the window is built, because
    // the window takes both up as it starts. Without lines no file is made and the defaults apply.
    explicit Form(const QByteArray& ini = {}) {
        qputenv("QUORVEL_HOME", home.path().toUtf8());
        if (!ini.isEmpty()) {
            // The file is closed at the end of this block, so its content is complete before the
            // window reads it.
            QFile f(home.filePath("quorvel.ini"));
            f.open(QIODevice::WriteOnly);
            f.write("[Main]\r\n" + ini);
        }
        form = std::make_unique<TMainWindow>();
        form->show();
        // The activation arrives later and closes all popups; let it pass first.
        WaitFor([this] { return form->isActiveWindow(); }, 1000);
    }
    ~Form() {
        // The window goes first, while the variable still names its home directory; the directory
        // itself is removed after this body.
        form.reset();
        qunsetenv("QUORVEL_HOME");
    }
    TClient& Client() { return form->Client(); }
    QAction* Action(const char* name) { return form->findChild<QAction*>(name); }
    TNotifyWindow* Notify() { return form->findChild<TNotifyWindow*>("NotifyWindow"); }
    // A tray host stand-in: the offscreen platform has no tray.
    void FakeTray() {
        // Replaces the hook of a finished window, so it must be called before the first step that
        // goes into the tray.
        Client().WindowModes().Hooks.AddTrayIcon = [] { return true; };
    }
};

// The window's own close button: a close event from the window system (spontaneous).
void PressCloseButton(QWidget* w) {
    QCloseEvent ev;
    // A close() call in the program sends an event without this mark. Setting it makes the event
    // look like a press on the frame's button, which XMinimize may turn into hiding.
    QSpontaneKeyEvent::setSpontaneous(&ev);
    // notify() is called directly because QCoreApplication::sendEvent() would clear the mark
    // again.
    QApplication::instance()->notify(w, &ev);
}

} // namespace

TEST(NotifyUi, PopupShowsServerTextAsPlainText) {
    Form f;
    // "<b>" must stay visible as written; the Cyrillic word and the emoji come through.
    f.form->ShowPopup("<b>bob</b>", "<i>hi</i> &amp; <img src=x> \xD0\x9F\xD1\x80\xD0\xB8 \xF0\x9F\x98\x80",
                      "", 0);
    QList<TPopUp*> popups = LivePopups();
    ASSERT_EQ(popups.size(), 1);
    TPopUp* p = popups.front();
    EXPECT_EQ(p->TitleText(), "<b>bob</b>");
    EXPECT_EQ(p->BodyText(), QString::fromUtf8("<i>hi</i> &amp; <img src=x> При 😀"));
    EXPECT_EQ(p->TimeText(), " ");
    EXPECT_TRUE(p->isVisible());
    // These flags and the attribute keep a popup above other windows without taking the keyboard
    // focus from the one being typed in.
    const Qt::WindowFlags flags = p->windowFlags();
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(p->testAttribute(Qt::WA_ShowWithoutActivating));
    // The real font decides the size here, so only the minimum of 217 by 36 can be checked.
    EXPECT_GE(p->width(), 217);
    EXPECT_GE(p->height(), 36);
}

TEST(NotifyUi, PopupsArePaintedInTheirKindsColours) {
    Form f;
    f.Client().Popups().NowMs = [] { return qint64(0); };
    const std::pair<int, QRgb> cases[] = {{0, 0xFEFF8A}, {1, 0xFFF7E7}, {2, 0x90BD90}};
    for (auto [kind, fill] : cases) {
        // Closing removes the earlier popup's widget at once, so the one found below is surely of
        // this kind.
        f.Client().Popups().CloseAllPopups();
        f.form->ShowPopup("bob", "hi", "", kind);
        ASSERT_EQ(LivePopups().size(), 1);
        TPopUp* p = LivePopups().front();
        QImage img = p->grab().toImage();
        // The point lies near the lower left corner, inside the frame and away from the text. The
        // mask drops the alpha byte, which the expected colours do not have.
        EXPECT_EQ(img.pixel(2, img.height() - 3) & 0xFFFFFF, fill) << kind;
        EXPECT_EQ(img.pixel(img.width() - 1, img.height() - 1) & 0xFFFFFF, kind == 0   ? 0xBEBF4Au
                                                                           : kind == 1 ? 0xBDB6A5u
                                                                                       : 0x407B40u)
            << "dark edge, kind " << kind;
    }
}

TEST(NotifyUi, PopupClosesOnItsTimers) {
    Form f;
    TPopupManager& popups = f.Client().Popups();
    // Both times must be in place before the popup is shown, as its timers start then.
    popups.FadeStepMs = 1;
    popups.SetDisplayTime(20);
    f.form->ShowPopup("bob", "hi", "hh:nn:ss", 1);
    // No event has been processed since the popup was made, so even with these short times it
    // cannot be gone yet.
    ASSERT_EQ(LivePopups().size(), 1);
    EXPECT_NE(LivePopups().front()->TimeText(), " ");
    EXPECT_TRUE(WaitFor([] { return LivePopups().isEmpty(); }));
    EXPECT_EQ(popups.Count(), 0);
}

TEST(NotifyUi, ClicksOnAPopup) {
    Form f;
    TPopupManager& popups = f.Client().Popups();
    int back = 0;
    // Takes the place of the window's own callback, so the click is counted and the main window
    // does nothing.
    popups.BringBack = [&back] { ++back; };
    popups.FadeStepMs = 1;
    popups.SetDisplayTime(0); // stays until closed
    f.form->ShowPopup("bob", "hi", "", 0);
    QTest::mouseClick(LivePopups().front(), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return back == 1; })) << "a left click brings the main window back";
    ASSERT_EQ(popups.Count(), 1);
    // The right click has to meet a fully shown popup to fade it out at once; during the fade in
    // it would only be noted until that has finished.
    ASSERT_TRUE(WaitFor([&] { return popups.At(0)->PopupState() == PopupShown; }));
    QTest::mouseClick(LivePopups().front(), Qt::RightButton);
    EXPECT_TRUE(WaitFor([] { return LivePopups().isEmpty(); })) << "a right click fades it out";
}

// Runs the real chain from a mouse click on the popup to the main window, with no callback
// replaced.
TEST(NotifyUi, LeftClickOnAPopupRestoresFromTheTray) {
    Form f("ToTray=1\r\n");
    // Has to come before the window is minimised, since the icon is asked for on the way into the
    // tray.
    f.FakeTray();
    f.form->showMinimized();
    ASSERT_TRUE(WaitFor([&] { return f.form->InTray(); }));
    // With 0 the popup never times out, so its disappearance at the end can only come from the
    // restoring.
    f.Client().Popups().SetDisplayTime(0);
    f.form->ShowPopup("bob", "hi", "", 0);
    ASSERT_EQ(LivePopups().size(), 1);
    QTest::mouseClick(LivePopups().front(), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return !f.form->InTray(); }));
    EXPECT_TRUE(f.form->isVisible());
    EXPECT_TRUE(LivePopups().isEmpty()) << "restoring from the tray closes the popups";
}

TEST(NotifyUi, TrayMenuHasItsItems) {
    Form f;
    TNotifyWindow* n = f.Notify();
    ASSERT_TRUE(n);
    QMenu* menu = n->TrayMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->objectName(), "PopupMenu4");
    // The icon must open this very menu, not a copy, or later changes to its texts would not show.
    EXPECT_EQ(n->TrayIcon()->contextMenu(), menu);
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(texts, (QStringList{"Open Quorvel", "Quorvel in WWW", "-", "About...", "-", "Exit"}));
    EXPECT_TRUE(menu->actions().front()->font().bold()) << "the default item";
}

TEST(NotifyUi, TrayMenuIsTranslatedWithTheOtherMenus) {
    Form f;
    // The file goes into the window's home directory, so the bare file name is enough to load it.
    QFile lng(f.home.filePath("German.lng"));
    ASSERT_TRUE(lng.open(QIODevice::WriteOnly));
    lng.write(LanguageFileText(CompleteLanguage("de")));
    // Closing writes out what is still buffered; loading earlier could read an incomplete file.
    lng.close();
    ASSERT_TRUE(f.Client().Language().LoadLanguageFile("German.lng"));
    // Loading only fills the language data; this call puts the texts on the menus that already
    // exist.
    ApplyLanguage(*f.form);
    QStringList texts;
    for (QAction* a : f.Notify()->TrayMenu()->actions())
        texts << (a->isSeparator() ? "-" : a->text());
    // The expected texts come from the same fixture that wrote the file, looked up by key, so no
    // translation is repeated here. Separators keep their places.
    auto main = [](int k) { return QString::fromStdString(TranslatedText("de", "Main", k)); };
    EXPECT_EQ(texts, (QStringList{main(66), main(67), "-", main(68), "-", main(9)}));
    // The popup window items of the View menu, found by their corrected English caption.
    ASSERT_TRUE(f.Action("IcreaseOpacity1"));
    EXPECT_EQ(f.Action("IcreaseOpacity1")->text(), main(61));
}

TEST(NotifyUi, TrayExitEndsTheProgram) {
    Form f("XMinimize=1\r\n");
    QAction* exit = f.form->findChild<QAction*>("Exit2");
    ASSERT_TRUE(exit);
    // The action closes the window from inside the program. With the same setting, a press on the
    // frame's button would only hide it.
    exit->trigger();
    EXPECT_TRUE(f.form->Shell().ShutDownDone()) << "Exit closes even with XMinimize";
    EXPECT_FALSE(f.form->isVisible());
}

TEST(NotifyUi, IconsForTheBlinkPhases) {
    Form f;
    TNotifyWindow* n = f.Notify();
    EXPECT_FALSE(n->ProgramIcon().isNull());
    // The blank phase needs a real picture in which every pixel is transparent, rather than a null
    // icon.
    QImage blank = n->BlankIcon().pixmap(16, 16).toImage();
    ASSERT_FALSE(blank.isNull());
    for (int y = 0; y < blank.height(); ++y)
        for (int x = 0; x < blank.width(); ++x)
            ASSERT_EQ(qAlpha(blank.pixel(x, y)), 0);
}

TEST(NotifyUi, CloseButtonWithXMinimizeHidesInsteadOfClosing) {
    Form f("XMinimize=1\r\n");
    f.FakeTray();
    // The setting turns the close into a trip to the tray even though ToTray is not set. The
    // program must go on running, hence the check that no shutdown took place.
    PressCloseButton(f.form.get());
    EXPECT_FALSE(f.form->Shell().ShutDownDone());
    EXPECT_TRUE(f.form->InTray());
    EXPECT_FALSE(f.form->isVisible());

    // A second start asks the first to show itself: it comes back from the tray.
    f.form->ShowFromOtherInstance();
    EXPECT_FALSE(f.form->InTray());
    EXPECT_TRUE(f.form->isVisible());
}

// A tray is at hand and XMinimize is off by default, so the setting alone decides that the window
// really closes.
TEST(NotifyUi, CloseButtonWithoutXMinimizeCloses) {
    Form f;
    f.FakeTray();
    PressCloseButton(f.form.get());
    EXPECT_TRUE(f.form->Shell().ShutDownDone());
    EXPECT_FALSE(f.form->InTray());
}

TEST(NotifyUi, MinimiseWithToTrayHidesTheWindow) {
    Form f("ToTray=1\r\n");
    f.FakeTray();
    f.form->showMinimized();
    // The trip starts from the window's change of state, so the result is waited for instead of
    // being read right after the call.
    EXPECT_TRUE(WaitFor([&] { return f.form->InTray(); }));
    EXPECT_FALSE(f.form->isVisible());
    f.Client().WindowModes().TrayLeftClick();
    EXPECT_FALSE(f.form->InTray());
    EXPECT_TRUE(f.form->isVisible());
    // The minimised state has to be lifted too, or the way back from the tray would end as a
    // button on the taskbar.
    EXPECT_FALSE(f.form->isMinimized());
}

TEST(NotifyUi, WithoutATrayMinimiseStaysOnTheTaskbar) {
    Form f("ToTray=1\r\n");
    // The window's real hook is used here, so the outcome depends on the desktop the test runs on.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "a tray host is running";
    f.form->showMinimized();
    // There is no change to wait for, as the window should stay as it is; one pass gives a wrong
    // trip into the tray the chance to happen.
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.form->InTray());
    EXPECT_TRUE(f.form->isVisible()) << "never hidden with nothing to bring it back";
}

TEST(NotifyUi, PopupMessagesMenuGroups) {
    Form f;
    QMenu* sub = f.form->ViewMenu()->findChild<QMenu*>("PopupMessages1");
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->title(), "Popup Messages");
    QStringList texts;
    for (QAction* a : sub->actions())
        if (!a->isSeparator())
            texts << a->text();
    EXPECT_EQ(texts, (QStringList{"Never", "Popup Always", "Tray Minimized Only",
                                  "Tray Minimized Or No Focus", "All Messages", "Active Channel Only",
                                  "Inactive Channel(s) Only", "Private Only"}));
    // With no settings file the tray item and the all messages item are checked, one default for
    // each group.
    EXPECT_TRUE(f.Action("ray1")->isChecked());
    EXPECT_TRUE(f.Action("Allmessages1")->isChecked());

    TSettings& s = f.Client().Settings();
    // Within the first group the check moves from the tray item to this one, and the settings keys
    // move with it. The second group takes part only when one of its own items is triggered,
    // further down.
    f.Action("Ifnofocus1")->trigger();
    EXPECT_TRUE(f.Action("Ifnofocus1")->isChecked());
    EXPECT_FALSE(f.Action("ray1")->isChecked());
    EXPECT_TRUE(s.PopupNoFocus);
    EXPECT_FALSE(s.PopupTrayOnly);
    EXPECT_TRUE(s.PopupAll) << "the other group is untouched";
    f.Action("PrivateOnly1")->trigger();
    EXPECT_TRUE(s.PopupPrivateOnly);
    EXPECT_FALSE(s.PopupAll);
    EXPECT_TRUE(s.PopupNoFocus);
}

TEST(NotifyUi, StartupAppliesTheWindowModeSettings) {
    // Missing keys take their defaults (PopupTrayOnly and PopupAll on): they are switched off here.
    Form f("Opacity=200\r\nAlwaysOnTop=1\r\nPopupNever=1\r\nPopupTrayOnly=0\r\nPopupAll=0\r\nPopupInactive="
           "1\r\n");
    // The setting counts to 255 and Qt to 1.0, so 200 becomes about 0.784; the tolerance allows
    // for rounding on the way.
    EXPECT_NEAR(f.form->windowOpacity(), 200 / 255.0, 0.01);
    EXPECT_TRUE(f.Action("AlwaysOnTop1")->isChecked());
    EXPECT_TRUE(f.form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(f.Action("Never1")->isChecked());
    EXPECT_TRUE(f.Action("Inactivechannelonly1")->isChecked());
    EXPECT_FALSE(f.Client().Settings().PopupTrayOnly);
    EXPECT_FALSE(f.Client().Settings().PopupAll);
}

TEST(NotifyUi, AlwaysOnTopAndOpacityItems) {
    Form f;
    QAction* onTop = f.Action("AlwaysOnTop1");
    ASSERT_TRUE(onTop);
    EXPECT_EQ(onTop->text(), "Always On Top");
    EXPECT_EQ(onTop->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    onTop->trigger();
    EXPECT_TRUE(f.Client().Settings().AlwaysOnTop);
    EXPECT_TRUE(f.form->windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a window when its flags change, so switching the on-top flag has to show it again;
    // without that the window would vanish at this click.
    EXPECT_TRUE(f.form->isVisible());
    onTop->trigger();
    EXPECT_FALSE(f.Client().Settings().AlwaysOnTop);
    EXPECT_FALSE(f.form->windowFlags() & Qt::WindowStaysOnTopHint);

    QAction* more = f.Action("IcreaseOpacity1");
    QAction* less = f.Action("DecreaseOpacity1");
    ASSERT_TRUE(more && less);
    EXPECT_EQ(more->text(), "Increase Opacity");
    EXPECT_EQ(more->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    EXPECT_EQ(less->text(), "Decrease Opacity");
    EXPECT_EQ(less->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    less->trigger();
    // One step down from 255 is 253, or 99.2 percent, which the status panel shows cut to 99.
    EXPECT_EQ(f.Client().Settings().Opacity, 253);
    EXPECT_NEAR(f.form->windowOpacity(), 253 / 255.0, 0.01);
    EXPECT_EQ(f.form->StatusPanel(1)->text(), " 99%");
    more->trigger();
    EXPECT_EQ(f.Client().Settings().Opacity, 255);
    // Back at 255 the window must be exactly opaque, so no tolerance is given.
    EXPECT_DOUBLE_EQ(f.form->windowOpacity(), 1.0);
}

TEST(NotifyUi, AlwaysOnTopCheckFollowsASwitchOff) {
    Form f("AlwaysOnTop=1\r\n");
    f.form->SwitchOffAlwaysOnTop(); // a file transfer window opens
    // The switch-off did not go through the menu item. The check mark is brought up to date when
    // the menu is about to open, which is imitated here by sending the signal.
    emit f.form->ViewMenu()->aboutToShow();
    EXPECT_FALSE(f.Action("AlwaysOnTop1")->isChecked());
}

TEST(NotifyUi, TrayToolTipIsTheCaptionAsPlainText) {
    EXPECT_EQ(TrayToolTip("#chan - Quorvel"), "#chan - Quorvel");
    // Longer captions are cut to 63 characters.
    EXPECT_EQ(TrayToolTip(QString(100, 'x')), QString(63, 'x'));
    // A channel named with markup shows its name, not the markup's effect.
    const QString tip = TrayToolTip("<b>#evil</b> - Quorvel");
    QTextDocument doc;
    // Reads the tip the way a rich text display would. If the markup were not escaped, the tags
    // would be swallowed and only the bare name would come back.
    doc.setHtml(tip);
    EXPECT_EQ(doc.toPlainText(), "<b>#evil</b> - Quorvel");
}
