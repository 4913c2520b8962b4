#pragma once

// Connects the specials to the gizmo framework's and gizmo types' service
// tables, over the level's special system.

struct WorldInfo;
struct SpecialSystem;

void Specials_InstallHooks();
// The level's special system; null without a level or one.
SpecialSystem* Specials_OfLevel(WorldInfo* level);
