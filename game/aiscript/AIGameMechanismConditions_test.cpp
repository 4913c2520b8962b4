// The mechanism and magic conditions on a level gizmo system of the real
// obstacle, magic, lever, grapple and item types, their setups run once as at
// link time; the obstacles and the magic targets play the level's real
// animation sets.

#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameScriptSupport_test.h"

#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/kine/KineObjects.h"
#include "physics/Agent.h"
#include "physics/Entity.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoSwitch.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/MagicTargetSetsTestSupport_test.h"
#include "game/gizmos/ObstacleSetsTestSupport_test.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "game/locomote/LocomoteCharacter.h"
#include "game/actions/FixedActionIds.h"
#include "game/actions/SuperCarry.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "gameapi/ai/AISystem.h"
#include "gameapi/framework/ShortString.h"

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using gizmo_test::GizmoFixture;

// Seven types are listed, and the same seven have a type id that SetUp keeps in ids_ and TearDown
// puts back. A type added here needs a place in ids_ and a line in both of those methods, or its
// id stays changed after the test.
constexpr GizmoTypeTableRow kMechanismTypes[] = {{GizObstacle_Register, nullptr}, {Magic_Register, nullptr},
                                                 {GizSwitch_Register, nullptr},    {Grapple_Register, nullptr},
                                                 {GizItem_Register, nullptr},      {Door_Register, nullptr},
                                                 {GizLocomote_Register, nullptr},  {nullptr, nullptr}};

// Points at the fixture's own flow_ from SetUp until TearDown clears it. The pointer is null
// between tests, so it doesn't outlive the fixture member behind it.
GIZFLOW* gFlow = nullptr;

// Walks the condition table up to the entry without a name and compares with strcmp, so the case
// of the row's name matters here. A name that isn't in the table gives null, which Eval turns into
// a test failure.
const AIConditionEntry* Row(const char* name)
{
    for (const AIConditionEntry* e = AIGame_ConditionTable; e->name; ++e)
        if (std::strcmp(e->name, name) == 0)
            return e;
    return nullptr;
}

// The fixture gives two ways to ask a condition. Eval calls a table row's prepare and evaluate
// directly and sees the raw float; Line passes a whole script line through the script evaluator
// and sees whether it holds. Both ask as self_ or a creature the test names, against gizmos made
// in the base fixture's world.
class AIGameMechanismConditions : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kMechanismTypes; }
    // Globals are copied before this method changes them: type ids and hooks ahead of the base
    // SetUp, the player focus pointers ahead of the new characters. A copy taken later would hold
    // this test's values, and TearDown would then put the wrong ones back.
    void SetUp() override
    {
        ids_[0] = GizmoObstacle_TypeId;
        ids_[1] = GizmoMagic_TypeId;
        ids_[2] = gGizSwitchType;
        ids_[3] = GizmoGrapple_TypeId;
        ids_[4] = gGizItemType;
        ids_[5] = GizmoDoor_TypeId;
        ids_[6] = gGizmoLocomoteType;
        casterHooks_ = gLocomoteCaster;
        obstacleHooks_ = gGizmoObstacle;
        // The obstacle hooks start out as a default object, so a hook set elsewhere in the program
        // takes no part in these tests.
        gGizmoObstacle = GizmoObstacleHooks{};
        GizmoFixture::SetUp();
        // Needs the world that the base fixture provides, so it comes after the base SetUp and
        // before the first obstacle or magic target, both of which draw on it.
        sets_ = std::make_unique<gizmo_test::ObstacleSets>(world);
        gFlow = &flow_;
        world.flow = gFlow;
        keptPlayers_[0] = PlayerFocus1;
        keptPlayers_[1] = PlayerFocus2;
        characters_.emplace();
        pool_ = characters_->pool;
        self_ = Character();
        player1_ = Character();
        player2_ = Character();
        // self_ is a third character and neither focus player. That lets a test tell a condition
        // about the asking creature from one about the players.
        PlayerFocus1 = player1_;
        PlayerFocus2 = player2_;
    }
    // Takes things down roughly in the reverse of SetUp: areas, characters, gizmos, animation
    // sets, bodies, then the saved globals. The steps in the middle depend on one another, so a
    // new resource has to be released after whatever still points at it.
    void TearDown() override
    {
        // Each area is unlinked before it is deleted, because the list in data_ would otherwise
        // keep a pointer to freed memory until data_ itself is destroyed.
        for (AIConvexArea* a : areas_) {
            data_.areas.Unlink(a);
            delete a;
        }
        // Destroys the character pool, after which self_, player1_ and player2_ point at nothing
        // usable. The focus pointers still name two of them, so they are put back straight away.
        characters_.reset();
        PlayerFocus1 = keptPlayers_[0];
        PlayerFocus2 = keptPlayers_[1];
        GizmoFixture::TearDown();
        sets_.reset(); // after the obstacles
        bodies_.clear(); // the level objects with bodies go after their specials
        // Runs in every test, though the class number is changed by BodyObject alone. Where no
        // body was made, this writes back the value that is already there.
        gSpecialRigidClass = keptRigidClass_;
        gFlow = nullptr;
        gGizmoObstacle = obstacleHooks_;
        GizmoObstacle_TypeId = ids_[0];
        GizmoMagic_TypeId = ids_[1];
        gGizSwitchType = ids_[2];
        GizmoGrapple_TypeId = ids_[3];
        gGizItemType = ids_[4];
        GizmoDoor_TypeId = ids_[5];
        gGizmoLocomoteType = ids_[6];
        gLocomoteCaster = casterHooks_;
    }
    // The pool owns the character; callers keep a plain pointer that is good until TearDown resets
    // characters_.
    CharacterInstance* Character()
    {
        return characters_->Add(nullptr, kCharInUse | kCharActive);
    }
    template <class T>
    T* Make(int32_t type, const char* name)
    {
        // The cast is not checked, so type must be the id registered for T. Passing the id of
        // another type would make the writes below land in an object of the wrong class.
        auto* g = static_cast<T*>(GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, type), &world, nullptr, 0, 0));
        // Copies at most one byte less than the field holds, so a long name is cut short and the
        // last byte stays as creation left it.
        std::strncpy(g->name, name, sizeof g->name - 1);
        // Conditions look at these bits: an obstacle without the active bit does not count as
        // playing, and an item without the visible bit does not count as lying in an area. Tests
        // that need such a gizmo clear the bit afterwards.
        g->flags |= kGizmoVisible | kGizmoActive;
        return g;
    }
    // An obstacle over a set of the level's animated objects of the frames, resting at its start.
    GizmoObstacle* Obstacle(const char* name, int32_t frames = gizmo_test::ObstacleSets::kFrames)
    {
        auto* o = Make<GizmoObstacle>(GizmoObstacle_TypeId, name);
        sets_->Give(o, frames);
        return o;
    }
    // A target over a set of one animated level object of its own, at its start, moving or at its end.
    GizmoMagic* MagicTarget(const char* name, int32_t state)
    {
        // The object's name is built from the target's, so "lid" animates "lid_body" and two
        // targets with different names don't share an object.
        GameAnimSet* set = gizmo_test::MakeMagicSet(world, sets_->anims, {{std::string(name) + "_body", 10}});
        // The end and the start are told apart by name, and any other state means partway through.
        // "lid" is made with kGameAnimForwards, so it is played partway and is neither at its
        // start nor complete.
        if (state == kGameAnimAtEnd)
            GameAnimSet_JumpToEnd(set);
        else if (state != kGameAnimAtStart)
            gizmo_test::PlayPartway(sets_->anims, set);
        return MagicTarget(name, set);
    }
    GizmoMagic* MagicTarget(const char* name, GameAnimSet* set)
    {
        // Takes a set that may be null, which makes a target with nothing to animate, or one built
        // by SetOf over objects the test already made.
        auto* m = Make<GizmoMagic>(GizmoMagic_TypeId, name);
        gizmo_test::GiveMagicSet(m, set);
        return m;
    }
    // A level object with a body (a one-unit box about the height); the word of its body, as a
    // character's ground object id names what it stands on.
    int32_t BodyObject(const char* name, float y)
    {
        constexpr int32_t kRigid = 4;
        // The class number, the agent table and the solver are set up before the body is made. The
        // same number goes to the object and to its special below, so the three agree on the
        // object's class.
        gSpecialRigidClass = kRigid;
        KineAgentTable_Fill();
        KineSolver::Create();
        auto object = std::make_unique<RigidObject>(nullptr, RyHSpecial{}, kRigid);
        object->SetName(name);
        KineMatrix pose = KineIdentity();
        pose.row[3] = KineVec(0.0f, y, 0.0f);
        RigidBody* body = kinetest::MakeBoxBody(KineVec(0.5f, 0.5f, 0.5f, 0), pose, 1.0f);
        // The pointer is stored as its Placeable base, so a reader that takes it back as a
        // Placeable gets the right address even if that base does not sit at the start of the
        // object.
        body->user = static_cast<Placeable*>(object.get());
        object->body = body;
        float m[16];
        std::memcpy(m, &pose, sizeof m);
        // The object receives the same pose its body was made with, so the height read from the
        // object and the height of the body match.
        object->SetMatrix(m);
        SpecialSystem_CreateSpecial(&sets_->anims.specials, object.get(), kRigid);
        // The special was given a plain pointer, and bodies_ keeps the object alive behind it.
        // Growth of the vector moves the unique_ptr and not the object, so that pointer stays
        // good.
        bodies_.push_back(std::move(object));
        return Gizmo_BodyWord(body);
    }
    // A real set of the level over the named objects.
    GameAnimSet* SetOf(std::initializer_list<const char*> names)
    {
        // Objects are found by name, so BodyObject must have made them before this is called. They
        // join the set in the order of the list, which makes "raft_back" the second object of the
        // raft.
        GameAnimSet* set = GameAnimSet_Create(&world, 0);
        for (const char* name : names)
            GameAnimObj_CreateByName(set, name, 1.0f, 1.0e9f, 1, 1);
        return set;
    }
    // Asks one table row as the script system would, with self_ as the asker unless another
    // character is passed. An unknown row fails the test and returns -99, a value that no case in
    // these tests expects.
    float Eval(const char* row, const char* word, CharacterInstance* self = nullptr)
    {
        const AIConditionEntry* e = Row(row);
        EXPECT_NE(e, nullptr) << row;
        if (!e)
            return -99.0f;
        // Not every row has a prepare step. Without one the setup value is 0; with one, its result
        // is handed to evaluate together with the same word.
        uintptr_t setup = e->prepare ? e->prepare(&system_, word) : 0;
        return e->evaluate(&system_, nullptr, &(self ? self : self_)->ai.creature, word, setup);
    }
    // One "If" line of the creature's script, its words set up as the script runs it; 1 when it holds.
    int32_t Line(const std::string& text, CharacterInstance* self)
    {
        // A named local, so it lasts until the function returns and covers the evaluation below.
        // As an unnamed temporary it would be gone before the line is evaluated.
        AIGameScript tables;
        std::istringstream in(text);
        std::vector<std::string> words;
        // Splits on white space: "ObstacleLockedOpen gate == 1" becomes four words. A gizmo name
        // with a space in it can't be written in such a line.
        for (std::string w; in >> w;)
            words.push_back(w);
        // Pointers are gathered only once all the words are stored. Taking them inside the loop
        // above would leave stale ones behind whenever the vector grew and moved its strings.
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        AIScriptInstance instance{};
        // With a null self the evaluator gets no creature, which is how a level script asks. Eval
        // can't express this, since it falls back to self_.
        return AIScript_EvaluateConditionWords(&system_, self ? &self->ai.creature : nullptr, &instance, argv.data(),
                                               int32_t(argv.size()), 0);
    }
    // The value a condition should have is written in the line itself, as in "gate == 0", so the
    // cases below all expect 1. A null self stands for a level script.
    struct LineCase {
        const char* line;
        CharacterInstance* self;
        int32_t holds;
    };
    // Uses EXPECT and prints the line, so a failing case is named and the ones after it still run.
    void Run(const std::vector<LineCase>& cases)
    {
        for (const LineCase& c : cases)
            EXPECT_EQ(Line(c.line, c.self), c.holds) << c.line;
    }

    // Connects the level data to the AI system on the way, so a test that makes no area runs with
    // levelData null. The area is held twice: data_ lets the conditions find it, and areas_ lets
    // TearDown delete it.
    AIConvexArea* Area(const char* name, float x)
    {
        system_.levelData = &data_;
        auto* a = new AIConvexArea();
        a->name = ShortString_Create(name);
        a->position[0] = x;
        a->size[0] = a->size[1] = a->size[2] = 1.0f;
        data_.areas.Append(a);
        areas_.push_back(a);
        return a;
    }
    // Places an item along x at a fixed height of 0.5. The item flags are overwritten whole, so
    // the caller's value is the entire starting state, and owner is left for the test to set.
    GizItem* Item(const char* name, ItemType* type, uint8_t itemFlags, float x)
    {
        auto* item = Make<GizItem>(gGizItemType, name);
        item->type = type;
        item->itemFlags = itemFlags;
        const float at[3] = {x, 0.5f, 0.0f};
        item->SetPosition(at);
        return item;
    }

    // Value-initialised, so its pointers start out null; Area fills in levelData when a test needs
    // it.
    AISystem system_{};
    AILevelData data_;
    // Owns the areas that data_ merely links.
    std::vector<AIConvexArea*> areas_;
    // Indexed by hand: SetUp and TearDown must use the same place for the same type, or two types
    // would swap ids after the test.
    int32_t ids_[7] = {};
    LocomoteCasterHooks casterHooks_{};
    GizmoObstacleHooks obstacleHooks_{};
    GIZFLOW flow_;
    CharacterInstance* keptPlayers_[2] = {};
    // Optional so that the pool is built in SetUp and destroyed at a chosen point in TearDown,
    // instead of with the fixture object.
    std::optional<AIGameTestCharacterPool> characters_;
    CharacterPool* pool_ = nullptr;
    CharacterInstance* self_ = nullptr;
    CharacterInstance* player1_ = nullptr;
    CharacterInstance* player2_ = nullptr;
    std::unique_ptr<gizmo_test::ObstacleSets> sets_;
    std::vector<std::unique_ptr<RigidObject>> bodies_;
    // Read when the fixture is constructed, which is before SetUp and so before BodyObject can
    // change the global.
    const int32_t keptRigidClass_ = gSpecialRigidClass;
};

// Each obstacle isolates one reason for an answer. "gate" plays at the edge of its window, "hatch"
// rests just outside its window, "off" plays inside its window but is switched off, and "bare" has
// no set.
TEST_F(AIGameMechanismConditions, ObstaclesPlayingAndWithinTheirActiveFrames)
{
    using gizmo_test::ObstacleSets;
    GizmoObstacle* g = Obstacle("gate", 20);
    // Frame 12 is also activeFrameEnd, so the window of 10 to 12 is tested at its upper edge.
    ObstacleSets::PlayFrom(g, 12.0f);
    g->activeFrameStart = 10;
    g->activeFrameEnd = 12;
    GizmoObstacle* h = Obstacle("hatch", 20);
    // Put at frame 4 with a window of 5 to 9, and not played. Moving it to 5 at the end of the
    // test turns the answer from 0 to 1.
    ObstacleSets::PutAtFrame(h, 4.0f);
    h->activeFrameStart = 5;
    h->activeFrameEnd = 9;
    GizmoObstacle* o = Obstacle("off", 20);
    ObstacleSets::PlayFrom(o, 5.0f);
    o->flags &= ~kGizmoActive;
    o->activeFrameStart = 0;
    o->activeFrameEnd = 9;
    // No animation set.
    GizmoObstacle* bare = Make<GizmoObstacle>(GizmoObstacle_TypeId, "bare");
    // Clears the pointer right after the set is destroyed, so that the condition and the
    // obstacle's own removal don't meet a freed set.
    GameAnimSet_Destroy(bare->animSetPtr);
    bare->animSetPtr = nullptr;
    struct Case {
        const char* row;
        const char* word;
        float expected;
    } cases[] = {
        {"ObstaclePlaying", "gate", 1.0f},
        {"ObstaclePlaying", "hatch", 0.0f},   // its set is not playing
        {"ObstaclePlaying", "off", 0.0f},     // playing but switched off
        {"ObstaclePlaying", "bare", 0.0f},    // no set
        {"ObstaclePlaying", "missing", 0.0f},
        {"ObstacleWithinActiveFrames", "gate", 1.0f}, // the last active frame counts
        {"ObstacleWithinActiveFrames", "hatch", 0.0f}, // one frame before the first
        {"ObstacleWithinActiveFrames", "off", 1.0f},   // frames do not ask whether it is on
        {"ObstacleWithinActiveFrames", "bare", 0.0f},
        {"ObstacleWithinActiveFrames", "missing", 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.row, c.word), c.expected) << c.row << " " << c.word;
    ObstacleSets::PutAtFrame(h, 5.0f);
    EXPECT_EQ(Eval("ObstacleWithinActiveFrames", "hatch"), 1.0f) << "the first active frame counts";
}

// The condition picks the nearest obstacle first and then asks whether that one is done and close
// enough. On success it also writes the obstacle's handle to the character's myGizmo; on failure
// the field is left alone.
TEST_F(AIGameMechanismConditions, TheDoneObstacleNearTheFeetBecomesTheCharactersOwn)
{
    GizmoObstacle* near = Obstacle("near");
    const float at[3] = {2.0f, 0.0f, 0.0f};
    near->SetPosition(at);
    near->triggerRadius = 3.0f;
    GizmoObstacle* far = Obstacle("far");
    const float away[3] = {20.0f, 0.0f, 0.0f};
    far->SetPosition(away);
    // This obstacle is already done and the character stands well within its radius of 100, so it
    // would satisfy the condition if it were the nearest. The 0 below shows that it is not used as
    // a fallback.
    far->triggerRadius = 100.0f;
    far->stateFlags = 2;

    EXPECT_EQ(Eval("WithinProxOfGizObstacleOnGround", nullptr), 0.0f) << "the nearest is not done";
    EXPECT_EQ(self_->myGizmo, nullptr);
    near->stateFlags = 2;
    // The character is at 0 and the obstacle at 2, so the distance of 2 is under the radius of 3.
    EXPECT_EQ(Eval("WithinProxOfGizObstacleOnGround", nullptr), 1.0f);
    EXPECT_EQ(self_->myGizmo, Gizmo_Handle(near));
    self_->myGizmo = nullptr;
    // From -1 to 2 is exactly 3, which fails because the comparison is strict.
    self_->position[0] = -1.0f; // 3 away: on the radius is outside
    EXPECT_EQ(Eval("WithinProxOfGizObstacleOnGround", nullptr), 0.0f);
    EXPECT_EQ(self_->myGizmo, nullptr);
    // Calls the row directly, since Eval would put self_ in place of a null creature.
    EXPECT_EQ(Row("WithinProxOfGizObstacleOnGround")->evaluate(nullptr, nullptr, nullptr, nullptr, 0), 0.0f)
        << "a level script has no character";
}

// The targets differ in animation state, flags and user, so one table can separate "complete" from
// "finished". A disabled target at its end is finished but not complete, and a target without a
// set counts as both.
TEST_F(AIGameMechanismConditions, MagicTargetsTheirUsersAndTheirEnd)
{
    GizmoMagic* boulder = MagicTarget("boulder", kGameAnimAtEnd);
    GizmoMagic* lid = MagicTarget("lid", kGameAnimForwards);
    GizmoMagic* flipped = MagicTarget("flipped", kGameAnimAtStart);
    // Its set rests at the start, yet ForceComplete gives 1: with the flipped bit the start counts
    // as the completed end.
    flipped->magicState |= kMagicFlipped;
    GizmoMagic* disabled = MagicTarget("disabled", kGameAnimAtEnd);
    disabled->magicState |= kMagicDisabled;
    MagicTarget("bare", static_cast<GameAnimSet*>(nullptr)); // nothing to move
    // The user is the second player, so "PlayerUsingForce" gives 0 while "EitherPlayerUsingForce"
    // gives 1. Changing the user to the first player below turns the former to 1.
    boulder->user = player2_;
    lid->user = self_;
    // A claim with no user set is enough for ForceBeingUsed.
    flipped->claim = 1;
    Obstacle("door"); // not a magic target

    struct Case {
        const char* row;
        const char* word;
        float expected;
    } cases[] = {
        {"PlayerUsingForce", "boulder", 0.0f},       {"EitherPlayerUsingForce", "boulder", 1.0f},
        {"UsingForce", "boulder", 0.0f},             {"UsingForce", "lid", 1.0f},
        {"PlayerUsingForce", "missing", 0.0f},       {"ForceBeingUsed", "boulder", 1.0f},
        {"ForceBeingUsed", "flipped", 1.0f},         {"ForceBeingUsed", "disabled", 0.0f},
        {"ForceComplete", "boulder", 1.0f},          {"ForceComplete", "lid", 0.0f},
        {"ForceComplete", "flipped", 1.0f},          {"ForceComplete", "disabled", 0.0f},
        {"ForceComplete", "bare", 1.0f},             {"ForceComplete", "door", 0.0f},
        {"ForceFinished", "disabled", 1.0f},         {"ForceFinished", "lid", 0.0f},
        {"ForceFinished", "missing", 0.0f},          {"ForceFinished", "bare", 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.row, c.word), c.expected) << c.row << " " << c.word;
    boulder->user = player1_;
    EXPECT_EQ(Eval("PlayerUsingForce", "boulder"), 1.0f);
}

// Covers four small conditions in turn. Most are given a gizmo that satisfies them and one of the
// same type that does not, so the answer must come from the named gizmo's state.
TEST_F(AIGameMechanismConditions, LeversGrapplesItemsAndFlowBoxes)
{
    auto* lever = Make<GizSwitch>(gGizSwitchType, "lever");
    Make<GizSwitch>(gGizSwitchType, "crank");
    lever->switchFlags |= kSwitchDown;
    EXPECT_EQ(Eval("LeverActive", "lever"), 1.0f);
    EXPECT_EQ(Eval("LeverActive", "crank"), 0.0f);
    EXPECT_EQ(Eval("LeverActive", "missing"), 0.0f);

    auto* hook = Make<GizmoGrapple>(GizmoGrapple_TypeId, "hook");
    auto* swing = Make<GizmoGrapple>(GizmoGrapple_TypeId, "swing");
    // The lowest bit is the only difference set between "swing" and "hook", and it alone turns the
    // answer from 0 to 1.
    swing->grappleFlags |= 1;
    self_->typeBlock.action.id = 68;
    self_->actionGizmo = Gizmo_Handle(hook);
    EXPECT_EQ(Eval("OnDynamicGrapple", nullptr), 0.0f) << "a fixed grapple";
    self_->actionGizmo = Gizmo_Handle(swing);
    EXPECT_EQ(Eval("OnDynamicGrapple", nullptr), 1.0f);
    self_->typeBlock.action.id = 99;
    EXPECT_EQ(Eval("OnDynamicGrapple", nullptr), 1.0f) << "catching";
    self_->typeBlock.action.id = 12;
    EXPECT_EQ(Eval("OnDynamicGrapple", nullptr), 0.0f) << "another action";
    self_->typeBlock.action.id = 68;
    // The action is one that passed a moment ago, so the 0 must come from the type of the gizmo.
    // Without that type check a lever's memory would be read as a grapple's.
    self_->actionGizmo = Gizmo_Handle(lever);
    EXPECT_EQ(Eval("OnDynamicGrapple", nullptr), 0.0f) << "the action gizmo is no grapple";

    auto* key = Make<GizItem>(gGizItemType, "key");
    Make<GizItem>(gGizItemType, "gem");
    key->flags2 |= kGizItemPickedUp;
    EXPECT_EQ(Eval("PlayerItemBeenPickedUp", "key"), 1.0f);
    EXPECT_EQ(Eval("PlayerItemBeenPickedUp", "gem"), 0.0f);
    EXPECT_EQ(Eval("PlayerItemBeenPickedUp", "lever"), 0.0f) << "not an item";

    auto* done = new FLOWBOX;
    done->name = GizmoFlow_CopyText("Done");
    done->flags = kFlowOutput;
    flow_.boxes.Append(done);
    auto* waiting = new FLOWBOX;
    waiting->name = GizmoFlow_CopyText("Waiting");
    waiting->flags = kFlowPending;
    flow_.boxes.Append(waiting);
    // The box is called "Done" and is asked for as "done", so box names match whatever their case,
    // unlike the row names in Row.
    EXPECT_EQ(Eval("FlowBoxComplete", "done"), 1.0f);
    EXPECT_EQ(Eval("FlowBoxComplete", "Waiting"), 0.0f);
    EXPECT_EQ(Eval("FlowBoxComplete", "missing"), 0.0f);
}

// The two conditions want opposite things: a player's item must be carried and have an owner,
// while a super-carry item must not have the carried bit. Each is asked about both areas, so an
// item in the wrong one is caught too.
TEST_F(AIGameMechanismConditions, ItemsLyingInATriggerArea)
{
    Area("Yard", 0.0f);
    Area("Shed", 10.0f);
    ItemType plain, heavy;
    heavy.abilities = kItemAbilitySupercarry;
    // At 0.5 the key is inside "Yard", centred on 0, and the crate at 10.2 is inside "Shed",
    // centred on 10.
    GizItem* key = Item("key", &plain, kGizItemCarried, 0.5f);
    key->owner = player1_;
    GizItem* crate = Item("crate", &heavy, kGizItemInCarry, 10.2f);

    struct Case {
        const char* row;
        const char* area;
        float expected;
    } cases[] = {
        {"PlayerItemInTriggerArea", "Yard", 1.0f}, {"PlayerItemInTriggerArea", "Shed", 0.0f},
        {"SuperCarryInTriggerArea", "Shed", 1.0f}, {"SuperCarryInTriggerArea", "Yard", 0.0f},
        {"PlayerItemInTriggerArea", "Field", 0.0f}, // no such area
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.row, c.area), c.expected) << c.row << " " << c.area;

    // Pairs a change that should make the condition fail with the step that reverses it.
    struct Change {
        const char* what;
        std::function<void()> apply;
        std::function<void()> undo;
    } changes[] = {
        {"without a holder", [&] { key->owner = nullptr; }, [&] { key->owner = player1_; }},
        {"in a mechanism", [&] { key->itemFlags |= kGizItemInMechanism; }, [&] { key->itemFlags = kGizItemCarried; }},
        {"hidden", [&] { key->flags &= ~kGizmoVisible; }, [&] { key->flags |= kGizmoVisible; }},
        {"of a special kind", [&] { plain.abilities = 1ull << 26; }, [&] { plain.abilities = 0; }},
    };
    // The answer is checked again after each undo. It must return to 1, so a change that was not
    // fully reversed can't make the next case pass by accident.
    for (const Change& c : changes) {
        c.apply();
        EXPECT_EQ(Eval("PlayerItemInTriggerArea", "Yard"), 0.0f) << c.what;
        c.undo();
        EXPECT_EQ(Eval("PlayerItemInTriggerArea", "Yard"), 1.0f) << c.what;
    }
    crate->itemFlags |= kGizItemCarried;
    EXPECT_EQ(Eval("SuperCarryInTriggerArea", "Shed"), 0.0f) << "a carried super-carry item is not lying there";
}

// The game-wide state the super-carry tests change, put back when it goes; the
// carry action's id is 30 meanwhile.
struct CarryStateKeeper {
    // The member initialisers below run before this body, so id already holds the former action id
    // when 30 is written. Moving the saving into the body after that line would lose it.
    CarryStateKeeper()
    {
        std::memcpy(players, PlayerSlots, sizeof players);
        gFixedActions.superCarry = 30;
    }
    // Runs when the test body ends, even after a failed ASSERT, and so before the fixture's
    // TearDown. The player slots stop naming the test's characters before the pool is destroyed.
    ~CarryStateKeeper()
    {
        std::memcpy(PlayerSlots, players, sizeof players);
        gPlayerCount = count;
        gAIGameWorld.superCarrySlot = slot;
        gAIGameWorld.superCarrySlots = slots;
        gSuperCarryServices = services;
        gFixedActions.superCarry = id;
    }
    int16_t id = gFixedActions.superCarry;
    int32_t slot = gAIGameWorld.superCarrySlot;
    // Keeps the pointer and not the slots behind it, so a test should point the global at an array
    // of its own and not write through the kept one.
    const uint8_t* slots = gAIGameWorld.superCarrySlots;
    int32_t count = gPlayerCount;
    SuperCarryServices services = gSuperCarryServices;
    CharacterInstance* players[kMaxPlayers] = {};
};

// Changes the character's side alone. The item's flags and owner are untouched, so a test that
// drops or throws an item sets those itself; action -1 with a null item ends the carry.
void Carry(CharacterInstance* c, int16_t action, uint8_t phase, GizItem* item)
{
    c->typeBlock.action.id = action;
    c->typeBlock.action.subState = phase;
    c->typeBlock.action.object = item;
}

// Being a super-carry depends on the action id, the phase, the item and the slots together. The
// cases start from one that holds and spoil one of these at a time.
TEST_F(AIGameMechanismConditions, SuperCarryingAPlayersItemWhileTheCarrySlotDiffers)
{
    CarryStateKeeper kept;
    // Indexed by the character's index in the pool, so it needs room for the whole pool and not
    // just for the three characters made here.
    uint8_t ownSlots[kCharacterPoolSize] = {};
    gAIGameWorld.superCarrySlots = ownSlots;
    ItemType plain{};
    GizItem* crate = Item("crate", &plain, kGizItemInCarry, 0.0f);
    GizItem* barrel = Item("barrel", &plain, kGizItemInCarry, 0.0f);
    struct Case {
        int16_t action;
        uint8_t phase;
        // The game's slot must be a real one and differ from the character's own: 1 against 0
        // holds, -1 fails, and 3 against 3 fails.
        int32_t gameSlot;
        uint8_t ownSlot;
        const char* named;
        float expected;
        const char* what;
    } cases[] = {
        {30, kCarryStand, 1, 0, nullptr, 1.0f, "standing with anything"},
        {30, kCarryWalk, 1, 0, "crate", 1.0f, "walking with the named item"},
        {30, kCarryJump, 2, 0, "crate", 1.0f, "jumping with it"},
        {30, kCarryStand, 1, 0, "barrel", 0.0f, "another item"},
        {30, kCarryPickUp, 1, 0, nullptr, 0.0f, "still picking it up"},
        {30, kCarryThrow, 1, 0, nullptr, 0.0f, "throwing it"},
        {30, kCarryStand, -1, 0, nullptr, 0.0f, "no carry slot"},
        {30, kCarryStand, 3, 3, nullptr, 0.0f, "the character's own slot"},
        {31, kCarryStand, 1, 0, nullptr, 0.0f, "another action"},
    };
    for (const Case& c : cases) {
        gAIGameWorld.superCarrySlot = c.gameSlot;
        ownSlots[player1_->index] = c.ownSlot;
        Carry(player1_, c.action, c.phase, crate);
        EXPECT_EQ(Eval("Player1SuperCarrying", c.named), c.expected) << c.what;
        // The second player carries nothing in this loop, so a 1 here would mean the condition had
        // looked at the wrong player.
        EXPECT_EQ(Eval("Player2SuperCarrying", c.named), 0.0f) << c.what;
        Carry(player1_, -1, 0, nullptr);
    }

    // Either player: any controlled character of the first count player slots.
    gAIGameWorld.superCarrySlot = 1;
    // Both own slots are 0 and the game's slot is 1, so the slot rule is met for both players and
    // can't be the reason for a 0 below.
    ownSlots[player1_->index] = ownSlots[player2_->index] = 0;
    std::memset(PlayerSlots, 0, sizeof PlayerSlots);
    PlayerSlots[0] = player1_;
    PlayerSlots[1] = player2_;
    Carry(player2_, 30, kCarryWalk, barrel);
    EXPECT_EQ(Eval("Player2SuperCarrying", "barrel"), 1.0f);
    // The second player walks with the barrel throughout, and the cases vary how many slots count,
    // whether a player controls the character and which item is asked for.
    struct Either {
        int32_t count;
        uint32_t controlled;
        const char* named;
        float expected;
        const char* what;
    } either[] = {
        {2, kCharPlayerControlled, "barrel", 1.0f, "the second slot carries it"},
        {2, kCharPlayerControlled, nullptr, 1.0f, "anything"},
        {2, kCharPlayerControlled, "crate", 0.0f, "not that item"},
        {2, 0, "barrel", 0.0f, "no player controls it"},
        {1, kCharPlayerControlled, "barrel", 0.0f, "beyond the player count"},
    };
    for (const Either& c : either) {
        gPlayerCount = c.count;
        // Replaces the one bit and keeps the character's other state flags, which the pool set
        // when it was added.
        player2_->stateFlags = (player2_->stateFlags & ~kCharPlayerControlled) | c.controlled;
        EXPECT_EQ(Eval("EitherPlayerSuperCarrying", c.named), c.expected) << c.what;
    }
    Carry(player2_, -1, 0, nullptr);
}

// Runs script actions instead of conditions. For these rows 1 means the action is done and 0 means
// it will be run again.
TEST_F(AIGameMechanismConditions, SuperCarryActionsDropThrowAndSwitchTheGlow)
{
    CarryStateKeeper kept;
    ItemType plain{};
    GizItem* crate = Item("crate", &plain, kGizItemInCarry, 0.0f);
    GizItem* barrel = Item("barrel", &plain, kGizItemInCarry, 0.0f);
    // Empties the carry services, so the drop and the throw run without outside callbacks; the
    // keeper puts the former ones back.
    gSuperCarryServices = SuperCarryServices{};
    auto run = [&](const char* row, std::vector<std::string> words) {
        return AIGameTest_RunRow(row, std::move(words), nullptr, &self_->ai.creature, 1);
    };

    // The rows run in order on the same two items, so each expects the state left by the ones
    // before. The crate goes on, the barrel goes on, the crate goes off, "FALSELY" puts it on
    // again, and the last two change nothing.
    struct Glow {
        std::vector<std::string> words;
        uint32_t crateBit, barrelBit;
    } glows[] = {
        {{"name=crate"}, kCarryItemLineOfSight, 0},
        {{"name=barrel"}, kCarryItemLineOfSight, kCarryItemLineOfSight},
        {{"name=crate", "FALSE"}, 0, kCarryItemLineOfSight},
        {{"name=crate", "FALSELY"}, kCarryItemLineOfSight, kCarryItemLineOfSight},
        {{"name=shed", "FALSE"}, kCarryItemLineOfSight, kCarryItemLineOfSight}, // no such item
        {{"FALSE"}, kCarryItemLineOfSight, kCarryItemLineOfSight},
    };
    for (const Glow& g : glows) {
        EXPECT_EQ(run("SetSuperCarryGlowLOS", g.words), 1);
        EXPECT_EQ(crate->status & kGizItemLineOfSight, g.crateBit) << g.words[0];
        EXPECT_EQ(barrel->status & kGizItemLineOfSight, g.barrelBit) << g.words[0];
    }
    EXPECT_EQ(run("BlowupSuperCarryItem", {}), 0) << "never finishes";

    // Only a slot holding its object drops it; one still picking up keeps it.
    std::memset(PlayerSlots, 0, sizeof PlayerSlots);
    // Slots 0 and 3 are filled and the two between are null, so the action has to step over empty
    // slots to reach the second carrier.
    PlayerSlots[0] = player1_;
    PlayerSlots[3] = player2_;
    Carry(player1_, 30, kCarryPickUp, crate);
    Carry(player2_, 30, kCarryWalk, barrel);
    // Carry does not touch the item, so its flag is set here; the checks below then see the drop
    // take this bit away and add the available one.
    barrel->itemFlags = kGizItemInCarry;
    EXPECT_EQ(run("ForceDropSuperCarryItems", {}), 1);
    EXPECT_EQ(player1_->typeBlock.action.object, crate);
    EXPECT_EQ(player2_->typeBlock.action.object, nullptr);
    EXPECT_NE(player2_->typeBlock.action.id, 30);
    EXPECT_EQ(barrel->itemFlags & kGizItemInCarry, 0u);
    EXPECT_TRUE(barrel->itemFlags & kGizItemAvailable);

    // The throw leaves the hands aimed at the opponent; the own target is kept.
    Carry(self_, 30, kCarryStand, crate);
    // Sets the item's side of the carry by hand, so the owner and flags checked below are changed
    // by the throw and were not simply empty before.
    crate->itemFlags = kGizItemInCarry;
    crate->owner = self_;
    // The current target and the opponent are different characters. Had the throw left its aim in
    // currentTarget, the check below would find player2_ there.
    self_->currentTarget = player1_;
    self_->ai.creature.opponent = &player2_->ai.creature;
    EXPECT_EQ(run("ThrowSuperCarryAtOpponent", {}), 1);
    EXPECT_EQ(self_->typeBlock.action.object, nullptr);
    EXPECT_EQ(crate->owner, nullptr);
    EXPECT_TRUE(crate->itemFlags & kGizItemAvailable);
    EXPECT_EQ(self_->currentTarget, player1_);
    // Clears the links between characters and the remaining carries before the pool and the items
    // are torn down.
    self_->ai.creature.opponent = nullptr;
    self_->currentTarget = nullptr;
    Carry(player1_, -1, 0, nullptr);
    self_->typeBlock.action.id = -1;
}

// The answer is a distance: that of the nearest door if the character moves towards it fast
// enough, otherwise 1000000000, which a script's "less than" test won't take for a near door.
TEST_F(AIGameMechanismConditions, HeadingIntoTheNearestDoor)
{
    EXPECT_EQ(Eval("HeadingIntoDoor", nullptr), 1000000000.0f) << "no door";
    auto* door = Make<GizmoDoor>(GizmoDoor_TypeId, "exit");
    const float at[3] = {0.0f, 0.0f, 10.0f};
    door->SetPosition(at);
    auto* far = Make<GizmoDoor>(GizmoDoor_TypeId, "far");
    const float away[3] = {0.0f, 0.0f, -50.0f};
    // Lies behind the character at 50, farther than the exit's 10. Moving along -z heads straight
    // for it, and the answer is still 1000000000, so doors other than the nearest are not
    // considered.
    far->SetPosition(away);
    // The angle comes from vx against vz: 0.9 to 1 is about 42 degrees and passes, 1.1 to 1 is
    // about 48 and fails. The result stays 10 in both passing cases, since speed and angle decide
    // whether there is an answer and not its size.
    struct Case {
        float vx, vz;
        float expected;
        const char* what;
    } cases[] = {
        {0.0f, 1.0f, 10.0f, "straight at it"},
        {0.9f, 1.0f, 10.0f, "within 45 degrees"},
        {1.1f, 1.0f, 1000000000.0f, "beyond 45 degrees"},
        {0.0f, -1.0f, 1000000000.0f, "away from it"},
        {0.0f, 0.05f, 1000000000.0f, "too slow"},
    };
    for (const Case& c : cases) {
        self_->velocity[0] = c.vx;
        self_->velocity[2] = c.vz;
        EXPECT_FLOAT_EQ(Eval("HeadingIntoDoor", nullptr), c.expected) << c.what;
    }
    self_->velocity[1] = 5.0f; // falling does not count as moving
    // With no movement along x or z, the downward or upward speed of 5 must not lift the character
    // over the speed limit.
    self_->velocity[0] = self_->velocity[2] = 0.0f;
    EXPECT_EQ(Eval("HeadingIntoDoor", nullptr), 1000000000.0f);
}

} // namespace

namespace {

// Open and shut locks are separate conditions, so the gate and the hatch are each asked about
// both. The openers are player2_, player1_ and self_, which covers the second player, the first
// and neither.
TEST_F(AIGameMechanismConditions, ObstacleLocksAndTheirOpener)
{
    GizmoObstacle* gate = Obstacle("gate");
    gate->lockFlags = kObstacleLockedOpen;
    gate->opener = player2_;
    GizmoObstacle* hatch = Obstacle("hatch");
    hatch->lockFlags = kObstacleLockedShut;
    hatch->opener = player1_;
    GizmoObstacle* trap = Obstacle("trap");
    trap->opener = self_;
    // Shares the obstacles' world under a name of its own; asking for it shows that the search
    // goes by type as well as by name.
    MagicTarget("lid", kGameAnimAtStart)->magicState = 0; // a magic target, not an obstacle
    Run({
        {"ObstacleLockedOpen gate == 1", self_, 1},
        {"ObstacleLockedShut gate == 0", self_, 1},
        {"ObstacleLockedShut hatch == 1", self_, 1},
        {"ObstacleLockedOpen hatch == 0", self_, 1},
        {"ObstacleLockedOpen trap == 0", self_, 1},
        {"ObstacleLockedOpen lid == 0", self_, 1},     // of another type
        {"ObstacleLockedOpen missing == 0", self_, 1},
        {"ObstacleLockedOpen gate == 1", nullptr, 1},  // level scripts ask too
        {"ObstacleOpenedByPlayer gate == 0", self_, 1},
        {"ObstacleOpenedByEitherPlayer gate == 1", self_, 1},
        {"ObstacleOpenedByPlayer hatch == 1", self_, 1},
        {"ObstacleOpenedByEitherPlayer hatch == 1", self_, 1},
        {"ObstacleOpenedByEitherPlayer trap == 0", self_, 1}, // opened by someone else
        {"ObstacleOpenedByEitherPlayer missing == 0", self_, 1},
    });
    // The gate still has player2_ as its opener. The condition compares with the current focus, so
    // clearing the focus is enough to turn the answer to 0.
    PlayerFocus2 = nullptr;
    EXPECT_EQ(Line("ObstacleOpenedByEitherPlayer gate == 0", self_), 1) << "its opener is no player now";
    // Opener and first player are now both null. A bare comparison of the two pointers would call
    // them equal and answer 1, so the condition must test for null first.
    gate->opener = nullptr;
    PlayerFocus1 = nullptr;
    EXPECT_EQ(Line("ObstacleOpenedByPlayer gate == 0", self_), 1) << "no opener is not no player";
}

// Standing on a platform takes four things at once: the platform bit, ground contact, a ground
// object that belongs to the target's set, and feet no lower than the object's top. The later
// checks break these one at a time.
TEST_F(AIGameMechanismConditions, StandingOnAMagicPlatform)
{
    // The targets read their real sets over the level's objects; the raft's
    // objects have their tops at 2.0 (their boxes one unit about their centres).
    const int32_t front = BodyObject("raft_front", 1.0f);
    const int32_t back = BodyObject("raft_back", 1.0f);
    const int32_t elsewhere = BodyObject("rock", 1.0f);
    MagicTarget("raft", SetOf({"raft_front", "raft_back"}))->magicFlags |= kMagicPlatform;
    // Shares "raft_back" with the raft, so the character does stand on one of its objects and the
    // missing bit alone gives the 0.
    MagicTarget("lid", SetOf({"raft_back"})); // no platform bit
    // Everyone starts on the rock, which is in neither set. Then self_ moves to the back and
    // player2_ to the front, leaving player1_ as the one off the raft.
    for (CharacterInstance* c : {self_, player1_, player2_}) {
        c->onGround = 1;
        c->groundObjectId = elsewhere;
        c->position[1] = 2.0f;
    }
    self_->groundObjectId = back;
    player2_->groundObjectId = front;
    Run({
        {"OnForcePlatform raft == 1", self_, 1}, // on the top of its second object
        {"OnForcePlatform lid == 0", self_, 1},  // not a platform
        {"OnForcePlatform missing == 0", self_, 1},
        {"OnForcePlatform raft == 0", nullptr, 1},
        {"PlayerOnForcePlatform raft == 0", self_, 1}, // on another object
        {"EitherPlayerOnForcePlatform raft == 1", self_, 1},
    });
    // The ground object id still matches here, so the height alone makes the answer 0.
    self_->position[1] = 1.9f;
    EXPECT_EQ(Line("OnForcePlatform raft == 0", self_), 1) << "below the object's top";
    self_->position[1] = 2.0f;
    self_->onGround = 0;
    EXPECT_EQ(Line("OnForcePlatform raft == 0", self_), 1) << "not standing";
    self_->onGround = 1;
    self_->groundObjectId = -1;
    EXPECT_EQ(Line("OnForcePlatform raft == 0", self_), 1) << "an object without an id is never stood on";
}

TEST_F(AIGameMechanismConditions, UsingALocomoteConstruction)
{
    auto* crane = Make<GizmoLocomote>(gGizmoLocomoteType, "crane");
    auto* hoist = Make<GizmoLocomote>(gGizmoLocomoteType, "hoist");
    // The players' actions will point at a piece, not at the construction, so each construction
    // needs at least one piece for Piece(0) to return.
    crane->pieces.push_back(std::make_unique<LocomotePiece>());
    hoist->pieces.push_back(std::make_unique<LocomotePiece>());
    // The conditions compare a character's action with this hook value, so the number just has to
    // match the action ids set below. TearDown restores the hooks.
    gLocomoteCaster.locomoteAction = 128;
    player1_->typeBlock.action.id = 128;
    player1_->typeBlock.action.object = crane->Piece(0);
    player2_->typeBlock.action.id = 128;
    player2_->typeBlock.action.object = hoist->Piece(0);
    Run({
        {"Player1UsingLocomote crane == 1", self_, 1},
        {"Player1UsingLocomote CRANE == 1", self_, 1},
        {"Player2UsingLocomote crane == 0", self_, 1}, // a piece of another construction
        {"Player2UsingLocomote hoist == 1", self_, 1},
        {"EitherPlayerUsingLocomote crane == 1", nullptr, 1},
        {"EitherPlayerUsingLocomote missing == 0", self_, 1},
    });
    // The action object is still the crane's piece, so the action id is what decides. The second
    // player keeps using the hoist, which does not make "EitherPlayer" true for the crane.
    player1_->typeBlock.action.id = 12;
    EXPECT_EQ(Line("Player1UsingLocomote crane == 0", self_), 1) << "holding a piece in another action";
    EXPECT_EQ(Line("EitherPlayerUsingLocomote crane == 0", self_), 1);
    PlayerFocus2 = nullptr;
    EXPECT_EQ(Line("Player2UsingLocomote hoist == 0", self_), 1) << "no second player";
}

// Needs both the 0x80 bit and a triggering character. "plate" has the bit without the character,
// and "gate" has both.
TEST_F(AIGameMechanismConditions, ProximityTriggeredByACharacter)
{
    GizmoObstacle* plate = Obstacle("plate");
    GizmoMagic* bell = MagicTarget("bell", kGameAnimAtStart);
    GizmoObstacle* gate = Obstacle("gate");
    plate->proximityTrigger = 0x80;
    gate->proximityTrigger = 0x80;
    gate->proximityCharacter = player1_;
    bell->magicState = 0;
    Run({
        {"ProximityTriggered gate == 1", self_, 1},
        {"ProximityTriggered plate == 0", self_, 1}, // no triggering character
        {"ProximityTriggered bell == 0", self_, 1},  // found, but a magic target keeps no trigger
        {"ProximityTriggered missing == 0", self_, 1},
    });
    // Filling in the missing character is enough to turn the answer to 1, and it holds for a level
    // script too, so the asker plays no part.
    plate->proximityCharacter = self_;
    EXPECT_EQ(Line("ProximityTriggered plate == 1", nullptr), 1);
    // 0x7F sets every bit of the low byte except 0x80, so a test for any non-zero value would
    // wrongly pass here.
    plate->proximityTrigger = 0x7F;
    EXPECT_EQ(Line("ProximityTriggered plate == 0", self_), 1) << "the other bits do not count";
}

} // namespace
