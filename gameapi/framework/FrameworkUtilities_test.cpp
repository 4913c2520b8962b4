// Formation slots, directions by index, typed nodes and typed values.
#include "gameapi/framework/FrameworkUtilities.h"

#include "gameapi/editor/EdRef.h"
#include "gameapi/editor/EdTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The translation sits in elements 12 to 14, so a point is moved by (10, 20, 30) without being
// turned.
const float kMoved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};

// The matrix only translates, so each expected position is the leader's (10, 20, 30) plus the
// local offset. Counts of 1 and 0 fall back to one member per row, and member 2 of a group of one
// is still placed, in the second row at -6.
TEST(GroupFormation, BlockRowsAndColumns)
{
    GroupFormation group{};
    group.kind = 0;
    group.sideSpacing = 2.0f;
    group.rowSpacing = 3.0f;
    int leader = 0;
    group.leader = &leader;
    group.matrix = [](void*) { return kMoved; };
    struct Case {
        int32_t count;
        int32_t member;
        float x, z;
    };
    // Five members: width 4 / 2 = 2, rows 0, 0, 1, 1, 2.
    for (const Case c : {Case{5, 1, -1.0f, -3.0f}, Case{5, 2, 1.0f, -3.0f}, Case{5, 3, -1.0f, -6.0f},
                         Case{5, 4, 1.0f, -6.0f}, Case{5, 5, -1.0f, -9.0f}, Case{1, 1, 0.0f, -3.0f},
                         Case{1, 2, 0.0f, -6.0f}, Case{0, 1, 0.0f, -3.0f}}) {
        group.memberCount = c.count;
        float p[3];
        float spacing = 0;
        int32_t mode = 0;
        // ASSERT stops here on failure, because p is not initialised and would be read below.
        ASSERT_EQ(GroupFormation_GetSlot(&group, c.member, p, &spacing, &mode), 1);
        EXPECT_FLOAT_EQ(p[0], 10.0f + c.x) << c.count << " " << c.member;
        EXPECT_FLOAT_EQ(p[1], 20.0f);
        EXPECT_FLOAT_EQ(p[2], 30.0f + c.z) << c.count << " " << c.member;
        EXPECT_FLOAT_EQ(spacing, 0.2f);
        EXPECT_EQ(mode, 3);
    }
}

// Each member is its own array of three floats, so the position callback only has to cast. The
// leader is also the first list node, which checks that it is not counted among the followers.
TEST(GroupFormation, LineFollowsThePreviousMember)
{
    static float positions[3][3] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    GroupFormationMember nodes[3] = {{&nodes[1], nullptr, positions[0]},
                                     {&nodes[2], &nodes[0], positions[1]},
                                     {nullptr, &nodes[1], positions[2]}};
    GroupFormation group{};
    group.kind = 1;
    group.memberCount = 3;
    group.firstMember = &nodes[0];
    group.leader = positions[0];
    group.rowSpacing = 4.0f;
    group.position = [](void* m) { return static_cast<const float*>(m); };
    float p[3] = {9, 9, 9};
    float spacing = 0;
    int32_t mode = -1;
    // Member 1 follows the leader itself, so it gets (1, 1, 1).
    ASSERT_EQ(GroupFormation_GetSlot(&group, 1, p, &spacing, &mode), 1);
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(spacing, 4.0f);
    EXPECT_EQ(mode, 0);
    ASSERT_EQ(GroupFormation_GetSlot(&group, 3, p, &spacing, &mode), 1);
    EXPECT_FLOAT_EQ(p[0], 3.0f); // the second member other than the leader
    p[0] = 9;
    // Member 4 would need a third member besides the leader, and the list has two. The 9 set just
    // before shows that a failed call leaves the position alone.
    EXPECT_EQ(GroupFormation_GetSlot(&group, 4, p, &spacing, &mode), 0);
    EXPECT_FLOAT_EQ(p[0], 9.0f);
}

// Checks that up ignores the matrix while an axis is turned by it, then cuts two nodes from one
// block and follows the cursor and the links.
TEST(FrameworkUtilities, DirectionsAndNodes)
{
    const float turn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // x to y
    float v[3] = {7, 7, 7};
    Direction_FromIndex(1, turn, v);
    EXPECT_FLOAT_EQ(v[1], 1.0f);
    Direction_FromIndex(4, turn, v); // (1, 0, 0) rotated
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    EXPECT_FLOAT_EQ(v[1], 1.0f);
    Direction_FromIndex(9, kIdentity, v);
    EXPECT_FLOAT_EQ(v[1], 1.0f); // unchanged

    alignas(16) uint8_t block[256];
    // A non-zero fill, so zeros found later must come from the allocation.
    std::memset(block, 0xEE, sizeof block);
    // Starting 4 bytes off the boundary forces padding: the first node lands at block + 16.
    uint8_t* cursor = block + 4;
    uintptr_t* head = nullptr;
    uintptr_t* first = TypedNode_Alloc(&head, nullptr, &cursor, 10);
    EXPECT_EQ(head, first);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    EXPECT_EQ(first[1], 10u);
    // The cursor stops right after the five words of kind 10, with no padding added until the next
    // node needs it.
    EXPECT_EQ(cursor, reinterpret_cast<uint8_t*>(first + 5));
    uintptr_t* second = TypedNode_Alloc(&head, first, &cursor, 8);
    // Both head and parent are passed, and the link goes into the parent's first word.
    EXPECT_EQ(first[0], reinterpret_cast<uintptr_t>(second));
    EXPECT_EQ(second[4], 0u);
    // Kind 99 has no size, so nothing is cut.
    EXPECT_EQ(TypedNode_Alloc(&head, nullptr, &cursor, 99), nullptr);
}

// The property has flag 0x20, and each request shows one path: no shared bit, conversion, plain
// copy and refusal.
TEST(FrameworkUtilities, TypedValuesConvert)
{
    ed::test::RegistryScope scope;
    struct Thing {
        int32_t values[2];
    } thing{{3, -4}};
    EdRef ref(scope.get(), "Int[]", "Values", 0, 2, 0x20);
    float out[2] = {};
    EXPECT_EQ(TypedValue_Get(&ref, &thing, out, 0x1, ED_TYPE_FLOAT, 0), 0); // no shared flag
    // 0x28 shares 0x20 and adds the conversion bit 8. Index 0 still converts both integers, which
    // is why out has two floats.
    EXPECT_EQ(TypedValue_Get(&ref, &thing, out, 0x28, ED_TYPE_FLOAT, 0), 1);
    EXPECT_FLOAT_EQ(out[0], 3.0f);
    EXPECT_FLOAT_EQ(out[1], -4.0f);
    int32_t raw = 0;
    // Without bit 8 just element 1 is copied, in the property's own type.
    EXPECT_EQ(TypedValue_Get(&ref, &thing, &raw, 0x20, ED_TYPE_INT, 1), 1);
    EXPECT_EQ(raw, -4);
    // 0x20 is shared here too, but 0x400 refuses the request.
    EXPECT_EQ(TypedValue_Get(&ref, &thing, &raw, 0x420, ED_TYPE_INT, 1), 0);
}

} // namespace

// The list holds pointers into the records, so the array stays in place while they are linked. The
// stray record covers the two ways to get -1: first an owner whose list lacks it, then no owner at
// all.
TEST(FrameworkUtilities, ListIndexOfARecordInItsOwnersList)
{
    CbListOwner owner{};
    RyListInit(&owner.list);
    CbListRecord records[3] = {};
    for (CbListRecord& r : records) {
        r.owner = &owner;
        RyListInsertBefore(&owner.list, &r.node, nullptr);
    }
    // Inserted each at the head: the last is first.
    EXPECT_EQ(Cb_ListIndex(&records[2]), 0);
    EXPECT_EQ(Cb_ListIndex(&records[0]), 2);
    CbListRecord stray{};
    stray.owner = &owner;
    EXPECT_EQ(Cb_ListIndex(&stray), -1);
    stray.owner = nullptr;
    EXPECT_EQ(Cb_ListIndex(&stray), -1);
    EXPECT_EQ(Cb_ListIndex(nullptr), -1);
}
