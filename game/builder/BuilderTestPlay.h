#pragma once

// The switch from building to test play: the test characters, the restart
// from a character's position or the level's start points, and what the
// players still had in hand; and the flashing prompt of the held switch.

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
class BuilderEditor;

// The characters the players become in test play (-1 none).
extern int16_t gBuilderTestCharacters[2];

struct BuilderTestPlayServices {
    // Restarts the level with the start points given (each may be null).
    void (*restartLevel)(const float* player1, const float* player2, const uint16_t* yaw1, const uint16_t* yaw2);
    // The first character of the current area's list that may be a test
    // character (-1 none).
    int32_t (*areaTestCharacter)();
    // Every player's pad, and one character's pad at a strength.
    void (*rumbleAll)();
    void (*rumbleStrength)(CharacterInstance* character, float strength);
    // A one-frame world text at a point (scale, white).
    void (*postText)(const char* text, const float* point, float scale);
};
extern BuilderTestPlayServices gBuilderTestPlayServices;

// The piece the player carried when the test began: put back, or lost when it never stood in the level.
// (Declared with the pages: Builder_CancelHeldPiece, Builder_StartTestPlay, Builder_ShowHoldPrompt.)

// The carried gizmo's race kind: 1 start, 2 checkpoint, 3 finish, 4 the
// output socket of a finish, 0 none.
int32_t Builder_CarriedRaceKind(BuilderEditor* builder, WorldInfo* world, int32_t playerSlot);
