#pragma once

// The moving 3-D icon blocks of the character text files: per character, the
// camera offset and turn its icon is shown with, the action it poses in and
// whether it is forced flat. A block is made for each "moving_icon_start" and
// freed when the character's file is read again.

#include <cstdint>

struct MovingIconBlock {
    float cameraOffset[3] = {};
    float rotationY = 0.0f;
    int16_t action = -1;
    uint8_t force2d = 0;
};

constexpr int32_t kMovingIconCharacters = 700;

// Where every new block's camera offset starts.
extern float gMovingIconDefaultOffset[3];

// The character's block, null when it has none (or the id is out of range).
const MovingIconBlock* MovingIcon_Find(int32_t id);
// A fresh block for the character from the default offset, replacing any it had.
MovingIconBlock* MovingIcon_Begin(int32_t id);
void MovingIcon_Free(int32_t id);
void MovingIcons_FreeAll();

// Draws the character's moving icon: its loaded model (from the current
// context) in its rest pose, turned by the block's y rotation, scaled and
// placed at the screen point (x, y, depth + 1) with the camera offset taken
// off, at the alpha. Non-zero when the character has a block that is not
// forced flat and the model was drawn; 0 leaves the flat icon to be drawn.
int32_t MovingIcon_Draw(int32_t id, float x, float y, float depth, float scale, float alpha);
