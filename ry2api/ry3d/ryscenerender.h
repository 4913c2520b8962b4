#pragma once

// A loaded scene's registrations with the render core: the drawable display
// table, the texture-animation player and the list of animated-texture sets.

#include <cstdint>

struct RyGScene;
struct RySceneDisplay;
struct RySceneTexAnim;
struct RyTexAnimSet;

// The render core's table of drawable scene displays.
void RySceneDisplayRegister(RySceneDisplay* display);
void RySceneDisplayUnregister(RySceneDisplay* display);
// The texture-animation player's active list: a node holding the scene's
// entry array; false when the player's node pool is empty.
bool RyTexAnimPlayerAdd(RySceneTexAnim* entries);
void RyTexAnimPlayerRemove(RySceneTexAnim* entries);

// The global list of animated-texture sets (version 4 and above), newest first.
extern RyTexAnimSet* ryAnimTexSetList;
void RyAnimTexSetListPush(RyTexAnimSet* set);
void RyAnimTexSetListRemove(RyTexAnimSet* set);

// Steps 14 to 16 of a load: the scene's set joins the list (with the display
// record's material table), its texture animations the player and its
// display record the drawable table.
void RySceneRegister(RyGScene* scene);
