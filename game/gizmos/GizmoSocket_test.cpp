/*
 * Tests the sockets against the gizmo framework with small worlds built by hand. GizmoSocketTest
 * makes sockets, piece records and builder levels, and most tests set socket fields directly, run
 * a frame or a wiring update and read the results. SocketView replaces the global camera, buffers
 * and builder mode so that a real Draw can be read back as models, lines and texts. Much of the
 * state is global or is pointed to from the world, so each test or helper has to undo its changes
 * before its own objects go away.
 */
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
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/gizmos/LitDrawTestSupport_test.h"
#include "game/characters/CharacterUpdate.h"
#include "game/front-end/PrintedTextTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryprim_gen.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kSocketTypes[] = {
    {RegisterTestA, nullptr}, {RegisterTestB, nullptr}, {GizmoSocket_Register, nullptr}, {nullptr, nullptr}};
// The index of the socket row in the table above, counting from 0; the two must change together.
constexpr int32_t kTypeSocket = 2;

// Builds a world with two plain test types and the socket type. Piece records and the level record
// live in the fixture, while the world and the gizmos only point to them.
class GizmoSocketTest : public GizmoFixture {
public:
    const GizmoTypeTableRow* Types() const override { return kSocketTypes; }
    void SetUp() override
    {
        // Saved before the base set-up, which registers the types and so overwrites the global
        // index.
        savedType_ = gGizmoSocketType;
        GizmoFixture::SetUp();
    }
    void TearDown() override
    {
        // The gizmos' pointers into pieces_ are cleared while the gizmos still exist, before the
        // base class takes the world down.
        for (BuilderPiece& p : pieces_)
            if (p.templateGizmo)
                p.templateGizmo->builderPiece = nullptr;
        world.builderPieces = nullptr;
        // Only the fixture's own level is taken off; a test that sets another one removes it
        // itself.
        if (world.level == &builderLevel_)
            world.level = nullptr;
        GizmoFixture::TearDown();
        gGizmoSocketType = savedType_;
    }
    // The level becomes one built by the builder, so its sockets are wired.
    void BuilderLevel()
    {
        builderLevel_.flags2 = kLevel2BuiltByBuilder;
        world.level = &builderLevel_;
    }
    // The socket's builder placement on the stud column, owned by the socket as the builder's own is.
    void Key(GizmoSocket* s, uint16_t studX, uint16_t studZ)
    {
        auto* p = static_cast<BuilderPlacement*>(std::calloc(1, sizeof(BuilderPlacement)));
        p->studX = static_cast<int16_t>(studX);
        p->studZ = static_cast<int16_t>(studZ);
        s->builderRecord = p;
    }
    // The gizmo's piece record in the level's builder pieces, with the flags.
    void PieceFlags(GizmoBase* g, uint32_t flags)
    {
        // A second call for the same gizmo changes its flags in place, which lets a test rewire
        // with other flags without piling up records.
        for (BuilderPiece& p : pieces_)
            if (p.templateGizmo == g) {
                p.flags = flags;
                return;
            }
        // A deque keeps its elements where they are when it grows at the end, so the list pointers
        // to earlier records stay valid; a vector could move them.
        BuilderPiece& p = pieces_.emplace_back();
        p.templateGizmo = g;
        p.flags = flags;
        // New records go in at the head of the world's list.
        p.next = world.builderPieces;
        world.builderPieces = &p;
    }
    GizmoSocketManager* Sockets() { return static_cast<GizmoSocketManager*>(GizmoSys_GetManager(sys, kTypeSocket)); }
    // Sockets join the manager's list in the order they are made, which decides who is updated
    // first. Reset comes last and leaves the three fields set before it alone.
    GizmoSocket* Make(uint8_t direction, float delay, GizmoBase* linked = nullptr)
    {
        auto* s = static_cast<GizmoSocket*>(GizmoManager::CreateGizmo(Sockets(), &world, nullptr, 0, 0));
        s->direction = direction;
        s->delay = delay;
        s->linked = linked;
        s->Reset(&world);
        return s;
    }
    // The default step of 0.5 adds up exactly in floating point, so tests can compare charges with
    // delays without a tolerance.
    void Frame(float dt = 0.5f) { Sockets()->PostUpdate(&world, dt); }

private:
    int32_t savedType_ = -1;
    LevelRecord builderLevel_{};
    std::deque<BuilderPiece> pieces_;
};

TEST_F(GizmoSocketTest, AnUnwiredOutSocketPowersAfterItsOwnDelay)
{
    // With no wires the inputs count as ready, so the charge goes 0.5 after the first frame and
    // 1.0 after the second, where it meets the delay.
    GizmoSocket* out = Make(0, 1.0f);
    EXPECT_STREQ(out->GetOutputName(0), "Active");
    EXPECT_EQ(out->GetOutputName(1), nullptr);
    EXPECT_EQ(out->GetOutput(0, 0), 0u);
    Frame();
    EXPECT_EQ(out->GetOutput(0, 0), 0u);
    Frame();
    EXPECT_EQ(out->GetOutput(0, 0), 1u);
    // The in-socket reads 1 before any frame has run: its delay of 3 holds back only the
    // out-sockets wired to it, not its own output.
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
    // The wires are set by hand, so no builder level or stud columns are needed here.
    out->wires = {a, b};
    follow->wires = {b};
    Frame();
    EXPECT_EQ(follow->GetOutput(0, 0), 1u); // b's delay and its own are 0
    EXPECT_EQ(out->GetOutput(0, 0), 0u);    // a has 0.5 of 1.0
    // In this frame a goes from 0.5 to 1.0 and is ready; out then charges from 0 to 0.5, its whole
    // delay, and powers at once. Were a made after out, out would see the old 0.5 and power a
    // frame later.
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
    // One step below the limit, so the first step reaches 600 and the second has nowhere to go.
    GizmoSocket* s = Make(0, 599.0f);
    EXPECT_TRUE(s->StepProperty(0, 1.0f));
    EXPECT_TRUE(s->edited);
    EXPECT_EQ(s->GetProperty(0), 600.0f);
    EXPECT_FALSE(s->StepProperty(0, 1.0f));
    EXPECT_EQ(s->GetProperty(0), 600.0f);
    // From 0.5 a step down of 1 stops at 0 and still reports a change; the next one reports none.
    s->SetProperty(0, 0.5f);
    EXPECT_TRUE(s->StepProperty(0, -1.0f));
    EXPECT_EQ(s->GetProperty(0), 0.0f);
    EXPECT_FALSE(s->StepProperty(0, -1.0f));
    // There is only property 0; any other index is refused and reads as 0.
    EXPECT_FALSE(s->StepProperty(1, 1.0f));
    EXPECT_EQ(s->GetProperty(1), 0.0f);
    EXPECT_EQ(s->GetNumProperties(), 1);
    float mid[3];
    EXPECT_FALSE(s->GetPropertyPosition(0, mid)); // unlinked
    TestGizmo* piece = Place(kTypeA, "Piece");
    piece->position[0] = 2.0f;
    s->linked = piece;
    ASSERT_TRUE(s->GetPropertyPosition(0, mid));
    // The socket is at x = 0 and the piece at x = 2, so the middle is 1.
    EXPECT_EQ(mid[0], 1.0f);
}

TEST_F(GizmoSocketTest, DeletingAPiecesGizmoDeletesItsSocketsAndTheReverse)
{
    TestGizmo* piece = Place(kTypeA, "Piece");
    // Piece gets an in-socket and an out-socket, so one deletion has to remove two sockets. The
    // lookup below finds the in-socket because it was made first.
    GizmoSocket* in = Make(1, 0.0f, piece);
    Make(0, 0.0f, piece);
    TestGizmo* other = Place(kTypeA, "Other");
    GizmoSocket* kept = Make(1, 0.0f, other);
    GizmoSocket* out = Make(0, 0.0f);
    out->wires = {in, kept};
    EXPECT_EQ(GizmoSocket_FindByObject(&world, piece), in);
    EXPECT_EQ(GizmoSocket_FindByObject(nullptr, piece), nullptr);
    // Of the four sockets the two on Piece go, leaving kept and the unlinked out. This runs
    // through the restart of the walk in OnGizmoRemoved.
    GizmoManager::DeleteGizmo(Manager(kTypeA), piece, 0);
    EXPECT_EQ(Sockets()->gizmos.count, 2u);
    EXPECT_EQ(GizmoSocket_FindByObject(&world, piece), nullptr);
    ASSERT_EQ(out->wires.size(), 1u); // the deleted in-socket left the wire list
    EXPECT_EQ(out->wires[0], kept);

    // The reverse direction: ReleaseAttached deletes Other, the last gizmo of its type, and out
    // loses its last wire.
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
    BuilderLevel();
    // Three sockets share column (1, 3). The lone out-socket and the stray in-socket stand on
    // columns of their own and are joined to nothing.
    Key(out, 1, 3);
    Key(in1, 1, 3);
    Key(in2, 1, 3);
    Key(loneOut, 9, 9);
    Key(stray, 2, 0);
    // One source with the counted flag and one without give counts of 1 and 1, and the counted one
    // decides the state: 2.
    PieceFlags(p1, 0x200);
    PieceFlags(p2, 0);
    GizmoSocket_UpdateWiring(&world);
    EXPECT_EQ(out->wires.size(), 2u);
    EXPECT_EQ(out->countedSources, 1);
    EXPECT_EQ(out->otherSources, 1);
    EXPECT_EQ(target->socketState, 2);
    EXPECT_EQ(lone->socketState, 1);    // nothing wired
    PieceFlags(p2, 0x200);
    // The flags on the target's own piece play no part; only the pieces behind the in-sockets are
    // read.
    PieceFlags(target, 0x10000);
    GizmoSocket_UpdateWiring(&world);
    EXPECT_EQ(target->socketState, 3);
    // With neither source counted both become other sources, which gives state 4.
    PieceFlags(p1, 0);
    PieceFlags(p2, 0);
    GizmoSocket_UpdateWiring(&world);
    EXPECT_EQ(target->socketState, 4);
    // Only builder levels are wired.
    world.level = nullptr;
    // 7 is a value the wiring does not hand out, and an update would first reset it to 0, so
    // finding it unchanged shows that the update stopped early.
    target->socketState = 7;
    GizmoSocket_UpdateWiring(&world);
    EXPECT_EQ(target->socketState, 7);
}

// The game's own wiring services in a builder level: the sockets on one stud column are wired,
// the wired pieces' records count the sources, and a level not built by the builder is left alone.
TEST_F(GizmoSocketTest, TheGamesWiringJoinsSocketsOnOneStudColumnOfABuilderLevel)
{
    LevelRecord record;
    record.flags2 = kLevel2BuiltByBuilder;
    world.level = &record;
    TestGizmo* target = Place(kTypeA, "Target");
    TestGizmo* p1 = Place(kTypeA, "P1");
    TestGizmo* p2 = Place(kTypeA, "P2");
    GizmoSocket* out = Make(0, 0.0f, target);
    GizmoSocket* in1 = Make(1, 0.0f, p1);
    GizmoSocket* in2 = Make(1, 0.0f, p2);
    // It differs from the others only in studZ, 8 against 7, so a key built from studX alone would
    // wrongly join it.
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
    // The whole vector is compared, so the wires must also follow the order of the socket list.
    EXPECT_EQ(out->wires, (std::vector<GizmoSocket*>{in1, in2}));
    EXPECT_EQ(out->countedSources, 1);
    EXPECT_EQ(out->otherSources, 1);
    EXPECT_EQ(target->socketState, 2);

    record.flags2 = 0;
    target->socketState = 7;
    GizmoSocket_UpdateWiring(&world);
    EXPECT_EQ(target->socketState, 7) << "not a builder level";
    // The records are on this test's stack, while a socket owns its builder record; they must be
    // off the sockets before the fixture deletes them.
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
    // The first case meets all three conditions: a builder level, a builder record and mode 1.
    // Each of the others breaks exactly one of them.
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
    // The record and the level are locals, so the world must let go of them before the rest of the
    // test goes on.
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
    // A gizmo without a piece record counts as visible.
    EXPECT_FALSE(GizmoWorld_PieceStartsInvisible(&world, Place(kTypeA, "NoPiece")));
    // A complex gizmo asks its piece for an option by the pieces file's word.
    KeptGizmoTypeHooks kept;
    WorldInfo* const worldBefore = gCurrentWorld;
    gCurrentWorld = &world;
    // This bit is what the first query below finds. The option's spelling there differs in case
    // from the later one, so the lookup must ignore case.
    pieces[0].flags |= 0x1000;
    EXPECT_TRUE(ComplexGizmo_PieceHasOption(hidden, "ifnosocketsdontactivate"));
    EXPECT_TRUE(ComplexGizmo_PieceHasOption(hidden, "StartInvisible"));
    // The shown piece has no flags, so a known option is false for it; a word that is no option at
    // all is false as well.
    EXPECT_FALSE(ComplexGizmo_PieceHasOption(shown, "IfNoSocketsDontActivate"));
    EXPECT_FALSE(ComplexGizmo_PieceHasOption(hidden, "NoSuchOption"));
    gCurrentWorld = worldBefore;
    // An obstacle of such a piece stays hidden outside the builder's mode 1.
    const GizmoObstacleHooks savedObstacle = gGizmoObstacle;
    WorldInfo* const savedWorld = gCurrentWorld;
    gCurrentWorld = &world;
    GizmoObstacle obstacle;
    // The second record now belongs to an obstacle on the stack, which therefore has to be
    // unhooked again at the end.
    pieces[1].templateGizmo = &obstacle;
    pieces[1].flags = kPieceStartInvisible;
    EXPECT_TRUE(GizmoObstacle_StartsHidden(&obstacle));
    // The builder flag, the builder record and mode 1 together turn the same obstacle, flags
    // unchanged, from hidden to shown.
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
    // The piece records are local to the test while these gizmos live on in the fixture, so their
    // pointers are cleared here.
    hidden->builderPiece = shown->builderPiece = nullptr;
    world.builderPieces = nullptr;
}

TEST_F(GizmoSocketTest, LoadedNamesLinkAfterLoadingAndProgressKeepsTheirBits)
{
    Place(kTypeA, "Door");
    GizmoSocket* s = Make(1, 3.0f);
    // The name is put where LoadExtraData would leave it, so EndLoad can be tested without a file.
    std::strcpy(s->linkedName, "Door");
    GizmoSocket* u = Make(0, 0.0f);
    std::strcpy(u->linkedName, "Nobody");
    Sockets()->EndLoad(&world);
    ASSERT_NE(s->linked, nullptr);
    EXPECT_STREQ(s->linked->name, "Door");
    EXPECT_EQ(u->linked, nullptr); // a name no gizmo has stays unlinked

    GizmoProgress* progress = Sockets()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    // The socket is hidden for the save and shown again after it, so only the stored bit can hide
    // it once more on loading.
    s->SetVisible(0);
    Sockets()->SaveProgress(&world, progress);
    s->SetVisible(1);
    Sockets()->LoadProgress(&world, progress);
    EXPECT_FALSE(s->flags & kGizmoVisible);
    // The second socket's bit has to stay apart from the first one's.
    EXPECT_TRUE(u->flags & kGizmoVisible);
    GizmoSocket_ResetProgress(&world, progress);
    EXPECT_EQ(progress->items[1]->GetBit(0), 1);
    delete progress;
}

// The builder's view, read back from the real draws: the direction models
// drawn (0 the in-model, 1 the out-model), the engine's lines and the printed
// delay texts, seen by a camera 5 m behind the sockets' column looking along +z.
class SocketView {
public:
    struct Wire {
        float from[3], to[3];
        uint32_t colour;
    };

    explicit SocketView(WorldInfo& level, int32_t mode)
        : specials_(level), keptCamera_(ryFrameState.currentCamera), keptMode_(gBuilderMode),
          keptArea_(gBuilderAreaFlag)
    {
        // The order of these two calls gives the piece numbers that Models returns: 0 for the
        // in-model, 1 for the out-model.
        scene_.Piece(specials_, "ConnectionIn");
        scene_.Piece(specials_, "ConnectionOut");
        RyPrimInitFormats();
        // The engine's per-frame meshes are given this object's memory, and the pointers left from
        // earlier frames are cleared so nothing is drawn into old storage.
        arenaCursor_ = arenaBytes_.data();
        arena_ = RyMemArena{&arenaCursor_, arenaBytes_.data() + arenaBytes_.size()};
        ryFrameMeshArena = &arena_;
        ryFramePrimMeshes[0] = ryFramePrimMeshes[1] = nullptr;
        keptBuffer_ = ryDynamicVertexBuffer;
        // A fresh buffer over the object's own bytes starts at offset 0, so Wires can read the
        // lines straight back from it.
        ryDynamicVertexBuffer = RyDynamicVertexBuffer{};
        ryDynamicVertexBuffer.base = lineBytes_.data();
        ryDynamicVertexBuffer.capacity = static_cast<uint32_t>(lineBytes_.size());
        // Emptied contexts keep a batch begun earlier from carrying on into the new buffer.
        for (auto& c : g_PrimContext)
            c = RyPrimContext{};
        keptMaterial3D_ = ryPrimDefaultMaterial3D;
        lineMaterial_.kind = 168; // colours unhalved
        ryPrimDefaultMaterial3D = &lineMaterial_;
        Look(0.0f);
        gBuilderMode = mode;
        gBuilderAreaFlag = 1;
    }
    ~SocketView()
    {
        // The globals must stop pointing to this object's members before those are destroyed.
        ryFrameMeshArena = nullptr;
        ryDynamicVertexBuffer = keptBuffer_;
        ryPrimDefaultMaterial3D = keptMaterial3D_;
        // The kept camera is const, so a copy is handed over for setting.
        RYCAMERA back = keptCamera_;
        RyCameraSet(&ryFrameState, &back, 0);
        gBuilderMode = keptMode_;
        gBuilderAreaFlag = keptArea_;
    }
    // The engine's globals hold the addresses of members, so a copy would share or outlive them.
    SocketView(const SocketView&) = delete;
    SocketView& operator=(const SocketView&) = delete;

    // The camera at (0, 0.5, -5), facing along +z, or turned by the angle about y.
    void Look(float yaw)
    {
        RYCAMERA c{};
        RyMtxSetIdentity(c.world);
        // Radians become the engine's 65536 units per turn: half a turn, 3.14159, gives 32768. The
        // position is written afterwards, so the camera turns on the spot.
        RyMtxRotateY(c.world, static_cast<int32_t>(yaw * 65536.0f / 6.2831853f));
        c.world[13] = 0.5f;
        c.world[14] = -5.0f;
        c.fov = 1.0f;
        c.aspect = 1.0f;
        c.nearDist = 0.1f;
        c.farDist = 100.0f;
        RyCameraSet(&ryFrameState, &c, 0);
    }
    void Clear()
    {
        scene_.Clear();
        // Setting the used size back to 0 makes the next lines start at the beginning again, where
        // Wires begins to read.
        ryDynamicVertexBuffer.used = 0;
        text_.runs().clear();
    }
    std::vector<int32_t> Models() const
    {
        std::vector<int32_t> out;
        for (const gizmo_test::LitDraw& d : scene_.Draws())
            out.push_back(d.piece);
        return out;
    }
    std::vector<Wire> Wires() const
    {
        constexpr uint32_t kLineFormat = 5; // the engine's lines
        const PrimVertexFormat& f = g_PrimVertexFormats[kLineFormat];
        // The printed delays' glyphs share the buffer: their batches' bytes are passed over.
        std::vector<std::pair<uint32_t, uint32_t>> text;
        // Glyphs and lines sit in one buffer, and only the draw commands tell them apart. The byte
        // range of each matching mesh is collected here so that the loop below can jump over it.
        for (const RyDListCmd& c : ry::test::Commands(ryDListImmediate)) {
            const RyRenderMesh* mesh = c.opcode == 147 && c.kind == 3 ? RyDListOperandPtr<const RyRenderMesh>(c.operand)
                                                                      : nullptr;
            if (mesh && mesh->bufferCount && mesh->buffers[0].buffer) {
                const RyVertexBufferData& b = mesh->buffers[0].buffer->block;
                text.push_back({b.offset, b.offset + b.byteSize});
            }
        }
        std::vector<Wire> out;
        // A line is two vertices, so the walk goes two strides at a time; a stride of 0, from
        // formats not set up, yields nothing.
        for (uint32_t at = 0; f.stride && at + 2 * f.stride <= ryDynamicVertexBuffer.used; at += 2 * f.stride) {
            for (const auto& [from, to] : text)
                if (at >= from && at < to)
                    at = to;
            // The jump over glyphs can land at the end of the used bytes, so the bound is tested
            // again before reading.
            if (at + 2 * f.stride > ryDynamicVertexBuffer.used)
                break;
            Wire w{};
            const uint8_t* v = ryDynamicVertexBuffer.base + at;
            // Fields are copied out byte by byte because the buffer promises no alignment for
            // floats.
            std::memcpy(w.from, v + f.position, sizeof w.from);
            std::memcpy(w.to, v + f.stride + f.position, sizeof w.to);
            uint32_t stored = 0;
            std::memcpy(&stored, v + f.colour, sizeof stored);
            w.colour = RyPrimColour(stored, 0); // its red and blue swap undoes itself
            out.push_back(w);
        }
        return out;
    }
    std::vector<game::test::PrintedText::Run>& Texts() { return text_.runs(); }
    KuboSpecial* InModel() { return SpecialSystem_FindSpecial(specials_, "ConnectionIn", 0); }

private:
    gizmo_test::LevelSpecialList specials_;
    gizmo_test::LitDrawScene scene_;
    game::test::PrintedText text_;
    std::vector<uint8_t> arenaBytes_ = std::vector<uint8_t>(1 << 16);
    uint8_t* arenaCursor_ = nullptr;
    RyMemArena arena_{};
    std::vector<uint8_t> lineBytes_ = std::vector<uint8_t>(1 << 14);
    RyDynamicVertexBuffer keptBuffer_{};
    RYMTL lineMaterial_{};
    RYMTL* keptMaterial3D_ = nullptr;
    // The kept values are taken in the initialiser list, before the constructor's body changes the
    // globals.
    const RYCAMERA keptCamera_;
    const int32_t keptMode_;
    const int32_t keptArea_;
};

TEST_F(GizmoSocketTest, TheBuilderSeesModelsWiresAndDelays)
{
    SocketView view(world, 2);
    Sockets()->BeginLoad(&world);
    // Its height of 1 puts the wire's piece end at 1.1, clearly apart from the socket end near
    // 0.03.
    TestGizmo* piece = Place(kTypeA, "Piece");
    piece->position[1] = 1.0f;
    // Three sockets on one piece cover an out-socket that is charging, an in-socket that is on,
    // and a parked one that must leave neither model nor wire.
    GizmoSocket* out = Make(0, 4.0f, piece);
    GizmoSocket* in = Make(1, 0.0f, piece);
    GizmoSocket* parked = Make(1, 0.0f, piece);
    parked->position[1] = 2000000.0f;
    out->charge = 1.0f; // charging: 3 s left

    Sockets()->Draw(&world, 0.0f);
    EXPECT_EQ(view.Models(), (std::vector<int32_t>{1, 0})) << "one model per socket, none for a parked one";
    std::vector<SocketView::Wire> wires = view.Wires();
    ASSERT_EQ(wires.size(), 2u);
    EXPECT_EQ(wires[0].colour, 0xFF00BFFFu) << "an out-socket not powered yet";
    EXPECT_NEAR(wires[0].from[1], 10.0f * 0.4f * 0.00762f, 1e-6f) << "from the socket end";
    EXPECT_FLOAT_EQ(wires[0].to[1], 1.1f) << "to just above the piece";
    EXPECT_EQ(wires[1].colour, 0xFFFF00FFu) << "an in-socket that is on";
    EXPECT_FLOAT_EQ(wires[1].from[1], 1.1f) << "an in-socket's wire runs from the piece";
    ASSERT_EQ(view.Texts().size(), 1u) << "in test play only the charging socket shows its time";
    // Kept for later: the text of a charging socket is compared with a plain one drawn in mode 1.
    const float strongScale = view.Texts()[0].scale;
    // The printer's colour channels run to 128: an out-socket's text is (255, 63, 31) halved.
    EXPECT_EQ(view.Texts()[0].Red(), 127);
    EXPECT_EQ(view.Texts()[0].Green(), 31);

    // Editing: every linked socket shows its delay, wires in their plain colours.
    gBuilderMode = 1;
    // Power would brighten the wire in test play too, but mode 1 uses the bright colour whatever
    // the state.
    out->powered = true;
    view.Clear();
    Sockets()->Draw(&world, 0.0f);
    wires = view.Wires();
    ASSERT_EQ(wires.size(), 2u);
    EXPECT_EQ(wires[0].colour, 0xFF00FFFFu);
    ASSERT_EQ(view.Texts().size(), 2u);
    EXPECT_EQ(view.Texts()[1].Red(), 0) << "an in-socket's text is green";
    EXPECT_EQ(view.Texts()[1].Green(), 127);
    EXPECT_FLOAT_EQ(strongScale, 1.5f * view.Texts()[1].scale) << "a charging socket's text is larger";

    // A wire's middle behind the camera, or out of its view, shows no text.
    view.Look(3.14159265f);
    view.Clear();
    Sockets()->Draw(&world, 0.0f);
    EXPECT_TRUE(view.Texts().empty());
    // One radian leaves the wire's middle ahead of the camera, about 5 * cos(1) = 2.7 away along
    // its axis, but off to the side. So this checks the screen limit, where the half turn before
    // it checked the test for being behind.
    view.Look(1.0f);
    Sockets()->Draw(&world, 0.0f);
    EXPECT_TRUE(view.Texts().empty());
    view.Look(0.0f);

    // An edited socket's mark is read once.
    gBuilderMode = 2;
    // Without a charge the out-socket shows no text, which leaves the edited in-socket as the one
    // source of text.
    out->charge = 0.0f;
    in->edited = true;
    view.Clear();
    Sockets()->Draw(&world, 0.0f);
    EXPECT_EQ(view.Texts().size(), 1u);
    EXPECT_FALSE(in->edited);
    view.Clear();
    // The first draw cleared the mark, so the second one finds no reason to print.
    Sockets()->Draw(&world, 0.0f);
    EXPECT_TRUE(view.Texts().empty());

    // Outside builder areas, or outside the builder's modes, nothing is drawn.
    view.Clear();
    // The two conditions are broken one at a time: first the area flag with mode 2 still set, then
    // the mode with the flag back on.
    gBuilderAreaFlag = 0;
    Sockets()->Draw(&world, 0.0f);
    gBuilderAreaFlag = 1;
    gBuilderMode = 0;
    Sockets()->Draw(&world, 0.0f);
    EXPECT_TRUE(view.Models().empty());
    EXPECT_TRUE(view.Wires().empty());

    // The ghost is the direction's model; a socket without a model draws none.
    const float at[3] = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(Sockets()->DrawPreview(in, at, 0, 0, 0, 1.0f, 0, 0, 0), 1u);
    EXPECT_EQ(view.Models(), (std::vector<int32_t>{0}));
    // The three refusals differ: here the direction's model is missing, and in the next call there
    // is no socket at all.
    Sockets()->inModel = nullptr;
    EXPECT_EQ(Sockets()->DrawPreview(in, at, 0, 0, 0, 1.0f, 0, 0, 0), 0u);
    EXPECT_EQ(Sockets()->DrawPreview(nullptr, at, 0, 0, 0, 1.0f, 0, 0, 0), 0u);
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
    SocketView view(world, 1);
    // The editor and the player slots are global and will point to locals of this test, so the old
    // values are kept for the end.
    BuilderEditor* savedEditor = theBuilderEditor;
    CharacterInstance* savedSlots[2] = {PlayerSlots[0], PlayerSlots[1]};
    // Five locators make index 4, used below as the hand, the last valid one.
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
    // Elements 12 to 14 of a locator's matrix are its position, so this puts the hand at (7, 1.5,
    // 8), away from both ends of the wire.
    std::memcpy(&carrier->typeBlock.locators[4][12], hand, sizeof hand);
    params.handLocators[1] = 4;
    carrier->record = &model.record;
    // Only slot 1 holds a player, so the editor's entries with index 1 are the ones that count.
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
    // The first two cases move one end each to the hand. Each of the others changes one condition
    // of the first case, and both ends must then stay at 0.03048 above the socket and 0.1 above
    // the piece.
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
        gBuilderMode = c.mode;
        // Mode, state, carried gizmo and hand locator are all set again for each case, so no case
        // depends on the one before.
        editor->playerState[1] = c.state;
        editor->lastPiece[1] = c.carried;
        params.handLocators[1] = c.handLocator;
        view.Clear();
        Sockets()->Draw(&world, 0.0f);
        const std::vector<SocketView::Wire> wires = view.Wires();
        // There is one linked socket, so a second line would mean that something was left over
        // from the previous case.
        ASSERT_EQ(wires.size(), 1u);
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(wires[0].from[k], c.from[k], 1e-6f) << k;
            EXPECT_NEAR(wires[0].to[k], c.to[k], 1e-6f) << k;
        }
    }
    // The holder itself: the carrier, and nothing written for a hand not yet known.
    editor->playerState[1] = kBuilderStateCarrying;
    editor->lastPiece[1] = piece;
    params.handLocators[1] = 4;
    // Both ends start at zero, so a change in either shows that the function wrote it.
    float a[3] = {}, b[3] = {};
    EXPECT_EQ(Builder_WireHolder(editor.get(), out, a, piece, b), carrier.get());
    EXPECT_EQ(b[0], 7.0f);
    // A hand at this height counts as not yet placed: no holder is returned, and b keeps the 0
    // given to it just below.
    carrier->typeBlock.locators[4][13] = 2000000.0f;
    b[0] = 0.0f;
    EXPECT_EQ(Builder_WireHolder(editor.get(), out, a, piece, b), nullptr);
    EXPECT_EQ(b[0], 0.0f);
    EXPECT_EQ(Builder_WireHolder(nullptr, out, a, piece, b), nullptr);

    // The globals are put back before the editor and the carrier are freed at the end of the test.
    theBuilderEditor = savedEditor;
    PlayerSlots[0] = savedSlots[0];
    PlayerSlots[1] = savedSlots[1];
}

} // namespace
