#pragma once

// Studs, ghost coins and hearts flying as parts of the effects module's
// pool, with the routines the pickup code gives them; a stud that comes to
// rest becomes a runtime pickup.

#include <cstdint>

struct EffectPart;
struct CharacterInstance;
class GizmoPickup;

// The owner word of every pickup part.
constexpr uintptr_t kPickupPartOwner = 0x50494B;

// A random launch vector: upward spread without a direction, a 60-degree
// cone about one with it, times scale.
void Parts_LaunchVector(float* out, const float* direction, float scale);

EffectPart* Pickups_SpawnStudPart(int32_t kind, const float* position, const float* velocity, float floorHeight,
                                  float scale);
// A torpedo: the torpedo kind's model flying and bouncing like a stud, but
// never turning into a pickup when it comes to rest.
EffectPart* Pickups_SpawnTorpedoPart(const float* position, const float* velocity, float floorHeight, float scale);
// One pickup of the kind dropped at rest at a position (its floor there);
// null when the kind or its model is unknown.
EffectPart* Pickups_SpawnOne(const float* position, int32_t kind, float scale);
EffectPart* Pickups_SpawnGhostPart(const float* position, const float* velocity, float floorHeight, float scale);
EffectPart* Pickups_SpawnHeartPart(CharacterInstance* collector, const float* position, const float* velocity,
                                   float scale, float floorHeight, void (*rest)(EffectPart*));
// The model id a pickup part shows (-1 for other parts).
int32_t Pickups_PartModel(const EffectPart* part);
void Pickups_KindFromModel(int32_t model, GizmoPickup* pickup);

void Pickups_FloatMotion(EffectPart* part, float time);
void Pickups_StudBounce(EffectPart* part);
void Pickups_HeartBounce(EffectPart* part);
void Pickups_HeartSpin(EffectPart* part);
void Pickups_HeartHoming(EffectPart* part, float time);
void Pickups_SparkleBlue(EffectPart* part);
void Pickups_SparklePurple(EffectPart* part);
void Pickups_StudPartCollected(EffectPart* part);
void Pickups_StudPartRest(EffectPart* part);

// The part-touch handler: a heart part older than half a second heals the
// character (in vehicle areas always, elsewhere only while it is hurt and
// alive) and goes; a stud part counts for the character and goes; a ghost
// coin counts the same for a ghost character or while the ghost extra is on,
// and for anyone else only sounds, and goes.
void Game_PartTouched(CharacterInstance* character, EffectPart* part);
// Hands every pickup part a player's character overlaps to Game_PartTouched.
void Pickups_TouchParts(CharacterInstance* character);
