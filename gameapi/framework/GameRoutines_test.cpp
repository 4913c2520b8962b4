// The game's computational routines: separation, formations, geometry tests,
// random ranges, volume grids and the special bitmaps; the arena and the tree walk.
#include "gameapi/framework/GameRoutines.h"

#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/framework/FrameworkCamera.h"
#include "gameapi/framework/FrameworkListOps.h"
#include "gameapi/kine/KineObjects.h"
#include "physics/KineCast.h"
#include "ry2api/ry3d/ryspecial.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/Agent.h"
#include "physics/Contraption.h"
#include "physics/Joint.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"
#include "ry2api/rycore/ryspline.h"
#include "tools/testmain/FreshProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Everything not set here stays zero: side 0, no flags, timer 0, standing on nothing, no group.
// With bottom 0 and top 2 any two of these share a vertical range, so only x, z and radius decide
// whether they overlap unless a test changes the heights.
GameCharacter Character(float x, float z, float radius, int16_t priority = 0)
{
    GameCharacter c{};
    c.collision.position[0] = x;
    c.collision.position[2] = z;
    c.collision.radius = radius;
    c.top = 2.0f;
    c.priority = priority;
    return c;
}

TEST(CharacterSeparation, PushesApartByPriorityAndFixedFlags)
{
    struct Case {
        const char* what;
        float bx;     // b's x; a sits at 0
        int16_t pa, pb;
        uint32_t fa;  // a's flags
        float wantA, wantB;
    };
    // Both radii are 1, so bodies closer than 2 overlap. At distance 1 the overlap is 1: equal
    // characters take half each (0 to -0.5 and 1 to 1.5), while a fixed or higher-priority one
    // stays and the other takes all of it (1 to 2, or 0 to -1). At exactly 2 nothing moves, and at
    // distance 0 there is no direction to push in, so both stay.
    const Case cases[] = {
        {"equal, overlapping", 1.0f, 0, 0, 0, -0.5f, 1.5f},
        {"exactly touching", 2.0f, 0, 0, 0, 0.0f, 2.0f},
        {"one place", 0.0f, 0, 0, 0, 0.0f, 0.0f},
        {"a fixed", 1.0f, 0, 0, CHAR_FLAG_FIXED, 0.0f, 2.0f},
        {"a higher priority", 1.0f, 5, 0, 0, 0.0f, 2.0f},
        {"b higher priority", 1.0f, 0, 5, 0, -1.0f, 1.0f},
        {"both fixed", 1.0f, 5, 0, 0, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        GameCharacter a = Character(0, 0, 1.0f, c.pa), b = Character(c.bx, 0, 1.0f, c.pb);
        a.flags = c.fa;
        // Entries run parallel to the character list, so only b is fixed by this array. In the
        // last case a is held by its priority 5 instead, and with neither side free to move the
        // overlap of 1 simply remains.
        uint8_t fixed[2] = {0, 1};
        const bool bothFixed = std::string(c.what) == "both fixed";
        GameCharacter* list[2] = {&a, &b};
        Characters_SeparateOverlaps(nullptr, 2, list, bothFixed ? fixed : nullptr, 0.1f);
        EXPECT_FLOAT_EQ(a.collision.position[0], c.wantA) << c.what;
        EXPECT_FLOAT_EQ(b.collision.position[0], c.wantB) << c.what;
    }

    // Different sides mark both; vertical ranges apart never touch; timers run down to 0.
    GameCharacter a = Character(0, 0, 1.0f), b = Character(1, 0, 1.0f), c = Character(0.5f, 0, 1.0f);
    // Sides are compared by bit 0, so b now differs from a. c stands between them at 0.5, within
    // reach of both horizontally, but its range 5..6 clears their 0..2; an unmoved c shows that
    // height is tested too. The timer would reach -0.05 after a 0.1 step, so the exact zero checks
    // the clamp.
    b.side = 1;
    a.collision.timer = 0.05f;
    c.bottom = 5.0f;
    c.top = 6.0f;
    GameCharacter* list[3] = {&a, &b, &c};
    Characters_SeparateOverlaps(nullptr, 3, list, nullptr, 0.1f);
    EXPECT_TRUE(a.collision.flags & CHAR_COLLISION_SIDES_MET);
    EXPECT_TRUE(b.collision.flags & CHAR_COLLISION_SIDES_MET);
    EXPECT_FLOAT_EQ(c.collision.position[0], 0.5f);
    EXPECT_EQ(a.collision.timer, 0.0f);

    // Standing on the other makes a character fixed.
    GameCharacter rider = Character(0, 0, 1.0f), mount = Character(1, 0, 1.0f);
    // The rider has no fixed flag and no higher priority, so the link alone must hold it still.
    // The mount then takes the whole overlap of 1 and ends at 2.
    rider.collision.standingOn = &mount;
    GameCharacter* pair[2] = {&rider, &mount};
    Characters_SeparateOverlaps(nullptr, 2, pair, nullptr, 0.0f);
    EXPECT_FLOAT_EQ(rider.collision.position[0], 0.0f);
    EXPECT_FLOAT_EQ(mount.collision.position[0], 2.0f);
}

TEST(Formation, RowsSlotsAndRefusals)
{
    FormationGroup g{};
    g.perRow = 3;
    g.spacing = 2.0f;
    g.speed = 1.0f;
    // The vector gets its final size up front because the group keeps raw pointers to the
    // elements; growing it later would move them and leave members and leader pointing at freed
    // memory.
    std::vector<GameCharacter> members(14);
    for (GameCharacter& m : members)
        FormationGroup_AddMember(&g, &m);
    EXPECT_EQ(g.count, 12); // the 13th would open row 5
    EXPECT_EQ(g.leader, &members[0]);
    // Three members in a row leave two gaps of 2.0, a width of 4.0, and half of that is 2.0.
    EXPECT_FLOAT_EQ(g.halfWidth, 2.0f);
    // The factor 10430.378 is 65536 / (2 pi), radians to 16-bit angle units. 1/120 of a radian
    // gives 86.9, and the conversion cuts it to 86 instead of rounding.
    EXPECT_EQ(g.angularSpeed, int16_t(int32_t(1.0f / 120.0f * 10430.378f)));
    // Rows and columns count from 0 and fill in order of joining: with three per row, index 7 is
    // row 7 / 3 = 2 and column 7 % 3 = 1.
    EXPECT_EQ(members[7].row, 2);
    EXPECT_EQ(members[7].column, 1);
    EXPECT_EQ(members[7].group, &g);
    // A refused character must stay untouched, since a group pointer without a slot in that group
    // would make it look like a member.
    EXPECT_EQ(members[12].group, nullptr);

    FormationGroup loose{};
    loose.perRow = 4;
    GameCharacter one{};
    FormationGroup_AddMember(&loose, &one);
    // With neither spacing nor speed set, the group gets the fixed angular speed 100 rather than
    // one worked out from them.
    EXPECT_EQ(loose.angularSpeed, 100);
    FormationGroup_AddMember(nullptr, &one);
    FormationGroup_AddMember(&loose, nullptr);
    EXPECT_EQ(loose.count, 1);
}

TEST(GeometryTests, SegmentsReflectionsAndDomes)
{
    const float s[3] = {1, 2, 3}, p[3] = {4, 6, 3};
    float out[3];
    // A segment whose ends coincide has no direction to project on and a squared length of 0, so
    // the start point itself is the answer. The offset (3, 4, 0) gives the squared distance 9 + 16
    // = 25.
    EXPECT_FLOAT_EQ(Segment_ClosestPoint(s, s, p, out), 25.0f);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    const float a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    const struct {
        float p[3];
        // The results are squared distances. The first point projects inside the segment at x 5;
        // the other two fall 4 units beyond an end and are clamped to it, which gives 16 + 9 = 25
        // for each.
        float dist, x;
    } points[] = {{{5, 3, 0}, 9, 5}, {{-4, 3, 0}, 25, 0}, {{14, 0, 3}, 25, 10}};
    for (const auto& c : points) {
        EXPECT_FLOAT_EQ(Segment_ClosestPoint(a, b, c.p, out), c.dist);
        EXPECT_FLOAT_EQ(out[0], c.x);
    }

    // Reflection is v - 2 (v . n) n for a unit normal. Here v . n is -2, so y goes from -2 to 2
    // and the parts across the normal keep their values.
    const float n[3] = {0, 1, 0}, v[3] = {1, -2, 3};
    Vec3_Reflect(n, v, out);
    EXPECT_FLOAT_EQ(out[1], 2.0f);
    EXPECT_FLOAT_EQ(out[0], 1.0f);

    const float base[3] = {0, 0, 0};
    const struct {
        float p[3];
        int32_t inside;
    } domes[] = {{{0.5f, 0.6f, 0}, 1}, {{0.5f, 0.7f, 0}, 0}, {{1.0f, 0.6f, 0}, 1}, {{1.7f, 0.0f, 0}, 0}};
    for (const auto& c : domes)
        EXPECT_EQ(Bounds_PointInDomedCylinder(base, c.p, 0.65f, 0.8f), c.inside) << c.p[0] << "," << c.p[1];

    // Points are packed as three floats each, so the second key starts at index 3. Halfway between
    // z 0 and z 30 is 15.
    float pts[] = {0, 0, 0, 10, 20, 30};
    RySpline track{"t", pts, 2};
    Track_LerpKeys(out, &track, 0, 1, 0.5f);
    EXPECT_FLOAT_EQ(out[2], 15.0f);
}

TEST(RandomRanges, StayInsideTheirBounds)
{
    // The value 1.0 matters most: the integer form gives 2 + 4 = 6 and the float form 2 + 3.1 =
    // 5.1, so both pass the upper bound until they are clamped to 5. Already at 0.999999 the float
    // form needs the clamp, while the integer form truncates 3.999996 to 3 and lands on 5 by
    // itself.
    const float rs[] = {0.0f, 0.249f, 0.5f, 0.999999f, 1.0f};
    for (float r : rs) {
        const int32_t i = Random_IntRangeWith(2, 5, r);
        EXPECT_GE(i, 2);
        EXPECT_LE(i, 5) << r;
        const float f = Random_FloatRangeWith(2.0f, 5.0f, r);
        EXPECT_GE(f, 2.0f);
        EXPECT_LE(f, 5.0f) << r;
    }
    EXPECT_EQ(Random_IntRangeWith(2, 5, 1.0f), 5);
    // The range 2..5 holds four values, so 0.5 gives 2 + truncate(4 * 0.5) = 4.
    EXPECT_EQ(Random_IntRangeWith(2, 5, 0.5f), 4);
    // The engine's generator is not seeded here, so the loop can check the bounds but no
    // particular values. The negative low end shows that the truncated offset is added to low and
    // not mixed into it before rounding.
    for (int k = 0; k < 200; ++k) {
        const int32_t i = Random_IntRange(-3, 3);
        EXPECT_TRUE(i >= -3 && i <= 3) << i;
    }
}

TEST(VolumeGrids, LastContainingVolumeOfTheClampedCell)
{
    GridVolume tall{1.0f, 2.0f, {1.0f, 0.0f, 1.0f}};
    GridVolume wide{3.0f, 0.0f, {1.0f, 0.0f, 1.0f}};
    GridVolumeNode second{nullptr, 0, &tall};
    // The order of the list is what the test depends on: wide comes first and tall last. A point
    // inside both must give tall, so a search that stops at the first hit would fail.
    GridVolumeNode first{&second, 0, &wide};
    std::vector<VolumeGridCell> cells(4);
    cells[0].first = &first;
    // An inverse size of 0.25 means cells 4 units wide and deep, so the 2 x 2 grid covers 0..8 on
    // both axes. Positions off the grid are looked up in the nearest edge cell.
    VolumeGrid g{0.0f, 0.0f, 0.25f, 0.25f, 2, 2, cells.data()};
    const float inTall[3] = {1.2f, 1.0f, 1.0f}, aboveTall[3] = {1.2f, 3.0f, 1.0f}, outside[3] = {-100, 0, -100};
    EXPECT_EQ(VolumeGrid_FindVolumeAt(&g, inTall), &tall);
    // At y 3 the point is above tall's top of 2. A height of 0 means no vertical limit, so wide
    // still contains it.
    EXPECT_EQ(VolumeGrid_FindVolumeAt(&g, aboveTall), &wide);
    EXPECT_EQ(VolumeGrid_FindVolumeAt(&g, outside), nullptr); // cell 0, but outside both
    const float far[3] = {100, 0, 100}; // clamped to the last cell, which is empty
    EXPECT_EQ(VolumeGrid_FindVolumeAt(&g, far), nullptr);
    EXPECT_EQ(VolumeGrid_FindVolumeAt(nullptr, far), nullptr);
}

TEST(SceneSpecialBitmaps, RebuildAndMarkSeen)
{
    // One record per outcome: 3 is enabled, 4 is not, 9 is enabled but on the excluded list, and
    // the last has its top bit set, which must be masked off to leave 10. Without the mask the
    // identifier would be 32778, far outside the bitmaps.
    SceneSpecialRecord records[] = {{1, 3}, {0, 4}, {1, 9}, {1, 0x8000 | 10}};
    const uint16_t excluded[] = {9};
    SceneSpecials s{};
    s.records = records;
    s.count = 4;
    s.excluded = excluded;
    s.excludedCount = 1;
    SceneSpecials_RebuildEnabled(&s);
    // An identifier's bit is at byte id / 8, bit id % 8. Identifier 3 is byte 0 bit 3 and 10 is
    // byte 1 bit 2; comparing whole bytes also proves that 4 and the excluded 9 left no bit.
    EXPECT_EQ(s.enabled[0], 1u << 3);
    EXPECT_EQ(s.enabled[1], 1u << 2); // identifier 10 by its low 15 bits
    // Marking stops below the bitmap's capacity: 1749 is accepted and 1750 refused, although there
    // is room for 1760 bits. Identifier 9 is refused because it is excluded, whatever its enabled
    // bit says.
    const SceneSpecialRecord late{0, 1750}, last{0, 1749}, skipped{0, 9};
    EXPECT_EQ(SceneSpecials_MarkSeen(&s, &late), 0);
    EXPECT_EQ(SceneSpecials_MarkSeen(&s, &skipped), 0);
    EXPECT_EQ(SceneSpecials_MarkSeen(&s, &last), 1);
    EXPECT_TRUE(s.enabled[1749 / 8] & (1u << (1749 % 8)));
    // Marking a special as seen touches only one of the two bitmaps. Byte 218, bit 5 is set in
    // enabled and must stay clear in enabledNow.
    EXPECT_FALSE(s.enabledNow[1749 / 8] & (1u << (1749 % 8)));
    EXPECT_EQ(SceneSpecials_GetRecord(&s, 3), &records[3]);
    EXPECT_EQ(SceneSpecials_GetRecord(&s, 4), nullptr);
    EXPECT_EQ(SceneSpecials_GetRecord(&s, -1), nullptr);
}

TEST(ArenaAlloc, AlignsZeroesAndRefusesAnExactFit)
{
    // The arena itself is aligned to 16, so offsets in the table show directly where a block will
    // land. The fill byte is not zero, so the later check for 0 proves that the allocator cleared
    // the memory.
    alignas(16) uint8_t arena[64];
    std::fill(std::begin(arena), std::end(arena), 0xAB);
    uint8_t* end = arena + 64;
    struct Case {
        int start;
        uint32_t size;
        // The cursor is first rounded up to 16 and the block must then end strictly before the
        // arena's end. Starts 44 and 33 both round to 48, and 48 + 16 = 64 is refused; 32 + 16 =
        // 48 fits. From 0, 63 bytes fit and 64 do not, and at the very end even size 0 fails.
        bool ok;
    } cases[] = {{44, 16, false}, {33, 16, false}, {32, 16, true}, {0, 63, true}, {0, 64, false}, {64, 0, false}};
    for (const Case& c : cases) {
        uint8_t* cursor = arena + c.start;
        void* p = Arena_Alloc(&cursor, &end, c.size);
        EXPECT_EQ(p != nullptr, c.ok) << c.start << "+" << c.size;
        if (p) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
            EXPECT_EQ(cursor, static_cast<uint8_t*>(p) + c.size);
            EXPECT_EQ(static_cast<uint8_t*>(p)[0], 0);
        } else {
            // A refused request must not even keep the alignment step: a start of 33 stays 33, so
            // a smaller request can still be tried from there.
            EXPECT_EQ(cursor, arena + c.start);
        }
    }
}

TEST(TreeSearch, BreadthFirstFindsReachableNodesOnly)
{
    TreeNode root{}, a{}, b{}, c{}, stranger{};
    // Children form a chain: root's children are a and b, and c hangs under b. Finding c therefore
    // needs both a sibling step and a step down.
    root.firstChild = &a;
    a.nextSibling = &b;
    b.firstChild = &c;
    EXPECT_EQ(TreeNode_FindBreadthFirst(&root, &root), &root);
    EXPECT_EQ(TreeNode_FindBreadthFirst(&root, &c), &c);
    EXPECT_EQ(TreeNode_FindBreadthFirst(&root, &stranger), nullptr);
    EXPECT_EQ(TreeNode_FindBreadthFirst(nullptr, &c), nullptr);

    // A wide tree fills the ring: the search ends without reading past it.
    std::vector<TreeNode> wide(600);
    for (size_t i = 0; i + 1 < wide.size(); ++i)
        wide[i].nextSibling = &wide[i + 1];
    TreeNode top{};
    top.firstChild = &wide[0];
    EXPECT_EQ(TreeNode_FindBreadthFirst(&top, &wide[10]), &wide[10]);
    // The queue has a fixed size below 600 entries, so the late sibling is never visited although
    // it is linked. A null result from a very wide tree thus does not prove that the node is
    // absent.
    EXPECT_EQ(TreeNode_FindBreadthFirst(&top, &wide[599]), nullptr);
}

} // namespace

namespace {

TEST(ParamBlocks, NamesNumbersAndPlainNumbers)
{
    // The third name is null, which name matching must step over; its value is reachable only by
    // number, as "param2". Names match without regard to case, "param7" is outside 0..3 and gives
    // 0, and a text that is neither a name nor a number gives 0 as well.
    ParamBlock block{{"Speed", "Height", nullptr, "Range"}, {1.5f, 2.5f, 3.5f, 4.5f}};
    const struct {
        const char* name;
        float want;
    } cases[] = {{"speed", 1.5f}, {"RANGE", 4.5f}, {"param2", 3.5f}, {"Param0", 1.5f},
                 {"param7", 0.0f}, {"12.5", 12.5f}, {"Unknown", 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ParamBlock_GetFloat(&block, c.name), c.want) << c.name;
    // The block is optional: without one there are no names to match, but a plain number is still
    // read.
    EXPECT_FLOAT_EQ(ParamBlock_GetFloat(nullptr, "3.25"), 3.25f);
    EXPECT_EQ(ParamBlock_GetFloat(&block, nullptr), 0.0f);
    EXPECT_FLOAT_EQ(Expr_EvaluateForCharacter(nullptr, nullptr, "2.5"), 2.5f);
    EXPECT_FLOAT_EQ(Expr_EvaluateForCharacter(nullptr, nullptr, "2 * (3 + 1)"), 8.0f);
    EXPECT_EQ(Expr_EvaluateForCharacter(nullptr, nullptr, ""), 0.0f);
}

TEST(TrackedSlots, AllocateIdleAndReset)
{
    TrackedSlotSet set{};
    set.slots[0].flags = 1;
    // Slot 1 is free but carries bit 3 from earlier use. Allocation must drop that bit and set bit
    // 0, so the flags are compared as a whole with 1.
    set.slots[1].flags = 0x8;
    TrackedSlot* s = TrackedSlots_Allocate(&set, 4, 1, 2, 3);
    ASSERT_EQ(s, &set.slots[1]);
    EXPECT_EQ(s->flags, 1u);
    EXPECT_EQ(s->params[2], 3);
    // A slot in use with a count above 0 is not idle. Slot 0 therefore keeps bit 1 clear, while
    // slot 1, whose count this test never raises, gets it.
    set.slots[0].count = 5;
    TrackedSlots_SetIdleFlags(&set, 7, 8);
    EXPECT_FALSE(set.slots[0].flags & 2);
    EXPECT_TRUE(set.slots[1].flags & 2);
    EXPECT_FALSE(set.slots[2].flags & 2); // not in use
    // Slots 0 and 1 are taken, so fourteen more calls fill all 16. The next one returns null
    // although slot 1 is idle: idle slots stay in use and are not handed out again.
    for (int i = 2; i < 16; ++i)
        ASSERT_NE(TrackedSlots_Allocate(&set, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(TrackedSlots_Allocate(&set, 0, 0, 0, 0), nullptr);

    // The counter is static because a member function of a local class cannot use the enclosing
    // function's automatic variables.
    static int deleted = 0;
    struct Owned : TrackedObject {
        ~Owned() override { ++deleted; }
    };
    TrackedRecord r{};
    r.flags = 1;
    r.counter = 9;
    r.owned = new Owned;
    // Two linked objects show that a reset walks the whole list. Each next pointer has to be read
    // before its object is deleted, and the record takes ownership of both, so the test frees
    // neither.
    r.owned->next = new Owned;
    TrackedRecord_Reset(&r);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(r.owned, nullptr);
    EXPECT_EQ(r.counter, 0);
    EXPECT_FLOAT_EQ(r.block[1], 0.5f);
    EXPECT_EQ(r.flags, 0u);
    r.counter = 3;
    TrackedRecord_Reset(&r); // not in use: untouched
    EXPECT_EQ(r.counter, 3);
}

TEST(CameraRails, FollowsTheProjectedDistanceAcrossTheWrap)
{
    CameraRailPoint points[3]{};
    points[0] = {{0, 0, 0}, 65000, 100, {}};
    points[1] = {{10, 0, 0}, 500, 300, {}};
    points[2] = {{10, 0, 10}, 1000, 0, {}};
    // The rail is a global that will point at this test's local array. It has to be put back
    // before returning, or later users would read a dead stack frame.
    const CameraRail saved = cameraRail;
    cameraRail = {3, points, {0.5f, 0, 0}};
    uint16_t angles[2] = {1, 1};
    CameraRail_Follow(angles);
    // Half a unit along a 10-unit step: t = 0.05 of a 1036-unit turn.
    EXPECT_EQ(angles[0], uint16_t(65000 + int32_t(1036 * 0.05f)));
    // Pitch uses the same t = 0.05: 100 + (300 - 100) * 0.05 = 110.
    EXPECT_EQ(angles[1], 100 + 10);
    cameraRail.target[0] = 20.0f; // past the second point: its angles, then on toward the third
    // From the second point the rail turns toward z, and the target at z 0 has gone no distance
    // along that stretch. So t is 0 there and the yaw is exactly the second point's 500.
    cameraRail.target[2] = 0.0f;
    CameraRail_Follow(angles);
    EXPECT_EQ(angles[0], 500);
    cameraRail.count = 0;
    angles[0] = 7;
    CameraRail_Follow(angles);
    EXPECT_EQ(angles[0], 7);
    cameraRail = saved;
}

TEST(MarkerCameras, TargetsAndRandomTargets)
{
    MarkerCamera m{};
    // The translation is the last row, elements 12..14, so the target's y is 4. The rotation part
    // is the identity, whose quaternion has 1 in its last component and 0 elsewhere.
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
    const float blend = 2.0f;
    m.randomised = 1;
    MarkerCamera_SetTarget(&m, matrix, &blend, 9);
    EXPECT_FLOAT_EQ(m.target[1], 4.0f);
    EXPECT_FLOAT_EQ(m.orientation[3], 1.0f);
    // The camera keeps the pointer, not the value behind it, so whatever is passed as blend must
    // outlive the camera's use of it.
    EXPECT_EQ(m.blend, &blend);
    EXPECT_EQ(m.randomised, 0);
    EXPECT_FLOAT_EQ(m.countdown, 20.0f);
    const float presets[4] = {1, 2, 3, 4};
    // All four presets are set before the first random target, because the camera takes one of
    // these pointers as its blend.
    for (int i = 0; i < 4; ++i)
        m.presets[i] = &presets[i];
    m.base[0] = 10.0f;
    m.spread[0] = 1.0f;
    m.extraSpread[0] = 1.0f;
    for (int i = 0; i < 20; ++i) {
        MarkerCamera_RandomiseTarget(&m);
        // Both spreads are 1 and add up, so x stays within 10 - 2 and 10 + 2.
        EXPECT_GE(m.target[0], 8.0f);
        EXPECT_LE(m.target[0], 12.0f);
        EXPECT_TRUE(m.blend >= presets && m.blend < presets + 4);
        EXPECT_EQ(m.randomised, 1);
    }
    GroundGrid g{{100, 0, 100}, 2.0f, 3.0f, 0};
    float out[3];
    Grid_CellToWorld(&g, out, 2, 5);
    // Columns run along x and rows run toward negative z: 100 + 5 * 2 = 110 and 100 - 2 * 3 = 94.
    EXPECT_FLOAT_EQ(out[0], 110.0f);
    EXPECT_FLOAT_EQ(out[2], 94.0f);
    g.angle = 16384; // a quarter turn
    Grid_CellToWorld(&g, out, 0, 1);
    EXPECT_NEAR(out[0], 100.0f, 1e-4f);
    // The absolute value leaves the direction of the turn open; only the 2-unit column offset
    // moving from x to z is checked, with a tolerance for the rounding in sine and cosine.
    EXPECT_NEAR(std::fabs(out[2] - 100.0f), 2.0f, 1e-4f);
}

TEST(SpecialHandles, StaleHandlesAreCleared)
{
    // paramC is declared before paramB, so positional initialisers do not follow the argument
    // order of SpecialHandle_SetParams. The checks below go by field name for that reason.
    SpecialHandleObject object{5, 1, 0, 0, 0};
    SpecialHandleSlot slots[2] = {{3, &object}, {4, nullptr}};
    SpecialHandleTable table{slots, 2};
    // The three bad handles fail for different reasons: an old serial (2 against 3), a matching
    // serial on a slot with no object, and a slot number past the table's two entries, which must
    // be refused before the slot is read.
    SpecialHandle good{0, 3}, stale{0, 2}, empty{1, 4}, outside{9, 3};
    SpecialHandle_SetParams(&table, &good, 7, 1.5f, 2.5f);
    EXPECT_EQ(object.paramA, 7);
    EXPECT_FLOAT_EQ(object.paramB, 1.5f);
    EXPECT_FLOAT_EQ(object.paramC, 2.5f);
    SpecialHandle_Stop(&table, &good);
    EXPECT_EQ(object.currentAnimation, 0);
    EXPECT_EQ(object.mode, 6);
    for (SpecialHandle* h : {&stale, &empty, &outside}) {
        // A stop that got through would set the mode to 6, so it is put back to 1 before each try.
        object.mode = 1;
        SpecialHandle_Stop(&table, h);
        EXPECT_EQ(object.mode, 1);
        // A cleared handle reads slot 0, serial 0. It does not resolve by accident here, because
        // slot 0 holds serial 3.
        EXPECT_EQ(h->slot, 0);
        EXPECT_EQ(h->serial, 0);
    }
}

TEST(CharacterKinds, SettingsByKind)
{
    const CharacterKindSettings saved = characterKindSettings;
    // The second setting is 0, which counts as not set, so kind 5 falls back to the default 10.
    // The lambda returns the character number as its kind, which lets the table below name kinds
    // directly, including the unknown -1 and the out-of-range 9.
    characterKindSettings = {10, 20, 0, 40, [](int32_t id) { return id; }};
    const struct {
        int32_t character, want;
    } cases[] = {{2, 20}, {7, 20}, {5, 10}, {3, 40}, {0, 10}, {-1, 10}, {9, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(CharacterKind_GetSetting(c.character), c.want) << c.character;
    characterKindSettings = saved;
}

} // namespace


namespace {

TEST(PhysicsBodies, EnabledBodiesJoinAndLeaveTheWorld)
{
    KineScene* world = new KineScene(16);
    Collision_SetWorld(world);
    RigidBody* body = new RigidBody(MOTION_FIXED);
    body->SetGeom(new BoxGeom(KineVec(1, 1, 1)));
    PhysicsBody_SetEnabled(body, 1);
    EXPECT_EQ(body->scene, world);
    PhysicsBody_SetEnabled(body, 1); // already in: stays
    EXPECT_EQ(body->scene, world);
    PhysicsBody_SetEnabled(body, 0);
    EXPECT_EQ(body->scene, nullptr);
    PhysicsBody_SetEnabled(body, 0);
    PhysicsBody_SetEnabled(nullptr, 1);
    EXPECT_GE(Collision_GetLastCastFraction(), 0.0f);
    // The shared world pointer is cleared before the world is deleted, so nothing can reach it
    // afterwards; it also sets up the case of enabling a body with no world.
    Collision_SetWorld(nullptr);
    PhysicsBody_SetEnabled(body, 1); // no world
    EXPECT_EQ(body->scene, nullptr);
    delete body;
    delete world;
}

} // namespace

namespace {

RigidBody* BoxBody(int32_t motion, int8_t material = 0)
{
    RigidBody* body = new RigidBody(motion);
    body->SetGeom(new BoxGeom(KineVec(1, 1, 1)));
    // The material belongs to the geometry, so it can only be set once SetGeom has attached one.
    body->geom->material = material;
    return body;
}

TEST(PhysicsBodies, DestroyingTakesTheBodyOutOfItsWorldAndLeavesNoDanglingHolder)
{
    EXPECT_EQ(PhysicsObject_Destroy(kNoNamedBody), 0);
    EXPECT_EQ(PhysicsObject_Destroy(nullptr), 0);
    PhysicsBody_SetEnabled(kNoNamedBody, 1); // no body: nothing happens

    KineScene* world = new KineScene(16);
    RigidBody* inWorld = BoxBody(MOTION_FIXED);
    ASSERT_TRUE(world->AddEntity(inWorld));
    EXPECT_EQ(PhysicsObject_Destroy(inWorld), 1); // the sanitizer catches a body left in the world
    EXPECT_EQ(PhysicsObject_Destroy(BoxBody(MOTION_DYNAMIC)), 1); // never in a world

    RyHSpecial special{};
    RySpecialClear(&special);
    auto* holder = new EntityObject(nullptr, special, 0);
    RigidBody* held = BoxBody(MOTION_DYNAMIC);
    // Both directions of the link are made by hand: the body's user pointer leads to the holder as
    // a Placeable, and the holder points at the body. Destroying the body has to follow the first
    // to clear the second.
    held->user = static_cast<Placeable*>(holder);
    holder->body = held;
    world->AddEntity(held);
    EXPECT_EQ(PhysicsObject_Destroy(held), 1);
    EXPECT_EQ(holder->body, nullptr);
    delete holder; // would delete the body twice if it still held it
    delete world;
}

// A body its group still lists: destroying it must leave the group (and the
// group's joints on it) so the group's break, removal and deletion never touch it.
TEST(PhysicsBodies, DestroyingAGroupsBodyTakesItOutOfTheGroupAndItsJoints)
{
    KineAgentTable_Fill();
    KineSolver::Create();
    const struct Case {
        const char* name;
        bool vehicle, startsWhole, brokenFirst;
        int victim; // entity index
        // After the break a contraption has two bodies in the world whichever part was destroyed,
        // though its own list still holds three. The vehicle is never asked to break and keeps its
        // three.
        int left;   // entities in the world after the break
    } cases[] = {
        {"whole contraption, a jointed part", false, true, false, 2, 2},
        {"whole contraption, its root", false, true, false, 0, 2},
        {"broken contraption, a jointed part", false, true, true, 2, 2},
        {"broken contraption, its root", false, true, true, 0, 2},
        {"plain contraption, a jointed part", false, false, false, 3, 2},
        {"vehicle, its root", true, false, false, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KineScene* world = new KineScene(64);
        world->SetGravity(0.0f);
        KineBodyGroup* group = nullptr;
        // A second, typed pointer to the same group; it stays null for a vehicle and so guards the
        // break requests below.
        Contraption* contraption = nullptr;
        if (c.vehicle) {
            group = new Vehicle;
        } else {
            group = contraption = new Contraption;
            contraption->startsWhole = c.startsWhole;
        }
        RigidBody* bodies[4];
        for (int i = 0; i < 4; ++i) {
            KineMatrix pose = KineIdentity();
            // The boxes stand 3 apart and gravity is off, so they neither touch nor fall, and the
            // counts after a step depend only on the group's own work.
            pose.row[3] = KineVec(float(3 * i), 0, 0);
            bodies[i] = kinetest::MakeBoxBody(KineVec(0.5f, 0.5f, 0.5f, 0), pose, 1.0f);
            group->AddEntity(bodies[i]);
        }
        // Bodies 2 and 3 share the only joint. Destroying either must remove it, while destroying
        // the root leaves it in place.
        group->AddJoint(new BallJoint(bodies[2], bodies[3]));
        KineListPush(world->controllers, static_cast<Controller*>(group));
        group->AddToScene(world);
        KineLocalList<Entity, 64> moved;
        if (contraption && c.brokenFirst) {
            // The break takes effect during the step, so this case destroys a body whose group has
            // already come apart.
            contraption->breakRequested = 1;
            world->Step(1.0f / 60.0f, moved);
        }

        EXPECT_EQ(PhysicsObject_Destroy(bodies[c.victim]), 1);
        EXPECT_EQ(group->GetEntityCount(), 3);
        for (uint16_t i = 0; i < group->joints.count; ++i)
            EXPECT_TRUE(group->joints.data[i]->bodyA != bodies[c.victim] &&
                        group->joints.data[i]->bodyB != bodies[c.victim]);
        if (contraption)
            contraption->breakRequested = 1;
        // The list is reused, so entries from the earlier break step are dropped before the next
        // step gets it.
        moved.count = 0;
        world->Step(1.0f / 60.0f, moved);
        EXPECT_EQ(world->entityCount, c.left);
        // Removing the group takes its remaining bodies and joints out of the world, which is why
        // both counts must reach 0 before either object is deleted.
        world->RemoveController(group);
        EXPECT_EQ(world->entityCount, 0);
        EXPECT_EQ(world->jointCount, 0);
        delete group;
        delete world;
    }
}

TEST(PhysicsBodies, TheStandingContactIsTheLastMovingRigidBody)
{
    RigidBody* fixed = BoxBody(MOTION_FIXED);
    RigidBody* movingA = BoxBody(MOTION_DYNAMIC, 3);
    RigidBody* movingB = BoxBody(MOTION_DYNAMIC, 7);
    FirstPointCollector* collector = Collision_GetResultBlock();
    const StandingContactList saved = standingContacts;

    struct Case {
        std::vector<Entity*> bodies;
        int32_t want;
        Entity* hit;
        uint8_t material;
    } cases[] = {
        {{}, 0, nullptr, 0},
        {{fixed}, 0, nullptr, 0},
        {{nullptr, fixed}, 0, nullptr, 0},
        {{movingA, fixed}, 1, movingA, 3},
        {{movingA, movingB, fixed}, 1, movingB, 7},
    };
    for (const Case& c : cases) {
        std::vector<StandingContact> entries;
        for (Entity* b : c.bodies)
            entries.push_back(StandingContact{b, {}});
        standingContacts = {entries.data(), int32_t(entries.size())};
        // The collector is shared and keeps its last hit. Known values are put in before each
        // case, so a miss can be told from a hit and shown to change nothing.
        collector->entity = nullptr;
        collector->fraction = 0.5f;
        EXPECT_EQ(Collision_FindStandingContact(), c.want) << c.bodies.size();
        EXPECT_EQ(collector->entity, c.hit);
        if (c.hit) {
            EXPECT_EQ(collector->material, c.material);
            EXPECT_EQ(Collision_GetLastCastFraction(), 0.0f);
        } else {
            EXPECT_EQ(collector->fraction, 0.5f); // untouched
        }
    }
    // A count without entries must be answered before anything is read.
    standingContacts = {nullptr, 5};
    EXPECT_EQ(Collision_FindStandingContact(), 0);
    standingContacts = saved;
    // The collector still names one of the bodies deleted below, so it is emptied first.
    collector->Reset();
    collector->entity = nullptr;
    delete fixed;
    delete movingA;
    delete movingB;
}

TEST(PhysicsBodies, LevelBodiesAreFoundByIdentifier)
{
    RigidBody* a = BoxBody(MOTION_FIXED);
    RigidBody* b = BoxBody(MOTION_FIXED);
    const int32_t ids[] = {4, 9, 12};
    Entity* const bodies[] = {a, b, nullptr};
    const WorldBodyTable saved = worldBodies;
    EXPECT_EQ(WorldBodies_FindById(4), kNoNamedBody); // no table
    worldBodies = {ids, bodies, 3};
    EXPECT_EQ(WorldBodies_FindById(4), a);
    EXPECT_EQ(WorldBodies_FindById(9), b);
    // An identifier listed with a null body gives the same -1 pointer as an unknown one, so
    // callers compare with kNoNamedBody and not with null.
    EXPECT_EQ(WorldBodies_FindById(12), kNoNamedBody); // listed without a body
    EXPECT_EQ(WorldBodies_FindById(5), kNoNamedBody);
    worldBodies = saved;
    delete a;
    delete b;
}

TEST(TriggerSpheres, TargetsAreGivenOnlyInsideTheHorizontalRadius)
{
    TriggerTarget target{};
    target.words[17] = 77;
    const TriggerSphere sphere{{1.0f, 5.0f, 1.0f}, 2.0f, &target};
    TriggerObject object{{1.0f, 0.0f, 1.0f}, &sphere};
    const struct {
        float position[3];
        bool inside;
    } cases[] = {
        {{1.0f, 0.0f, 1.0f}, true},
        {{1.0f, 500.0f, 1.0f}, true}, // height does not count
        {{3.0f, 0.0f, 1.0f}, true},   // on the edge
        {{2.5f, 0.0f, 2.5f}, false},
        {{-1.1f, 5.0f, 1.0f}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Trigger_GetTargetIfInside(&object, c.position), c.inside ? &target : nullptr) << c.position[0];
        // The second function takes no position and uses the object's own, so the object is moved
        // to the same point to expect the same answer.
        std::memcpy(object.position, c.position, sizeof object.position);
        EXPECT_EQ(Trigger_GetTargetWordIfInside(&object), c.inside ? 77 : 0) << c.position[0];
    }
    const float at[3] = {1.0f, 0.0f, 1.0f};
    EXPECT_EQ(Trigger_GetTargetIfInside(nullptr, at), nullptr);
    object.sphere = nullptr;
    EXPECT_EQ(Trigger_GetTargetIfInside(&object, at), nullptr);
    EXPECT_EQ(Trigger_GetTargetWordIfInside(&object), 0);
    const TriggerSphere noTarget{{1.0f, 0.0f, 1.0f}, 2.0f, nullptr};
    object.sphere = &noTarget;
    EXPECT_EQ(Trigger_GetTargetWordIfInside(&object), 0);
}

TEST(AnimSlots, RecordsLandAtTheirIndicesAndStrayIndicesAreSkipped)
{
    // With a count of 4 the valid indices are 0..3, so the records at 4 and -1 must be skipped.
    // The output has a fifth element to catch a write just past the count.
    const AnimSlotRecord records[] = {{0, 1.0f, -1.0f}, {3, 2.0f, -2.0f}, {4, 9.0f, 9.0f}, {-1, 9.0f, 9.0f}};
    AnimSlotNode nodes[4];
    for (int i = 0; i < 4; ++i)
        nodes[i] = {i < 3 ? &nodes[i + 1] : nullptr, &records[i]};
    const AnimSlotOwner owner{&nodes[0]};
    float out[5];
    const int32_t count = 4;
    for (int32_t first : {1, 0}) {
        for (float& v : out)
            v = 5.0f;
        AnimSlots_Fill(&owner, out, &count, first);
        const float sign = first ? 1.0f : -1.0f;
        EXPECT_EQ(out[0], 1.0f * sign);
        EXPECT_EQ(out[1], 0.0f);
        EXPECT_EQ(out[2], 0.0f);
        EXPECT_EQ(out[3], 2.0f * sign);
        EXPECT_EQ(out[4], 5.0f); // past the count: neither zeroed nor written
    }
    const AnimSlotOwner empty{nullptr};
    // An owner with no records still has its values zeroed, clearing the -1 left by the last pass.
    AnimSlots_Fill(&empty, out, &count, 1);
    EXPECT_EQ(out[0], 0.0f);
    AnimSlots_Fill(&owner, out, nullptr, 1); // no count: nothing
}

TEST(HolderNames, TheNameIsCopiedBoundedAndTheHolderPointsAtTheCopy)
{
    const std::string longName(50, 'n');
    const struct {
        const char* name;
        // The buffer holds 32 bytes, so 50 letters are cut to 31 plus the terminator. A null name
        // becomes an empty string.
        std::string want;
    } cases[] = {{"smoke", "smoke"}, {"", ""}, {nullptr, ""}, {longName.c_str(), std::string(31, 'n')}};
    for (const auto& c : cases) {
        HolderNameRecord record;
        // Filling the buffer with letters means a copy that forgot its terminator would read on
        // into them and fail the comparison.
        std::memset(record.name, 'x', sizeof record.name);
        NameHolder holder{c.name, 0x10};
        Holder_CopyName(&holder, &record);
        EXPECT_EQ(holder.name, record.name);
        // Bit 0 is added to the flags already there: 0x10 becomes 0x11.
        EXPECT_EQ(holder.flags, 0x11u);
        EXPECT_EQ(std::string(record.name), c.want);
        // Source and destination are now the same buffer, so the copy must not clear the record
        // before reading the name.
        Holder_CopyName(&holder, &record); // already pointing at the record
        EXPECT_EQ(std::string(record.name), c.want);
    }
}

// Earlier tests in this process may have started the background-process thread, which
// is never taken back; the rebuild runs in a freshly started copy of the program.
TEST(SceneSpecialBitmaps, RebuildingForARefreshRestoresTheFlag)
{
    ry::test::ExpectInFreshProcess([] {
        SceneSpecialRecord records[] = {{1, 5}, {0, 6}, {1, 0x8007}};
        SceneSpecials scene{};
        scene.records = records;
        scene.count = 3;
        // Every bit starts set, so the result is right only if the rebuild clears the bitmap
        // before adding identifiers 5 and 7.
        std::memset(scene.enabled, 0xFF, sizeof scene.enabled);
        sceneSpecialsRefreshFlag = 1;
        // No background thread runs here, so nothing is posted.
        EXPECT_EQ(SceneSpecials_RebuildEnabledAndPost(&scene), 0);
        // The flag must return to 1 even when posting fails; otherwise it would stay at the value
        // that means a rebuild is under way.
        EXPECT_EQ(sceneSpecialsRefreshFlag, 1);
        EXPECT_EQ(scene.enabled[0], uint8_t((1u << 5) | (1u << 7)));
        EXPECT_EQ(scene.enabled[1], 0);
        EXPECT_EQ(std::memcmp(scene.enabled, scene.enabledNow, sizeof scene.enabled), 0);
        EXPECT_EQ(SceneSpecials_RebuildEnabledAndPost(nullptr), 0);
    });
}

} // namespace

namespace {

TEST(LevelCameraCapture, TheBlockIsCopiedAndMarkedCaptured)
{
    // The level camera and its flag are globals shared with other tests, so both are saved here
    // and put back at the end.
    const RYCAMERA savedCamera = g_levelCamera;
    const uint8_t savedFlag = g_levelCameraCaptured;
    g_levelCameraCaptured = 0;
    LevelCamera_CaptureFrom(nullptr);
    EXPECT_EQ(g_levelCameraCaptured, 0);

    RYCAMERA source{};
    source.world[12] = 4.0f;
    source.fov = 1.2f;
    source.farDist = 300.0f;
    // A field of no visible use is set as well, so a copy that picks out only some fields fails
    // the comparison of the whole block.
    source.spare2 = 9;
    LevelCamera_CaptureFrom(&source);
    EXPECT_EQ(g_levelCameraCaptured, 1);
    EXPECT_EQ(std::memcmp(&g_levelCamera, &source, sizeof source), 0);
    source.fov = 0.5f; // a copy, not a reference
    EXPECT_EQ(g_levelCamera.fov, 1.2f);
    g_levelCamera = savedCamera;
    g_levelCameraCaptured = savedFlag;
}

} // namespace
