#pragma once

// The action state of a cutscene actor: game animations the cutscene track
// requests, switched at once or blended over a number of frames, and the
// frame step of the playing action.

#include <cstdint>

struct CharInst;
struct CharRecord;
struct CharacterInstance;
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
    CharInst* puppet = nullptr; // a puppet's character-system instance, made at its first draw
};

// One draw's action update: the track's requested action, its start frame
// and blend time (frames), the cutscene time, the frame time in seconds.
void CutsceneActor_UpdateAction(CutsceneObjectState* state, uint8_t requested, float startFrame, float blendTime,
                                float cutsceneTime, float frameTime);
// The playing action's next frame: looping actions wrap past the exit frame.
float CutsceneActor_StepActionFrame(float frame, float frameTime, float speed, float exitFrame, bool loops);

// The object states of a level cutscene's actors, one per actor of its
// scene, each holding the actor's bound character (built when the set loads).
// The instance's object states are these.
struct LevelCutscene;
void LevelCutscene_CreateActorStates(LevelCutscene* cutscene, uint8_t** cursor, uint8_t* end);
// Releases the puppets' instances of the states.
void LevelCutscene_ReleaseActorStates(LevelCutscene* cutscene);
// The puppets' instances of every cutscene of the set go, the states stay (a
// puppet is made again at its next draw): the instances use the character
// models, which the area's characters take with them when they go.
void LevelCutscenes_ReleasePuppets(LevelCutsceneSet* set);
// The actors-reset hook: every state back to no request and the object's own
// animation, its character read again from the scene's actor binding.
void CutsceneAnim_ResetActors(CutScenePlayer* instance);

// The object-end hook: an actor played by a live character (its bound bit
// clear) leaves the character at the actor's place when the animation
// finishes or rewinds.
void CutsceneActor_PlaceCharacter(CutScenePlayer* instance, int32_t object, float time);

// The draw hook of level cutscenes: the actor object at the animation time,
// played by its bound character (a puppet's loaded record, or a live
// character moved to the actor's place), its action stepped, lit at its
// root and its model drawn, in two passes below 0.99 opacity; a live
// character then queues its shadow and draws its extras.
void CutsceneChar_Draw(int32_t object, CutScenePlayer* instance, float time, int32_t frozen);
