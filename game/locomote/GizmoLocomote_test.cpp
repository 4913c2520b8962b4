/*
 * Drives a levitated construction, its manager and the characters that carry its pieces, from
 * level bytes and save data up to physics joints and AI navigation. A test makes a construction
 * from section bytes or with Make, moves its parts by writing their matrices, calls one step or a
 * manager update, and reads back states, joins and outputs. The fixtures build on each other:
 * parts first, then hand-made studs, then frames, box shapes, casters or a navigation graph. Many
 * of the hooks involved are globals, so a test or fixture that changes one puts it back.
 * Constructions are let go before the parts they point at.
 */
#include "game/locomote/GizmoLocomote.h"
#include "game/locomote/LocomoteBodies.h"
#include "game/locomote/LocomoteCharacter.h"
#include "game/characters/Players.h"
#include "game/controls/GamePadsTestSupport_test.h"
#include "game/basics/GameRandom.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/actions/BoltTypes.h"
#include "game/actions/Bolts.h"
#include "game/gizmos/GizmoPlug.h"

#include "game/characters/CharacterGizmoTarget.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/actions/ActionTypes.h"
#include "game/gizmos/GizmoMagicInterface.h"
#include "game/app/GameHookRecords.h"
#include "game/basics/GameMaths.h"
#include "game/gizmos/Sparkles.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/BuilderPieceTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/BeamQuadsTestSupport_test.h"
#include "game/gizmos/GizmoGroundTestSupport_test.h"
#include "game/gizmos/EngineSpecialTestSupport_test.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/LevelAnimSetsTestSupport_test.h"
#include "game/app/GameRules.h"
#include "game/hud/WorldText.h"
#include "game/items/ItemMarkersTestSupport_test.h"
#include "game/levels/LevelLightPool.h"
#include "physics/Entity.h"
#include "physics/ConvexGeom.h"
#include "physics/Joint.h"
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"
#include "game/gizmos/GizmoAIGraph.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoPlatforms.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIGraphLinks.h"
#include "gameapi/ai/AIMadeNodes.h"
#include "gameapi/ai/AINavGroups.h"
#include "gameapi/ai/AIWorld.h"
#include "gameapi/framework/ShortString.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/levels/LevelContainer.h"

#include <algorithm>
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include "game/specials/FloatingBricks.h"
#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/camera/CameraNeighbours.h"
#include "game/camera/CameraUpdate.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

// A part as a level has it: a rigid object of its own with a box body
// (dynamic for a piece, fixed for a plate; the body goes with the object), or
// a plain scene object without one, over an engine special whose box about its
// origin has half sides 0.1 unless a test says, filed in the level's specials
// under a name of its own.
constexpr int32_t kPlainPart = -1; // the motion of a part without a body
// A base of LocoPart rather than a member, because bases are built in the order they are listed
// and members only after all of them. The KuboSpecial base takes the scene object's pointer in its
// constructor, so the object has to exist by then.
struct LocoPartObject {
    LocoPartObject(const RyHSpecial& drawn, int32_t motion)
    {
        if (motion == kPlainPart) {
            own = std::make_unique<SceneObject>(nullptr, drawn, 3);
        } else {
            auto rigid = std::make_unique<RigidObject>(nullptr, drawn, 3);
            auto* body = new RigidBody(motion);
            body->matrix = KineIdentity();
            // Mass is set just where the body has a motion state. The 2.0 matters to the bolt
            // tests: they expect a tenth of it, 0.2, as the factor of a push.
            if (body->state)
                body->state->SetBoxMass(2.0f, KineVec(0.5f, 0.5f, 0.5f, 0.0f));
            // The cast settles which base's address is stored, so whoever reads the field back has
            // to take it as a Placeable and not as a RigidObject.
            body->user = static_cast<Placeable*>(rigid.get());
            rigid->body = body;
            rigid->keepInScene = 1;
            own = std::move(rigid);
        }
        own->SetVisible(1);
    }
    // Gives null for a part made with kPlainPart, which callers have to allow for.
    RigidObject* Rigid() const { return dynamic_cast<RigidObject*>(own.get()); }
    std::unique_ptr<SceneObject> own;
};

// One object plays three roles: the drawn engine special, the owner of the scene object and its
// body, and the level special that a construction's sets refer to. The private bases keep the
// first two out of the tests' way, while the public KuboSpecial base is what Obj casts back from.
class LocoPart : private EngineSpecialScene, private LocoPartObject, public KuboSpecial {
public:
    explicit LocoPart(int32_t motion)
        : EngineSpecialScene(CubeBox(0.1f), 0.5f), LocoPartObject(Handle(), motion), KuboSpecial(own.get())
    {
    }
    ~LocoPart() override
    {
        // Both ends of the link between special and scene object are cut here. Bases are destroyed
        // in reverse order, so KuboSpecial goes first while the object is still alive, and the
        // object with its body goes after it.
        object->special = nullptr;
        object = nullptr;
    }
    // Copying is ruled out because the specials list, the body's user field and the scene object
    // all hold this part's address.
    LocoPart(const LocoPart&) = delete;
    LocoPart& operator=(const LocoPart&) = delete;
    void File(SpecialSystem* list, const std::string& as)
    {
        // The string is kept in the part so that the pointer given to SetName stays good for the
        // part's whole life. Rename has to call SetName again, since assigning a new text may move
        // the characters.
        name = as;
        own->SetName(name.c_str());
        system = list;
        list->specials.Append(this);
    }
    // Its world matrix, which a test moves.
    float* Matrix() { return own->matrix; }
    SceneObject* Object() { return own.get(); }
    // Null both for a plain part and for a rigid part whose body is held aside by TakeBody.
    RigidBody* OwnBody() { return Rigid() ? static_cast<RigidBody*>(Rigid()->body) : nullptr; }
    // Its box about its origin.
    void SetHalf(float x, float y, float z)
    {
        // The box is symmetric about the origin, so one half side gives both corners: 0.1 becomes
        // -0.1 in extentA and 0.1 in extentB. Half relies on this when it hands out extentB as the
        // half sizes.
        const float h[3] = {x, y, z};
        for (int k = 0; k < 3; ++k) {
            engine.extentA[k] = -h[k];
            engine.extentB[k] = h[k];
        }
    }
    const float* Half() const { return engine.extentB; }
    void SetRadius(float r) { engine.sphereRadius = r; }
    void Rename(const std::string& as)
    {
        name = as;
        own->SetName(name.c_str());
    }
    // Without its body the part has no engine object; the body is kept to give back.
    void TakeBody()
    {
        // Needs a rigid part, and one GiveBody before the next call: a second call would find no
        // body and reset the keeper to null, destroying the body it held. If the body is never
        // given back, it is freed together with the part.
        kept_.reset(OwnBody());
        Rigid()->body = nullptr;
    }
    void GiveBody()
    {
        // Ownership passes back to the rigid object through release; with nothing kept aside the
        // object's body is left as it is.
        if (kept_)
            Rigid()->body = kept_.release();
    }
    std::string name;

private:
    std::unique_ptr<RigidBody> kept_;
};
struct Scene {
    // Held by pointer so that a part keeps its address when the vector grows; constructions and
    // lists refer to parts by address.
    std::vector<std::unique_ptr<LocoPart>> parts;
};
Scene* gScene = nullptr;
// An unchecked downcast, valid just for specials that Part made. A special from anywhere else must
// not be passed in.
LocoPart* Obj(KuboSpecial* s) { return static_cast<LocoPart*>(s); }
LocoPart* Obj(const LocomotePart* p) { return Obj(p->special); }

void Translate(float* m, float x, float y, float z)
{
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

// Rotation about y by a 16-bit angle, at a position.
void Yawed(float* m, uint16_t yaw, float x, float y, float z)
{
    // Angles are 16-bit with 65536 to a full turn, so 0x4000 is a quarter turn and 182 units are
    // about one degree. The corner element is written here as well, so the result is a full matrix
    // whatever the angle call does with it, and tests can compare all sixteen numbers.
    Gizmo_MatrixFromAngles(m, 0, yaw, 0);
    Translate(m, x, y, z);
    m[15] = 1.0f;
}

// A row of nulls ends the table. The plug type is registered alongside because a loose piece with
// a plug id is matched against the plugs of the level, and the plug test fetches their manager.
constexpr GizmoTypeTableRow kLocoTypes[] = {
    {RegisterTestA, nullptr}, {GizLocomote_Register, nullptr}, {GizmoPlug_Register, nullptr}, {nullptr, nullptr}};

class LocomoteTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kLocoTypes; }
    void SetUp() override
    {
        // Taken before the base fixture sets up the gizmo types, since registering the locomote
        // type can give this global a new value.
        savedType_ = gGizmoLocomoteType;
        GizmoFixture::SetUp();
        gScene = &scene;
        anims_ = std::make_unique<LevelAnimSets>(world);
        // The level's own pieces and plate, as the sections name them.
        for (int32_t i = 0; i < 8; ++i)
            Part(MOTION_DYNAMIC, "p" + std::to_string(i));
        // Together with p0 to p7 above, this is the name that Record writes into its references. A
        // section read from bytes finds its pieces and its plate among these parts, while Make
        // adds fresh parts of its own.
        Part(MOTION_FIXED, "bp");
    }
    void TearDown() override
    {
        GizmoFixture::TearDown(); // the constructions let go of their sets first
        scene.parts.clear();
        anims_.reset();
        gGizmoLocomoteType = savedType_;
        gScene = nullptr;
    }
    // A part of the level filed under the name (one of its own when none is given).
    LocoPart* Part(int32_t motion, std::string name = {})
    {
        scene.parts.push_back(std::make_unique<LocoPart>(motion));
        LocoPart* part = scene.parts.back().get();
        // The size is read after the part was added, so each unnamed part gets a different number.
        // With the nine named parts from SetUp in place, the first unnamed one is called part10.
        part->File(&anims_->specials,
                   name.empty() ? "part" + std::to_string(scene.parts.size()) : name);
        return part;
    }
    GizmoLocomoteManager* Locomotes()
    {
        return static_cast<GizmoLocomoteManager*>(GizmoSys_GetManager(sys, gGizmoLocomoteType));
    }
    // A construction of n pieces and one base plate, each with a dynamic body.
    GizmoLocomote* Make(int32_t pieces, int32_t plates = 1, int32_t pieceMotion = MOTION_DYNAMIC)
    {
        // Plates get a fixed body whatever pieceMotion says. Passing kPlainPart as pieceMotion
        // gives pieces with no body at all, which the bridge test needs.
        const float at[3] = {0, 0, 0};
        auto* g = static_cast<GizmoLocomote*>(GizmoManager::CreateGizmo(Locomotes(), &world, at, 0, 0));
        auto add = [this](GameAnimSet* set, int32_t n, int32_t motion) {
            for (int32_t i = 0; i < n; ++i)
                GameAnimObj_Create(set, Part(motion), 1.0f, 1.0e9f, 1, 1);
        };
        add(g->pieceSet, pieces, pieceMotion);
        add(g->plateSet, plates, MOTION_FIXED);
        // Reset comes after both sets are filled, so that the construction's pieces and plates are
        // made from what the sets hold. A part added later would not be among them.
        g->Reset(&world);
        return g;
    }
    // The point is in the part's own frame. The tests use kind 0 for a stud on top of a piece or
    // plate and kind 1 for a socket underneath.
    static void AddStud(std::vector<std::unique_ptr<LocomoteStud>>& list, float x, float y, float z, uint32_t kind)
    {
        list.push_back(std::make_unique<LocomoteStud>());
        *list.back() = LocomoteStud{x, y, z, kind};
    }
    Scene scene;
    std::unique_ptr<LevelAnimSets> anims_;

private:
    int32_t savedType_ = -1;
};

// One record of a "GizLocomote" section of the given version, with n piece references.
Giz Record(int32_t version, int32_t pieces, int32_t savedCount, uint32_t options, bool missing = false)
{
    // Writes the fields in the order the reader takes them, with a gate for each field that came
    // with a later version. Nothing in the bytes marks where a field starts, so a gate that
    // differs from the reader's shifts everything behind it.
    Giz g;
    std::string name = "crane";
    // The name field is sixteen bytes whatever the name's length; the rest is filled with zeros.
    name.resize(16, '\0');
    g.raw(name.data(), 16).vec(1, 2, 3);
    g.i8(3).i8(static_cast<int8_t>(pieces));
    for (int32_t i = 0; i < pieces; ++i) {
        const std::string ref = missing ? "missing" : "p" + std::to_string(i);
        // A reference is a length byte followed by the characters without an end mark: p0 is
        // written as 2, p, 0.
        g.i8(static_cast<int8_t>(ref.size())).raw(ref.data(), ref.size()).f32(0).f32(0).i32(0);
    }
    g.i8(3).i8(1).i8(2).raw("bp", 2).f32(0).f32(0).i32(0); // one base plate
    g.i8(3).i8(0);                                          // no extra base plates
    // Version 1 has no count of its own: it holds one plug id for each piece reference. From
    // version 2 the count is written out and may differ from the number of references, which the
    // reader has to cope with.
    const int32_t ids = version >= 2 ? savedCount : pieces;
    if (version >= 2)
        g.u16(static_cast<uint16_t>(savedCount));
    // The ids run 10, 11, 12 and so on, so a test can tell from the value which position a piece's
    // id was read from.
    for (int32_t k = 0; k < ids; ++k)
        g.u16(static_cast<uint16_t>(10 + k));
    if (version >= 2)
        g.f32(3.0f); // use radius
    if (version >= 5)
        g.f32(0.8f); // use height
    g.f32(4.0f).f32(5.0f); // half-width, height
    if (version >= 2)
        g.f32(6.0f); // half-depth
    g.i8(-1).i16(0x1234);
    // The options grew from 16 to 32 bits with version 7. For an older version the upper half is
    // cut off here, so 0xFFFF8001 goes out as 0x8001.
    if (version >= 7)
        g.i32(static_cast<int32_t>(options));
    else
        g.i16(static_cast<int16_t>(options));
    // The gates from here on do not rise with the version: 3, 6, 8 and then 4. The order is that
    // of the bytes. The values come back as reservedFloat 0.5, liftSpeed 1.5, boundsDepth 2.5 and
    // the use point offset.
    if (version >= 3)
        g.f32(0.5f);
    if (version >= 6)
        g.f32(1.5f);
    if (version >= 8)
        g.f32(2.5f);
    if (version >= 4)
        g.vec(0.1f, 0.2f, 0.3f);
    return g;
}

// The common gizmo record the framework reads after the fields from version 2.
Giz& Common(Giz& g) { return g.str("").vec(0, 0, 0).u8(1).u8(0).i32(0).u8(0); }

std::string File(int32_t version, const Giz& records, int32_t count = 1)
{
    // A section body is a version byte, a 16-bit record count and the records. From version 2 each
    // record has to be followed by the common gizmo fields, so callers add Common before passing
    // such a record in; version 1 goes without.
    Giz body;
    body.u8(static_cast<uint8_t>(version)).u16(static_cast<uint16_t>(count)).raw(records.bytes.data(), records.bytes.size());
    Giz file;
    file.i32(11).section("GizLocomote", body).i32(0).u8(0);
    return file.bytes;
}

// A version 1 record carries neither use radius, use height, half-depth nor the later floats, so
// this pins the value each of them takes when the section is silent.
TEST_F(LocomoteTest, VersionOneSectionReadsItsDefaults)
{
    ASSERT_TRUE(LoadGizBytes(File(1, Record(1, 2, 0, 0xFFFF8001u))));
    ASSERT_EQ(Locomotes()->gizmos.count, 1u);
    auto* g = static_cast<GizmoLocomote*>(Locomotes()->gizmos.First());
    EXPECT_STREQ(g->name, "crane");
    ASSERT_EQ(g->PieceCount(), 2);
    // The ids themselves are read and given out, yet the saved count stays 0 because version 1
    // holds no such field.
    EXPECT_EQ(g->savedPieceCount, 0);
    EXPECT_EQ(g->Piece(0)->plugId, 10);
    EXPECT_EQ(g->Piece(1)->plugId, 11);
    EXPECT_EQ(g->useRadius, 2.0f);
    EXPECT_EQ(g->useHeight, 0.55f);
    EXPECT_EQ(g->boundsHalfWidth, 4.0f);
    // With no half-depth in the record the half-width of 4 serves for both, which makes the bounds
    // square.
    EXPECT_EQ(g->boundsHalfDepth, 4.0f);
    EXPECT_EQ(g->options, 0x8001u) << "a 16-bit options word, zero-extended";
    EXPECT_EQ(g->fileLiftMode, -1);
    EXPECT_EQ(g->yawOffset, 0x1234);
    EXPECT_EQ(g->reservedFloat, 1.0f);
    EXPECT_EQ(g->liftSpeed, 1.0f);
    EXPECT_EQ(g->boundsDepth, 1.0f);
    EXPECT_EQ(g->usePointOffset[0], 0.0f);
}

// The ids in the section and the pieces that were found are counted separately. Three ids for two
// pieces: the third, 12, is read and dropped. One id for two pieces: the second piece keeps 0. If
// the surplus were left unread, the use radius would be taken from id bytes and all later fields
// would be wrong.
TEST_F(LocomoteTest, PlugIdCountsOtherThanTheResolvedSetKeepTheFieldsInStep)
{
    struct Case {
        int32_t version, pieces, saved;
        uint16_t secondPlug;
    } cases[] = {{3, 2, 3, 11}, {3, 2, 1, 0}, {8, 2, 5, 11}};
    for (const Case& c : cases) {
        Giz records = Record(c.version, c.pieces, c.saved, 0x2400);
        Common(records);
        ASSERT_TRUE(LoadGizBytes(File(c.version, records)));
        // Last picks the construction just read, whether or not those of the earlier rounds are
        // still in the list.
        auto* g = static_cast<GizmoLocomote*>(Locomotes()->gizmos.Last());
        ASSERT_EQ(g->PieceCount(), 2);
        EXPECT_EQ(g->savedPieceCount, c.saved);
        EXPECT_EQ(g->Piece(0)->plugId, 10);
        EXPECT_EQ(g->Piece(1)->plugId, c.secondPlug);
        EXPECT_EQ(g->useRadius, 3.0f);
        EXPECT_EQ(g->boundsHalfDepth, 6.0f);
        EXPECT_EQ(g->options, 0x2400u);
        EXPECT_EQ(g->reservedFloat, 0.5f);
        EXPECT_EQ(g->boundsDepth, c.version >= 8 ? 2.5f : 1.0f);
        EXPECT_EQ(g->usePointOffset[2], c.version >= 4 ? 0.3f : 0.0f);
    }
}

TEST_F(LocomoteTest, WrittenSectionReadsBackAsVersionEight)
{
    // The options value needs more than 16 bits, so it comes back whole only if the writer puts
    // out the 32-bit form of version 7 and later.
    Giz records = Record(8, 3, 3, 0x10403);
    Common(records);
    ASSERT_TRUE(LoadGizBytes(File(8, records)));
    // Catches the written file, so that its bytes can be read back here and loaded again.
    ry::test::FileLayerRoot root;
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "lvl", nullptr));
    const std::string bytes = root.Read("lvl");
    // The bytes looked for are the head of a section body: version 8 and a count of one record.
    EXPECT_NE(bytes.find(Giz().u8(8).u16(1).bytes), std::string::npos);
    ASSERT_TRUE(LoadGizBytes(bytes));
    auto* g = static_cast<GizmoLocomote*>(Locomotes()->gizmos.Last());
    EXPECT_EQ(g->PieceCount(), 3);
    EXPECT_EQ(g->savedPieceCount, 3);
    EXPECT_EQ(g->Piece(2)->plugId, 12);
    EXPECT_EQ(g->options, 0x10403u);
    EXPECT_EQ(g->useHeight, 0.8f);
    EXPECT_EQ(g->liftSpeed, 1.5f);
    EXPECT_EQ(g->boundsDepth, 2.5f);
    EXPECT_EQ(g->usePointOffset[1], 0.2f);
}

TEST_F(LocomoteTest, UnresolvedReferencesGiveAnEmptyConstruction)
{
    // The references name parts the level does not have. The construction itself is still made,
    // with no pieces, and each query has to answer for that case.
    Giz records = Record(8, 2, 2, LOCO_COMPLETE_ALL_CLICKED, true);
    Common(records);
    ASSERT_TRUE(LoadGizBytes(File(8, records)));
    auto* g = static_cast<GizmoLocomote*>(Locomotes()->gizmos.First());
    EXPECT_EQ(g->PieceCount(), 0);
    EXPECT_EQ(g->boundsHeight, 5.0f) << "the surplus plug ids were skipped";
    // All pieces clicked would be true of no pieces at all, so an empty construction has to be
    // turned down explicitly.
    EXPECT_EQ(GizmoLocomote_IsComplete(g), 0);
    EXPECT_EQ(GizmoLocomote_GetPieceIndex(g, nullptr), -1);
    EXPECT_EQ(GizmoLocomote_FindPieceByEngineObject(g, 100), nullptr);
    EXPECT_EQ(g->GetOutputName(0), nullptr);
    float out[3] = {9, 9, 9};
    EXPECT_FALSE(g->GetPartPosition(out, 0));
    // On failure the output is left as the caller had it, so callers have to look at the result
    // before using the point.
    EXPECT_EQ(out[0], 9.0f);
    // Without a piece at the index, the tag of the construction itself is given.
    g->editorTag = 77;
    EXPECT_EQ(g->GetPartTag(0), 77);
}

TEST_F(LocomoteTest, CompletionFollowsTheFirstRuleTheOptionsSelect)
{
    GizmoLocomote* g = Make(2);
    auto states = [&](uint32_t a, uint32_t b) {
        g->Piece(0)->state = a;
        g->Piece(1)->state = b;
    };
    // Rules are tried in a fixed order and the first one selected decides alone. 0x2400 asks for
    // corrected pieces, so two clicked ones give 0 although 0x2000 by itself accepts clicked and
    // plugged. Glued does not count as clicked, and with no rule selected the construction is
    // never complete.
    struct Case {
        uint32_t options, a, b;
        uint32_t complete;
    } cases[] = {
        {0x2400, kLocoClicked, kLocoClicked, 0},     {0x2400, kLocoCorrected, kLocoCorrected, 1},
        {0x2000, kLocoClicked, kLocoPlugged, 1},     {0x2000, kLocoClicked, kLocoGlued, 0},
        {0x0000, kLocoCorrected, kLocoCorrected, 0}, {0x0000, kLocoClicked, kLocoClicked, 0},
        {0x0002, kLocoClicked, kLocoClicked, 1},
    };
    for (const Case& c : cases) {
        g->options = c.options;
        states(c.a, c.b);
        EXPECT_EQ(g->GetOutput(0, 0), c.complete) << std::hex << c.options << " " << c.a << " " << c.b;
    }
    // At places: a piece 0.025 off its place, or turned away, does not count.
    g->options = LOCO_COMPLETE_AT_PLACES;
    states(kLocoClicked, kLocoClicked);
    Translate(Obj(g->Piece(1))->Matrix(), 0.025f, 0, 0);
    EXPECT_EQ(GizmoLocomote_IsComplete(g), 0);
    Translate(Obj(g->Piece(1))->Matrix(), 0.02f, 0, 0);
    EXPECT_EQ(GizmoLocomote_IsComplete(g), 1);
    // 0x1000 is 22.5 degrees. The piece is back at its place by position here, so the turn alone
    // makes it fail.
    Yawed(Obj(g->Piece(1))->Matrix(), 0x1000, 0, 0, 0);
    EXPECT_EQ(GizmoLocomote_IsComplete(g), 0);
    // Inactive gizmos read 0 unless forced.
    Yawed(Obj(g->Piece(1))->Matrix(), 0, 0, 0, 0);
    // The second argument of GetOutput forces a reading. Without it an inactive construction
    // answers 0, even though its pieces still meet the rule.
    g->SetFlag(kGizmoActive, 0);
    EXPECT_EQ(g->GetOutput(0, 0), 0u);
    EXPECT_EQ(g->GetOutput(0, 1), 1u);
}

TEST_F(LocomoteTest, PieceOutputsNeedFixedPlacesAndExistPerPiece)
{
    // Output 0 is the completion, outputs that name a piece count pieces from one, and 7 tells
    // whether the construction is in use. Piece outputs exist as far as there are pieces, so with
    // two pieces output 3 has no name and reads 0.
    GizmoLocomote* g = Make(2);
    EXPECT_STREQ(g->GetOutputName(0), "Complete");
    EXPECT_STREQ(g->GetOutputName(2), "Piece 2 Complete");
    EXPECT_EQ(g->GetOutputName(3), nullptr);
    EXPECT_STREQ(g->GetOutputName(7), "BeingUsed");
    for (auto& p : g->pieces)
        p->state = kLocoCorrected;
    EXPECT_EQ(g->GetOutput(3, 1), 0u) << "piece 3 does not exist";
    EXPECT_EQ(g->GetOutput(2, 1), 0u) << "without fixed places";
    g->options = LOCO_FIXED_PLACES;
    EXPECT_EQ(g->GetOutput(2, 1), 1u);
    EXPECT_EQ(g->GetOutput(3, 1), 0u);
}

TEST_F(LocomoteTest, BeingUsedAsksTheFirstPlayerInTheAction)
{
    GizmoLocomote* g = Make(1);
    GizmoLocomote* other = Make(1);
    CharacterInstance* const keptPlayers[2] = {PlayerSlots[0], PlayerSlots[1]};
    const int32_t keptAction = gLocomoteCaster.locomoteAction;
    // Any value would do as long as the players' action ids below are given the same one; the test
    // compares ids and never looks the action up by name.
    gLocomoteCaster.locomoteAction = 128; // "Locomote"
    CharacterInstance players[2];
    PlayerSlots[0] = &players[0];
    PlayerSlots[1] = &players[1];
    EXPECT_EQ(g->GetOutput(7, 0), 0u);
    // A player in the action, carrying one of the construction's pieces.
    players[1].typeBlock.action.id = static_cast<int16_t>(gLocomoteCaster.locomoteAction);
    players[1].typeBlock.action.object = g->Piece(0);
    EXPECT_EQ(g->GetOutput(7, 0), 1u);
    // Player 0 is in the action with a piece of another construction. That settles the answer for
    // both constructions, although player 1 is still carrying a piece of the first.
    players[0].typeBlock.action.id = static_cast<int16_t>(gLocomoteCaster.locomoteAction);
    players[0].typeBlock.action.object = other->Piece(0);
    EXPECT_EQ(g->GetOutput(7, 0), 0u) << "player 1 decides";
    EXPECT_EQ(other->GetOutput(7, 0), 1u);
    players[0].typeBlock.action.id = -1;
    EXPECT_EQ(g->GetOutput(7, 0), 1u) << "out of the action, player 1 holds nothing";
    // The slots point at characters on this function's stack, so they have to be put back before
    // it returns.
    PlayerSlots[0] = keptPlayers[0];
    PlayerSlots[1] = keptPlayers[1];
    gLocomoteCaster.locomoteAction = keptAction;
}

// The game camera takes in the piece a player levitates when the piece is one
// of the current level's constructions; a stray piece, or another action, leaves
// the focus on the character.
TEST_F(LocomoteTest, TheCameraFramesThePieceAPlayerLevitates)
{
    GizmoLocomote* g = Make(2);
    CharacterInstance* const kept = PlayerSlots[0];
    const int32_t keptAction = gLocomoteCaster.locomoteAction;
    gLocomoteCaster.locomoteAction = 128; // "Locomote"
    CharacterInstance player;
    player.stateFlags |= kCharActive | kCharPlayerControlled;
    player.playerIndex = 0;
    PlayerSlots[0] = &player;
    LocomotePiece* piece = g->Piece(1);
    static_cast<LocoPart*>(piece->special)->Matrix()[14] = 10.0f;
    // The stray piece is a complete piece at the same spot, but no construction of the level holds
    // it. Membership is thus the one thing in which it differs from the framed case.
    LocomotePiece stray;
    stray.special = Part(MOTION_DYNAMIC);
    static_cast<LocoPart*>(stray.special)->Matrix()[14] = 10.0f;
    const float eye[3] = {0.0f, 0.0f, -10.0f};

    struct Case {
        int32_t action;
        LocomotePiece* carried;
        bool framed;
    };
    const Case cases[] = {
        {128, piece, true},
        {128, &stray, false},
        {128, nullptr, false},
        {-1, piece, false},
    };
    for (const Case& k : cases) {
        player.typeBlock.action.id = static_cast<int16_t>(k.action);
        player.typeBlock.action.object = k.carried;
        CamPlayer p;
        ASSERT_EQ(GameCamN_GetPlayer(0, &p), 1);
        EXPECT_EQ(p.hasSecondary, k.framed ? 1 : 0) << k.action << " " << (k.carried == &stray);
        // The eye looks along +Z from -10 at a character at the origin. A framed piece at z = 10
        // draws the focus somewhere between the two, while otherwise it stays at exactly 0.
        float focus[3];
        GameCam_CharacterFocusPoint(p, focus, eye);
        if (k.framed) {
            EXPECT_EQ(p.secondary[2], 10.0f);
            EXPECT_GT(focus[2], 0.0f) << "drawn towards the piece";
            EXPECT_LT(focus[2], 10.0f);
        } else {
            EXPECT_EQ(focus[2], 0.0f);
        }
    }
    PlayerSlots[0] = kept;
    gLocomoteCaster.locomoteAction = keptAction;
}

TEST_F(LocomoteTest, ProgressKeepsFinishedPiecesAndTheNinthReadsBitSeven)
{
    GizmoLocomote* g = Make(9);
    g->options = LOCO_FIXED_PLACES;
    // Chosen to cover the limits of a single saved byte: piece 1 gives bit 1 and piece 7 gives bit
    // 7, while piece 8 has no bit of its own in it.
    for (int32_t k : {1, 7, 8})
        g->Piece(k)->state = kLocoCorrected;
    g->SetFlag(kGizmoVisible, 0);
    std::unique_ptr<GizmoProgress> progress(Locomotes()->CreateProgress(&world));
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->items[1]->GetBit(0), 1) << "reset to all ones";
    Locomotes()->SaveProgress(&world, progress.get());
    // 0x02 for piece 1 and 0x80 for piece 7. Item 0 holds the active flag, item 1 the visible flag
    // and item 2 the bits of the finished pieces.
    EXPECT_EQ(progress->items[2]->GetByte(0), 0x82);
    EXPECT_EQ(progress->items[0]->GetBit(0), 1);
    EXPECT_EQ(progress->items[1]->GetBit(0), 0);
    for (auto& p : g->pieces)
        p->state = kLocoIdle;
    g->SetFlag(kGizmoVisible, 1);
    Locomotes()->LoadProgress(&world, progress.get());
    // A finished piece comes back as correcting rather than corrected, so it still goes through
    // the step that fits it into its place.
    EXPECT_EQ(g->Piece(1)->state, kLocoCorrecting);
    EXPECT_EQ(g->Piece(7)->state, kLocoCorrecting);
    EXPECT_EQ(g->Piece(8)->state, kLocoCorrecting) << "piece 9 reads bit 7";
    EXPECT_EQ(g->Piece(2)->state, kLocoIdle);
    EXPECT_EQ(g->placementChanged, 1u);
    EXPECT_EQ(g->flags & kGizmoVisible, 0u);
    // Without fixed places only plugged pieces with a plug id come back.
    g->options = 0;
    // Bits 0 and 1 mark the first two pieces as finished. Only the second is given a plug id, so
    // it comes back as plugged while the first, whose bit is ignored, stays idle.
    progress->items[2]->SetByte(0, 0x03);
    g->Piece(1)->plugId = 4;
    for (auto& p : g->pieces)
        p->state = kLocoIdle;
    Locomotes()->LoadProgress(&world, progress.get());
    EXPECT_EQ(g->Piece(0)->state, kLocoIdle);
    EXPECT_EQ(g->Piece(1)->state, kLocoPlugged);
}

TEST_F(LocomoteTest, PieceLookupsFollowTheChainAndTheManagerList)
{
    // Looking up a piece's object is bounded twice, by the record's count and by the length of the
    // node chain. The two are set apart below to show that each limit holds by itself.
    GizmoLocomote* g = Make(3);
    GizmoLocomote* h = Make(2);
    ASSERT_EQ(g->GetPieceRecord()->count, 3);
    EXPECT_EQ(GizmoLocomote_GetPieceObject(g, 0), g->Piece(0)->special);
    EXPECT_EQ(GizmoLocomote_GetPieceObject(g, 2), g->Piece(2)->special);
    EXPECT_EQ(GizmoLocomote_GetPieceObject(g, 3), nullptr);
    EXPECT_EQ(GizmoLocomote_GetPieceObject(g, -1), nullptr);
    EXPECT_EQ(GizmoLocomote_GetPieceNode(g, 1), &g->pieceNodes[1]);
    EXPECT_EQ(GizmoLocomote_GetPieceNode(g, 3), nullptr);
    // A count above the chain's length: the missing indices give null, the node walk ignores the count.
    g->pieceRecord.count = 5;
    EXPECT_EQ(GizmoLocomote_GetPieceObject(g, 2), g->Piece(2)->special);
    EXPECT_EQ(GizmoLocomote_GetPieceObject(g, 3), nullptr);
    EXPECT_EQ(GizmoLocomote_GetPieceObject(g, 4), nullptr);
    g->pieceRecord.count = 1;
    EXPECT_EQ(GizmoLocomote_GetPieceObject(g, 1), nullptr);
    EXPECT_EQ(GizmoLocomote_GetPieceNode(g, 2), &g->pieceNodes[2]);
    // Other gizmo types hand out no record.
    GizmoBase plain;
    EXPECT_EQ(GizmoLocomote_GetPieceObject(&plain, 0), nullptr);
    EXPECT_EQ(GizmoLocomote_GetPieceNode(&plain, 0), nullptr);

    EXPECT_EQ(GizmoLocomote_FindByPieceObject(Locomotes(), h->Piece(1)->special), h);
    // An address that no node holds: the search compares addresses and must come back empty.
    int32_t stranger = 0;
    EXPECT_EQ(GizmoLocomote_FindByPieceObject(Locomotes(), &stranger), nullptr);
    // An object both hold: the first in the manager's list wins.
    h->pieceNodes[0].object = g->Piece(1)->special;
    EXPECT_EQ(GizmoLocomote_FindByPieceObject(Locomotes(), g->Piece(1)->special), g);
}

TEST_F(LocomoteTest, QueriesOverThePieces)
{
    GizmoLocomote* g = Make(3);
    EXPECT_EQ(GizmoLocomote_GetPieceIndex(g, g->Piece(2)), 2);
    // A piece's engine object is its body's.
    const int32_t second = Gizmo_BodyWord(Obj(g->Piece(1))->OwnBody()), third = Gizmo_BodyWord(Obj(g->Piece(2))->OwnBody());
    EXPECT_EQ(GizmoLocomote_FindPieceByEngineObject(g, second), g->Piece(1));
    EXPECT_EQ(GizmoLocomote_FindPieceByEngineObject(g, -1), nullptr);
    int32_t a = 0;
    // The three pointers just have to be non-null. Without the option anything goes; with it the
    // last argument has to be the engine object of one of the pieces, so -1 and 7 are refused and
    // the third piece's own word is accepted.
    EXPECT_EQ(GizmoLocomote_CanUsePiece(g, &a, &a, &a, -1), 1);
    g->options = LOCO_PIECE_USE_CHECK;
    EXPECT_EQ(GizmoLocomote_CanUsePiece(g, &a, &a, &a, -1), 0);
    EXPECT_EQ(GizmoLocomote_CanUsePiece(g, &a, &a, &a, third), 1);
    EXPECT_EQ(GizmoLocomote_CanUsePiece(g, &a, &a, &a, 7), 0);
    EXPECT_EQ(GizmoLocomote_CanUsePiece(g, nullptr, &a, &a, third), 0);
    // Use point: the first piece with the option, plus the offset.
    Translate(Obj(g->Piece(0))->Matrix(), 5, 6, 7);
    g->usePointOffset[1] = 1.0f;
    float use[3];
    GizmoLocomote_GetUsePoint(g, use);
    EXPECT_EQ(use[0], 0.0f);
    g->options |= LOCO_USE_FIRST_PIECE;
    // The first piece stands at (5, 6, 7) and the offset adds 1 to y, which gives x = 5 and y = 7.
    // Without the option the point came from the construction's own position at the origin.
    GizmoLocomote_GetUsePoint(g, use);
    EXPECT_EQ(use[0], 5.0f);
    EXPECT_EQ(use[1], 7.0f);
    // Bounds in the frame turned by the yaw offset: a quarter turn swaps width and depth.
    g->boundsHalfWidth = 1.0f;
    g->boundsHalfDepth = 3.0f;
    g->boundsHeight = 2.0f;
    g->boundsDepth = 1.0f;
    // At x = 2 the piece is past the half-width of 1. After the quarter turn the same distance is
    // measured against the half-depth of 3 and is inside. The last case, y = -1.1, goes below the
    // boundsDepth of 1, which limits the space downwards.
    Translate(Obj(g->Piece(1))->Matrix(), 2.0f, 0, 0);
    EXPECT_EQ(GizmoLocomote_IsOutOfBounds(g, g->Piece(1)), 1);
    g->yawOffset = 0x4000;
    EXPECT_EQ(GizmoLocomote_IsOutOfBounds(g, g->Piece(1)), 0);
    Translate(Obj(g->Piece(1))->Matrix(), 0, -1.1f, 0);
    EXPECT_EQ(GizmoLocomote_IsOutOfBounds(g, g->Piece(1)), 1);
    // The frame from the base plate takes its yaw and position.
    g->options |= LOCO_FRAME_FROM_BASEPLATE;
    Yawed(Obj(g->plates[0].get())->Matrix(), 0x2000, 1, 2, 3);
    float frame[16], expect[16];
    GizmoLocomote_GetConstructionFrame(g, frame);
    Yawed(expect, 0x2000, 1, 2, 3);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_NEAR(frame[i], expect[i], 1e-3f) << i;
}

// ---- joins and contacts

class LocomoteJoinTest : public LocomoteTest {
protected:
    // Two pieces, each a unit block with a socket at its bottom centre and a top stud above it;
    // the base plate has one top stud under the first piece's socket.
    GizmoLocomote* Build()
    {
        GizmoLocomote* g = Make(2);
        for (auto& p : g->pieces) {
            // The heights are chosen to meet when blocks are stacked one unit apart. A block at y
            // = 1 has its socket at 1.015, exactly on the top stud of a block at 0. The plate at y
            // = -1 has its stud at 0.015, on the socket of a block at the origin.
            AddStud(p->studsA, 0, 1.015f, 0, 0);
            AddStud(p->studsB, 0, 0.015f, 0, 1);
        }
        // The plate lies a unit lower, its stud on its top face.
        Translate(M(g->plates[0].get()), 0, -1.0f, 0);
        AddStud(g->plates[0]->studs, 0, 1.015f, 0, 0);
        return g;
    }
    float* M(const LocomotePart* p) { return Obj(p)->Matrix(); }
    // The push a part's body has taken: its momentum, then made still again.
    std::array<float, 3> TakePush(const LocomotePart* p)
    {
        // Needs a part with a simulated body. Dividing out the mass is what an impulse does, so
        // velocity times mass gives it back. Clearing both velocities afterwards lets the next
        // call measure the next push alone.
        KineBodyState* state = Obj(p)->OwnBody()->state;
        std::array<float, 3> push{};
        for (int i = 0; i < 3; ++i)
            push[static_cast<size_t>(i)] = state->velocity.Data()[i] * state->GetMass();
        state->velocity = KineVec(0.0f, 0.0f, 0.0f, 0.0f);
        state->angularVelocity = KineVec(0.0f, 0.0f, 0.0f, 0.0f);
        return push;
    }
};

TEST_F(LocomoteJoinTest, ClickedPieceJoinsWhatTouchesItAndLosesItsState)
{
    GizmoLocomote* g = Build();
    LocomotePiece *a = g->Piece(0), *b = g->Piece(1);
    a->state = kLocoClicked;
    // The socket of the upper piece ends up 0.03 beside the stud below it, still close enough to
    // join. Further down 0.041 is too far, so the reach lies between the two.
    Translate(M(b), 0.03f, 1.0f, 0);
    GizmoLocomote_RebuildJoins(g, a, &world);
    ASSERT_EQ(g->joins.size(), 2u) << "the plate below and the piece above";
    // The masks hold one bit for each partner by index: 1 is plate 0 or piece 0, and 2 is piece 1.
    // Both ends of a join between pieces are marked.
    EXPECT_EQ(a->plateMask, 1);
    EXPECT_EQ(a->pieceMask, 2);
    EXPECT_EQ(b->pieceMask, 1);
    // Just the piece that touches the plate names it as its resting plate. The upper one is tied
    // to the plate through the chain of joins, which FindBaseJoin follows.
    EXPECT_EQ(b->restingPlate, nullptr);
    EXPECT_EQ(a->restingPlate, g->plates[0].get());
    EXPECT_EQ(GizmoLocomote_FindSupportingBasePlate(g, a), g->plates[0].get());
    EXPECT_NE(GizmoLocomote_FindBaseJoin(g, b, nullptr), nullptr) << "tied through the clicked piece";
    // 0.041 apart: no join.
    GizmoLocomote_RemovePieceJoins(g, b, &world);
    Translate(M(b), 0.041f, 1.0f, 0);
    GizmoLocomote_RebuildJoins(g, a, &world);
    // The join to the plate is still there from the first rebuild and is not made a second time.
    EXPECT_EQ(g->joins.size(), 1u);
    // Without any join or touching stud a clicked piece floats again.
    GizmoLocomote_RemovePieceJoins(g, a, &world);
    // Half a unit up puts the socket at 0.515 and the top stud at 1.515, away from the plate's
    // stud at 0.015 and the other piece's socket at 1.015.
    Translate(M(a), 0, 0.5f, 0);
    GizmoLocomote_RebuildJoins(g, a, &world);
    EXPECT_EQ(a->state, kLocoLevitate);
    EXPECT_TRUE(g->joins.empty());
}

// A flow box hiding a scene special lets the construction's piece over it go of
// its joins; showing it again, or hiding another special, keeps them.
TEST_F(LocomoteJoinTest, AFlowBoxHidingAPieceReleasesItsJoins)
{
    GizmoLocomote* g = Build();
    LocomotePiece *a = g->Piece(0), *b = g->Piece(1);
    a->state = kLocoClicked;
    Translate(M(b), 0.03f, 1.0f, 0);
    GizmoLocomote_RebuildJoins(g, a, &world);
    ASSERT_EQ(g->joins.size(), 2u);
    LocoPart* other = Part(MOTION_FIXED, "lamp");
    struct Case {
        std::vector<std::string> words;
        size_t joinsLeft;
    };
    // The rows work on the same construction one after another, so the counts carry over. Without
    // the word FALSE the command shows the special, and hiding the lamp touches no piece. Hiding
    // the upper piece takes its one join, leaving the join to the plate, which goes when the lower
    // piece is hidden.
    const Case cases[] = {
        {{"name=" + Obj(a)->name}, 2u},
        {{"name=lamp", "FALSE"}, 2u},
        {{"name=" + Obj(b)->name, "FALSE"}, 1u}, // the join to the piece below goes
        {{"name=" + Obj(a)->name, "FALSE"}, 0u},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(AIGameTest_RunFlowCommand(nullptr, "SetVisibility", k.words));
        EXPECT_EQ(g->joins.size(), k.joinsLeft) << k.words[0];
    }
    EXPECT_FALSE(other->Object()->IsVisible());
    EXPECT_FALSE(Obj(a)->Object()->IsVisible());
    EXPECT_EQ(GizmoLocomote_GetJoinedNeighbours(g, a, nullptr, 8, 0), 0);
    EXPECT_EQ(GizmoLocomote_GetJoinedNeighbours(g, b, nullptr, 8, 0), 0);
}

TEST_F(LocomoteJoinTest, AssemblyWithoutABasePlateIsGlued)
{
    GizmoLocomote* g = Build();
    LocomotePiece *a = g->Piece(0), *b = g->Piece(1);
    // Five units aside, the two pieces touch each other and not the plate. What they form has no
    // base, which is what makes them glued instead of clicked.
    Translate(M(a), 5, 0, 0);
    Translate(M(b), 5, 1, 0);
    float anchor[16];
    std::memcpy(anchor, M(b), sizeof anchor);
    ASSERT_TRUE(GizmoLocomote_AddStudJoin(g, a, b, anchor, &world));
    EXPECT_EQ(g->joins[0]->joint->solve, 0) << "a new joint starts disabled";
    // Switched off first, so that the check below shows the rebuild itself turning the body on
    // again. A glued pair has to be simulated because no plate carries it.
    a->special->EnableObject(0);
    GizmoLocomote_RebuildJoins(g, a, &world);
    EXPECT_EQ(a->state, kLocoGlued);
    EXPECT_EQ(b->state, kLocoGlued);
    EXPECT_EQ(g->joins[0]->joint->solve, 1);
    EXPECT_TRUE(a->special->BodyEnabled());
    EXPECT_TRUE(LocomoteBody_Simulated(LocomotePart_Body(a))) << "a glued piece is simulated";
    // A collision knocks a glued piece loose, but not while another piece levitates.
    b->state = kLocoLevitate;
    // The call comes to nothing while a piece of the construction is being levitated, so the join
    // is still counted as one.
    GizmoLocomote_KnockLoosePiece(g, a->special, &world);
    EXPECT_EQ(g->joins.size(), 1u);
    b->state = kLocoGlued;
    GizmoLocomote_KnockLoosePiece(g, a->special, &world);
    EXPECT_TRUE(g->joins.empty());
    EXPECT_EQ(a->state, kLocoIdle);
    EXPECT_EQ(b->state, kLocoIdle);
}

// The physics' report of a fast body reaches the level's moving-piece gizmos.
TEST_F(LocomoteJoinTest, AFastBodyTheCollisionCallbackReportsKnocksItsGluedPieceLoose)
{
    GizmoLocomote* g = Build();
    LocomotePiece *a = g->Piece(0), *b = g->Piece(1);
    Translate(M(a), 5, 0, 0);
    Translate(M(b), 5, 1, 0);
    float anchor[16];
    std::memcpy(anchor, M(b), sizeof anchor);
    ASSERT_TRUE(GizmoLocomote_AddStudJoin(g, a, b, anchor, &world));
    GizmoLocomote_RebuildJoins(g, a, &world);
    ASSERT_EQ(a->state, kLocoGlued);
    // The current world is swapped in just around the call, because the handler is given it as its
    // argument and other tests rely on the old one. It is put back before anything is checked.
    WorldInfo* const keptWorld = gCurrentWorld;
    gCurrentWorld = &world;
    GizmoLocomote_OnCollision(a->special, gCurrentWorld);
    gCurrentWorld = keptWorld;
    EXPECT_TRUE(g->joins.empty());
    EXPECT_EQ(a->state, kLocoIdle);
}

TEST_F(LocomoteJoinTest, EnteringClickedPlaysTheClickTwiceAndRumblesOnce)
{
    GizmoLocomote* g = Build();
    LocomotePiece* a = g->Piece(0);
    const std::vector<int32_t> twice{270, 270}, once{270};
    // A click rumbles every player's pad at a tenth of full strength for a tenth of a second.
    PadPlayerInSlot player;
    PadRumbleRecorder rumble;
    // Compares the one recorded call in full: the player's own pad, the level, the time and the
    // strength. A second rumble for the same click would fail on the count.
    const auto rumbledOnce = [&] {
        return rumble.calls.size() == 1 && rumble.calls[0].pad == &player.pad.record && rumble.calls[0].level == 25 &&
               rumble.calls[0].seconds == 0.1f && rumble.calls[0].strength == 0.1f;
    };
    for (uint32_t from : {kLocoIdle, kLocoClicking, kLocoLevitate}) {
        // Made anew for each starting state, so Playing lists the sounds of this round alone.
        game::test::GameSounds sounds({270});
        ASSERT_TRUE(sounds.ok());
        // Written straight into the field, which has no side effects. The sounds and the rumble
        // counted below thus belong to the SetState call alone.
        a->state = from;
        rumble.calls.clear();
        LocomotePiece_SetState(a, kLocoClicked, &world);
        EXPECT_EQ(sounds.Playing(), twice) << from;
        EXPECT_TRUE(rumbledOnce()) << from;
        EXPECT_EQ(a->state, kLocoClicked);
        // Entering the clicked state joined the piece to what it touched. The joins are removed so
        // that the next round starts from a loose piece.
        GizmoLocomote_RemovePieceJoins(g, a, &world);
    }
    // Clicked to Idle clicks and rumbles once more.
    game::test::GameSounds sounds({270});
    ASSERT_TRUE(sounds.ok());
    rumble.calls.clear();
    LocomotePiece_SetState(a, kLocoIdle, &world);
    EXPECT_EQ(sounds.Playing(), once);
    EXPECT_TRUE(rumbledOnce());
}

TEST_F(LocomoteJoinTest, BoltHitsPushClickedAndIdlePiecesApart)
{
    GizmoLocomote* g = Build();
    LocomotePiece* a = g->Piece(0);
    float anchor[16];
    std::memcpy(anchor, M(g->plates[0].get()), sizeof anchor);
    // The join is made by hand before the piece is clicked, and the count of one afterwards shows
    // that entering the clicked state does not join the same two parts twice.
    GizmoLocomote_AddStudJoin(g, a, g->plates[0].get(), anchor, &world);
    LocomotePiece_SetState(a, kLocoClicked, &world);
    ASSERT_EQ(g->joins.size(), 1u);
    EXPECT_EQ(a->state, kLocoClicked);
    LocomoteBoltHit hit;
    hit.gizmo = g;
    hit.part = 0;
    hit.direction[0] = 3.0f; // normalised, then a tenth of the mass (2.0)
    GizmoLocomote_OnBoltHit(g, a->special, &world, &hit);
    EXPECT_TRUE(g->joins.empty());
    EXPECT_EQ(a->state, kLocoIdle);
    // The direction of length 3 is brought to length 1, and a tenth of the mass of 2 gives 0.2. A
    // clicked piece is pushed with 0.2 times 450, which is 90. After the hit it is idle, and the
    // next one gives 0.2 times 500, which is 100.
    EXPECT_FLOAT_EQ(TakePush(a)[0], 0.2f * 450.0f);
    GizmoLocomote_OnBoltHit(g, a->special, &world, &hit);
    EXPECT_FLOAT_EQ(TakePush(a)[0], 0.2f * 500.0f);
    // A hit naming another part index is not this piece's.
    hit.part = 1;
    GizmoLocomote_OnBoltHit(g, a->special, &world, &hit);
    EXPECT_EQ(TakePush(a), (std::array<float, 3>{}));
}

// A spell bolt that ends on a piece's body knocks that piece loose and pushes
// it along the bolt; a bolt on the base plate leaves the construction alone.
TEST_F(LocomoteJoinTest, ABoltEndingOnAPieceBodyKnocksThatPieceLoose)
{
    GizmoLocomote* g = Build();
    LocomotePiece* a = g->Piece(1);
    float anchor[16];
    std::memcpy(anchor, M(g->plates[0].get()), sizeof anchor);
    GizmoLocomote_AddStudJoin(g, a, g->plates[0].get(), anchor, &world);
    LocomotePiece_SetState(a, kLocoClicked, &world);
    ASSERT_EQ(g->joins.size(), 1u);
    BoltType type;
    type.hitSound = -2;
    Bolt bolt{};
    bolt.type = &type;
    bolt.hitSurface = 255;
    bolt.direction[2] = 1.0f;
    // The hit object is the body's address held as an integer. The plate is tried first, while the
    // join still exists, so an unchanged count of one shows that the bolt was passed over.
    bolt.hitObject = reinterpret_cast<intptr_t>(LocomotePart_Body(g->plates[0].get()));
    EXPECT_EQ(Bolt_HitObject(&bolt, &world), 0);
    EXPECT_EQ(g->joins.size(), 1u);
    EXPECT_EQ(TakePush(a), (std::array<float, 3>{}));
    bolt.hitObject = reinterpret_cast<intptr_t>(LocomotePart_Body(a));
    EXPECT_EQ(Bolt_HitObject(&bolt, &world), 0);
    EXPECT_TRUE(g->joins.empty());
    EXPECT_EQ(a->state, kLocoIdle);
    // The bolt flies along +Z, so the whole push is in that component and none is in x.
    const std::array<float, 3> push = TakePush(a);
    EXPECT_FLOAT_EQ(push[2], 0.2f * 450.0f); // a tenth of the mass (2.0), times 450
    EXPECT_FLOAT_EQ(push[0], 0.0f);
}

TEST_F(LocomoteJoinTest, ClickTargetsNeedUprightPiecesNearAQuarterTurn)
{
    GizmoLocomote* g = Build();
    LocomotePiece* a = g->Piece(0);
    LocomotePart* target = nullptr;
    const LocomoteStud *mine = nullptr, *theirs = nullptr;
    // Yaw counts modulo a quarter turn with a window of 15 degrees, which is 2730.67 units: 2730
    // is found and 2731 is not. 182 units are one degree to either side of 90, 32768 + 2000 is
    // about 11 degrees past a half turn, and 8192, which is 45 degrees, is as far from a quarter
    // turn as can be.
    struct Case {
        int32_t yaw;
        bool found;
    } cases[] = {{0, true}, {8192, false}, {16384 - 182, true}, {16384 + 182, true}, {2730, true}, {2731, false},
                 {32768 + 2000, true}};
    for (const Case& c : cases) {
        Yawed(M(a), static_cast<uint16_t>(c.yaw), 0, 0, 0);
        target = nullptr;
        EXPECT_EQ(GizmoLocomote_FindClickTarget(g, a, &target, &mine, &theirs, nullptr), c.found ? 1 : 0) << c.yaw;
        if (c.found) {
            EXPECT_EQ(target, g->plates[0].get());
            EXPECT_EQ(mine, a->studsB[0].get());
        }
    }
    // Tilted past the 0.997 up-axis agreement: studs touch, no click.
    Gizmo_MatrixFromAngles(M(a), 0x0380, 0, 0); // about 4.9 degrees
    EXPECT_EQ(GizmoLocomote_FindClickTarget(g, a, &target, &mine, &theirs, nullptr), 0);
    Gizmo_MatrixFromAngles(M(a), 0x0300, 0, 0); // about 4.2 degrees
    EXPECT_EQ(GizmoLocomote_FindClickTarget(g, a, &target, &mine, &theirs, nullptr), 1);
}

TEST_F(LocomoteJoinTest, ClickIsDoneWithinAHundredthAndFiveDegrees)
{
    GizmoLocomote* g = Build();
    LocomotePiece* a = g->Piece(0);
    LocomotePiece_BeginClicking(g, a, a->studsB[0].get(), g->plates[0].get(), g->plates[0]->studs[0].get(), &world);
    a->clickTarget = g->plates[0].get();
    EXPECT_EQ(a->state, kLocoClicking);
    EXPECT_EQ(GizmoLocomote_IsClickDone(g, a), 1) << "a zero distance counts";
    // 0.011 and 0.009 lie on either side of the allowed hundredth.
    Translate(M(a), 0.011f, 0, 0);
    EXPECT_EQ(GizmoLocomote_IsClickDone(g, a), 0);
    Translate(M(a), 0.009f, 0, 0);
    EXPECT_EQ(GizmoLocomote_IsClickDone(g, a), 1);
    // The socket lies on the axis of the turn, so it stays on its target and the distance is still
    // 0. Just the angle fails: 1000 units are about 5.5 degrees, while 5 degrees are 910.
    Yawed(M(a), 1000, 0, 0, 0);
    EXPECT_EQ(GizmoLocomote_IsClickDone(g, a), 0) << "past 910 units";
}

TEST_F(LocomoteJoinTest, ClickReachesThePlaceWhenTheMovedPieceLiesThere)
{
    GizmoLocomote* g = Build();
    LocomotePiece* a = g->Piece(0);
    // Where the piece is now does not matter, as the question is where it would end up. Laying its
    // socket on the plate's stud puts its origin at (0, 0, 0), which is its place. Moving the
    // place by 0.03 is enough for the answer to become no.
    Translate(M(a), 0.3f, 0.5f, 0);
    EXPECT_EQ(GizmoLocomote_ClickReachesPlace(g, a, a->studsB[0].get(), g->plates[0].get(), g->plates[0]->studs[0].get()), 1);
    Translate(a->placeMatrix, 0.03f, 0, 0);
    EXPECT_EQ(GizmoLocomote_ClickReachesPlace(g, a, a->studsB[0].get(), g->plates[0].get(), g->plates[0]->studs[0].get()), 0);
}
TEST_F(LocomoteJoinTest, BoltsAimOnlyAtPiecesThatHoldToOtherPieces)
{
    GizmoLocomote* g = Make(3);
    LocomotePiece *a = g->Piece(0), *b = g->Piece(1), *c = g->Piece(2);
    Translate(M(b), 0, 1, 0);
    Translate(M(c), 0, 2, 0);
    const float origin[3] = {0, 0, -3}, forward[3] = {0, 0, 1};
    GizmoAimSearch aim;
    aim.origin = origin;
    aim.direction = forward;
    aim.range = 5.0f;
    aim.maxSquared = 100.0f;
    aim.aimMode = 1;
    const GizmoTargetSearch search = GizmoAimSearch_Pack(aim);
    // The normal starts at ones and the part index at 0xFF, so a value the search writes can be
    // told from one it left alone.
    float distance = 0.0f, point[3] = {}, normal[3] = {1, 1, 1};
    uint8_t part = 0xFF;
    auto find = [&](CharacterInstance* who = nullptr) {
        return Locomotes()->FindTarget(who, &search, &distance, point, normal, &part);
    };
    float anchor[16];
    std::memcpy(anchor, M(g->plates[0].get()), sizeof anchor);
    // A join to the plate does not make a piece a target. The third piece is never joined to
    // anything, so it never counts either, however near the aim it is.
    GizmoLocomote_AddStudJoin(g, a, g->plates[0].get(), anchor, &world);
    EXPECT_EQ(find(), nullptr) << "resting on the plate alone, or loose";

    GizmoLocomote_AddStudJoin(g, a, b, anchor, &world);
    EXPECT_EQ(find(), Gizmo_Handle(g));
    EXPECT_EQ(part, 0) << "the nearer of the two joined pieces";
    // The distance is squared: the shooter stands 3 away from the first piece, which gives 9. The
    // second piece is one unit higher, 9 + 1 = 10, and is found once the first has no body.
    EXPECT_FLOAT_EQ(distance, 9.0f);
    EXPECT_FLOAT_EQ(normal[0], 0.0f);

    Obj(a)->TakeBody();
    EXPECT_EQ(find(), Gizmo_Handle(g));
    EXPECT_EQ(part, 1) << "a piece whose engine object is off is passed over";
    EXPECT_FLOAT_EQ(point[1], 1.0f);

    CharacterInstance shooter;
    EXPECT_EQ(find(&shooter), Gizmo_Handle(g)) << "a shooter finds what the bare search finds";
    EXPECT_FLOAT_EQ(distance, 10.0f) << "no target of the shooter is kept at a far distance";
    {
        // With the sight check on, a slope rising across the sight hides the only candidate.
        const ShootingSettings savedShooting = gShootingSettings;
        gShootingSettings.lineOfSight = 1;
        gizmo_test::FloorScene slope(1.5f, std::atan(1.0f));
        slope.body()->layer = 5; // one of the layers a sight ray stops on
        EXPECT_EQ(find(), nullptr) << "the aim check turns the only candidate down";
        gShootingSettings.lineOfSight = 0;
        EXPECT_EQ(find(), Gizmo_Handle(g)) << "without the sight check nothing hides";
        gShootingSettings = savedShooting;
    }

    // The first piece has no body by now, so the second at a squared 10 is the one candidate, and
    // a limit of 9 leaves it out.
    aim.maxSquared = 9.0f;
    const GizmoTargetSearch near = GizmoAimSearch_Pack(aim);
    EXPECT_EQ(Locomotes()->FindTarget(nullptr, &near, &distance, point, normal, &part), nullptr);
    g->SetActive(0);
    EXPECT_EQ(find(), nullptr);
    (void)c;
}
} // namespace

namespace {
class LocomotePlacementTest : public LocomoteJoinTest {};

TEST_F(LocomotePlacementTest, YawSnapsWithinTheClosedWindowOfAQuarterTurn)
{
    GizmoLocomote* g = Build();
    LocomotePart* plate = g->plates[0].get();
    Yawed(M(plate), 0x1000, 0, -1, 0);
    // The window is 3640 units, about 20 degrees, on each side of a quarter turn from the plate,
    // and its edge still counts. With the plate at 0x1000, being 3640 past it snaps back to
    // 0x1000, while 3641 past it stays as held. 0x2000 past it is 45 degrees off and is left alone
    // too.
    struct Case {
        int32_t held;
        int32_t result;
    } cases[] = {{0x1000 + 3640, 0x1000},          {0x1000 + 3641, 0x1000 + 3641},
                 {0x1000 + 16384 - 3640, 0x5000}, {0x1000 + 16384 + 3641, 0x1000 + 16384 + 3641},
                 {0x1000 + 0x2000, 0x3000}};
    for (const Case& c : cases) {
        float m[16];
        Yawed(m, static_cast<uint16_t>(c.held), 0, 0, 0);
        GizmoLocomote_SnapClickYaw(g, plate, g->Piece(0), m);
        float expect[16];
        Yawed(expect, static_cast<uint16_t>(c.result), 0, 0, 0);
        // Compares the three axes and leaves the position out, as the snap concerns just the turn.
        for (int32_t i = 0; i < 12; ++i)
            EXPECT_NEAR(m[i], expect[i], 2e-3f) << std::hex << c.held << " " << i;
    }
}

TEST_F(LocomotePlacementTest, CarriedPieceClicksDownThenFitsAndJoins)
{
    GizmoLocomote* g = Build();
    LocomotePiece* a = g->Piece(0);
    Yawed(M(a), 0, 0.02f, 0, 0);
    // 0x0500 is about 7 degrees, well inside the 20-degree window, so the finished click has to
    // end square with the plate and not at the held angle.
    a->levitate.heldYaw = 0x0500; // inside the snap window of the plate
    // The click is tried while a piece is being lowered. Full grip and an upright pose are needed
    // as well, and the two calls that follow break one of these at a time.
    a->status = LOCOPIECE_LOWERING;
    LocomotePiece_TryCarriedClick(g, a, 0.9f, &world);
    EXPECT_EQ(a->state, kLocoIdle) << "not at full grip";
    Gizmo_MatrixFromAngles(M(a), 0x0380, 0, 0);
    LocomotePiece_TryCarriedClick(g, a, 1.0f, &world);
    EXPECT_EQ(a->state, kLocoIdle) << "tilted";
    Yawed(M(a), 0, 0.02f, 0, 0);
    LocomotePiece_TryCarriedClick(g, a, 1.0f, &world);
    ASSERT_EQ(a->state, kLocoClicking);
    EXPECT_EQ(a->clickTarget, g->plates[0].get());
    LocomotePiece_StepClicking(g, a, &world);
    EXPECT_EQ(a->state, kLocoClicking) << "0.02 from the target point";
    // The time is set past the limit by hand while the piece is still 0.02 away. A click that does
    // not arrive gives up and leaves the piece loose, so it can be tried again.
    a->stateTimer = 0.6f;
    LocomotePiece_StepClicking(g, a, &world);
    EXPECT_EQ(a->state, kLocoIdle) << "timed out";
    LocomotePiece_TryCarriedClick(g, a, 1.0f, &world);
    // Within the allowed hundredth. The step then clicks the piece and moves it the last 0.005
    // onto its exact spot; the comparison at the end allows 0.002, so a piece left where it was
    // would fail.
    Translate(M(a), 0.005f, 0, 0);
    LocomotePiece_StepClicking(g, a, &world);
    EXPECT_EQ(a->state, kLocoClicked);
    EXPECT_EQ(g->joins.size(), 1u);
    EXPECT_FALSE(a->special->BodyEnabled()) << "on a base plate the piece stops being simulated";
    EXPECT_EQ(g->placementChanged, 1u);
    float expect[16];
    Yawed(expect, 0, 0, 0, 0);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_NEAR(M(a)[i], expect[i], 2e-3f) << i;
}

TEST_F(LocomotePlacementTest, FixedPlacesCorrectNearThePlace)
{
    GizmoLocomote* g = Build();
    g->options = LOCO_FIXED_PLACES;
    LocomotePiece* a = g->Piece(0);
    // The reach lies between 0.21 and 0.19. The third argument tells whether the levitate handling
    // has run already; a correction starts just when it is 1, while one under way goes on with 0
    // too.
    Translate(M(a), 0.21f, 0, 0);
    LocomotePiece_StepFixedPlace(g, a, 1, &world);
    EXPECT_EQ(a->state, kLocoIdle);
    Translate(M(a), 0.19f, 0, 0);
    LocomotePiece_StepFixedPlace(g, a, 0, &world);
    EXPECT_EQ(a->state, kLocoIdle) << "only after the levitate handling";
    LocomotePiece_StepFixedPlace(g, a, 1, &world);
    EXPECT_EQ(a->state, kLocoCorrecting);
    EXPECT_EQ(g->placementChanged, 1u);
    // As with a click, a correction that takes too long lets the piece go back to idle. The next
    // call starts it again, and being 0.1 from the place is then near enough to finish it.
    a->stateTimer = 0.6f;
    LocomotePiece_StepFixedPlace(g, a, 0, &world);
    EXPECT_EQ(a->state, kLocoIdle);
    LocomotePiece_StepFixedPlace(g, a, 1, &world);
    Translate(M(a), 0.1f, 0, 0);
    LocomotePiece_StepFixedPlace(g, a, 0, &world);
    EXPECT_EQ(a->state, kLocoCorrected);
}
} // namespace

namespace {
class LocomoteUpdateTest : public LocomoteJoinTest {
protected:
    void SetUp() override
    {
        LocomoteJoinTest::SetUp();
    }
    // Runs PostUpdate, which steps the pieces. The navigation edges are handled in Update, so
    // tests about them call that themselves.
    void Frames(int32_t n, float dt)
    {
        for (int32_t i = 0; i < n; ++i)
            Locomotes()->PostUpdate(&world, dt);
    }
};

// With the game's records installed and the highlight switched on, a shown and
// active construction sparkles round one of its pieces: the construction
// sparkles between 0.75 and 1.2 times the piece's bounding radius.
TEST_F(LocomoteUpdateTest, TheGamesHighlightSparklesRoundAPieceOfAShownConstruction)
{
    // Saved before the hook records are installed and written back after they are reset, so
    // neither step can leave its own values behind.
    const LocomoteHighlight savedHighlight = gLocomoteHighlight;
    const auto savedEmit = gSparkleEmit;
    const float savedFrame = Game_FrameTime;
    GameHookRecords_Install();
    gLocomoteHighlight.enabled = 1; // the game's first magic switch
    // The hook is a plain function pointer, so the function given to it cannot capture anything.
    // The list has to be static to be reached, and is cleared because it would outlive the test.
    static std::vector<std::array<float, 3>> emitted;
    emitted.clear();
    gSparkleEmit = [](int32_t, const float p[3]) { emitted.push_back({p[0], p[1], p[2]}); };
    GizmoLocomote* g = Build(); // shown pieces whose bounding spheres have radius 0.5
    ASSERT_EQ(g->flags & (kGizmoVisible | kGizmoActive), kGizmoVisible | kGizmoActive);
    // The game's dice choose the piece: the two stand far apart.
    const uint32_t keptSeed = Game_GetRandomSeed();
    // Six units apart, while a sparkle is expected no more than 0.6 from its piece, so the nearer
    // piece is clearly the one it belongs to whichever the dice choose.
    Translate(M(g->Piece(0)), 3.0f, 0, 0);
    Translate(M(g->Piece(1)), -3.0f, 0, 0);
    Game_FrameTime = 0.5f;
    Frames(8, 1.0f / 60.0f);
    EXPECT_FALSE(emitted.empty());
    for (const auto& p : emitted) {
        float d = 1e9f;
        for (int32_t k = 0; k < 2; ++k) {
            const float* at = &M(g->Piece(k))[12];
            d = std::min(d, std::sqrt((p[0] - at[0]) * (p[0] - at[0]) + (p[1] - at[1]) * (p[1] - at[1]) +
                                      (p[2] - at[2]) * (p[2] - at[2])));
        }
        // With a radius of 0.5 the range is 0.375 to 0.6; the small margin allows for rounding.
        EXPECT_GE(d, 0.75f * 0.5f - 1e-4f);
        EXPECT_LE(d, 1.2f * 0.5f + 1e-4f);
    }
    Game_SetRandomSeed(keptSeed);
    const size_t shown = emitted.size();
    gLocomoteHighlight.enabled = 0;
    Frames(8, 1.0f / 60.0f);
    EXPECT_EQ(emitted.size(), shown) << "switched off, nothing sparkles";
    Game_FrameTime = savedFrame;
    gSparkleEmit = savedEmit;
    GameHookRecords_Reset();
    gLocomoteHighlight = savedHighlight;
}

TEST_F(LocomoteUpdateTest, CompletingConstructionSwitchesItselfOffTheSameFrame)
{
    GizmoLocomote* g = Build();
    // The second option is the rule that decides completion, and the first acts on it. With one
    // piece clicked nothing happens; a plugged piece counts as clicked, so setting the second one
    // completes the construction.
    g->options = LOCO_DEACTIVATE_WHEN_COMPLETE | LOCO_COMPLETE_ALL_CLICKED;
    g->Piece(0)->state = kLocoClicked;
    Frames(1, 0.1f);
    EXPECT_TRUE(g->flags & kGizmoActive);
    EXPECT_EQ(g->firstUpdateDone, 1u);
    g->Piece(1)->state = kLocoPlugged;
    Frames(1, 0.1f);
    EXPECT_FALSE(g->flags & kGizmoActive);
    const float timer = g->Piece(0)->stateTimer;
    Frames(1, 0.1f);
    EXPECT_EQ(g->Piece(0)->stateTimer, timer) << "an inactive construction's pieces are not updated";
}

// A piece with a plug id goes into a shown, active, empty plug that takes the id, within its reach.
TEST_F(LocomoteUpdateTest, APieceWithinAPlugsReachGoesIntoAPlugThatTakesIt)
{
    GizmoLocomote* g = Build();
    g->Piece(1)->plugId = 4;
    Translate(M(g->Piece(1)), 5.0f, 0, 0);
    GizmoManager* plugs = GizmoSys_GetManager(sys, gGizmoPlugType);
    ASSERT_NE(plugs, nullptr);
    auto* plug = static_cast<GizmoPlug*>(GizmoManager::CreateGizmo(plugs, &world, nullptr, 0, 0));
    ASSERT_NE(plug, nullptr);
    plug->flags |= kGizmoActive | kGizmoVisible;
    plug->acceptMask = 4 | 8;
    plug->reach = 1.0f;
    // The piece stands at x = 5 with id 4 and the plug reaches 1.0. At 7 the plug is 2 away; at
    // 5.5 it is near enough, but a mask of 8 does not hold the id. Just the last row meets both
    // conditions, and the plug then records 4 as filled.
    struct Case {
        float x;
        uint16_t accepts;
        uint32_t want;
    } cases[] = {
        {7.0f, 4, kLocoIdle},   // out of reach
        {5.5f, 8, kLocoIdle},   // another id
        {5.5f, 4, kLocoPlugged},
    };
    for (const Case& k : cases) {
        plug->position[0] = k.x;
        plug->acceptMask = k.accepts;
        Frames(1, 0.1f);
        EXPECT_EQ(g->Piece(1)->state, k.want) << k.x << " " << k.accepts;
    }
    EXPECT_EQ(plug->pluggedBits, 4u);
}

TEST_F(LocomoteUpdateTest, PieceOutOfBoundsRespawnsOnlyAfterTwoSeconds)
{
    // Both rounds leave bounds of one unit with a piece at x = 3. The first frame puts it out of
    // bounds, and the time is counted from there.
    for (float outside : {1.9f, 2.0f}) {
        GizmoLocomote* g = Build();
        g->options = LOCO_BOUNDS_CHECK;
        g->boundsHalfWidth = g->boundsHalfDepth = g->boundsHeight = 1.0f;
        LocomotePiece* a = g->Piece(0);
        Translate(M(a), 3.0f, 0, 0);
        Frames(1, 0.05f);
        ASSERT_EQ(a->state, kLocoOutOfBounds);
        // Rounded and not cut off, since 2.0 divided by 0.05 in floats may come out just below 40.
        // The rounds run 38 and 40 frames, and then one more with the piece back inside: at 1.95
        // seconds it is let off, past 2 it respawns all the same.
        const int32_t frames = static_cast<int32_t>(std::lround(outside / 0.05f));
        Frames(frames, 0.05f);
        Translate(M(a), 0, 0, 0);
        Frames(1, 0.05f);
        EXPECT_EQ(a->state, outside < 2.0f ? kLocoIdle : kLocoRespawn) << outside;
        // The next round makes another construction under the same manager. This one is switched
        // off so that the frames to come leave it alone.
        g->SetFlag(kGizmoActive, 0);
    }
}
} // namespace

namespace {
TEST_F(LocomoteUpdateTest, PlaceForceRampsToMassTimesEight)
{
    GizmoLocomote* g = Build();
    LocomotePiece* a = g->Piece(0);
    float force[4];
    // Without a scene the force is written as zero and not left unset, so the caller can apply it
    // as it stands.
    LocomotePiece_SteerToPlace(g, a, force, 0.0f, &world);
    EXPECT_EQ(force[0], 0.0f) << "without a physics scene";
    auto scene3 = std::make_unique<KineScene>(16);
    world.physicsScene = scene3.get();
    a->mass = 2.0f;
    // The full force is mass 2 times 8, which is 16, reached at 0.0525 and held beyond it. Half
    // that distance gives 0.7071 of it, about 11.31, so the rise is not a straight line. The piece
    // stands at negative x, hence a positive force.
    struct Case {
        float distance, force;
    } cases[] = {{0.0f, 0.0f}, {0.0525f, 16.0f}, {0.1f, 16.0f}, {0.02625f, 16.0f * 0.7071f}};
    for (const Case& c : cases) {
        Translate(M(a), -c.distance, 0, 0);
        LocomotePiece_SteerToPlace(g, a, force, 0.0f, &world);
        EXPECT_NEAR(force[0], c.force, 0.01f) << c.distance;
    }
    // The stud pull carries the weight.
    Translate(M(a), 0, 0, 0);
    a->clickStud[1] = 0.0f;
    LocomotePiece_SteerStudToPlace(g, a, force, 0.0f, &world);
    // With the stud at its target there is no pull left, and what remains is the weight alone: 2
    // times 9.8 is 19.6 upwards.
    EXPECT_NEAR(force[1], 2.0f * 9.8f, 1e-3f);
    // The scene is local to this test while the world is not, so the pointer is cleared before the
    // scene goes.
    world.physicsScene = nullptr;
}
} // namespace

namespace {
TEST(LocomoteNavigation, OnlyTheBuilderPiecesOneThreeAndFourGetNavigation)
{
    // The whole name is compared without regard to case and the kind is its number. A name without
    // a number, another number or no name at all gives 0.
    struct Case {
        const char* name;
        int32_t kind;
    } cases[] = {{"Locomote1", 1}, {"locomote3", 3}, {"LOCOMOTE4", 4}, {"Locomote2", 0}, {"Locomote5", 0},
                 {"Locomote", 0},  {nullptr, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GizmoLocomote_NavigationKind(c.name), c.kind) << (c.name ? c.name : "null");
}

TEST_F(LocomoteUpdateTest, IncompleteConstructionKeepsItsEdgesClosedEveryFrame)
{
    GizmoLocomote* g = Build();
    g->options = LOCO_COMPLETE_ALL_CLICKED;
    EdgeGroup edges;
    ConvexEdge a{}, b{};
    edges.edges = {&a, &b};
    g->navEdgeGroup = &edges;
    for (int32_t frame = 0; frame < 3; ++frame) {
        // Cleared before each update to show that the closing bit, the top one, is written again
        // in every frame and not just when the state changes.
        a.required = b.required = 0;
        Locomotes()->Update(&world, 0.1f);
        EXPECT_EQ(a.required & 0x80000000u, 0x80000000u) << frame;
        EXPECT_EQ(b.required & 0x80000000u, 0x80000000u) << frame;
    }
    for (auto& p : g->pieces)
        p->state = kLocoClicked;
    Locomotes()->Update(&world, 0.1f);
    EXPECT_EQ(a.required & 0x80000000u, 0u) << "opened the frame it completes";
    // The construction lives until the fixture is torn down, longer than the group on this stack,
    // so it has to let go of it. The list is emptied because its edges are locals too.
    g->navEdgeGroup = nullptr;
    edges.edges.clear();
}

TEST_F(LocomoteUpdateTest, DebugDisplayShowsEachPiecesStateAndPhysicsMode)
{
    ItemMarkerPool texts;
    gizmo_test::PrimFrame frame;
    // Static for the same reason as in the highlight test: the line hook cannot capture.
    static std::vector<std::pair<uint32_t, float>> lines; // colour, length
    lines.clear();
    const auto savedLine = gDebugLineHook;
    gDebugLineHook = [](const float* a, const float* b, uint32_t argb) {
        const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        lines.emplace_back(argb, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
    };
    GizmoLocomote* g = Build();
    char mode[32];
    LocomotePiece_ModeText(g, g->Piece(0), mode, sizeof mode);
    EXPECT_STREQ(mode, "Dynamic");
    for (auto& p : g->pieces) // unit boxes
        Obj(p.get())->SetHalf(0.5f, 0.5f, 0.5f);
    // The switch is a global and is on just for the one Draw, so no other drawing adds lines or
    // texts to what is counted.
    gLocomoteDebug = 1;
    Locomotes()->Draw(&world, 0.0f);
    gLocomoteDebug = 0;
    gDebugLineHook = savedLine;
    // Each box is a strip of ten and six loose corners in the engine's line batch.
    const PrimVertexFormat& lineFormat = g_PrimVertexFormats[5];
    EXPECT_EQ(ryDynamicVertexBuffer.used, 2u * 16u * lineFormat.stride) << "one box per piece";
    uint32_t boxColour = 0;
    // Reads the colour of the first vertex. The batch stores red and blue the other way round from
    // the hook: the word that means blue here is the one counted as red among the hook's lines
    // below.
    std::memcpy(&boxColour, ryDynamicVertexBuffer.base + lineFormat.colour, sizeof boxColour);
    EXPECT_EQ(boxColour, 0xFFFF0000u) << "blue as the batch stores it";
    // A stud marker is a cross of three lines 0.04 long.
    int32_t red = 0, blue = 0;
    for (const auto& [argb, length] : lines)
        if (std::fabs(length - 0.04f) < 1e-4f)
            red += argb == 0xFFFF0000u, blue += argb == 0xFF0000FFu;
    EXPECT_EQ(red, 2 * 3) << "each piece's socket red";
    EXPECT_EQ(blue, 3 * 3) << "each piece's top stud and the plate's stud blue";
    std::vector<std::string> shown;
    for (int32_t i = 0; i < kWorldTextEntries; ++i)
        if (gWorldTextPool[i].inUse && (gWorldTextPool[i].flags & kWTOneFrame))
            shown.emplace_back(gWorldTextPool[i].text);
    auto has = [&](const char* t) { return std::find(shown.begin(), shown.end(), t) != shown.end(); };
    EXPECT_TRUE(has("Idle"));
    EXPECT_TRUE(has("Dynamic"));
    EXPECT_TRUE(has("Joins: 0"));
    EXPECT_TRUE(has("baseplate angle: 0.0"));
    // A switched-off body is moved by the construction, not simulated.
    static_cast<RigidBody*>(LocomotePart_Body(g->Piece(0)))->flags |= BODY_NO_RESPONSE;
    LocomotePiece_ModeText(g, g->Piece(0), mode, sizeof mode);
    EXPECT_STREQ(mode, "Kinematic: 0");
}
} // namespace

namespace {
struct BoxSize {
    float x, y, z;
};

class LocomoteStudTest : public LocomoteTest {
protected:
    void SetUp() override
    {
        LocomoteTest::SetUp();
    }
    // Piece i becomes a box of the half extents with surface type 6.
    void Shape(GizmoLocomote* g, int32_t i, BoxSize size, uint8_t surface = 6)
    {
        // The special's box and the body's geometry are given the same size. Studs are laid out
        // over the box and found by rays against the geometry, so the two have to agree.
        Obj(g->Piece(i))->SetHalf(size.x, size.y, size.z);
        RigidBody* body = Obj(g->Piece(i))->OwnBody();
        auto* geom = new BoxGeom(KineVec(size.x, size.y, size.z));
        geom->surfaceTag = surface;
        body->SetGeom(geom);
    }
};

TEST_F(LocomoteStudTest, StudsSitOnTheFacesAndThinPartsGetNone)
{
    GizmoLocomote* g = Make(4, 0);
    Shape(g, 0, {0.1f, 0.1f, 0.1f});
    Shape(g, 1, {0.02f, 0.1f, 0.1f}); // 0.04 wide along X
    Shape(g, 2, {0.1f, 0.1f, 0.02f}); // 0.04 deep along Z
    Shape(g, 3, {0.1f, 0.1f, 0.1f}, 2); // not a stud surface
    GizmoLocomote_PrepareStuds(g);
    LocomotePiece* a = g->Piece(0);
    // Along a side of 0.2 the offsets are 0.04, 0.1162 and 0.1924, in steps of 0.0762; the next,
    // 0.2686, would be off the box. Three by three gives nine, and the first lies at -0.1 + 0.04 =
    // -0.06.
    ASSERT_EQ(a->studsA.size(), 9u) << "x and z at 0.04, 0.1162, 0.1924 of 0.2";
    ASSERT_EQ(a->studsB.size(), 9u);
    EXPECT_NEAR(a->studsA[0]->x, -0.06f, 1e-4f);
    // The top face is at 0.1, so a stud is at 0.115. The bottom face is at -0.1 and a socket is at
    // -0.085, inside the box. Stacked boxes therefore have stud and socket at the same point.
    EXPECT_NEAR(a->studsA[0]->y, 0.115f, 1e-4f) << "0.015 above the top face";
    EXPECT_NEAR(a->studsB[0]->y, -0.085f, 1e-4f) << "0.015 above the bottom face, inside";
    EXPECT_EQ(a->studsB[0]->kind, 1u);
    EXPECT_TRUE(a->status & LOCOPIECE_STUDS_DONE);
    // Two of these are just 0.04 across, so the first offset already falls on the far edge. The
    // third has the full size but a surface tag that takes no studs.
    for (int32_t k : {1, 2, 3}) {
        EXPECT_TRUE(g->Piece(k)->studsA.empty()) << k;
        EXPECT_TRUE(g->Piece(k)->studsB.empty()) << k;
    }
}
} // namespace

#include "game/actions/CharActionRoutines.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"
#include "game/controls/GamePads.h"
#include "game/gizmos/GizmoUse.h"

namespace {
class LocomoteCharacterTest : public LocomoteJoinTest {
protected:
    void SetUp() override
    {
        LocomoteJoinTest::SetUp();
        savedCaster_ = gLocomoteCaster;
        keptInterface_ = gLocomoteInterface;
        // Points at a member of the fixture, so TearDown has to put the kept interface back before
        // the fixture goes.
        gLocomoteInterface = &levitates;
        ActionTypes_Install();
        gLocomoteCaster = LocomoteCasterHooks{};
        // The action types have to be installed before the name can be looked up. The hooks are
        // reset first so that nothing set by an earlier test shows through.
        gLocomoteCaster.locomoteAction = ActionType_FindByName("Locomote");
        gLocomoteCaster.forceAnim = 7;
        gLocomoteCaster.frameTime = 0.05f;
        player->stateFlags = kCharPlayerControlled;
        player->typeBlock.action.id = -1;
    }
    void TearDown() override
    {
        gLocomoteInterface = keptInterface_;
        gLocomoteCaster = savedCaster_;
        LocomoteJoinTest::TearDown();
    }
    // The player's character, aiming at piece 0 of the construction.
    LocomoteCaster Aiming(GizmoLocomote* g)
    {
        // Stands in for what the game gathers about a player each frame. The buttons are left
        // unset, so a test adds a press or a hold by itself.
        LocomoteCaster c;
        c.character = player.get();
        c.playerDriven = true;
        c.useGizmo = g;
        c.useKind = kLocomoteUseKind;
        c.useSlot = 0;
        return c;
    }

    // The game's locomote interface, letting the player levitate unless told otherwise.
    struct Levitates : LocomoteInterface {
        int32_t answer = 1;
        int32_t CanLevitate(CharacterInstance*) override { return answer; }
    } levitates;
    std::unique_ptr<CharacterInstance> player = std::make_unique<CharacterInstance>();

private:
    LocomoteCasterHooks savedCaster_{};
    LocomoteInterface* keptInterface_ = nullptr;
};

TEST_F(LocomoteCharacterTest, ExcludedDefinitionsNeverTakeUpAPiece)
{
    GizmoLocomote* g = Build();
    // The two refused flags come first. The case that succeeds is last because it leaves the piece
    // taken up, which would spoil any round after it.
    for (uint32_t flags : {0x10u, 0x2000u, 0u}) {
        LocomoteCaster c = Aiming(g);
        c.definitionFlags = flags;
        c.buttonsPressed = c.buttonsHeld = kLocomoteButton;
        Character_UpdateLocomote(&world, &c);
        EXPECT_EQ(c.actionId, flags ? -1 : gLocomoteCaster.locomoteAction) << flags;
        EXPECT_EQ(c.carried, flags ? nullptr : g->Piece(0)) << flags;
    }
}

TEST_F(LocomoteCharacterTest, ReleasedButtonKeepsThePieceForTwoTenths)
{
    // A sixteenth of a second is exact in binary, so the sums below have no rounding: two frames
    // are 0.125, three are 0.1875 and the fourth, 0.25, is the first past 0.2.
    gLocomoteCaster.frameTime = 0.0625f;
    GizmoLocomote* g = Build();
    LocomoteCaster c = Aiming(g);
    c.buttonsPressed = c.buttonsHeld = kLocomoteButton;
    Character_UpdateLocomote(&world, &c);
    ASSERT_EQ(c.actionId, gLocomoteCaster.locomoteAction);
    c.buttonsPressed = 0;
    Character_UpdateLocomote(&world, &c);
    // While the button is down the timer is set back to its full 0.2 in each frame. It runs down
    // just after the release, so a short slip of the finger does not drop the piece.
    EXPECT_FLOAT_EQ(c.holdTimer, 0.2f);
    c.buttonsHeld = 0;
    for (int32_t frame = 0; frame < 2; ++frame)
        Character_UpdateLocomote(&world, &c);
    EXPECT_EQ(c.actionId, gLocomoteCaster.locomoteAction) << "0.125 s after the release";
    c.buttonsHeld = kLocomoteButton; // pressed again in time: topped up
    Character_UpdateLocomote(&world, &c);
    EXPECT_FLOAT_EQ(c.holdTimer, 0.2f);
    c.buttonsHeld = 0;
    for (int32_t frame = 0; frame < 3; ++frame)
        Character_UpdateLocomote(&world, &c);
    EXPECT_EQ(c.actionId, gLocomoteCaster.locomoteAction) << "0.1875 s after the release";
    Character_UpdateLocomote(&world, &c);
    EXPECT_EQ(c.actionId, -1) << "past 0.2 s";
}

// The installed hooks are the characters' own: a player's press at a piece puts its character
// record into the Locomote action, and the game's locomote interface decides who may.
TEST_F(LocomoteCharacterTest, APressStartsTheLocomoteActionOnTheCharacterTheInterfaceLets)
{
    GizmoLocomote* g = Build();
    ASSERT_GE(gLocomoteCaster.locomoteAction, 0);
    // Refused first, then allowed, since the refusal must find a character that is still free. The
    // last answer stays at 1, so the editing-mode case below fails on the mode alone.
    for (int32_t answer : {0, 1}) {
        levitates.answer = answer;
        LocomoteCaster c = Aiming(g);
        c.buttonsPressed = c.buttonsHeld = kLocomoteButton;
        Character_UpdateLocomote(&world, &c);
        EXPECT_EQ(player->typeBlock.action.id, answer ? gLocomoteCaster.locomoteAction : -1) << answer;
        EXPECT_EQ(c.actionId, player->typeBlock.action.id) << answer;
    }
    // Ending it takes the character out of the action.
    LocomoteCaster held = Aiming(g);
    held.actionId = player->typeBlock.action.id;
    Character_EndLocomote(&held, 0);
    EXPECT_EQ(player->typeBlock.action.id, -1);
    // Nobody levitates in the level builder's editing mode.
    const int32_t keptMode = gBuilderMode;
    gBuilderMode = 1;
    LocomoteCaster editing = Aiming(g);
    editing.buttonsPressed = editing.buttonsHeld = kLocomoteButton;
    Character_UpdateLocomote(&world, &editing);
    EXPECT_EQ(player->typeBlock.action.id, -1);
    gBuilderMode = keptMode;
}

// The character action update runs the locomote step: a player whose use record holds a construction's
// piece and who presses the levitate button takes the piece up, holds it while the button stays down, and
// lets it go 0.2 s after the release.
TEST_F(LocomoteCharacterTest, TheCharacterActionUpdateLevitatesThePieceThePlayerAimsAt)
{
    gLocomoteCaster.frameTime = 0.0625f;
    GizmoLocomote* g = Build();
    GamePadState pad;
    player->typeBlock.control = &pad;
    UseLinkRecord& use = player->typeBlock.useLink;
    auto Frame = [&](uint32_t held, uint32_t pressed) {
        // The use record is written anew before each step, as the aim is found anew each frame.
        // The info word joins the kind of use with a flag that a slot is given, and the slot bits
        // are left at 0.
        use.currentObject = static_cast<GizmoBase*>(g);
        use.currentInfo = uint32_t(kLocomoteUseKind) | kUseInfoHasIndex; // slot 0
        pad.words[1] = held;
        pad.requested = pressed;
        CharAction_RunRoutines(&world, player.get());
    };
    Frame(0, 0);
    EXPECT_EQ(player->typeBlock.action.id, -1) << "no press, no levitation";
    Frame(kLocomoteButton, kLocomoteButton);
    ASSERT_EQ(player->typeBlock.action.id, gLocomoteCaster.locomoteAction);
    EXPECT_EQ(player->typeBlock.action.object, g->Piece(0)) << "the action carries the piece";
    Frame(kLocomoteButton, 0);
    EXPECT_EQ(player->typeBlock.action.id, gLocomoteCaster.locomoteAction) << "held";
    EXPECT_FLOAT_EQ(player->typeBlock.action.timer, kLocomoteHoldGrace);
    int32_t frames = 0;
    // The limit of 20 keeps the loop from running on if the piece is never let go; the checks
    // after it would then fail.
    for (; frames < 20 && player->typeBlock.action.id == gLocomoteCaster.locomoteAction; ++frames)
        Frame(0, 0);
    EXPECT_EQ(player->typeBlock.action.id, -1) << "released";
    EXPECT_EQ(frames, 4) << "the first 1/16 s frame past 0.2 s";
    // The character belongs to the fixture and outlives the pad on this stack.
    player->typeBlock.control = nullptr;
}

TEST_F(LocomoteCharacterTest, ScreenChoiceViewAndHoldPointsFollowTheAimAndTheController)
{
    GizmoLocomote* g = Build();
    LocomotePiece *a = g->Piece(0), *b = g->Piece(1);
    Translate(M(a), 0.5f, 0, 4);
    Translate(M(b), -0.2f, 0, 4);
    // The current view: x and y as they lie, depth = z, so z below 0 is behind the camera.
    RYCAMERA camera{};
    RyMtxSetIdentity(camera.world);
    RyMtxSetIdentity(camera.viewProj);
    // Puts the old view camera back when the test ends. It is declared after the local camera and
    // so goes before it, which means the view never points at a camera that no longer exists.
    struct KeptView {
        RYCAMERA* camera = GameFramework_GetViewCamera(nullptr, 0);
        ~KeptView() { GameFramework_SetViewCamera(nullptr, camera, 0, 0); }
    } keptView;
    GameFramework_SetViewCamera(nullptr, &camera, 0, 0);
    LocomoteCaster c;
    c.character = player.get();
    // With both matrices at identity a piece's screen x is its world x. The aim at 0.3 is 0.2 from
    // the first piece at 0.5 and 0.5 from the second at -0.2.
    c.screenAim[0] = 0.3f;
    GizmoPieceNode* node = nullptr;
    float screen[4] = {};
    EXPECT_EQ(GizmoLocomote_FindScreenPiece(g, &c, &node, screen), a) << "0.2 from the aim against 0.5";
    EXPECT_EQ(node, GizmoLocomote_GetPieceNode(g, 0));
    EXPECT_FLOAT_EQ(screen[2], 4.0f);
    // Now the pieces are 1.1 and 1.8 away, both past the limit of 1.
    c.screenAim[0] = 1.6f;
    EXPECT_EQ(GizmoLocomote_FindScreenPiece(g, &c, &node, screen), nullptr) << "more than 1 off in x";

    c.screenAim[0] = 0.0f;
    c.position[2] = -5.0f;
    int32_t inRange = -1;
    // With the aim at 0 the second piece is the nearest, 0.2 off. That is over a limit of 0.1 and
    // under one of 0.3. Whether the character is close enough is reported apart and does not stop
    // the piece from being found.
    EXPECT_EQ(GizmoLocomoteManager_FindScreenPiece(Locomotes(), &c, 0.1f, 0.2f, &node, &inRange), nullptr)
        << "the nearest lies 0.2 off in x";
    EXPECT_EQ(GizmoLocomoteManager_FindScreenPiece(Locomotes(), &c, 0.3f, 0.2f, &node, &inRange), b);
    EXPECT_EQ(inRange, 0) << "the character stands 5 from the use point";
    float use[3];
    GizmoLocomote_GetUsePoint(g, use);
    c.position[0] = use[0];
    // Half the use radius away from the use point, so the same search now reports the character as
    // in range.
    c.position[2] = use[2] + 0.5f * g->useRadius;
    GizmoLocomoteManager_FindScreenPiece(Locomotes(), &c, 0.3f, 0.2f, &node, &inRange);
    EXPECT_EQ(inRange, 1);
    Translate(M(b), -0.2f, 0, -4);
    Translate(M(a), 0.5f, 0, -4);
    EXPECT_EQ(GizmoLocomoteManager_FindScreenPiece(Locomotes(), &c, 1.0f, 1.0f, &node, &inRange), nullptr)
        << "behind the view";

    // Hold and view points: with no levitation controller a held piece has no held point, and the view point is the
    // piece's own position whether blended or not.
    float held[3] = {9, 9, 9}, view[3];
    Character_GetLocomoteHoldPoint(&c, nullptr, held);
    EXPECT_FLOAT_EQ(held[0], 9.0f) << "no piece held";
    c.carried = a;
    a->highlight = 0.25f;
    Character_GetLocomoteHoldPoint(&c, nullptr, held);
    EXPECT_FLOAT_EQ(held[1], 9.0f) << "no held point to write";
    for (int32_t blend : {0, 1}) {
        GizmoLocomote_GetPieceViewPoint(g, a, &c, view, blend);
        EXPECT_FLOAT_EQ(view[0], M(a)[12]) << blend;
        EXPECT_FLOAT_EQ(view[1], M(a)[13]) << blend;
        EXPECT_FLOAT_EQ(view[2], M(a)[14]) << blend;
    }
}

TEST_F(LocomoteCharacterTest, IdlePieceStartsHigherThanAClickedOneUnderOthers)
{
    GizmoLocomote* g = Build();
    LocomotePiece *a = g->Piece(0), *b = g->Piece(1);
    LocomoteCaster c = Aiming(g);
    float idle[3], clicked[3];
    // All the calls start from the piece at the same spot, so the difference between two start
    // points is the raise alone. An idle piece is lifted by 0.1, one with a neighbour on top is
    // not.
    Character_BeginLocomote(Locomotes(), &c, g, a, 0, 0, idle);
    // Clicked on the plate with a piece above it.
    float anchor[16];
    std::memcpy(anchor, M(a), sizeof anchor);
    Translate(M(b), 0, 1.0f, 0);
    GizmoLocomote_AddStudJoin(g, a, g->plates[0].get(), anchor, &world);
    GizmoLocomote_AddStudJoin(g, a, b, anchor, &world);
    a->state = kLocoClicked;
    Character_BeginLocomote(Locomotes(), &c, g, a, 0, 0, clicked);
    EXPECT_NEAR(idle[1] - clicked[1], 0.1f, 1e-6f);
    // Clicked with a part below and nothing above starts raised too.
    GizmoLocomote_RemoveJoinBetween(g, a, b, &world);
    Character_BeginLocomote(Locomotes(), &c, g, a, 0, 0, clicked);
    EXPECT_NEAR(clicked[1], idle[1], 1e-6f);
    EXPECT_EQ(Character_IsUsingLocomote(Locomotes(), &c, g), 1);
}
} // namespace

namespace {
// On the real physics library: a two-piece construction whose studs come
// from ray grids on box bodies in a scene; both pieces are carried onto the
// plate and fitted with glue joints from the physics pool; completion opens
// the navigation edges; a bolt knocks a piece loose and its joint leaves the scene.
class LocomoteEndToEndTest : public LocomoteStudTest {};

TEST_F(LocomoteEndToEndTest, TwoPiecesClickOntoThePlateAndABoltKnocksOneLoose)
{
    KineScene scene3(64);
    world.physicsScene = &scene3;
    GizmoLocomote* g = Make(2, 1);
    g->options = LOCO_COMPLETE_ALL_CLICKED;
    Shape(g, 0, {0.1f, 0.1f, 0.1f});
    Shape(g, 1, {0.1f, 0.1f, 0.1f});
    // The plate: a fixed box 0.4 across whose top face is at y = 0.
    LocomoteBasePlate* plate = g->plates[0].get();
    Obj(plate)->SetHalf(0.2f, 0.05f, 0.2f);
    auto* plateGeom = new BoxGeom(KineVec(0.2f, 0.05f, 0.2f));
    plateGeom->surfaceTag = 6;
    Obj(plate)->OwnBody()->SetGeom(plateGeom);
    // Moves both the drawn matrix and the physics body, since the rays that look for studs meet
    // the body and the steps read the matrix.
    auto place = [&](LocomotePart* part, float x, float y, float z) {
        Translate(Obj(part)->Matrix(), x, y, z);
        KineMatrix km;
        std::memcpy(km.Data(), Obj(part)->Matrix(), sizeof(float) * 16);
        Obj(part)->OwnBody()->SetMatrix(km);
    };
    place(plate, 0, -0.05f, 0);
    // Each piece is carried just above a free spot of the plate, held a little off square.
    const float spots[2] = {-0.1f, 0.1f};
    for (int32_t k = 0; k < 2; ++k)
        place(g->Piece(k), spots[k] + 0.01f, 0.1f + 0.005f, 0.0f);
    g->firstUpdateDone = 1;
    GizmoLocomote_PrepareStuds(g);
    ASSERT_FALSE(plate->studs.empty());
    ASSERT_FALSE(g->Piece(0)->studsB.empty());
    EdgeGroup edges;
    ConvexEdge edge{};
    edges.edges = {&edge};
    g->navEdgeGroup = &edges;
    for (int32_t k = 0; k < 2; ++k) {
        LocomotePiece* p = g->Piece(k);
        p->state = kLocoLevitate;
        // About 5.5 degrees, inside the window in which the click turns the piece square to the
        // plate.
        p->levitate.heldYaw = 1000;
        p->status = LOCOPIECE_LOWERING;
        LocomotePiece_TryCarriedClick(g, p, 1.0f, &world);
        ASSERT_EQ(p->state, kLocoClicking) << k;
        // The spring has drawn the stud onto the target.
        float m[16];
        LocomotePart_Matrix(p, m);
        // The scene is not stepped here, so the spring's work is done by hand. The piece's own
        // click point is taken into the world, and the piece is moved by what is missing to the
        // target point.
        const LocomoteStud s{p->clickStud[0], p->clickStud[1], p->clickStud[2], 0};
        float w[3];
        LocomoteStud_World(&s, m, w);
        place(p, m[12] + p->clickPoint[0] - w[0], m[13] + p->clickPoint[1] - w[1], m[14] + p->clickPoint[2] - w[2]);
        Locomotes()->Update(&world, 0.0f);
        EXPECT_EQ(edge.required & 0x80000000u, 0x80000000u) << "closed while incomplete";
        LocomotePiece_StepClicking(g, p, &world);
        ASSERT_EQ(p->state, kLocoClicked) << k;
        EXPECT_NEAR(Obj(p)->Matrix()[0], 1.0f, 1e-4f) << "squared to the plate";
    }
    // One physics joint for each join, and the same again after the bolt. A count that differs
    // would mean a joint left behind in the scene or one never added.
    EXPECT_EQ(scene3.jointCount, static_cast<int32_t>(g->joins.size()));
    EXPECT_GE(g->joins.size(), 2u);
    EXPECT_EQ(g->GetOutput(0, 0), 1u);
    Locomotes()->Update(&world, 0.0f);
    EXPECT_EQ(edge.required & 0x80000000u, 0u) << "open once complete";
    // A bolt knocks the first piece loose: its joints leave the scene.
    LocomoteBoltHit hit;
    hit.gizmo = g;
    hit.part = 0;
    hit.direction[1] = 1.0f;
    GizmoLocomote_OnBoltHit(g, g->Piece(0)->special, &world, &hit);
    EXPECT_EQ(g->Piece(0)->state, kLocoIdle);
    EXPECT_EQ(scene3.jointCount, static_cast<int32_t>(g->joins.size()));
    EXPECT_EQ(g->GetOutput(0, 0), 0u);
    Locomotes()->Update(&world, 0.0f);
    EXPECT_EQ(edge.required & 0x80000000u, 0x80000000u);
    g->navEdgeGroup = nullptr;
    edges.edges.clear();
    // The scene is on this stack, while the bodies and the construction live until the teardown.
    // Joints go first because they hold on to bodies, then the bodies leave, and last the world
    // forgets the scene.
    for (auto& p : g->pieces)
        GizmoLocomote_RemovePieceJoins(g, p.get(), &world);
    // The parts' bodies leave the scene before it goes.
    for (auto& part : scene.parts)
        if (part->OwnBody() && part->OwnBody()->scene == &scene3)
            scene3.RemoveEntity(part->OwnBody());
    world.physicsScene = nullptr;
}
} // namespace

namespace {
TEST_F(LocomoteUpdateTest, RespawnedPieceClicksBackOntoItsHomePlate)
{
    GizmoLocomote* g = Build();
    g->options = LOCO_RESPAWN_ON_BASEPLATE;
    // Unit boxes from -0.5 to 0.5 around each origin; the plate's top at y = -0.5.
    for (LocomotePart* part : {static_cast<LocomotePart*>(g->Piece(0)), static_cast<LocomotePart*>(g->Piece(1)),
                               static_cast<LocomotePart*>(g->plates[0].get())})
        Obj(part)->SetHalf(0.5f, 0.5f, 0.5f);
    LocomotePiece* a = g->Piece(0);
    // The plate's centre is at y = -1, so its stud is at -0.485, which is also where the socket is
    // when the piece stands at the origin.
    a->studsB[0]->y = -0.485f; // its socket 0.015 above its bottom
    g->plates[0]->studs[0]->y = 0.515f;
    a->restingPlate = g->plates[0].get();
    // The studs are made by hand, not generated.
    for (auto& p : g->pieces)
        p->status |= LOCOPIECE_STUDS_DONE;
    // Stands for the same thing on the plate as the flag set on the pieces above: no studs are to
    // be generated in place of these.
    g->plates[0]->flags |= 0x10000u;
    Translate(M(a), 4, 4, 4);
    LocomotePiece_SetState(a, kLocoRespawnWait, &world);
    // The wait takes longer than one frame of 0.5 seconds and is over after three.
    Frames(1, 0.5f);
    EXPECT_EQ(a->state, kLocoRespawnWait);
    Frames(2, 0.5f);
    // The plate's top is at -0.5 and the piece's bottom half a unit below its origin: -0.5 - 0.02
    // + 0.5 = -0.02. That leaves the socket 0.02 below the stud, too far to count as clicked at
    // once.
    EXPECT_NEAR(M(a)[13], -0.02f, 1e-4f) << "its box bottom 0.02 into the plate's top";
    EXPECT_EQ(a->state, kLocoClicking) << "0.02 from the stud, the spring draws it on";
    EXPECT_EQ(a->clickTarget, g->plates[0].get());
    // Does by hand what the spring would do: at the origin socket and stud coincide, so the next
    // frame finishes the click.
    Translate(M(a), 0, -0.0f, 0);
    Frames(1, 0.1f);
    EXPECT_EQ(a->state, kLocoClicked);
    EXPECT_EQ(g->joins.size(), 1u);
}
} // namespace

namespace {
// Real box shapes swept by the physics library's casts.
TEST_F(LocomoteUpdateTest, RespawnWithoutAHomePlateDropsThePieceOntoWhatLiesBelow)
{
    GizmoLocomote* g = Make(2);
    auto shape = [&](LocomotePart* part, float hx, float hy, float hz, float x, float y, float z) {
        Obj(part)->OwnBody()->SetGeom(new BoxGeom(KineVec(hx, hy, hz)));
        Translate(Obj(part)->Matrix(), x, y, z);
        KineMatrix km;
        std::memcpy(km.Data(), Obj(part)->Matrix(), sizeof(float) * 16);
        Obj(part)->OwnBody()->SetMatrix(km);
    };
    LocomotePiece *a = g->Piece(0), *b = g->Piece(1);
    shape(g->plates[0].get(), 0.5f, 0.05f, 0.5f, 0, -0.05f, 0); // its top at y = 0
    shape(a, 0.1f, 0.1f, 0.1f, 3, 3, 3);
    shape(b, 0.1f, 0.1f, 0.1f, 0, 0.1f, 0); // sitting on the plate
    // The start pose is the one the special keeps from the level.
    float rest[16];
    Translate(a->special->startMatrix, 0.05f, 1.0f, 0);
    ASSERT_EQ(GizmoLocomote_FindRestPlace(g, &world, a, rest), 1);
    // The other piece's top is at 0.2, and half the falling piece's height adds 0.1. Once that
    // piece is respawning it is passed over, and the plate's top at 0 gives 0.1.
    EXPECT_NEAR(rest[13], 0.3f, 1e-3f) << "on top of the other piece";
    EXPECT_FLOAT_EQ(rest[12], 0.05f);
    b->state = kLocoRespawn;
    ASSERT_EQ(GizmoLocomote_FindRestPlace(g, &world, a, rest), 1);
    EXPECT_NEAR(rest[13], 0.1f, 1e-3f) << "a respawning piece is not in the way";
    // The search starts 2.0 above the start pose and looks down. From -8.5 that is -6.5, well
    // under the plate, so there is nothing to land on.
    Translate(a->special->startMatrix, 0.05f, -8.5f, 0);
    EXPECT_EQ(GizmoLocomote_FindRestPlace(g, &world, a, rest), 0) << "2.0 above the start is still below the plate";
    Translate(a->special->startMatrix, 2.0f, 1.0f, 0);
    EXPECT_EQ(GizmoLocomote_FindRestPlace(g, &world, a, rest), 0) << "nothing under it";

    // The respawn takes the rest place and leaves the piece loose there.
    b->state = kLocoIdle;
    Translate(a->special->startMatrix, 0.05f, 1.0f, 0);
    LocomotePiece_SetState(a, kLocoRespawnWait, &world);
    Frames(3, 0.5f);
    EXPECT_EQ(a->state, kLocoIdle);
    EXPECT_NEAR(M(a)[13], 0.3f, 1e-3f);
}
} // namespace

namespace {
// Constructions of the level builder's locomote pieces on the level's real
// navigation graph: the AI manager's set-up sends its graph events through
// the level container to the locomote manager.
class LocomoteNavTest : public LocomoteJoinTest {
protected:
    void SetUp() override
    {
        // The jump bits and door hooks are globals. They are saved and the bits set to 1, 2 and 4
        // before anything else, so that each can be recognised in an edge's required word.
        savedDoor_ = gGizmoDoor;
        savedBits_[0] = gAIJumpBit;
        savedBits_[1] = gAIDoubleJumpBit;
        savedBits_[2] = gAIBigJumpBit;
        gAIJumpBit = 1;
        gAIDoubleJumpBit = 2;
        gAIBigJumpBit = 4;
        levelContainer = LevelContainer_Create("Level", nullptr);
        ai = AIManager_Attach(levelContainer);
        graph = new ConvexGraph;
        ai->graphs.Append(graph);
        // The container has to be in place before the base SetUp makes the gizmo system, since the
        // graph's events reach the locomote manager through it. TearDown goes the other way:
        // gizmos first, then the AI manager, then the container.
        container = levelContainer;
        LocomoteJoinTest::SetUp();
    }
    void TearDown() override
    {
        LocomoteJoinTest::TearDown();
        AIManager_Detach(levelContainer);
        delete levelContainer;
        gGizmoDoor = savedDoor_;
        gAIJumpBit = savedBits_[0];
        gAIDoubleJumpBit = savedBits_[1];
        gAIBigJumpBit = savedBits_[2];
    }
    ConvexNode* Ground(float x0, float z0, float side, float y)
    {
        // A flat square cell from the corner (x0, z0), with four numbers to a vertex and the last
        // always 1. The corners follow one another round the square.
        const float v[16] = {x0, y, z0, 1, x0, y, z0 + side, 1, x0 + side, y, z0 + side, 1, x0 + side, y, z0, 1};
        auto* n = new ConvexNode;
        n->SetVertices(v, 4);
        graph->AddNode(n);
        return n;
    }
    // The part stands at the point; a rigid part's body takes its box, so the graph can ride on it.
    void Place(LocomotePart* part, float x, float y, float z)
    {
        LocoPart* o = Obj(part);
        Translate(o->Matrix(), x, y, z);
        if (RigidBody* body = o->OwnBody()) {
            // The body copies the box as it is now, so a test that changes the half sizes has to
            // do it before placing the part.
            const float* half = o->Half();
            body->SetGeom(new BoxGeom(KineVec(half[0], half[1], half[2])));
            KineMatrix km;
            std::memcpy(km.Data(), o->Matrix(), sizeof(float) * 16);
            body->SetMatrix(km);
        }
    }
    // Pieces without an engine object are plain scene objects.
    GizmoLocomote* Construction(const char* name, const char* builderPiece, int32_t pieces, int32_t plates,
                                bool piecesHaveEngineObjects = true)
    {
        GizmoLocomote* g = Make(pieces, plates, piecesHaveEngineObjects ? MOTION_DYNAMIC : kPlainPart);
        // The node group and the edge group made for the construction are later found under this
        // name, so constructions in one test need different ones.
        std::strcpy(g->name, name);
        pieces_.Place(g, builderPiece);
        return g;
    }
    void SetUpGraph()
    {
        // Cleared so that the set-up is not taken as done already and runs over all the cells and
        // parts placed so far.
        ai->setUp = 0;
        AIWorld_SetUpGraph(ai);
    }
    static std::vector<ConvexEdge*> Links(const EdgeGroup* group, const ConvexNode* from, const ConvexNode* to)
    {
        std::vector<ConvexEdge*> out;
        // A null end matches any cell, and a null group gives no links instead of failing.
        for (ConvexEdge* e : group ? group->edges : std::vector<ConvexEdge*>{})
            if ((!from || e->source == from) && (!to || e->destination == to))
                out.push_back(e);
        return out;
    }
    ConvexNode* NodeOf(const LocomotePart* part) { return ConvexGraph_GetDynamicNodeForObject(ai, Obj(part)->Object()); }

    // How many of the sets have every object's kept bit clear.
    static int32_t SetsKeptBitCleared(std::initializer_list<GameAnimSet*> sets)
    {
        int32_t n = 0;
        for (GameAnimSet* set : sets) {
            // A missing or empty set does not count as cleared, so the number cannot come out
            // right by there being nothing to look at.
            bool cleared = set && set->objects;
            for (GameAnimObj* o = set ? set->objects : nullptr; o; o = o->next)
                cleared = cleared && !(o->special->object->drawn.zoneWord & kSceneObjectKept);
            n += cleared ? 1 : 0;
        }
        return n;
    }
    LevelContainer* levelContainer = nullptr;
    AIManager* ai = nullptr;
    ConvexGraph* graph = nullptr;

private:
    gizmo_test::PlacedPieces pieces_;
    GizmoDoorHooks savedDoor_{};
    uint32_t savedBits_[3] = {};
};

// Two "Locomote4" lumps side by side along X, each with its plates along +Z
// and a cell of ground beside it in each of the four directions from its
// start point (the lump moved one plate back along -Z).
class LocomoteLumpTest : public LocomoteNavTest {
protected:
    void Run(float apart, bool linked)
    {
        GizmoLocomote* lumps[2] = {};
        ConvexNode* cells[2][4] = {};
        for (int32_t k = 0; k < 2; ++k) {
            GizmoLocomote* g = Construction(k == 0 ? "lumpA" : "lumpB", "Locomote4", 1, 2);
            const float x = static_cast<float>(k) * apart;
            // The set-up goes by the name of the piece's special, so the lump is given the one it
            // looks for. Both lumps carry the same name, as copies of one builder piece do.
            Obj(g->Piece(0))->Rename("LocoLump4a");
            Place(g->Piece(0), x, 0.2f, 0.0f); // its top 0.3 above the ground
            Place(g->plates[0].get(), x, 0.0f, 0.0f);
            Place(g->plates[1].get(), x, 0.0f, 1.0f);
            // For the lump at x = 0 the plates are one unit apart along Z, so the start point is
            // at z = -1. The four cells lie round that point and not round the lump itself, each
            // with a gap of 0.25 to 0.35 to it.
            cells[k][0] = Ground(x - 0.2f, -0.75f, 0.4f, 0.0f); // +Z, toward the second plate
            cells[k][1] = Ground(x - 0.2f, -1.75f, 0.4f, 0.0f); // -Z
            cells[k][2] = Ground(x + 0.35f, -1.2f, 0.4f, 0.0f); // +X
            cells[k][3] = Ground(x - 0.75f, -1.2f, 0.4f, 0.0f); // -X
            lumps[k] = g;
        }
        // Set on every part beforehand, so that finding it cleared on the sets' objects shows the
        // set-up did it.
        for (auto& part : scene.parts)
            part->Object()->SetStateBit(kSceneObjectKept, true);
        SetUpGraph();
        EXPECT_EQ(SetsKeptBitCleared({lumps[0]->pieceSet, lumps[0]->plateSet, lumps[1]->pieceSet, lumps[1]->plateSet}), 4)
            << "the piece and plate sets of both";
        ConvexNode* nodes[2] = {NodeOf(lumps[0]->Piece(0)), NodeOf(lumps[1]->Piece(0))};
        ASSERT_NE(nodes[0], nullptr);
        ASSERT_NE(nodes[1], nullptr);
        for (int32_t k = 0; k < 2; ++k) {
            GizmoLocomote* g = lumps[k];
            ConvexNode* own = nodes[k];
            EXPECT_TRUE(g->options & LOCO_COMPLETE_ALL_CLICKED);
            ASSERT_NE(g->navNodeGroup, nullptr);
            EXPECT_EQ(g->navNodeGroup->nodes, std::vector<ConvexNode*>{own});
            EXPECT_EQ(g->navNodeGroup->modes[0], 0x20);
            EXPECT_EQ(g->navNodeGroup->modes[1], 0x10);
            ASSERT_NE(g->navEdgeGroup, nullptr);
            EXPECT_EQ(AIManager_FindEdgeGroup(ai, g->name), g->navEdgeGroup);
            // The side facing the second plate is left out, even though a cell lies there at the
            // right distance.
            EXPECT_TRUE(Links(g->navEdgeGroup, own, cells[k][0]).empty()) << "never toward the second plate";
            for (int32_t d = 1; d < 4; ++d) {
                const auto off = Links(g->navEdgeGroup, own, cells[k][d]), on = Links(g->navEdgeGroup, cells[k][d], own);
                ASSERT_EQ(off.size(), 1u) << d;
                EXPECT_EQ(on.size(), 1u) << d;
                // 1 for the jump and 2 for the double jump, as set up by the fixture; the big-jump
                // bit of 4 is not asked for.
                EXPECT_EQ(off[0]->required, 0x3u) << "the jump and double-jump link bits";
            }
            // Counts just the link that leaves this lump; the one coming back is in the other
            // lump's group.
            EXPECT_EQ(Links(g->navEdgeGroup, own, nodes[1 - k]).size(), linked ? 1u : 0u);
        }
        // Incomplete: the lump's cell is off and its links closed; complete opens both.
        Locomotes()->Update(&world, 0.1f);
        const auto first = Links(lumps[0]->navEdgeGroup, nodes[0], cells[0][1]);
        // A cell that is switched off and a link that is closed are separate things, and both have
        // to follow the completion.
        EXPECT_FALSE(nodes[0]->Enabled());
        EXPECT_NE(first[0]->required & 0x80000000u, 0u);
        lumps[0]->Piece(0)->state = kLocoClicked;
        Locomotes()->Update(&world, 0.1f);
        EXPECT_TRUE(nodes[0]->Enabled());
        EXPECT_EQ(first[0]->required & 0x80000000u, 0u);
        EXPECT_FALSE(nodes[1]->Enabled()) << "the other is still incomplete";
    }
};

// The two distances lie on either side of the reach between lumps, which is therefore somewhere
// between 1.7 and 1.9.
TEST_F(LocomoteLumpTest, LumpsOnePointNineApartGetNoLinkBetweenThem) { Run(1.9f, false); }

TEST_F(LocomoteLumpTest, LumpsOnePointSevenApartAreLinked) { Run(1.7f, true); }
template <typename T>
int32_t Count(const CSListHeader<T>& list)
{
    int32_t n = 0;
    for (T* e = list.First(); e; e = CSListHeader<T>::Next(e))
        ++n;
    return n;
}

TEST_F(LocomoteNavTest, BridgeSplineSpansBothPlatesAndLinksOnlyAtItsEnds)
{
    // The piece is a plain object with no body, so no cell can ride on it. The bridge gets a cell
    // of its own, made from the plates.
    GizmoLocomote* g = Construction("bridge", "Locomote3", 1, 2, false);
    for (LocomoteBasePlate* plate : {g->plates[0].get(), g->plates[1].get()}) {
        Obj(plate)->SetHalf(0.5f, 0.05f, 0.3f);
    }
    Place(g->Piece(0), 1.0f, 1.0f, 0.0f);
    Place(g->plates[0].get(), 0.0f, 0.0f, 0.0f);
    Place(g->plates[1].get(), 2.0f, 0.0f, 0.0f);
    ConvexNode* left = Ground(-1.3f, -0.3f, 0.6f, 0.0f);
    ConvexNode* right = Ground(2.7f, -0.3f, 0.6f, 0.0f);
    // Just 0.15 from the bridge's long side, nearer than the 0.2 between the ends and the cells
    // beyond them. It is left out because of the side it lies on, not for being too far.
    ConvexNode* side = Ground(0.7f, 0.45f, 0.6f, 0.0f); // beside the bridge: never linked
    SetUpGraph();
    NodeGroup* group = AIManager_FindNodeGroup(ai, "bridge");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->nodes.size(), 1u);
    ConvexNode* spline = group->nodes[0];
    EXPECT_STREQ(ShortString_Text(spline->name), "LocomoteBridge");
    EXPECT_TRUE(spline->attributes & kAISplineNode);
    EXPECT_TRUE(spline->flags & 0x2);
    ASSERT_EQ(spline->vertexCount, 4);
    // The plates stand at x = 0 and 2 with half sides of 0.5, 0.05 and 0.3. The cell therefore
    // runs from -0.5 to 2.5 at the height of their tops, 0.05, and is as wide as they are.
    const float want[4][3] = {{-0.5f, 0.05f, -0.3f}, {-0.5f, 0.05f, 0.3f}, {2.5f, 0.05f, 0.3f}, {2.5f, 0.05f, -0.3f}};
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_NEAR(spline->vertices[4 * i + c], want[i][c], 1e-5f) << i << "," << c;
    EXPECT_EQ(group->modes[0], 0x20);
    EXPECT_EQ(group->modes[1], 0x10);
    EXPECT_TRUE(g->options & LOCO_COMPLETE_ALL_CLICKED);
    // The ends link outward; the group keeps only the links leaving the bridge and the node group is let go.
    EXPECT_EQ(g->navNodeGroup, nullptr);
    ASSERT_NE(g->navEdgeGroup, nullptr);
    EXPECT_EQ(AIManager_FindEdgeGroup(ai, "bridge"), g->navEdgeGroup);
    ASSERT_EQ(g->navEdgeGroup->edges.size(), 2u);
    EXPECT_EQ(Links(g->navEdgeGroup, spline, left).size(), 1u);
    EXPECT_EQ(Links(g->navEdgeGroup, spline, right).size(), 1u);
    EXPECT_TRUE(Links(g->navEdgeGroup, spline, side).empty());
    ConvexEdge* onto = nullptr;
    // Looked for among the edges of the ground cell itself, since the construction's group holds
    // the two outward links alone.
    for (ConvexEdge* e = left->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
        if (e->destination == spline)
            onto = e;
    ASSERT_NE(onto, nullptr) << "the link onto the bridge stays in the graph";
    for (int32_t frame = 0; frame < 2; ++frame) {
        Locomotes()->Update(&world, 0.1f);
        for (ConvexEdge* e : g->navEdgeGroup->edges)
            EXPECT_NE(e->required & 0x80000000u, 0u) << frame;
    }
    g->Piece(0)->state = kLocoClicked;
    Locomotes()->Update(&world, 0.1f);
    for (ConvexEdge* e : g->navEdgeGroup->edges)
        EXPECT_EQ(e->required & 0x80000000u, 0u);
    // The graph's clearing lets the groups go.
    Locomotes()->OnGraphCleared(0);
    EXPECT_EQ(g->navEdgeGroup, nullptr);
}

TEST_F(LocomoteNavTest, StepsRunFromTheGroundUpThePiecesToAHigherFloor)
{
    GizmoLocomote* g = Construction("stairs", "Locomote1", 3, 1);
    // The tops come to 0.3, 0.55 and 0.8, a step of 0.25 each, starting from the ground at 0. The
    // upper floor at 0.6 is within reach of the last piece and too far from the first.
    for (int32_t k = 0; k < 3; ++k)
        Place(g->Piece(k), 0.0f, 0.2f + 0.25f * static_cast<float>(k), 0.0f);
    Place(g->plates[0].get(), 0.0f, 0.0f, 0.0f);
    ConvexNode* low = Ground(-1.6f, -0.3f, 0.6f, 0.0f);  // beyond the plate's -X side
    ConvexNode* high = Ground(0.8f, -0.3f, 0.6f, 0.6f);  // beyond its +X side, raised
    // Counted before the set-up, so that exactly one new group can be checked for; it is then the
    // last in the list.
    const int32_t groupsBefore = Count(ai->edgeGroups);
    SetUpGraph();
    ASSERT_NE(g->navNodeGroup, nullptr);
    ASSERT_EQ(g->navNodeGroup->nodes.size(), 3u);
    EXPECT_EQ(g->navNodeGroup, AIManager_FindNodeGroup(ai, "stairs"));
    EXPECT_EQ(g->navNodeGroup->modes[0], 0) << "the settings are left as made";
    EXPECT_TRUE(g->options & LOCO_COMPLETE_ALL_CLICKED);
    EXPECT_EQ(g->navEdgeGroup, nullptr) << "the steps' group is not the construction's";
    ASSERT_EQ(Count(ai->edgeGroups), groupsBefore + 1);
    // A null from this cast would mean the group is of the plain kind, which has no jump radius to
    // read.
    auto* steps = dynamic_cast<AutoEdgeGroup*>(ai->edgeGroups.Last());
    ASSERT_NE(steps, nullptr);
    EXPECT_FLOAT_EQ(steps->jumpRadius, 0.14f);
    const auto& m = g->navNodeGroup->nodes;
    EXPECT_EQ(Links(steps, m[0], low).size(), 1u);
    EXPECT_EQ(Links(steps, low, m[0]).size(), 1u);
    EXPECT_EQ(Links(steps, m[2], high).size(), 1u);
    EXPECT_TRUE(Links(steps, m[0], high).empty());
    for (size_t i = 0; i + 1 < m.size(); ++i) {
        const auto up = Links(steps, m[i], m[i + 1]);
        ASSERT_FALSE(up.empty()) << i;
        // The fixture's three bits together: 1, 2 and 4.
        EXPECT_EQ(up[0]->required, 0x7u) << "the three walking-link words";
    }
}

TEST_F(LocomoteNavTest, OtherPiecesAndPiecesWithoutNodesGetNoNavigation)
{
    const char* names[] = {"Locomote2", "Locomote5", "Locomote1"};
    std::vector<GizmoLocomote*> made;
    for (const char* piece : names) {
        // The last, a "Locomote1", has no engine object: no node, so no group and no links.
        GizmoLocomote* g = Construction(piece, piece, 1, 2, std::strcmp(piece, "Locomote1") != 0);
        // Given the lump's name and plates on purpose: everything but the builder piece, or for
        // the last one the missing body, would allow navigation.
        Obj(g->Piece(0))->Rename("LocoLump4a");
        Place(g->Piece(0), 0.0f, 0.2f, 0.0f);
        Place(g->plates[1].get(), 0.0f, 0.0f, 1.0f);
        made.push_back(g);
    }
    // A single cell four units across lies under all of them, so a lack of ground is not why no
    // link is made.
    Ground(-2.0f, -2.0f, 4.0f, 0.0f);
    const int32_t groupsBefore = Count(ai->edgeGroups);
    SetUpGraph();
    for (GizmoLocomote* g : made) {
        EXPECT_EQ(g->navNodeGroup, nullptr) << g->name;
        EXPECT_EQ(g->navEdgeGroup, nullptr) << g->name;
        EXPECT_EQ(AIManager_FindNodeGroup(ai, g->name), nullptr) << g->name;
        EXPECT_FALSE(g->options & LOCO_COMPLETE_ALL_CLICKED) << g->name;
    }
    EXPECT_EQ(Count(ai->edgeGroups), groupsBefore);
    EXPECT_EQ(Count(ai->nodeGroups), 0);
}
// The level editor walks the piece records; a piece handed back for deletion
// is never deleted as if it were a gizmo.
TEST_F(LocomoteNavTest, TheEditorSeesPiecesByTagAndNeverDeletesAPieceAsAGizmo)
{
    GizmoLocomote* g = Construction("crane", "Locomote2", 2, 1);
    GizmoLocomoteManager* m = Locomotes();
    ASSERT_EQ(LevelContainer_GetManager(levelContainer, kLocoClassId), static_cast<EdClassManager*>(m));
    // The editor's walk hands out pieces, not constructions, which is why a plain pointer from it
    // may be either when it comes back for deletion.
    void* first = m->NextObject(nullptr, nullptr);
    ASSERT_EQ(first, g->Piece(0));
    GizLocomotePieceHelper& helper = gGizLocomotePieceHelper;
    EXPECT_STREQ(helper.ClassName(), "GizLocomote");
    EXPECT_EQ(helper.GizmoType(), gGizmoLocomoteType);
    EXPECT_EQ(helper.ObjectQuery(first), 0);
    helper.SetTag(first, 0x1234);
    EXPECT_EQ(helper.GetTag(first), 0x1234);
    // The tag set through the helper is the piece's own, so the construction gives it for that
    // part instead of falling back on its own tag.
    EXPECT_EQ(g->GetPartTag(0), 0x1234);
    // Asked to delete a piece, the manager does nothing: the construction and its first piece are
    // still there. Given the construction itself, it does remove it, so the two kinds of pointer
    // are told apart.
    m->DestroyObject(first, 0, 0, nullptr);
    EXPECT_EQ(m->gizmos.count, 1u);
    EXPECT_EQ(m->NextObject(nullptr, nullptr), g->Piece(0));
    m->DestroyObject(g, 0, 0, nullptr);
    EXPECT_EQ(m->gizmos.count, 0u);
}
} // namespace
