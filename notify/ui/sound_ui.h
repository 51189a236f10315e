#pragma once
class TMainFrame;
class TAboutBox;

// Opens the audio output, adds "Enable Sound" and "Sound Setup" to the File menu and the toolbar,
// and hands the release of the output to the shutdown.
void InstallSoundUi(TMainFrame& form);

// Shows the about box modally with its tune: with ChipTune on it plays from the opening, a click
// on the picture starts or stops it, and event sounds stay off while the box is open.
void RunAboutBox(TMainFrame& form, TAboutBox& box);
