/*
 * Draws an aiming player's cursor and target markers by filling world-text requests, each carrying
 * the callback that later prints its slot. The main draw makes the cursor first, then either one
 * marker from the action block or, when the character has a target list, one per visible entry and
 * one for the hover target. Drawing also changes state: it moves the list's gliding marker by the
 * frame time and ends the glide on arrival, so a second call in one frame moves it again. The
 * hover draw can clear its target once it has been shown.
 */
#include "game/actions/AimCursor.h"

#include "game/characters/CharacterInstance.h"
#include "game/hud/GameTimers.h"
#include "game/hud/WorldText.h"
#include "game/controls/GamePads.h"
#include "game/basics/GameMaths.h"
#include "game/sound/GameSfx.h"
#include "game/characters/GroundProbe.h"
#include "game/actions/RangedTargeting.h"
#include "game/characters/CharacterRangedTargeting.h"
#include "game/actions/Targets.h"
#include "game/spells/TargetHolds.h"
#include "game/transitions/FrameFx.h"
#include "ry2api/rycore/ryangle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

TargetMarkerSettings gTargetMarkerSettings;
namespace {

// A marker without a sprite shows its slot's text as the world text does.
void PrintSlot(const WorldTextEntry* e, const float position[3], float size, float)
{
    WorldText_PrintEntry(e, e->textPointer ? e->textPointer : e->text, position, size,
                         (e->flags & kWTOutlineBox) ? 1 : 0);
}

} // namespace

AimCursorServices gAimCursorServices;

namespace {

// The play timer's fraction of a second.
float ClockFraction() { return gGameTimers.play.fraction; }

WorldTextEntry* AddText(const WorldTextRequest* request) { return WorldText_Add(request); }

int32_t Style(CharacterInstance* c, const TargetRecord* r, TargetMarkerStyle* out)
{
    return TargetMarker_DefaultStyle(c, r, out);
}

// Full alpha is 128, not 255: 0.85 gives 108. The clamp comes first because converting a float
// outside the byte's range is undefined.
uint8_t AlphaByte(float alpha) { return static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 128.0f); }

// One marker at the point: the style's sprite and colour, scale 0.6.
WorldTextEntry* Marker(CharacterInstance* c, const TargetRecord& record, const float point[3], float alpha,
                       bool lockAnim, float lockTime, uint32_t flags = 0x4010C7u, float size = 0.6f)
{
    TargetMarkerStyle style;
    const int32_t sprite = Style(c, &record, &style);
    WorldTextRequest q;
    // A marker carries only its draw callback: an empty text would have the world text refuse it.
    q.text = nullptr;
    q.position = point;
    q.size = q.endSize = size;
    q.colour[0] = style.red;
    q.colour[1] = style.green;
    q.colour[2] = style.blue;
    q.colour[3] = AlphaByte(style.alpha * alpha);
    q.flags = flags;
    q.draw = TargetMarker_DrawCallback;
    q.user1 = static_cast<uint32_t>(sprite);
    q.user2 = static_cast<uint32_t>(c->playerIndex);
    q.player = static_cast<uint8_t>(c->playerIndex);
    // This has to follow the fields above, since it replaces the size and the alpha and adds to
    // the flags.
    if (lockAnim)
        TargetMarker_StartLockAnim(&q, &record, lockTime);
    return AddText(&q);
}

float Pulse(const CharActionBlock& a, bool ramp)
{
    // Each half second is one full turn, so the pulse runs twice a second between 0.7 and 1.0. A
    // clock fraction of 0.625 leaves 0.125, a quarter turn, where the sine peaks and the pulse is
    // 1.0.
    const float f = std::fmod(ClockFraction(), 0.5f);
    const uint16_t angle = static_cast<uint16_t>(static_cast<int32_t>(f * 2.0f * 65536.0f));
    float pulse = 0.85f + 0.15f * RySinAngle(angle);
    // Fades in over the first quarter second of the action: at 0.125 the pulse is halved.
    if (ramp && a.timer < 0.25f)
        pulse *= a.timer * 4.0f;
    return pulse;
}

} // namespace

WorldTextEntry* TargetMarkers_Draw(CharacterInstance* character, const float* point, int32_t visibility, int32_t mode)
{
    // The player index picks from the two cursor sprites below, so any other index leaves before a
    // slot is made.
    if (!character || character->playerIndex < 0 || character->playerIndex > 1)
        return nullptr;
    const AimCursorServices& s = gAimCursorServices;
    CharActionBlock& a = character->typeBlock.action;
    const float pulse = Pulse(a, true);
    const float cursor[3] = {a.velocityX, a.targetY, 1.0f};
    WorldTextRequest q;
    q.text = "[    ]";
    q.position = cursor;
    q.size = q.endSize = mode == 0 ? 0.16f : 0.25f;
    q.colour[3] = AlphaByte(pulse);
    q.flags = mode == 0 ? 0x401080u : 0x405000u;
    q.draw = TargetMarker_DrawCallback;
    q.user1 = static_cast<uint32_t>(s.cursorSprite[character->playerIndex]);
    q.user2 = static_cast<uint32_t>(character->playerIndex);
    q.player = static_cast<uint8_t>(character->playerIndex);
    WorldTextEntry* last = AddText(&q);
    TargetList* list = character->targetList;
    if (!list) {
        // The caller's point wins over the picked position, which counts only while a target is
        // held; with neither, the cursor is all that is drawn.
        const float* at = point ? point : (a.targetRecord ? a.point : nullptr);
        if (!at)
            return last;
        TargetRecord r;
        r.object = a.targetRecord;
        // A record is put together from the action block, with the caller's visibility in place of
        // a stored one and the lock bit always set.
        r.word = Target_WithVisibility(a.words2[0] & kTargetKindMask, visibility) | kTargetLocked |
                 ((a.flags & kAimLockAnim) ? kTargetLockAnim : 0u);
        const bool anim = a.value >= 1.0f && (a.flags & kAimLockAnim);
        // A marker that got no slot leaves the last one made as the result.
        if (WorldTextEntry* e = Marker(character, r, at, 1.0f, anim, a.value))
            last = e;
        return last;
    }
    const float dt = Game_FrameTime;
    // List markers leave out the action's fade-in, as each fades by its own hold time below.
    const float plain = Pulse(a, false);
    for (int32_t k = 0; k < list->count; ++k) {
        TargetListEntry& e = list->entries[k];
        if (Target_Visibility(e.word) != kTargetVisible)
            continue;
        TargetRecord r;
        r.object = e.object;
        r.word = e.word;
        float aim[3];
        Target_ComputeAimPoint(aim, 0, &r);
        const float* at = aim;
        if (e.word & kTargetMarkerMoving) {
            // The list has one gliding position, shared by the entries that carry this bit; it
            // moves towards the aim point computed this frame, so it follows a moving target.
            float d[3] = {aim[0] - list->marker[0], aim[1] - list->marker[1], aim[2] - list->marker[2]};
            const float dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (dist <= 0.0025f) {
                e.word &= ~kTargetMarkerMoving;
            } else {
                // The rate is 10 per second, or twice the distance once that is beyond 5. At 60
                // frames a second a gap of 1 closes by a sixth and a gap of 30 at once; the cap at
                // 1 prevents overshooting.
                const float k2 = std::min(std::max(2.0f * dist, 10.0f) * dt, 1.0f);
                for (int i = 0; i < 3; ++i)
                    list->marker[i] += d[i] * k2;
                at = list->marker;
            }
        }
        // A hold time of 0.5 shows the marker at half the pulse; from 1.0 on it is steady at full
        // alpha.
        const float alpha = e.holdTime < 1.0f ? plain * e.holdTime : 1.0f;
        if (WorldTextEntry* w = Marker(character, r, at, alpha, (e.word & kTargetLockAnim) != 0, e.holdTime))
            last = w;
    }
    if (list->hoverTarget) {
        TargetRecord r;
        r.object = list->hoverTarget;
        r.word = list->hoverKind;
        float aim[3];
        Target_ComputeAimPoint(aim, 0, &r);
        // The lock animation counts from 1.0, so the added 1 makes a hover time of 0 its first
        // moment.
        if (WorldTextEntry* w =
                Marker(character, r, aim, 1.0f, (r.word & kTargetLockAnim) != 0, list->hoverTime + 1.0f))
            last = w;
    }
    return last;
}

WorldTextEntry* TargetMarkers_DrawForSlot(CharacterInstance* character)
{
    return character ? TargetMarkers_Draw(character, nullptr, character->typeBlock.action.slot, 1) : nullptr;
}

WorldTextEntry* TargetMarkers_DrawAt(CharacterInstance* character, const float* point, int32_t visibility)
{
    return TargetMarkers_Draw(character, point, visibility, 0);
}

WorldTextEntry* TargetMarkers_DrawWithHook(CharacterInstance* character)
{
    // The game's optional pre-draw hook is installed by nothing.
    return TargetMarkers_DrawForSlot(character);
}

void TargetMarkers_DrawHover(CharacterInstance* character, TargetRecord* record, int32_t clear)
{
    if (!character)
        return;
    TargetRecord hover;
    TargetList* list = character->targetList;
    // A record passed in comes first, then the list's hover target, then the character's own
    // target, which is taken only while it is not visible.
    if (!record) {
        if (list) {
            hover.object = list->hoverTarget;
            hover.word = list->hoverKind;
        } else if (Target_Visibility(character->targetRecord.word) != kTargetVisible) {
            hover = character->targetRecord;
        }
    } else {
        hover = *record;
    }
    if (hover.object && character->playerIndex >= 0 && character->playerIndex <= 1) {
        float aim[3];
        Target_ComputeAimPoint(aim, 0, &hover);
        // 0x7F / 128 comes out of AlphaByte as 127, one below full, when the style's own alpha is
        // 1.
        Marker(character, hover, aim, 0x7F / 128.0f, false, 0.0f, 0x4110C7u, 0.25f);
    }
    // Clearing does not depend on a marker having been drawn, and it empties the same source the
    // hover copy was taken from.
    if (!clear)
        return;
    if (record)
        Target_Clear(record);
    else if (list) {
        list->hoverTarget = nullptr;
        list->hoverKind = kTargetNone;
    } else if (Target_Visibility(character->targetRecord.word) != kTargetVisible) {
        Target_Clear(&character->targetRecord);
    }
}

int32_t TargetMarker_DefaultStyle(CharacterInstance* character, const TargetRecord* record, TargetMarkerStyle* out)
{
    if (!character || !out)
        return -1;
    *out = TargetMarkerStyle{};
    // Any visibility bit set counts as blocked; a null record gets the plain target sprite.
    const bool blocked = record && (record->word & kTargetVisibilityMask);
    return blocked ? gAimCursorServices.blockedSprite : gAimCursorServices.targetSprite;
}

void TargetMarker_StartLockAnim(WorldTextRequest* request, const TargetRecord*, float t)
{
    if (!request)
        return;
    const float duration = gAimCursorServices.lockAnimTime;
    // The animation starts at t = 1. With a duration of 0.5, t = 1.25 gives k = 0.5, so size 1.05
    // and alpha 64; from 1.5 on it rests at size 0.6 and alpha 128. A duration of zero goes
    // straight to that end state.
    float k = duration > 0.0f ? (t - 1.0f) / duration : 1.0f;
    k = std::min(k, 1.0f);
    // This replaces the pulse and the style's alpha that the request held.
    request->colour[3] = AlphaByte(k);
    request->size = request->endSize = 1.5f + (0.6f - 1.5f) * k;
    request->flags |= 0x10000u;
    request->draw = TargetMarker_DrawCallback;
}

uint16_t TargetMarker_SpinAngle(int32_t player, int32_t sprite, float time)
{
    const float spin = std::fabs(gTargetMarkerSettings.spinTime);
    if (sprite < 0 || gTargetMarkerSettings.spinTime <= 0.0f || spin <= 0.0f)
        return 0;
    // With a spin time of 3, time 0.75 is a quarter turn, 16384, which is returned negated as
    // 0xC000. With alternateSpin on, player 1 gets 0x4000 and so turns the other way.
    const float turn = std::fmod(time, spin) / spin * 65536.0f;
    const int32_t angle = static_cast<int32_t>(turn);
    const bool reverse = gTargetMarkerSettings.alternateSpin && (player & 1);
    return static_cast<uint16_t>(reverse ? angle : -angle);
}

void TargetMarker_DrawCallback(void*, WorldTextEntry* slot, const float* position, float scale)
{
    if (!slot || !position)
        return;
    // The game has no HUD sprite table, so no sprite index names a loaded 3-D overlay: the slot's text shows.
    PrintSlot(slot, position, scale, static_cast<float>(slot->alpha) / 128.0f);
}
