#pragma once

// The game services the pause and the level flow hand the framework's menus
// and the movie player.

#include <cstdint>

void Menu_PushPause();
void MenuState_Restore();
// The framework save of the running game (autosave); 1 when accepted.
int32_t FrameworkSave_RequestKind3();
