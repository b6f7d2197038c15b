// The two option commands that choose the audio alert, "&Sound file..."
// and "&Beep", and their menu states. Each switch writes SoundFileName at
// once: "1" for the beep, "0" for no sound, else the wave file's path.
#pragma once

class CCmdUI;
class CWnd;

// A sound file in use is switched off; otherwise the sound-file dialog
// chooses one (and the beep goes off with it).
void SoundFileCommand(CWnd* parent);
// Greyed without a wave output device; checked while a file is in use.
void UpdateSoundFileCommand(CCmdUI* ui);
// Switches the beep on (dropping the file) or off.
void BeepCommand();
void UpdateBeepCommand(CCmdUI* ui);
