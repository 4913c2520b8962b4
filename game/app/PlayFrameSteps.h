#pragma once

// The game services the pause and the level flow hand the framework's menus
// and the movie player.

#include <cstdint>

void Menu_PushPause();
void MenuState_Restore();
// Plays the named movie; the buffer, volume and sound flag are the player's.
// The finished byte is set once it has played.
void Movie_PlayForGame(const char* name, uint8_t* buffer, uint32_t size, float volume, uint8_t sound, uint8_t* finished);
// The framework save of the running game (autosave); 1 when accepted.
int32_t FrameworkSave_RequestKind3();
