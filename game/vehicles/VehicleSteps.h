#pragma once

// The vehicles' steps the game core runs. Each reads the game's globals
// (current world, frame time, players) itself.

#include <cstdint>

void Vehicles_FrameStart();
void Vehicles_PhysicsStep();
void Vehicles_Update();
// The level's vehicles go with the level, before its characters do.
void Vehicles_LevelEnd();
// The vehicle manager thing with its sixteen slots, in the framework's level
// container, and the permanent vehicle data.
void Vehicles_CreateManagerPerm();
// The vehicle manager's late draw, when vehicles exist.
void Vehicles_LateDraw();
// The main pass's vehicle draw, when the manager exists (the play frame's step).
void Vehicles_MainDraw();
void Vehicles_Draw();
