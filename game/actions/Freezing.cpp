/*
 * Ages, poses and draws the ice shells, which live in a fixed pool carved out of memory the caller
 * provides. IceShells_Update advances the timer of each active record and retires it;
 * IceShells_Draw turns that same timer into a pose through IceShell_Pose and draws two mirrored
 * halves. The timer and flags in the record are all the two passes share, so a shell moves only
 * when updated, and its burst sound starts only from a draw. Reset, update and draw all accept a
 * null pool.
 */
#include "game/actions/Freezing.h"
#include "game/app/GameDrawing.h"

#include "game/sound/GameSfx.h"
#include "game/actions/TakeOver.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/StudValues.h"
#include "game/levels/EffectSlots.h"
#include "game/extras/Extras.h"
#include "game/controls/GamePads.h"
#include "game/hud/Hints.h"
#include "game/levels/LevelParticles.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameRandom.h"
#include "game/actions/Jumping.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <cstring>
#include <new>

FreezeServices gFreezeServices;

namespace {

// The record matrix pre-rotated about z, moved by an offset turned into world space.
void HalfMatrix(const float* record, int32_t angle, const float* offset, float* out)
{
    // The offset is turned by the record's matrix alone, before the hinge angle is applied, so
    // opening a half does not swing its offset round with it.
    float world[3];
    RyVecMtxRotate(world, offset, record);
    std::memcpy(out, record, 16 * sizeof(float));
    RyMtxPreRotateZ(out, angle);
    RyMtxTranslate(out, world);
}

} // namespace

// Header and records go into one aligned block, with the records straight after the header. On bad
// arguments or too little room the cursor stays put and the value already in *stored is returned,
// so *stored must start as null for a failure to read as null.
IceShellPool* IceShells_Create(IceShellPool** stored, uint8_t** cursor, uint8_t* end, int32_t count)
{
    if (!stored || !cursor || !*cursor || !end || count <= 0)
        return stored ? *stored : nullptr;
    const uintptr_t align = alignof(IceShellPool) > alignof(IceShell) ? alignof(IceShellPool) : alignof(IceShell);
    uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + align - 1) & ~(align - 1);
    const size_t bytes = sizeof(IceShellPool) + sizeof(IceShell) * static_cast<size_t>(count);
    if (at + bytes > reinterpret_cast<uintptr_t>(end))
        return *stored;
    // Placement new takes nothing from the heap: the pool lives as long as the region under it and
    // must not be deleted.
    IceShellPool* pool = new (reinterpret_cast<void*>(at)) IceShellPool;
    pool->count = count;
    pool->records = new (reinterpret_cast<void*>(at + sizeof(IceShellPool))) IceShell[count];
    *cursor = reinterpret_cast<uint8_t*>(at + bytes);
    *stored = pool;
    return pool;
}

// Only the active bit is cleared; matrix and timer keep their old values.
void IceShells_Reset(IceShellPool* pool)
{
    for (int32_t i = 0; pool && i < pool->count; ++i)
        pool->records[i].flags &= ~kIceShellActive;
}

void IceShells_Update(IceShellPool* pool, float dt)
{
    for (int32_t i = 0; pool && i < pool->count; ++i) {
        IceShell& s = pool->records[i];
        if (!(s.flags & kIceShellActive))
            continue;
        s.timer += dt;
        // The shell outlives the start of its burst at 1.8 by about 0.2 seconds, which gives the
        // draw pass several frames to emit particles.
        if (s.timer <= 2.0f)
            continue;
        s.flags &= ~kIceShellActive;
        for (int32_t side : {-1, 1}) {
            // One effect starts on each side, a unit out along the shell's own x axis. The angles
            // 16384 and 49152 are a quarter turn either way, but only the position at m[12] is
            // handed on. Without a current world the shell still ends, just with no effect.
            const float offset[3] = {static_cast<float>(side), 0.175f, 0.0f};
            float m[16];
            HalfMatrix(s.matrix, side < 0 ? 16384 : 49152, offset, m);
            if (gCurrentWorld)
                ObjTable_StartEffectByIndex(gCurrentWorld->effectTable, 3, &m[12]);
        }
    }
}

// Angles count 65536 to the full turn. The lift is itself an angle, whose sine the draw pass
// scales to a height, so 16384 means fully raised. Until 1.5 the halves drift apart on a quarter
// sine, reaching 0.5.
void IceShell_Pose(float t, int32_t* hinge, int32_t* lift, float* lateral)
{
    auto sin16 = [](float a) { return Angle_Sin16(static_cast<uint32_t>(static_cast<int32_t>(a))); };
    int32_t r = 1820, u = 1802;
    float l = 0.5f * sin16(t / 1.5f * 16384.0f);
    if (t < 0.2f) {
        // Starting the sine at three quarters of a turn and adding 1 gives an ease-in from 0 to 1.
        // At t = 0.1, s is about 0.29, so the hinge is about 533 and the lift about 4798.
        const float s = sin16(t / 0.2f * 16384.0f + 49152.0f) + 1.0f;
        r = static_cast<int32_t>(s * 1820.0f);
        u = static_cast<int32_t>(s * 16384.0f);
    } else if (t < 0.4f) {
        // The halves drop back to 0 by 0.4, then make two smaller hops, peaking at 4096 when t =
        // 0.47 and at about 1638 when t = 0.59.
        u = static_cast<int32_t>((1.0f - sin16((t - 0.2f) / 0.2f * 16384.0f)) * 16384.0f);
    } else if (t < 0.54f) {
        u = static_cast<int32_t>(0.25f * sin16((t - 0.4f) / 0.14f * 32768.0f) * 16384.0f);
    } else if (t < 0.64f) {
        u = static_cast<int32_t>(0.1f * sin16((t - 0.54f) / 0.1f * 32768.0f) * 16384.0f);
    } else if (t < 1.5f) {
        // held open
    } else if (t < 1.8f) {
        // The same ease-in swings the hinge from 1820 to 16383, practically the quarter turn held
        // from 1.8 on.
        const float s = sin16((t - 1.5f) / 0.3f * 16384.0f + 49152.0f) + 1.0f;
        r = static_cast<int32_t>(s * 14563.0f + 1820.0f);
        u = static_cast<int32_t>(s * 16384.0f);
        l = 0.5f;
    } else {
        r = 16384;
        u = 16384;
        l = 0.5f;
    }
    *hinge = r;
    *lift = u;
    *lateral = l;
}

void IceShells_Draw(IceShellPool* pool)
{
    for (int32_t i = 0; pool && i < pool->count; ++i) {
        IceShell& s = pool->records[i];
        if (!(s.flags & kIceShellActive))
            continue;
        int32_t r = 0, u = 0;
        float l = 0.0f;
        IceShell_Pose(s.timer, &r, &u, &l);
        const float h = 0.175f * Angle_Sin16(static_cast<uint32_t>(u));
        float left[16], right[16];
        const float leftOffset[3] = {-l, h, 0.0f}, rightOffset[3] = {l, h, 0.0f};
        HalfMatrix(s.matrix, r, leftOffset, left);
        HalfMatrix(s.matrix, -r, rightOffset, right);
        // The shell halves: the world's shared objects of those slots, when loaded.
        Game_DrawThing(nullptr, 92, left);
        Game_DrawThing(nullptr, 93, right);
        // Particles are emitted on every draw from here until the shell ends, while the burst bit
        // limits the sound to one start.
        if (s.timer >= 1.8f) {
            EffectSlot_EmitParticles("IceCube", &left[12], 67, 0.0f);
            EffectSlot_EmitParticles("IceCube", &right[12], 67, 0.0f);
            if (!(s.flags & kIceShellBurst)) {
                s.flags |= kIceShellBurst;
                GameSfx_Play(193, &right[12], 0);
            }
        }
    }
}
