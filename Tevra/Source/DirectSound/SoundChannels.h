#pragma once

// Every sound channel of the DirectSound emulation's mixer.
void PauseSoundChannels();
void ResumeSoundChannels();
