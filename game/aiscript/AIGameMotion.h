#pragma once

// What the moving, facing and following script rows need of the AI
// system's orders, the level's splines, the view and the character actions.

#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AIScriptMoves.h"
#include "gameapi/ai/AISystem.h"

#include <cstdint>

struct CharacterInstance;
struct RySpline;

// Follow flags are the AI system's (kAIFollowOffPath, kAIFollowIgnoreRadius).

// Bit 0x800000 of behaviour flags word 2: the character walks backwards.
constexpr uint32_t kAIBehaviourWalkBackwards = 0x800000;

// The players' follow offsets, and the game-wide override (above 0: 0.01 for every player).
struct AIGameMotionServices {
    float followOffsets[8] = {};
    float followOverride = 0.0f;
};
extern AIGameMotionServices gAIGameMotion;
// The yaw of the spawner record and of the builder piece a character came from, and that piece's
// position (each 0 when none).
int32_t AIGame_SpawnerYaw(int32_t spawner, uint16_t* yaw);
int32_t AIGame_PieceYaw(const CharacterInstance* character, uint16_t* yaw);
int32_t AIGame_PiecePosition(const CharacterInstance* character, float* position);
// The current view's eye position; 0 without a view.
int32_t AIGame_EyePosition(float* out);
// Starts the character on the spline at a distance along it.
void AIGame_StartPath(CharacterInstance* character, const RySpline* spline, float distance, int32_t looping);
// A move request of the creature towards a point (mode 1 path, 2 away, 7 straight on) with a radius
// and a goal range: its script instance's order, else its goal.
void AIGame_MoveTo(AICreature* creature, const float* point, int32_t mode, float radius, float goalRange);
// A follow request of the character after another: the AI system's follow of their creatures.
void AIGame_Follow(CharacterInstance* character, CharacterInstance* followed, uint32_t flags, float distance);
// The level's spline of that name (null none), and every one whose name the text matches (at most max).
const RySpline* AIGame_FindSpline(const char* name);
int32_t AIGame_FindSplines(const char* text, const RySpline** out, int32_t max);

// The spline SelectRandomSpline chose last (null none), read by the spline creature rows.
extern const RySpline* gAIGameSelectedSpline;

// The frame time of the script update running now (the rows take none of their own).
float AIGame_FrameTime();
// A speed word: "RUN" 0, "WALK" 1, "TIPTOE" 2, any other -1.
int32_t AIGame_SpeedWord(const char* word);
// Offers the word as a speed word: an accepted one sets the creature's speed
// mode and steering mode 7. True when accepted.
bool AIGame_ApplySpeedWord(AICreature* creature, const char* word);
// A word's expression value (the number it gives without an evaluator).
float AIGame_Evaluate(AIScriptInstance* instance, const char* word);
// Script degrees as a 16-bit angle: truncated to whole degrees, times 182.04445, wrapped to 16 bits.
uint16_t AIGame_DegreesToYaw(float degrees);
// The yaw words of the facing and walking rows: "roty=original" (the
// spawner's yaw, else the builder piece's plus a quarter turn), "roty="
// degrees and "plus=" degrees change *yaw. False for any other word.
bool AIGame_YawWord(const AIScriptInstance* instance, const CharacterInstance* character, char** word, uint16_t* yaw);
// The point one unit from a position along a yaw: position + (sin, 0, cos).
void AIGame_PointAlongYaw(const float* position, uint16_t yaw, float* out);
// The timed rule: done (1) on the call that brings a positive timer to 0 or below.
int32_t AIGame_RunTimer(float* timer, float frameTime);
// Adds buttons to the character's held-buttons word (nothing without a pad).
void AIGame_HoldButtons(CharacterInstance* character, uint32_t buttons);
// The line's two 32-bit working words read and written as floats.
float AIGame_LineFloat(const AIScriptInstance* instance, int32_t n);
void AIGame_SetLineFloat(AIScriptInstance* instance, int32_t n, float value);
// The go-to rows' arrival test: the squared distance (horizontal with xzOnly)
// from the creature to the target within (frame time x speed + goal range + 0.1)^2.
bool AIGame_Arrived(const AICreature* creature, const CharacterInstance* character, const float* target,
                    float goalRange, bool xzOnly);
// The go-to rows' wait at the target: 0 while the wait timer runs down, then
// the move request ends and 1.
int32_t AIGame_HoldAtTarget(AIScriptInstance* instance, AICreature* creature);
// The character a creature's opponent is, or null.
CharacterInstance* AIGame_OpponentCharacter(AICreature* creature);
