#pragma once

// What game code asks of a character type's animations: the record
// accessors (one bounded chain of reads each, "none" for anything missing),
// the action-name tables, the controller's make-current and frame look-ups,
// and random picks from action lists.

#include "game/characters/CharacterAnimFrames.h"
#include "game/chartypes/CharRecords.h"

#include <cstdint>

struct CharAnimEntry;

// The game's values of one animation (an entry's "Game Data").
struct GameAnimData {
    int32_t flags = 0;
    uint8_t punchStreakLocator = 255;
    uint8_t stopFrame = 0;
    uint8_t minCycles = 0;
    uint8_t maxCycles = 0;
    float xSpeed = 0.0f;
    float zSpeed = 0.0f;
    uint8_t keyFrames[4] = {}; // hit, end, breakout, settle
};
using GAMEANIMDATA = GameAnimData;

// The entry of action A in the definition, null when there is none.
const CharAnimEntry* CharDef_AnimEntry(const CharDefinition* definition, int32_t action);

int32_t CharDef_HasAnim(const CharRecord* record, int32_t action);
// What the idle and build timing read of action A: its length in seconds,
// rate, exit frame, blend-out, the game data's variation flags (byte +8),
// stance flags (byte +10) and cycle counts, and the entry's flag word. 0 (out
// cleared) while the definition has no loaded entry for A.
int32_t CharDef_GetAnimInfo(const CharDefinition* definition, int32_t action, CharAnimInfo* out);
int32_t CharDef_HasAnim(const CharDefinition* definition, int32_t action);
int32_t CharDef_HasAnimEntry(const CharRecord* record, int32_t action);
int32_t CharDef_GetAnimFlag17(const CharRecord* record, int32_t action);
int32_t CharDef_GetAnimSpeedMultiply(const CharRecord* record, int32_t action);
float CharDef_GetAnimExitFrame(const CharRecord* record, int32_t action);
float CharDef_GetAnimBlendOutTime(const CharRecord* record, int32_t action);
float CharDef_GetAnimFrameRate(const CharRecord* record, int32_t action);
GameAnimData* CharDef_GetAnimGameData(const CharRecord* record, int32_t action);
int32_t CharDef_GetAnimGameFlags(const CharRecord* record, int32_t action);
float CharDef_GetAnimStopFrame(const CharRecord* record, int32_t action);
float CharDef_GetAnimZSpeed(const CharRecord* record, int32_t action);
float CharDef_GetAnimKeyFrame(const CharRecord* record, int32_t action, int32_t k);
void CharDef_GetAnimKeyFrames(const CharRecord* record, int32_t action, float out[4]);
int32_t CharDef_GetAnimSpeeds(const CharRecord* record, int32_t action, float* x, float* z);
// Seconds between two frames of the entry (see the frame rules); with
// subtractBlendOut the blend-out time is taken off. 0 without a loaded entry.
float CharDef_EntryTime(const CharAnimEntry* entry, float from, float to, int subtractBlendOut);
// The same for action A of the character's record visible from the current
// context; 0 for an id or action outside the table.
float CharDef_GetAnimTime(int32_t character, int32_t action, float from, float to, int subtractBlendOut);

// The action-name table (one name per action id) and the aliases ({name,
// id} pairs ended by a null name); both stay the caller's.
struct CharActionAlias {
    const char* name;
    int32_t action;
};
void CharAnim_SetActionNameTables(const char* const* actionNames, int32_t actionCount,
                                  const CharActionAlias* aliases);
int32_t CharAnim_FindActionByName(const char* name);
// The action of the record's entry of that name (case ignored), -1 when the
// record has none.
int32_t CharAnim_FindAnimByName(const CharRecord* record, const char* name);
const char* CharAnim_GetActionName(int32_t action);

// The controller.
void CharAnim_SetNow(CharAnimController* controller, int32_t action);
float* CharAnim_GetFramePtr(CharAnimController* controller, int32_t action, int acceptTarget, int acceptSource);
int32_t CharAnim_GetCurrentAction(const CharAnimController* controller);
int32_t CharAnim_IsBlending(const CharRecord* record, const CharAnimController* controller, int32_t from,
                            int32_t to);

// 1 when both characters' records in the current context have every action
// the controller plays.
int32_t CharAnim_IsPlayableByBoth(const CharAnimController* controller, int32_t character1, int32_t character2);
// The next action starts at a random frame of its range.
void CharAnim_RandomiseFrame(const CharRecord* record, CharAnimController* controller);
// The per-frame update: the controller's frames into the engine instance, the
// next action started, the instance advanced by step (30-per-second frames)
// at |speed|, the events and frames copied back, then the key frames passed.
void CharAnim_Update(const CharRecord* record, CharAnimController* controller, float step, float speed);
// Copies the source controller but keeps the destination's engine instance,
// which takes the source's animation queue and is evaluated at once.
void CharAnim_CopyController(CharAnimController* destination, const CharAnimController* source);
int32_t CharInst_DrawIfAny(CharInst* instance, const float* world, const float* overrideMatrix, const float* alpha);
// The number of random events this frame for a rate per second (per 60th).
int32_t Rand_RateCount(float ratePerSecond, float frameTime);
int32_t Rand_FrameRateCount(float ratePerFrame, float frameTime);

// A random item of the list other than avoid (-1: any); -1 for no list.
int32_t AnimList_PickRandom(const int16_t* list, int32_t count, int32_t avoid);
// The ids of the pairs {word, flags} (pair i: action i) holding every required
// flag whose action is available in the record; the number written.
int32_t AnimList_FilterAvailable(const CharRecord* record, const uint32_t (*pairs)[2], int32_t count,
                                 uint32_t required, int16_t* out, int32_t capacity);

// Poses the instance: keeps the flag, takes the world matrix (and moves its
// attachments) when given, evaluates it, writes the world matrices of
// locators 0-15 (the identity where the model has none) and fires its
// triggers. 0 for a null instance, else 1.
int32_t CharInst_PoseAt(CharInst* instance, const float* world, float (*locators)[16], int32_t poseFlag);
