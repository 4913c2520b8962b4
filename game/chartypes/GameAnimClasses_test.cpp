/*
 * Drives the game's animation classes and triggers through a private class registry and a
 * hand-built character. The fixture registers the classes, installs footstep and impact callbacks
 * that append to one shared list, and ties a character to an instance. Tests then fire a trigger
 * type's handler on local data and read that list, or ask the condition test directly whether a
 * trigger may fire. Callbacks, trigger types and several lists are globals, so what a test points
 * at its own locals has to be put back before it ends.
 */
#include "game/chartypes/GameAnimClasses.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTypesTestSupport_test.h"
#include "game/app/GameIds.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/levels/Resources.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "gameapi/charsys/CharAnimAccessors.h"
#include "gameapi/charsys/CharAnimTriggers.h"
#include "gameapi/charsys/CharInstTestSupport_test.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "game/extras/Extras.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One record serves both callbacks: a footstep leaves position and radius zero, and an impact
// stores locator -2, which differs from the -1 of a footstep without a locator.
struct Call {
    int32_t locator;
    float position[3];
    float radius;
};
// Global because the callbacks are plain function pointers, so the lambdas that fill it cannot
// capture the fixture.
std::vector<Call> gCalls;

class GameAnimClassesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameAnimClasses_Register(registry.get());
        GameTriggers_SetFootstepCallback([](int32_t locator, CharacterInstance*, uint32_t) {
            gCalls.push_back({locator, {}, 0.0f});
        });
        GameTriggers_SetImpactCallback([](CharacterInstance*, const float p[4], float radius, uint8_t) {
            gCalls.push_back({-2, {p[0], p[1], p[2]}, radius});
        });
        // The list outlives each test, so calls left by the previous one are dropped here.
        gCalls.clear();
        // The character stands at x 4 while locator 3 has x 7 (element 12 of its matrix), so an
        // impact's x tells which of the two places was used.
        character.position[0] = 4.0f;
        character.position[2] = -2.0f;
        character.typeBlock.locators[3][12] = 7.0f;
        inst.owner = &character;
    }
    // Runs before the fixture's members are destroyed, so the registry still holds its classes
    // while their properties are deleted.
    void TearDown() override
    {
        GameTriggers_SetFootstepCallback(nullptr);
        GameTriggers_SetImpactCallback(nullptr);
        CharAnimTriggers_SetConditionTest(nullptr);
        CharAnimTriggers_DestroyAll();
        for (int32_t i = 0; i < registry.get()->classCount; ++i)
            ed::test::DeleteProperties(EdClassRegistry_GetClass(registry.get(), i));
    }
    // The cast is unchecked: T must be the type that the named class creates. An unknown name
    // records a failure and gives null, so callers assert before they read the object.
    template <class T>
    T* Make(const char* className)
    {
        EdClassRecord* r = EdClassRegistry_FindClass(registry.get(), className);
        EXPECT_NE(r, nullptr) << className;
        return r ? static_cast<T*>(r->helper->CreateObject(nullptr, 0, 0, 0, nullptr)) : nullptr;
    }
    // The class must be registered, as the lookup is not checked. Pass the name the object was
    // made with, so that the same helper destroys it.
    template <class T>
    void Destroy(const char* className, T* object)
    {
        EdClassRegistry_FindClass(registry.get(), className)->helper->DestroyObject(object, 0, 0, nullptr);
    }
    // Fires the type's handler for the data object.
    void Fire(const char* typeName, void* data)
    {
        // The lookup takes the trigger type's name, which need not be the data class's name. A
        // failed assertion leaves this helper but not the calling test.
        CharAnimTriggerType* type = CharAnimTriggerType_Find(typeName);
        ASSERT_NE(type, nullptr) << typeName;
        CharAnimTrigger trigger;
        trigger.type = type;
        trigger.triggerData.object = data;
        CharAnimTriggerCBData context;
        context.instance = &inst;
        context.trigger = &trigger;
        type->fire(&context);
        // The data belongs to the caller, so the trigger lets go of it before going out of scope.
        trigger.triggerData.object = nullptr;
    }

    // Declared first, so it is built before the registry and the character and destroyed after
    // them.
    charsys::test::CharWorld world; // the character system's globals
    ed::test::RegistryScope registry;
    CharacterInstance character;
    CharInst inst;
};

TEST_F(GameAnimClassesTest, RegistrationRunsInItsOrderAndObjectsTakeTheirDefaults)
{
    const int32_t definitionData = EdClassRegistry_FindClassIndex(registry.get(), "Character Definition Game Data");
    const int32_t animData = EdClassRegistry_FindClassIndex(registry.get(), "GAMEANIMDATA");
    const int32_t context = EdClassRegistry_FindClassIndex(registry.get(), "Kubo Animation Trigger Context Data");
    EXPECT_GE(definitionData, 0);
    // A higher index means a later registration, which is how the order of the three classes is
    // checked.
    EXPECT_GT(animData, definitionData);
    EXPECT_GT(context, animData);
    EXPECT_EQ(gCharSysGlobals->entryGameDataClass, EdClassRegistry_GetClass(registry.get(), animData));
    std::vector<std::string> types;
    // The list is walked from its head: five built-in types come first, then the game's three, in
    // registration order.
    for (CharAnimTriggerType* t = CharAnimTriggerType_First(); t; t = t->next)
        types.push_back(t->name);
    EXPECT_EQ(types, (std::vector<std::string>{"Trigger Layers", "SFX", "VFX", "Particle", "Trigger Attachment",
                                               "Foot Step", "Camera Shake", "Floor Impact"}));
    EXPECT_EQ(CharAnimTriggerType_Find("Foot Step")->contextClass, EdClassRegistry_GetClass(registry.get(), context));
    const int32_t classes = registry.get()->classCount;
    GameAnimClasses_Register(registry.get());
    EXPECT_EQ(registry.get()->classCount, classes) << "registered once";

    auto* anim = Make<GameAnimData>("GAMEANIMDATA");
    ASSERT_NE(anim, nullptr);
    // A default of 255 shows that the constructor's values arrive; memory that was merely zeroed
    // would fail here.
    EXPECT_EQ(anim->punchStreakLocator, 255);
    EXPECT_EQ(anim->flags, 0);
    EXPECT_EQ(anim->stopFrame, 0);
    EXPECT_EQ(anim->xSpeed, 0.0f);
    Destroy("GAMEANIMDATA", anim);
    // This data class and its trigger type "Foot Step" have different names, whereas "Floor
    // Impact" and "Camera Shake" each name both.
    auto* step = Make<KuboAnimTriggerFootStepData>("Foot Step Trigger Data");
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->flags, 7);
    EXPECT_EQ(step->base.locators, 0u);
    Destroy("Foot Step Trigger Data", step);
    auto* impact = Make<KuboAnimTriggerImpactData>("Floor Impact");
    ASSERT_NE(impact, nullptr);
    EXPECT_EQ(impact->radius, 1.0f);
    Destroy("Floor Impact", impact);
    auto* shake = Make<KuboAnimTriggerCameraShakeData>("Camera Shake");
    ASSERT_NE(shake, nullptr);
    EXPECT_EQ(shake->mul, 1.0f);
    EXPECT_EQ(shake->speed, 1.0f);
    EXPECT_EQ(shake->duration, 1.0f);
    Destroy("Camera Shake", shake);
}

TEST_F(GameAnimClassesTest, FootStepsAndFloorImpactsReachTheGamesCallbacks)
{
    KuboAnimTriggerFootStepData step;
    Fire("Foot Step", &step);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].locator, -1) << "an empty mask: once, with no locator";
    gCalls.clear();
    // Two bits give two calls, lowest locator first. Bit 40 would be lost if the mask were cut to
    // 32 bits.
    step.base.locators = (uint64_t{1} << 2) | (uint64_t{1} << 40);
    Fire("Foot Step", &step);
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[0].locator, 2);
    EXPECT_EQ(gCalls[1].locator, 40);

    gCalls.clear();
    KuboAnimTriggerImpactData impact;
    // Bit 20 leaves the impact without a usable locator, so one call still comes, at the
    // character's position.
    impact.base.locators = uint64_t{1} << 20; // no locator the impact reads
    impact.radius = 2.5f;
    Fire("Floor Impact", &impact);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].position[0], 4.0f) << "the character's own position";
    EXPECT_EQ(gCalls[0].position[2], -2.0f);
    EXPECT_EQ(gCalls[0].radius, 2.5f);
    gCalls.clear();
    // Bit 3 selects locators[3], whose x was set to 7 in SetUp.
    impact.base.locators = 1u << 3;
    Fire("Floor Impact", &impact);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].position[0], 7.0f) << "the locator's place";

    // Without callbacks or a character nothing happens.
    gCalls.clear();
    GameTriggers_SetImpactCallback(nullptr);
    Fire("Floor Impact", &impact);
    // The footstep callback is still installed, so this covers the missing character alone, as the
    // fire before it covered the missing callback.
    inst.owner = nullptr;
    Fire("Foot Step", &step);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(GameAnimClassesTest, ConditionsHoldTheTriggerBackForCharactersTheyDoNotFit)
{
    KuboAnimTriggerContextData data;
    // Holds the address of data, so changing data.flags below changes the conditions under test.
    const EdClassObjectValue conditions{
        EdClassRegistry_FindClass(registry.get(), "Kubo Animation Trigger Context Data"), &data, nullptr};
    // A row gives the conditions, the character's state and the expected answer. Player index -1
    // fails the player condition and 1 meets it; an onGround of 2 counts as on the ground; with no
    // flags even a non-player fires.
    struct Case {
        int32_t flags;
        int8_t player;
        uint8_t onGround, underWater, surface;
        int32_t fires;
    } cases[] = {
        {kTriggerPlayerOnly, -1, 0, 0, 0, 0}, {kTriggerPlayerOnly, 1, 0, 0, 0, 1},
        {kTriggerOnGround, 0, 0, 0, 0, 0},    {kTriggerOnGround, 0, 2, 0, 0, 1},
        {kTriggerUnderWater, 0, 0, 0, 0, 0},  {kTriggerUnderWater, 0, 0, 1, 0, 1},
        {kTriggerAboveWater, 0, 0, 1, 0, 0},  {kTriggerIntersectWater, 0, 0, 0, 1, 1},
        {0, -1, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        data.flags = c.flags;
        character.playerIndex = c.player;
        character.onGround = c.onGround;
        character.underWater = c.underWater;
        character.waterSurface = c.surface;
        EXPECT_EQ(KuboAnimTriggerContextData_Test(&conditions, &inst, nullptr, nullptr), c.fires) << c.flags;
    }
    // With no character the player condition cannot hold the trigger back, although a character
    // with index -1 was refused above.
    inst.owner = nullptr;
    data.flags = kTriggerPlayerOnly;
    EXPECT_EQ(KuboAnimTriggerContextData_Test(&conditions, &inst, nullptr, nullptr), 1) << "no character: fires";
}

TEST_F(GameAnimClassesTest, TheSoundVariantCharacterPlaysOnlyItsCurrentMiscSound)
{
    auto sound = ry::test::SampleTableOf({"hiss", "boom"}); // sample ids 0 and 1
    chartypes::test::LoaderScope loaderScope;
    ASSERT_NE(loaderScope.loader, nullptr);
    SFXResourceInfo boom("boom");
    CharTriggerSfxData sfx;
    ResourceLoader_Request(&sfx.sample, gResourceLoader, &boom, nullptr, 0);
    // The cases below compare slot values with this id, so the test stops if "boom" does not
    // resolve to 1.
    ASSERT_EQ(CharAnim_GetSoundId(&sfx, &inst), 1);

    KuboAnimTriggerContextData data;
    const EdClassObjectValue conditions{
        EdClassRegistry_FindClass(registry.get(), "Kubo Animation Trigger Context Data"), &data, nullptr};
    CharAnimTrigger trigger;
    trigger.type = gCharTriggerSFX;
    trigger.triggerData.object = &sfx;
    uint16_t sounds[24]; // the type's sound block
    // 0xFFFF marks an empty slot; zero would not do, because it is the id of "hiss".
    std::fill(std::begin(sounds), std::end(sounds), uint16_t(0xFFFF));
    CharacterParams params;
    params.sounds = sounds;
    CharListEntry entry;
    entry.params = &params;
    character.entry = &entry;
    character.typeId = 7;
    // The game's extras list: row 3 is the sound-variant extra.
    const ExtrasState savedExtras = gExtras;
    ExtraRecord rows[4];
    gExtras.list = rows;
    gExtras.count = 4;
    // An alias into the row that gExtras.list points at, so flipping it switches the extra seen by
    // the condition test.
    uint8_t& extraOn = rows[3].on;
    extraOn = 0;
    // Captures by reference, so each call sees the slots, extra and type as they stand then.
    const auto test = [&] { return KuboAnimTriggerContextData_Test(&conditions, &inst, nullptr, &trigger); };

    EXPECT_EQ(test(), 1) << "no sound-variant character set";
    gSoundVariantCharacter = 7;
    gSoundVariantExtra = 3;
    EXPECT_EQ(test(), 1) << "no misc sound yet";
    sounds[0] = 0;
    EXPECT_EQ(test(), 0) << "another sound than the first misc one";
    sounds[0] = 1;
    EXPECT_EQ(test(), 1);
    extraOn = 1; // the extra selects the second slot
    EXPECT_EQ(test(), 1) << "the second slot is empty";
    // Slot 0 still holds 1, the trigger's own sound, so a refusal here proves that the second slot
    // is the one compared.
    sounds[1] = 0;
    EXPECT_EQ(test(), 0);
    // Slot 1 still mismatches, so firing now comes from the trigger's type alone.
    trigger.type = nullptr;
    EXPECT_EQ(test(), 1) << "only sound triggers";
    trigger.type = gCharTriggerSFX;
    character.typeId = 8;
    EXPECT_EQ(test(), 1) << "only that character";

    // The globals must stop referring to this test's values: rows, entry and sfx are locals, while
    // the character belongs to the fixture.
    gSoundVariantCharacter = -1;
    gSoundVariantExtra = -1;
    gExtras = savedExtras;
    character.entry = nullptr;
    trigger.triggerData.object = nullptr;
    // Released while the loader scope and the sample table are still alive.
    ResourceRef_ReleaseAndClearEntry(&sfx.sample);
}

TEST_F(GameAnimClassesTest, ADefinitionBindsToTheListEntryOfItsName)
{
    CharListEntry list[2];
    std::strcpy(list[0].name, "dog");
    std::strcpy(list[1].name, "hero");
    CharListEntry* const savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    gCharList = list;
    gCharListCount = 2;
    CharDefGameData data;
    // The upper-case name matches "hero", so the comparison ignores case.
    CharDefGameData_Bind(&data, "HERO");
    EXPECT_EQ(data.entry, &list[1]);
    // data still holds the earlier match, so an unknown name has to overwrite it with null.
    CharDefGameData_Bind(&data, "nobody");
    EXPECT_EQ(data.entry, nullptr);
    // Restored before the local list goes out of scope.
    gCharList = savedList;
    gCharListCount = savedCount;
}

} // namespace
