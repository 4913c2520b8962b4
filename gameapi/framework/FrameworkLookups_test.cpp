// The framework's small lookups: groups by key, the previous value of a
// list, string and slot tables, named records, keyed lists, the box bounds,
// the quad scale and the screen effect's render targets.
#include "gameapi/framework/FrameworkLookups.h"

#include "gameapi/framework/GameFramework.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

void Append(RyList* list, RyListNode* node) { RyListInsertAfter(list, node, RyListLast(list)); }

// The empty group comes first and a null member sits in the next, so a search for 7 has to get
// past both. Two objects carry 7, and the earlier one, b, must be the answer.
TEST(FrameworkLookups, ObjectGroupsAreSearchedGroupByGroupInOrder)
{
    ObjectGroups container{};
    EXPECT_EQ(ObjectGroups_FindByKey(&container, 7), nullptr); // no groups
    EXPECT_EQ(ObjectGroups_FindByKey(nullptr, 7), nullptr);
    ObjectGroup empty{}, first{}, second{};
    KeyedGroupObject a{3}, b{7}, c{7};
    Append(&container.groups, &empty.link);
    Append(&container.groups, &first.link);
    Append(&container.groups, &second.link);
    ASSERT_TRUE(ObjectList_Add(&first.members, &a));
    ASSERT_TRUE(ObjectList_Add(&first.members, nullptr));
    ASSERT_TRUE(ObjectList_Add(&second.members, &b));
    ASSERT_TRUE(ObjectList_Add(&second.members, &c));
    EXPECT_EQ(ObjectGroups_FindByKey(&container, 3), &a);
    EXPECT_EQ(ObjectGroups_FindByKey(&container, 7), &b);
    EXPECT_EQ(ObjectGroups_FindByKey(&container, 9), nullptr);
    ObjectList_FreeNodes(&first.members);
    ObjectList_FreeNodes(&second.members);
}

TEST(FrameworkLookups, PreviousValueWrapsOnlyWhenAsked)
{
    RyList list{};
    EXPECT_EQ(List_PreviousValue(0, &list, 1), 0); // empty
    ValueNode nodes[3] = {};
    for (int i = 0; i < 3; ++i) {
        nodes[i].value = 10 * (i + 1);
        Append(&list, &nodes[i].link);
    }
    // With 10, 20, 30 in the list: a later value gives its neighbour, the first gives 0 or wraps
    // to 30, value 0 gives the last with or without wrap, and 25, which is not in the list, gives
    // 0 even with wrap.
    const struct {
        intptr_t value;
        int32_t wrap;
        intptr_t expected;
    } cases[] = {{20, 0, 10}, {30, 1, 20}, {10, 0, 0}, {10, 1, 30}, {0, 0, 30}, {0, 1, 30}, {25, 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(List_PreviousValue(c.value, &list, c.wrap), c.expected) << c.value << " wrap " << c.wrap;
}

// The strings must come from RyMemAlloc because StringList_Find hands a removed one to RyMemFree.
// The size adds one byte for the terminator.
char* HeapCopy(const char* text)
{
    auto* copy = static_cast<char*>(RyMemAlloc(0, uint32_t(std::strlen(text) + 1), 1, "test"));
    std::strcpy(copy, text);
    return copy;
}

TEST(FrameworkLookups, StringListFindRemembersThePositionAndRemoves)
{
    StringListRecord owner{};
    const char* texts[] = {"Alpha", "beta", "Gamma"};
    owner.strings = static_cast<char**>(RyMemAlloc(0, sizeof(char*) * 3, alignof(char*), "test"));
    for (int i = 0; i < 3; ++i)
        owner.strings[i] = HeapCopy(texts[i]);
    owner.count = 3;
    EXPECT_EQ(StringList_Find(&owner, "delta", 0), 0);
    EXPECT_EQ(StringList_Find(&owner, "BETA", 0), 1);
    EXPECT_EQ(owner.word, 2);
    EXPECT_EQ(owner.count, 3);
    EXPECT_EQ(StringList_Find(&owner, "Beta", 1), 1);
    // After a removal the word is the found index itself, where "Gamma" now stands; the find
    // before it left 1 + 1.
    EXPECT_EQ(owner.word, 1);
    ASSERT_EQ(owner.count, 2);
    EXPECT_STREQ(owner.strings[0], "Alpha");
    EXPECT_STREQ(owner.strings[1], "Gamma");
    EXPECT_EQ(StringList_Find(&owner, "beta", 1), 0);
    // "Gamma" is now the last string, so no pointers behind it need moving: 2 - 1 - 1 = 0.
    EXPECT_EQ(StringList_Find(&owner, "gamma", 1), 1);
    EXPECT_EQ(owner.count, 1);
    // The search freed the strings it removed, so only those still counted are freed here, and
    // then the array.
    for (int32_t i = 0; i < owner.count; ++i)
        RyMemFree(0, owner.strings[i]);
    RyMemFree(0, owner.strings);
}

TEST(FrameworkLookups, SlotTableAnswersTheFirstUsedSlotsFlag)
{
    // The table needs its full 128 entries, since the lookup walks that many and is given no size.
    // Index -1 starts them all as empty.
    std::vector<FlaggedSlot> slots(FLAGGED_SLOT_COUNT, FlaggedSlot{-1, 0, 0});
    slots[2] = {0, 5, 0};          // used, flag clear
    slots[4] = {1, 6, 3};          // used, flag set
    slots[9] = {-1, 8, 1};         // empty: not matched
    slots[127] = {2, 8, 1};        // the last slot still counts
    FlaggedSlotOwner owner{slots.data()}, none{nullptr};
    // Id 8 passes over the empty slot 9 and is answered by slot 127. Id 9 is nowhere, and id -1 is
    // turned down before the table is read.
    const struct {
        int32_t id, expected;
    } cases[] = {{5, 0}, {6, 1}, {8, 1}, {9, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SlotTable_IsFlagged(&owner, c.id), c.expected) << c.id;
    EXPECT_EQ(SlotTable_IsFlagged(&none, 6), 0);
}

TEST(FrameworkLookups, NamedRecordsAreEnabledByExactName)
{
    // Built from the tail up, because each node points to the next: the records run lamp, twin,
    // other, and lamp's elements run e1, e2. The nonzero words and a value unlike resetValue make
    // the reset visible.
    NamedRecordElement e2{nullptr, 4}, e1{&e2, 3};
    NamedRecord other{nullptr, "door", 0, 1, 9, nullptr};
    NamedRecord twin{&other, "Lamp", 0, 2, 8, nullptr};
    NamedRecord lamp{&twin, "lamp", 0, 5, 7, &e1};
    NamedRecordOwner owner{&lamp, 0};
    EXPECT_EQ(NamedRecords_SetEnabled(&owner, "lamp", 1, 6), 1);
    EXPECT_EQ(lamp.enabled, 1);
    EXPECT_EQ(lamp.value, 5);
    EXPECT_EQ(e1.word, 0);
    EXPECT_EQ(e2.word, 0);
    EXPECT_EQ(twin.enabled, 0); // case-sensitive
    EXPECT_EQ(owner.state, 6);
    // 11 differs from the reset value 5, so a reset on switching off would show.
    lamp.value = 11;
    EXPECT_EQ(NamedRecords_SetEnabled(&owner, "lamp", 0, 2), 1);
    EXPECT_EQ(lamp.enabled, 0);
    EXPECT_EQ(lamp.value, 11); // switching off keeps the value
    // No record has this name, yet the owner's state still takes the new value 3.
    EXPECT_EQ(NamedRecords_SetEnabled(&owner, "gate", 1, 3), 0);
    EXPECT_EQ(owner.state, 3);
}

class KeyAnswer : public KeyedListObject {
public:
    explicit KeyAnswer(int32_t key) : key_(key) {}
    int32_t AnswersKey(int32_t key) const override { return key == key_; }

private:
    int32_t key_;
};

TEST(FrameworkLookups, KeyedListAsksEveryObject)
{
    KeyedListHolder holder{};
    EXPECT_EQ(KeyedList_Contains(&holder, 1), 0);
    KeyAnswer a(1), b(2);
    ASSERT_TRUE(ObjectList_Add(&holder.list, &a));
    ASSERT_TRUE(ObjectList_Add(&holder.list, &b));
    EXPECT_EQ(KeyedList_Contains(&holder, 2), 1);
    EXPECT_EQ(KeyedList_Contains(&holder, 3), 0);
    ObjectList_FreeNodes(&holder.list);
}

TEST(FrameworkLookups, BoundsFollowTheMatrixAndQuadCornersScale)
{
    // A quarter turn about y (x goes to -z) and a move by (10, 20, 30).
    const float m[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 10, 20, 30, 1};
    // With this matrix a point (x, y, z) lands on (z + 10, y + 20, 30 - x). The box therefore
    // spans 10 to 14, 20 to 22 and 29 to 31, and its largest size is 4.
    BoxedObject o{{-1, 0, 0}, {1, 2, 4}, {}, {}, 0, {}};
    Bounds_FromBoxAndMatrix(m, &o);
    const float lo[3] = {10, 20, 29}, hi[3] = {14, 22, 31};
    for (int a = 0; a < 3; ++a) {
        EXPECT_FLOAT_EQ(o.min[a], lo[a]) << a;
        EXPECT_FLOAT_EQ(o.max[a], hi[a]) << a;
    }
    EXPECT_FLOAT_EQ(o.extent, 4.0f);
    EXPECT_EQ(std::memcmp(o.matrix, m, sizeof m), 0);

    const float saved = gQuadCornerScale;
    gQuadCornerScale = 0.5f;
    float quad[8] = {2, 4, 6, 8, 0, 0, 0, 0};
    Quad_ScaleCorners(nullptr, nullptr, quad);
    EXPECT_FLOAT_EQ(quad[4], 1.0f);
    EXPECT_FLOAT_EQ(quad[7], 4.0f);
    EXPECT_FLOAT_EQ(quad[0], 2.0f);
    gQuadCornerScale = saved;
}

// Render targets as the effect asks for them; no device is needed to see
// which layer gets which.
struct MadeTarget {
    uint32_t width, height, format;
};
// Records the requests. Its size also picks the next entry of gTargets and gHardware, so at most
// four targets can be made before it is cleared, and clearing it lets later targets reuse the same
// entries.
std::vector<MadeTarget> gMade;
RyTexture gTargets[4];
RyTexHardware gHardware[4];
RyTexture* MakeTarget(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format)
{
    EXPECT_EQ(levels, 1u);
    EXPECT_EQ(usage, 1u);
    const size_t i = gMade.size();
    gMade.push_back({width, height, format});
    gTargets[i] = RyTexture{};
    gHardware[i] = RyTexHardware{};
    gTargets[i].id = int32_t(40 + i);
    gTargets[i].hardwareRecord = &gHardware[i];
    return &gTargets[i];
}
void ScreenSize(uint32_t* w, uint32_t* h) { *w = 640, *h = 480; }

TEST(FrameworkLookups, ScreenEffectTargetsSharedInModeTwoElseScaled)
{
    // The hooks, the shared target and the material pool are globals. They are saved here and
    // restored at the end, so the replacements do not reach other tests.
    auto* savedMake = gScreenEffectMakeTarget;
    auto* savedSize = gScreenEffectScreenSize;
    RyTexture* savedShared = gScreenEffectSharedTarget;
    gScreenEffectMakeTarget = MakeTarget;
    gScreenEffectScreenSize = ScreenSize;
    const RyMtlPool savedPool = ryMtlPool;
    static RYMTL records[4];
    RyMtlPoolSet(records, 4);
    for (int32_t mode : {2, 0}) {
        gMade.clear();
        ScreenEffectLayer layers[2] = {{nullptr, nullptr, 0, {0.5f, 0.25f}}, {nullptr, nullptr, 0, {1.0f, 1.0f}}};
        ScreenEffectLayers set{2, layers};
        ScreenEffect_CreateTargets(&set, mode);
        for (const ScreenEffectLayer& l : layers) {
            ASSERT_NE(l.material, nullptr);
            ASSERT_NE(l.texture, nullptr);
            EXPECT_EQ(l.textureId, l.texture->id);
            EXPECT_EQ(l.material->desc.diffuseMapTID[0], l.texture->id);
            EXPECT_EQ(l.material->desc.word1 & 0x3000u, 0u);
        }
        if (mode == 2) {
            ASSERT_EQ(gMade.size(), 1u);
            EXPECT_EQ(gMade[0].width, 640u);
            EXPECT_EQ(gMade[0].height, 480u);
            EXPECT_EQ(gMade[0].format, 103u);
            EXPECT_EQ(layers[0].texture, gScreenEffectSharedTarget);
            EXPECT_EQ(layers[1].texture, gScreenEffectSharedTarget);
            // The value goes from 1 at creation to 2 for the first layer and back to 1 for the
            // second.
            EXPECT_EQ(gScreenEffectSharedTarget->hardwareRecord->screenDivisor, 1u); // the last layer's
        } else {
            ASSERT_EQ(gMade.size(), 2u);
            EXPECT_EQ(gMade[0].width, 320u);
            EXPECT_EQ(gMade[0].height, 120u);
            EXPECT_EQ(layers[0].texture->hardwareRecord->screenDivisor, 2u); // the smaller of 2 and 4
            EXPECT_EQ(layers[1].texture->hardwareRecord->screenDivisor, 1u);
        }
        // A layer that has its material is left alone.
        gMade.clear();
        // Uses mode 0 in both passes, because mode 2 would make the shared target again even with
        // no layer left to fill.
        ScreenEffect_CreateTargets(&set, 0);
        EXPECT_TRUE(gMade.empty());
        for (ScreenEffectLayer& l : layers)
            RyMtlRelease(l.material);
    }
    // A zero scale gives an empty target and no divisor (not a division by zero).
    gMade.clear();
    // The x scale of 0 gives divisor 0 and the y scale of 0.5 gives 2; the smaller, 0, is stored.
    // The target is still asked for, with width 0 and height 240.
    ScreenEffectLayer flat[1] = {{nullptr, nullptr, 0, {0.0f, 0.5f}}};
    ScreenEffectLayers flatSet{1, flat};
    ScreenEffect_CreateTargets(&flatSet, 0);
    ASSERT_EQ(gMade.size(), 1u);
    EXPECT_EQ(gMade[0].width, 0u);
    EXPECT_EQ(flat[0].texture->hardwareRecord->screenDivisor, 0u);
    RyMtlRelease(flat[0].material);
    gScreenEffectMakeTarget = savedMake;
    gScreenEffectScreenSize = savedSize;
    gScreenEffectSharedTarget = savedShared;
    ryMtlPool = savedPool;
}

TEST(FrameworkLookups, EventPostWithoutAFrameworkAnswersOne)
{
    GameFramework* running = gGameFramework;
    gGameFramework = nullptr;
    // The null event is not touched, since nothing is dispatched without a framework.
    EXPECT_EQ(FrameworkEvent_Post(1, nullptr), 1);
    gGameFramework = running;
}

} // namespace

namespace {

struct Placed {
    ChainSegment* segment;
    float along, lateral;
};
std::vector<Placed> gPlaced;
void RecordPlacement(ChainSegment* segment, SegmentPlacement* out, float along, float lateral)
{
    gPlaced.push_back({segment, along, lateral});
    out->along = along, out->lateral = lateral;
}

// A straight chain along +z, 2 wide: segment k from z = 4k to 4k + 4, its
// side boundaries at x = -1 and x = 1 with normals across the chain.
ChainBoundary Boundary(float x, float z)
{
    return ChainBoundary{{x, 0, z}, {1, 0, 0}, {0, 0, 1}, 4.0f, 2.0f};
}

TEST(FrameworkLookups, SegmentChainPlacesAlongAcrossAndOnward)
{
    auto* saved = gSegmentPlaceAlong;
    gSegmentPlaceAlong = RecordPlacement;
    ChainSegment second{nullptr, Boundary(-1, 4), Boundary(1, 4), 4.0f};
    ChainSegment first{&second, Boundary(-1, 0), Boundary(1, 0), 4.0f};
    const float point[3] = {-0.5f, 0, 1};
    SegmentPlacement out{};
    gPlaced.clear();
    // No spread: across = a / (a - b) = 0.5 / 2; along = 1/4 x 1/4 + 1/4 x 3/4.
    EXPECT_EQ(SegmentChain_Place(&first, &out, point, 0.0f, 0.0f, 0), &first);
    ASSERT_EQ(gPlaced.size(), 1u);
    EXPECT_FLOAT_EQ(gPlaced[0].lateral, 0.25f);
    EXPECT_FLOAT_EQ(gPlaced[0].along, 0.25f);
    EXPECT_EQ(out.middleBand, 0.0f); // 0.25 is not inside the middle band
    // The clamp keeps it in the middle half; an offset past the end moves on.
    EXPECT_EQ(SegmentChain_Place(&first, &out, point, 3.5f, 0.0f, 1), &second);
    EXPECT_FLOAT_EQ(gPlaced[1].along, 0.125f);
    EXPECT_FLOAT_EQ(gPlaced[1].lateral, 0.25f);
    // 0.25 + 9 / 4 = 2.5 leaves 1.5 in the second segment, which has no next. The hook is not
    // called, so the count stays at 2.
    EXPECT_EQ(SegmentChain_Place(&first, &out, point, 9.0f, 0.0f, 0), nullptr); // past the chain
    EXPECT_EQ(gPlaced.size(), 2u);
    // A spread of at most the width stays within 0 to 1 and reaches the band.
    const float middle[3] = {0, 0, 2};
    for (int i = 0; i < 20; ++i) {
        SegmentChain_Place(&first, &out, middle, 0.0f, 0.5f, 0);
        EXPECT_GE(gPlaced.back().lateral, 0.25f - 1e-6f);
        EXPECT_LE(gPlaced.back().lateral, 0.75f + 1e-6f);
        EXPECT_EQ(out.middleBand, gPlaced.back().lateral > 0.25f && gPlaced.back().lateral < 0.75f ? 1.0f : 0.0f);
    }
    // Degenerate segments keep the placement at their start.
    ChainSegment flat{nullptr, Boundary(-1, 0), Boundary(1, 0), 0.0f};
    ChainSegment same{nullptr, Boundary(-1, 0), Boundary(-1, 0), 4.0f};
    for (ChainSegment* s : {&flat, &same}) {
        EXPECT_EQ(SegmentChain_Place(s, &out, point, 1.0f, 0.5f, 0), s);
        EXPECT_EQ(gPlaced.back().along, 0.0f);
        EXPECT_EQ(gPlaced.back().lateral, 0.0f);
    }
    gSegmentPlaceAlong = saved;
}

TEST(FrameworkLookups, ThePlacementWithoutSpreadLandsOnThePointItCameFrom)
{
    // The positions checked below need the default routine, so the recording hook must have been
    // taken out again.
    ASSERT_EQ(gSegmentPlaceAlong, Segment_PlaceAlong);
    ChainSegment second{nullptr, Boundary(-1, 4), Boundary(1, 4), 4.0f};
    ChainSegment first{&second, Boundary(-1, 0), Boundary(1, 0), 4.0f};
    // Placing must undo the projection. For x = 0.6 the distances are 1.6 and -0.4, so across is
    // 0.8, and -1 + 0.8 x 2 gives 0.6 again. In the third case 0.125 of the second segment puts z
    // at 4 + 0.5.
    const struct {
        float point[3];
        float offset;
        ChainSegment* reached;
        float position[3];
    } cases[] = {
        {{-0.5f, 0, 1}, 0.0f, &first, {-0.5f, 0, 1}},
        {{0.6f, 0, 3}, 0.0f, &first, {0.6f, 0, 3}},
        {{-0.5f, 0, 1}, 3.5f, &second, {-0.5f, 0, 4.5f}}, // moved on along the chain
    };
    for (const auto& c : cases) {
        SegmentPlacement out{};
        ASSERT_EQ(SegmentChain_Place(&first, &out, c.point, c.offset, 0.0f, 0), c.reached);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out.position[i], c.position[i], 1e-5f) << i;
    }
    // A wider segment: the lateral fraction spans its own width.
    ChainSegment wide{nullptr, ChainBoundary{{-2, 0, 0}, {1, 0, 0}, {0, 0, 1}, 4.0f, 4.0f},
                           ChainBoundary{{2, 0, 0}, {1, 0, 0}, {0, 0, 1}, 4.0f, 4.0f}, 4.0f};
    SegmentPlacement out{};
    // x is -2 + 0.75 x 4 = 1 and z is 0.5 x 4 = 2.
    Segment_PlaceAlong(&wide, &out, 0.5f, 0.75f);
    EXPECT_FLOAT_EQ(out.position[0], 1.0f);
    EXPECT_FLOAT_EQ(out.position[2], 2.0f);
    EXPECT_FLOAT_EQ(out.lateral, 0.75f);
    Segment_PlaceAlong(nullptr, &out, 0.5f, 0.5f); // nothing without a segment
    EXPECT_FLOAT_EQ(out.position[0], 1.0f);
}

// A horizontal floor at its height: hit when the probe's segment spans it.
void FloorTest(const CollisionItem* item, RayTestState* state)
{
    const float h = *static_cast<const float*>(item->data);
    // Sets hit but does not clear it, so a hit survives the items tested after it.
    if (state->start[1] >= h && state->end[1] <= h)
        state->hit = 1;
}

TEST(GroundProbe, TestsTheOwnersItemsOverTheWidenedDownwardRay)
{
    // The probe runs from y = 0.1 down to y = -2.1. high and low each lie inside a 0.1 margin, and
    // deep lies just below the lower one.
    float low = -2.05f, high = 0.05f, deep = -2.15f;
    CollisionItem c{nullptr, 7, FloorTest, &deep};
    CollisionItem b{&c, 3, FloorTest, &high};
    CollisionItem a{&b, 7, FloorTest, &low};
    CollisionItem highOnly{nullptr, 3, FloorTest, &high};
    CollisionOwner all{&a}, deepOnly{&c}, aboveStart{&highOnly};
    // The end's x and z differ from the start's to show that only its height is used.
    const float start[3] = {1, 0, 2}, end[3] = {5, -2, 9};
    // Filter 7 hits through low, filter 3 through high, and 9 matches no item. In the last case
    // the only item belongs to owner 7, so it is not tested at all.
    const struct {
        const CollisionOwner* owner;
        int32_t filter;
        int32_t hit;
    } cases[] = {
        {&all, -1, 1}, {&all, 7, 1}, {&all, 3, 1}, {&all, 9, 0},
        {&deepOnly, -1, 0},  // 0.15 below the end point: out of reach
        {&aboveStart, -1, 1}, // 0.05 above the start point: within the margin
        {&deepOnly, 3, 0},
    };
    for (const auto& t : cases)
        EXPECT_EQ(GroundProbe(t.owner, start, end, t.filter), t.hit) << t.filter;
    // This is the state the last case left: the ray is set up even when the filter lets no item
    // through.
    EXPECT_EQ(gRayTestState.axis, 1); // vertical at the start point, whatever the end's x and z
    EXPECT_EQ(gRayTestState.sign, -1);
    EXPECT_FLOAT_EQ(gRayTestState.start[0], 1.0f);
    EXPECT_FLOAT_EQ(gRayTestState.end[2], 2.0f);
    EXPECT_FLOAT_EQ(gRayTestState.start[1], 0.1f);
    EXPECT_FLOAT_EQ(gRayTestState.end[1], -2.1f);
    EXPECT_EQ(GroundProbe(nullptr, start, end, -1), 0);
}

} // namespace
