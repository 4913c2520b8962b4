/*
 * Plays the actors of level cutscenes, each through a puppet instance or a live character of the
 * level. One state per actor holds the action its track asks for and any blend towards it; the
 * states lie in a buffer the caller provides and are reached both from the level cutscene and from
 * its player instance. A draw samples the tracks, moves a live character, updates and steps the
 * action, then lights and draws the model. Puppets are heap objects made by the first draw that
 * needs them, and the release and reset functions free them. Without states, an actor draws
 * nothing.
 */
#include "game/cutscenes/CutsceneCharacters.h"

#include "gameapi/cutscene/SceneAnimInstance.h"

namespace {

// Turns seconds into frames: 1/60 s at speed 1 is one frame.
constexpr float kUpdatesPerSecond = 60.0f;
constexpr uint8_t kBlending = 1u << 0;
constexpr uint8_t kNoRequest = 255;

// Frames count from 1, so a start of 0 becomes 1; so does a NaN, since the comparison fails.
float StartFrame(float f) { return f > 1.0f ? f : 1.0f; }

} // namespace

// A request acts only when it changes, while a running blend moves on with each call. With a blend
// time of 10 and 1/60 s per call, blend grows by 0.1, starting in the call that brings the
// request, and the tenth call makes the target current.
void CutsceneActor_UpdateAction(CutsceneObjectState* s, uint8_t requested, float startFrame, float blendTime,
                                float cutsceneTime, float frameTime)
{
    if (!s)
        return;
    if (requested != s->requested) {
        // The first request after a reset finds 255 here and switches at once, since no earlier
        // action exists to blend from.
        if (blendTime <= 0.0f || s->requested == kNoRequest) {
            s->current = requested;
            s->currentFrame = StartFrame(startFrame);
            s->flags &= ~kBlending;
        } else {
            // Settle what plays now before blending towards the request.
            if (s->flags & kBlending) {
                // A blend cut short jumps to its target, so the new blend starts from one action
                // and not from a mix of two.
                s->current = s->target;
                s->currentFrame = s->targetFrame;
            } else if (s->requested == 0) {
                // Request 0 is the object's own cutscene animation. The draw doesn't step its
                // frame, so the cutscene time is where it stands now.
                s->currentFrame = cutsceneTime;
            }
            s->target = requested;
            s->targetFrame = StartFrame(startFrame);
            if (s->target != s->current) {
                s->blend = 0.0f;
                s->flags |= kBlending;
            }
        }
        s->requested = requested;
    }
    if (!(s->flags & kBlending))
        return;
    // A tiny tolerance keeps a whole number of updates from missing 1.0 by rounding.
    if (blendTime > 0.0f)
        s->blend += (1.0f / blendTime) * kUpdatesPerSecond * frameTime;
    // A blend time that falls to zero during a blend has to end it here, because the step above is
    // then skipped and blend would never reach 1.
    if (blendTime <= 0.0f || s->blend >= 1.0f - 1e-5f) {
        s->blend = 0.0f;
        s->current = s->target;
        s->currentFrame = s->targetFrame;
        s->flags &= ~kBlending;
    }
}

float CutsceneActor_StepActionFrame(float frame, float frameTime, float speed, float exitFrame, bool loops)
{
    frame += kUpdatesPerSecond * frameTime * speed;
    // Frame 1 is the first, so a loop comes back to 1 and not 0: with an exit of 30, frame 31.5
    // becomes 2.5. An action that doesn't loop stays on its exit frame.
    if (frame > exitFrame)
        frame = loops ? frame - exitFrame + 1.0f : exitFrame;
    return frame;
}

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharRecords.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneReflections.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelLights.h"
#include "game/extras/Extras.h"
#include "game/basics/GameMaths.h"
#include "game/characters/GroundProbe.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/charsys/CharInstance.h"
#include "gameapi/cutscene/CutScenePlayer.h"
#include "gameapi/cutscene/SceneAnimInstance.h"
#include "gameapi/cutscene/SceneObjSample.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rycore/rymaths.h"

#include <cstring>
#include <new>

namespace {

constexpr float kSeeThrough = 0.99f;
constexpr uint32_t kDepthOnlyPass = 2;
constexpr uint32_t kBlendedPass = 1;

// The record's model through the instance at the matrix; a live character
// given queues its blob shadow there. Whether anything was drawn.
int32_t DrawRecordModel(CharRecord* record, CharInst* instance, const float* matrix, float opacity,
                        CharacterInstance* character)
{
    const float alpha = opacity;
    return CharRecord_DrawModel(record, instance, matrix, character ? matrix : nullptr, nullptr, nullptr, character,
                                0, 0, opacity < 1.0f ? &alpha : nullptr);
}

// Flat while an extra asks for it (never on the title screen), else the
// level's lights at the position.
void LightAt(const float* position)
{
    const WorldInfo* world = gCurrentWorld;
    const bool title = world && world->level && world->level == gCutscenes.titleLevel;
    if (!title && Extras_MaskFlags(1u, 0u) != 0)
        Lighting_SetFlat();
    else
        Lighting_SetForPosition(position, 1.0f, 0, nullptr);
}

// Gives null for a record without a definition or when memory runs out. The caller owns the
// instance and hands it to ReleasePuppet.
CharInst* MakePuppet(CharRecord* record)
{
    if (!record || !record->definition)
        return nullptr;
    auto* inst = new (std::nothrow) CharInst;
    if (inst)
        CharInst_Init(inst, record->definition, nullptr, nullptr);
    return inst;
}

void AnimatePuppet(CharInst* inst, float frameTime)
{
    CharInst_Advance(inst, frameTime, 1.0f);
    // Evaluated even after a step of zero, so a frozen puppet still has a pose to draw.
    CharInst_Evaluate(inst);
}

float ActionExit(CharRecord* record, int32_t animation, bool* loops)
{
    *loops = CharDef_GetAnimFlag17(record, animation) != 0;
    return CharDef_GetAnimExitFrame(record, animation);
}

void ReleasePuppet(CharInst* inst)
{
    CharInst_Release(inst);
    delete inst;
}

// The actor's tracks at the time, blended with its source object while the
// instance blends from another, its root moved by the placement.
SceneObjActorValues SampleActor(const CutScenePlayer* instance, int32_t object, const CutSceneActor& actor, float time)
{
    // Source, time and weight go together: unless each check below passes, the sampler gets no
    // source and a weight of 0, and the actor plays its own tracks alone.
    const CutSceneActor* source = nullptr;
    float sourceTime = 0.0f;
    const CutScenePlayer* from = instance->blendSource;
    const CutSceneData* to = instance->current;
    if (from && instance->blendWeight > 0.0f && from->current && from->current->actors && to &&
        uint32_t(object) < to->actorCount)
        if (const uint8_t* map = CutScene_GetBlendMap(instance->blendSlot)) {
            // The map lists the cameras first and the actors after them: with 2 cameras, actor 3
            // reads entry 5. A value at or past the source's actor count means no counterpart.
            const uint8_t s = map[to->cameraCount + object];
            if (s < from->current->actorCount) {
                source = &from->current->actors[s];
                sourceTime = from->time;
            }
        }
    SceneObjActorValues v;
    SceneObj_SampleActor(&actor, time, &v, source, sourceTime, source ? instance->blendWeight : 0.0f);
    if (instance->state & kSceneAnimPlaced)
        RyMtxMul(v.root, v.root, instance->origin);
    return v;
}

void PlaceLive(CharacterInstance* live, const float* root)
{
    // The matrix and the position are both written, so the character's two records of its place
    // agree. Elements 12 to 14 are the translation.
    std::memcpy(live->model, root, sizeof live->model);
    const float at[3] = {root[12], root[13], root[14]};
    Character_SetPosition(live, at);
}

LevelCutscene* CutsceneOf(const LevelCutsceneSet* set, const CutScenePlayer* instance)
{
    for (int32_t i = 0; set && i < set->count; ++i)
        if (set->objects[i] && set->objects[i]->instance == instance)
            return set->objects[i];
    return nullptr;
}

} // namespace

// Takes the states from the caller's buffer between cursor and end. The cursor moves only on
// success, so when the space is too small the buffer is left for others and the cutscene simply
// has no states.
void LevelCutscene_CreateActorStates(LevelCutscene* c, uint8_t** cursor, uint8_t* end)
{
    if (!c || !c->instance || !c->instance->base || !cursor || !*cursor || !end)
        return;
    const CutSceneData* data = c->instance->base;
    if (!data->actorCount || !data->actors)
        return;
    // Rounds up to the type's alignment: with an alignment of 8, an address ending in 0x03 moves
    // to 0x08.
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + alignof(CutsceneObjectState) - 1) &
                         ~uintptr_t(alignof(CutsceneObjectState) - 1);
    const size_t size = sizeof(CutsceneObjectState) * data->actorCount;
    // The first test has to come first: the subtraction is unsigned and would wrap to a huge size
    // if rounding had passed the end.
    if (at > reinterpret_cast<uintptr_t>(end) || reinterpret_cast<uintptr_t>(end) - at < size)
        return; // no states: the actors draw nothing
    auto* states = reinterpret_cast<CutsceneObjectState*>(at);
    for (uint32_t i = 0; i < data->actorCount; ++i)
        new (&states[i]) CutsceneObjectState{};
    for (uint32_t i = 0; i < data->actorCount; ++i)
        states[i].actor = SceneAnim_ActorBinding(c->instance, i);
    *cursor = reinterpret_cast<uint8_t*>(at + size);
    c->actorStates = states;
    c->actorStateCount = data->actorCount;
    // The same array, not a copy: the reset and placing hooks are given only the instance and find
    // the states through it.
    c->instance->objectStates = states;
}

// Frees the puppets but not the array, which lies in the buffer given at creation. A second call
// finds no states and does nothing.
void LevelCutscene_ReleaseActorStates(LevelCutscene* c)
{
    if (!c || !c->actorStates)
        return;
    for (uint16_t i = 0; i < c->actorStateCount; ++i) {
        CutsceneObjectState& st = c->actorStates[i];
        if (st.puppet)
            ReleasePuppet(st.puppet);
        st.puppet = nullptr;
    }
    // Cleared only if it still points at this array, so states set by someone else stay.
    if (c->instance && c->instance->objectStates == c->actorStates)
        c->instance->objectStates = nullptr;
    c->actorStates = nullptr;
    c->actorStateCount = 0;
}

void LevelCutscenes_ReleasePuppets(LevelCutsceneSet* set)
{
    for (int32_t i = 0; set && i < set->count; ++i) {
        LevelCutscene* c = set->objects[i];
        // The reference lets the loop null the state's own pointer; the next draw makes a new
        // puppet when it sees that null.
        for (uint16_t k = 0; c && c->actorStates && k < c->actorStateCount; ++k)
            if (CharInst*& puppet = c->actorStates[k].puppet) {
                ReleasePuppet(puppet);
                puppet = nullptr;
            }
    }
}

// A puppet outlives the reset as long as the binding is unchanged, which spares making it again.
// The rest goes back to defaults, so the next request switches at once without a blend.
void CutsceneAnim_ResetActors(CutScenePlayer* instance)
{
    const CutSceneData* data = instance ? instance->base : nullptr;
    auto* states = instance ? static_cast<CutsceneObjectState*>(instance->objectStates) : nullptr;
    if (!states || !data || !data->actors)
        return;
    for (uint32_t i = 0; i < data->actorCount; ++i) {
        CutsceneObjectState& st = states[i];
        CharInst* puppet = st.puppet;
        void* actor = SceneAnim_ActorBinding(instance, i);
        if (st.actor != actor && puppet) {
            ReleasePuppet(puppet); // another character plays it now
            puppet = nullptr;
        }
        // The assignment wipes the pointers too. The puppet is put back afterwards, or its
        // instance would be lost without being released.
        st = CutsceneObjectState{};
        st.actor = actor;
        st.puppet = puppet;
    }
}

void CutsceneActor_PlaceCharacter(CutScenePlayer* instance, int32_t object, float time)
{
    const CutSceneData* data = instance ? instance->base : nullptr;
    auto* states = instance ? static_cast<CutsceneObjectState*>(instance->objectStates) : nullptr;
    if (!states || !data || !data->actors || object < 0 || uint32_t(object) >= data->actorCount)
        return;
    const CutSceneActor& actor = data->actors[object];
    // With the keep-state bit set, the actor pointer is a character record, and the cast to a live
    // character below would be wrong.
    if (!actor.record || (actor.record[88] & CU2_ACTOR_KEEP_STATE) || !states[object].actor)
        return;
    const SceneObjActorValues v = SampleActor(instance, object, actor, time);
    PlaceLive(static_cast<CharacterInstance*>(states[object].actor), v.root);
}

void CutsceneChar_Draw(int32_t object, CutScenePlayer* instance, float time, int32_t frozen)
{
    WorldInfo* world = gCurrentWorld;
    if (!instance || !world || !world->cutscenes || object < 0)
        return;
    LevelCutscene* c = CutsceneOf(world->cutscenes, instance);
    const CutSceneData* data = instance->base;
    if (!c || !c->actorStates || !data || object >= c->actorStateCount || uint32_t(object) >= data->actorCount)
        return;
    CutsceneObjectState* state = &c->actorStates[object];
    // Has to come before the record is looked up, since a live actor is dereferenced for it.
    if (!state->actor)
        return;
    const CutSceneActor& actor = data->actors[object];
    // A bound actor is a puppet: its state holds the loaded record. Otherwise
    // a live character of the level plays it.
    const bool puppet = (actor.record[88] & CU2_ACTOR_KEEP_STATE) != 0;
    CharacterInstance* live = puppet ? nullptr : static_cast<CharacterInstance*>(state->actor);
    CharRecord* record = puppet ? static_cast<CharRecord*>(state->actor) : live->record;
    if (!record || !record->definition)
        return;

    const SceneObjActorValues v = SampleActor(instance, object, actor, time);
    const float* root = v.root;
    // A hidden actor's live character is still moved.
    if (live)
        PlaceLive(live, root);
    const CutSceneActorInstance* shown = instance->actors ? &instance->actors[object] : nullptr;
    if ((shown && !shown->visible) || v.show == 0)
        return;

    // A frozen draw passes no time, so a new request is still taken but its blend stands still.
    // Hidden actors have returned already and keep their action state as it was.
    const float dt = Cutscene_FrameTime();
    CutsceneActor_UpdateAction(state, v.action, v.startFrame, v.blendTime, time, frozen ? 0.0f : dt);

    // A game action runs at the track's speed, unless the cutscene is held for its music.
    const bool held = gCutscenes.current == c && (c->flags2 & kCutscene2HeldForMusic);
    if (state->current >= 1 && state->current <= 254 && !held && !frozen) {
        bool loops = false;
        // Actions count from 1 and animations from 0, with 0 and 255 kept for the own animation
        // and no request: action 1 plays animation 0.
        const float exit = ActionExit(record, state->current - 1, &loops);
        state->currentFrame = CutsceneActor_StepActionFrame(state->currentFrame, dt, v.speed, exit, loops);
    }
    // A puppet is drawn through an instance of its own, made on the main
    // thread at its first draw (the set may load on the loader's thread).
    if (puppet && !state->puppet)
        state->puppet = MakePuppet(record);
    if (puppet && state->puppet)
        AnimatePuppet(state->puppet, frozen ? 0.0f : dt);
    CharInst* inst = live ? live->animation.instance : state->puppet;
    LightAt(root + 12);
    // Three fades multiply: an instance alpha of 1, an actor alpha of 128 and a track opacity of
    // 0.5 give about 0.25, which takes the two-pass path.
    const float opacity = instance->alpha * (shown ? shown->alpha / 255.0f : 1.0f) * v.opacity;
    // The shadow goes with the last pass only.
    if (opacity < kSeeThrough) {
        // Depth goes down first so that the blended pass shows the nearest surface, not the parts
        // of the body behind it.
        RySetRenderParams(kDepthOnlyPass, 0.01f);
        DrawRecordModel(record, inst, root, 0.01f, nullptr);
        RySetRenderParams(kBlendedPass, opacity);
        DrawRecordModel(record, inst, root, opacity, live);
        // Back to the plain pass, or whatever is drawn next would inherit the blending.
        RySetRenderParams(0, 1.0f);
    } else {
        DrawRecordModel(record, inst, root, 1.0f, live);
    }
    // Over reflecting ground the actor is drawn again, mirrored in it.
    const float ground = Cutscene_ReflectingGround(root + 12);
    float mirrored[16];
    // Without ground that reflects, or if no mirror matrix can be made, the reflection is left
    // out.
    if (ground != kNoGroundHeight && Matrix_MirrorAxis(root, 2, ground, kNoCoordinate, mirrored)) {
        RyRndrBeginOverride(0);
        // No character is passed, so the mirrored draw doesn't queue a second shadow.
        DrawRecordModel(record, inst, mirrored, opacity < kSeeThrough ? opacity : 1.0f, nullptr);
        RyRndrEndOverride();
    }
    if (live)
        Character_DrawExtras(live);
}
