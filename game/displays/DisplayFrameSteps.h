#pragma once

// The displays' share of the game's frame: the level-select board, the GUI's
// frame time and the player panels' colours.

void LevelSelectMap_Step();
void Gui_FrameStep();
void Gui_PlayerPanelStep();
