#pragma once

// Objects offering themselves for use to characters: the use-kind table, the
// use link record each character keeps, the recorded offer with its line of
// sight test, and the search for the player using a thing.

#include <cstdint>

struct CharacterInstance;

struct UseKindRow {
    const char* name;
    uint8_t category;
    uint16_t flags;
};
constexpr int32_t kUseKindCount = 49;
extern const UseKindRow kUseKinds[kUseKindCount];

enum UseKind : int32_t {
    GLOW_MAGIC_MAGIC, GLOW_MAGIC_MAGICOBJECT, GLOW_MAGIC_GAMEOBJECT, GLOW_MAGIC_PART, GLOW_MAGIC_GIZMOOBSTACLE,
    GLOW_MAGICPUSH_GAMEOBJECT, GLOW_MAGIC_LOCOMOTE, GLOW_MAGIC_SPECIAL_LEVITATE, GLOW_CABLE_GAMEOBJECT,
    GLOW_CABLE_GIZMOOBSTACLE, GLOW_THROW_OBJ, GLOW_THROW_BLOWUP, GLOW_THROW_PLUG, GLOW_THROW_NO_TGT,
    GLOW_PICKUP_ITEM, GLOW_PLUG_ITEM, GLOW_PLUG_SUPERCARRY_ITEM, GLOW_UNCLIP_ITEM, GLOW_GRABTHROW_ITEM,
    GLOW_WHIP_PICKUP_ITEM, GLOW_WHIP_PICKUP_SUPERCARRY_ITEM, GLOW_WHIP_GAMEOBJ_NEAR, GLOW_WHIP_GAMEOBJ_MID,
    GLOW_WHIP_GAMEOBJ_FAR, GLOW_WHIP_BLOWUP_NEAR, GLOW_WHIP_BLOWUP_MID, GLOW_WHIP_BLOWUP_FAR, GLOW_WHIP_AIRCRACK,
    GLOW_WHIP_SPECIALMOVE, GLOW_WHIP_GRAPPLE, GLOW_WHIP_OBSTACLE, GLOW_BUILDIT, GLOW_SPELLIT, GLOW_DIG,
    GLOW_GIZPUZZLE, GLOW_TECHNO, GLOW_TECHNO_ATTACH_CRANK, GLOW_ITEM_IN_OUT, GLOW_TELEPORT, GLOW_TRANSFORM_OBST,
    GLOW_GIZMIXER, GLOW_PULLCHAIN, GLOW_SWITCH, GLOW_HATMACHINE, GLOW_LIGHTBEAM_FOCUS, GLOW_LIGHTBEAM_PLUG,
    GLOW_MAGIC_BOLT, GLOW_MAGICPULL_GIZITEM, GLOW_GREET,
};

// Kind flag bit 4: the offer is tested for line of sight.
constexpr uint16_t kUseKindLineOfSight = 0x10;

// Use info word: kind bits 0-6, mode bits 8-9, has-index bit 10, index bits 16-23.
constexpr uint32_t kUseInfoHasIndex = 0x400;
inline int32_t UseInfo_Kind(uint32_t info) { return static_cast<int32_t>(info & 0x7F); }
inline int32_t UseInfo_Index(uint32_t info) { return static_cast<int32_t>((info >> 16) & 0xFF); }

struct UseLinkRecord {
    float aimPoint[3] = {};
    void* currentObject = nullptr;
    uint32_t currentInfo = 0;
    void* requestedObject = nullptr;
    uint32_t requestedInfo = 0;
    float glowLevel = 0.0f;
    uint32_t glowWord = 0;
    float glowRate = 0.0f;
    uint32_t words[2] = {};
};

// The character's own use-link record; null for no character.
UseLinkRecord* Character_UseLink(CharacterInstance* character);

// Whether a sight ray's hit belongs to the offered object of a category (7
// destroyable, 9 magic gizmo, 15 spell-it gizmo, 24 carried item, 25 locomote
// construction): the hit object is one of its bodies, or, for a destroyable,
// the hit point (the ray's end at the hit) lies inside it.
bool GizmoUse_HitBelongs(int32_t category, void* object, const float* hit, intptr_t hitObject);

void LinkRecord_Init(UseLinkRecord* record);
int32_t Character_HasRequestedUse(CharacterInstance* character);
int32_t Character_NotUsingGizmo(CharacterInstance* character);
// 1 when the offer was recorded; object is a gizmo, a character or a scene
// object as the kind's category says.
int32_t Character_CheckUseReach(CharacterInstance* character, int32_t kind, void* object, int32_t mode,
                                int32_t useIndex);
CharacterInstance* Player_FindUsingGizmo(int32_t kind, void* object, int32_t useIndex);
void* Character_GetMagicObjectInUse(CharacterInstance* character);
int32_t Character_IsUsingWithoutTarget(CharacterInstance* character);
