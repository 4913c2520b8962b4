// Flow-box commands on the level's cut-scene queue, a real magic target of a
// level gizmo system, real doors and characters of the real pool; the script
// rows on doors beside them.

#include "game/aiscript/AIGameFlowBoxActions.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AIGameTakeOvers.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/MagicTargetSetsTestSupport_test.h"
#include "game/specials/KuboSpecial.h"
#include "game/levels/GameWorld.h"
#include "gameapi/cutscene/SceneAnimInstance.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs the cut-scene, take-over, magic-target and door commands, and the script rows on doors,
// against real game objects, then checks what those objects or the globals hold. Plain tests save
// the globals they touch and put them back at the end, while the two fixtures do so around a level
// gizmo system with a single gizmo type. Commands that look for a gizmo need the flow, which
// carries the gizmo system; the others are given none. A true answer does not mean that the
// command had an effect, since refused commands pass here as well.
void Command(GIZFLOW* flow, const char* command, std::vector<std::string> words)
{
    EXPECT_TRUE(AIGameTest_RunFlowCommand(flow, command, std::move(words))) << command;
}

// Walks through the reasons for refusal in turn, with the queue growing from one step to the next,
// so the later counts depend on the earlier commands.
TEST(AIGameFlowBoxPlayCommands, PlayCutsceneQueuesOnlyWhatTheQueueTakes)
{
    WorldInfo* keptWorld = gCurrentWorld;
    const CutsceneState keptCutscenes = gCutscenes;
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i)
        names.push_back("Scene" + std::to_string(i));
    std::string once = "Once";
    // Ten plain scenes and the one played once, which is the last at index 10.
    std::vector<CutsceneDef> defs(11);
    std::vector<LevelCutscene> scenes(11);
    std::vector<LevelCutscene*> objects;
    for (size_t i = 0; i < defs.size(); ++i) {
        // The definitions point into the strings, so all the names are added before this loop; a
        // later push_back could move them.
        defs[i].name = i < names.size() ? names[i].data() : once.data();
        scenes[i].def = &defs[i];
        objects.push_back(&scenes[i]);
    }
    defs[10].flags = kCutsceneDefPlayOnce;
    LevelCutsceneSet set;
    set.objects = objects.data();
    set.count = static_cast<int32_t>(objects.size());
    WorldInfo world;
    world.cutscenes = &set;
    gCutscenes = CutsceneState{};

    gCurrentWorld = nullptr;
    Command(nullptr, "PlayCutscene", {"name=Scene0"});
    EXPECT_EQ(gCutscenes.queueCount, 0) << "no level";
    gCurrentWorld = &world;
    // Both spellings find the same scene, so the second command is a duplicate and the count stays
    // at 1.
    Command(nullptr, "PlayCutscene", {"name=scene0"});
    Command(nullptr, "PlayCutscene", {"name=Scene0"});
    EXPECT_EQ(gCutscenes.queueCount, 1) << "already queued";
    Command(nullptr, "PlayCutscene", {"name=Once"});
    Command(nullptr, "PlayCutscene", {"name=Credits"});
    Command(nullptr, "PlayCutscene", {});
    EXPECT_EQ(gCutscenes.queueCount, 1) << "played-once, unknown and unnamed cut-scenes are not queued";
    gCutscenes.current = &scenes[1];
    Command(nullptr, "PlayCutscene", {"name=Scene1"});
    EXPECT_EQ(gCutscenes.queueCount, 1) << "the current one";
    // Scene0 holds the first place, so Scene2 to Scene8 fill the other seven and Scene9 is the
    // ninth. That is why the last place, queue[7], holds Scene8.
    for (int i = 2; i < 10; ++i)
        Command(nullptr, "PlayCutscene", {"name=" + names[size_t(i)]});
    ASSERT_EQ(gCutscenes.queueCount, 8);
    EXPECT_EQ(gCutscenes.queue[7], &scenes[8]) << "the ninth is refused";

    // The queue and the current scene point at locals of this test, so the kept state has to be
    // back before they go.
    gCutscenes = keptCutscenes;
    gCurrentWorld = keptWorld;
}

// Stopping a scene clears the current one only if it is that scene, and the release then ends its
// animation and shows its hidden specials.
TEST(AIGameFlowBoxPlayCommands, StopCutsceneStopsItAndShowsWhatItHid)
{
    WorldInfo* keptWorld = gCurrentWorld;
    const CutsceneState keptCutscenes = gCutscenes;
    const CutsceneServices keptServices = gCutsceneServices;
    gCutsceneServices = CutsceneServices{};
    char introName[] = "Intro", outroName[] = "Outro";
    CutsceneDef introDef, outroDef;
    introDef.name = introName;
    outroDef.name = outroName;
    SceneAnimInstance introAnim{};
    introAnim.state = kSceneAnimAnimating;
    // The level special the playing cutscene hid.
    gizmo_test::NamedSpecial lamp;
    lamp.SetVisible(0);
    // The list holds untyped pointers, so the lamp is turned into a KuboSpecial pointer first. The
    // address of the derived object need not be the one a reader of the list expects.
    void* hidden[] = {static_cast<KuboSpecial*>(&lamp)};
    LevelCutscene intro, outro;
    intro.def = &introDef;
    intro.instance = &introAnim;
    intro.hiddenSpecials = hidden;
    intro.hiddenSpecialCount = 1;
    outro.def = &outroDef;
    LevelCutscene* objects[] = {&intro, &outro};
    LevelCutsceneSet set;
    set.objects = objects;
    set.count = 2;
    WorldInfo world;
    world.cutscenes = &set;
    gCurrentWorld = &world;
    gCutscenes = CutsceneState{};
    gCutscenes.current = &intro;

    // The first name is unknown. The second is a scene with no animation and nothing hidden, which
    // is released without touching the intro or its lamp.
    Command(nullptr, "StopCutscene", {"name=Credits"});
    Command(nullptr, "StopCutscene", {"name=Outro"});
    EXPECT_EQ(gCutscenes.current, &intro) << "another cut-scene stopped: the current one stays";
    EXPECT_EQ(lamp.object->IsVisible(), 0);
    Command(nullptr, "StopCutscene", {"name=intro"});
    EXPECT_EQ(gCutscenes.current, nullptr);
    EXPECT_FALSE(introAnim.state & kSceneAnimAnimating);
    EXPECT_EQ(lamp.object->IsVisible(), 1) << "what it hid shows again";

    gCutsceneServices = keptServices;
    gCutscenes = keptCutscenes;
    gCurrentWorld = keptWorld;
}

// The release needs the word "Disable", a name that is found and a character with a take-over
// link; each step leaves out one of these until the command that has them all.
TEST(AIGameFlowBoxPlayCommands, CanTakeOverReleasesOnlyWithDisable)
{
    // The release hands control back, which may seat a character in a player slot: put them back after.
    CharacterInstance* keptSlots[kMaxPlayers];
    std::memcpy(keptSlots, PlayerSlots, sizeof keptSlots);
    AIGameTestCharacterPool characters(true);
    CharacterPool* pool = characters.pool;
    CharacterInstance* bob = CharacterPool_Alloc(pool);
    bob->typeName = "Bob";
    bob->stateFlags = kCharInUse | kCharActive;
    CharacterInstance* sam = CharacterPool_Alloc(pool);
    sam->typeName = "Sam";
    sam->stateFlags = kCharInUse | kCharActive;
    gCharacterCount = sam->index + 1;
    // Bob has taken Sam over: their take-over links point at each other.
    bob->typeBlock.controller = sam;
    sam->typeBlock.controller = bob;
    // Both ends are checked, since a release that cleared only one would leave the other character
    // pointing at it.
    auto linked = [&] { return bob->typeBlock.controller == sam && sam->typeBlock.controller == bob; };

    // Neither word is "Disable", so the command returns before it even looks for Bob.
    Command(nullptr, "canTakeOver", {"name=Bob", "TRUE"});
    Command(nullptr, "canTakeOver", {"name=Bob", "FALSE"});
    EXPECT_TRUE(linked());
    Command(nullptr, "canTakeOver", {"name=Nobody", "Disable"});
    Command(nullptr, "canTakeOver", {"Disable"});
    EXPECT_TRUE(linked());
    Command(nullptr, "canTakeOver", {"name=Bob", "Disable"});
    EXPECT_EQ(bob->typeBlock.controller, nullptr) << "the take-over ended";
    EXPECT_EQ(sam->typeBlock.controller, nullptr);
    // Sam's link was cleared along with Bob's, so the command finds him but has nothing to
    // release.
    Command(nullptr, "canTakeOver", {"name=Sam", "Disable"});
    EXPECT_EQ(sam->typeBlock.controller, nullptr) << "Sam has taken over nobody";
    std::memcpy(PlayerSlots, keptSlots, sizeof keptSlots);
}

// The table ends with a row of nulls. Only the magic type is listed, so the level has no other
// gizmos.
constexpr GizmoTypeTableRow kMagicTypes[] = {{Magic_Register, nullptr}, {nullptr, nullptr}};

// The target's set is a real set over a level object of its own.
class AIGameFlowBoxPlayForce : public gizmo_test::GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kMagicTypes; }
    void SetUp() override
    {
        // Kept before the base set-up, because the type id is a global that registering the type
        // may change.
        keptId_ = GizmoMagic_TypeId;
        GizmoFixture::SetUp();
        anims = std::make_unique<gizmo_test::LevelAnimSets>(world);
        flow.gizmoSys = sys;
        target = static_cast<GizmoMagic*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, GizmoMagic_TypeId), &world, nullptr, 0, 0));
        std::strcpy(target->name, "boulder");
        gizmo_test::GiveMagicSet(target, gizmo_test::MakeMagicSet(world, *anims, {{"boulder_rock", 100}}));
        rock = GizmoMagic_ObjectSpecial(target->animSet, 0);
        // The set is put at its start before the pose is read, so startPose is the time that a
        // snap back must reach.
        GameAnimSet_Reset(target->animSet);
        startPose = rock->GetAnimTime();
        // The speed of play is the product of two values: 2.0 * 1.5 gives 3.0 forward, and 2.0 *
        // 0.5 gives 1.0 backward, seen as -1.0 on the rock.
        target->playSpeed = 2.0f;
        target->forwardSpeed = 1.5f;
        target->backwardSpeed = 0.5f;
    }
    void TearDown() override
    {
        GizmoFixture::TearDown(); // the target lets go of its set first
        anims.reset();
        GizmoMagic_TypeId = keptId_;
    }

    std::unique_ptr<gizmo_test::LevelAnimSets> anims;
    // The command finds the target by name through this flow's gizmo system.
    GIZFLOW flow;
    GizmoMagic* target = nullptr;
    KuboSpecial* rock = nullptr;
    float startPose = 0.0f; // the rock's time at the start of its animation
    int32_t keptId_ = -1;
};

// One target is driven through all the directions in turn, each step starting from the pose the
// last one left.
TEST_F(AIGameFlowBoxPlayForce, PlaysToEitherEndOrSnapsBackToTheStart)
{
    ASSERT_NE(rock, nullptr);
    Command(&flow, "PlayForce", {"Name=boulder"});
    EXPECT_FLOAT_EQ(rock->GetAnimSpeed(), 3.0f);
    EXPECT_TRUE(rock->IsAnimFlag24()) << "playing";
    // One frame moves the rock off its start; without it a snap back could not be told from doing
    // nothing.
    anims->Frame();
    const float moved = rock->GetAnimTime();
    EXPECT_GT(moved, startPose);
    // SNAP counts only together with BACKWARD, so this is a plain play to the end, which the rock
    // is already doing.
    Command(&flow, "PlayForce", {"Name=boulder", "FORWARD", "SNAP"}); // forward has no snap
    EXPECT_FLOAT_EQ(rock->GetAnimSpeed(), 3.0f);
    EXPECT_FLOAT_EQ(rock->GetAnimTime(), moved) << "still where it got to";
    Command(&flow, "PlayForce", {"Name=boulder", "BACKWARD"});
    EXPECT_FLOAT_EQ(rock->GetAnimSpeed(), -1.0f);
    EXPECT_TRUE(rock->IsAnimFlag24());

    // The rock is playing backward at this point, so the snap has to stop it as well as move it.
    Command(&flow, "PlayForce", {"Name=boulder", "BACKWARD", "SNAP"});
    EXPECT_FLOAT_EQ(rock->GetAnimTime(), startPose) << "at its start at once";
    EXPECT_FALSE(rock->IsAnimFlag24()) << "and not played back";
    // The second command has a direction but no name, and must not fall back on the only target
    // there is.
    Command(&flow, "PlayForce", {"Name=pebble"});
    Command(&flow, "PlayForce", {"BACKWARD"});
    EXPECT_FALSE(rock->IsAnimFlag24()) << "nothing named";
    EXPECT_FLOAT_EQ(rock->GetAnimTime(), startPose);

    anims->Frame();
    // The set must stand at its far end first, so that playing back to the start is a real
    // movement.
    GameAnimSet_JumpToEnd(target->animSet);
    ASSERT_EQ(GizmoMagic_SetState(target->animSet), kGameAnimAtEnd);
    // Or-ed in, so the target's other state bits stay as they are.
    target->magicState |= kMagicFlipped;
    Command(&flow, "PlayForce", {"Name=boulder"});
    EXPECT_FLOAT_EQ(rock->GetAnimSpeed(), -1.0f) << "a flipped target's end is its start";
    EXPECT_TRUE(rock->IsAnimFlag24());
}

constexpr GizmoTypeTableRow kDoorTypes[] = {{Door_Register, nullptr}, {nullptr, nullptr}};

// Doors are real, but the enter hook is replaced by one that only records the door and the
// character, so a test can see who was sent where.
class AIGameFlowBoxDoors : public gizmo_test::GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kDoorTypes; }
    void SetUp() override
    {
        keptId_ = GizmoDoor_TypeId;
        keptHooks_ = gGizmoDoor;
        gGizmoDoor = GizmoDoorHooks{};
        // The hook is assigned a lambda without captures, so it can reach the list only because
        // that is static.
        gGizmoDoor.enter = [](GizmoDoor* door, WorldInfo*, void* character) {
            gEntered.push_back({door, character});
        };
        // A static list outlives each test, so entries from the one before must be dropped.
        gEntered.clear();
        GizmoFixture::SetUp();
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        // The real hooks come back only after the doors are gone, so the recorder stays in place
        // throughout the base tear-down.
        gGizmoDoor = keptHooks_;
        GizmoDoor_TypeId = keptId_;
    }
    // The door is made by the manager of the level's gizmo system, where the commands look it up
    // by name.
    GizmoDoor* Door(const char* name)
    {
        auto* d = static_cast<GizmoDoor*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, GizmoDoor_TypeId), &world, nullptr, 0, 0));
        std::strcpy(d->name, name);
        d->level = -1; // leads nowhere: no level change in the test
        return d;
    }
    struct Entered {
        GizmoDoor* door;
        void* character;
    };
    static inline std::vector<Entered> gEntered;
    GIZFLOW flow;
    int32_t keptId_ = -1;
    GizmoDoorHooks keptHooks_{};
};

// The second command gives the door's name without "Name=", which must not be taken for one. The
// third finds "Front" by "front".
TEST_F(AIGameFlowBoxDoors, GoThroughDoorSendsThePlayersThroughTheNamedDoor)
{
    GizmoDoor* front = Door("Front");
    Door("Back");
    Command(&flow, "GoThroughDoor", {"Name=Cellar"});
    Command(&flow, "GoThroughDoor", {"Front"});
    EXPECT_TRUE(gEntered.empty()) << "no such door, or no name word";
    Command(&flow, "GoThroughDoor", {"Name=front"});
    ASSERT_EQ(gEntered.size(), 1u);
    EXPECT_EQ(gEntered[0].door, front);
    EXPECT_EQ(gEntered[0].character, nullptr) << "the players, not one character";
    EXPECT_EQ(front->wasUsed, 1);
}

// The last argument says whether this is the row's first call. Passing 0 proves that a row does
// its work on later calls too.
int32_t Row(const char* row, std::vector<std::string> words, int32_t first = 1)
{
    return AIGameTest_RunRow(row, std::move(words), nullptr, nullptr, first);
}

// Each change is checked on both doors or by the recorded door, so a row that hit the wrong one
// would show.
TEST_F(AIGameFlowBoxDoors, ScriptRowsSwitchMarkAndGoThroughByName)
{
    WorldInfo* keptWorld = gCurrentWorld;
    // The rows run without a flow, so they find their doors through the current level.
    gCurrentWorld = &world;
    GizmoDoor* front = Door("Front");
    GizmoDoor* back = Door("Back");
    Row("ActivateDoor", {"name=front", "FALSE"}, 0);
    EXPECT_FALSE(front->flags & kGizmoActive);
    // The other door is still active as it was made, so the row touched only the named one.
    EXPECT_TRUE(back->flags & kGizmoActive);
    Row("ActivateDoor", {"name=Front"}, 0);
    EXPECT_TRUE(front->flags & kGizmoActive) << "on every call";

    Row("DrawDoorMarker", {"name=Back"}, 0);
    EXPECT_TRUE(back->doorFlags & kDoorShowsMarker);
    EXPECT_FALSE(front->doorFlags & kDoorShowsMarker);
    // FALSE works before the name as well as after it; the words are not read by position.
    Row("DrawDoorMarker", {"FALSE", "name=Back"});
    EXPECT_FALSE(back->doorFlags & kDoorShowsMarker);
    // No door has this name, and the row has to pass over it quietly.
    Row("DrawDoorMarker", {"name=Cellar"});

    Row("GoThroughDoor", {"Name=Cellar"});
    EXPECT_TRUE(gEntered.empty());
    Row("GoThroughDoor", {"Name=back"}, 0);
    ASSERT_EQ(gEntered.size(), 1u);
    EXPECT_EQ(gEntered[0].door, back);
    gCurrentWorld = keptWorld;
}

} // namespace
