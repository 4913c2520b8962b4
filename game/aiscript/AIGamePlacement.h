#pragma once

// What the activation and placement script rows need of the game mode and
// the front end. The entries default to the game's routines; a null entry is
// skipped and the row goes on as when the thing it asks for is not there.

#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AISystem.h"

#include <cstdint>

struct CharacterInstance;
class AIConvexLocator;

struct AIGamePlacementServices {
    // The front-end switch (hub, level select and front-end screens set it) and the notice switch.
    int32_t* frontEndSwitch = nullptr;
    int32_t* noticeSwitch = nullptr;
};
extern AIGamePlacementServices gAIGamePlacement;
// Its former entries, called directly: the spawner's position and yaw of a spawned character, a
// level scene special's position, the game camera's position and yaw (each 0 when none).
int32_t AIGame_SpawnerPlace(AISystem* system, int32_t spawner, float* position, uint16_t* yaw);
int32_t AIGame_SpecialPosition(const char* name, float* position);
int32_t AIGame_CameraPlace(float* position, uint16_t* yaw);
// A sock cursor at the sock's start (from its end backwards) advanced by a distance; 0 for a
// sock outside 0-31 or without points.
int32_t AIGame_SockPoint(int32_t sock, int32_t fromEnd, float distance, float* position, uint16_t* pitch,
                         uint16_t* yaw);
// The point 2 units behind the game camera; 0 without a camera.
int32_t AIGame_BehindCamera(float* position);
// The entries backed by the game's own routines.
AIGamePlacementServices AIGamePlacement_Defaults();

// Active-set counters, one per set number 1-32 (index 0 is set 1).
extern uint8_t gAIGameActiveSets[32];
// The game's last snap position.
extern float gAIGameLastSnap[3];

// The script instance a character runs (null without one).
AIScriptInstance* AIGame_CharacterScript(CharacterInstance* character);
// A character's set number, 1 to 32, 0 none.
int32_t AIGame_CharacterSet(CharacterInstance* character);
// Activates one character: a placed one gets its body back and the game's
// activation hook (a player character joins the script of the game mode), a
// spawned one is rebuilt from its spawner; its set counter goes up.
void AIGame_ActivateCharacter(AISystem* system, CharacterInstance* character);

// The locator name rows build: the base, then "_" and the player index (when
// the character has one) for byIndex, "_" and the character's record name for
// byName, "_" and a random number below randomCount, the first that applies.
bool AIGame_LocatorName(char* out, int32_t size, const char* base, const CharacterInstance* character,
                        bool byIndex, bool byName, int32_t randomCount);
// The placement after a snap: moved (set for locators, teleported for the
// others), headed, its remembered positions and the game's last snap
// position the new one, standing still, aligned and, unless told, on the ground.
void AIGame_PlaceCharacter(CharacterInstance* character, const float* position, uint16_t yaw, bool teleport,
                           bool placeOnGround);
