/*
 * Connects the sound engine to the main window and plays the tune of the about box.
 * InstallSoundUi() prepares the output, then builds menu and toolbar items around the stored
 * EnableSound setting: toggle writes it and showState copies it back to the controls.
 * RunAboutBox() borrows the same setting, clearing it when the tune starts and putting the old
 * value back at the end.
 */
#include "notify/ui/sound_ui.h"

#include "app/client.h"
#include "app/shell.h"
#include "app/ui/about_box.h"
#include "app/ui/main_frame.h"
#include "config/ui/options_dialog.h"
#include "notify/sound_events.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {
// An open options dialog shows its play button again once the sound it started has ended.
void ShowPlayButtons() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<TOptionsDialog*>(w);
        if (!dialog)
            continue;
        if (auto* play = dialog->findChild<QToolButton*>("BitBtn9"))
            play->setVisible(true);
        if (auto* stop = dialog->findChild<QToolButton*>("BitBtn12"))
            stop->setVisible(false);
    }
}
} // namespace

void InstallSoundUi(TMainFrame& form) {
    TClient& client = form.Client();
    TSoundEvents& sounds = client.Sounds();
    if (sounds.LoadSoundLibrary())
        sounds.InitSoundOutput();
    sounds.SetSoundVolume(client.Settings().SoundVolume);
    sounds.OnSoundEnded = [] { ShowPlayButtons(); };
    // The lambda holds a reference, so the client's TSoundEvents must still exist when it runs.
    // Playback stops before the output is freed, and the library goes last; if it is not loaded,
    // there is nothing to undo.
    form.Shell().ReleaseSound = [&sounds] {
        if (!sounds.SoundLibraryLoaded())
            return;
        sounds.StopChipTune();
        sounds.StopSound();
        sounds.FreeSoundOutput();
        sounds.UnloadSoundLibrary();
    };

    QMenu* file = form.FileMenu();
    file->addSeparator();
    auto* enable = file->addAction(QObject::tr("Enable Sound"));
    enable->setObjectName("EnableSound1");
    enable->setCheckable(true);
    enable->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
    auto* setup = file->addAction(QObject::tr("Sound Setup"));
    setup->setObjectName("SoundSetup1");

    auto* button = new QToolButton(form.ToolBar());
    button->setObjectName("SoundSetupButton");
    button->setToolTip(QObject::tr("Sound Setup"));
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    form.ToolBar()->addWidget(button);

    // The toolbar button says whether sound is on (image 12 on, 13 off).
    auto showState = [enable, button, &client] {
        bool on = client.Settings().EnableSound;
        QSignalBlocker block(enable);
        enable->setChecked(on);
        button->setText(on ? QString::fromUtf8("\u266A") : QString::fromUtf8("\u2205"));
    };
    showState();
    // The menu shows the stored setting whenever it opens (the options dialog may have changed it).
    QObject::connect(file, &QMenu::aboutToShow, enable, showState);

    auto toggle = [enable, showState, &client, &sounds](bool on) {
        client.Settings().EnableSound = on;
        if (!on)
            sounds.StopSound();
        showState();
        (void)enable;
    };
    // triggered comes from the user's choice and not from setChecked(), so showState cannot set
    // off toggle again.
    QObject::connect(enable, &QAction::triggered, enable, toggle);
    // The new state is taken from the setting, since the check mark may be out of date until the
    // menu opens.
    QObject::connect(button, &QWidget::customContextMenuRequested, button,
                     [toggle, &client] { toggle(!client.Settings().EnableSound); });
    auto openSetup = [&form] { OpenOptionsDialog(form, TOptionsPage::Sounds); };
    QObject::connect(setup, &QAction::triggered, setup, openSetup);
    QObject::connect(button, &QToolButton::clicked, button, openSetup);

    // Read once: after a failed load both ways into the setup stay disabled, while Enable Sound
    // can still change the setting.
    bool loaded = sounds.SoundLibraryLoaded();
    setup->setEnabled(loaded);
    button->setEnabled(loaded);
}

void RunAboutBox(TMainFrame& form, TAboutBox& box) {
    TClient& client = form.Client();
    TSoundEvents& sounds = client.Sounds();
    const bool remembered = client.Settings().EnableSound;
    // Failures of the tune are not worth a word: the box shows without it.
    auto startTune = [&client, &sounds] {
        client.Settings().EnableSound = false;
        sounds.PlayChipTune();
    };
    if (client.Settings().ChipTune)
        startTune();
    // A click that stops the tune leaves EnableSound off; it is restored when the box closes.
    box.PictureClicked = [&sounds, startTune] {
        if (sounds.Playing())
            sounds.StopChipTune();
        else
            startTune();
    };
    box.exec();
    box.PictureClicked = nullptr;
    sounds.StopChipTune();
    // This is the value from before the opening, so a change made to EnableSound in the meantime
    // is overwritten.
    client.Settings().EnableSound = remembered;
}
