#pragma once

// A scene's lights: the "DLGT" chunk read into a light list, and the release
// of the global dynamic lights a scene's lights stand for.

#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/ryscenefile.h"

struct RySceneLightSet {
    RySceneLightSet* next = nullptr;
    RySceneLightSet* prev = nullptr;
    RyArenaArray<RyLight> lights;
    uint8_t linked = 0; // in the engine-wide list
};
using RySceneLightList = RySceneLightSet;

// The engine-wide list of loaded scenes' light lists.
struct RySceneLightLists {
    RySceneLightSet* head;
    RySceneLightSet* tail;
    uint32_t count;
};
extern RySceneLightLists rySceneLightLists;

// Empties the array (default arena); the list joins the engine-wide list once
// its scene has loaded (RySceneLightListLink), so a failed load leaves no link.
void RySceneLightListInit(RySceneLightSet* list);
void RySceneLightListLink(RySceneLightSet* list);
// Leaves the engine-wide list (scene unregistration); null or unlinked: nothing.
void RySceneLightListUnlink(RySceneLightSet* list);
// Unlinks, runs each light's destructor and empties the array. The name
// bytes belong to the scene's blocks and are not freed here.
void RySceneLightListDestroy(RySceneLightSet* list);

// The scene reader's hook: the reference word, then a "DLGT" chunk.
bool RySceneLightSetReadHook(RyGScene* scene, RySceneLightSet** set, RySceneArchive* a);
bool RyLightSetRead(RySceneLightSet* list, RySceneArchive* a);
// One light in the layout of the current "DLGT" chunk version.
bool RyLightRead(RyLight* light, RySceneArchive* a);

// Releases the global dynamic lights that the set's lights stand for.
void RySceneLightsRelease(RySceneLightSet* set);
