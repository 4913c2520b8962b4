#pragma once

// The take-over's game-wide state: the tag settings the level start and the
// housekeeping write, the take-over code's per-level words, and the kept
// take-over list through which mounts survive level and area changes.

#include "game/characters/CharacterUpdate.h"

#include <cstdint>

struct CharacterInstance;
struct WorldInfo;

// Tag settings. Mode 2 cycles through the party, mode 3 takes the nearest
// eligible character; a distance of 0 or less is no limit.
constexpr uint32_t kTagFlagTrail = 0x2;
constexpr uint32_t kTagFlagAlwaysBlend = 0x4;
constexpr uint32_t kTagFlagFailSound = 0x8;
constexpr uint32_t kTagFlagBehind = 0x10;
struct TagSettings {
    int32_t mode = 2;
    float distance = 0.0f;
    uint32_t flags = 0;
    CharacterInstance* lastTagger = nullptr;
};
extern TagSettings gTagSettings;
// The game's wide-search mode (any party member at any distance).
extern int32_t gTagWideSearch;
void Tag_Configure(int32_t mode, float distance, uint32_t flags);

// Area flag bit 6: any character may be tagged. Level flag word B bit 6:
// the short tag distance.
constexpr uint32_t kAreaAnyCharacterTag = 1u << 6;
constexpr uint32_t kLevel2ShortTagDistance = 1u << 6;
// Level flag word B: a mount's rider may not tag away from it.
constexpr uint32_t kLevel2NoTagFromMount = 1u << 7;
// The level start's tag preset for the world's area and level.
void TakeOver_SetupDisplay(WorldInfo* world);

// The take-over code's per-level words: the release lock the scripts set.
// The two-player swap request (first: the requester, second: its target,
// pending: confirmed) is the character update's, which carries it out.
struct TakeOverState {
    int32_t releaseLock = 0;
    int32_t proximityEnabled = 1;
    int32_t blocked = 0; // the game's take-over block: no mount is looked for
};
extern TakeOverState gTakeOver;
// Clears the release lock, the swap request and the last tagger.
void TakeOver_Reset();

// Kept take-overs: up to eight mounts, each with where it was last seen.
constexpr int32_t kKeptTakeOverCapacity = 8;
constexpr uint8_t kKeptNone = 255;
struct KeptTakeOver {
    CharacterInstance* character = nullptr;
    float position[3] = {};
    uint32_t yaw = 0;
    char name[16] = {};
    int16_t type = -1;
    uint8_t placement = kKeptNone;
    uint8_t homeLevel = kKeptNone;
    uint8_t currentLevel = kKeptNone;
    uint8_t hitPoints = 0;
    uint8_t riderSlot = kKeptNone;
};
struct KeptTakeOverList {
    KeptTakeOver records[kKeptTakeOverCapacity];
    int32_t count = 0;
};
extern KeptTakeOverList gKeptTakeOvers;

// Level record flag word A ("forget_takeovers"): mounts of this level are never kept.
constexpr uint32_t kLevelNoKeptTakeOvers = 1u << 20;
// Control flag bits a mount needs to be kept (bits 10 and 14).
constexpr uint32_t kKeptControlBits = (1u << 10) | (1u << 14);


// The id byte of the current level (255 without one).
uint8_t KeptTakeOvers_LevelId();
void KeptTakeOvers_Add(CharacterInstance* character);
void KeptTakeOvers_Clear();
// The level's characters are gone: every record forgets its character (the
// records themselves stay for the next level).
void KeptTakeOvers_ForgetCharacters();
// Once a frame: where each live mount is and who rides it.
void KeptTakeOvers_Snapshot();
// After a level or area load: mounts are found, made or removed for the
// current level and riders mount again.
void KeptTakeOvers_Restore(int32_t levelChanged);

// Riding: the rider jumps onto the mount ("GetIn"), control passes to the
// mount through the control swap in take-over mode and the rider stays at
// the mount point in "BeenTakenOver" until the exit button or a buck.
constexpr float kTakeOverDelay = 0.25f;    // an exit press is ignored this long after a link
constexpr float kTakeOverReach = 9.0f;     // the squared distance a candidate must be below
constexpr float kTakeOverJumpTime = 0.5f;
// The exit button, the no-exit-while-jumping rule and the buck clearance are
// the game configuration's ("takeover_jumptoexit", "takeover_noexitwhilejumping",
// "buck_clearance").
// Whether the character can play the animation (its model).
bool TakeOver_HasAnim(const CharacterInstance* c, int32_t anim);
// Whether the character's type may be taken over ("can_take_over").
bool TakeOver_CanBeTakenOver(const CharacterInstance* c);

void TakeOver_Begin(CharacterInstance* rider, CharacterInstance* mount, int32_t cameraBlend, int32_t immediate);
void TakeOver_StartJump(CharacterInstance* rider, CharacterInstance* mount);
void TakeOver_Link(CharacterInstance* rider, CharacterInstance* mount, int32_t cameraBlend);
int32_t TakeOver_LinkImmediate(CharacterInstance* rider, CharacterInstance* mount, int32_t cameraBlend);
// Per frame: the jump, the search for a mount (pressed: take it) and the exit.
void TakeOver_Update(CharacterInstance* character, int32_t pressed);
// The nearest mount in front within reach, or null.
CharacterInstance* TakeOver_FindCandidate(CharacterInstance* rider);
void TakeOver_Release(CharacterInstance* character, const float* position);
void TakeOver_ReleaseAllPlayers();
void TakeOver_PlaceRider(CharacterInstance* rider, const float* position);
void TakeOver_GetMountPoint(const CharacterInstance* mount, float out[3]);
// The rider leaves its mount with a hop clear of the mount's top.
void TakeOver_EjectHop(CharacterInstance* rider, CharacterInstance* mount);
void TakeOver_ChooseRideAnim(CharacterInstance* rider, CharacterInstance* mount);

// Chained take-overs: a mount coupled as a rider to a host. The chain hook
// says whether a character's coupling releases with it (default: the
// "auto_release_coupled_take_over" flag of the host's type).
using TakeOverChainHook = int32_t (*)(const CharacterInstance* character);
void TakeOver_SetChainHook(TakeOverChainHook hook); // null: the default test
int32_t TakeOver_IsChained(const CharacterInstance* character);
int32_t TakeOver_DefaultChainTest(const CharacterInstance* character);

// The buck: a mount able to buck ("buck_rider" and a "buck" animation)
// throws its rider off at the buck's hit frame.
int32_t TakeOver_StartBuck(CharacterInstance* mount, CharacterInstance* rider);
void TakeOver_UpdateBuck(CharacterInstance* mount, int32_t request);

// The start of the "AlterEgo" action: the character moves on at its
// animation's forward speed; 0 for a type without an alter ego.
int32_t Action_AlterEgoStart(CharacterInstance* character);
