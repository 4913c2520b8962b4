#pragma once

// Adjusting a placed piece in place (19 raise or lower, 20 nudge, 21 rotate,
// 22 stretch), waiting for the automatic commit (23) and reloading the
// stored level (24).

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
class BuilderEditor;

int32_t Builder_UpdateAdjust(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character,
                             float frameTime);
// The auto-repeat of held bits: a pulse when a bit goes down, after 0.4 s,
// then every 0.1 s; opposite directions held together give none.
uint32_t Builder_RepeatPulses(BuilderEditor* builder, int32_t playerSlot, uint32_t held, float frameTime);
