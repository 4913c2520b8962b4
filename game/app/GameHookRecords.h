#pragma once

// The hook records the shared gameplay code reads: switches, tuning values
// and callbacks installed once at start-up (a null callback means the
// module's default).

#include <cstdint>

class BlowUp;
class GizItem;
class GizmoObstacle;
class GizmoObstacleManager;
struct BoltType;
struct CharacterInstance;
struct ItemSlot;
struct ItemType;
struct SpellBoltRecord;
struct SpellTarget;
struct TargetIconColour;
struct TargetRecord;

// The magic-target gizmo reads its record (C) as the game mode's magic settings
// (gGizmoMagicSettings); the spell-letter (B) and construction (A) records are
// their units' own (gSpellItOptions, gLocomoteHighlight).

// The spell interface record: bytes 0-7 and its callbacks in slot order.
struct SpellInterfaceRecord {
    uint8_t bytes[8] = {};
    int32_t (*castButtonState)(const CharacterInstance* character) = nullptr;
    int32_t (*stepCastButton)(CharacterInstance* character, int32_t state) = nullptr;
    int32_t (*permission)() = nullptr;
    int32_t (*findForBolt)(CharacterInstance* character, int32_t bolt, float range, const float origin[3],
                           const float direction[3], int32_t* outAnimation) = nullptr;
    int32_t (*pickOnScreen)(void* world, CharacterInstance* character, void* unused, TargetRecord* out) = nullptr;
    int32_t (*chooseCastAnimation)(CharacterInstance* character, int32_t proposed, int32_t bolt) = nullptr;
};
extern SpellInterfaceRecord gSpellInterface;

// The bolt interface record: which bolt a character casts, whether and how a bolt
// affects a character, and what a landing bolt does.
struct BoltInterfaceRecord {
    uint8_t bytes[4] = {};
    float floats[2] = {};
    int32_t (*chooseForNonPlayer)(CharacterInstance* character) = nullptr;
    int32_t (*chooseForTarget)(CharacterInstance* caster, const SpellTarget* target) = nullptr;
    int32_t (*affectsCharacter)(CharacterInstance* character, int32_t bolt, const SpellBoltRecord* record) = nullptr;
    int32_t (*hitCharacter)(CharacterInstance* character, SpellBoltRecord* bolt, int32_t boltId) = nullptr;
    int32_t (*appliesEffect)(CharacterInstance* character, const SpellBoltRecord* bolt, const BoltType* type) =
        nullptr;
    int32_t (*onImpact)(SpellBoltRecord* bolt) = nullptr;
};
extern BoltInterfaceRecord gBoltInterface;

// The target-list interface record.
struct TargetListInterfaceRecord {
    uint8_t bytes[2] = {};
    int32_t (*markHeld)(void* unused, TargetRecord* record) = nullptr;
    int32_t (*add)(CharacterInstance* character, TargetRecord* record, void* unused) = nullptr;
    int32_t (*step)(CharacterInstance* character) = nullptr;
    void (*removeHeld)(CharacterInstance* character) = nullptr;
    int32_t (*permission)() = nullptr;
    int32_t (*icon)(CharacterInstance* character, TargetRecord* record, TargetIconColour* colour) = nullptr;
};
extern TargetListInterfaceRecord gTargetListInterface;

// The character hooks record: a character created or changed type, and the sparkle burst.
struct CharacterHooksRecord {
    uint8_t enabled = 0;
    void (*createdSpells)(CharacterInstance* character) = nullptr;
    void (*sparkleBurst)(const float position[3], float minRadius, float maxRadius, float rate,
                         int32_t alternate) = nullptr;
};
extern CharacterHooksRecord gCharacterHooks;

// The item interface record: the light and glow of items and the item rules of a character.
struct ItemInterfaceRecord {
    uint8_t bytes[2] = {};
    void (*stepLight)(CharacterInstance* character, ItemSlot* slot, GizItem* item, const ItemType* type, float power,
                      int32_t seed, int32_t update) = nullptr;
    void (*drawGlow)(CharacterInstance* character, ItemSlot* slot, GizItem* item, const ItemType* type,
                     const float* matrix, int32_t seed) = nullptr;
    void (*applyItemRules)(CharacterInstance* character) = nullptr;
};
extern ItemInterfaceRecord gItemInterface;

// The game hooks record's counting rule.
extern int32_t (*gCountsAsPlayerHook)(CharacterInstance* first, CharacterInstance* second);

// Single callback words the gizmo, character and shop code read.
struct GameCallbackWords {
    int32_t (*canUseMagicTarget)(const CharacterInstance* character, int32_t kind) = nullptr;
    int32_t (*blowUpBoltHit)(void* manager, BlowUp* object, const SpellBoltRecord* bolt) = nullptr;
    int32_t (*obstacleBoltAllowed)(GizmoObstacleManager* manager, GizmoObstacle* obstacle,
                                   const SpellBoltRecord* bolt) = nullptr;
    int32_t (*canUseSpellNow)(const CharacterInstance* character) = nullptr;
    int32_t (*dependentIdFilter)() = nullptr;
    void (*levitationDrop)(CharacterInstance* character) = nullptr;
    uint32_t (*wandLightFlag)(CharacterInstance* character) = nullptr;
    void (*stepSpellMode)(CharacterInstance* character, int32_t pressed, int32_t unused1, int32_t unused2,
                          int32_t takeOver) = nullptr;
    void (*leaveTransformation)(CharacterInstance* character, int32_t mode) = nullptr;
    void (*createExtraAnimStates)(CharacterInstance* character) = nullptr;
    void (*stepCloakAnimation)(CharacterInstance* character, float* matrices) = nullptr;
};
extern GameCallbackWords gGameCallbacks;

// Fills the records above with this game's functions and settings.
void GameHookRecords_Install();
// Back to nothing installed (tests).
void GameHookRecords_Reset();
