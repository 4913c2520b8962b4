#pragma once

// What characters do with their items outside the slot moves: the per-frame
// slot update, the "GizItem" action and its phases, the button decisions,
// the throw target search, and releasing items by throw, drop or plug.

#include <cstdint>

struct CharacterInstance;
struct ItemSlot;
struct ItemType;
struct WorldInfo;
struct RyHSpecial;
class GizItem;
class GizmoBase;
class GizItemPersistence;

// Throw target kinds (bits 0-3 of the target word) and its class bits.
constexpr uint8_t kThrowTargetNone = 1;
constexpr uint8_t kThrowTargetCharacter = 2;
constexpr uint8_t kThrowTargetBlowUp = 5;
constexpr uint8_t kThrowTargetPlug = 7;
constexpr uint8_t kThrowTargetBlocked = 0x10;
constexpr uint8_t kThrowTargetFar = 0x20;
inline int32_t ThrowTarget_Class(uint8_t word) { return (word >> 4) & 3; }

// Release modes.
constexpr int32_t kReleasePickable = 1;
constexpr int32_t kReleaseThrown = 4;

// The item action's phases.
enum ItemPhase : uint8_t {
    kPhasePickUp = 1, kPhaseThrow = 2, kPhaseBash = 3, kPhasePutAway = 4, kPhaseTakeOut = 5, kPhasePlug = 6,
    kPhaseUnclip = 7, kPhaseTechno = 8, kPhaseMixer = 9, kPhasePull = 10,
};
// Action flag: a pick-up has taken place.
constexpr uint32_t kItemActionPickedUp = 0x40;

struct ItemFlightTarget {
    void* object = nullptr;
    int32_t kind = 0; // 2 a character, 5 a destroyable, 7 a plug
};

// The game's settings the item use reads.
struct ItemUseServices {
    // Game configuration of the "items" block.
    uint8_t usingTargeting = 0, quickTargeting = 0, pickUpGetOut = 0;
    // The game's wand-combo switch: a held "wand" item lets combos start.
    uint8_t wandCombo = 0;
};
extern ItemUseServices gItemUseServices;
// The character definition lets it carry items (empty: it does).
int32_t ItemUse_CanCarry(const CharacterInstance*);
// The item flag word of the game data of the current animation.
uint32_t ItemUse_AnimItemFlags(CharacterInstance*);
int32_t ItemUse_HasAnim(CharacterInstance*, int32_t anim);
void ItemUse_PlayAnim(CharacterInstance*, int32_t anim);
int32_t ItemUse_ThrowHandLocator(const CharacterInstance*);
void ItemUse_ReleaseFlight(GizItem*);
// The flight's remaining time, taken over by a picked-up item.
float ItemUse_FlightTime(const GizItem*);
void ItemUse_SetFlightFlags(GizItem*, uint32_t flags, const float* vector);
int32_t ItemUse_IsProtected(const CharacterInstance*);
// A game sound at the character (152 throw, 153 pick-up) or the type's own.
void ItemUse_PlayGameSound(CharacterInstance*, int32_t sound);
void ItemUse_Rumble(CharacterInstance*);
// The per-item and end-of-update hooks of the item settings.
void ItemUse_PerItem(CharacterInstance*, ItemSlot*, float lifetime);
int32_t ItemUse_PlugHasLink(GizmoBase* plug);
void ItemUse_PlugPosition(GizmoBase* plug, float out[3]);
int32_t ItemUse_Targetable(const CharacterInstance* thrower, const CharacterInstance* other);
// The definition's locator byte for an item locator id (-1 none).
int32_t ItemUse_ItemLocator(const CharacterInstance*, uint16_t locatorId);
// The character's world matrix of one of its locators: 1 when it has it.
int32_t ItemUse_LocatorMatrix(CharacterInstance*, int32_t locator, float out[16]);
// Key frame 0 (hit) or 1 (end) of the animation, 0 when it has none.
float ItemUse_KeyFrame(CharacterInstance*, int32_t anim, int32_t which);
// The frame counter when the animation is the current one, else -1.
float ItemUse_FrameOf(CharacterInstance*, int32_t anim);
float ItemUse_AnimLength(CharacterInstance*, int32_t anim);
// A flight told to stop lies where it is.
void ItemUse_StopFlight(GizItem*);
// A bomb going off: the item settings' explosion at the matrix's place.
void ItemUse_Explode(GizItem*, const float* matrix, CharacterInstance* owner);
// The game plays (modes 11 and 12): item sounds are heard only then.
int32_t ItemUse_GamePlaying();

// An action id by name, looked up again only when another table is put in use.
struct ItemActionName {
    const char* name;
    const void* table = nullptr;
    int16_t id = -1;
};
int16_t ItemAction_Lookup(ItemActionName& action);
// The "GizItem" action id of the table in use, -1 without one.
int16_t ItemAction_Id();
int32_t Character_InItemAction(const CharacterInstance* c, int32_t phase);

// Per-frame slot update and the choice of the held item.
void Character_UpdateItems(CharacterInstance* c);
ItemSlot* Character_TakeOutBestItem(CharacterInstance* c, int32_t mode, int32_t argument, int32_t giveDefaults,
                                    int32_t dontTakeOut);
void Character_GiveDefaultItems(CharacterInstance* c, int32_t takeOut, int32_t hold);
void Character_ClearItems(CharacterInstance* c);
// Level exit: the player characters' items go into the records or home.
// next is the level about to be entered (null none); hubs and areas decide.
struct ItemLevelFacts {
    int32_t builtByBuilder = 0, hub = 0, storyHubArea = 0, area = -1;
};
void GizItemPersistence_StoreCarried(GizItemPersistence* p, WorldInfo* level, const ItemLevelFacts* current,
                                     const ItemLevelFacts* next);

// Locators and release.
void ItemSlot_GetLocatorMatrix(CharacterInstance* c, const ItemSlot* slot, float out[16]);
// Draws a scene object at a character locator (the locator matrices when
// given, else the character's own; its world matrix without the locator):
// the frame turned by the rotation, moved by the offset in its own space and
// scaled. The matrix used goes to out (may be null); 1 when drawn.
int32_t Game_DrawAtCharacterLocator(WorldInfo* level, CharacterInstance* c, int32_t unused, const RyHSpecial* object,
                                    int32_t locator, int32_t unused2, const float* locatorMatrices,
                                    const float* rotation, const float* offset, float scale, int32_t lit, float* out);
// Draws the slot's item at its place: a stowed item at its place once its
// scale has reached the place's, else at the hold locator; with withMatrix the
// matrix used goes to out and a held gun's muzzle follows it. 1 when drawn.
int32_t ItemSlot_AttachToLocator(WorldInfo* level, CharacterInstance* c, ItemSlot* slot, float* out, int32_t withMatrix);
GizItem* Character_DropItem(CharacterInstance* c, ItemSlot* slot, int32_t withThrow, const float* velocity);
GizItem* Character_DetachItem(CharacterInstance* c, ItemSlot* slot);
GizItem* Character_ReleaseItem(CharacterInstance* c, ItemSlot* slot, int32_t mode, const float* matrix,
                               const float* velocity, const ItemFlightTarget* target, CharacterInstance* catcher,
                               float time);
void Character_ThrowItem(CharacterInstance* c, ItemSlot* slot, int32_t targetClass, const float* velocity,
                         const float* handOffset, float fuse);
int32_t Character_PlugItem(GizmoBase* plug, CharacterInstance* c, ItemSlot* slot, GizItem* item, int32_t flags);
GizItem* Character_DropCurrentItem(CharacterInstance* c, int32_t mode, const float* velocity);
void Character_DropItemRandomly(CharacterInstance* c, ItemSlot* slot, int32_t cause, const float* velocity);
void Character_DropItemsOnHit(CharacterInstance* c, int32_t cause);
void Character_PlayItemPickupSound(CharacterInstance* c, const ItemType* type);
// Classes 0-4 ("standard", "advanced", "super", "sniper"; any other word 0) with their
// item-hit immunity; definitionBytes are the weapon bytes a class-0 non-player takes.
int32_t ItemWeaponClass_FromWord(const char* word);
void Character_SetWeaponClass(CharacterInstance* c, int32_t weaponClass, const uint8_t definitionBytes[2]);
int32_t GizItem_Launch(GizItem* item, int32_t thrown, const ItemFlightTarget* target, const float* matrix,
                       const float* velocity, CharacterInstance* catcher, float time);
void GizItem_StartFlight(GizItem* item, int32_t flags, const float* matrix, const float* velocity,
                         const ItemFlightTarget* target, CharacterInstance* catcher, float time);

// The action and its phases.
int32_t Character_BeginPickUp(CharacterInstance* c, GizItem* item);
void Character_UpdateItemUse(CharacterInstance* c, int32_t attack, int32_t use, int32_t pass);
int32_t Character_FaceItemActionTarget(CharacterInstance* c);
int32_t GizItemAction_Update(CharacterInstance* c);
// Starts the item action in a phase with a slot or item and an animation (-1 none).
void Character_StartItemAction(CharacterInstance* c, uint8_t phase, void* actionItem, int32_t anim);

// Phase 2 with the slot and the use target; 0 when a copy of the type was thrown this frame.
int32_t Character_StartThrowPhase(CharacterInstance* c, ItemSlot* s);

// The throw target search: in front of the character, or near the aim point while aiming.
int32_t Character_FindThrowTarget(WorldInfo* world, CharacterInstance* c, uint32_t needLo, uint32_t needHi);
// The aiming action before a throw: entered when the attack button has been held 0.25 s.
void Character_UpdateThrowAiming(WorldInfo* world, CharacterInstance* c);

// The game-wide throw speed scripts may impose; -1.0 lets each item use its own.
void Items_SetThrowSpeed(float speed);
float Items_ThrowSpeed();
