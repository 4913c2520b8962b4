#pragma once

// The part callbacks characters install: the spin start and explosion end of
// the homing projectile they throw, the landing of a beast's dropping and the
// deflect of a flying part.

#include <cstdint>

struct CharacterInstance;
struct EffectPart;

// The parts' own random states (kept apart from the game's so callbacks do
// not disturb it).
extern uint32_t gPartCallbackRandom;
extern uint32_t gPartCallbackFloatRandom;

// The second frame-mark word's bit that asks for deflect sparks.
constexpr uint32_t kMarksDeflectSparks = 0x20000000;

// Behaviour bits of a part (its partFlags) these callbacks touch.
constexpr uint32_t kPartTumbling = 0x80;
constexpr uint32_t kPartCallbackBit14 = 0x4000;

void PartCB_ProjectileStart(EffectPart* part);
void PartCB_ProjectileEnd(EffectPart* part, int32_t reason);
void PartCB_DroppingLanded(EffectPart* part);
// The linger of a landed part: 5 s, 2.5 with kind bit 0, 10 with kind bit 1.
float Part_LandedLinger(int32_t kind);
// A flying part batted away by a character: the part ends, a character in Hold
// turns toward it, and with an effect (not -1) the blade's sparks show.
void Part_Deflect(EffectPart* part, CharacterInstance* character, int32_t effect);
