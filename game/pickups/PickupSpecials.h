#pragma once

// Special doravavu: pickups drawn riding a scene object or a gizmo, listed
// in the "specialdoravavu" block of the level's text configuration.

#include <cstdint>

struct WorldInfo;
struct RyParser;
class KuboSpecial;
class GizmoBase;
class GizmoPickup;

constexpr uint32_t kSpecialDrawAlways = 0x1;
constexpr uint32_t kSpecialDrawAtStart = 0x2;
constexpr uint32_t kSpecialDrawAnimating = 0x4;
constexpr uint32_t kSpecialDrawAtEnd = 0x8;
constexpr uint32_t kSpecialOrientate = 0x10;
constexpr uint32_t kSpecialOnGizmo = 0x20;

struct PickupSpecialRecord {
    KuboSpecial* object = nullptr; // null for gizmo-borne records
    char gizmoName[32] = {};
    char pickupName[32] = {};
    GizmoBase* gizmo = nullptr;
    GizmoPickup* pickup = nullptr;
    uint32_t flags = 0;
    PickupSpecialRecord* next = nullptr;
};

// The current level's records (from its load buffer).
struct PickupSpecialSet {
    PickupSpecialRecord* first = nullptr;
    int32_t count = 0;
};
extern PickupSpecialSet gPickupSpecials;

// Reads the block's lines from the parser's next line on; the number of
// records kept. Records come from the level's load buffer (none without one).
int32_t Pickups_ReadSpecialDoravavu(WorldInfo* level, RyParser* parser);
// Finds each record's pickup (pickup type) and gizmo (any type) by name.
void Pickups_ResolveSpecialDoravavu(WorldInfo* level);
// Drops the records when they live in the level's buffer (it is unloading).
void Pickups_ForgetSpecialDoravavu(WorldInfo* level);
// Whether a record's drawing condition holds now.
bool Pickups_SpecialDrawn(const PickupSpecialRecord* record);
void Pickups_DrawSpecialDoravavu(WorldInfo* level);
