/*
 * Runs the default character control routine frame by frame beside real hatches, chains and tubes,
 * then checks the character's action and the state left in the gizmo. The fixture builds one idle
 * character with a full set of animations and saves the global hooks it changes. A test creates a
 * gizmo, resets it, moves the character to it and calls Frame, which fills the pad and runs the
 * control routine once. The last two tests also install the game's action table and call a row's
 * handler directly, so they keep and restore that table themselves.
 */
#include "game/actions/ActionTypes.h"
#include "game/actions/CharControl.h"

#include "game/actions/CharAction.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/CharacterServices.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoPullChain.h"
#include "game/gizmos/GizmoTeleport.h"
#include "game/gizmos/GizmoTeleportCrawl.h"
#include "game/gizmos/GizmoGroundTestSupport_test.h"
#include "game/gizmos/GizmoTube.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/GizmoUse.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"

#include "game/actions/TypeAnimsTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {
using namespace gizmo_test;

// The type numbers below are positions in this table, so the chain in the second row is type 1.
// Reordering rows means changing kTypeChain, kTypeHatch and kTypeTube with them.
constexpr GizmoTypeTableRow kTypes[] = {
    {RegisterTestA, nullptr}, {PullChain_Register, nullptr}, {Teleport_Register, nullptr}, {Tube_Register, nullptr},
    {nullptr, nullptr}};
constexpr int32_t kTypeChain = 1, kTypeHatch = 2, kTypeTube = 3;

// A player character running the default control routine next to a real chain and real hatches.
class CharGizmoStepsTest : public GizmoFixture {
public:
    actiontest::TypeAnims model;
    const GizmoTypeTableRow* Types() const override { return kTypes; }
    void SetUp() override
    {
        // The globals are saved before the base SetUp and put back after the base TearDown, so
        // anything those two change in them is undone as well.
        savedChar_ = gCharacterServices;
        savedChain_ = gPullChainCharacter;
        savedCrawl_ = gTeleportCrawl;
        savedWorld_ = gCurrentWorld;
        savedFrame_ = Game_FrameTime;
        GizmoFixture::SetUp();
        self = this;
        gCurrentWorld = &world;
        Game_FrameTime = 0.1f;
        gPullChainCharacter = PullChainCharacterHooks{};
        gTeleportCrawl = TeleportCrawlHooks{};
        // The model has every animation, each half a second long.
        std::vector<int32_t> every(actiontest::TypeAnims::kActions);
        for (size_t a = 0; a < every.size(); ++a)
            every[a] = int32_t(a);
        // At 0.1 seconds a frame, an animation of this length lasts about five frames.
        model.Have(every, 0.5f);
        // Must follow the two resets above, which would otherwise wipe what it installs; the tests
        // read action and animation numbers back from these hooks.
        CharActions_InstallHooks();
        params.airGravity = -5.0f;
        entry.params = &params;
        entry.kindFlags = 0x40000; // crawls
        c->entry = &entry;
        c->typeBlock.control = &pad;
        // -1 means no action, the idle state the tests compare against.
        c->typeBlock.action.id = -1;
        c->playerIndex = -1;
        c->stateFlags |= kCharPlayerControlled;
        c->groundHeight = 2000000.0f;
        c->flags4536 |= 0x1000u; // no vertical speed: the steps alone move it
        model.Give(c.get());
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        gCharacterServices = savedChar_;
        gPullChainCharacter = savedChain_;
        gTeleportCrawl = savedCrawl_;
        gCurrentWorld = savedWorld_;
        Game_FrameTime = savedFrame_;
        self = nullptr;
    }
    // Creates a gizmo with only its x set. The cast is unchecked, so T must match the type number.
    // The caller fills in the other fields, then calls Reset, and reads points such as standPoint
    // or outerPoint after that.
    template <class T> T* Make(int32_t type, float x)
    {
        auto* g = static_cast<T*>(GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, type), &world, nullptr, 0, 0));
        g->position[0] = x;
        return g;
    }
    // The pad is rewritten on each call, so a press lasts for one frame and Frame(false) is a
    // frame with the button up.
    void Frame(bool action)
    {
        pad.requested = action ? gCharButtons.action : 0u;
        pad.words[1] = pad.requested;
        CharControl_Default(c.get());
    }
    static inline CharGizmoStepsTest* self = nullptr;
    CharacterParams params;
    CharListEntry entry;
    GamePadState pad;
    // Declared after the params, entry and pad it points to, so it is destroyed before them.
    std::unique_ptr<CharacterInstance> c = std::make_unique<CharacterInstance>();
    // A reference into the character, so it must stay declared after c, whose pointer its
    // initialiser follows.
    UseLinkRecord& link = c->typeBlock.useLink; // the character's own

    // Two partnered hatches 4 apart, the character at the first one's outer point.
    GizmoTeleport* HatchPair()
    {
        auto* a = Make<GizmoTeleport>(kTypeHatch, 0.0f);
        auto* b = Make<GizmoTeleport>(kTypeHatch, 4.0f);
        a->Reset(&world);
        b->Reset(&world);
        // The link is made one way, from the first hatch to the second, which is the direction the
        // crawl travels.
        a->partner = b;
        std::memcpy(c->position, a->outerPoint, sizeof c->position);
        c->centre[0] = 20.0f;
        return a;
    }

private:
    CharacterServices savedChar_{};
    PullChainCharacterHooks savedChain_{};
    // The hatches stand on a floor a little below the character's feet.
    gizmo_test::FloorScene floor_{-0.1f};
    TeleportCrawlHooks savedCrawl_{};
    WorldInfo* savedWorld_ = nullptr;
    float savedFrame_ = 0.0f;
};

TEST_F(CharGizmoStepsTest, TheControlRoutineCrawlsThroughAHatchAndOutOfItsPartner)
{
    // Guards the table order: the registered number has to agree with the one passed to Make.
    ASSERT_EQ(gGizmoTeleportType, kTypeHatch);
    GizmoTeleport* a = HatchPair();
    GizmoTeleport* b = a->partner;

    Frame(false);
    EXPECT_EQ(c->typeBlock.action.id, -1) << "no crawl without the action press";
    EXPECT_EQ(link.requestedObject, nullptr);
    Frame(true);
    EXPECT_EQ(link.requestedObject, a) << "the hatch is offered for use";
    ASSERT_EQ(c->typeBlock.action.id, gTeleportCrawl.teleportAction);
    EXPECT_TRUE(a->options & kTeleportOccupied);
    EXPECT_TRUE(b->options & kTeleportOccupied);
    // Runs until the crawl ends by itself. The limit of 100 frames, 10 seconds of game time, turns
    // a crawl that does not end into a failed check instead of a hang.
    for (int i = 0; i < 100 && c->typeBlock.action.id == gTeleportCrawl.teleportAction; ++i)
        Frame(false);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    EXPECT_FALSE(a->options & kTeleportOccupied);
    EXPECT_NEAR(c->position[0], b->outerPoint[0], 0.2f) << "it comes out at the partner";
}

TEST_F(CharGizmoStepsTest, TheControlRoutineTakesAChainOnTheDropButton)
{
    auto* chain = Make<GizmoPullChain>(kTypeChain, 0.0f);
    // The height goes in before Reset, and the character is then placed by the stand point, not by
    // the chain's own position.
    chain->position[1] = 3.0f;
    chain->Reset(&world);
    std::memcpy(c->position, chain->standPoint, sizeof c->position);

    Frame(false);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    Frame(true);
    EXPECT_EQ(link.requestedObject, chain) << "the chain is offered for use";
    ASSERT_EQ(c->typeBlock.action.id, gPullChainCharacter.pullChainAction);
    EXPECT_EQ(c->typeBlock.action.animation, gPullChainCharacter.grabAnim);
    EXPECT_TRUE(chain->chainFlags & kChainInUse);
    // Besides removing the animation, the action, the in-use bit and the use link are put back to
    // idle by hand, so that none of them can be the reason the second grab is refused.
    model.Remove(gPullChainCharacter.grabAnim);
    c->typeBlock.action.id = -1;
    chain->chainFlags &= ~kChainInUse;
    link = UseLinkRecord{};
    Frame(true);
    EXPECT_EQ(c->typeBlock.action.id, -1) << "a model without the grab animation takes no chain";
}

// A character let go of everything mid-crawl frees both hatches; mid-grab,
// its chain loses its phases.
TEST_F(CharGizmoStepsTest, LettingGoOfEverythingFreesTheHatchesAndTheChain)
{
    GizmoTeleport* a = HatchPair();
    GizmoTeleport* b = a->partner;
    Frame(true);
    ASSERT_EQ(c->typeBlock.action.id, gTeleportCrawl.teleportAction);
    ASSERT_TRUE(a->options & kTeleportOccupied);
    // Called with no frame in between, so the freed bits are the work of this call and not of the
    // crawl finishing.
    Character_DetachFromGizmos(c.get(), 0);
    EXPECT_FALSE(a->options & kTeleportOccupied);
    EXPECT_FALSE(b->options & kTeleportOccupied);

    // The second half starts from idle, with the chain at x 10, away from the hatches at 0 and 4.
    c->typeBlock.action.id = -1;
    link = UseLinkRecord{};
    auto* chain = Make<GizmoPullChain>(kTypeChain, 10.0f);
    chain->position[1] = 3.0f;
    chain->Reset(&world);
    std::memcpy(c->position, chain->standPoint, sizeof c->position);
    Frame(true);
    ASSERT_EQ(c->typeBlock.action.id, gPullChainCharacter.pullChainAction);
    ASSERT_TRUE(chain->chainFlags & kChainInUse);
    Character_DetachFromGizmos(c.get(), 0);
    EXPECT_FALSE(chain->chainFlags & kChainInUse);
}

// The game's "PullChain" row moves the puller: toward the stand point while it
// grabs, the velocity the action writes being the handler's.
TEST_F(CharGizmoStepsTest, ThePullChainActionMovesThePullerOntoTheStandPoint)
{
    // The fixture does not save the action table, so the test keeps both the pointer and the
    // count.
    ActionType* const keptTable = gActionTypes;
    const int32_t keptCount = gActionTypeCount;
    ActionTypes_Install();
    const ActionType* row = ActionType_Get(gPullChainCharacter.pullChainAction);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->handler, nullptr) << "the row has its movement";
    EXPECT_EQ(row->flags, 0x931u);
    auto* chain = Make<GizmoPullChain>(kTypeChain, 0.0f);
    chain->position[1] = 3.0f;
    chain->Reset(&world);
    std::memcpy(c->position, chain->standPoint, sizeof c->position);
    Frame(true);
    ASSERT_EQ(c->typeBlock.action.id, gPullChainCharacter.pullChainAction);
    c->position[0] = chain->standPoint[0] + 0.2f; // pushed aside
    float rates[3] = {};
    // The handler is called without the control routine, so the velocity checked is what it wrote
    // itself. The push is 0.2 along x and the expected gain is 5, which gives -0.2 * 5 = -1.0.
    EXPECT_EQ(row->handler(c.get(), 0, &pad, Game_FrameTime, rates), 1u);
    EXPECT_LT(c->desiredVelocity[0], 0.0f) << "back toward the stand point";
    EXPECT_NEAR(c->desiredVelocity[0], -0.2f * 5.0f, 0.01f) << "at the gain of a grab just begun";
    // A freshly built character holds no chain, and the handler answers 0 for it instead of 1.
    CharacterInstance stranger;
    EXPECT_EQ(row->handler(&stranger, 0, &pad, Game_FrameTime, rates), 0u) << "a character not on a chain";
    gActionTypes = keptTable;
    gActionTypeCount = keptCount;
}

// A character walking into a lifting tube rides it up at the tube's speed
// through the game's "Tube" row, and leaves the action once out of the column.
TEST_F(CharGizmoStepsTest, ACharacterInALiftingTubeRidesItUpAndLeavesItOutside)
{
    ActionType* const keptTable = gActionTypes;
    const int32_t keptCount = gActionTypeCount;
    const GizmoTubeHooks keptTube = gGizmoTube;
    ActionTypes_Install();
    CharControl_InstallGizmoUseHooks();
    // The lookup needs the table installed above; the check that follows rules out a negative
    // index before the row is fetched.
    const int32_t tubeAction = ActionType_FindByName("Tube");
    ASSERT_GE(tubeAction, 0);
    EXPECT_EQ(gGizmoTube.tubeAction, tubeAction);
    const ActionType* row = ActionType_Get(tubeAction);
    ASSERT_NE(row->handler, nullptr) << "the row has its lift";
    EXPECT_EQ(row->flags, 0x408u);
    EXPECT_EQ(row->flags2, 0x40800u);

    auto* tube = Make<GizmoTube>(kTypeTube, 10.0f);
    tube->height = 6.0f;
    tube->radius = 1.0f;
    tube->speed = 2.0f;
    tube->tubeFlags = kTubeLifts;
    tube->Reset(&world);
    // Moves position, centre and box together so that they agree. The tube's axis is at x 10 and
    // its radius is 1, so the column spans x 9 to 11: 0 and 20 are outside, 10.4 is inside but off
    // the axis.
    auto place = [&](float x) {
        c->position[0] = c->centre[0] = x;
        c->position[1] = 0.5f;
        c->centre[1] = 1.0f;
        c->boxMin[1] = 0.5f;
        c->boxMax[1] = 1.5f;
        c->scaledRadius = 0.3f;
    };
    place(0.0f);
    Frame(false);
    EXPECT_EQ(c->typeBlock.action.id, -1) << "outside the column";
    place(10.4f);
    // No button is pressed: being inside the column is enough to start the ride.
    Frame(false);
    ASSERT_EQ(c->typeBlock.action.id, tubeAction);
    EXPECT_EQ(Gizmo_AsBase(c->actionGizmo), tube);
    float rates[3] = {};
    // A sideways speed is given first, so that the zero checked below shows the handler cleared
    // it.
    c->velocity[0] = 1.0f;
    row->handler(c.get(), 0, &pad, Game_FrameTime, rates);
    EXPECT_FLOAT_EQ(c->desiredVelocity[1], 2.0f) << "lifted at the tube's speed";
    EXPECT_EQ(c->velocity[0], 0.0f) << "held on the axis";
    // Put back in the same place, so the check does not depend on where the last frame left the
    // body.
    place(10.4f);
    Frame(false);
    EXPECT_EQ(c->typeBlock.action.id, tubeAction) << "still riding inside";
    place(20.0f);
    Frame(false);
    EXPECT_EQ(c->typeBlock.action.id, -1) << "the ride ends outside";
    gGizmoTube = keptTube;
    gActionTypes = keptTable;
    gActionTypeCount = keptCount;
}

} // namespace
