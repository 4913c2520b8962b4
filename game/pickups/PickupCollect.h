#pragma once

// Which pickups a character touches and takes, the kinds' collect routines,
// the per-frame availability of kinds and the owned substitution.

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
class GizmoPickup;
class GizmoPickupManager;

void Pickups_UpdateKindAvailability(WorldInfo* level);
// The kind the pickup shows and counts as (an owned collectable shows as a stud).
int32_t Pickups_SubstituteKind(const GizmoPickup* pickup);
void Pickups_MarkOwned(WorldInfo* level, GizmoPickup* pickup);
// A token's character is owned once it is available in the save data or was
// collected as a token in this game; false for -1.
bool Pickups_TokenOwned(int32_t characterId);
// The first touchable pickup of the runtime list (selector 0) or the placed
// list (1); null when none, or when the collect filter refused it.
GizmoPickup* Pickups_FindTouched(GizmoPickupManager* manager, CharacterInstance* character, int32_t selector);
// At most one pickup a call.
void Character_CollectPickups(WorldInfo* level, CharacterInstance* character);
// A kind's collect effect (an entry of the game's effect table) at a pickup:
// for a vehicle collector an emitter of the entry's particle type, half the
// vehicle's extent wide; otherwise the entry itself.
void Pickups_StartCollectEffect(int32_t entry, const float* position, const CharacterInstance* collector);

void Pickups_CollectCoinPickup(WorldInfo* level, GizmoPickup* pickup, int32_t kind, CharacterInstance* c, int32_t);
void Pickups_CollectHeart(WorldInfo* level, GizmoPickup* pickup, int32_t kind, CharacterInstance* c, int32_t);
void Pickups_CollectHealth(WorldInfo* level, GizmoPickup* pickup, int32_t kind, CharacterInstance* c, int32_t);
void Pickups_HeartPickedUp(CharacterInstance* character, const float* position, int32_t, int32_t full);
void Pickups_CollectCharkit(WorldInfo* level, GizmoPickup* pickup, int32_t kind, CharacterInstance* c, int32_t);
void Pickups_CollectGoldBrick(WorldInfo* level, GizmoPickup* pickup, int32_t kind, CharacterInstance* c, int32_t);
void Pickups_CollectZorezir(WorldInfo* level, GizmoPickup* pickup, int32_t kind, CharacterInstance* c, int32_t flag);
void Pickups_CollectCrest(WorldInfo* level, GizmoPickup* pickup, int32_t kind, CharacterInstance* c, int32_t flag);
void Pickups_CollectToken(WorldInfo* level, GizmoPickup* pickup, int32_t kind, CharacterInstance* c, int32_t);
// The peril sequence of a peril-kind pickup named "...peril...": 1 when it ran
// (the pickup is then switched off), 0 when the peril was done already.
int32_t Pickups_StartPeril(GizmoPickup* pickup, WorldInfo* level);
struct WorldTextEntry;
void Pickups_PerilEnd(WorldTextEntry* entry);
// Red bricks, torpedoes and flags: the level's flow reads "Collected".
// The two placed effects a kind's collect effect names by a reference id
// below -1, resolved by name for each level.
struct PickupBalloonBurst {
    int32_t effectIndex;
    const char* name;
    int16_t id;
};
extern PickupBalloonBurst gPickupBalloonBursts[2];
void Pickups_ResolveBalloonBursts();
// Starts the burst of that reference id at the position on the level's effect
// set; nothing for an id no burst has or one whose effect was not found.
void Pickups_StartBalloonBurst(WorldInfo* level, int32_t id, const float* position);
void Pickups_CollectNothing(WorldInfo* level, GizmoPickup* pickup, int32_t kind, CharacterInstance* c, int32_t);
