/*
 * Turns the sideways lean of a rail cart into animation requests for the character and for the
 * cart's channels. Each call finds the character's cart, saves the channels' current animations as
 * previous, and then requests a lean, the idle or the running action's own animation. The fall
 * time comes last because it depends on the animation requested by then, and it is kept for
 * characters without a cart too.
 */
#include "game/actions/RailCart.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharFacing.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/actions/Minecarts.h"
#include "gameapi/sound/SfxPlayer.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>

void (*gRailCartSqueal)(const char* name, const float* position) = nullptr;

namespace {

enum : int16_t { kFall = 5, kFall2 = 41, kFall3 = 77, kFall4 = 78 };
enum { kCurrent = 0, kPrevious = 1, kRequested = 2 };
constexpr uint32_t kKindMoreFalls = 1u << 5;

void Squeal(const float* at)
{
    if (gRailCartSqueal)
        gRailCartSqueal("minecart_wheels_squeal", at);
    else
        Sfx_PlayNamed("minecart_wheels_squeal", at);
}

void RequestOnChannels(MinecartRecord& r, int16_t anim, bool onlyChanged)
{
    // With onlyChanged set, a channel already playing the animation keeps whatever request it has.
    for (auto& ch : r.channelAnims)
        if (!onlyChanged || ch[kCurrent] != anim)
            ch[kRequested] = anim;
}

// A lean animation, or the tilt of the body when the model has none.
void Lean(CharacterInstance* c, MinecartRecord& r, int16_t anim, float v)
{
    if (Character_ModelHasAnim(c, anim)) {
        if (c->animation.current != anim) {
            // The request stays in next until the switch is made, so this test keeps the squeal
            // from repeating on the frames between.
            if (c->animation.next != anim)
                Squeal(c->position);
            c->animation.next = anim;
        }
        RequestOnChannels(r, anim, true);
        return;
    }
    // A lean of 1 turns the body by -5461 of 65536 units, which is 30 degrees, and raises it by
    // 0.2 * sin 30 = 0.1. The lift uses the absolute lean, so both sides rise.
    RyMtxPreRotateZ(c->groundMatrix, int32_t(-kRailTiltPerLean * v));
    c->groundMatrix[13] += 0.2f * Angle_Sin16(uint32_t(int32_t(std::fabs(v) * kRailTiltPerLean)));
}

} // namespace

void CharType_RailCartHook(CharacterInstance* c)
{
    if (!c)
        return;
    MinecartTable* rails = gCurrentWorld ? gCurrentWorld->cartTable : nullptr;
    const int32_t index = Minecart_FindByCharacter(rails, c);
    if (index >= 0) {
        MinecartRecord& r = rails->records[index];
        for (auto& ch : r.channelAnims)
            ch[kPrevious] = ch[kCurrent];
        const CharActionBlock& a = c->typeBlock.action;
        if (!(ActionType_Get(a.id)->flags & 0x10u)) {
            const float v = r.lean;
            if (v > kRailLeanThreshold) {
                Lean(c, r, kAnimRailsRight, v);
            } else if (v < -kRailLeanThreshold) {
                Lean(c, r, kAnimRailsLeft, v);
            } else {
                if (c->animation.current != kAnimRailsIdle)
                    c->animation.next = kAnimRailsIdle;
                RequestOnChannels(r, kAnimRailsIdle, false);
            }
        } else {
            c->animation.next = a.animation;
            // A rider channel other than 0 or 1 falls back to channel 0, which keeps the index
            // inside the array.
            r.channelAnims[r.riderChannel >= 0 && r.riderChannel < 2 ? r.riderChannel : 0][kRequested] = a.animation;
        }
    }
    const int16_t next = c->animation.next;
    const bool moreFalls = c->entry && (c->entry->kindFlags & kKindMoreFalls);
    const bool falling = next == kFall || (moreFalls && (next == kFall2 || next == kFall3 || next == kFall4));
    c->fallTime = falling ? c->fallTime + Game_FrameTime : 0.0f;
}

int32_t Character_LocomoteHook(CharacterInstance*) { return 0; }
