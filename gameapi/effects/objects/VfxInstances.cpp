/*
 * Plays effect definitions in a fixed table of instance slots, firing their elements as an
 * instance's clock passes their start times. Vfx_Start claims a slot and fires the first step at
 * once; after that VfxSet_Update fires one window per frame, advances the clock, and leaves
 * EndOfFrame to tick the nodes and retire what is done. Emitters, timed effects and specials are
 * tracked as nodes on their instance, while sounds, callbacks and child effects are fired without
 * one. Slots are used again, so callers hold ids and look them up anew.
 */
#include "gameapi/effects/objects/VfxInstances.h"

#include "gameapi/effects/objects/VfxBeams.h"
#include "gameapi/effects/objects/VfxPlacedGroups.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/effects/objects/part/ParticleBlocks.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryrandom.h"
#include "gameapi/keyword-files/EffectScript.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr int32_t kVfxFlagEmitterAttach = 0x0100;
constexpr int32_t kVfxFlagFixedColour = 0x0080;

// Ids grow for the whole run and are never reused.
int32_t gNextInstanceId = 1;

VfxSet* SetOf(VfxThing* thing) { return thing ? thing->set : nullptr; }

// The length of a row is the scale along that axis. Callers pass row 1, so an unevenly scaled
// effect picks its scaled types by its second axis alone.
float RowLength(const float* m, int row)
{
    const float* r = m + 4 * row;
    return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
}

// local x M, with the fourth column (0, 0, 0, 1).
void Place(const float* local, const float* M, float* out)
{
    RyMtxMul(out, local, M);
    out[3] = out[7] = out[11] = 0.0f;
    out[15] = 1.0f;
}

// The rotation rows of W, normalised or as they are, with no translation.
void RotationOf(const float* W, float* R, bool normalise)
{
    std::memcpy(R, W, 16 * sizeof(float));
    if (normalise)
        for (int row = 0; row < 3; ++row)
            RyVecNormalise(R + 4 * row, R + 4 * row);
    R[12] = R[13] = R[14] = 0.0f;
    R[15] = 1.0f;
}

// With attach, the emitter's own matrix and position take the effect's and its emit matrix becomes
// identity. Without it just the emit matrix is turned, and placing the emitter is left to the
// caller.
void AttachEmitter(ParticleEmitter* e, const float* R, const float* position, bool attach)
{
    if (attach) {
        std::memcpy(e->matrix, R, sizeof e->matrix);
        std::memcpy(e->position, position, sizeof e->position);
        std::memcpy(e->emitMatrix, kIdentity, sizeof e->emitMatrix);
    } else {
        std::memcpy(e->emitMatrix, R, sizeof e->emitMatrix);
    }
    e->radius = 0.0f;
}

// Null for a handle out of range, -1 included, or for a slot with no definition, so callers can
// pass on the result of a failed start unchecked.
TimedFxInstance* TimedInstance(int32_t handle)
{
    return handle >= 0 && handle < TIMED_FX_INSTANCES && timedFx.instances[handle].definition != -1
               ? &timedFx.instances[handle]
               : nullptr;
}

// Position and rotation are stored apart: a W at (5, 0, 0) gives position (5, 0, 0) and a matrix
// whose translation is cleared. Any scale in W stays in the matrix rows.
void PlaceTimedFx(TimedFxInstance* t, const float* W)
{
    std::memcpy(t->position, W + 12, sizeof t->position);
    std::memcpy(t->matrix, W, sizeof t->matrix);
    t->matrix[12] = t->matrix[13] = t->matrix[14] = 0.0f;
}

void ReleaseTimedFx(int32_t handle)
{
    if (handle < 0 || handle >= TIMED_FX_INSTANCES)
        return;
    TimedFx_FreeInstance(handle);
    timedFx.instances[handle].onDescribe = nullptr;
    timedFx.instances[handle].partCallbacks = PartCallbacks{};
}

// Lets go of what the node tracks and deletes it. The node must already be unlinked from its
// instance, as both ReleaseNodes and EndOfFrame see to; a special holds nothing that needs
// release.
void ReleaseNode(VfxElementNode* node)
{
    switch (node->nodeKind) {
    case kVfxNodeEmitter:
        if (node->handle >= 0) {
            int16_t handle = int16_t(node->handle);
            Particles_DetachEmitter(&handle);
        }
        break;
    case kVfxNodeTimedFx:
        ReleaseTimedFx(node->handle);
        break;
    default:
        break;
    }
    node->handle = -1;
    delete node;
}

void ReleaseNodes(VfxInstance* inst)
{
    while (VfxElementNode* n = inst->nodes.First()) {
        inst->nodes.Unlink(n);
        ReleaseNode(n);
    }
}

void AddNode(VfxInstance* inst, int32_t kind, int32_t element, int32_t handle, const RyHSpecial* special)
{
    auto* n = new (std::nothrow) VfxElementNode;
    if (!n) {
        // No record to track it by: let the emitter or timed effect go now.
        VfxElementNode lost;
        lost.nodeKind = kind;
        lost.handle = handle;
        if (kind == kVfxNodeEmitter && handle >= 0) {
            int16_t h = int16_t(handle);
            Particles_DetachEmitter(&h);
        } else if (kind == kVfxNodeTimedFx) {
            ReleaseTimedFx(handle);
        }
        return;
    }
    n->nodeKind = kind;
    // One byte holds the index and also carries the kVfxNodeFinished mark, so an element's index
    // must stay clear of that value.
    n->element = uint8_t(element);
    n->handle = handle;
    n->special = special;
    inst->nodes.Append(n);
}

void FireParticle(VfxInstance* inst, const VfxElement& e, int32_t index, const float* W)
{
    const int32_t type = Particles_GetScaledType(e.reference, RowLength(W, 1));
    if (type == -1)
        return;
    int16_t handle = -1;
    Particles_StartEmitter(&handle, type, W + 12, nullptr, nullptr, e.value > 0.0f ? 0 : -1);
    ParticleEmitter* emitter = handle >= 0 ? Particles_EmitterAt(handle) : nullptr;
    if (!emitter)
        return;
    emitter->distanceFlag = 0;
    emitter->sortKey = uint16_t(e.second & 0xFFFF);
    float R[16];
    // The scale has already gone into the choice of type, so the rows are normalised here and hand
    // on direction alone.
    RotationOf(W, R, true);
    AttachEmitter(emitter, R, W + 12, (e.flags & kVfxFlagEmitterAttach) != 0);
    AddNode(inst, kVfxNodeEmitter, index, handle, nullptr);
}

// The base definition decides whether the effect is continuous or a burst, while the definition
// actually started and its timings come from the variant chosen by scale.
void FirePart(VfxInstance* inst, const VfxElement& e, int32_t index, const float* W)
{
    if (e.reference < 0 || e.reference >= TIMED_FX_DEFS)
        return;
    const int32_t scaled = TimedFx_GetScaledDef(e.reference, RowLength(W, 1));
    const TimedFxDef& base = timedFx.defs[e.reference];
    int32_t handle = -1;
    if (base.offTime + base.offRandom <= 0.0f) {
        // A continuous timed effect runs as started.
        if (scaled >= 0)
            handle = TimedFx_Start(scaled, W + 12, 0);
    } else if (scaled >= 0 && timedFx.defs[scaled].objectHandles[0] != -1) {
        handle = TimedFx_Start(scaled, W + 12, 0);
        if (TimedFxInstance* t = TimedInstance(handle)) {
            // One on-window of the definition, starting now.
            const TimedFxDef& d = timedFx.defs[scaled];
            const float clock = timedFx.clock;
            // With the clock at 10, onTime 2, onRandom 0 and rate 20, the burst runs from 10 to 12
            // and emitTime is 9.95, one full interval back. A rate of 0 would divide by zero, so
            // emitTime is then the clock itself.
            t->repeats = 1;
            t->burstStart = clock;
            t->burstEnd = clock + d.onTime + RyRandFloatState(&timedFx.seed) * d.onRandom;
            t->emitTime = d.rate != 0.0f ? clock - 1.0f / d.rate : clock;
            // The fixed colour is black: no line of the file sets it.
            float colour[3] = {0.0f, 0.0f, 0.0f};
            // Without the flag, black is replaced by the ambient light sampled at the effect's
            // place. It is taken once at the start; PlaceTimedFx does not touch the colour when
            // the effect moves.
            if (!(e.flags & kVfxFlagFixedColour))
                RyLightSetSampleAmbient(&ryLightSets, W + 12, colour);
            std::memcpy(t->colour, colour, sizeof t->colour);
            t->ownColour = 1;
        }
    }
    if (TimedFxInstance* t = TimedInstance(handle)) {
        PlaceTimedFx(t, W);
        AddNode(inst, kVfxNodeTimedFx, index, handle, nullptr);
    }
}

// One voice variable shared by all sound elements and not read back here, so Vfx_Stop does nothing
// to sounds an effect has already started.
int32_t gScratchVoice = 0;

} // namespace

// Free slots have id -1 as well as definition -1; testing the definition keeps a search for -1
// from returning a free slot.
VfxInstance* VfxInstance_Find(VfxSet* set, int32_t id)
{
    if (!set)
        return nullptr;
    for (VfxInstance& inst : set->instances)
        if (inst.definition >= 0 && inst.id == id)
            return &inst;
    return nullptr;
}

// Frees the slot, since a definition of -1 is what Vfx_Start looks for. Children that name this
// instance as parent are not touched, so Vfx_Stop has to detach them first. The refresh mode is
// written afresh by Vfx_Start.
void VfxInstance_Reset(VfxInstance* inst)
{
    if (!inst)
        return;
    ReleaseNodes(inst);
    inst->time = 0.0f;
    inst->definition = inst->id = inst->parent = -1;
    inst->state &= ~(0x1Fu | kVfxRefreshCountMask);
    std::memcpy(inst->matrix, kIdentity, sizeof inst->matrix);
}

// Multiplies the instance's matrix by its parent's, then the grandparent's, and so on: a child at
// (1, 2, 0) under a parent at (5, 0, 0) ends at (6, 2, 0). RyMtxMul must accept its output as an
// input here.
void VfxInstance_WorldMatrix(VfxSet* set, const VfxInstance* inst, float* out)
{
    std::memcpy(out, inst->matrix, 16 * sizeof(float));
    // A parent that is gone or not running ends the walk; the chain length
    // is bounded by the slots, so a cycle cannot hang the frame.
    int32_t parent = inst->parent;
    for (int32_t depth = 0; parent >= 0 && depth < kVfxInstanceSlots; ++depth) {
        const VfxInstance* p = VfxInstance_Find(set, parent);
        if (!p || !(p->state & kVfxRunning))
            break;
        RyMtxMul(out, out, p->matrix);
        parent = p->parent;
    }
}

// Fires the elements whose start lies in [time, time + dt). Windows of successive frames meet
// without overlapping, so an element at 0.06 is passed over by [1/30, 1/20) and fires in [1/20,
// 1/15). The caller moves the clock on afterwards; a dt of 0 fires nothing.
void Vfx_RunElements(VfxThing* thing, const VfxDef* def, const float* M, VfxInstance* inst, float dt)
{
    if (!def || !inst)
        return;
    for (int32_t i = 0; def->commands && i < def->commandCount; ++i) {
        const VfxElement& e = def->commands[i];
        if (!(inst->time <= e.startTime && e.startTime < inst->time + dt))
            continue;
        float W[16];
        Place(e.matrix, M, W);
        switch (e.kind) {
        case kEffectParticle:
            if (e.reference >= 0)
                FireParticle(inst, e, i, W);
            break;
        case kEffectPart:
            if (e.reference >= 0)
                FirePart(inst, e, i, W);
            break;
        case kEffectSound:
            if (e.reference >= 0)
                TimedFx_PlaySample(e.reference, W + 12, &gScratchVoice);
            break;
        case kEffectScript:
            if (e.reference < 0)
                break;
            if (e.reference == inst->definition) {
                // The effect starts over: the clock reads 0 next frame.
                inst->time = -dt;
                // Nodes of the old round would otherwise stay beside those of the new one. The
                // return skips elements listed further down, which get their turn again as the
                // clock restarts.
                ReleaseNodes(inst);
                return;
            }
            // The child gets the element's local matrix, not W, because VfxInstance_WorldMatrix
            // applies the parent's matrix itself; W would count it twice.
            Vfx_Start(thing, e.reference, e.matrix, inst->id, 0);
            break;
        case kEffectSpecial:
            // The node keeps a pointer into vfxSpecialRefs.handles, so the nodes must be released
            // before that table goes away.
            if (e.reference >= 0 && e.reference < vfxSpecialRefs.handleCount)
                AddNode(inst, kVfxNodeSpecial, i, -1, &vfxSpecialRefs.handles[e.reference]);
            break;
        case kEffectCallback:
            if (e.callback)
                e.callback(W, e.value);
            break;
        default:
            break;
        }
    }
}

namespace {

// A special shown by an effect plays its scene animations from their start
// each time the effect starts.
void RestartSpecialAnims(const VfxDef* def)
{
    for (int32_t i = 0; def->commands && i < def->commandCount; ++i) {
        const VfxElement& e = def->commands[i];
        if (e.kind != kEffectSpecial || e.reference < 0 || e.reference >= vfxSpecialRefs.handleCount)
            continue;
        // The handle names the VFX scene the special was found in.
        const RyHSpecial& special = vfxSpecialRefs.handles[e.reference];
        RyGScene* scene = special.scene;
        uint16_t anims[32];
        // The buffer size caps the call, so at most 32 animations of one special are restarted.
        const int32_t n = RySceneGetSpecialAnims(scene, &special, anims, 32);
        for (int32_t k = 0; k < n; ++k)
            RySceneRestartAnim(scene, -1, anims[k]);
    }
}

} // namespace

// Returns the new id, or -1 when the set, definition, elements or matrix are lacking or no slot is
// free. With a parent the matrix is relative to it, else it is in the world. A refreshMode above 0
// makes the instance owned, so its caller must keep refreshing it.
int32_t Vfx_Start(VfxThing* thing, int32_t definition, const float* matrix, int32_t parent, int32_t refreshMode)
{
    VfxSet* set = SetOf(thing);
    const VfxDef* def = VfxData_Definition(definition);
    if (!set || !def || def->commandCount <= 0 || !matrix)
        return -1;
    VfxInstance* inst = nullptr;
    for (VfxInstance& slot : set->instances)
        if (slot.definition < 0) {
            inst = &slot;
            break;
        }
    if (!inst)
        return -1;
    VfxInstance_Reset(inst);
    inst->definition = definition;
    inst->id = gNextInstanceId++;
    std::memcpy(inst->matrix, matrix, sizeof inst->matrix);
    inst->state |= kVfxRunning;
    if (refreshMode > 0)
        inst->state |= kVfxOwned;
    inst->parent = parent;
    inst->state = (inst->state & ~kVfxRefreshModeMask) | (uint32_t(refreshMode & 3) << kVfxRefreshModeShift);
    // Copied before the elements run, so the returned id does not depend on what they do to the
    // slot.
    const int32_t id = inst->id;
    RestartSpecialAnims(def);
    float M[16];
    VfxInstance_WorldMatrix(set, inst, M);
    Vfx_RunElements(thing, def, M, inst, kVfxStartStep);
    // The run may have started children, never this slot's own reuse.
    inst->time = kVfxStartStep;
    return id;
}

// The caller's id carries the state between calls: negative starts the effect, a live one is
// moved. An id whose instance is gone is only set to -1, so the restart comes with the next call.
// The definition is ignored when moving.
void Vfx_StartOrMove(VfxThing* thing, int32_t* id, int32_t definition, const float* matrix)
{
    if (!id)
        return;
    if (*id < 0) {
        *id = Vfx_Start(thing, definition, matrix, -1, 1);
        return;
    }
    VfxInstance* inst = VfxInstance_Find(SetOf(thing), *id);
    if (!inst || !matrix) {
        *id = -1;
        return;
    }
    std::memcpy(inst->matrix, matrix, sizeof inst->matrix);
    // Setting the count back to 0 is what keeps an owned instance alive. Running is not set again,
    // so a dormant effect keeps its slot and does not replay.
    inst->state = (inst->state | kVfxOwned | kVfxMoved) & ~kVfxRefreshCountMask;
}

int32_t Vfx_StartByName(VfxThing* thing, const char* name, const float* matrix)
{
    const int32_t index = VfxThing_FindEffectIndex(name);
    return index < 0 ? -1 : Vfx_Start(thing, index, matrix, -1, 0);
}

void Vfx_Stop(VfxThing* thing, int32_t id)
{
    VfxSet* set = SetOf(thing);
    VfxInstance* stopped = id >= 0 ? VfxInstance_Find(set, id) : nullptr;
    if (!stopped)
        return;
    // Children outlive a stopped parent: its matrix is multiplied into theirs and the link
    // dropped. This has to precede the reset, which turns the parent's matrix into identity.
    for (VfxInstance& child : set->instances)
        if (child.parent == id) {
            RyMtxMul(child.matrix, child.matrix, stopped->matrix);
            child.parent = -1;
        }
    VfxInstance_Reset(stopped);
}

// Returns 1 while the node is alive and 0 once it is done. A finished node is just marked, not
// deleted, so that EndOfFrame can remove it after its walk over the list.
int32_t VfxElementNode_Tick(VfxElementNode* node, VfxInstance* inst)
{
    const VfxDef* def = VfxData_Definition(inst->definition);
    if (!node || node->element == kVfxNodeFinished || !def || node->element >= def->commandCount)
        return 0;
    const VfxElement& e = def->commands[node->element];
    const float age = inst->time - e.startTime;
    const float life = VfxElement_Life(e);
    const bool moved = (inst->state & kVfxMoved) != 0;
    // The handle is cleared because EndOfFrame later passes the node to ReleaseNode, which would
    // release the same emitter or timed effect a second time.
    auto finish = [node] {
        node->handle = -1;
        node->element = kVfxNodeFinished;
        return 0;
    };
    switch (node->nodeKind) {
    case kVfxNodeTimedFx: {
        if (node->handle < 0)
            return 1;
        const bool continuous = e.reference < 0 || e.reference >= TIMED_FX_DEFS ||
                                timedFx.defs[e.reference].offTime + timedFx.defs[e.reference].offRandom == 0.0f;
        // A continuous effect also ends once the clock passes the whole definition's time; a burst
        // goes by its element's own life.
        if ((continuous && def->time < inst->time) || life < age) {
            ReleaseTimedFx(node->handle);
            return finish();
        }
        if (moved)
            if (TimedFxInstance* t = TimedInstance(node->handle)) {
                float W[16];
                Place(e.matrix, inst->matrix, W);
                PlaceTimedFx(t, W);
            }
        return 1;
    }
    case kVfxNodeSpecial:
        // The value is how long the special shows: started at 0.5 with value 2, it goes once the
        // clock is past 2.5.
        if (age <= e.value)
            return 1;
        node->special = nullptr;
        return finish();
    default: {
        if (node->handle < 0)
            return 1;
        ParticleEmitter* emitter = Particles_EmitterAt(node->handle);
        // Past its life an emitter lingers until its block count reaches 0, unless the element's
        // value is positive, in which case it is detached at once.
        if (life < age && (!emitter || emitter->blockCount == 0 || e.value > 0.0f)) {
            int16_t handle = int16_t(node->handle);
            Particles_DetachEmitter(&handle);
            return finish();
        }
        if (moved && emitter) {
            float W[16], R[16];
            Place(e.matrix, inst->matrix, W);
            RotationOf(W, R, false);
            const bool attach = (e.flags & kVfxFlagEmitterAttach) != 0;
            AttachEmitter(emitter, R, W + 12, attach);
            if (!attach)
                Particles_SetEmitterPos(node->handle, W[12], W[13], W[14]);
        }
        return 1;
    }
    }
}

namespace {

void EndOfFrame(VfxThing* thing, VfxSet* set)
{
    const VfxData* data = gEffectScripts;
    for (VfxInstance& inst : set->instances) {
        // Dormant instances are passed over too, so their refresh count stands still and they keep
        // their slot until they are stopped or reset.
        if (!(inst.state & kVfxRunning) || inst.definition < 0)
            continue;
        bool alive = false;
        // The tick stands left of the || on purpose: the other way round, one live node would keep
        // those after it from being ticked.
        for (VfxElementNode* n = inst.nodes.First(); n; n = CSListHeader<VfxElementNode>::Next(n))
            alive = VfxElementNode_Tick(n, &inst) || alive;
        for (VfxElementNode* n = inst.nodes.First(); n;) {
            VfxElementNode* next = CSListHeader<VfxElementNode>::Next(n);
            if (n->element == kVfxNodeFinished) {
                inst.nodes.Unlink(n);
                ReleaseNode(n);
            }
            n = next;
        }
        const VfxDef* def = VfxData_Definition(inst.definition);
        // Both conditions are needed: nodes may outlast the definition's time, and elements still
        // to come may leave an instance without nodes for a while.
        if (!alive && def && def->time < inst.time) {
            if (!(inst.state & kVfxOwned)) {
                Vfx_Stop(thing, inst.id);
                continue;
            }
            ReleaseNodes(&inst);
            inst.state &= ~kVfxRunning; // dormant: the slot and id stay
        }
        if (inst.state & kVfxOwned) {
            const uint32_t mode = inst.RefreshMode(), count = inst.RefreshCount();
            const uint32_t limit = data ? data->refreshLimit : 0;
            // With mode 1 and no further calls, the count goes 0 to 1 and 1 to 2 in two frames,
            // and in the third 2 exceeds 1 and the instance is stopped. Mode 0 and a limit of 0
            // each mean no bound from that side.
            if ((mode == 0 || count <= mode) && (limit == 0 || count <= limit)) {
                inst.state = (inst.state & ~kVfxRefreshCountMask) | (((count + 1) & 0xFF) << kVfxRefreshCountShift);
            } else {
                Vfx_Stop(thing, inst.id);
                continue;
            }
        }
        // Cleared after the ticks, which have by now moved the nodes; the mark thus serves for one
        // frame per move.
        inst.state &= ~kVfxMoved;
    }
}

} // namespace

void VfxSet_Update(VfxThing* thing, float dt)
{
    VfxSet* set = SetOf(thing);
    if (!set || !gEffectScripts)
        return;
    if (gEffectScripts->scene)
        RySceneUpdate(gEffectScripts->scene, dt);
    // Culling comes before the instance loop, so a placed effect it stops is not run in this
    // frame.
    for (VfxPlacedGroup* g = set->placedGroups.First(); g; g = CSListHeader<VfxPlacedGroup>::Next(g))
        VfxPlacedGroup_Cull(g, set->cullCentre);
    VfxBeams_Update(thing, dt);
    // Forgotten between frames, so that a chained beam links to one started before it in the same
    // frame.
    set->lastBeam = nullptr;
    // An element run here can start a child in another slot. In a later slot the child is also
    // advanced in this pass; in an earlier one it waits for the next frame.
    for (VfxInstance& inst : set->instances) {
        if (!(inst.state & kVfxRunning) || inst.definition == -1)
            continue;
        float M[16];
        VfxInstance_WorldMatrix(set, &inst, M);
        Vfx_RunElements(thing, VfxData_Definition(inst.definition), M, &inst, dt);
        // The clock moves after the run, as Vfx_RunElements takes it as the window's start; a
        // restart that set it to -dt comes out at 0 here.
        inst.time += dt;
    }
    EndOfFrame(thing, set);
}
