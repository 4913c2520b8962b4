#pragma once

// The courtyard's opening cutscene, played once at the level's first start:
// the camera pans across the yard from left to right, over the torch, while
// the walker crosses the yard the other way, walking. The cutscene table
// names it as the level's intro, played once.

#include "sample/SampleData.h"

#include <vector>

namespace sample {

inline constexpr const char* kCourtyardCutsceneName = "courtyard_intro";
inline constexpr const char* kCourtyardCutscenePath = "cut\\courtyard\\courtyard_intro.cu2";
inline constexpr const char* kCourtyardCutsceneScript = "cut\\courtyard\\courtyard_intro.txt";
// The track's first and last frames (the clock runs 30 frames a second).
inline constexpr float kCutsceneFirstFrame = 1.0f;
inline constexpr float kCutsceneLastFrame = 181.0f;
// The camera at the first and last frames: its eye and the point it looks at.
inline constexpr float kCutsceneEyeFrom[3] = {-4.0f, 3.0f, -7.0f};
inline constexpr float kCutsceneEyeTo[3] = {4.0f, 3.0f, -7.0f};
inline constexpr float kCutsceneTargetFrom[3] = {-1.5f, 0.5f, 2.0f};
inline constexpr float kCutsceneTargetTo[3] = {1.5f, 0.5f, 2.0f};
// The walker's walk across the yard, facing the way it goes, at the first and last frames.
inline constexpr float kCutsceneActorFrom[3] = {3.0f, 0.0f, 3.0f};
inline constexpr float kCutsceneActorTo[3] = {-3.0f, 0.0f, 3.0f};
inline constexpr const char* kCutsceneActorName = "walker";
// The walker's animation it plays: its set's "walk" entry (the track names
// the character's animations from 1).
inline constexpr uint8_t kCutsceneActorAction = 2;
// The camera at a frame of the track, linearly between its two keys.
inline void SampleCutscene_CameraAt(float frame, float eye[3], float target[3])
{
    float t = (frame - kCutsceneFirstFrame) / (kCutsceneLastFrame - kCutsceneFirstFrame);
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    for (int i = 0; i < 3; ++i) {
        eye[i] = kCutsceneEyeFrom[i] + (kCutsceneEyeTo[i] - kCutsceneEyeFrom[i]) * t;
        target[i] = kCutsceneTargetFrom[i] + (kCutsceneTargetTo[i] - kCutsceneTargetFrom[i]) * t;
    }
}
// The walker's place at a frame of its track.
inline void SampleCutscene_ActorAt(float frame, float at[3])
{
    float t = (frame - kCutsceneFirstFrame) / (kCutsceneLastFrame - kCutsceneFirstFrame);
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    for (int i = 0; i < 3; ++i)
        at[i] = kCutsceneActorFrom[i] + (kCutsceneActorTo[i] - kCutsceneActorFrom[i]) * t;
}

// The cutscene table's text: the courtyard's intro, played once.
std::string SampleCutscene_Definitions();
// The cutscene's scene (its camera and actor tracks) and its script.
void SampleCutscene_MemoryFiles(std::vector<SampleFile>* files);

} // namespace sample
