/*
 * Keeps a pool of short-lived texts, scene objects and draw callbacks shown on the screen or at
 * world points. WorldText_Add turns a request into a pool entry, normally taking over a used slot
 * when none is free. WorldText_Update counts down the delay, ages and animates the entry and later
 * frees it, while WorldText_Draw and WorldText_DrawView share the drawing between them by
 * kWTAllViews. WorldText_AllocPool has to succeed first, since without a pool nothing is added or
 * drawn. Markers are entries too, chained stage by stage through their end callbacks.
 */
#include "game/hud/WorldText.h"

#include "game/camera/GameCamera.h"
#include "game/hud/GameTimers.h"
#include "game/hud/Panel.h"
#include "game/basics/GameAngles.h"
#include "game/app/GameDrawing.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/gui/GUITextPrint.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryscene.h"
#include "ry2api/rycore/rymaths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

WorldTextEntry gScratch;
constexpr float kZero[3] = {0.0f, 0.0f, 0.0f};
constexpr int32_t kMarkerOwner = 10;

// The argument counts quarter turns of 16384 steps. The cast goes through int32_t because
// converting a negative float straight to unsigned is undefined.
float Sin16(float quarterTurns) { return Angle_Sin16(static_cast<uint32_t>(static_cast<int32_t>(quarterTurns * 16384.0f))); }
float Cos16(float quarterTurns) { return Angle_Cos16(static_cast<uint32_t>(static_cast<int32_t>(quarterTurns * 16384.0f))); }

bool ObjectValid(const WorldTextObject* o) { return o && o->scene && o->object; }

bool ValidEntryObject(const WorldTextEntry* e) { return (e->object.scene || e->object.object) && ObjectValid(&e->object); }

// An entry whose end handler still owes its owner a call: a counted or
// owned label of the first two categories.
bool OwesEnd(const WorldTextEntry* e)
{
    return e->inUse && (e->user1 || e->user2) && e->category <= 1 && e->endCallback;
}

void Free(WorldTextEntry* e)
{
    // The other fields stay readable, which end callbacks rely on when they run on an entry just
    // freed.
    e->inUse = 0;
}

void Fill(WorldTextEntry* e, const WorldTextRequest* r)
{
    const float* p = r->position ? r->position : kZero;
    const float* q = r->endPosition ? r->endPosition : p;
    // A marker's next stage starts from the entry it replaces: the request
    // may point into the entry itself.
    std::memmove(e->start, p, sizeof e->start);
    std::memmove(e->end, q, sizeof e->end);
    std::memmove(e->position, p, sizeof e->position);
    e->size = e->startSize = r->size;
    e->endSize = r->endSize;
    e->red = r->colour[0];
    e->green = r->colour[1];
    e->blue = r->colour[2];
    e->alpha = e->baseAlpha = r->colour[3];
    e->flags = r->flags;
    // A one-frame entry ignores the requested duration. At 0 it fails DrawEntry's age test, so it
    // first shows after WorldText_Update has set age and duration to 1 and marked it finished.
    e->duration = (r->flags & kWTOneFrame) ? 0.0f : r->duration;
    e->delay = r->delay;
    e->xOffset = r->xOffset;
    e->zOffset = r->zOffset;
    e->user1 = r->user1;
    e->user2 = r->user2;
    e->start_ = r->start;
    e->update = r->update;
    e->move = r->move;
    e->draw = r->draw;
    e->endCallback = r->end;
    e->category = r->category;
    e->owner = r->owner;
    e->style = r->style;
    e->player = r->player;
    e->visible = r->visible;
    e->objectId = r->objectId;
    e->object = r->object ? *r->object : WorldTextObject{};
    // A reused slot still holds old values, so what the request doesn't carry is set here. A
    // clampRadius, tag or extraSpin therefore has to be written after WorldText_Add returns, as
    // WorldText_AddCounter does.
    e->age = e->clampRadius = 0.0f;
    e->tag = 0;
    e->pitch = e->yaw = e->roll = 0;
    e->extraSpin = 0;
    e->fontSlot = -1;
    e->one = 1.0f;
    e->spare = 0;
    // A screen entry's position is already in view coordinates, so it is copied and marked
    // projected, and DrawEntry skips the camera for it. A world entry is projected at its first
    // draw.
    if (!(r->flags & kWTWorldPosition)) {
        std::memcpy(e->viewPosition, e->position, sizeof e->viewPosition);
        e->drawnSize = e->size;
        e->state = kWTStateProjected;
    } else {
        e->state = 0;
    }
    if (r->dropWhenFull & 1)
        e->state |= kWTStateEndOnFinish;
}

// The text (or object, or draw callback) a request needs; false to refuse it.
bool TakeText(WorldTextEntry* e, const WorldTextRequest* r)
{
    e->textPointer = nullptr;
    e->text[0] = '\0';
    if (r->object)
        return ObjectValid(r->object);
    if (r->text) {
        if (r->text[0] == '\0')
            return false;
        // With kWTKeepTextPointer the caller's string has to outlive the entry, as no copy is
        // made. Otherwise at most kWorldTextChars characters are kept, and the terminator is
        // written by hand because strncpy adds none when the source fills the space.
        if (r->flags & kWTKeepTextPointer) {
            e->textPointer = r->text;
        } else {
            std::strncpy(e->text, r->text, kWorldTextChars);
            e->text[kWorldTextChars] = '\0';
        }
        return true;
    }
    return r->draw != nullptr;
}

// A world point through the current camera into view coordinates: -1..1
// across the view; in front when it lies ahead along the camera's forward axis.
int32_t ProjectThroughCamera(int32_t, const float* world, float* out)
{
    const RYCAMERA& c = ryFrameState.currentCamera;
    RyVecTransformProject(out, world, c.viewProj);
    const float* forward = c.world + 8;
    const float* eye = c.world + 12;
    const float ahead =
        (world[0] - eye[0]) * forward[0] + (world[1] - eye[1]) * forward[1] + (world[2] - eye[2]) * forward[2];
    // A point level with the eye, at exactly 0, counts as behind.
    return ahead > 0.0f ? 1 : 0;
}

void CameraRight(int32_t, float* out)
{
    const float* right = ryFrameState.currentCamera.world;
    out[0] = right[0], out[1] = right[1], out[2] = right[2];
}

int32_t ViewCount()
{
    const VirtualSplitScreen* split = Framework_GetSplitScreen();
    return split && VirtualSplitScreen_IsSplit(split) ? 2 : 1;
}
// In split screen a view is a slot of the split screen: its player and its view record.
int32_t ViewPlayer(int32_t view)
{
    const VirtualSplitScreen* split = Framework_GetSplitScreen();
    const int32_t player = split && VirtualSplitScreen_IsSplit(split) ? VirtualSplitScreen_GetSlotPlayer(split, view) : 0;
    return player < 0 ? 0 : player;
}
void* ViewData(int32_t view)
{
    VirtualSplitScreen* split = Framework_GetSplitScreen();
    return split && VirtualSplitScreen_IsSplit(split) ? VirtualSplitScreen_GetSlotView(split, view) : nullptr;
}
bool Paused() { return gGameFramework && gGameFramework->frame.paused; }

// An entry's scene object at its view position, fixed on the screen.
void DrawObjectOnScreen(const WorldTextEntry* e, const float* p, float size, float alpha, int32_t opaque)
{
    const RyHSpecial special{static_cast<RyGScene*>(e->object.scene), static_cast<RySpecial*>(e->object.object)};
    if (opaque)
        Game_DrawScreenObject(p[0], p[1], p[2], size, size, size, e->pitch, e->yaw, e->roll, &special, 2);
    else
        Game_DrawScreenObjectAlpha(p[0], p[1], p[2], size, size, size, e->pitch, e->yaw, e->roll, &special, 2, alpha);
}

} // namespace

WorldTextEntry* gWorldTextPool = nullptr;
int32_t gWorldTextCursor = 0;
float gWorldTextCounterPosition[3] = {0.0f, 0.35f, 1.0f};

void WorldText_PrintEntry(const WorldTextEntry* e, const char* text, const float* p, float size, int32_t box)
{
    if (box)
        GUIText_PrintBox(text, p[0], p[1], p[2], size, size, size, e->style, e->red, e->green, e->blue, 1.7f, 1,
                         nullptr, false, e->alpha, false);
    else
        GUIText_PrintAlpha(text, p[0], p[1], p[2], size, size, size, e->style, e->red, e->green, e->blue, e->alpha);
}

int32_t WorldText_AllocPool(uint8_t** cursor, uint8_t* const* end)
{
    if (!cursor || !*cursor || !end || !*end)
        return 0;
    // Rounds the cursor up to a multiple of 16: 0x1003 becomes 0x1010. A start beyond the end is
    // rejected before the unsigned subtraction could wrap. On failure the cursor and any earlier
    // pool stay as they were.
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + 15) & ~uintptr_t(15);
    const size_t bytes = sizeof(WorldTextEntry) * kWorldTextEntries;
    if (at > reinterpret_cast<uintptr_t>(*end) || reinterpret_cast<uintptr_t>(*end) - at < bytes)
        return 0;
    gWorldTextPool = reinterpret_cast<WorldTextEntry*>(at);
    std::memset(static_cast<void*>(gWorldTextPool), 0, bytes);
    *cursor = reinterpret_cast<uint8_t*>(at + bytes);
    gWorldTextCursor = 0;
    return 1;
}

void WorldText_Clear()
{
    if (!gWorldTextPool)
        return;
    // No end callback runs here. A caller that wants the owed ones made calls
    // WorldText_RunPendingEnds first, because that skips entries no longer in use.
    for (int32_t i = 0; i < kWorldTextEntries; ++i)
        Free(&gWorldTextPool[i]);
}

WorldTextEntry* WorldText_Add(const WorldTextRequest* r)
{
    if (!r || !gWorldTextPool)
        return nullptr;
    WorldTextEntry* taken = nullptr;
    int32_t candidate = -1;
    float best = 0.0f;
    for (int32_t n = 0; n < kWorldTextEntries; ++n) {
        // The search starts at the slot taken last and wraps round. On the way it also notes the
        // best used slot to take over, leaving out kWTKeep entries.
        const int32_t i = (gWorldTextCursor + n) % kWorldTextEntries;
        WorldTextEntry& e = gWorldTextPool[i];
        if (!e.inUse) {
            gWorldTextCursor = i;
            taken = &e;
            break;
        }
        if (e.flags & kWTKeep)
            continue;
        // The share of its life an entry has used: age 0.5 of 2 seconds scores 0.25 and loses to
        // 0.9 of 1 second. The zero test avoids dividing by a zero duration. On a tie the slot met
        // first stays the candidate.
        const float score = (e.state & kWTStateFinished) ? 1.0f
                            : (e.age * e.duration == 0.0f) ? 0.0f
                                                           : e.age / e.duration;
        if (candidate < 0 || score > best) {
            candidate = i;
            best = score;
        }
    }
    bool scratch = false;
    if (!taken) {
        if (candidate >= 0) {
            gWorldTextCursor = candidate;
            taken = &gWorldTextPool[candidate];
        } else if (r->dropWhenFull) {
            // Reached when each slot holds a kWTKeep entry. A request with dropWhenFull fills the
            // scratch entry just so that its end callback has an entry to read; any other request
            // overwrites the slot at the cursor, kept or not.
            taken = &gScratch;
            gScratch = WorldTextEntry{};
            scratch = true;
        } else {
            taken = &gWorldTextPool[gWorldTextCursor];
        }
        if (!scratch && OwesEnd(taken))
            taken->endCallback(taken);
    }
    if (!TakeText(taken, r))
        return nullptr;
    Fill(taken, r);
    if (scratch) {
        if (taken->endCallback)
            taken->endCallback(taken);
        return nullptr;
    }
    taken->inUse = 1;
    return taken;
}

WorldTextEntry* WorldText_AddSimple(const char* text, const float* position, float size, const float* endPosition,
                                    float endSize, uint8_t red, uint8_t green, uint8_t blue, uint32_t flags,
                                    float duration)
{
    WorldTextRequest r;
    r.text = text;
    r.position = position;
    r.endPosition = endPosition;
    r.size = size;
    r.endSize = endSize;
    r.colour[0] = red;
    r.colour[1] = green;
    r.colour[2] = blue;
    r.flags = flags;
    r.duration = duration;
    return WorldText_Add(&r);
}

int32_t WorldText_FindByOwner(int32_t owner, int32_t, int32_t free, int32_t category, const WorldTextEntry* skip,
                              WorldTextEntry** out, uint32_t tag)
{
    if (!gWorldTextPool)
        return 0;
    // Category -1 and tag 0 match anything. When given, out needs room for each match, up to
    // kWorldTextEntries pointers. Entries freed here get no end callback.
    int32_t count = 0;
    for (int32_t i = 0; i < kWorldTextEntries; ++i) {
        WorldTextEntry* e = &gWorldTextPool[i];
        if (!e->inUse || e == skip || e->owner != owner)
            continue;
        if (category != -1 && e->category != category)
            continue;
        if (tag && e->tag != tag)
            continue;
        if (out)
            out[count] = e;
        ++count;
        if (free)
            Free(e);
    }
    return count;
}

WorldTextEntry* WorldText_AddCounter(const float* position, int32_t value, int32_t total, uint8_t red,
                                     uint8_t green, uint8_t blue, float clampRadius)
{
    char text[32];
    std::snprintf(text, sizeof text, "%i/%i", value, total);
    uint32_t flags = kWTDrawSizes | kWTFadeLinear;
    if (position)
        flags |= kWTWorldPosition | kWTReproject;
    WorldTextEntry* e = WorldText_AddSimple(text, position ? position : gWorldTextCounterPosition, 0.6f, nullptr,
                                            0.8f, red, green, blue, flags, 1.0f);
    if (e) {
        // The counter stays hidden for the first 0.1 s, and its one-second life starts to count
        // after that.
        e->delay = 0.1f;
        e->clampRadius = clampRadius;
    }
    return e;
}

void WorldText_AddPop(const char* text, float x, float y, float size, float duration, int32_t big, uint8_t red,
                      uint8_t green, uint8_t blue)
{
    if (big) {
        GameSound_Play(65);
        GameSound_Play(59);
        GamePad_RumbleAllPlayers(0.7f, 0.0f, 0);
        if (gGameCamDefault)
            GameCam_SetShake(gGameCamDefault, 1.0f, 1.0f, 1.0f, 0);
    }
    const float at[3] = {x, y, 1.0f};
    const uint32_t flags = kWTDrawSizes | kWTFadeLinear;
    // Two copies start at the same size and part: with size 1, one grows from 2 to 3 while the
    // other shrinks from 2 to 1, both fading out.
    WorldText_AddSimple(text, at, 2.0f * size, nullptr, 3.0f * size, red, green, blue, flags, duration);
    WorldText_AddSimple(text, at, 2.0f * size, nullptr, size, red, green, blue, flags, duration);
}

void WorldText_AddPopText(const char* text, float x, float y, float size, float duration, int32_t big,
                          int32_t highlight)
{
    if (highlight)
        WorldText_AddPop(text, x, y, size, duration, big, 255, 255, 255);
    else
        WorldText_AddPop(text, x, y, size, duration, big, 255, 191, 0);
}

float WorldText_Curve(uint32_t flags, float t)
{
    // t is the used share of the life, 0 to 1, and the first flag set in this order decides. At
    // 0.5 ease-in gives 0.29 and ease-out 0.71. An arch runs 0, 1, 0 and finishes at the start
    // value; a dip runs 1, 0, 1 and finishes at the end value.
    if (flags & kWTCurveEaseIn)
        return 1.0f - Cos16(t);
    if (flags & kWTCurveEaseOut)
        return Sin16(t);
    if (flags & kWTCurveArch)
        return Sin16(2.0f * t);
    if (flags & kWTCurveDip)
        return 1.0f - Sin16(2.0f * t);
    return t;
}

void WorldText_RunPendingEnds()
{
    for (int32_t i = 0; gWorldTextPool && i < kWorldTextEntries; ++i)
        if (OwesEnd(&gWorldTextPool[i]))
            gWorldTextPool[i].endCallback(&gWorldTextPool[i]);
}

void WorldText_FinishByEnd(WorldTextCallback end)
{
    for (int32_t i = 0; end && gWorldTextPool && i < kWorldTextEntries; ++i) {
        WorldTextEntry* e = &gWorldTextPool[i];
        // Unlike WorldText_RunPendingEnds, this looks at neither category nor user fields, and it
        // frees the entry.
        if (e->inUse && e->endCallback == end) {
            Free(e);
            end(e);
        }
    }
}

void WorldText_Update()
{
    if (!gWorldTextPool)
        return;
    const float dt = Game_FrameTime;
    for (int32_t i = 0; i < kWorldTextEntries; ++i) {
        WorldTextEntry* e = &gWorldTextPool[i];
        if (!e->inUse)
            continue;
        if (e->state & kWTStateFinished) {
            // A finished entry stays until the next update so its last frame can be drawn. Freeing
            // it before the end callback lets a marker's next stage move into the same slot.
            // Entries with kWTStateEndOnFinish had their call when they finished.
            Free(e);
            if (!(e->state & kWTStateEndOnFinish) && e->endCallback)
                e->endCallback(e);
            continue;
        }
        if (e->flags & kWTOneFrame) {
            // These values make the entry drawable now and let the next update free it. The age
            // test below then skips the animation and the update callback.
            e->age = e->duration = 1.0f;
            e->state |= kWTStateFinished;
        }
        if (e->delay > 0.0f) {
            e->delay -= dt;
            // Age stands still during the delay; ageing begins with the update after the start
            // callback.
            if (e->delay <= 0.0f && e->start_)
                e->start_(e);
            continue;
        }
        if (!(e->duration > e->age))
            continue;
        e->age += dt;
        if (e->age >= e->duration) {
            e->age = e->duration;
            e->state |= kWTStateFinished;
            if ((e->state & kWTStateEndOnFinish) && e->endCallback)
                e->endCallback(e);
        }
        const float u = e->age / e->duration;
        // These flags change the entry's own position and size, whereas the kWTDraw ones blend at
        // draw time and leave both alone.
        if (e->flags & (kWTUpdateMoves | kWTUpdateSizes)) {
            const float t = WorldText_Curve(e->flags, u);
            if (e->flags & kWTUpdateMoves)
                for (int32_t k = 0; k < 3; ++k)
                    e->position[k] = e->start[k] + (e->end[k] - e->start[k]) * t;
            if (e->flags & kWTUpdateSizes)
                e->size = e->startSize + (e->endSize - e->startSize) * t;
        }
        // Half way through, a base alpha of 128 gives 90 by cosine and 64 by the linear fade.
        if (e->flags & kWTFadeCosine)
            e->alpha = static_cast<uint8_t>(static_cast<float>(e->baseAlpha) * Cos16(u));
        else if (e->flags & kWTFadeLinear)
            e->alpha = static_cast<uint8_t>(static_cast<float>(e->baseAlpha) * (1.0f - u));
        if (e->update)
            e->update(e);
    }
}

namespace {

void DrawEntry(WorldTextEntry* e, int32_t view)
{
    // Projection comes before the delay and visibility tests, so an entry without kWTReproject is
    // fixed to where its point lay at its first draw, even if that draw shows nothing.
    if (!(e->state & kWTStateProjected)) {
        float v[3] = {};
        const int32_t inFront = ProjectThroughCamera(view, e->position, v);
        if (inFront) {
            e->state &= ~kWTStateBehind;
            if (e->flags & kWTSizeByDistance) {
                float right[3], moved[3], mv[3] = {};
                CameraRight(view, right);
                // Projects a second point, one size to the camera's right, and takes the gap
                // across the view as the size: x 0.2 and 0.4 give 0.525 * 0.2 = 0.105. Behind the
                // camera, drawnSize keeps its last value.
                for (int32_t k = 0; k < 3; ++k)
                    moved[k] = e->position[k] + right[k] * e->size;
                ProjectThroughCamera(view, moved, mv);
                e->drawnSize = 0.525f * std::fabs(v[0] - mv[0]);
            }
        } else {
            // The perspective divide mirrors a point behind the camera through the view's centre.
            // Flipping both signs puts it back on its own side for entries with kWTBehindToo.
            v[0] = -v[0];
            v[1] = -v[1];
            e->state |= kWTStateBehind;
        }
        if (!(e->flags & kWTReproject))
            e->state |= kWTStateProjected;
        e->viewPosition[0] = v[0];
        e->viewPosition[1] = v[1];
        e->viewPosition[2] = 1.0f;
    }
    // Every view draws through the one engine camera: no view faces away from an entry.
    const bool behind = (e->state & kWTStateBehind) != 0;
    if (behind && !(e->flags & kWTBehindToo))
        return;
    if (e->delay > 0.0f || !(e->visible & 1))
        return;
    if ((e->flags & kWTPlayerOnly) && ViewPlayer(view) != e->player)
        return;
    if ((e->flags & kWTHideWhenPaused) && Paused())
        return;
    // Shown for the first 0.3 s of each half second: at age 0.85 the remainder is 0.35 and nothing
    // is drawn.
    if ((e->flags & kWTBlink) && std::fmod(e->age, 0.5f) >= 0.3f)
        return;
    if (e->age >= e->duration && !(e->state & kWTStateFinished))
        return;

    const float f = WorldText_Curve(e->flags, e->duration > 0.0f ? e->age / e->duration : 1.0f);
    float size = ((e->flags & kWTWorldPosition) && (e->flags & kWTSizeByDistance)) ? e->drawnSize : e->size;
    float p[3] = {e->viewPosition[0], e->viewPosition[1], e->viewPosition[2]};
    // A radius of 0 means no clamping. Each axis is limited separately: with 0.9, (1.4, 0.2)
    // becomes (0.9, 0.2).
    if (e->clampRadius > 0.0f && !behind)
        for (int32_t k = 0; k < 2; ++k)
            p[k] = std::clamp(p[k], -e->clampRadius, e->clampRadius);
    if (e->flags & kWTDrawMoves) {
        // The callback runs before end is read, so it can steer the target. The offsets below are
        // added after the blend and stay constant.
        if (e->move)
            e->move(e);
        for (int32_t k = 0; k < 3; ++k)
            p[k] += (e->end[k] - p[k]) * f;
    }
    if (e->flags & kWTDrawSizes)
        size += (e->endSize - size) * f;
    p[0] += e->xOffset;
    p[2] += e->zOffset;

    if (e->draw) {
        e->draw(ViewData(view), e, p, size);
    } else if (ValidEntryObject(e)) {
        const bool opaque = (e->flags & kWTObjectOpaque) != 0;
        // Alpha 64 maps to 0.5. Without kWTObjectAlpha a fade has no effect on the object.
        const float alpha = (e->flags & kWTObjectAlpha) ? static_cast<float>(e->alpha) / 128.0f : 1.0f;
        DrawObjectOnScreen(e, p, size, opaque ? 1.0f : alpha, opaque ? 1 : 0);
    } else {
        WorldText_PrintEntry(e, e->textPointer ? e->textPointer : e->text, p, size, (e->flags & kWTOutlineBox) ? 1 : 0);
    }
}

void DrawPass(bool allViews)
{
    if (!gWorldTextPool)
        return;
    const int32_t views = ViewCount();
    const int32_t current = 0; // the game draws world texts in the single engine view
    for (int32_t i = 0; i < kWorldTextEntries; ++i) {
        WorldTextEntry* e = &gWorldTextPool[i];
        // An entry belongs to just one of the two passes, so both WorldText_Draw and
        // WorldText_DrawView have to run for all texts to show.
        if (!e->inUse || ((e->flags & kWTAllViews) != 0) != allViews)
            continue;
        if (allViews)
            for (int32_t v = 0; v < views; ++v)
                DrawEntry(e, v);
        else
            DrawEntry(e, current);
    }
}

} // namespace

void WorldText_Draw() { DrawPass(true); }
void WorldText_DrawView() { DrawPass(false); }

void WorldText_DrawArrows(void*, WorldTextEntry* e, const float* p, float s)
{
    if (!e || !p)
        return;
    const float T = gGameTimers.free.fraction;
    WorldTextEntry shown = *e;
    // The sine makes one full wave per 0.25 of T, so alpha swings between 0.6 and 1.0 of its
    // value: T 0.0625 gives 1.0 and T 0.1875 gives 0.6. Working on a copy keeps the entry's own
    // alpha unchanged.
    shown.alpha = static_cast<uint8_t>(static_cast<int32_t>(
        static_cast<float>(e->alpha) * (0.8f + 0.2f * Sin16(16.0f * std::fmod(T, 0.25f)))));
    const float d = gPanelLayout.narrow ? 0.2125f * s : 0.25f * s;
    const float up[3] = {p[0], p[1] + 0.3f * s, p[2]}, down[3] = {p[0], p[1] - 0.3f * s, p[2]};
    const float left[3] = {p[0] - d, p[1], p[2]}, right[3] = {p[0] + d, p[1], p[2]};
    WorldText_PrintEntry(&shown, "\xC2\xA3", up, s, 0);
    WorldText_PrintEntry(&shown, "\xC2\xAB", down, s, 0);
    WorldText_PrintEntry(&shown, ">", left, s, 0);
    WorldText_PrintEntry(&shown, "<", right, s, 0);
}

// Markers.
namespace {

WorldTextEntry* AddMarkerStage(const WorldTextObject* object, const float* from, const float* to, float size,
                               float endSize, uint32_t flags, uint8_t style, WorldTextCallback end)
{
    // The shared owner lets WorldText_FindByOwner find a marker at any stage. The pointer from
    // WorldMarker_Add stands for the first stage only, as the next may sit in another slot.
    WorldTextRequest r;
    r.object = object;
    r.position = from;
    r.endPosition = to;
    r.size = size;
    r.endSize = endSize;
    r.duration = 1.0f;
    r.flags = flags;
    r.owner = kMarkerOwner;
    r.style = style;
    r.update = WorldMarker_Spin;
    r.end = end;
    return WorldText_Add(&r);
}

constexpr uint32_t kMarkerFlags = kWTWorldPosition | kWTReproject | kWTSizeByDistance | kWTUpdateMoves | kWTUpdateSizes;

} // namespace

WorldTextEntry* WorldMarker_Add(const WorldMarkerTable* table, const WorldMarkerObjects* level, uint16_t key,
                                const float* position)
{
    if (!table || !table->pairs || !level || !level->objects || !position)
        return nullptr;
    int32_t index = -1;
    for (int32_t i = 0; i < table->count; ++i)
        if (table->pairs[i].key == key)
            index = table->pairs[i].object; // the last matching pair wins
    if (index < 0 || index >= level->count)
        return nullptr;
    // First of three one-second stages: y gains 0.75 and the size goes from 1.0 to 1.8, then
    // WorldMarker_Hold takes over.
    const float to[3] = {position[0], position[1] + 0.75f, position[2]};
    return AddMarkerStage(&level->objects[index], position, to, 1.0f, 1.8f, kMarkerFlags, 1, WorldMarker_Hold);
}

void WorldMarker_Hold(WorldTextEntry* e)
{
    // Start and end are the same here, so the marker stands still at size 1.8.
    AddMarkerStage(&e->object, e->position, e->position, e->endSize, e->endSize, e->flags, e->style,
                   WorldMarker_Fall);
}

void WorldMarker_Fall(WorldTextEntry* e)
{
    const float to[3] = {e->position[0], e->position[1] + 0.75f, e->position[2]};
    // The holding stage's startSize is 1.8, so the size now goes from 1.8 to 0.4 while y gains
    // another 0.75. The null end callback closes the chain.
    AddMarkerStage(&e->object, e->position, to, e->startSize, 0.4f, e->flags, e->style, nullptr);
}

void WorldMarker_Spin(WorldTextEntry* e)
{
    const float dt = Game_FrameTime;
    // Spreads extraSpin over the entry's whole duration, on top of a steady quarter turn a second.
    const float extra = e->duration > 0.0f ? dt * static_cast<float>(e->extraSpin) / e->duration : 0.0f;
    e->yaw = static_cast<uint16_t>(e->yaw + static_cast<int32_t>(dt * 16384.0f + extra));
    // The tilt follows twice the yaw and reaches 2730 steps, about 15 degrees: yaw 8192 gives
    // -2730. The cast to uint16_t wraps that to 62806, which is the same angle.
    e->pitch = static_cast<uint16_t>(static_cast<int32_t>(-2730.0f * Angle_Sin16(2u * e->yaw)));
}

void WorldMarker_ResetTable(WorldMarkerTable* table)
{
    // Puts the whole table back to its defaults, pairs and count included;
    // WorldMarker_ClearTableWord leaves those two alone.
    if (table)
        *table = WorldMarkerTable{};
}

void WorldMarker_ClearTableWord(WorldMarkerTable* table)
{
    if (table)
        table->last = 0;
}
