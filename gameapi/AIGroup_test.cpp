/*
 * Checks the group functions through a fixture of two groups and three members, comparing list
 * order, member count, leader and the members' group pointers after each change. The cases cover
 * joining, joining again and moving between groups.
 */
#include "gameapi/AIGroup.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<AIGroupMember*> Members(const AIGroup& g)
{
    std::vector<AIGroupMember*> out;
    for (CMListNode* n = g.members.first; n; n = n->next)
        out.push_back(static_cast<AIGroupMember*>(n->item));
    return out;
}

struct Groups : ::testing::Test {
    void TearDown() override
    {
        // Fixture fields are destroyed in reverse order, the members before the groups, so the
        // lists are emptied while everything they point to still exists.
        for (AIGroupMember* m : {&a, &b, &c})
            AIGroup_RemoveMember(m);
    }
    AIGroup red, blue;
    AIGroupMember a, b, c;
};

TEST_F(Groups, FirstMemberLeadsAndLaterOnesDoNot)
{
    AIGroup_AddMember(&red, &a);
    EXPECT_EQ(red.leader, &a);
    AIGroup_AddMember(&red, &b);
    AIGroup_AddMember(&red, &c);
    EXPECT_EQ(red.leader, &a);
    EXPECT_EQ(Members(red), (std::vector<AIGroupMember*>{&a, &b, &c}));
    EXPECT_EQ(red.members.count, 3u);
    EXPECT_EQ(b.group, &red);
}

TEST_F(Groups, AddingToItsOwnGroupChangesNothing)
{
    AIGroup_AddMember(&red, &a);
    AIGroup_AddMember(&red, &b);
    // If this call removed and appended again, the order would become b, a and the lead would pass
    // to b.
    AIGroup_AddMember(&red, &a);
    AIGroup_AddMember(&red, &b);
    EXPECT_EQ(Members(red), (std::vector<AIGroupMember*>{&a, &b}));
    EXPECT_EQ(red.leader, &a);
}

TEST_F(Groups, MovingMembersKeepsEveryListTrue)
{
    AIGroup_AddMember(&red, &a);
    AIGroup_AddMember(&red, &b);
    AIGroup_AddMember(&blue, &c);

    // The leader of a two-member group leaves: the other one leads.
    AIGroup_AddMember(&blue, &a);
    EXPECT_EQ(Members(red), (std::vector<AIGroupMember*>{&b}));
    EXPECT_EQ(red.leader, &b);
    EXPECT_EQ(Members(blue), (std::vector<AIGroupMember*>{&c, &a}));
    EXPECT_EQ(blue.leader, &c);
    EXPECT_EQ(a.group, &blue);

    // The last member leaves: the empty group has no leader.
    AIGroup_AddMember(&blue, &b);
    // Moving b empties red, so its list has no first node to take a leader from.
    EXPECT_EQ(red.members.count, 0u);
    EXPECT_EQ(red.leader, nullptr);
    EXPECT_EQ(blue.members.count, 3u);

    // A non-leader leaving keeps the leader.
    AIGroup_AddMember(&red, &a);
    EXPECT_EQ(blue.leader, &c);
    EXPECT_EQ(red.leader, &a);
}

} // namespace
