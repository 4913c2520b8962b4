#pragma once

// Every sound channel of the DirectSound emulation's mixers: the shell's names
// for CSoundMixer::PauseAll and CSoundMixer::ResumeAll.
void PauseSoundChannels();
void ResumeSoundChannels();
