/*
 * Checks that member order, count and leader stay in step as creatures join groups and move
 * between them. The fixture supplies two groups and three creatures with AI records, and Members
 * turns a group's linked list into a vector so that one comparison covers both contents and order.
 */
#include "gameapi/ai/AIGroup.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<AICreature*> Members(const AIGroup& g)
{
    std::vector<AICreature*> out;
    for (AIGroupMember* n = g.first; n; n = n->next)
        out.push_back(n->creature);
    return out;
}

struct Groups : ::testing::Test {
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
            who[i].ai = &ai[i];
    }
    void TearDown() override
    {
        // A creature in no group is passed over, so a test may end with any membership.
        for (AICreature& c : who)
            AIGroup_RemoveMember(&c);
    }
    // The braces zero everything: groups start without members or leader, creatures without a
    // group.
    AIGroup red{}, blue{};
    AICreatureAI ai[3]{};
    AICreature who[3]{};
    AICreature* a = &who[0];
    AICreature* b = &who[1];
    AICreature* c = &who[2];
};

TEST_F(Groups, FirstMemberLeadsAndLaterOnesDoNot)
{
    AIGroup_AddMember(&red, a);
    EXPECT_EQ(red.leader, a);
    AIGroup_AddMember(&red, b);
    AIGroup_AddMember(&red, c);
    EXPECT_EQ(red.leader, a);
    EXPECT_EQ(Members(red), (std::vector<AICreature*>{a, b, c}));
    EXPECT_EQ(red.count, 3);
    EXPECT_EQ(b->ai->group, &red);
}

TEST_F(Groups, AddingToItsOwnGroupChangesNothing)
{
    AIGroup_AddMember(&red, a);
    AIGroup_AddMember(&red, b);
    // If this were a removal followed by an append, the list would read b, a and b would lead.
    AIGroup_AddMember(&red, a);
    AIGroup_AddMember(&red, b);
    EXPECT_EQ(Members(red), (std::vector<AICreature*>{a, b}));
    EXPECT_EQ(red.leader, a);
}

TEST_F(Groups, MovingMembersKeepsEveryListTrue)
{
    AIGroup_AddMember(&red, a);
    AIGroup_AddMember(&red, b);
    AIGroup_AddMember(&blue, c);

    // The leader of a two-member group leaves: the other one leads.
    AIGroup_AddMember(&blue, a);
    EXPECT_EQ(Members(red), (std::vector<AICreature*>{b}));
    EXPECT_EQ(red.leader, b);
    EXPECT_EQ(Members(blue), (std::vector<AICreature*>{c, a}));
    EXPECT_EQ(blue.leader, c);
    EXPECT_EQ(a->ai->group, &blue);

    // The last member leaves: the empty group has no leader.
    AIGroup_AddMember(&blue, b);
    EXPECT_EQ(red.count, 0);
    EXPECT_EQ(red.first, nullptr);
    EXPECT_EQ(red.leader, nullptr);
    EXPECT_EQ(blue.count, 3);

    // A member that is not the leader leaving keeps the leader.
    AIGroup_AddMember(&red, a);
    EXPECT_EQ(blue.leader, c);
    EXPECT_EQ(red.leader, a);
    EXPECT_EQ(Members(blue), (std::vector<AICreature*>{c, b}));
}

TEST_F(Groups, CreatureWithoutAIRecordIsLeftOut)
{
    // SetUp links records only to the creatures in who, so this one's ai pointer stays null.
    AICreature loose{};
    AIGroup_AddMember(&red, &loose);
    EXPECT_EQ(red.count, 0);
    AIGroup_AddMember(nullptr, a);
    EXPECT_EQ(a->ai->group, nullptr);
}

} // namespace
