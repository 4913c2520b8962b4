#include "game/characters/BreakUpPieces.h"

#include "game/actions/BoltTypes.h"
#include "game/characters/AimTarget.h"
#include "game/characters/BodyPiecesTestSupport_test.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/extras/Extras.h"
#include "game/sound/GameSfx.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "gameapi/charsys/CharAttachmentInst.h"
#include "gameapi/charsys/CharInst.h"
#include "gameapi/charsys/CharInstTestSupport_test.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/effects/objects/part/PartPoolScope_test.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/levels/ResourceRef.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryscene.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A turn of the given fraction about Y.
void Yaw(float* m, float turns)
{
    RyMtxSetIdentity(m);
    const float a = turns * 6.2831853f;
    m[0] = m[10] = std::cos(a);
    m[2] = -std::sin(a);
    m[8] = std::sin(a);
}

struct PiecesTest : ::testing::Test {
    PieceServices saved = gPieceServices;
    float savedPull[3] = {gPiecePull[0], gPiecePull[1], gPiecePull[2]};
    float savedGuard = gClatterGuard;
    partest::PartPoolScope pool{16}; // the pieces are parts of the real pool

    void SetUp() override
    {
        gPieceServices = PieceServices{};
        gPiecePull[0] = gPiecePull[1] = gPiecePull[2] = 0.0f;
        gClatterGuard = 1.0f;
    }
    void TearDown() override
    {
        gPieceServices = saved;
        for (int i = 0; i < 3; ++i)
            gPiecePull[i] = savedPull[i];
        gClatterGuard = savedGuard;
    }
};

TEST_F(PiecesTest, APieceLivesSevenHundredSecondsUntilItLandsThenFiveBlinking)
{
    // A written model of two pieces on layer 0.
    CharacterInstance c;
    chartest::PiecesModel model(2, 0.5f, {{0, 0}, {0, 1}}, 1);
    ASSERT_TRUE(model.Ok());
    c.layerMask = 0x1u;
    model.Give(&c);
    const uint16_t heading = 0;
    ASSERT_EQ(Character_SpawnPieces(&c, -1, -1, 1, 2.0f, 0, &heading, 3.0f, 7), 2);
    const std::vector<const EffectPart*> made = pool.Made();
    ASSERT_EQ(made.size(), 2u);
    for (const EffectPart* p : made) {
        EXPECT_GE(p->lifeLeft, 700.0f);
        EXPECT_LT(p->lifeLeft, 702.0f);
    }
    EXPECT_NEAR(made[1]->position[1] - made[0]->position[1], 0.5f, 1e-5f) << "the second joint's piece";
    EXPECT_FLOAT_EQ(made[0]->gravity, -5.0f);
    EXPECT_EQ(made[0]->partFlags & 0x90u, 0x90u);
    EXPECT_EQ(made[0]->callbacks.onRest, &Piece_OnLand);
    EXPECT_EQ(made[0]->ownerByte2, 7);
    // An ordinary break-up's pieces tumble and predict their hits as bright ones do.
    ASSERT_EQ(Character_SpawnPieces(&c, -1, -1, 0, 2.0f, 0, nullptr, 0.0f, 0), 2);
    ASSERT_EQ(pool.Count(), 4u);
    EXPECT_EQ(pool.Made()[2]->partFlags & (PART_NO_COLLISION | PART_TUMBLE), PART_TUMBLE);

    ASSERT_EQ(pool.Made()[0], &effectParts.parts[0]);
    EffectPart& p = effectParts.parts[0];
    Piece_OnLand(&p);
    EXPECT_FLOAT_EQ(p.lifeLeft, kPieceLandedLife);
    // It blinks by the shared part rule (two seconds before its end), and draws by it.
    p.lifeLeft = 1.9f;
    EXPECT_EQ(Piece_Draw(&p), Part_IsShown(&p));
    p.lifeLeft = 2.1f;
    EXPECT_EQ(Piece_Draw(&p), 1);
    p.ownerFlags = kPartBlinkLate;
    Piece_OnLand(&p);
    EXPECT_FLOAT_EQ(p.lifeLeft, 2.5f);
    p.ownerFlags = kPartBlinkEarly;
    Piece_OnLand(&p);
    EXPECT_FLOAT_EQ(p.lifeLeft, 10.0f);
}

// The spawner asks the model for the layers of the break-up, lights each piece
// like the character (or by the shared set while the extra is on), gives each
// part its own copy of the model's materials and hands the head to the piece
// that carries it; parts of the real pool.
TEST_F(PiecesTest, PiecesTakeTheLayersLightsMaterialsAndHeadOfTheCharacter)
{
    const uint64_t savedExtras = gExtras.mask;

    // The character's model: pieces on layers 0, 2 and 3 (the last carrying the head) and none
    // on layer 5; the character shows layers 0, 2, 3 and 5.
    charsys::test::CharWorld world; // the attachment points
    CharacterInstance c;
    chartest::PiecesModel pieces(1, 0.0f, {{0, 0}, {2, 0}, {3, 0}}, 6);
    ASSERT_TRUE(pieces.Ok());
    c.layerMask = 0x2Du; // layers 0, 2, 3, 5
    for (int k = 0; k < 3; ++k) {
        c.lighting.colours[0][k] = 0.25f;
        c.lighting.directions[2][k] = -1.0f;
        c.lighting.ambient[k] = 0.5f;
    }
    // At (1, 2, 3), turned a quarter about Y; the head on layer 3 a quarter further about Y, twice
    // the size, half a unit above.
    c.position[0] = 1.0f;
    c.position[1] = 2.0f;
    c.position[2] = 3.0f;
    CharInst& model = *pieces.Give(&c);
    Yaw(c.model, 0.25f);
    std::memcpy(c.model + 12, c.position, sizeof c.position);
    std::memcpy(model.world, c.model, sizeof model.world);
    float offset[16];
    Yaw(offset, 0.25f);
    for (int k = 0; k < 12; ++k)
        offset[k] *= 2.0f;
    offset[13] = 0.5f;
    ResourceRef headModel;
    ASSERT_NE(CharAttachmentInst_CreateModel(&model, 0, &headModel, -1, 3, offset), nullptr);
    void* materials[3] = {&c, &model, nullptr};
    model.materialOverride = 1;
    model.materialTable = materials;
    model.materialCount = 3;

    struct Layers {
        int32_t only, skip;
        uint32_t asked;
    } layerCases[] = {{-1, -1, 0x2Du}, {-1, 2, 0x29u}, {4, -1, 0x10u}, {3, 3, 0u}, {-1, 40, 0x2Du}};
    for (const Layers& k : layerCases)
        EXPECT_EQ(Character_PieceLayers(&c, k.only, k.skip), k.asked) << k.only << " " << k.skip;

    ASSERT_EQ(Character_SpawnPieces(&c, -1, 2, 0, 0.0f, 0, nullptr, 0.0f, 0), 2);
    EffectPart* parts[2] = {};
    int32_t n = 0;
    for (int32_t i = 0; i < effectParts.count && n < 2; ++i)
        if (effectParts.parts[i].flags & PART_STATE_LIVE)
            parts[n++] = &effectParts.parts[i];
    ASSERT_EQ(n, 2);
    // The visible layers but the skipped one: the pieces of layers 0 and 3, in layer order.
    EXPECT_EQ(parts[0]->special.special, pieces.Special(0));
    EXPECT_EQ(parts[1]->special.special, pieces.Special(2));
    for (EffectPart* p : parts) {
        // At the character's model matrix.
        EXPECT_NEAR(p->matrix[12], 1.0f, 1e-5f);
        EXPECT_NEAR(p->matrix[13], 2.0f, 1e-5f);
        EXPECT_NEAR(p->matrix[0], 0.0f, 1e-5f) << "turned a quarter";
        EXPECT_TRUE(p->flags & PART_STATE_OWN_LIGHTS);
        EXPECT_FLOAT_EQ(p->lighting[0][1], 0.25f);
        EXPECT_FLOAT_EQ(p->lighting[5][2], -1.0f);
        EXPECT_FLOAT_EQ(p->lighting[6][0], 0.5f);
        // Its own copy of the materials, not the model's list.
        ASSERT_NE(p->buffer, nullptr);
        EXPECT_NE(p->buffer, static_cast<void*>(materials));
        EXPECT_EQ(p->renderParam, 3u);
        EXPECT_EQ(std::memcmp(p->buffer, materials, sizeof materials), 0);
    }
    PieceHead head;
    EXPECT_FALSE(Piece_Head(parts[0], &head));
    ASSERT_TRUE(Piece_Head(parts[1], &head));
    // Relative to the piece: a quarter about Y (sin 45 degrees in y and w), twice the size.
    EXPECT_NEAR(std::fabs(head.rotation[1]), std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(std::fabs(head.rotation[3]), std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(head.rotation[0], 0.0f, 1e-4f);
    EXPECT_NEAR(head.rotation[2], 0.0f, 1e-4f);
    for (float v : head.scale)
        EXPECT_NEAR(v, 2.0f, 1e-4f);
    // Only the piece with a head draws one, its model through the engine's model draw.
    static int32_t drawnHeads = 0;
    static const ResourceRef* drawnModel = nullptr;
    drawnHeads = 0;
    CharSysRenderServices render{};
    render.scene = [](const ResourceRef*, int32_t, CharSysSceneInfo* out) {
        out->layerCount = 1;
        return true;
    };
    render.drawModel = [](const CharSysModelDraw* d) {
        drawnModel = d->model;
        ++drawnHeads;
        return int32_t(1);
    };
    const CharSysRenderServices* const savedRender = CharSys_SetRenderServices(&render);
    EXPECT_EQ(Piece_Draw(parts[0]), 1);
    EXPECT_EQ(Piece_Draw(parts[1]), 1);
    CharSys_SetRenderServices(savedRender);
    EXPECT_EQ(drawnHeads, 1);
    EXPECT_EQ(static_cast<const void*>(drawnModel), head.model);
    EXPECT_EQ(head.model, static_cast<const void*>(&headModel));
    Part_Kill(parts[0], 0); // frees its copy
    Part_Kill(parts[1], 0);

    // With the extra on, the shared light set lights the pieces.
    static const float shared[7][3] = {{1, 1, 1}, {}, {}, {0, -1, 0}, {}, {}, {0.75f, 0.75f, 0.75f}};
    gPieceServices.sharedLightSet = shared;
    gExtras.mask = 1;
    float lights[7][3];
    Character_PieceLights(&c, lights);
    EXPECT_FLOAT_EQ(lights[0][0], 1.0f);
    EXPECT_FLOAT_EQ(lights[6][2], 0.75f);
    gExtras.mask = 0;
    Character_PieceLights(&c, lights);
    EXPECT_FLOAT_EQ(lights[0][0], 0.25f);

    // A part the pool refuses (no pool to take it) leaves no copy behind.
    {
        const EffectPartPool kept = effectParts;
        effectParts.parts = nullptr;
        effectParts.count = 0;
        EXPECT_EQ(Character_SpawnPieces(&c, -1, -1, 0, 0.0f, 0, nullptr, 0.0f, 0), 0);
        effectParts = kept;
    }

    model.materialTable = nullptr;
    model.materialCount = 0;
    gExtras.mask = savedExtras;
}

TEST_F(PiecesTest, ThePullEndsAPieceAfterTenUpdatesAndItClattersOnce)
{
    // The clatter is the game's sound 82 on a resident sample of its own.
    ry::test::SoundScope sound({"none", "clatter"});
    ASSERT_TRUE(sound.ok());
    const int16_t keptSample = gGameSfx.samples[kSoundClatter];
    gGameSfx.samples[kSoundClatter] = static_cast<int16_t>(sound.Index("clatter"));
    const auto volumes = [&] {
        std::vector<float> out;
        for (const SfxVoiceSlot& slot : sound.sound()->voices)
            if (slot.object && slot.object->sampleAsked == sound.Index("clatter"))
                out.push_back(slot.object->volumeFactor);
        return out;
    };
    EffectPart p{};
    p.flags = PART_FLAG_ACTIVE;
    p.velocity[0] = 0.5f;
    gClatterGuard = 0.0f;
    gPiecePull[0] = 1.0f; // stronger than the part's speed: it is drawn along
    for (int i = 0; i < 10; ++i)
        Piece_Update(&p);
    EXPECT_TRUE(p.flags & PART_STATE_LIVE);
    EXPECT_FLOAT_EQ(Piece_PullCount(&p), 10.0f);
    Piece_Update(&p);
    EXPECT_FALSE(p.flags & PART_STATE_LIVE) << "pulled too long: killed";
    gGameSfx.samples[kSoundClatter] = keptSample;
    ASSERT_EQ(volumes().size(), 1u); // the guard stays up
    EXPECT_NEAR(volumes()[0], std::sin(static_cast<float>(uint16_t(8192 + 16384)) * 6.2831853f / 65536.0f), 1e-4f);
    EXPECT_GT(p.velocity[0], 0.5f);
}

TEST_F(PiecesTest, TheConeSearchKeepsTheGrabbedPartAsAFallback)
{
    struct KeepPool {
        EffectPartPool kept = effectParts;
        ~KeepPool() { effectParts = kept; } // the fixture's pool comes back before it goes
    } keepPool;
    std::vector<EffectPart> parts(3);
    effectParts.parts = parts.data();
    effectParts.count = 3;
    for (int i = 0; i < 3; ++i) {
        parts[size_t(i)].flags = PART_FLAG_ACTIVE;
        parts[size_t(i)].kind = 1 << 27;
        parts[size_t(i)].position[2] = 2.0f + i;
    }
    parts[2].position[0] = 6.0f; // outside the square
    // The world's bolt type 3: a narrow flat cone.
    std::vector<BoltType> boltTypes(4);
    BoltType& narrow = boltTypes[3];
    narrow.nearRange = 1.0f;
    narrow.farRange = 10.0f;
    narrow.angles[0] = narrow.angles[1] = narrow.angles[2] = 0x1000;
    narrow.flags |= kBoltFlatAim;
    BoltTypeTable table;
    table.records = boltTypes.data();
    table.count = 4;
    BoltTypeTable* const savedTable = gBoltTypeTable;
    gBoltTypeTable = &table;
    static EffectPart* grabbed = nullptr;
    grabbed = &parts[0];
    gPieceServices.grabbed = [](const CharacterInstance*) { return grabbed; };
    CharacterInstance c;
    const float at[3] = {0, 0, 0}, aim[3] = {0, 0, 1};
    EXPECT_EQ(Parts_FindInCone(&c, at, aim, 5.0f, 20.0f, 1, 3), &parts[1]);
    parts[1].flags = 0;
    EXPECT_EQ(Parts_FindInCone(&c, at, aim, 5.0f, 20.0f, 1, 3), &parts[0]);
    const float away[3] = {0, 0, -1};
    EXPECT_EQ(Parts_FindInCone(&c, at, away, 5.0f, 20.0f, 1, 3), nullptr);
    gBoltTypeTable = savedTable; // the default table: no bolt type 3, no search
    EXPECT_EQ(Parts_FindInCone(&c, at, aim, 5.0f, 20.0f, 1, 3), nullptr);
}

// A vehicle's pieces (list class flag 0x2000) fly on with three quarters of its velocity;
// another character's pieces take none of it.
TEST_F(PiecesTest, AVehiclesPiecesFlyOnWithItsVelocity)
{
    CharListEntry entry;
    CharacterInstance c;
    chartest::PiecesModel model(1, 0.0f, {{0, 0}}, 1);
    ASSERT_TRUE(model.Ok());
    model.Give(&c);
    c.entry = &entry;
    c.layerMask = 0x1u;
    c.velocity[0] = 40.0f;
    entry.kindFlags = 0x2000u;
    ASSERT_EQ(Character_SpawnPieces(&c, -1, -1, 0, 0.0f, 0, nullptr, 0.0f, 0), 1);
    entry.kindFlags = 0;
    ASSERT_EQ(Character_SpawnPieces(&c, -1, -1, 0, 0.0f, 0, nullptr, 0.0f, 0), 1);
    const std::vector<const EffectPart*> made = pool.Made();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_GE(made[0]->velocity[0], 29.0f) << "0.75 of the vehicle's 40, give or take the spread";
    EXPECT_LE(std::fabs(made[1]->velocity[0]), 1.0f) << "only the random spread";
}

TEST_F(PiecesTest, ScatterIsSpreadAroundTheDirection)
{
    for (int i = 0; i < 20; ++i) {
        float v[3];
        Scatter_Velocity(v, nullptr, 0.0f);
        EXPECT_LE(std::fabs(v[0]), gScatterSpeed);
        const float down[3] = {0.0f, -1.0f, 0.0f};
        Scatter_Velocity(v, down, 2.0f);
        EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 2.0f, 1e-4f);
    }
}

} // namespace

namespace {

// A jointed model of two chained joints (the second one 1 up) and two layers: layer 0 has a
// rigid mesh on joint 0 and a skinned mesh, layer 1 rigid meshes on joint 1 in both lists.
struct TwoLayerModel {
    RyModelJoint joints[2] = {};
    float local[2][16] = {};
    RyModelBlock block{};
    RyHSpecial meshes[4] = {};
    RyHSpecial* rigid0[2] = {&meshes[0], nullptr};
    RyHSpecial* rigid1A[2] = {nullptr, &meshes[1]};
    RyHSpecial* rigid1B[2] = {nullptr, &meshes[2]};
    RyModelLayer layers[2] = {};
    RyModel model{};
    TwoLayerModel()
    {
        joints[0].parent = RY_JOINT_ROOT;
        joints[1].parent = 0;
        RyMtxSetIdentity(local[0]);
        RyMtxSetIdentity(local[1]);
        local[1][13] = 1.0f;
        block.local = local;
        layers[0].rigidA = rigid0;
        layers[0].skinnedA = &meshes[3];
        layers[1].rigidA = rigid1A;
        layers[1].rigidB = rigid1B;
        model.block = &block;
        model.jointCount = 2;
        model.joints = joints;
        model.layerCount = 2;
        model.layers = layers;
    }
};

TEST(PieceModel, EachLayersMeshesArePiecesAtTheirBindMatricesInTheWorld)
{
    TwoLayerModel m;
    float world[16];
    Yaw(world, 0.25f);
    world[12] = 10.0f;
    CharacterPiece out[8];
    const struct {
        uint32_t layers;
        int32_t max;
        std::vector<const RyHSpecial*> meshes;
    } cases[] = {
        {0x1, 8, {&m.meshes[0], &m.meshes[3]}},
        {0x2, 8, {&m.meshes[1], &m.meshes[2]}},
        {0x3, 8, {&m.meshes[0], &m.meshes[3], &m.meshes[1], &m.meshes[2]}},
        {0x3, 3, {&m.meshes[0], &m.meshes[3], &m.meshes[1]}},
        {0x4, 8, {}}, // no such layer
        {0x0, 8, {}},
    };
    for (const auto& k : cases) {
        const int32_t n = CharModel_LayerPieces(&m.model, k.layers, world, out, k.max);
        ASSERT_EQ(n, static_cast<int32_t>(k.meshes.size())) << "layers " << k.layers << " max " << k.max;
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(out[i].special, k.meshes[i]);
            EXPECT_FALSE(out[i].head);
        }
    }
    // The joint-0 mesh and the skinned one sit at the world matrix; a joint-1 mesh 1 above it.
    ASSERT_EQ(CharModel_LayerPieces(&m.model, 0x3, world, out, 8), 4);
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(out[0].matrix[i], world[i]);
        EXPECT_FLOAT_EQ(out[1].matrix[i], world[i]);
    }
    EXPECT_FLOAT_EQ(out[2].matrix[12], 10.0f);
    EXPECT_FLOAT_EQ(out[2].matrix[13], 1.0f);
    EXPECT_NEAR(out[2].matrix[0], world[0], 1e-6f) << "turned with the character";
    // Nothing without a model, a world matrix or room.
    EXPECT_EQ(CharModel_LayerPieces(nullptr, 0x3, world, out, 8), 0);
    EXPECT_EQ(CharModel_LayerPieces(&m.model, 0x3, nullptr, out, 8), 0);
    EXPECT_EQ(CharModel_LayerPieces(&m.model, 0x3, world, out, 0), 0);
}

TEST_F(PiecesTest, ACharacterWithoutALoadedModelMakesNoPieces)
{
    CharacterInstance c;
    EXPECT_EQ(Character_ModelPieces(&c, 0x1, nullptr, 8), 0);
    CharacterPiece out[4];
    EXPECT_EQ(Character_ModelPieces(&c, 0x1, out, 4), 0) << "no model instance";
    CharDefinition definition;
    CharInst instance;
    instance.charDef = &definition;
    c.animation.instance = &instance;
    EXPECT_EQ(Character_ModelPieces(&c, 0x1, out, 4), 0) << "the model resource is not loaded";
    EXPECT_EQ(Character_SpawnPieces(&c, -1, -1, 0, 0.0f, 0, nullptr, 0.0f, 0), 0);
    EXPECT_EQ(pool.Count(), 0u);
    c.animation.instance = nullptr;
}

} // namespace

namespace {

struct HeadDraw {
    int32_t draws = 0;
    float world[16] = {};
    int32_t layerCount = 0;
    uint16_t layers[32] = {};
    const float* joints = reinterpret_cast<const float*>(1);
    const ResourceRef* model = nullptr;
};
HeadDraw gHeadDraw;
int32_t gHeadLayers = 3;

TEST(PieceHeadDraw, TheHeadIsDrawnAtThePartTurnedAndScaledInEveryLayerOfItsModel)
{
    CharSysRenderServices table{};
    table.scene = [](const ResourceRef*, int32_t, CharSysSceneInfo* out) {
        out->layerCount = gHeadLayers;
        return true;
    };
    table.drawModel = [](const CharSysModelDraw* d) {
        ++gHeadDraw.draws;
        std::memcpy(gHeadDraw.world, d->world, sizeof gHeadDraw.world);
        gHeadDraw.layerCount = d->layerCount;
        std::memcpy(gHeadDraw.layers, d->layerIds, sizeof(uint16_t) * size_t(d->layerCount));
        gHeadDraw.joints = d->jointMatrices;
        gHeadDraw.model = d->model;
        return int32_t(1);
    };
    struct Restore {
        const CharSysRenderServices* previous;
        ~Restore() { CharSys_SetRenderServices(previous); }
    } restore{CharSys_SetRenderServices(&table)};
    gHeadDraw = HeadDraw{};
    gHeadLayers = 3;

    EffectPart part{};
    RyMtxSetIdentity(part.matrix);
    part.matrix[12] = 5.0f;
    ResourceRef headModel;
    PieceHead head;
    head.model = &headModel;
    head.rotation[1] = head.rotation[3] = std::sqrt(0.5f); // a quarter about Y
    head.scale[0] = head.scale[1] = head.scale[2] = 2.0f;
    EXPECT_EQ(Piece_DrawHead(&part, head), 1);
    ASSERT_EQ(gHeadDraw.draws, 1);
    EXPECT_EQ(gHeadDraw.model, &headModel);
    EXPECT_EQ(gHeadDraw.joints, nullptr) << "its bind pose";
    ASSERT_EQ(gHeadDraw.layerCount, 3);
    for (uint16_t i = 0; i < 3; ++i)
        EXPECT_EQ(gHeadDraw.layers[i], i);
    EXPECT_FLOAT_EQ(gHeadDraw.world[12], 5.0f);
    EXPECT_NEAR(gHeadDraw.world[0], 0.0f, 1e-5f) << "turned a quarter";
    EXPECT_NEAR(std::fabs(gHeadDraw.world[2]), 2.0f, 1e-5f) << "and twice the size";
    EXPECT_NEAR(gHeadDraw.world[5], 2.0f, 1e-5f);

    // Nothing without a model or a layer to draw.
    head.model = nullptr;
    EXPECT_EQ(Piece_DrawHead(&part, head), 0);
    head.model = &headModel;
    gHeadLayers = 0;
    EXPECT_EQ(Piece_DrawHead(&part, head), 0);
    EXPECT_EQ(gHeadDraw.draws, 1);
}

} // namespace
