#pragma once

// Item types: what an item is and can do, read per level container from its
// "PlayerItemTypes.txt" into one table, found by a global index that counts
// through the tables of the permanent containers and then the level's own.

#include <cstdint>

struct RyPak;
struct WorldInfo;

constexpr int32_t kItemNameBytes = 24;
constexpr int32_t kItemBoltNameBytes = 16;
constexpr uint16_t kItemNone = 0xFFFF;

// Ability bits (a 64-bit set); bit 35 (blade) is derived for swords and spears.
constexpr uint64_t kItemAbilityGun = 1ull << 0;
constexpr uint64_t kItemAbilityBash = 1ull << 1;
constexpr uint64_t kItemAbilitySmash = 1ull << 2;
constexpr uint64_t kItemAbilityThrow = 1ull << 3;
constexpr uint64_t kItemAbilitySword = 1ull << 5;
constexpr uint64_t kItemAbilitySpear = 1ull << 6;
constexpr uint64_t kItemAbilityWhip = 1ull << 7;
constexpr uint64_t kItemAbilitySupercarry = 1ull << 25;
constexpr uint64_t kItemAbilityDestroyShiny = 1ull << 29;
constexpr uint64_t kItemAbilityDestroyFire = 1ull << 31;
constexpr uint64_t kItemAbilityExplode = 1ull << 32;
constexpr uint64_t kItemAbilityBlade = 1ull << 35;
constexpr uint64_t kItemAbilityRedbrick = 1ull << 38;

// Behaviour bits; 0, 1 and 27 are set by the reader itself.
constexpr uint64_t kItemBehaviourLeftHand = 1ull << 0;
constexpr uint64_t kItemBehaviourOtherHand = 1ull << 1;
constexpr uint64_t kItemBehaviourPushBack = 1ull << 2;
constexpr uint64_t kItemBehaviourCannotBePutAway = 1ull << 8;
constexpr uint64_t kItemBehaviourTerrain = 1ull << 16;
constexpr uint64_t kItemBehaviourHideInside = 1ull << 17;
constexpr uint64_t kItemBehaviourStun = 1ull << 19;
constexpr uint64_t kItemBehaviourShake = 1ull << 26;
constexpr uint64_t kItemBehaviourExplodeProximity = 1ull << 27;
constexpr uint64_t kItemBehaviourRespawnInvisible = 1ull << 28;

// Where an item is held or put away on a carrier's body.
struct ItemLocator {
    uint16_t locatorId = kItemNone; // index in the locator name table
    uint16_t occupies = 0;          // locator ids this place blocks, its own included
    float offset[3] = {};
    int32_t rotation[3] = {};       // 65536 units per turn
    float scale = 1.0f;
    uint8_t flags = 0;              // bit 0 offset given, bit 1 rotation given
};
constexpr uint8_t kItemLocatorOffset = 0x1;
constexpr uint8_t kItemLocatorRotation = 0x2;

// The scene object that shows the type, resolved when a level is set up.
struct ItemSceneHandle {
    void* scene = nullptr;
    void* special = nullptr;
};

enum ItemSound : int32_t {
    kItemSfxPickup, kItemSfxPutdown, kItemSfxShoot, kItemSfxDestroy, kItemSfxUpdate, kItemSfxPutaway,
    kItemSfxTakeout, kItemSfxBash, kItemSfxPlug, kItemSfxBlock, kItemSfxLunge, kItemSfxLungeHit,
    kItemSfxLungeMiss, kItemSfxCount
};

struct ItemType {
    char name[kItemNameBytes] = {};
    char objName[kItemNameBytes] = {};
    char boltTypeName[kItemBoltNameBytes] = {};
    uint64_t abilities = 0;
    uint64_t behaviour = 0;
    float lifetime = 0.0f;
    float respawnTime = 0.0f; // 0 means 3.0
    float pickupTime = 0.0f;
    float holdTime = 0.0f;
    float shootOffset[3] = {};
    float specialOffset[3] = {};
    float streakOffsets[2][3] = {};
    ItemLocator hold;
    ItemLocator putAway[2];
    int16_t objStringIndex = -1;
    uint16_t idleAction = kItemNone, throwAction = kItemNone, targetAction = kItemNone, inAction = kItemNone,
             outAction = kItemNone, bashAction = kItemNone, walkAction = kItemNone, runAction = kItemNone,
             tiptoeAction = kItemNone, jumpAction = kItemNone, landAction = kItemNone, shootAction = kItemNone,
             shootBackAction = kItemNone, shootLeftAction = kItemNone, shootRightAction = kItemNone,
             shootQuickdrawAction = kItemNone;
    uint16_t blockActions[6] = {kItemNone, kItemNone, kItemNone, kItemNone, kItemNone, kItemNone};
    uint16_t lungeActions[2] = {kItemNone, kItemNone};
    uint16_t pickupAction = kItemNone, pickupLeftAction = kItemNone;
    uint16_t sounds[kItemSfxCount] = {};
    uint16_t hitKinds = 0;
    uint32_t counts = 0; // bits 0-1 put-away locators, 2-3 streak offsets, 4-7 fight actions read
    uint16_t plugMask = 0;
    uint16_t fightActions[6] = {};
    uint16_t furtherActions[9] = {};
    uint8_t damage = 0;
    uint8_t maxAmmo = 0; // 0 = unlimited
    uint8_t boltTypeIndex = 0;
    int8_t rating = 0;
    uint8_t typeId = 0;
    uint8_t explodeProximity = 0; // distance x 16
    int16_t iconCharacter = -1;
    uint16_t extraCount = 0;
    uint16_t groundDebris[3] = {};
    uint16_t timedDebris[3] = {};
    uint16_t extras[4] = {};
    ItemSceneHandle sceneObject;
    // The game's decoration: flag word A (kItemLight...), flag word B (kItemGlows...), the
    // locator slot of the light in the carrier's locator table (-1 none) and the wand tip offset.
    uint32_t lightFlags = 0;
    uint32_t glowFlags = 0;
    int32_t lightLocator = -1;
    float tipOffset[3] = {};
    // The animation a character carrying it poses with in a customiser wheel (-1: none).
    int16_t customiserAnimation = -1;
    // The carried item's own sound plays only while it is in a character's hands or has a gizmo.
    uint8_t soundWhileHeldOnly = 0;
    // How a character draws it: kItemChargeable, and whether the level's
    // boost object (kItemDrawsBoost) or effect object (kItemDrawsEffect)
    // stands in for it while its extra is on.
    uint32_t drawFlags = 0;
};
constexpr uint32_t kItemChargeable = 0x1;
constexpr uint32_t kItemDrawsEffect = 0x80;
constexpr uint32_t kItemDrawsBoost = 0x100000;
// The item type that glows while its charge is low.
constexpr uint8_t kItemTypeGlowing = 110;
constexpr uint32_t kItemCounted = 1u << 5;          // counted while carried (the held-item count)
constexpr uint32_t kItemLight = 1u << 12;           // a light item
constexpr uint32_t kItemLightFollowsTip = 1u << 20; // its effect follows the wand tip
constexpr uint32_t kItemSparklesUnused = 1u << 21;  // sparkles while nobody uses it
constexpr uint32_t kItemGlowsLying = 1u << 3;       // glow word: glows when lying on the ground

inline int32_t ItemType_PutAwayCount(const ItemType* t) { return static_cast<int32_t>(t->counts & 3u); }
inline int32_t ItemType_StreakCount(const ItemType* t) { return static_cast<int32_t>((t->counts >> 2) & 3u); }
inline int32_t ItemType_FightCount(const ItemType* t) { return static_cast<int32_t>((t->counts >> 4) & 15u); }

// One container's table: its records in file order.
struct ItemTypeTable {
    ItemType* records = nullptr;
    int32_t count = 0;
};


// Reads one container's file into the region [cursor, end); the file's bytes
// are taken from the top of the region and given back. Null without a file,
// without an "item_type" line or when the region is too small.
ItemTypeTable* ItemTypes_Load(const char* path, RyPak* pak, uint8_t** cursor, uint8_t** end);
// The same over bytes already in memory.
ItemTypeTable* ItemTypes_LoadMem(const char* name, const uint8_t* bytes, uint32_t size, uint8_t** cursor,
                                 uint8_t** end);

// A level container's item types: its folder's "PlayerItemTypes.txt" read
// into the region, then a template item per type in the container's gizmo
// system (none when it has no item manager). Null without a file.
ItemTypeTable* ItemTypes_LoadContainer(const char* path, WorldInfo* container, uint8_t** cursor, uint8_t** end);

// The loaded containers' tables: permanent ones (level null) and a level's
// own, each in the order they were added.
void ItemTypes_AddContainer(WorldInfo* level, ItemTypeTable* table);
void ItemTypes_RemoveLevel(WorldInfo* level);
void ItemTypes_RemoveAll();

ItemType* ItemType_GetByIndex(WorldInfo* level, int32_t index);
int32_t ItemType_GetTotalCount(WorldInfo* level);
ItemType* ItemType_FindByName(WorldInfo* level, const char* name);
int32_t ItemType_GetIdByName(WorldInfo* level, const char* name);
// The global index of a loaded type, -1 when it is in no loaded table.
int32_t ItemType_GetIndex(WorldInfo* level, const ItemType* type);

// Numbers the types of one table from the counter on and, with resolve set,
// finds their scene objects.
void ItemTypes_ResolveScenes(WorldInfo* level, ItemTypeTable* table, int32_t resolve, int32_t* counter);
// The permanent tables and then the level's own with one counter from 0, so
// every id equals the type's global index.
void ItemTypes_ResolveAll(WorldInfo* level, int32_t resolve);
void ItemTypes_ResolveBoltTypes(WorldInfo* level);
void ItemTypes_CollectSfx(WorldInfo* level, int32_t* list, int32_t* count, int32_t capacity);
// Bit (index mod 64) for every type sharing a bit with the mask; words are
// (low, high) at this interface.
void ItemTypes_MaskByAbilities(WorldInfo* level, const uint32_t mask[2], uint32_t out[2]);
int32_t ItemAbility_FromName(const char* name, uint32_t mask[2]);
