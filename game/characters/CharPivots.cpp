/*
 * Makes a turning character swing about a chosen point by adjusting its movement vector.
 * Character_PivotTurn takes the point from the first source that applies: the foot rectangle, the
 * type's pivot locators, or a table read from a text file. Character_PivotCorrect then turns the
 * point's displacement over the frame into a velocity and subtracts it. The table lies in memory
 * supplied by the loader's caller, which must outlive its use, and is scanned up to an end mark.
 */
#include "game/characters/CharPivots.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/chartypes/CharDefAnims.h"
#include <cstdio>
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const CharPivot* gCharPivots = nullptr;

namespace {

constexpr int32_t kPermanentPivots = 256;
// 256 entries of 16 bytes, one of them kept for the end mark, so the file can supply 255.
alignas(4) uint8_t gPermanentArena[kPermanentPivots * sizeof(CharPivot)];

// 0xFFFF is reserved for none, so a negative or too large number becomes kPivotNone instead of
// wrapping round to some other valid id.
uint16_t Id(int32_t v) { return v < 0 || v > 0xFFFE ? kPivotNone : static_cast<uint16_t>(v); }

const CharacterParams* ParamsOf(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }

bool HasLocator(const CharacterInstance* c, int32_t locator)
{
    // The cached flag matters because LocatorPoint reads the cached matrices without checking
    // them.
    return Character_HasLocator(c, locator) && (c->typeBlock.flags3804 & kCharLocatorsCached);
}

void LocatorPoint(const CharacterInstance* c, int32_t locator, float* p)
{
    const float* m = c->typeBlock.locators[locator];
    p[0] = m[12];
    p[1] = m[13];
    p[2] = m[14];
}

// Maps horizontal speed to 0 at tiptoe speed and 1 at run speed. With tiptoe 1 and run 5, a speed
// of 3 gives 0.5. Without a positive span it becomes a step at run speed, which avoids the
// division.
float SpeedBlend(const CharacterInstance* c, const CharacterParams* p)
{
    const float sq = c->velocity[0] * c->velocity[0] + c->velocity[2] * c->velocity[2];
    const float s = sq > 0.0f ? std::sqrt(sq) : 0.0f;
    const float span = p->runSpeed - p->tiptoeSpeed;
    if (!(span > 0.0f))
        return s >= p->runSpeed ? 1.0f : 0.0f;
    return std::clamp((s - p->tiptoeSpeed) / span, 0.0f, 1.0f);
}

void Blend(CharacterInstance* c, float* m, const float* p0, const float* p1, float t)
{
    const float pivot[3] = {p0[0] + (p1[0] - p0[0]) * t, c->position[1], p0[2] + (p1[2] - p0[2]) * t};
    Character_PivotCorrect(c, m, pivot);
}

// The frame limits are inclusive. While state bit 0x10 is set, the target animation may match as
// well as the current one.
bool InWindow(const CharacterInstance* c, const CharPivot& e)
{
    if (e.action == kPivotNone)
        return true;
    const CharAnimController& a = c->animation;
    if (a.current == e.action && a.frame >= e.startFrame && a.frame <= e.endFrame)
        return true;
    return (a.state & 0x10u) && a.target == e.action && a.targetFrame >= e.startFrame && a.targetFrame <= e.endFrame;
}

} // namespace

int32_t CharPivots_Read(RyParser* p, uint8_t** cursor, uint8_t* end)
{
    // Cleared first, so every early return leaves no table in force.
    gCharPivots = nullptr;
    if (!p || !cursor || !*cursor)
        return 0;
    // Rounds up to a multiple of 4: an address ending in 5 becomes one ending in 8.
    uint8_t* start = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(*cursor) + 3u) & ~uintptr_t{3});
    if (start > end)
        return 0;
    // Room for count entries and the end mark.
    const int32_t room = static_cast<int32_t>((end - start) / static_cast<ptrdiff_t>(sizeof(CharPivot))) - 1;
    *cursor = start;
    if (room < 1)
        return 0;
    CharPivot* table = reinterpret_cast<CharPivot*>(start);
    int32_t count = 0;
    // Each line makes one entry. Its keywords may come in any order, and unknown words are passed
    // over.
    while (RyParNextLine(p)) {
        CharPivot e;
        while (RyParNextWord(p)) {
            const char* w = p->wordPtr;
            if (RyStrICmp(w, "character") == 0) {
                if (RyParNextWord(p))
                    e.type = Id(CharList_FindByName(p->wordPtr));
            } else if (RyStrICmp(w, "action") == 0) {
                if (RyParNextWord(p))
                    e.action = Id(CharAnim_FindActionByName(p->wordPtr));
            } else if (RyStrICmp(w, "locator") == 0) {
                const int32_t v = RyParGetInt(p);
                // A number outside 0 to 15 is ignored. The locator then stays kPivotNone, which
                // makes the entry a snapping one.
                if (v >= 0 && v <= 15)
                    e.locator = static_cast<uint16_t>(v);
            } else if (RyStrICmp(w, "start_frame") == 0) {
                e.startFrame = RyParGetFloat(p);
            } else if (RyStrICmp(w, "end_frame") == 0) {
                e.endFrame = RyParGetFloat(p);
            }
        }
        // An entry without a type would end the table early for every scan, so it must not be
        // stored.
        if (e.type == kPivotNone || e.action == kPivotNone)
            continue;
        // Tested before the write, which keeps the last place free for the end mark.
        if (count == room) {
            std::fprintf(stderr, "pivots: the table is full at %d entries; the rest is dropped\n", static_cast<int>(count));
            break;
        }
        table[count++] = e;
    }
    if (count == 0)
        return 0;
    // A default entry has type kPivotNone and so closes the table. It has to be in place before
    // the table is published.
    table[count] = CharPivot{};
    gCharPivots = table;
    *cursor = start + (count + 1) * sizeof(CharPivot);
    return count;
}

int32_t CharPivots_Load(const char* path, uint8_t** cursor, uint8_t* end)
{
    gCharPivots = nullptr;
    RyParser* p = path ? RyParOpenFile(path) : nullptr;
    if (!p)
        return 0;
    const int32_t n = CharPivots_Read(p, cursor, end);
    RyParCloseFile(p);
    return n;
}

void CharPivot_Init()
{
    uint8_t* cursor = gPermanentArena;
    CharPivots_Load("chars\\pivots.txt", &cursor, gPermanentArena + sizeof gPermanentArena);
}

void Character_PivotCorrect(CharacterInstance* c, float* m, const float* pivot)
{
    const float dt = Game_FrameTime;
    if (!c || !m || !pivot || !(dt > 0.0f))
        return;
    // Takes the pivot's offset from the current position, turns it back by the yaw change and sets
    // it at the previous position, which gives where the pivot stood before the turn.
    const int32_t d = Angle_Diff16(c->previousYaw, c->yaw);
    const float dx = pivot[0] - c->position[0], dz = pivot[2] - c->position[2];
    // Turned by -d about Y (65536 units a turn).
    const float a = -static_cast<float>(d) * (6.2831853f / 65536.0f);
    const float s = std::sin(a), co = std::cos(a);
    const float rx = dx * co + dz * s + c->previousPosition[0];
    const float rz = -dx * s + dz * co + c->previousPosition[2];
    // Example: standing at the origin with the pivot at (0, 1) in x and z, a d of 16384 puts the
    // old pivot at (-1, 0). It has shifted by (1, 1), so at dt 0.1 both components lose 10.
    m[0] -= (pivot[0] - rx) / dt;
    m[2] -= (pivot[2] - rz) / dt;
}

void Character_PivotTurn(CharacterInstance* c, float* m)
{
    if (!c || !m || c->yaw == c->previousYaw)
        return;
    const CharacterParams* p = ParamsOf(c);
    // Needs both a wheel base and the four-point trait. Otherwise the locators are tried, then the
    // table.
    if (p && p->wheelBase != 0 && (p->traits & kTypeFourPointTilt)) {
        // Front between the two front feet, back between the two back ones.
        const float s = Angle_Sin16(c->yaw), co = Angle_Cos16(c->yaw);
        // footRect holds x limits in 0 and 2, the back z in 1 and the front z in 3, all relative
        // to the character and turned by its yaw below.
        const float cx = 0.5f * (p->footRect[0] + p->footRect[2]);
        const float front[3] = {c->position[0] + cx * co + p->footRect[3] * s, c->position[1],
                                c->position[2] - cx * s + p->footRect[3] * co};
        const float back[3] = {c->position[0] + cx * co + p->footRect[1] * s, c->position[1],
                               c->position[2] - cx * s + p->footRect[1] * co};
        // Blend factor from back (0) to front (1). The default is the midpoint: with feet at z -1
        // and 3 and yaw 0, the pivot is 1 ahead of the position. Cases 4 and 5 slide it with
        // speed, in opposite directions.
        float t = 0.5f;
        switch (p->wheelBase) {
        case 2: t = 0.0f; break;
        case 3: t = 1.0f; break;
        case 4: t = SpeedBlend(c, p); break;
        case 5: t = 1.0f - SpeedBlend(c, p); break;
        default: break;
        }
        Blend(c, m, back, front, t);
        return;
    }
    if (p && p->pivotLocators[0] != 255) {
        // A type that names a pivot locator does not fall back to the table, even when that
        // locator cannot be used.
        if (!HasLocator(c, p->pivotLocators[0]))
            return;
        float p0[3], p1[3];
        LocatorPoint(c, p->pivotLocators[0], p0);
        if (HasLocator(c, p->pivotLocators[1])) {
            LocatorPoint(c, p->pivotLocators[1], p1);
            Blend(c, m, p0, p1, SpeedBlend(c, p));
        } else {
            // With no usable second locator the first one is the pivot at any speed.
            Blend(c, m, p0, p0, 0.0f);
        }
        return;
    }
    // The first entry matching type and window decides, so the order in the file matters. The
    // search ends there even if its locator is unavailable.
    for (const CharPivot* e = gCharPivots; e && e->type != kPivotNone; ++e) {
        if (e->type != static_cast<uint16_t>(c->typeId) || !InWindow(c, *e))
            continue;
        if (e->locator != kPivotNone) {
            if (HasLocator(c, e->locator)) {
                float point[3];
                LocatorPoint(c, e->locator, point);
                Character_PivotCorrect(c, m, point);
            }
        } else {
            // A snapping entry leaves the movement alone and sets the yaw values directly: yaw
            // returns to previousYaw, and creationYaw follows bodyYaw. An inert character keeps
            // its bodyYaw, while others have it set to previousYaw too.
            c->yaw = c->previousYaw;
            if (c->sideFlags & kCharInert) {
                c->creationYaw = c->bodyYaw;
            } else {
                c->bodyYaw = c->previousYaw;
                c->creationYaw = c->bodyYaw;
            }
        }
        return;
    }
}
