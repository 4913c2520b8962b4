#include "game/gizmos/GizmoSocket.h"

#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/GizmoTypeHooksKept_test.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlacement.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kSocketTypes[] = {
    {RegisterTestA, nullptr}, {RegisterTestB, nullptr}, {GizmoSocket_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeSocket = 2;

struct WireLog {
    std::map<const GizmoBase*, std::pair<uint16_t, uint16_t>> keys;
    std::map<const GizmoBase*, uint32_t> pieces;
};
WireLog gWire;

class GizmoSocketTest : public GizmoFixture {
public:
    const GizmoTypeTableRow* Types() const override { return kSocketTypes; }
    void SetUp() override
    {
        saved_ = gGizmoSocket;
        savedType_ = gGizmoSocketType;
        GizmoFixture::SetUp();
        gGizmoSocket = GizmoSocketHooks{};
        gWire = WireLog{};
        gGizmoSocket.wiredLevel = [](WorldInfo*) { return true; };
        gGizmoSocket.wireKey = [](GizmoSocket* s, uint16_t* a, uint16_t* b) {
            auto it = gWire.keys.find(s);
            if (it != gWire.keys.end()) {
                *a = it->second.first;
                *b = it->second.second;
            }
        };
        gGizmoSocket.pieceFlags = [](WorldInfo*, GizmoBase* g, uint32_t* f) {
            auto it = gWire.pieces.find(g);
            if (it == gWire.pieces.end())
                return false;
            *f = it->second;
            return true;
        };
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        gGizmoSocket = saved_;
        gGizmoSocketType = savedType_;
    }
    GizmoSocketManager* Sockets() { return static_cast<GizmoSocketManager*>(GizmoSys_GetManager(sys, kTypeSocket)); }
    GizmoSocket* Make(uint8_t direction, float delay, GizmoBase* linked = nullptr)
    {
        auto* s = static_cast<GizmoSocket*>(GizmoManager::CreateGizmo(Sockets(), &world, nullptr, 0, 0));
        s->direction = direction;
        s->delay = delay;
        s->linked = linked;
        s->Reset(&world);
        return s;
    }
    void Frame(float dt = 0.5f) { Sockets()->PostUpdate(&world, dt); }

private:
    GizmoSocketHooks saved_{};
    int32_t savedType_ = -1;
};

TEST_F(GizmoSocketTest, AnUnwiredOutSocketPowersAfterItsOwnDelay)
{
    GizmoSocket* out = Make(0, 1.0f);
    EXPECT_STREQ(out->GetOutputName(0), "Active");
    EXPECT_EQ(out->GetOutputName(1), nullptr);
    EXPECT_EQ(out->GetOutput(0, 0), 0u);
    Frame();
    EXPECT_EQ(out->GetOutput(0, 0), 0u);
    Frame();
    EXPECT_EQ(out->GetOutput(0, 0), 1u);
    GizmoSocket* in = Make(1, 3.0f);
    EXPECT_EQ(in->GetOutput(0, 0), 1u); // an in-socket is on while it is on
    in->SetActive(0);
    EXPECT_EQ(in->GetOutput(0, 0), 0u);
}

TEST_F(GizmoSocketTest, OutSocketsWaitForEveryInputsDelayAndDelay0FollowsInTheSameFrame)
{
    GizmoSocket* a = Make(1, 1.0f);
    GizmoSocket* b = Make(1, 0.0f);
    GizmoSocket* out = Make(0, 0.5f);
    GizmoSocket* follow = Make(0, 0.0f);
    out->wires = {a, b};
    follow->wires = {b};
    Frame();
    EXPECT_EQ(follow->GetOutput(0, 0), 1u); // b's delay and its own are 0
    EXPECT_EQ(out->GetOutput(0, 0), 0u);    // a has 0.5 of 1.0
    Frame();
    EXPECT_EQ(out->GetOutput(0, 0), 1u); // a, earlier in the list, reached its delay this frame
    b->SetActive(0); // an input dropping resets it
    Frame();
    EXPECT_EQ(follow->GetOutput(0, 0), 0u);
    EXPECT_EQ(out->GetOutput(0, 0), 0u);
    EXPECT_EQ(out->charge, 0.0f);
    EXPECT_EQ(b->charge, 0.0f);
    // Switching: the value disables; mode bit 0 asks first.
    EXPECT_EQ(b->Switch(0, 1), 1u);
    b->Switch(0, 0);
    EXPECT_TRUE(b->flags & kGizmoActive);
}

TEST_F(GizmoSocketTest, DelayStepsStopAt600And0AndReportAChange)
{
    GizmoSocket* s = Make(0, 599.0f);
    EXPECT_TRUE(s->StepProperty(0, 1.0f));
    EXPECT_TRUE(s->edited);
    EXPECT_EQ(s->GetProperty(0), 600.0f);
    EXPECT_FALSE(s->StepProperty(0, 1.0f));
    EXPECT_EQ(s->GetProperty(0), 600.0f);
    s->SetProperty(0, 0.5f);
    EXPECT_TRUE(s->StepProperty(0, -1.0f));
    EXPECT_EQ(s->GetProperty(0), 0.0f);
    EXPECT_FALSE(s->StepProperty(0, -1.0f));
    EXPECT_FALSE(s->StepProperty(1, 1.0f));
    EXPECT_EQ(s->GetProperty(1), 0.0f);
    EXPECT_EQ(s->GetNumProperties(), 1);
    float mid[3];
    EXPECT_FALSE(s->GetPropertyPosition(0, mid)); // unlinked
    TestGizmo* piece = Place(kTypeA, "Piece");
    piece->position[0] = 2.0f;
    s->linked = piece;
    ASSERT_TRUE(s->GetPropertyPosition(0, mid));
    EXPECT_EQ(mid[0], 1.0f);
}

TEST_F(GizmoSocketTest, DeletingAPiecesGizmoDeletesItsSocketsAndTheReverse)
{
    TestGizmo* piece = Place(kTypeA, "Piece");
    GizmoSocket* in = Make(1, 0.0f, piece);
    Make(0, 0.0f, piece);
    TestGizmo* other = Place(kTypeA, "Other");
    GizmoSocket* kept = Make(1, 0.0f, other);
    GizmoSocket* out = Make(0, 0.0f);
    out->wires = {in, kept};
    EXPECT_EQ(GizmoSocket_FindByObject(&world, piece), in);
    EXPECT_EQ(GizmoSocket_FindByObject(nullptr, piece), nullptr);
    GizmoManager::DeleteGizmo(Manager(kTypeA), piece, 0);
    EXPECT_EQ(Sockets()->gizmos.count, 2u);
    EXPECT_EQ(GizmoSocket_FindByObject(&world, piece), nullptr);
    ASSERT_EQ(out->wires.size(), 1u); // the deleted in-socket left the wire list
    EXPECT_EQ(out->wires[0], kept);

    GizmoManager::DeleteGizmoTree(Sockets(), kept);
    EXPECT_EQ(Sockets()->gizmos.count, 1u);
    EXPECT_EQ(Manager(kTypeA)->gizmos.count, 0u); // the socket took its piece's gizmo with it
    EXPECT_TRUE(out->wires.empty());
}

TEST_F(GizmoSocketTest, WiringPairsByKeyAndSetsTheWireStates)
{
    TestGizmo* target = Place(kTypeA, "Target");
    TestGizmo* p1 = Place(kTypeA, "P1");
    TestGizmo* p2 = Place(kTypeA, "P2");
    TestGizmo* lone = Place(kTypeA, "Lone");
    GizmoSocket* out = Make(0, 0.0f, target);
    GizmoSocket* in1 = Make(1, 0.0f, p1);
    GizmoSocket* in2 = Make(1, 0.0f, p2);
    GizmoSocket* loneOut = Make(0, 0.0f, lone);
    GizmoSocket* stray = Make(1, 0.0f); // no piece record: another source
    gWire.keys[out] = {1, 3};
    gWire.keys[in1] = {1, 3};
    gWire.keys[in2] = {1, 3};
    gWire.keys[loneOut] = {9, 9};
    gWire.keys[stray] = {2, 0};
    gWire.pieces[p1] = 0x200;
    gWire.pieces[p2] = 0;
    GizmoSocket_UpdateWiring(&world);
    EXPECT_EQ(out->wires.size(), 2u);
    EXPECT_EQ(out->countedSources, 1);
    EXPECT_EQ(out->otherSources, 1);
    EXPECT_EQ(target->socketState, 2);
    EXPECT_EQ(lone->socketState, 1);    // nothing wired
    gWire.pieces[p2] = 0x200;
    gWire.pieces[target] = 0x10000;
    GizmoSocket_UpdateWiring(&world);
    EXPECT_EQ(target->socketState, 3);
    gWire.pieces[p1] = gWire.pieces[p2] = 0;
    GizmoSocket_UpdateWiring(&world);
    EXPECT_EQ(target->socketState, 4);
    // Only wired levels are wired.
    gGizmoSocket.wiredLevel = [](WorldInfo*) { return false; };
    target->socketState = 7;
    GizmoSocket_UpdateWiring(&world);
    EXPECT_EQ(target->socketState, 7);
}

// The game's own wiring services in a builder level: the sockets on one stud column are wired,
// the wired pieces' records count the sources, and a level not built by the builder is left alone.
TEST_F(GizmoSocketTest, TheGamesWiringJoinsSocketsOnOneStudColumnOfABuilderLevel)
{
    gGizmoSocket = GizmoSocket_DefaultHooks();
    LevelRecord record;
    record.flags2 = kLevel2BuiltByBuilder;
    world.level = &record;
    TestGizmo* target = Place(kTypeA, "Target");
    TestGizmo* p1 = Place(kTypeA, "P1");
    TestGizmo* p2 = Place(kTypeA, "P2");
    GizmoSocket* out = Make(0, 0.0f, target);
    GizmoSocket* in1 = Make(1, 0.0f, p1);
    GizmoSocket* in2 = Make(1, 0.0f, p2);
    GizmoSocket* elsewhere = Make(1, 0.0f, p2);
    BuilderPlacement column{}, other{};
    column.studX = 4;
    column.studZ = 7;
    other.studX = 4;
    other.studZ = 8;
    for (GizmoSocket* s : {out, in1, in2})
        s->builderRecord = &column;
    elsewhere->builderRecord = &other;
    // p1's piece is an on/off switch (a counted source); p2 has no piece.
    BuilderPiece switchPiece{};
    switchPiece.templateGizmo = p1;
    switchPiece.flags = 0x200;
    world.builderPieces = &switchPiece;

    GizmoSocket_UpdateWiring(&world);
    EXPECT_EQ(out->wires, (std::vector<GizmoSocket*>{in1, in2}));
    EXPECT_EQ(out->countedSources, 1);
    EXPECT_EQ(out->otherSources, 1);
    EXPECT_EQ(target->socketState, 2);

    record.flags2 = 0;
    target->socketState = 7;
    GizmoSocket_UpdateWiring(&world);
    EXPECT_EQ(target->socketState, 7) << "not a builder level";
    for (GizmoSocket* s : {out, in1, in2, elsewhere})
        s->builderRecord = nullptr;
    p1->builderPiece = nullptr;
    world.builderPieces = nullptr;
    world.level = nullptr;
}

// The game's builder queries of the gizmo framework: a builder level being built (mode 1) stands
// still, and a gizmo whose piece has "StartInvisible" starts hidden.
TEST_F(GizmoSocketTest, TheGamesBuilderQueriesReadTheLevelTheModeAndThePiece)
{
    const int32_t savedMode = gBuilderMode;
    LevelRecord record;
    int32_t builderRecord = 0; // only its presence is read
    struct Case {
        uint32_t flags2;
        bool hasBuilderRecord;
        int32_t mode;
        bool still;
    };
    for (const Case& k : {Case{kLevel2BuiltByBuilder, true, 1, true}, Case{kLevel2BuiltByBuilder, true, 0, false},
                          Case{kLevel2BuiltByBuilder, true, 2, false}, Case{0, true, 1, false},
                          Case{kLevel2BuiltByBuilder, false, 1, false}}) {
        SCOPED_TRACE(testing::Message() << k.flags2 << " " << k.hasBuilderRecord << " " << k.mode);
        record.flags2 = k.flags2;
        world.level = &record;
        world.builderRecord = k.hasBuilderRecord ? reinterpret_cast<BuilderLevelRecord*>(&builderRecord) : nullptr;
        gBuilderMode = k.mode;
        EXPECT_EQ(GizmoWorld_BuilderPlayActive(&world), k.still);
    }
    world.builderRecord = nullptr;
    world.level = nullptr;
    gBuilderMode = savedMode;

    TestGizmo* hidden = Place(kTypeA, "Hidden");
    TestGizmo* shown = Place(kTypeA, "Shown");
    BuilderPiece pieces[2]{};
    pieces[0].templateGizmo = hidden;
    pieces[0].flags = kPieceStartInvisible;
    pieces[0].next = &pieces[1];
    pieces[1].templateGizmo = shown;
    world.builderPieces = pieces;
    EXPECT_TRUE(GizmoWorld_PieceStartsInvisible(&world, hidden));
    EXPECT_FALSE(GizmoWorld_PieceStartsInvisible(&world, shown));
    EXPECT_FALSE(GizmoWorld_PieceStartsInvisible(&world, Place(kTypeA, "NoPiece")));
    // A complex gizmo asks its piece for an option by the pieces file's word.
    KeptGizmoTypeHooks kept;
    WorldInfo* const worldBefore = gCurrentWorld;
    gCurrentWorld = &world;
    pieces[0].flags |= 0x1000;
    EXPECT_TRUE(ComplexGizmo_PieceHasOption(hidden, "ifnosocketsdontactivate"));
    EXPECT_TRUE(ComplexGizmo_PieceHasOption(hidden, "StartInvisible"));
    EXPECT_FALSE(ComplexGizmo_PieceHasOption(shown, "IfNoSocketsDontActivate"));
    EXPECT_FALSE(ComplexGizmo_PieceHasOption(hidden, "NoSuchOption"));
    gCurrentWorld = worldBefore;
    // An obstacle of such a piece stays hidden outside the builder's mode 1.
    const GizmoObstacleHooks savedObstacle = gGizmoObstacle;
    WorldInfo* const savedWorld = gCurrentWorld;
    GizmoObstacle_InstallGameHooks();
    gCurrentWorld = &world;
    GizmoObstacle obstacle;
    pieces[1].templateGizmo = &obstacle;
    pieces[1].flags = kPieceStartInvisible;
    EXPECT_TRUE(GizmoObstacle_StartsHidden(&obstacle));
    record.flags2 = kLevel2BuiltByBuilder;
    world.level = &record;
    world.builderRecord = reinterpret_cast<BuilderLevelRecord*>(&builderRecord);
    gBuilderMode = 1;
    EXPECT_FALSE(GizmoObstacle_StartsHidden(&obstacle)) << "shown while the level is built";
    gBuilderMode = savedMode;
    world.builderRecord = nullptr;
    world.level = nullptr;
    obstacle.builderPiece = nullptr;
    gCurrentWorld = savedWorld;
    gGizmoObstacle = savedObstacle;
    hidden->builderPiece = shown->builderPiece = nullptr;
    world.builderPieces = nullptr;
}

TEST_F(GizmoSocketTest, LoadedNamesLinkAfterLoadingAndProgressKeepsTheirBits)
{
    Place(kTypeA, "Door");
    GizmoSocket* s = Make(1, 3.0f);
    std::strcpy(s->linkedName, "Door");
    GizmoSocket* u = Make(0, 0.0f);
    std::strcpy(u->linkedName, "Nobody");
    Sockets()->EndLoad(&world);
    ASSERT_NE(s->linked, nullptr);
    EXPECT_STREQ(s->linked->name, "Door");
    EXPECT_EQ(u->linked, nullptr); // a name no gizmo has stays unlinked

    GizmoProgress* progress = Sockets()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    s->SetVisible(0);
    Sockets()->SaveProgress(&world, progress);
    s->SetVisible(1);
    Sockets()->LoadProgress(&world, progress);
    EXPECT_FALSE(s->flags & kGizmoVisible);
    EXPECT_TRUE(u->flags & kGizmoVisible);
    GizmoSocket_ResetProgress(&world, progress);
    EXPECT_EQ(progress->items[1]->GetBit(0), 1);
    delete progress;
}

// The builder's view: models of each direction, wires coloured by their state, and delay texts.
struct SocketDrawLog {
    std::vector<int> models;
    struct Wire {
        float from[3], to[3];
        uint32_t colour;
        float width;
    };
    std::vector<Wire> wires;
    std::vector<std::string> texts;
    std::vector<float> textScales;
    std::vector<int> textGreen;
};
SocketDrawLog gDrawn;
int gModelIds[2];

TEST_F(GizmoSocketTest, TheBuilderSeesModelsWiresAndDelays)
{
    static int32_t mode = 2;
    static bool area = true;
    mode = 2;
    area = true;
    gDrawn = SocketDrawLog{};
    gGizmoSocket.builderArea = [](WorldInfo*) { return area; };
    gGizmoSocket.builderMode = [] { return mode; };
    gGizmoSocket.clock = [] { return 0.0f; };
    gGizmoSocket.findModel = [](WorldInfo*, const char* name) {
        return reinterpret_cast<KuboSpecial*>(std::string(name) == "ConnectionIn" ? &gModelIds[0] : &gModelIds[1]);
    };
    gGizmoSocket.drawModel = [](KuboSpecial* m, const float*) {
        gDrawn.models.push_back(static_cast<int>(reinterpret_cast<int*>(m) - gModelIds));
    };
    gGizmoSocket.drawWire = [](const float* a, const float* b, uint32_t colour, float width) {
        SocketDrawLog::Wire w{{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, colour, width};
        gDrawn.wires.push_back(w);
    };
    gGizmoSocket.project = [](const float*, float* screen) {
        screen[0] = screen[1] = 0.0f;
        return true;
    };
    gGizmoSocket.drawText = [](const char* text, const float* screen, const uint8_t* rgb, uint8_t, float scale) {
        EXPECT_FLOAT_EQ(screen[0], 0.0f) << "at the wire's projected midpoint";
        gDrawn.texts.push_back(text);
        gDrawn.textScales.push_back(scale);
        gDrawn.textGreen.push_back(rgb[1]);
    };
    Sockets()->BeginLoad(&world);
    TestGizmo* piece = Place(kTypeA, "Piece");
    piece->position[1] = 1.0f;
    GizmoSocket* out = Make(0, 4.0f, piece);
    GizmoSocket* in = Make(1, 0.0f, piece);
    GizmoSocket* parked = Make(1, 0.0f, piece);
    parked->position[1] = 2000000.0f;
    out->charge = 1.0f; // charging: 3 s left

    Sockets()->Draw(&world, 0.0f);
    EXPECT_EQ(gDrawn.models, (std::vector<int>{1, 0})) << "one model per socket, none for a parked one";
    ASSERT_EQ(gDrawn.wires.size(), 2u);
    EXPECT_EQ(gDrawn.wires[0].colour, 0xBFFFu) << "an out-socket not powered yet";
    EXPECT_FLOAT_EQ(gDrawn.wires[0].width, 1.0f);
    EXPECT_NEAR(gDrawn.wires[0].from[1], 10.0f * 0.4f * 0.00762f, 1e-6f) << "from the socket end";
    EXPECT_FLOAT_EQ(gDrawn.wires[0].to[1], 1.1f) << "to just above the piece";
    EXPECT_EQ(gDrawn.wires[1].colour, 0xFF00FFu) << "an in-socket that is on";
    EXPECT_FLOAT_EQ(gDrawn.wires[1].width, 1.75f);
    EXPECT_FLOAT_EQ(gDrawn.wires[1].from[1], 1.1f) << "an in-socket's wire runs from the piece";
    ASSERT_EQ(gDrawn.texts.size(), 1u) << "in test play only the charging socket shows its time";
    EXPECT_FLOAT_EQ(gDrawn.textScales[0], 1.5f);
    EXPECT_EQ(gDrawn.textGreen[0], 63) << "an out-socket's text colour";

    // Editing: every linked socket shows its delay, wires in their plain colours and widths.
    mode = 1;
    out->powered = true;
    gDrawn = SocketDrawLog{};
    Sockets()->Draw(&world, 0.0f);
    ASSERT_EQ(gDrawn.wires.size(), 2u);
    EXPECT_EQ(gDrawn.wires[0].colour, 0xFFFFu);
    EXPECT_FLOAT_EQ(gDrawn.wires[0].width, 1.0f);
    EXPECT_EQ(gDrawn.texts.size(), 2u);
    EXPECT_EQ(gDrawn.textGreen[1], 255) << "an in-socket's text colour";

    // An edited socket's mark is read once.
    mode = 2;
    out->charge = 0.0f;
    in->edited = true;
    gDrawn = SocketDrawLog{};
    Sockets()->Draw(&world, 0.0f);
    EXPECT_EQ(gDrawn.texts.size(), 1u);
    EXPECT_FALSE(in->edited);
    gDrawn = SocketDrawLog{};
    Sockets()->Draw(&world, 0.0f);
    EXPECT_TRUE(gDrawn.texts.empty());

    // Outside builder areas, or outside the builder's modes, nothing is drawn.
    gDrawn = SocketDrawLog{};
    area = false;
    Sockets()->Draw(&world, 0.0f);
    area = true;
    mode = 0;
    Sockets()->Draw(&world, 0.0f);
    EXPECT_TRUE(gDrawn.models.empty());

    // The ghost is the direction's model; a socket without a model draws none.
    const float at[3] = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(Sockets()->DrawPreview(in, at, 0, 0, 0, 1.0f, 0, 0, 0), 1u);
    EXPECT_EQ(gDrawn.models, (std::vector<int>{0}));
    Sockets()->inModel = nullptr;
    EXPECT_EQ(Sockets()->DrawPreview(in, at, 0, 0, 0, 1.0f, 0, 0, 0), 0u);
    EXPECT_EQ(Sockets()->DrawPreview(nullptr, at, 0, 0, 0, 1.0f, 0, 0, 0), 0u);
}

// The game's projection of a delay text's point: the current camera's view, -1..1 across it.
TEST(GizmoSocketGameServices, TextPointsProjectThroughTheCurrentCamera)
{
    const GizmoSocketHooks h = GizmoSocket_DefaultHooks();
    const RYCAMERA kept = ryFrameState.currentCamera;
    RYCAMERA c{};
    RyMtxSetIdentity(c.world);
    c.fov = 1.0f;
    c.aspect = 1.0f;
    c.nearDist = 0.1f;
    c.farDist = 100.0f;
    RyCameraSet(&ryFrameState, &c, 0);
    const float ahead[3] = {0.0f, 0.0f, 5.0f}, behind[3] = {0.0f, 0.0f, -5.0f};
    float screen[2] = {9.0f, 9.0f};
    EXPECT_TRUE(h.project(ahead, screen));
    EXPECT_NEAR(screen[0], 0.0f, 1e-5f);
    EXPECT_NEAR(screen[1], 0.0f, 1e-5f);
    EXPECT_FALSE(h.project(behind, screen));
    RYCAMERA back = kept;
    RyCameraSet(&ryFrameState, &back, 0);
}
} // namespace

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderWires.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/LocatorModelTestSupport_test.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"

#include <memory>

namespace {

// Editing: the end of a wire at the socket or piece a player carries runs to
// that player's hand; in test play, for a player not carrying, or without a
// hand locator, the ends stay where the socket and the piece are.
TEST_F(GizmoSocketTest, WhileEditingAWireEndFollowsTheHandOfThePlayerCarryingItsPiece)
{
    static int32_t mode = 1;
    mode = 1;
    gDrawn = SocketDrawLog{};
    gGizmoSocket.builderArea = [](WorldInfo*) { return true; };
    gGizmoSocket.builderMode = [] { return mode; };
    gGizmoSocket.findModel = [](WorldInfo*, const char*) { return reinterpret_cast<KuboSpecial*>(&gModelIds[0]); };
    gGizmoSocket.drawWire = [](const float* a, const float* b, uint32_t colour, float width) {
        gDrawn.wires.push_back({{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, colour, width});
    };
    gGizmoSocket.adjustWireEnds = GizmoSocket_DefaultHooks().adjustWireEnds;
    BuilderEditor* savedEditor = theBuilderEditor;
    CharacterInstance* savedSlots[2] = {PlayerSlots[0], PlayerSlots[1]};
    game::test::LocatorModel model(5); // locators 0..4
    auto editor = std::make_unique<BuilderEditor>();
    theBuilderEditor = editor.get();
    auto carrier = std::make_unique<CharacterInstance>();
    CharListEntry entry;
    CharacterParams params;
    entry.params = &params;
    carrier->entry = &entry;
    carrier->stateFlags = kCharInUse | kCharActive;
    carrier->typeBlock.flags3804 |= kCharLocatorsCached;
    const float hand[3] = {7.0f, 1.5f, 8.0f};
    std::memcpy(&carrier->typeBlock.locators[4][12], hand, sizeof hand);
    params.handLocators[1] = 4;
    carrier->record = &model.record;
    PlayerSlots[0] = nullptr;
    PlayerSlots[1] = carrier.get();

    Sockets()->BeginLoad(&world);
    TestGizmo* piece = Place(kTypeA, "Piece");
    piece->position[0] = piece->position[2] = 0.0f;
    piece->position[1] = 1.0f;
    GizmoSocket* out = Make(0, 4.0f, piece);
    out->position[0] = out->position[1] = out->position[2] = 0.0f;
    const float socketEnd = 10.0f * 0.4f * 0.00762f;
    struct Case {
        const char* what;
        int32_t mode;
        uint8_t state;
        GizmoBase* carried;
        int8_t handLocator;
        float from[3], to[3];
    };
    const Case cases[] = {
        {"the piece carried: the object end at the hand", 1, kBuilderStateCarrying, piece, 4,
         {0, socketEnd, 0}, {7, 1.5f, 8}},
        {"the socket carried: the socket end at the hand", 1, kBuilderStateCarrying, out, 4,
         {7, 1.5f, 8}, {0, 1.1f, 0}},
        {"test play", 2, kBuilderStateCarrying, piece, 4, {0, socketEnd, 0}, {0, 1.1f, 0}},
        {"not carrying", 1, kBuilderStateRoaming, piece, 4, {0, socketEnd, 0}, {0, 1.1f, 0}},
        {"another piece carried", 1, kBuilderStateCarrying, nullptr, 4, {0, socketEnd, 0}, {0, 1.1f, 0}},
        {"no hand locator", 1, kBuilderStateCarrying, piece, -1, {0, socketEnd, 0}, {0, 1.1f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mode = c.mode;
        editor->playerState[1] = c.state;
        editor->lastPiece[1] = c.carried;
        params.handLocators[1] = c.handLocator;
        gDrawn = SocketDrawLog{};
        Sockets()->Draw(&world, 0.0f);
        ASSERT_EQ(gDrawn.wires.size(), 1u);
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(gDrawn.wires[0].from[k], c.from[k], 1e-6f) << k;
            EXPECT_NEAR(gDrawn.wires[0].to[k], c.to[k], 1e-6f) << k;
        }
    }
    // The holder itself: the carrier, and nothing written for a hand not yet known.
    editor->playerState[1] = kBuilderStateCarrying;
    editor->lastPiece[1] = piece;
    params.handLocators[1] = 4;
    float a[3] = {}, b[3] = {};
    EXPECT_EQ(Builder_WireHolder(editor.get(), out, a, piece, b), carrier.get());
    EXPECT_EQ(b[0], 7.0f);
    carrier->typeBlock.locators[4][13] = 2000000.0f;
    b[0] = 0.0f;
    EXPECT_EQ(Builder_WireHolder(editor.get(), out, a, piece, b), nullptr);
    EXPECT_EQ(b[0], 0.0f);
    EXPECT_EQ(Builder_WireHolder(nullptr, out, a, piece, b), nullptr);

    theBuilderEditor = savedEditor;
    PlayerSlots[0] = savedSlots[0];
    PlayerSlots[1] = savedSlots[1];
}

} // namespace
