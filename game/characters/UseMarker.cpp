/*
 * Fades the marker over a character's use target in and out and draws it as world text.
 * Character_UpdateUseMarker takes the character's use link, makes the requested target the current
 * one, steps glowLevel towards a stored glow target and hands a visible marker to Draw, which asks
 * Character_GetUseTargetPoint where it stands. The fade state lives in that link record, which the
 * guards in UseTargets.cpp also clear, so a target dropped there ends its marker here too.
 */
#include "game/characters/UseTargets.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoUse.h"
#include "game/hud/GameTimers.h"
#include "game/hud/WorldText.h"
#include "game/basics/GameAngles.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/actions/SuperCarry.h"
#include "game/transitions/ScreenFade.h"

#include <cmath>

namespace {

// glowLevel grows by the frame time, so this is both the full level and the fade-in time: 0.1 s
// up, then 0.2 s down at half speed.
constexpr float kFullGlow = 0.1f;
constexpr float kHoldTime = 0.1f;
const char kMarkerTextDefault[] = "\xC2\xA3";

bool PlayerControlled(const CharacterInstance* c) { return c && (c->stateFlags & kCharPlayerControlled); }

uint16_t FlagsOf(uint32_t info)
{
    const int32_t type = UseInfo_Kind(info);
    return type < kUseKindCount ? kUseKinds[type].flags : 0;
}
// UseInfo_Kind gives a row of kUseKinds, and the row's category is the UseObjectKind. A row past
// the table gives -1, which matches no kind.
int32_t KindOf(uint32_t info)
{
    const int32_t type = UseInfo_Kind(info);
    return type < kUseKindCount ? kUseKinds[type].category : -1;
}

float FadeLevel() { return UseMarker_FadeLevel(); }

uint8_t PulseAlpha(float glow)
{
    // The fmod wraps the clock every half second, so the pulse repeats twice a second. For a sine
    // of -1 to 1 the base lies between 64 and 128, and the glow scales it: at glow 0.05 a base of
    // 96 gives 48.
    const float clock = gGameTimers.play.time;
    const int32_t angle = static_cast<int32_t>(std::fmod(clock, 0.5f) * 2.0f * 65536.0f);
    const int32_t base = static_cast<int32_t>(Angle_Sin16(static_cast<uint32_t>(angle)) * 32.0f + 96.0f) & 0xFF;
    return static_cast<uint8_t>(static_cast<float>(base) * (glow / kFullGlow));
}

void Draw(const CharacterInstance* c, const UseLinkRecord* r, uint16_t flags)
{
    float point[3];
    // The cast is needed because the point routine can clear the record when the target is no
    // longer usable. It returns 0 then, so nothing is drawn from a cleared record.
    if (!Character_GetUseTargetPoint(const_cast<CharacterInstance*>(c), point))
        return;
    const int32_t player = c->playerIndex;
    const bool firstTwo = player == 0 || player == 1;
    uint8_t rgb[3] = {255, 255, 255};
    if (firstTwo) {
        const uint32_t colour = PlayerColours[player];
        rgb[0] = static_cast<uint8_t>(colour >> 8), rgb[1] = static_cast<uint8_t>(colour >> 16);
        rgb[2] = static_cast<uint8_t>(colour >> 24);
    }
    const bool split = PlayerControlled(PlayerSlots[0]) && PlayerControlled(PlayerSlots[1]);
    uint32_t style;
    float size;
    uint8_t alpha = PulseAlpha(r->glowLevel);
    uint32_t view = 0;
    // The bits are tried in the order 0x1, 0x2, 0x4, and the last branch is left with 0x40, as the
    // caller lets only these four through. A character whose index is not 0 or 1 gets a marker for
    // 0x1 alone, in white.
    if (flags & 0x1) {
        style = 0x1, size = 2.0f;
        if (split && firstTwo)
            view = player == 0 ? 4 : 1;
    } else if (!firstTwo) {
        return;
    } else if (flags & 0x2) {
        style = 0x2, size = 3.5f;
        if (KindOf(r->currentInfo) == kUseMixer)
            point[1] += 0.2f;
        view = split ? (player == 0 ? 12 : 6) : 4;
    } else if (flags & 0x4) {
        style = 0x4;
        size = 3.0f; // no level marker scale is given: the scale stays 1
        // This style follows the glow without the pulse: half glow gives 64, full glow 128.
        alpha = static_cast<uint8_t>(r->glowLevel / kFullGlow * 128.0f);
        if (split)
            view = player == 0 ? 4 : 1;
    } else {
        style = 0x40, size = 3.5f;
        rgb[0] = rgb[1] = rgb[2] = 255;
        point[1] += 0.4f;
        view = split ? (player == 0 ? 12 : 6) : 4;
    }
    UseMarker_DrawText(c, style, point, size, rgb, alpha, view);
}

// In the GizItem action's phase 2 or aiming a throw: no marker.
bool Busy(const CharacterInstance* c)
{
    const CharActionBlock& a = c->typeBlock.action;
    if (gFixedActions.throwTargeting >= 0 && a.id == gFixedActions.throwTargeting)
        return true;
    return gSuperCarryIds.gizItem >= 0 && a.id == gSuperCarryIds.gizItem && a.subState == 2;
}

} // namespace

float UseMarker_FadeLevel() { return ScreenFade_GetLevel(&gScreenFadeTable); }

void UseMarker_DrawText(const CharacterInstance*, uint32_t style, const float point[3], float size,
                        const uint8_t rgb[3], uint8_t alpha, uint32_t viewBits)
{
    const bool cross = style == 0x1 || style == 0x4;
    float at[3] = {point[0], point[1], point[2]};
    WorldTextEntry* e = WorldText_AddSimple(cross ? "X" : kMarkerTextDefault, at, size, nullptr, size, rgb[0], rgb[1],
                                            rgb[2], cross ? 0x10C7u : 0x87u, 0.0f);
    if (e) {
        e->alpha = e->baseAlpha = alpha;
        e->player = static_cast<uint8_t>(viewBits);
    }
}

void Character_UpdateUseMarker(CharacterInstance* character)
{
    CharacterInstance* c = character;
    UseLinkRecord* r = Character_UseLink(c);
    if (!r)
        return;
    if (FadeLevel() != 0.0f) {
        LinkRecord_Init(r);
        return;
    }
    const float dt = Game_FrameTime;
    // glowRate is used as a delay: a reset leaves it at 0.2, and until that has run out no target
    // is taken over and nothing is drawn.
    if (r->glowRate > 0.0f) {
        r->glowRate -= dt;
        return;
    }
    // Kinds with flag 0x8 change target at once. The others wait for the glow to reach zero, so
    // the old marker fades out before the new one appears.
    if (r->currentObject && (FlagsOf(r->currentInfo) & 0x8)) {
        r->glowLevel = 0.0f;
        r->currentObject = r->requestedObject;
        r->currentInfo = r->requestedInfo;
    } else if (r->glowLevel == 0.0f) {
        r->currentObject = r->requestedObject;
        r->currentInfo = r->requestedInfo;
    }
    const bool slotted = (r->currentInfo & kUseInfoHasIndex) != 0;
    const bool same = r->currentObject && r->currentObject == r->requestedObject &&
                      UseInfo_Kind(r->currentInfo) == UseInfo_Kind(r->requestedInfo) &&
                      (!slotted || UseInfo_Index(r->currentInfo) == UseInfo_Index(r->requestedInfo));
    float wanted = 0.0f;
    if (same) {
        wanted = kFullGlow;
    } else if (r->glowLevel == kFullGlow && UseRecord_HoldTime(r) > 0.0f) {
        UseRecord_SetHoldTime(r, UseRecord_HoldTime(r) - dt);
        wanted = kFullGlow;
    } else if (UseRecord_HoldTime(r) <= 0.0f) {
        UseRecord_SetHoldTime(r, 0.0f);
    }
    const float target = UseRecord_GlowTarget(r);
    if (r->glowLevel != target) {
        if (r->glowLevel < target) {
            r->glowLevel += dt;
            if (r->glowLevel >= target) {
                r->glowLevel = target;
                if (target == kFullGlow)
                    UseRecord_SetHoldTime(r, kHoldTime);
            }
        } else {
            r->glowLevel -= dt * 0.5f;
            if (r->glowLevel < 0.0f)
                r->glowLevel = 0.0f;
        }
    } else {
        // A new wanted glow is taken only once the level has reached the old target, so a fade
        // that has begun runs to its end first.
        UseRecord_SetGlowTarget(r, wanted);
    }
    // A glow without an object, or a request for another slot, does not fade: the whole record is
    // reset, the request included.
    if (r->glowLevel > 0.0f &&
        (!r->currentObject || (slotted && UseInfo_Index(r->currentInfo) != UseInfo_Index(r->requestedInfo)))) {
        LinkRecord_Init(r);
        return;
    }
    const uint16_t flags = FlagsOf(r->currentInfo);
    // The camera keeps no override mode, so it never hides the marker.
    if (!PlayerControlled(c) || r->glowLevel <= 0.0f || !r->currentObject || Busy(c) ||
        !(flags & (0x1 | 0x2 | 0x4 | 0x40)))
        return;
    Draw(c, r, flags);
}
