#include "game/characters/AIGameHooks.h"
#include "game/characters/AISpawners.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharTypeStreaming.h"
#include "game/chartypes/CharTable.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/support/Extras.h"
#include "gameapi/charsys/CharInstance.h"
#include "gameapi/charsys/CharSysClasses.h"

using namespace chartest;

namespace {

class CharacterServicesDefaultsTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        gCharacterServices = CharacterServices_Defaults();
        record.definition = &definition;
        record.id = 0;
        gRecord = &record;
        gCharacterServices.findRecord = [](int32_t type) { return type == 0 ? gRecord : nullptr; };
    }
    static inline CharRecord* gRecord = nullptr;
    CharDefinition definition;
    CharRecord record;
};

bool Listed(const CharInst* inst)
{
    for (const CharInst* i = CharInst_First(); i; i = i->globalNext)
        if (i == inst)
            return true;
    return false;
}

// Setting a character up for its type gives it a character-system instance of
// the type's definition, owned by the character; a second set-up replaces it.
TEST_F(CharacterServicesDefaultsTest, SetUpCreatesAndReplacesTheCharacterSystemInstance)
{
    CharacterInstance* c = &pool->instances[0];
    const float at[3] = {1.0f, 0.0f, 2.0f};
    ASSERT_EQ(Character_SetUpForType(c, 0, 0, at), 1);
    CharInst* first = c->animation.instance;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->charDef, &definition);
    EXPECT_EQ(first->owner, c);
    EXPECT_EQ(definition.instanceCount, 1);
    EXPECT_TRUE(Listed(first));

    ASSERT_EQ(Character_SetUpForType(c, 0, 0, at), 1);
    ASSERT_NE(c->animation.instance, nullptr);
    EXPECT_EQ(definition.instanceCount, 1);
    EXPECT_TRUE(Listed(c->animation.instance));

    gCharacterServices.releaseCharInst(c->animation.instance);
    c->animation.instance = nullptr;
    EXPECT_EQ(definition.instanceCount, 0);
}

// The extras a character asks about by index answer from the game's list.
TEST_F(CharacterServicesDefaultsTest, ExtraByIndexReadsTheGameList)
{
    ExtrasState saved = gExtras;
    ExtraDefinition d{};
    ExtraRecord list[3] = {};
    list[0].definition = &d;
    list[1].definition = &d;
    list[1].on = 1;
    gExtras.list = list;
    gExtras.count = 2;
    EXPECT_EQ(gCharacterServices.extraIsOn(0), 0);
    EXPECT_EQ(gCharacterServices.extraIsOn(1), 1);
    EXPECT_EQ(gCharacterServices.extraIsOn(2), 0);
    EXPECT_EQ(gCharacterServices.extraIsOn(-1), 0);
    gExtras = saved;
}

// The AI asks for a type's definition: the one of the type's loaded record.
TEST_F(CharacterServicesDefaultsTest, TheAIFindsTheDefinitionOfALoadedType)
{
    EXPECT_EQ(AIGame_GetCharDefOfType(0), &definition);
    EXPECT_EQ(AIGame_GetCharDefOfType(1), nullptr) << "a listed type without a loaded record";
    EXPECT_EQ(AIGame_GetCharDefOfType(4), nullptr) << "past the list";
}

// Deactivating a character that controls another kills the controlled one.
TEST_F(CharacterServicesDefaultsTest, DeactivatingAControllerKillsWhatItControls)
{
    CharacterInstance* c = &pool->instances[0];
    CharacterInstance* ridden = &pool->instances[1];
    const float at[3] = {};
    ASSERT_EQ(Character_SetUpForType(c, 0, 0, at), 1);
    ASSERT_EQ(Character_SetUpForType(ridden, 0, 0, at), 1);
    ridden->hitPoints = 3;
    c->typeBlock.controller = ridden;
    Character_Deactivate(c);
    EXPECT_EQ(ridden->hitPoints, 0);
    for (CharacterInstance* k : {c, ridden}) {
        gCharacterServices.releaseCharInst(k->animation.instance);
        k->animation.instance = nullptr;
    }
}

// A type that cannot be loaded on demand is flagged, so streaming passes it over.
TEST_F(CharacterServicesDefaultsTest, ATypeThatFailsToLoadIsFlagged)
{
    const CharTypeStreamServices saved = gCharTypeStreamServices;
    CharBits_Init();
    EXPECT_EQ(gCharTypeStreamServices.typeCount(), 4);
    EXPECT_EQ(gCharTypeStreamServices.isLoaded(0), 1);
    EXPECT_EQ(gCharTypeStreamServices.isLoaded(2), 0);
    EXPECT_EQ(CharTypes_LoadOnDemand(2, nullptr, 0, 0, nullptr), 0);
    EXPECT_EQ(CharFlags_Test(2), 1);
    EXPECT_EQ(CharFlags_Test(1), 0);
    CharBits_Init();
    gCharTypeStreamServices = saved;
}

} // namespace
