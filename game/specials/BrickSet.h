#pragma once

// Brick piece sets: pre-placed hidden specials (loose bricks, debris) that
// appear and fall when their owner fires, and the link other objects embed
// to attach to a set.

#include <cstdint>

class KuboSpecial;
class GizmoBase;
struct SpecialSystem;
struct BrickSetLink;
struct WorldInfo;

struct BrickPiece {
    BrickPiece* next = nullptr;
    BrickPiece* prev = nullptr;
    KuboSpecial* special = nullptr;
    SpecialSystem* system = nullptr;
    KuboSpecial* special2 = nullptr;
};

struct BrickSetEntry {
    BrickPiece* piece = nullptr; // null while not spawned
    KuboSpecial* templateSpecial = nullptr;
};

struct BrickSetUser {
    BrickSetUser* next = nullptr;
    BrickSetUser* prev = nullptr;
    BrickSetLink* link = nullptr;
};

struct BrickSet {
    BrickSetEntry* entries = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    uint32_t unspawned = 0;
    BrickSetUser* firstUser = nullptr;
    BrickSetUser* lastUser = nullptr;
    uint32_t userCount = 0;
};

constexpr uint32_t kBrickLinkRandomPush = 0x1;
constexpr uint32_t kBrickLinkPlace = 0x2;

struct BrickSetLink {
    char ownerName[32] = {};
    BrickSet* set = nullptr;
    GizmoBase* gizmo = nullptr;
    float position[4] = {0, 0, 0, 1};
    uint32_t flags = 0;
};

void BrickSet_Init(BrickSet* set, uint32_t capacity);
void BrickSet_Add(BrickSet* set, KuboSpecial* templateSpecial);
void BrickSet_Free(BrickSet* set);
void BrickSet_SetVisible(BrickSet* set, int32_t on);
// The pieces of the link's share up to the fraction are shown, enabled and
// pushed; the number spawned. The system is the level's special system.
int32_t BrickSet_Spawn(BrickSet* set, SpecialSystem* system, BrickSetLink* link, float fraction);
int32_t BrickSet_SpawnForOwner(BrickSetLink* link, SpecialSystem* system, float fraction);
void BrickSet_Reset(BrickSet* set, BrickSetLink* link);
void BrickSet_Attach(BrickSetLink* link, BrickSet* set);
void BrickSet_DetachAll(BrickSet* set);
// The first and last entry of the link's share; false for an empty share.
bool BrickSet_Share(const BrickSet* set, const BrickSetLink* link, uint32_t* first, uint32_t* last);
void BrickSetLink_HideTemplates(BrickSetLink* link);
// Attaches the link to the set of the level's gizmo named by its owner name
// (any gizmo type); a link without a name, or naming no gizmo with a set,
// ends up with none.
void BrickSetLink_Resolve(BrickSetLink* link, WorldInfo* level);
