#pragma once

// The per-kind guards every use routine calls first: each returns the
// character's current use object when it is of its kind and still usable,
// and otherwise clears the use record and returns null. Beside them the use
// target's world point and the per-frame use marker with its fade.

#include <cstdint>

struct CharacterInstance;
struct UseLinkRecord;

// Object kinds of the use-kind table's category column.
enum UseObjectKind : int32_t {
    kUseNone = 0, kUseCharacter = 1, kUsePart = 2, kUseBolt = 3, kUseBlowUp = 7, kUsePlug = 8, kUseMagicGizmo = 9,
    kUseMagicObject = 10, kUseObstacle = 11, kUseGizmoObstacle = 12, kUseBuildIt = 14, kUseSpellIt = 15, kUseDig = 16,
    kUsePuzzle = 17, kUseTechno = 18, kUseTeleport = 19, kUseMixer = 20, kUsePullChain = 21, kUseSwitch = 22,
    kUseHatMachine = 23, kUseItem = 24, kUseLocomote = 25, kUseGrapple = 26, kUseLightFocus = 27,
};

// The gizmo presence bits the guards test (the state half of the gizmo flag word).
constexpr uint32_t kUseGizmoActiveBit = 0x10000;
constexpr uint32_t kUseGizmoShownBit = 0x20000;

// The SpellIt action id (-1: none).
extern int16_t gUseSpellItAction;

// The guards, one per kind.
void* Character_GetUsedPullChain(CharacterInstance* character);
// The gizmo the character uses: a use object of kind 21 that is still usable.
inline void* Character_GetUsedGizmo(CharacterInstance* character) { return Character_GetUsedPullChain(character); }
void* Character_GetUsedMixer(CharacterInstance* character);
void* Character_GetUsedTeleport(CharacterInstance* character);
void* Character_GetUsedMagicGizmo(CharacterInstance* character);
void* Character_GetUsedTechno(CharacterInstance* character);
void* Character_GetUsedPuzzle(CharacterInstance* character);
void* Character_GetUsedDig(CharacterInstance* character);
void* Character_GetUsedHatMachine(CharacterInstance* character);
void* Character_GetUsedSwitch(CharacterInstance* character);
void* Character_GetUsedItem(CharacterInstance* character);
void* Character_GetUsedLocomote(CharacterInstance* character);
void* Character_GetUsedBlowUp(CharacterInstance* character);
CharacterInstance* Character_GetUsedCharacter(CharacterInstance* character);
void* Character_GetUsedPlug(CharacterInstance* character);
void* Character_GetUsedSpellIt(CharacterInstance* character);

// 1 and the point, or 0 and the zero vector.
int32_t Character_GetUseTargetPoint(CharacterInstance* character, float out[3]);

// The per-frame marker update and fade.
void Character_UpdateUseMarker(CharacterInstance* character);
// The marker's neighbours in the game: the screen transition's level and the
// marker drawn as world text.
float UseMarker_FadeLevel();
void UseMarker_DrawText(const CharacterInstance* c, uint32_t style, const float point[3], float size,
                        const uint8_t rgb[3], uint8_t alpha, uint32_t viewBits);

// The glow target and hold time of a use record (kept in its words).
float UseRecord_GlowTarget(const UseLinkRecord* record);
void UseRecord_SetGlowTarget(UseLinkRecord* record, float value);
float UseRecord_HoldTime(const UseLinkRecord* record);
void UseRecord_SetHoldTime(UseLinkRecord* record, float value);
// The radius of the progress ring around the use point (its first word).
float UseRecord_RingRadius(const UseLinkRecord* record);
