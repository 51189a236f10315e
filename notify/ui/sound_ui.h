#pragma once
class TForm1;

// Opens the audio output, adds "Enable Sound" and "Sound Setup" to the File menu and the toolbar,
// and hands the release of the output to the shutdown.
void InstallSoundUi(TForm1& form);
