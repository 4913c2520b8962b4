#include "game/characters/CharPlatforms.h"

#include "game/characters/CharacterTestSupport_test.h"
#include "ry2api/rycore/rystring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

using chartest::CharacterLevelTest;

// Two level specials, "raft" (instance 10) and "cart" (instance 11), with a
// body each; "ghost" (instance 12) has none.
struct FakeScene {
    float matrices[3][16] = {};
    std::map<int32_t, int> visible;
    int moved = 0;
    float clock = 5.0f;
};
FakeScene* gScene = nullptr;

// The fake's specials are numbered; the handle carries the number.
int32_t Index(const RyHSpecial* h) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(h->special)) - 1; }
RySpecial* Handle(int32_t i) { return reinterpret_cast<RySpecial*>(static_cast<uintptr_t>(i + 1)); }

class CharPlatformsTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gCharPlatformServices);
        gScene = &fake;
        CharPlatformServices& s = gCharPlatformServices;
        s.findSpecial = [](RyGScene*, RyHSpecial* h, const char* name) -> int {
            static const char* const kNames[] = {"raft", "cart", "ghost"};
            for (int32_t i = 0; i < 3; ++i)
                if (RyStrICmp(name, kNames[i]) == 0) {
                    h->special = Handle(i);
                    return 1;
                }
            return 0;
        };
        s.specialInstance = [](const RyHSpecial* h) -> int32_t { return 10 + Index(h); };
        s.bodyOfInstance = [](int32_t instance) -> int32_t { return instance < 12 ? instance + 100 : -1; };
        s.specialMatrix = [](const RyHSpecial* h) -> float* { return gScene->matrices[Index(h)]; };
        s.setVisible = [](const RyHSpecial* h, int on, int) { gScene->visible[Index(h)] = on; };
        s.markMoved = [](const RyHSpecial*) { ++gScene->moved; };
        s.clockElapsed = [] { return gScene->clock; };
    }
    void TearDown() override
    {
        gScene = nullptr;
        CharacterLevelTest::TearDown();
    }

    CharPlatformTable* Load(const std::string& text)
    {
        cursor = arena;
        return CharPlatforms_Load(reinterpret_cast<RyGScene*>(&fake), text.data(), text.size(), &cursor,
                                  arena + sizeof arena);
    }

    CharacterInstance* Of(int16_t type, float x)
    {
        CharacterInstance* c = Take();
        c->typeId = type;
        c->entry = &entries[type];
        c->blockerBody = 7; // stale from an earlier level
        c->model[12] = x;
        c->model[13] = 2.0f;
        return c;
    }

    FakeScene fake;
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
    EXPECT_EQ(Index(&t->entries[0].special), 0);
    EXPECT_EQ(Index(&t->entries[1].special), 1);
    EXPECT_EQ(t->entries[1].body, -1);
    EXPECT_EQ(cursor, reinterpret_cast<uint8_t*>(t) + sizeof(CharPlatformTable) + 2 * sizeof(CharPlatform));

    // The text's own length bounds the reading: a line past it is not read.
    const std::string text = "char_platform type1 raft\nchar_platform type1 cart\n";
    cursor = arena;
    t = CharPlatforms_Load(reinterpret_cast<RyGScene*>(&fake), text.data(), 25, &cursor, arena + sizeof arena);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->count, 1);

    // An arena with room for one entry keeps one.
    cursor = arena;
    t = CharPlatforms_Load(reinterpret_cast<RyGScene*>(&fake), text.data(), text.size(), &cursor,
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
    EXPECT_EQ(a->blockerBody, -1);
    CharPlatforms_Update(nullptr);
    EXPECT_EQ(CharPlatforms_FindByBody(nullptr, 100), nullptr);
}

TEST_F(CharPlatformsTest, EntriesOfOneTypeBindToDifferentCharacters)
{
    CharacterInstance* first = Of(1, 3.0f);
    CharPlatformTable* t = Load("char_platform type1 raft\nchar_platform type1 cart\nchar_platform type2 ghost\n");
    ASSERT_NE(t, nullptr);
    CharPlatforms_Bind(t);
    EXPECT_EQ(first->blockerBody, 110);
    EXPECT_EQ(CharPlatforms_FindByBody(t, 110), first);
    EXPECT_EQ(CharPlatforms_FindByBody(t, 111), nullptr); // only one character of the type
    CharPlatforms_Update(t);
    EXPECT_EQ(fake.visible[0], 1);
    EXPECT_EQ(fake.visible[1], 0); // unbound: hidden
    EXPECT_EQ(fake.visible[2], 0); // no body: hidden, never on a free character
    EXPECT_EQ(fake.matrices[0][12], 3.0f); // the carrier's model, no locator
    EXPECT_EQ(fake.matrices[0][13], 2.0f);
    EXPECT_EQ(fake.moved, 1);

    CharacterInstance* second = Of(1, 8.0f);
    CharPlatforms_Bind(t);
    EXPECT_EQ(first->blockerBody, 110);
    EXPECT_EQ(second->blockerBody, 111);
    EXPECT_EQ(CharPlatforms_FindByBody(t, 111), second);

    // A carrier no longer active hides its platform.
    second->stateFlags &= ~kCharActive;
    CharPlatforms_Update(t);
    EXPECT_EQ(fake.visible[1], 0);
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
    CharPlatforms_Bind(t);
    struct Case {
        float clock, y;
    } cases[] = {{0.0f, 2.0f}, {0.25f, 2.5f}, {0.5f, 3.0f}, {2.0f, 3.0f}};
    for (const Case& k : cases) {
        fake.clock = k.clock;
        CharPlatforms_Update(t);
        EXPECT_EQ(fake.matrices[0][12], 4.0f);
        EXPECT_FLOAT_EQ(fake.matrices[0][13], k.y) << k.clock;
    }
}

} // namespace
