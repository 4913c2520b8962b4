#pragma once

#include <cstdint>

// The film back of cutscene cameras: 35 mm, fitted to its height (inches).
constexpr float kCutsceneFilmWidth = 1.417f;
constexpr float kCutsceneFilmHeight = 0.945f;

// The view of the playing cutscene's camera for the game camera: 1 with its
// matrix (moved by the instance's placement) written while the current
// cutscene camera plays and a camera track has placed it; 0 otherwise, and
// the game camera chooses its own view. While it drives, the view camera
// and the engine camera take the field of view of the camera's lens, the
// cutscene state its position and the play frame's cutscene-camera flag is
// set (the main pass leaves out the world's own draws); the game's fields of
// view come back and the flag clears once it stops.
int32_t Cutscene_CameraView(float* matrix);
