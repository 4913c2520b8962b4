#pragma once

// The animated specials of one scene as the framework's frame plays them: an
// animator over each animated locator of the scene, stepped through
// SpecialAnim_Update in place of the scene update's own locator stepping.

#include <cstdint>

struct RyGScene;
struct RyAnimData;
struct SceneSpecialAnimators;

// An animator for every locator of the scene that has frames; null when the
// scene has none (or no scene).
SceneSpecialAnimators* SpecialAnimators_Create(RyGScene* scene);
void SpecialAnimators_Destroy(SceneSpecialAnimators* animators);
RyGScene* SpecialAnimators_Scene(const SceneSpecialAnimators* animators);
int32_t SpecialAnimators_Count(const SceneSpecialAnimators* animators);

// Every animator of the set through SpecialAnim_Update by dt, the global rate
// taken from the engine's time-scale override. A special neither shown nor
// kept updating is passed over unless its locator has a visibility track.
void SpecialAnimators_Update(SceneSpecialAnimators* animators, float dt);

// The scene update of a framework scene: the engine's update with its locator
// stepping held off, then the scene's animated specials, made on the first
// call and made again when the scene changes (*animators owns them). With the
// engine's locator animation switched off, neither steps.
void SpecialAnimators_UpdateScene(SceneSpecialAnimators** animators, RyGScene* scene, float dt);

// The scene code's side of the playback (the defaults of gSpecialAnim).
float SpecialAnimators_SceneRate(RyGScene* scene);
const RyAnimData* SpecialAnimators_Animation(RyGScene* scene, uint16_t index);
// The visibility track of a locator stepped to the time from the cursor the
// locator keeps; true with the new value when it changed.
bool SpecialAnimators_RunEventTrack(void* track, float time, uint8_t* state);
