#pragma once

// The arena's caster: a creature of its own type standing in the far corner
// of the prowler's side, out of the way of the prowler's patrol, chase and
// jump, that casts spell bolts at a player who comes within its sight.

#include "sample/SampleData.h"

#include <vector>

struct EdClassRecord;

namespace sample {

class AISlot;

inline constexpr const char* kArenaCasterType = "caster";
inline constexpr const char* kArenaCasterScript = "caster";
inline constexpr const char* kArenaCasterScriptPath = "levels\\arena\\ai\\caster.scp";
inline constexpr const char* kArenaCasterSpawnerName = "caster_spawner";
inline constexpr const char* kCasterTextPath = "chars\\caster\\caster.txt";
inline constexpr float kArenaCaster[3] = {-6.5f, 0.0f, 6.5f};
// A player nearer than this draws its bolts; one further than the second
// range sends it back to standing.
inline constexpr float kArenaCasterSight = 5.0f;
inline constexpr float kArenaCasterGiveUp = 7.0f;
// The character id its spawner names it by (the prowler's spawner names none).
inline constexpr int kArenaCasterCharacterId = 1;

// The caster's script and its character file, appended in writing order.
void SampleArenaCaster_MemoryFiles(std::vector<SampleFile>* files);

// The caster's spawner, made in the slot and placed at its post; null when
// it cannot be made or placed.
void* SampleArenaCaster_Spawner(const AISlot& slot, EdClassRecord* spawnerClass);

} // namespace sample
