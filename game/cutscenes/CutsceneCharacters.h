#pragma once

// The action state of a cutscene actor: game animations the cutscene track
// requests, switched at once or blended over a number of frames, and the
// frame step of the playing action.

#include <cstdint>

struct CharInst;
struct CharRecord;
struct CutScenePlayer;
struct LevelCutsceneSet;

struct CutsceneObjectState {
    void* actor = nullptr; // puppet: the character record; else the live character
    float blend = 0.0f;    // 0..1 from the current to the target action
    uint32_t unused = 0;
    float currentFrame = 1.0f;
    float targetFrame = 1.0f;
    float previousCurrentFrame = 1.0f;
    float previousTargetFrame = 1.0f;
    uint8_t flags = 0;        // bit 0 blending
    uint8_t requested = 255;  // none yet
    uint8_t current = 0;      // 0: the object's own cutscene animation
    uint8_t target = 0;
    uint8_t heldObject = 0;   // 1-based actor whose animation drives the held item
};

// One draw's action update: the track's requested action, its start frame
// and blend time (frames), the cutscene time, the frame time in seconds.
void CutsceneActor_UpdateAction(CutsceneObjectState* state, uint8_t requested, float startFrame, float blendTime,
                                float cutsceneTime, float frameTime);
// The playing action's next frame: looping actions wrap past the exit frame.
float CutsceneActor_StepActionFrame(float frame, float frameTime, float speed, float exitFrame, bool loops);

// What the actor draw hands on: the model draw of a record through a
// character-system instance at a matrix with an opacity (whether anything
// was drawn), and the render-parameter mode of the two-pass see-through
// draw. They start at the character code's draw and the render core's
// parameters; tests replace entries.
struct CutsceneCharServices {
    int32_t (*drawModel)(CharRecord* record, CharInst* instance, const float* matrix, float opacity);
    void (*renderParams)(uint32_t mode, float alpha);
};
extern CutsceneCharServices gCutsceneCharServices;
CutsceneCharServices CutsceneCharServices_Defaults();

// The object states of a level cutscene's actors, one per actor of its
// scene, each holding the actor's bound character (built when the set loads).
struct LevelCutscene;
void LevelCutscene_CreateActorStates(LevelCutscene* cutscene, uint8_t** cursor, uint8_t* end);

// The draw hook of level cutscenes: the actor object at the animation time,
// played by its bound character (a puppet's loaded record, or a live
// character moved to the actor's place), its action stepped and its model
// drawn, in two passes below 0.99 opacity.
void CutsceneChar_Draw(int32_t object, CutScenePlayer* instance, float time, int32_t frozen);
