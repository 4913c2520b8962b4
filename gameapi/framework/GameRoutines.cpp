/*
 * Collects helper routines that work on plain game records: pushing characters apart, formations,
 * geometry, random ranges, volume lookups, scene-special bits, script values, tracked slots,
 * cameras, handles and physics bodies. They mostly stand alone, working on what the caller passes
 * in. Some read file-level tables such as cameraRail, standingContacts, worldBodies and
 * characterKindSettings, which start out zeroed and have to be filled before a lookup can succeed.
 * The scene-special bits are kept twice: a rebuild computes one set and copies it over the other,
 * and marks added since are lost at that point.
 */
#include "gameapi/framework/GameRoutines.h"

#include "gameapi/ai/AIScript.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/framework/FrameworkCamera.h"
#include "gameapi/kine/KineObjects.h"
#include "physics/Geom.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "physics/Entity.h"
#include "physics/KineCast.h"
#include "physics/KineScene.h"
#include "physics/Vehicle.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/ryexpr.h"
#include "ry2api/rycore/ryquat.h"
#include "ry2api/rycore/rystring.h"

#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/ryspline.h"

#include <cmath>
#include <cstring>

namespace {

// A flag array, when given, replaces the character's own flag entirely, so a character with
// CHAR_FLAG_FIXED can still move if its entry is 0.
bool Fixed(const GameCharacter* c, const uint8_t* fixedFlags, int32_t i)
{
    return fixedFlags ? fixedFlags[i] != 0 : (c->flags & CHAR_FLAG_FIXED) != 0;
}

// The callers pass an id already cut to 15 bits, so an excluded entry matches only if it is stored
// in that form.
bool Excluded(const SceneSpecials* s, uint32_t id)
{
    for (int32_t i = 0; i < s->excludedCount; ++i)
        if (s->excluded[i] == id)
            return true;
    return false;
}

} // namespace

// Pushes overlapping characters apart in the x-z plane. The pushes are summed in a scratch array
// and applied after the last pair, so no pair is measured from a position that another pair has
// already shifted.
void Characters_SeparateOverlaps(void* owner, int32_t count, GameCharacter** chars, const uint8_t* fixedFlags,
                                 float frameTime)
{
    (void)owner;
    if (count <= 0 || !chars)
        return;
    // The timers run down, stopping at 0, before the allocation, so they advance even when no
    // scratch memory can be had.
    for (int32_t i = 0; i < count; ++i) {
        float& t = chars[i]->collision.timer;
        t = t - frameTime < 0.0f ? 0.0f : t - frameTime;
    }
    // Twelve bytes are three floats per character. The block is cleared below because pushes are
    // added to it.
    float* moves = static_cast<float*>(RyMemAlloc(0, uint32_t(count) * 12, 4, "separation"));
    if (!moves)
        return;
    std::memset(moves, 0, size_t(count) * 12);
    for (int32_t i = 0; i < count; ++i) {
        GameCharacter* a = chars[i];
        for (int32_t j = i + 1; j < count; ++j) {
            GameCharacter* b = chars[j];
            const float r = a->collision.radius + b->collision.radius;
            const float dx = a->collision.position[0] - b->collision.position[0];
            const float dz = a->collision.position[2] - b->collision.position[2];
            // Cheap rejection before the square root: the centres must lie within r on both axes
            // and the height ranges must meet. Ranges that just touch, a top equal to a bottom,
            // still count.
            if (std::fabs(dx) > r || std::fabs(dz) > r || a->top < b->bottom || b->top < a->bottom)
                continue;
            // A character standing on the other one is held still for this pair, whatever its own
            // flag says.
            bool fa = Fixed(a, fixedFlags, i) || a->collision.standingOn == b;
            bool fb = Fixed(b, fixedFlags, j) || b->collision.standingOn == a;
            // The higher priority stays put and the lower one gives way. If the lower one is
            // already held, both are, and the pair is dropped before its side flags are set.
            if (a->priority != b->priority) {
                if (a->priority > b->priority)
                    fa = true;
                else
                    fb = true;
            }
            if (fa && fb)
                continue;
            const float d = std::sqrt(dx * dx + dz * dz);
            // Written as a negation so that a distance that is not a number is skipped as well.
            if (!(d < r))
                continue;
            // Bit 0 tells the two sides apart. The mark is made before the test for zero distance,
            // so characters at the very same spot are still marked.
            if ((a->side ^ b->side) & 1) {
                a->collision.flags |= CHAR_COLLISION_SIDES_MET;
                b->collision.flags |= CHAR_COLLISION_SIDES_MET;
            }
            if (d == 0.0f)
                continue; // one place: no direction to push along
            float* ma = moves + 3 * i;
            float* mb = moves + 3 * j;
            if (fa) {
                // The offset has length d, so scaling it by (r - d) / d gives a push as long as
                // the overlap. With r = 2 and dx = d = 1.5, k is 1/3 and the free character moves
                // 0.5.
                const float k = (r - d) / d;
                mb[0] -= dx * k;
                mb[2] -= dz * k;
            } else if (fb) {
                const float k = (r - d) / d;
                ma[0] += dx * k;
                ma[2] += dz * k;
            } else {
                // With both free, each takes half: for r = 2 and d = 1.5, k is 1/6 and each moves
                // 0.25 in opposite directions.
                const float k = (r - d) / (2.0f * d);
                ma[0] += dx * k;
                ma[2] += dz * k;
                mb[0] -= dx * k;
                mb[2] -= dz * k;
            }
        }
    }
    // The y entries were not written after the clear, so heights stay as they were.
    for (int32_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k)
            chars[i]->collision.position[k] += moves[3 * i + k];
    RyMemFree(0, moves);
}

void FormationGroup_AddMember(FormationGroup* g, GameCharacter* c)
{
    if (!g || !c || g->count >= 16)
        return;
    // The row this member would fill, counted from 1 and rounded up. With three per row, the
    // fourth member gives (4 + 2) / 3 = 2, and a thirteenth gives 5 and is refused. Zero per row
    // gives row 0 instead of a division by zero.
    const int32_t row = g->perRow ? (g->count + 1 + g->perRow - 1) / g->perRow : 0;
    if (row > 4)
        return;
    // The first member becomes the leader and fixes the group's measurements. Later changes to
    // spacing or speed do not reach halfWidth or angularSpeed.
    if (g->count == 0) {
        g->leader = c;
        if (g->spacing > 0.0f) {
            // Four per row at a spacing of 2 gives a half width of 3.
            g->halfWidth = float(g->perRow - 1) * g->spacing * 0.5f;
            // Zero when a row holds one member or the group has no speed, which guards the
            // division below. The factor 10430.378 is 65536 / 2π and turns radians into 16-bit
            // angle units: speed 3 and half width 3 give 3 / 180 radians, stored as 173.
            const float denominator = g->halfWidth * 60.0f * g->speed;
            g->angularSpeed =
                denominator == 0.0f ? 0 : int16_t(int32_t(g->speed / (g->halfWidth * 60.0f) * 10430.378f));
        } else {
            g->halfWidth = 0.0f;
            g->angularSpeed = 100;
        }
    }
    g->lastRow = uint8_t(row);
    c->group = g;
    c->slot = g->count;
    // Counted from 0, unlike lastRow. With three per row, the fourth member has lastRow 2, row 1
    // and column 0.
    c->row = g->perRow ? g->count / g->perRow : 0;
    c->column = g->perRow ? g->count % g->perRow : 0;
    g->members[g->count++] = c;
}

// Both keys must exist, otherwise out is left as it was. t is not clamped, so a value outside 0 to
// 1 runs past the keys along the same line.
void Track_LerpKeys(float* out, const RySpline* track, int32_t a, int32_t b, float t)
{
    if (!out || !track || a < 0 || b < 0 || a >= track->pointCount || b >= track->pointCount)
        return;
    const float* pa = RySplineGetPoint(track, a);
    const float* pb = RySplineGetPoint(track, b);
    for (int k = 0; k < 3; ++k)
        out[k] = pa[k] + (pb[k] - pa[k]) * t;
}

// Finds the point of the segment nearest to p and returns the squared distance to it, so a caller
// comparing with a radius must square the radius.
float Segment_ClosestPoint(const float* s, const float* e, const float* p, float* out)
{
    const float d[3] = {e[0] - s[0], e[1] - s[1], e[2] - s[2]};
    const float w[3] = {p[0] - s[0], p[1] - s[1], p[2] - s[2]};
    const float lengthSq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const float dot = w[0] * d[0] + w[1] * d[1] + w[2] * d[2];
    // A segment of no length would divide by zero; it yields t = 0, the start point. The clamp
    // then keeps the result between the two ends.
    float t = lengthSq * dot == 0.0f ? 0.0f : dot / lengthSq;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    float q[3];
    for (int k = 0; k < 3; ++k)
        q[k] = s[k] + t * d[k];
    // The caller may pass null if it wants the distance alone. Otherwise out must not be the array
    // p, which is read again below.
    if (out)
        std::memcpy(out, q, sizeof q);
    const float r[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
    return r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
}

// The normal must have unit length for a true mirror image: v = (1, -1, 0) against n = (0, 1, 0)
// has dot -1 and gives (1, 1, 0). The dot is taken before anything is written, so out may be v
// itself.
void Vec3_Reflect(const float* n, const float* v, float* out)
{
    const float dot = v[0] * n[0] + v[1] * n[1] + v[2] * n[2];
    for (int k = 0; k < 3; ++k)
        out[k] = v[k] - 2.0f * dot * n[k];
}

int32_t Bounds_PointInDomedCylinder(const float* base, const float* p, float height, float radius)
{
    const float dx = p[0] - base[0], dz = p[2] - base[2];
    const float d = std::sqrt(dx * dx + dz * dz);
    const float dy = p[1] - base[1];
    // Up to the radius the limit is the flat height. Past it the limit drops by the square of the
    // distance beyond the rim: with radius 5 and height 4, a point at distance 6 must be lower
    // than 3.
    return (d <= radius && dy < height) || dy < height - (d - radius) * (d - radius);
}

int32_t Random_IntRangeWith(int32_t low, int32_t high, float r)
{
    // The sum is done in 64 bits so that a range spanning the whole of int32_t does not overflow.
    // For 1 to 6, r = 0.5 gives 1 + 3 = 4, while r = 1 gives 7 and is cut back to 6.
    const int64_t v = low + int64_t(double(int64_t(high) - low + 1) * r);
    return int32_t(v < low ? low : (v > high ? high : v));
}

float Random_FloatRangeWith(float low, float high, float r)
{
    // The span is stretched by 0.1 and the result clamped, so high itself can come up: between 0
    // and 1, r = 0.95 gives 1.045, returned as 1.
    const float v = low + r * (high - low + 0.1f);
    return v < low ? low : (v > high ? high : v);
}

int32_t Random_IntRange(int32_t low, int32_t high) { return Random_IntRangeWith(low, high, RyRandFloat()); }
float Random_FloatRange(float low, float high) { return Random_FloatRangeWith(low, high, RyRandFloat()); }

GridVolume* VolumeGrid_FindVolumeAt(const VolumeGrid* g, const float* p)
{
    if (!g || !p || !g->cells || g->rows <= 0 || g->columns <= 0)
        return nullptr;
    // Points off the grid are assigned to the nearest border cell. The upper limit is tested as a
    // float, before the conversion, since converting a value too large for int32_t is undefined.
    auto index = [](float v, float inverse, int32_t n) {
        const float f = v * inverse;
        const int32_t i = f > 0.0f ? (f >= float(n - 1) ? n - 1 : int32_t(f)) : 0;
        return i;
    };
    const int32_t row = index(p[2] - g->originZ, g->inverseCellDepth, g->rows);
    const int32_t column = index(p[0] - g->originX, g->inverseCellWidth, g->columns);
    int64_t cell = int64_t(row) * g->columns + column;
    const int64_t last = int64_t(g->rows) * g->columns - 1;
    if (cell > last)
        cell = last;
    // The walk does not stop at a match, so where volumes overlap, the last match in the cell's
    // list is the answer.
    GridVolume* found = nullptr;
    for (const GridVolumeNode* n = g->cells[cell].first; n; n = n->next) {
        const GridVolume* v = n->volume;
        if (!v)
            continue;
        const float dx = v->base[0] - p[0], dz = v->base[2] - p[2];
        if (dx * dx + dz * dz > v->radius * v->radius)
            continue;
        // A height of zero or less means no vertical limit. Otherwise both ends are excluded, so a
        // point exactly at the base height is outside.
        if (v->height > 0.0f && !(v->base[1] < p[1] && p[1] < v->base[1] + v->height))
            continue;
        found = n->volume;
    }
    return found;
}

// Computes the bits from the records into enabledNow and then copies them over enabled, which
// discards any marks SceneSpecials_MarkSeen had added.
void SceneSpecials_RebuildEnabled(SceneSpecials* s)
{
    if (!s)
        return;
    std::memset(s->enabledNow, 0, sizeof s->enabledNow);
    for (int32_t i = 0; i < s->count; ++i) {
        const SceneSpecialRecord& r = s->records[i];
        const uint32_t id = r.identifier & 0x7FFF;
        // The range test has to come before the write, as the identifier can reach 32767. Id 19
        // lands in byte 2, bit 3.
        if ((r.enabled & 1) && !Excluded(s, id) && id < uint32_t(SCENE_SPECIAL_BITS))
            s->enabledNow[id >> 3] |= uint8_t(1u << (id & 7));
    }
    std::memcpy(s->enabled, s->enabledNow, sizeof s->enabled);
}

int32_t SceneSpecials_MarkSeen(SceneSpecials* s, const SceneSpecialRecord* r)
{
    if (!s || !r)
        return 0;
    const uint32_t id = r->identifier & 0x7FFF;
    if (Excluded(s, id) || id > 1749)
        return 0;
    // Marks the working set and leaves enabledNow alone, so the bit lasts until the next rebuild.
    // A bit that was already set still answers 1.
    s->enabled[id >> 3] |= uint8_t(1u << (id & 7));
    return 1;
}

SceneSpecialRecord* SceneSpecials_GetRecord(SceneSpecials* s, int32_t index)
{
    if (!s || index < 0 || index >= s->count)
        return nullptr;
    return &s->records[index];
}

// ---- expressions and parameter blocks

float Expr_EvaluateForCharacter(AIScriptInstance* instance, AIScript* script, const char* text)
{
    if (!text || !*text)
        return 0.0f;
    // Letters, digits, '.' and '-' count as plain text, while a space, '+', '*' or a bracket makes
    // it an expression. So "-1.5" is converted directly and "2*3" goes to the evaluator.
    bool expression = false;
    for (const char* c = text; *c; ++c)
        if (*c < '-' || *c > 'z' || *c == '/')
            expression = true;
    if (!expression)
        return RyStrToFloat(text);
    // The parser context is global. Saving and restoring it lets an evaluation that is already
    // under way carry on with its own instance and script.
    AIScriptInstance* const savedInstance = gAIScriptParser.instance;
    AIScript* const savedScript = gAIScriptParser.script;
    gAIScriptParser.instance = instance;
    gAIScriptParser.script = script;
    const float value = RyExprEval(text, AIScript_ParseValue);
    gAIScriptParser.instance = savedInstance;
    gAIScriptParser.script = savedScript;
    return value;
}

float ParamBlock_GetFloat(const ParamBlock* block, const char* name)
{
    if (!name)
        return 0.0f;
    if (!block)
        return RyStrToFloat(name);
    // The word may stand anywhere in the name and in either case; the number after its five
    // letters picks the value, so "Param2" gives values[2]. A number outside 0 to 3 makes the
    // whole name be converted as a number.
    if (const char* at = RyStrIStr(name, "param")) {
        const int32_t n = RyStrToInt(at + 5);
        if (n < 0 || n > 3)
            return RyStrToFloat(name);
        return block->values[n];
    }
    // Names are compared without regard to case, and the first match wins. A name that matches
    // nothing is converted as a number, so literals pass through the same call.
    for (int i = 0; i < 4; ++i)
        if (block->names[i] && RyStrICmp(block->names[i], name) == 0)
            return block->values[i];
    return RyStrToFloat(name);
}

// ---- tracked slots and records

TrackedSlot* TrackedSlots_Allocate(TrackedSlotSet* set, uint8_t kind, int32_t a, int32_t b, int32_t c)
{
    if (!set)
        return nullptr;
    // Bit 0 marks a slot as taken and the first free one is used; a full set returns null.
    for (TrackedSlot& s : set->slots) {
        if (s.flags & 1)
            continue;
        // Flag 0x8 is dropped for the new user, while the remaining bits carry over from the
        // slot's last use.
        s.flags = (s.flags | 1) & ~0x8u;
        s.kind = kind;
        s.params[0] = a;
        s.params[1] = b;
        s.params[2] = c;
        return &s;
    }
    return nullptr;
}

void TrackedSlots_SetIdleFlags(TrackedSlotSet* set, int32_t a, int32_t b)
{
    if (!set)
        return;
    set->settings[0] = a;
    set->settings[1] = b;
    // In taken slots, flag 0x2 mirrors whether the count is zero: flags 1 with count 0 become 3.
    // Free slots are not touched.
    for (TrackedSlot& s : set->slots)
        if (s.flags & 1)
            s.flags = s.count == 0 ? (s.flags | 0x2) : (s.flags & ~0x2u);
}

void TrackedSlots_Clear(void* memory)
{
    // The size is fixed, so the memory must hold at least 196 bytes.
    if (memory)
        std::memset(memory, 0, 196);
}

void TrackedRecord_InitBlock(float* block)
{
    if (!block)
        return;
    const float values[7] = {0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    std::memcpy(block, values, sizeof values);
}

void TrackedRecord_MarkDirty(TrackedRecord* record)
{
    if (record)
        record->dirty = 1;
}

void TrackedRecord_Reset(TrackedRecord* record)
{
    // Bit 0 marks a live record. It is cleared at the end, so a second reset does nothing.
    if (!record || !(record->flags & 1))
        return;
    TrackedRecord_InitBlock(record->block);
    record->counter = 0;
    // The record owns these objects, so they must come from new. The next pointer is read first
    // because the delete destroys the node that holds it.
    for (TrackedObject* o = record->owned; o;) {
        TrackedObject* next = o->next;
        delete o;
        o = next;
    }
    record->owned = nullptr;
    record->flags &= ~1u;
}

// ---- cameras

CameraRail cameraRail{};

namespace {

// Turns the difference of two 16-bit angles into the shorter way round. From 65000 to 500 it is
// -64500, which becomes 1036. One correction is enough because both angles lie in 0 to 65535.
int32_t Wrap(int32_t d)
{
    if (d > 32768)
        d -= 65536;
    if (d < -32768)
        d += 65536;
    return d;
}

} // namespace

void CameraRail_Follow(uint16_t* angles)
{
    const CameraRail& r = cameraRail;
    if (!angles || r.count <= 0 || !r.points)
        return;
    int32_t yaw = r.points[0].yaw, pitch = r.points[0].pitch;
    // A running start point: it moves along the rail as segments are passed, and the next segment
    // is measured from it.
    float start[3] = {r.points[0].position[0], r.points[0].position[1], r.points[0].position[2]};
    for (int32_t i = 1; i < r.count; ++i) {
        const CameraRailPoint& p = r.points[i];
        const float seg[3] = {p.position[0] - start[0], p.position[1] - start[1], p.position[2] - start[2]};
        const float length = std::sqrt(seg[0] * seg[0] + seg[1] * seg[1] + seg[2] * seg[2]);
        float u[3] = {0.0f, 0.0f, 0.0f};
        if (length > 0.0f)
            for (int k = 0; k < 3; ++k)
                u[k] = seg[k] / length;
        // How far the target lies along the segment's direction. Two points at the same place
        // leave u at zero, so d is 0 and the segment is skipped.
        const float d = (r.target[0] - start[0]) * u[0] + (r.target[1] - start[1]) * u[1] +
                        (r.target[2] - start[2]) * u[2];
        if (d <= 0.0f)
            continue;
        if (d >= 1.0f) {
            yaw = p.yaw;
            pitch = p.pitch;
            std::memcpy(start, p.position, sizeof start);
            continue;
        }
        const float t = length > 0.0f ? d / length : 0.0f;
        // The blend takes the shorter way and the mask brings the result back into range: from
        // 65000 towards 500 at t = 0.5 adds 518 and gives 65518.
        yaw = (yaw + int32_t(float(Wrap(int32_t(p.yaw) - yaw)) * t)) & 0xFFFF;
        pitch = (pitch + int32_t(float(Wrap(int32_t(p.pitch) - pitch)) * t)) & 0xFFFF;
        for (int k = 0; k < 3; ++k)
            start[k] += seg[k] * t;
    }
    angles[0] = uint16_t(yaw);
    angles[1] = uint16_t(pitch);
}

void MarkerCamera_SetTarget(MarkerCamera* camera, const float* matrix, const float* blend, int32_t value)
{
    if (!camera || !matrix)
        return;
    // The target is the matrix translation, which starts at element 12.
    std::memcpy(camera->target, matrix + 12, sizeof camera->target);
    RyMtxToQuat(matrix, camera->orientation);
    // The pointer is stored, not the values behind it, so the array must stay valid for as long as
    // the camera uses it.
    camera->blend = blend;
    camera->value = value;
    camera->randomised = 0;
    camera->countdown = 20.0f;
}

void MarkerCamera_RandomiseTarget(MarkerCamera* camera)
{
    if (!camera)
        return;
    // The random factor runs from -1 to 1 and is drawn afresh for each axis. With base 10, spread
    // 2, extra spread 1 and a draw of 0.75, the result is 10 + 3 * 0.5 = 11.5.
    for (int k = 0; k < 3; ++k)
        camera->target[k] = camera->base[k] + (camera->spread[k] + camera->extraSpread[k]) * (2.0f * RyRandFloat() - 1.0f);
    camera->blend = camera->presets[RyRand() & 3];
    camera->randomised = 1;
    camera->countdown = 20.0f;
}

void Grid_CellToWorld(const GroundGrid* grid, float* out, int32_t row, int32_t column)
{
    if (!grid || !out)
        return;
    // Columns run along +x and rows along -z before the turn by the grid's angle. At angle 0 with
    // cells of 2 by 2, row 1 and column 3 lie 6 along x and -2 along z from the origin.
    const float x = float(column) * grid->cellWidth, z = -float(row) * grid->cellDepth;
    const float s = RySinAngle(grid->angle), c = RyCosAngle(grid->angle);
    out[0] = grid->origin[0] + x * c + z * s;
    out[1] = grid->origin[1];
    out[2] = grid->origin[2] - x * s + z * c;
}

// ---- special handles

SpecialHandleObject* SpecialHandle_Resolve(SpecialHandleTable* table, SpecialHandle* handle)
{
    if (!handle)
        return nullptr;
    // The slot number is checked before it is used as an index. The serial must match too, so a
    // handle made for a slot's earlier object does not reach the one now there.
    if (table && table->slots && handle->slot < table->count) {
        SpecialHandleSlot& s = table->slots[handle->slot];
        if (s.serial == handle->serial && s.object)
            return s.object;
    }
    *handle = {0, 0};
    return nullptr;
}

void SpecialHandle_Stop(SpecialHandleTable* table, SpecialHandle* handle)
{
    // Resolving is what guards this call: a stale handle changes no object, but is itself reset to
    // zero.
    if (SpecialHandleObject* o = SpecialHandle_Resolve(table, handle)) {
        o->currentAnimation = 0;
        o->mode = 6;
    }
}

void SpecialHandle_SetParams(SpecialHandleTable* table, SpecialHandle* handle, int32_t a, float b, float c)
{
    if (SpecialHandleObject* o = SpecialHandle_Resolve(table, handle)) {
        o->paramA = a;
        o->paramC = c;
        o->paramB = b;
    }
}

// ---- character kinds

CharacterKindSettings characterKindSettings{};

int32_t CharacterKind_GetSetting(int32_t character)
{
    const CharacterKindSettings& s = characterKindSettings;
    // Without a kind lookup, or for a negative character, the default applies at once.
    if (character < 0 || !s.kindOf)
        return s.defaultSetting;
    int32_t chosen = 0;
    switch (s.kindOf(character)) {
    case 2:
    case 4:
    case 6:
    case 7:
        chosen = s.first;
        break;
    case 5:
        chosen = s.second;
        break;
    case 3:
        chosen = s.third;
        break;
    default:
        break;
    }
    // Zero stands for no setting of its own, so kind 5 with second left at 0 also gets the
    // default.
    return chosen ? chosen : s.defaultSetting;
}

// ---- physics bodies

void PhysicsBody_SetEnabled(Entity* body, int32_t on)
{
    KineScene* world = Collision_GetWorld();
    // kNoNamedBody stands for a failed lookup, so it is turned away along with null before the
    // body is read.
    if (!body || body == kNoNamedBody || !world)
        return;
    if (on)
        world->AddEntity(body);
    else if (body->scene == world)
        world->RemoveEntity(body);
}

float Collision_GetLastCastFraction()
{
    const FirstPointCollector* c = Collision_GetResultBlock();
    // With no result block the answer is 0, the same as for a contact right at the start, so 0
    // alone does not prove a hit.
    const float f = c ? c->GetFraction() : 0.0f;
    return f < 0.0f ? 0.0f : f;
}

int32_t PhysicsObject_Destroy(Entity* body)
{
    if (!body || body == kNoNamedBody)
        return 0;
    // The user pointer is taken to be a Placeable before the checked cast, so whoever sets it must
    // store one. The holder is cleared only if it still refers to this body.
    if (body->user)
        if (auto* holder = dynamic_cast<EntityObject*>(static_cast<Placeable*>(body->user)))
            if (holder->body == body)
                holder->body = nullptr;
    // A group still listing the body would step, remove and delete it again.
    if (auto* group = dynamic_cast<KineBodyGroup*>(body->owner))
        group->ForgetEntity(body);
    // Groups other than the owner may list the body too, so the scene's controllers are searched
    // as well. This needs body->scene and therefore comes before the removal.
    if (body->scene)
        for (Controller* c = body->scene->controllers; c; c = c->next)
            if (auto* group = dynamic_cast<KineBodyGroup*>(c))
                group->ForgetEntity(body);
    if (body->scene)
        body->scene->RemoveEntity(body);
    // The delete comes last, after the links above have been cut. The caller's own pointer is dead
    // from here on.
    delete body;
    return 1;
}

StandingContactList standingContacts{};

int32_t Collision_FindStandingContact()
{
    FirstPointCollector* collector = Collision_GetResultBlock();
    if (!collector || !standingContacts.entries)
        return 0;
    // Searched from the end, so the last dynamic body in the list is chosen.
    for (int32_t i = standingContacts.count - 1; i >= 0; --i) {
        Entity* body = standingContacts.entries[i].body;
        if (!body || body->type != ENTITY_BODY || ((body->TypeWord() >> 13) & 3) != MOTION_DYNAMIC)
            continue;
        // The collector is rewritten as a hit at fraction 0, and only once a body qualifies. When
        // none does, it keeps the result of the cast before.
        collector->Reset();
        collector->entity = body;
        collector->geometry = body->geom;
        collector->material = body->geom ? uint8_t(body->geom->material) : 0;
        collector->fraction = 0.0f;
        return 1;
    }
    return 0;
}

WorldBodyTable worldBodies{};

Entity* WorldBodies_FindById(int32_t identifier)
{
    if (!worldBodies.identifiers || !worldBodies.bodies)
        return kNoNamedBody;
    // The first matching identifier settles the search, even if its body entry is null. A miss is
    // reported as kNoNamedBody rather than null, so callers must compare with that.
    for (int32_t i = 0; i < worldBodies.count; ++i)
        if (worldBodies.identifiers[i] == identifier)
            return worldBodies.bodies[i] ? worldBodies.bodies[i] : kNoNamedBody;
    return kNoNamedBody;
}

TriggerTarget* Trigger_GetTargetIfInside(const TriggerObject* object, const float* position)
{
    if (!object || !object->sphere || !position)
        return nullptr;
    const TriggerSphere& s = *object->sphere;
    const float dx = position[0] - s.centre[0];
    const float dz = position[2] - s.centre[2];
    // Height is ignored, so this is an upright column rather than a ball, and the rim counts as
    // inside.
    return dx * dx + dz * dz <= s.radius * s.radius ? s.target : nullptr;
}

int32_t Trigger_GetTargetWordIfInside(const TriggerObject* object)
{
    const TriggerTarget* target = object ? Trigger_GetTargetIfInside(object, object->position) : nullptr;
    // A target whose word is 0 looks the same to the caller as being outside.
    return target ? target->words[17] : 0;
}

void AnimSlots_Fill(const AnimSlotOwner* owner, float* out, const int32_t* count, int32_t firstValue)
{
    if (!out || !count || *count <= 0)
        return;
    const int32_t n = *count;
    // Cleared before the owner is checked, so a null owner still yields an array of zeros. Records
    // outside 0 to n - 1 are skipped, and of two with one index the later in the list wins.
    for (int32_t i = 0; i < n; ++i)
        out[i] = 0.0f;
    if (!owner)
        return;
    for (const AnimSlotNode* node = owner->first; node; node = node->next) {
        const AnimSlotRecord* r = node->record;
        if (r && r->index >= 0 && r->index < n)
            out[r->index] = firstValue ? r->first : r->second;
    }
}

void Holder_CopyName(NameHolder* holder, HolderNameRecord* record)
{
    if (!holder || !record)
        return;
    // A holder that already points at the record's own buffer needs no copy. Longer names are cut
    // to leave room for the terminator, and memmove allows for a name that lies partly inside the
    // buffer.
    if (holder->name != record->name) {
        const char* name = holder->name ? holder->name : "";
        const size_t n = strnlen(name, sizeof record->name - 1);
        std::memmove(record->name, name, n);
        record->name[n] = 0;
    }
    // From here on the holder refers to the record's storage, so the record must outlive that use.
    holder->name = record->name;
    holder->flags |= 1u;
}

// Reads 0 while SceneSpecials_RebuildEnabledAndPost is between its first rebuild and the end of
// the post, and 1 otherwise.
uint8_t sceneSpecialsRefreshFlag = 1;
void (*sceneSpecialsRefreshJob)(RyBgProcMessage* message) = nullptr;

int32_t SceneSpecials_RebuildEnabledAndPost(SceneSpecials* scene)
{
    if (!scene)
        return 0;
    SceneSpecials_RebuildEnabled(scene);
    sceneSpecialsRefreshFlag = 0;
    SceneSpecials_RebuildEnabled(scene);
    // The payload is the scene pointer itself, as sizeof scene is the size of a pointer. The
    // records are not part of the message.
    const RyBgProcMessage* posted = RyBgProcPost(sceneSpecialsRefreshJob, nullptr, &scene, sizeof scene);
    sceneSpecialsRefreshFlag = 1;
    return posted ? 1 : 0;
}

void LevelCamera_CaptureFrom(const RYCAMERA* camera)
{
    if (!camera)
        return;
    // The whole camera is copied, so later changes to the caller's camera do not show here. A null
    // camera leaves the earlier capture and its flag in place.
    g_levelCamera = *camera;
    g_levelCameraCaptured = 1;
}
