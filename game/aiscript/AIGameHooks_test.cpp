/*
 * Checks the game's AI hooks both by direct calls and through the slots that AIGame_Register
 * fills. The tests share process-wide tables, character instances and player slots, so the fixture
 * hands the globals over to be kept before a test changes them. Registration is tested first
 * without a game object and then with one. After that come names and slots, script words, gizmo
 * arguments, live characters and default items, and at the end a small script is run through the
 * services that registration connects.
 */
#include "game/aiscript/AIGameHooks.h"

#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGamePlacement.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/aiscript/AISpawners.h"
#include "game/aiscript/GameAIObjectTestSupport_test.h"
#include "game/characters/LevelScripts.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/items/ItemTypes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelStart.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AISystem.h"
#include "gameapi/ai/AIScriptActions.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "ry2api/rycore/rylist.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Adds the AI globals to the character level fixture. Registration overwrites tables, hooks and
// services that outlive a test, so what one test installs must not reach the next.
class AIGameHooksTest : public chartest::CharacterLevelTest {
protected:
    void SetUp() override
    {
        // The base comes first here and last in TearDown, so its level is there for as long as
        // this class does its own work.
        CharacterLevelTest::SetUp();
        Keep(gAIHooks);
        Keep(gAIMode);
        Keep(gAILinkFlags);
        Keep(gAIActionTables);
        Keep(gAIConditionTables);
        Keep(gLevelCharacterList);
        Keep(gExtraCharacterList);
        Keep(gAIGameItemNameHook);
        Keep(gAIGameItemIndexHook);
        Keep(AIHook_FindCharacter);
        Keep(gAISpawnerServices);
        Keep(gAIGameMotion);
        Keep(gAIGamePlacement);
        Keep(gLevelScriptServices);
        Keep(PlayerFocus1);
        Keep(PlayerFocus2);
    }
    void TearDown() override
    {
        // These look-ups are set through functions and are not among the kept variables above, so
        // they are cleared by hand.
        AIGame_SetCharacterLookup(nullptr);
        AIGame_SetCharTypeLookups(nullptr, nullptr);
        // Taken by reference, since a copy of the pointer would leave the array itself unchanged.
        for (const char*& n : gExcludedTypeNames)
            n = nullptr;
        CharacterLevelTest::TearDown();
    }
};

// Must drop the type in the same way as the registration does, so that the pointers can be
// compared with the slots.
template <class F>
AIHookFn H(F* f)
{
    return reinterpret_cast<AIHookFn>(f);
}

TEST_F(AIGameHooksTest, RegistrationInstallsTablesHooksAndSettings)
{
    {
        IKuboGame* const kept = gKuboGame;
        // Without a game object the hooks go in but the answer is 0. The pointer is put back right
        // after, before the second registration.
        gKuboGame = nullptr;
        EXPECT_EQ(AIGame_Register(), 0) << "no game object, no AI interface to register the navigation";
        gKuboGame = kept;
    }
    // Empties the script tables that the first registration filled, so the count of 2 below comes
    // from the second one alone.
    AIScript_ResetTables();
    // A flag planted before the registration. It must be gone afterwards, which shows that the
    // link flags are reset and not just added to.
    AINavLinkFlags_Register("Old", "Old", 0x4000);
    // Has to be in place before the call: it provides the game object whose AI interface makes the
    // answer 1.
    DefaultGameAIScope game;
    EXPECT_EQ(AIGame_Register(), 1);

    ASSERT_EQ(gAIActionTables.count, 2);
    // The game's own table comes second among the action tables and last among the condition
    // tables.
    EXPECT_EQ(gAIActionTables.tables[1], AIGame_ActionTable);
    EXPECT_EQ(gAIConditionTables.tables[gAIConditionTables.count - 1], AIGame_ConditionTable);
    // The expected address is tied to row 31, so a row put in before PlaySfx in that table makes
    // this fail.
    EXPECT_EQ(GIZFLOW_FindAction("PlaySfx"), &AIGame_FlowBoxActionTable[31]);
    GIZFLOW_SetActionTable(nullptr);

    // Slots 4 to 7 matter most here: each has its own function, though the setters of 4 and 6 also
    // fill the slot after them.
    const struct {
        int32_t slot;
        AIHookFn fn;
    } expected[] = {
        {35, H(AIGame_GetCharacterHeight)}, {36, H(AIGame_IsCharacterBusy)}, {37, H(AIGame_TestStateBit20)},
        {38, H(AIGame_IsDeactivated)}, {39, H(AIGame_GetHeadPoint)}, {40, H(AIGame_GetGizmoOutputValue)},
        {41, H(AIGame_GetRiddenController)}, {17, H(AIGame_StopAction)}, {28, H(AIGame_IsUnmovable)},
        {29, H(AIGame_IsBit29Clear)}, {30, H(AIGame_ParseGizmoArgs)}, {31, H(AIGame_GetBuilderTerrain)},
        // Hook 14 wins the slot it shares with hook 13; hook 16 takes hook 15's second slot.
        {4, H(AIGame_FindLevelSlotByName)}, {5, H(AIGame_FindCharacterSlotByName)},
        {6, H(AIGame_GetSlotTypeName)}, {7, H(AIGame_GetSlotName)}, {8, H(AIGame_GetSlotTypeId)},
        {9, H(AIGame_FindTypeIdByName)}, {10, H(AIGame_GetTypeName)}, {12, H(AIGame_GetCharDefOfType)},
        {20, H(AIGame_GetMoveSpeed)}, {21, H(AIGame_GetTypeViewRange)}, {22, H(AIGame_GetTypeHearDistance)},
        {23, H(AIGame_GetTypeAwarenessTop)}, {24, H(AIGame_GetTypeAwarenessBottom)},
        {14, H(AIGame_ParseMoveMode)}, {15, H(AIGame_ReturnToStart)}, {16, H(AIGame_MoveCharacterTo)},
        {33, H(AIGame_ProjectToPlayerView)}, {32, H(AIGame_TeleportCharacter)}, {25, H(AIGame_GetLiveCharacter)},
        {45, H(AIGame_FindCharacterByName)}, {46, H(AIGame_BindSpawnerData)},
    };
    for (const auto& e : expected)
        EXPECT_EQ(gAIHooks.slots[e.slot], e.fn) << "slot " << e.slot;
    EXPECT_EQ(gAIGameItemNameHook, &AIGame_GetDefaultItemName);
    EXPECT_EQ(gAIGameItemIndexHook, &AIGame_FindDefaultItemIndex);
    EXPECT_FLOAT_EQ(gAIHooks.scale, 0.2f);
    EXPECT_EQ(gAIMode, 1);
    EXPECT_EQ(AINavLinkFlags_Find("Old"), 0u) << "the link flags start afresh";
    // The game's AI interface registered its own flags and the traversal's bits follow them.
    EXPECT_EQ(AINavLinkFlags_Find("Grapple"), 16u);
    EXPECT_EQ(AINavLinkFlags_Find("UseHatch"), 256u);
    EXPECT_EQ(gLinkFlagBits.hatch, 256u);
    EXPECT_EQ(gAIDoubleJumpBit, 2u);

    // The game's rows and the library's handlers now find characters by name.
    CharacterInstance* c = Take();
    // The name search passes over instances that are not marked in use, so without this the
    // look-ups below would find nothing.
    c->stateFlags |= kCharInUse;
    AISystem system{};
    EXPECT_EQ(GameHook_Call(&system, "type0"), c);
    ASSERT_NE(AIHook_FindCharacter, nullptr);
    // The library gets the address of the AI pointer inside the character, so the comparison is
    // between addresses and the pointer itself may be null.
    EXPECT_EQ(AIHook_FindCharacter(&system, "type0"), &c->ai.creature.ai);

    // The library's handlers call slots 14 and 45 in the hooks' own forms.
    uint8_t mode = 9;
    // The slot is cast back to the form the library calls it in, which shows that the hook's
    // arguments fit that form.
    EXPECT_EQ(reinterpret_cast<AIHookSpeedKeyword>(gAIHooks.slots[14])("walk", &mode), 1);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(reinterpret_cast<AIHookPlayerLookup>(gAIHooks.slots[45])(&system, "type0"), uintptr_t(c));
    EXPECT_EQ(AIPrepare_FindPlayer(&system, "type0"), uintptr_t(c));
}

TEST_F(AIGameHooksTest, NameToSlotHooks)
{
    // The end mark is stored as -1 in the signed field, the case that the cast in LevelCharCount
    // is there for.
    static const AIGameLevelCharEntry list[] = {{1, 0}, {2, 0}, {3, 0}, {int16_t(0xFFFF), 0}};
    static const AIGameExtraCharEntry extras[] = {{"Zed"}, {"Yan"}};
    gLevelCharacterList = list;
    gExtraCharacterList = {extras, 2};
    // Named in the opposite order to the level list, to show that slots follow the level list and
    // not this one.
    gExcludedTypeNames[0] = "type3";
    gExcludedTypeNames[1] = "type2";
    gExcludedTypeNames[2] = nullptr;

    // Both look-ups have the same form and must agree on "Everyone", on unknown names and on null.
    for (auto hook : {AIGame_FindLevelSlotByName, AIGame_FindCharacterSlotByName}) {
        EXPECT_EQ(hook("Everyone"), 64);
        EXPECT_EQ(hook("everyone"), 64);
        EXPECT_EQ(hook("nobody"), -1);
        EXPECT_EQ(hook(nullptr), -1);
    }
    // Found at index 1 of the level list, while the other look-up below numbers the same type 2.
    EXPECT_EQ(AIGame_FindLevelSlotByName("TYPE2"), 1);
    EXPECT_EQ(AIGame_FindCharacterSlotByName("yan"), 1);
    // Only excluded types count, after the extra list.
    EXPECT_EQ(AIGame_FindCharacterSlotByName("type2"), 2);
    // Two extras take slots 0 and 1, type2 has rank 0 and type3 rank 1, so type3 is 2 + 1 = 3.
    EXPECT_EQ(AIGame_FindCharacterSlotByName("type3"), 3);
    EXPECT_EQ(AIGame_FindCharacterSlotByName("type1"), -1);
    EXPECT_STREQ(AIGame_GetSlotName(0), "Zed");
    EXPECT_STREQ(AIGame_GetSlotName(3), "type3");
    // Two extras and two excluded types fill slots 0 to 3, so 4 is the first one without a name.
    EXPECT_EQ(AIGame_GetSlotName(4), nullptr);
    EXPECT_EQ(AIGame_GetSlotName(255), nullptr);
    EXPECT_STREQ(AIGame_GetSlotTypeName(0), "type1");
    EXPECT_EQ(AIGame_GetSlotTypeName(255), nullptr);
    EXPECT_EQ(AIGame_GetSlotTypeId(2), 3);
    EXPECT_EQ(AIGame_GetSlotTypeId(-1), -1);
    // Without a level list the slot look-ups find nothing, while the searches by type id below
    // still work, since they go by the full character list.
    gLevelCharacterList = nullptr;
    EXPECT_EQ(AIGame_GetSlotTypeId(0), -1);
    EXPECT_EQ(AIGame_FindLevelSlotByName("type1"), -1);

    EXPECT_EQ(AIGame_FindTypeIdByName("TYPE3"), 3);
    EXPECT_EQ(AIGame_FindTypeIdByName("none"), -1);
    EXPECT_STREQ(AIGame_GetTypeName(1), "type1");
    EXPECT_EQ(AIGame_GetTypeName(-1), nullptr);
    EXPECT_EQ(AIGame_GetTypeName(4), nullptr);
}

TEST_F(AIGameHooksTest, MoveModeWords)
{
    const struct {
        const char* text;
        int32_t result;
        uint8_t mode;
    } cases[] = {{"run", 1, 0}, {"RUN", 1, 0}, {"Walk", 1, 1}, {"tiptoe", 1, 2}, {"sprint", 0, 9}, {nullptr, 0, 9}};
    for (const auto& k : cases) {
        // Set to 9 anew for each word, so the rows that expect 9 show that a failed parse leaves
        // the output alone.
        uint8_t out = 9;
        EXPECT_EQ(AIGame_ParseMoveMode(k.text, &out), k.result) << (k.text ? k.text : "null");
        EXPECT_EQ(out, k.mode);
    }
}

// A gizmo whose outputs the test can set directly. The index goes straight into the array, so it
// must be 0 to 10, the range the argument parser keeps to.
class OutputGizmo : public GizmoBase {
public:
    uint32_t outputs[11] = {};
    uint32_t GetOutput(int32_t index, int32_t) override { return outputs[index]; }
};

TEST_F(AIGameHooksTest, TheGizmoOutputIsReadWhenTheConditionAsks)
{
    OutputGizmo gizmo;
    // The reference is made while output 3 is still 0. Reading 5 and later 9 through it proves
    // that it holds no copy of the value.
    AIGameGizmoOutput ref{&gizmo, 3};
    gizmo.outputs[3] = 5;
    EXPECT_EQ(AIGame_GetGizmoOutputValue(&ref), 5u);
    gizmo.outputs[3] = 9;
    EXPECT_EQ(AIGame_GetGizmoOutputValue(&ref), 9u);
    EXPECT_EQ(AIGame_GetGizmoOutputValue(nullptr), 0u);
}

} // namespace

namespace {

// The gizmo a script's condition names is the current level's gizmo of that name.
class AIGameGizmoArguments : public gizmo_test::GizmoFixture {};

TEST_F(AIGameGizmoArguments, GizmoArgumentsFindTheLevelsGizmoAndClampTheOutput)
{
    GizmoBase* door = Place(gizmo_test::kTypeA, "door");
    // A second gizmo, so that finding the door has to go by its name and not by being the only one
    // there.
    Place(gizmo_test::kTypeB, "gate");
    const struct {
        std::vector<const char*> words;
        bool found;
        int32_t output;
    } cases[] = {
        {{"gizmo=door", "gizmo_output=15"}, true, 10},
        {{"gizmo=door", "gizmo_output=-3"}, true, 0},
        {{"gizmo_output=4", "gizmo=door"}, true, 4},
        {{"gizmo=door", "gizmo_output="}, true, 0},
        {{"gizmo=door", "gizmo_output=2", "gizmo_active"}, true, 10},
        {{"gizmo=door", "gizmo_active", "gizmo_output=2"}, true, 2},
        {{"gizmo="}, false, 0},
        {{"gizmo=window"}, false, 0},
    };
    // The cases cover both ends of the clamp, either order of the words, an empty number, and the
    // last of two output words winning.
    for (const auto& k : cases) {
        std::vector<char*> words;
        // The cast just fits the hook's argument type; the parser does not write to the words.
        for (const char* w : k.words)
            words.push_back(const_cast<char*>(w));
        AIGameGizmoOutput* ref = AIGame_ParseGizmoArgs("Gizmo", words.data(), int32_t(words.size()));
        // Stops the test on a wrong result, so that the words that should find nothing do not
        // reach the checks on the reference.
        ASSERT_EQ(ref != nullptr, k.found) << k.words[0];
        if (ref) {
            EXPECT_EQ(ref->gizmo, door);
            EXPECT_EQ(ref->output, k.output) << k.words.back();
        }
    }
    char* words[] = {const_cast<char*>("gizmo=door")};
    EXPECT_EQ(AIGame_ParseGizmoArgs("Other", words, 1), nullptr);
    // The words are valid here, but a count of 0 means that none of them may be read.
    EXPECT_EQ(AIGame_ParseGizmoArgs("Gizmo", words, 0), nullptr);
}

} // namespace

namespace {

TEST_F(AIGameHooksTest, LiveCharactersAndDefaultItems)
{
    CharacterInstance* c = Take();
    c->stateFlags |= kCharStateMask;
    EXPECT_EQ(AIGame_GetLiveCharacter(c->index), c);
    // The count itself is the first index past the instances.
    EXPECT_EQ(AIGame_GetLiveCharacter(uint8_t(gCharacterCount)), nullptr);
    EXPECT_EQ(AIGame_GetLiveCharacter(200), nullptr);
    c->stateFlags |= 1u << 24; // dead without dead time
    EXPECT_EQ(AIGame_GetLiveCharacter(c->index), nullptr);
    // The character is still dead, but with dead time left the look-up gives it again.
    c->deadTime = 1.0f;
    EXPECT_EQ(AIGame_GetLiveCharacter(c->index), c);

    // Indexes into the level's item types, counted from 0 in the order of the text below: A0, A1
    // and A2 come before Sword.
    params[1].defaultItems[0] = 3;
    params[1].defaultItems[1] = 5;
    // The level's item types: the sword is type 3, the shield type 5.
    WorldInfo* const keptWorld = gCurrentWorld;
    WorldInfo level;
    gCurrentWorld = &level;
    const std::string types = "item_type A0\n obj a\n}\nitem_type A1\n obj a\n}\nitem_type A2\n obj a\n}\n"
                              "item_type Sword\n obj a\n}\nitem_type A4\n obj a\n}\nitem_type Shield\n obj a\n}\n";
    // The loader gets its memory from here through the cursor and the end. The region must outlive
    // the level's use of the table, so the level is cleared before the test ends.
    std::vector<uint8_t> region(1 << 16);
    uint8_t* cursor = region.data();
    uint8_t* end = region.data() + region.size();
    ItemTypeTable* table = ItemTypes_LoadMem("PlayerItemTypes.txt", reinterpret_cast<const uint8_t*>(types.data()),
                                             uint32_t(types.size()), &cursor, &end);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->count, 6);
    ItemTypes_AddContainer(&level, table);
    EXPECT_EQ(AIGame_FindDefaultItemIndex(1, "NONE"), -1);
    EXPECT_EQ(AIGame_FindDefaultItemIndex(1, "shield"), 1);
    // An unknown item gives 0, just as "Sword" would; "NONE" alone gives -1.
    EXPECT_EQ(AIGame_FindDefaultItemIndex(1, "Bow"), 0);
    // Type 9 has no parameters, so the name is not even compared.
    EXPECT_EQ(AIGame_FindDefaultItemIndex(9, "Sword"), 0);
    EXPECT_EQ(AIGame_FindDefaultItemIndex(1, nullptr), 0);
    EXPECT_STREQ(AIGame_GetDefaultItemName(1, -1), "NONE");
    EXPECT_STREQ(AIGame_GetDefaultItemName(1, 0), "Sword");
    EXPECT_EQ(AIGame_GetDefaultItemName(1, 3), nullptr);
    EXPECT_EQ(AIGame_GetDefaultItemName(-1, 0), nullptr);
    // Takes the table off the local level while the level and the region behind it both still
    // exist.
    ItemTypes_RemoveLevel(&level);
    gCurrentWorld = keptWorld;
}

TEST_F(AIGameHooksTest, CharactersByName)
{
    AISystem system{};
    CharacterInstance* a = Take();
    CharacterInstance* b = Take();
    CharacterInstance* p2 = Take();
    for (CharacterInstance* c : {a, b, p2})
        c->stateFlags |= kCharStateMask;
    // Gives b another type than a, so that "type2" can mean just one of the characters.
    b->entry = &entries[2];
    PlayerSlots[0] = a;
    // Slot 1 is left alone at first; p2 in slot 2 is there for the zero-based name "Player2".
    PlayerSlots[2] = p2;
    PlayerFocus1 = a;

    // An AI character answers to its spawner's name first, then to its type.
    a->sideFlags |= kCharAIControlled;
    a->ai.spawnerSlot = 4;
    // The level's creature spawners: the one in slot 4 is the guard's, the others have no name.
    AIManager manager;
    AILevelData data;
    data.world = &manager;
    system.levelData = &data;
    // Five spawners are needed because the slot is the place in this list: the guard's is the
    // fifth, at index 4.
    for (int32_t slot = 0; slot < 5; ++slot) {
        auto* spawner = new AIConvexCreature();
        if (slot == 4)
            std::snprintf(spawner->editorName, sizeof spawner->editorName, "%s", "Guard");
        manager.spawners.Append(spawner);
    }
    // Written in lower case although the spawner is "Guard", since names match without regard to
    // case.
    EXPECT_EQ(AIGame_FindCharacterByName(&system, "guard"), a);
    EXPECT_EQ(AIGame_FindCharacterByName(&system, "type2"), b);
    // Without an AI system only the player names are known.
    EXPECT_EQ(AIGame_FindCharacterByName(nullptr, "type2"), nullptr);

    // No spawner or type here has this name, so the search goes past the instances and answers
    // with the focus player.
    EXPECT_EQ(AIGame_FindCharacterByName(&system, "player"), a);
    // "player_2" skips slot 0's character while it is the first camera target.
    PlayerSlots[1] = b;
    EXPECT_EQ(AIGame_FindCharacterByName(nullptr, "player_2"), b);
    // With the focus on b, slot 0 is no longer the focus player, and "player_2" now means a.
    PlayerFocus1 = b;
    EXPECT_EQ(AIGame_FindCharacterByName(nullptr, "player_2"), a);
    EXPECT_EQ(AIGame_FindCharacterByName(nullptr, "Player2"), p2);
    EXPECT_EQ(AIGame_FindCharacterByName(nullptr, "player0"), a);
    EXPECT_EQ(AIGame_FindCharacterByName(nullptr, "Player5"), nullptr);
    EXPECT_EQ(AIGame_FindCharacterByName(nullptr, nullptr), nullptr);
}

TEST_F(AIGameHooksTest, NullCharactersAreNothing)
{
    // Left unset on purpose: with a null character the hooks return before they read or write it.
    float head[3];
    EXPECT_FLOAT_EQ(AIGame_GetCharacterHeight(nullptr), 0.0f);
    EXPECT_EQ(AIGame_IsCharacterBusy(nullptr), 0);
    EXPECT_EQ(AIGame_TestStateBit20(nullptr), 0);
    EXPECT_EQ(AIGame_IsDeactivated(nullptr), 0);
    EXPECT_EQ(AIGame_GetHeadPoint(nullptr, head), 0);
    EXPECT_EQ(AIGame_IsUnmovable(nullptr), 0);
    EXPECT_EQ(AIGame_IsBit29Clear(nullptr), 0);
    EXPECT_FLOAT_EQ(AIGame_GetMoveSpeed(nullptr), 0.0f);
    // The two move hooks answer 1 even for a null character, whereas the return to the start
    // answers 0.
    EXPECT_EQ(AIGame_MoveCharacterTo(nullptr, head), 1);
    EXPECT_EQ(AIGame_TeleportCharacter(nullptr, head), 1);
    EXPECT_EQ(AIGame_ReturnToStart(nullptr), 0);
    EXPECT_EQ(AIGame_GetBuilderTerrain(1.0f, 2.0f, nullptr), 4);
    EXPECT_FLOAT_EQ(AIGame_GetTypeViewRange(-1), 0.0f);
    EXPECT_EQ(AIGame_BindSpawnerData(nullptr, nullptr), nullptr);
}

} // namespace

// Registration points the game's tables at the AI system: a script's state
// change, the standing order and expressions.
TEST_F(AIGameHooksTest, RegistrationWiresTheScriptRunnerAndOrders)
{
    // The AI interface must exist before the registration, which would otherwise answer 0.
    DefaultGameAIScope game;
    ASSERT_EQ(AIGame_Register(), 1);

    char scriptName[] = "guard", base[] = "Base", go[] = "Go", speed[] = "Speed", inactive[] = "InActive";
    AIScript script{};
    script.name = scriptName;
    // The script holds the parameter's name and the instance its value, both at index 1; the
    // expression below brings the two together.
    script.params[1].name = speed;
    AIScriptState states[3] = {};
    states[0].name = base;
    states[1].name = go;
    states[2].name = inactive;
    // Links the three states in array order. They are locals, so the script can be used just
    // within this test.
    for (AIScriptState& st : states)
        RyLinkAppend(script.body.states.first, script.body.states.last, &st);
    script.startState = &states[0];

    CharacterInstance* c = Take();
    ASSERT_NE(c, nullptr);
    AIScriptInstance instance{};
    c->ai.creature.scriptInstance = &instance;
    // The instance is expected to take the script and begin in its start state, "Base".
    AIScript_Assign(nullptr, nullptr, &instance, nullptr, nullptr, nullptr, 0, &script, nullptr);
    ASSERT_EQ(instance.script, &script);
    EXPECT_EQ(instance.state, &states[0]);
    // No creature was passed to the assignment above, so the way back from the instance to its
    // creature is set by hand.
    instance.character = &c->ai.creature;

    // "go" finds the state "Go", so state names too match without regard to case.
    EXPECT_EQ(AIGame_CharacterGotoState(c, "go"), 1);
    EXPECT_EQ(instance.state, &states[1]);
    // A name that no state has gives 0 and must leave the instance in the state it was in.
    EXPECT_EQ(AIGame_CharacterGotoState(c, "Missing"), 0);
    EXPECT_EQ(instance.state, &states[1]);
    // The level start's player reset sends a character to "InActive" the same way.
    EXPECT_EQ(AIGame_CharacterGotoState(c, "InActive"), 1);
    EXPECT_EQ(instance.state, &states[2]);
    instance.state = &states[1];

    instance.params[1] = 4.0f;
    // Speed stands for the instance's value 4, so the result is 4 * 2 = 8.
    EXPECT_FLOAT_EQ(AIGame_Evaluate(&instance, "Speed*2"), 8.0f);
    EXPECT_FLOAT_EQ(AIGame_Evaluate(&instance, "3"), 3.0f);

    const float point[3] = {2.0f, 0.0f, 5.0f};
    // One order has to arrive in two places: the target and both numbers in the script instance,
    // and the point as the creature's goal.
    AIGame_MoveTo(&c->ai.creature, point, 1, 0.5f, 2.0f);
    EXPECT_FLOAT_EQ(instance.orderTarget[2], 5.0f);
    EXPECT_FLOAT_EQ(instance.orderA, 0.5f);
    EXPECT_FLOAT_EQ(instance.orderB, 2.0f);
    EXPECT_FLOAT_EQ(c->ai.creature.goalPoint[0], 2.0f);
    // The instance is a local of this test, while the character belongs to the fixture, so the
    // link is cut before the instance goes away.
    c->ai.creature.scriptInstance = nullptr;
}
