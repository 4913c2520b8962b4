#include "game/characters/CharPlatforms.h"

#include "game/characters/CharacterTestSupport_test.h"
#include "game/hud/GameTimers.h"
#include "physics/Entity.h"
#include "ry2api/ry3d/MemorySceneTestSupport_test.h"
#include "ry2api/ry3d/ryspecialbound.h"
#include "ry2api/rycore/rystring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using chartest::CharacterLevelTest;

// A level scene in memory with three specials: "raft" (instance 10) and
// "cart" (instance 11) with a body each, "ghost" (instance 12) with none; the
// scene keeps bounds per instance, so a moved special is marked.
struct PlatformScene {
    PlatformScene()
    {
        for (size_t i = 0; i < memory.specials.size(); ++i)
            memory.specials[i].instance = int32_t(10 + i);
        data.flags = RY_SCENE_INSTANCE_BOUNDS;
        data.bounds = bounds;
        data.boundCount = 13;
        memory.scene.instanceData = &data;
    }
    ry::test::MemoryScene memory{{"raft", "cart", "ghost"}};
    RyInstanceBound bounds[13] = {};
    RySceneInstanceData data{};
};

class CharPlatformsTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gGameTimers.play.time);
        gGameTimers.play.time = 5.0f;
    }

    CharPlatformTable* Load(const std::string& text)
    {
        cursor = arena;
        return CharPlatforms_Load(Scene(), text.data(), text.size(), &cursor, arena + sizeof arena);
    }
    RyGScene* Scene() { return &scene.memory.scene; }
    // The scene's special by its index (raft 0, cart 1, ghost 2).
    RySpecial& Special(int32_t i) { return scene.memory.specials[size_t(i)]; }
    int32_t Index(const RyHSpecial& h) const { return int32_t(h.special - scene.memory.specials.data()); }
    bool Visible(int32_t i)
    {
        const RyHSpecial h{Scene(), &Special(i)};
        return RySpecialIsVisible(&h) != 0;
    }
    bool Moved(int32_t i) { return (Special(i).flags & RY_SPECIAL_MOVED) != 0; }
    // The special's matrix: its translation row.
    float At(int32_t i, int32_t k) { return Special(i).matrix.m[3][k]; }

    CharacterInstance* Of(int16_t type, float x)
    {
        CharacterInstance* c = Take();
        c->typeId = type;
        c->entry = &entries[type];
        c->blockerBody = Body(); // stale from an earlier level
        c->model[12] = x;
        c->model[13] = 2.0f;
        return c;
    }

    // A body of its own, in no world: the table only tells bodies apart.
    Entity* Body()
    {
        RigidBody* b = kinetest::MakeBoxBody(KineVec(0.5f, 0.5f, 0.5f, 0), KineIdentityAt(0, 0, 0), 0.0f);
        owned.push_back(b);
        return b;
    }
    PlatformScene scene;
    alignas(8) uint8_t arena[512] = {};
    uint8_t* cursor = nullptr;
};

TEST_F(CharPlatformsTest, OnlyLinesNamingAKnownCharacterAndSpecialTakeEntries)
{
    CharPlatformTable* t = Load("; the level's platforms\n"
                                "char_platform type1 raft\n"
                                "char_platform nobody raft\n"
                                "char_platform type1 nothing\n"
                                "char_platform type1\n"
                                "other_word type1 raft\n"
                                "CHAR_PLATFORM type1 cart\n");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->count, 2);
    EXPECT_EQ(t->entries[0].type, 1);
    EXPECT_EQ(Index(t->entries[0].special), 0);
    EXPECT_EQ(Index(t->entries[1].special), 1);
    EXPECT_EQ(t->entries[1].body, nullptr);
    EXPECT_EQ(cursor, reinterpret_cast<uint8_t*>(t) + sizeof(CharPlatformTable) + 2 * sizeof(CharPlatform));

    // The text's own length bounds the reading: a line past it is not read.
    const std::string text = "char_platform type1 raft\nchar_platform type1 cart\n";
    cursor = arena;
    t = CharPlatforms_Load(Scene(), text.data(), 25, &cursor, arena + sizeof arena);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->count, 1);

    // An arena with room for one entry keeps one.
    cursor = arena;
    t = CharPlatforms_Load(Scene(), text.data(), text.size(), &cursor,
                           arena + sizeof(CharPlatformTable) + sizeof(CharPlatform) + 4);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->count, 1);
}

TEST_F(CharPlatformsTest, WithoutPlatformLinesThereIsNoTableAndBindStillClearsBlockers)
{
    CharacterInstance* a = Of(1, 0.0f);
    EXPECT_EQ(Load("level_word 3\n\n"), nullptr);
    EXPECT_EQ(cursor, arena);
    CharPlatforms_Bind(nullptr);
    EXPECT_EQ(a->blockerBody, nullptr);
    CharPlatforms_Update(nullptr);
    EXPECT_EQ(CharPlatforms_FindByBody(nullptr, Body()), nullptr);
}

TEST_F(CharPlatformsTest, BindHidesEveryPlatformAndGivesNoCarrierABody)
{
    CharacterInstance* c = Of(1, 3.0f);
    CharPlatformTable* t = Load("char_platform type1 raft\nchar_platform type2 ghost\n");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->count, 2);
    for (int32_t i = 0; i < 2; ++i) {
        Special(Index(t->entries[i].special)).flags |= RY_SPECIAL_VISIBLE;
        t->entries[i].body = Body(); // stale from an earlier binding
    }
    CharPlatforms_Bind(t);
    EXPECT_EQ(c->blockerBody, nullptr) << "no level object gives these specials a physics body";
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(t->entries[i].body, nullptr);
        EXPECT_EQ(t->entries[i].character, nullptr);
        EXPECT_FALSE(Visible(Index(t->entries[i].special))) << i;
    }
    CharPlatforms_Update(t);
    EXPECT_FALSE(Visible(0)) << "a platform without a body is never taken up by a free character";
    EXPECT_EQ(CharPlatforms_FindByBody(t, nullptr), nullptr);
}

// A bound table, as a level with bodies for its specials holds it: the carrier is found by its blocker body.
struct BoundPlatforms {
    CharPlatformTable* table;
    void Bind(int32_t entry, CharacterInstance* carrier, Entity* body)
    {
        table->entries[entry].body = body;
        table->entries[entry].character = carrier;
        if (carrier)
            carrier->blockerBody = body;
    }
};

TEST_F(CharPlatformsTest, BoundPlatformsFollowTheirCarriersAndHideWithoutOne)
{
    CharacterInstance* first = Of(1, 3.0f);
    CharacterInstance* second = Of(1, 8.0f);
    CharPlatformTable* t = Load("char_platform type1 raft\nchar_platform type1 cart\nchar_platform type2 ghost\n");
    ASSERT_NE(t, nullptr);
    BoundPlatforms bound{t};
    Entity* raft = Body();
    Entity* cart = Body();
    bound.Bind(0, first, raft);
    bound.Bind(1, nullptr, cart); // its carrier has gone to another platform
    second->blockerBody = nullptr;
    EXPECT_EQ(CharPlatforms_FindByBody(t, raft), first);
    EXPECT_EQ(CharPlatforms_FindByBody(t, cart), nullptr);
    for (int32_t i = 0; i < 3; ++i)
        Special(i).flags |= RY_SPECIAL_VISIBLE; // shown by the scene: the table hides what it does not carry
    CharPlatforms_Update(t);
    EXPECT_TRUE(Visible(0));
    EXPECT_FALSE(Visible(1)); // no carrier with its body: hidden
    EXPECT_FALSE(Visible(2)); // no body: hidden, never on a free character
    EXPECT_EQ(At(0, 0), 3.0f); // the carrier's model, no locator
    EXPECT_EQ(At(0, 1), 2.0f);
    EXPECT_TRUE(Moved(0));
    EXPECT_FLOAT_EQ(scene.bounds[10].centre[0], 3.0f) << "the raft's bound moved with it";
    EXPECT_FALSE(Moved(1));

    // The second carrier takes the cart up by its blocker body alone.
    second->blockerBody = cart;
    CharPlatforms_Update(t);
    EXPECT_TRUE(Visible(1));
    EXPECT_EQ(At(1, 0), 8.0f);
    // A carrier no longer active hides its platform.
    second->stateFlags &= ~kCharActive;
    CharPlatforms_Update(t);
    EXPECT_FALSE(Visible(1));
}

TEST_F(CharPlatformsTest, APlatformRisesOntoItsCarriersLocatorInTheFirstHalfSecond)
{
    params[1].platformLocator = 5;
    GiveLocators(6);
    CharacterInstance* c = Of(1, 0.0f);
    c->typeBlock.flags3804 |= kCharLocatorsCached;
    c->typeBlock.locators[5][12] = 4.0f;
    c->typeBlock.locators[5][13] = 3.0f;
    CharPlatformTable* t = Load("char_platform type1 raft\n");
    ASSERT_NE(t, nullptr);
    BoundPlatforms{t}.Bind(0, c, Body());
    struct Case {
        float clock, y;
    } cases[] = {{0.0f, 2.0f}, {0.25f, 2.5f}, {0.5f, 3.0f}, {2.0f, 3.0f}};
    for (const Case& k : cases) {
        gGameTimers.play.time = k.clock; // the game clock
        CharPlatforms_Update(t);
        EXPECT_EQ(At(0, 0), 4.0f);
        EXPECT_FLOAT_EQ(At(0, 1), k.y) << k.clock;
    }
}

} // namespace
