// The packs the swarm members are made in: placement, grid and chain
// population, the formation fit, and the configuration in object names.
#include "game/actions/SwarmManager.h"

#include "game/basics/GameAngles.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// Builds a row-vector matrix: three axis rows, then the translation in m[12..14]. Local +z maps to
// (sin, 0, cos) of the yaw, so a growing yaw swings +z towards +x, the turn sense
// VadadazPack_FitFormation relies on.
void VadadazPlacement_Make(float* m, uint16_t yaw, const float* position)
{
    const float c = Angle_Cos16(yaw), s = Angle_Sin16(yaw);
    const float rows[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, position[0], position[1], position[2], 1};
    std::memcpy(m, rows, sizeof rows);
}

// out must not overlap p, because out[0] is written before p[0] is read again for the next axis.
void VadadazPlacement_Transform(const float* m, const float* p, float* out)
{
    for (int k = 0; k < 3; ++k)
        out[k] = p[0] * m[k] + p[1] * m[4 + k] + p[2] * m[8 + k] + m[12 + k];
}

void VadadazPack_Init(SwarmPack* pack, const VadadazPackSpec& spec)
{
    pack->members = nullptr;
    pack->memberSystem = spec.memberSystem;
    pack->handler = spec.handler;
    pack->manager = spec.manager;
    std::memset(pack->name, 0, sizeof pack->name);
    RyStrNCpy(pack->name, spec.name, int32_t(sizeof pack->name));
    VadadazPlacement_Make(pack->placement, spec.yaw, spec.position);
    // Populate places members through fitted, and the formation fit measures against it, so both
    // matrices start equal.
    std::memcpy(pack->fitted, pack->placement, sizeof pack->fitted);
    pack->colour = spec.colour;
    // Stored signed: a yaw of 0xC000 becomes -0x4000, and the cast back to uint16_t gives the same
    // bits again.
    pack->yaw = pack->fittedYaw = static_cast<int16_t>(spec.yaw);
    pack->chainSource = spec.chainSource;
    pack->reserved = spec.reserved;
    pack->pathSource = spec.pathSource;
    pack->columns = spec.columns;
    pack->rows = spec.rows;
    pack->spacing = spec.spacing;
    pack->populated = 0;
    pack->store = VadadazPack{};
    pack->store.memberSize = static_cast<int32_t>(sizeof(KrawlyBigBugDovanTest));
    pack->store.active = 1;
    pack->timing = VadadazTiming{};
    pack->timing.enabled = 1;
    // This points into the pack itself, so a bytewise copy of a SwarmPack would still use the
    // timing of the old one.
    pack->store.timing = &pack->timing;
}

// The grid is centred on the local origin: with 4 columns and spacing 2, x runs -3, -1, 1, 3.
// Populate and the fit both call this, so a member's column and row are enough to recompute its
// place.
void VadadazPack_LayoutPoint(const SwarmPack* pack, int32_t c, int32_t r, float* out)
{
    out[0] = (static_cast<float>(c) - static_cast<float>(pack->columns - 1) * 0.5f) * pack->spacing;
    out[1] = 0.0f;
    out[2] = (static_cast<float>(r) - static_cast<float>(pack->rows - 1) * 0.5f) * pack->spacing;
}

namespace {

// Space for n members in the pack's store; false when none could be had.
bool Reserve(SwarmPack* pack, int32_t n)
{
    // On failure nothing in the pack has changed, so memberCount stays 0 and VadadazPack_Free
    // destroys no members.
    KrawlyBigBugDovanTest* block = gKreepyKrawlyHandler.AllocateMembers(n);
    if (!block)
        return false;
    pack->block = block;
    pack->store.members = block;
    pack->store.memberCount = 0;
    return true;
}

// Takes the next slot of the reserved block and pushes it on the front of the pack's list, so the
// list runs newest first while the block stays in creation order. Returns null once capacity slots
// are used.
KrawlyBigBugDovanTest* Place(SwarmPack* pack, const float* p, uint16_t heading, int32_t type, int32_t capacity)
{
    if (pack->store.memberCount >= capacity)
        return nullptr;
    KrawlyBigBugDovanTest* m = static_cast<KrawlyBigBugDovanTest*>(pack->store.members) + pack->store.memberCount;
    ++pack->store.memberCount;
    const VadadazMemberType* types = pack->manager ? pack->manager->Types() : nullptr;
    VadadazMember_Init(m, types, p, heading, type);
    // The walking speeds are the group's.
    if (const VadadazGroup* g = static_cast<const VadadazGroup*>(pack->memberSystem); g && g->definition) {
        // Must follow VadadazMember_Init, whose speeds stand only when the group has no
        // definition.
        m->speeds[0] = g->definition->speeds[0];
        m->speeds[1] = g->definition->speeds[1];
    }
    m->pack = pack;
    m->packValue = pack->packValue;
    m->nextInPack = pack->members;
    pack->members = m;
    return m;
}

} // namespace

// Fills the grid once, and only for packs with neither a chain source nor a path source.
void VadadazPack_Populate(SwarmPack* pack)
{
    if (pack->populated || pack->chainSource || pack->pathSource)
        return;
    const int32_t n = pack->columns > 0 && pack->rows > 0 ? pack->columns * pack->rows : 0;
    // Set before reserving, so a pack that got no space stays empty instead of trying again on a
    // later call.
    pack->populated = 1;
    if (n == 0 || !Reserve(pack, n))
        return;
    for (int32_t c = 0; c < pack->columns; ++c)
        for (int32_t r = 0; r < pack->rows; ++r) {
            float l[3], p[3];
            VadadazPack_LayoutPoint(pack, c, r, l);
            VadadazPlacement_Transform(pack->fitted, l, p);
            // Half a turn from the pack's yaw, wrapping in 16 bits: 0x4000 gives 0xC000, and
            // 0xC000 gives 0x4000.
            const uint16_t heading = static_cast<uint16_t>(static_cast<uint16_t>(pack->yaw) - 0x8000);
            // The result needs no null check: the capacity n equals the number of passes through
            // the two loops.
            KrawlyBigBugDovanTest* m = Place(pack, p, heading, 8, n);
            m->behaviour = kVadadazCrowd;
            m->restart = 1;
            // The fit finds this member's ideal place from these two values.
            m->column = c;
            m->row = r;
        }
}

void VadadazPack_PopulateChain(SwarmPack* pack, const float (*points)[3], int32_t count, const int32_t* types,
                               int32_t typeCount, float density)
{
    if (pack->populated)
        return;
    pack->populated = 1;
    // The first point gets no member, hence at least two points and room for count - 1.
    if (typeCount < 1 || count < 2 || !Reserve(pack, count - 1))
        return;
    // Spreads members evenly by running total, at most one per point. With density 0.5 the counter
    // goes 0.499, then -0.001 at point 1 (placed, back to 0.999), 0.499 at point 2 (skipped) and
    // -0.001 at point 3 (placed).
    float counter = 0.499f;
    for (int32_t i = 1; i < count; ++i) {
        counter -= density;
        if (counter > 0.0f)
            continue;
        counter += 1.0f;
        const float* p = points[i];
        // The yaw of the direction from this point back to the first one, so the chain faces its
        // head.
        const uint16_t heading = Angle_YawOfXZ(points[0][0] - p[0], points[0][2] - p[2]);
        // A type listed twice has two entries here and is picked more often.
        const int32_t type = types[Vadadaz_RandomInt(0, typeCount - 1)];
        KrawlyBigBugDovanTest* m = Place(pack, p, heading, type, count - 1);
        if (!m)
            return;
        m->behaviour = kVadadazCrowd;
        m->restart = 1;
    }
}

void VadadazPack_PopulatePath(SwarmPack* pack, const int32_t* types, int32_t typeCount, float density)
{
    if (pack->populated)
        return;
    pack->populated = 1;
    const VadadazGroup* g = static_cast<const VadadazGroup*>(pack->memberSystem);
    const SwarmPath* path = g ? g->swarm.path : nullptr;
    if (typeCount < 1 || !path || !path->head || density <= 0.0f)
        return;
    const float step = g->definition && g->definition->step > 0.0f ? g->definition->step : 0.02f;
    double length = 0.0;
    for (const SwarmSegment* s = path->head; s; s = s->next)
        length += s->centreLength;
    // One place a step, and the first; a path too long for the pool keeps
    // what fits.
    const double places = std::floor(length / step) + 1.0;
    // Density is limited to 1 because a place holds at most one member; the extra 1 covers
    // rounding. Length 10, step 0.5 and density 0.5 give 21 places, 11.5 and so 11 slots. The cap
    // also keeps the cast within int32_t.
    const int32_t capacity = static_cast<int32_t>(std::min(places * std::min(density, 1.0f) + 1.0, 1.0e6));
    if (!Reserve(pack, capacity))
        return;
    SwarmWalker walker{path->head, step, 0.0f};
    float counter = 0.499f;
    while (walker.segment) {
        // The segment's index is counted before the step, since stepping can move the walker on to
        // another segment.
        int32_t at = 0;
        for (const SwarmSegment* s = path->head; s && s != walker.segment; s = s->next)
            ++at;
        float m[16];
        SwarmWalker_Step(&walker, m);
        counter -= density;
        if (counter > 0.0f)
            continue;
        counter += 1.0f;
        const int32_t type = types[Vadadaz_RandomInt(0, typeCount - 1)];
        // m[12] starts the translation row, which serves as the position.
        KrawlyBigBugDovanTest* member = Place(pack, &m[12], 0, type, capacity);
        if (!member)
            return;
        member->behaviour = kVadadazFollowPath;
        member->restart = 1;
        // Replaces the pack's value that Place copied in.
        member->packValue = 0;
        member->pathValue = static_cast<uint32_t>(at);
        member->pathNode = at;
    }
}

// Counts the linked list rather than the store, whose memberCount tells how many slots were handed
// out.
int32_t VadadazPack_MemberCount(const SwarmPack* pack)
{
    int32_t n = 0;
    for (const KrawlyBigBugDovanTest* m = pack->members; m; m = m->nextInPack)
        ++n;
    return n;
}

// Moves the formation to where its members really are. It first matches the centre of the layout
// to the centre of the members, then estimates one yaw correction from how far each member is
// turned about that centre, and rebuilds both matrices from the result.
void VadadazPack_FitFormation(SwarmPack* pack)
{
    constexpr int32_t kMaxVisits = 10000;
    float* R = pack->fitted;
    auto rotate = [R](const float* l, float* out) {
        for (int k = 0; k < 3; ++k)
            out[k] = l[0] * R[k] + l[1] * R[4 + k] + l[2] * R[8 + k];
    };
    double meanL[3] = {}, meanP[3] = {};
    int32_t n = 0;
    for (KrawlyBigBugDovanTest* m = pack->members; m && n < kMaxVisits; m = m->nextInPack, ++n) {
        float l[3];
        VadadazPack_LayoutPoint(pack, m->column, m->row, l);
        for (int k = 0; k < 3; ++k) {
            meanL[k] += l[k];
            meanP[k] += m->position[k];
        }
    }
    // With no members this stays as it is, den stays 0, and the pack keeps its place and yaw.
    float T[3] = {R[12], R[13], R[14]};
    if (n > 0) {
        float l[3] = {static_cast<float>(meanL[0] / n), static_cast<float>(meanL[1] / n), static_cast<float>(meanL[2] / n)};
        float rl[3];
        rotate(l, rl);
        for (int k = 0; k < 3; ++k)
            T[k] = static_cast<float>(meanP[k] / n) - rl[k];
    }
    double num = 0.0, den = 0.0;
    int32_t visited = 0;
    for (KrawlyBigBugDovanTest* m = pack->members; m && visited < kMaxVisits; m = m->nextInPack, ++visited) {
        float l[3], q[3];
        VadadazPack_LayoutPoint(pack, m->column, m->row, l);
        rotate(l, q);
        const double q2 = double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2];
        // A member in the exact middle, as in a 3 by 3 grid, has no direction to compare and would
        // divide by zero.
        if (q2 == 0.0)
            continue;
        const double d[3] = {m->position[0] - T[0], m->position[1] - T[1], m->position[2] - T[2]};
        const double e2 = (q[0] - d[0]) * (q[0] - d[0]) + (q[1] - d[1]) * (q[1] - d[1]) + (q[2] - d[2]) * (q[2] - d[2]);
        // The quotient is the tangent of the member's turn when its distance is right: q (0,0,1)
        // and d (1,0,1) give 1, or 45 degrees. Weighting by squared error lets stragglers count
        // most: 0.2 with weight 4 and -0.1 with weight 1 average to 0.14. Members in place add
        // nothing to either sum.
        num += ((d[0] * q[2] - d[2] * q[0]) / q2) * e2;
        den += e2;
    }
    if (den > 0.0)
        pack->fittedYaw = static_cast<int16_t>(pack->fittedYaw + static_cast<int32_t>(std::atan(num / den) * kAngleUnitsPerRadian));
    VadadazPlacement_Make(pack->placement, static_cast<uint16_t>(pack->fittedYaw), T);
    pack->yaw = pack->fittedYaw;
    // Copied last, because R points at fitted and the measurements above had to use the old
    // rotation.
    std::memcpy(pack->fitted, pack->placement, sizeof pack->fitted);
}

void VadadazPack_Free(SwarmPack* pack)
{
    if (!pack)
        return;
    KrawlyBigBugDovanTest* members = static_cast<KrawlyBigBugDovanTest*>(pack->store.members);
    // The whole chain goes: no member needs to unlink itself.
    pack->members = nullptr;
    // Only slots handed out by Place are destroyed, and before their block is given back. The pack
    // itself goes last, as the count and block are read from it, and must have come from new.
    for (int32_t i = 0; i < pack->store.memberCount; ++i)
        members[i].~KrawlyBigBugDovanTest();
    gKreepyKrawlyHandler.FreeMembers(pack->block);
    delete pack;
}

// ---- names ----

void VadadazPack_ParseMemberTypes(VadadazTypeList* list, const VadadazMemberType* types, const char* name)
{
    struct Code {
        const char* text;
        int32_t type;
    };
    static const Code kCodes[] = {{"UB", 0}, {"UG", 1}, {"XB", 2}, {"XG", 3}, {"YB", 4},
                                  {"YG", 5}, {"ZB", 6}, {"ZG", 7}, {"SPD", 8}};
    *list = VadadazTypeList{};
    // A null name acts as an empty one and falls through to the loaded types at the end.
    const char* p = name ? name : "";
    if (RyStrNICmp(p, "Crowd", 5) == 0)
        p += 5;
    else if (RyStrNICmp(p, "KMarch", 6) == 0)
        p += 6;
    // Without a type table no type counts as loaded.
    auto loaded = [types](int32_t t) { return types && types[t].loaded; };
    while (*p && list->count < 32) {
        if (RyStrNICmp(p, "ALL", 3) == 0) {
            for (int32_t t = 0; t < kVadadazMemberTypes && list->count < 32; ++t)
                if (loaded(t))
                    list->types[list->count++] = t;
            p += 3;
            continue;
        }
        bool matched = false;
        for (const Code& c : kCodes) {
            const size_t len = std::strlen(c.text);
            if (RyStrNICmp(p, c.text, static_cast<uint32_t>(len)) == 0) {
                // Codes are taken whether loaded or not, and repeats are kept: "UBUBSPD" gives 0,
                // 0, 8.
                list->types[list->count++] = c.type;
                p += len;
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        if (RyStrNICmp(p, "MEX", 3) == 0) {
            list->wave = 1;
            p += 3;
            continue;
        }
        // Unknown characters are skipped singly, so "Crowd_UB2SPD" gives 0 and 8.
        ++p;
    }
    // A name with no codes, or just "MEX", gets the loaded types. If none are loaded the list
    // stays empty, which the chain and path populators answer by placing nobody.
    if (list->count == 0)
        for (int32_t t = 0; t < kVadadazMemberTypes; ++t)
            if (loaded(t))
                list->types[list->count++] = t;
}

// The number after the first '@' is steps per unit: "@50" gives 0.02 and "@300" is held at 0.005.
// A missing, zero, negative or unreadable number gives 0.02.
float VadadazPackName_Step(const char* name)
{
    const char* at = name ? std::strchr(name, '@') : nullptr;
    const long n = at ? std::strtol(at + 1, nullptr, 10) : 0;
    if (n > 200)
        return 0.005f;
    if (n > 0)
        return 1.0f / static_cast<float>(n);
    return 0.02f;
}

// Copies the text between the first open and the next close after it, so both may be the same
// character: "a[bc]d" gives "bc". out needs 32 bytes and is left empty on failure; an empty pair
// also leaves it empty but returns true.
bool VadadazPackName_Between(const char* name, char open, char close, char* out)
{
    out[0] = '\0';
    const char* a = name ? std::strchr(name, open) : nullptr;
    const char* b = a ? std::strchr(a + 1, close) : nullptr;
    if (!b)
        return false;
    size_t len = static_cast<size_t>(b - a - 1);
    // Longer text is cut to 31 characters, leaving room for the terminator.
    if (len > 31)
        len = 31;
    std::memcpy(out, a + 1, len);
    out[len] = '\0';
    return true;
}
