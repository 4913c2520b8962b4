#pragma once

struct CutsceneDef;
struct WorldInfo;

// Whether one of the world's cutscene clip gizmos names the definition, so
// that the set loader takes a definition of another level.
bool Cutscene_GizmosReferTo(WorldInfo* world, const CutsceneDef* def);
