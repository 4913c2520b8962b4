#pragma once

// Items lying in the world: which one a character may take and the nearest
// one for a need.

#include "game/items/GizItemPlacement.h"

#include <cstdint>

struct CharacterInstance;
struct WorldInfo;
class GizItem;
class BlowUp;

// The nearest available item of the current level within *io (squared,
// 1.0e9 when null); a later item wins a tie. The distance found is written back.
GizItem* GizItem_FindNearest(CharacterInstance* c, const float* point, float* io, int32_t inFront, uint32_t wantLo,
                             uint32_t wantHi, uint32_t exclLo, uint32_t exclHi);
int32_t GizItem_IsAvailable(GizItem* item, float life, int32_t raise);

// The first item of the level that a plug holds, null when none.
GizItem* GizItem_FindInPlug(WorldInfo* level, const void* plug);
// The level's persistent item at that placement (level null: the current one).
GizItem* GizItem_FindByPlacement(WorldInfo* level, const GizItemPlacement& placement);
void GizItem_SetShownInPlug(GizItem* item, int32_t on);
// 1 when more items of the type lie free than characters could take: the one
// with the least remaining life is then cut to 1.0 s.
int32_t GizItems_TrimDropped(GizItem* item);
// The loose-item limit a flight coming to rest runs: the same trim.
inline int32_t GizItem_LimitLooseItems(GizItem* item) { return GizItems_TrimDropped(item); }
// An item against a breakable: the item's box (its position, 0.4 plus its
// radius each way) overlapping the breakable's (its centre, its kind's radius
// each way) strictly on all three axes; or the item within 0.4 plus its radius
// of the breakable's position.
int32_t GizItem_OverlapsBreakable(const BlowUp* breakable, const GizItem* item);
int32_t GizItem_NearBreakable(const BlowUp* breakable, const GizItem* item);

// Who an item may break, read from the breakable kind's stored type flags:
// bashes need bit 11; shots and throws bit 11 or 6 and not bit 21; the shiny
// bits (8 and 16, the kind's shiny tint) need "can_destroy_shiny", the fire
// bit 20 "can_destroy_fire".
constexpr uint32_t kBreakableBash = 0x800;
constexpr uint32_t kBreakableShot = 0x40;
constexpr uint32_t kBreakableRefusesThrown = 1u << 21;
constexpr uint32_t kBreakableShiny = 0x10100;
constexpr uint32_t kBreakableFire = 1u << 20;
// Always seen: thrown at without a line-of-sight test.
constexpr uint32_t kBreakableNoSightCheck = 0x40000;
constexpr int32_t kItemHitBash = 0x1;
constexpr int32_t kItemHitThrown = 0x2;
struct ItemSlot;
// A hit with the item (the slot's when a slot is given): 1 when the breakable
// took it, then it takes a hit in the current level; a bash marks it punched
// and, in play, sounds the type's bash and rumbles the pad.
int32_t BlowUp_HitWithItem(BlowUp* breakable, CharacterInstance* c, ItemSlot* slot, GizItem* item, int32_t mode);
// The item flies to the character, who casts the summoning animation.
void Character_SummonItem(CharacterInstance* c, GizItem* item, int32_t mark);
