#include "game/hud/Portraits.h"

#include "game/characters/DrawnModelsTestSupport_test.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/app/NeighbourSteps.h"
#include "game/chartypes/CharTable.h"
#include "gameapi/charsys/CharInst.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "ry2api/ry3d/DevicelessTargetsTestSupport_test.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/rydyntarget.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rylighting.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrendertarget.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "game/transitions/ScreenDrawsTestSupport_test.h"

#include <cstring>
#include <iterator>

#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The portraits over the real character table, whose level holds loaded
// definitions of the characters kIds (99 has none), and real render targets
// over the dynamic target pool (no device: the textures have no device
// objects); the shader level and the players are given back afterwards.
class Portraits : public ::testing::Test {
protected:
    static constexpr int32_t kIds[] = {3, 4, 5, 8, 40};
    void SetUp() override
    {
        savedServices_ = gPortraitServices;
        savedLevel_ = ryShaderLevel;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            savedSlots_[i] = PlayerSlots[i];
        savedCount_ = gPlayerCount;
        gPortraits = PortraitState{};
        ry::test::EnsureMainThread();
        targets_.emplace(kPortraitSlots + 1, 16);
        keptTable_ = gCharTable;
        gCharTable = nullptr;
        ASSERT_NE(CharTable_Create(128, 878, nullptr, nullptr), nullptr);
        for (size_t i = 0; i < std::size(kIds); ++i) {
            records_[i].id = kIds[i];
            records_[i].definition = &definitions_[i];
            records_[i].context = &level_;
            CharTable_AddRecord(nullptr, &records_[i]);
        }
        CharTable_BindContext(nullptr, &level_);
    }
    void TearDown() override
    {
        Portraits_Clear();
        gPortraits = PortraitState{};
        for (CharRecord& r : records_)
            CharTable_RemoveRecord(nullptr, &r);
        CharTable_Destroy();
        gCharTable = keptTable_;
        targets_.reset();
        gPortraitServices = savedServices_;
        ryShaderLevel = savedLevel_;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots_[i];
        gPlayerCount = savedCount_;
    }
    void SwitchOn(int32_t level)
    {
        ryShaderLevel = level;
        Portraits_Init();
    }
    // The loaded definition of the character.
    CharDefinition& Definition(int32_t id)
    {
        for (size_t i = 0; i < std::size(kIds); ++i)
            if (kIds[i] == id)
                return definitions_[i];
        static CharDefinition none;
        return none;
    }
    // The character's loaded definition is the model's from now on.
    void UseModel(int32_t id, chartest::DrawnModels& models)
    {
        for (size_t i = 0; i < std::size(kIds); ++i)
            if (kIds[i] == id)
                records_[i].definition = models.Definition();
    }
    // The animation state a slot's model is.
    static CharInst* Model(int32_t slot) { return static_cast<CharInst*>(gPortraits.slots[slot].model); }
    PortraitServices savedServices_;
    int32_t savedLevel_ = 0;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    int32_t savedCount_ = 0;
    std::optional<ry::test::DevicelessTargets> targets_;
    CharTable* keptTable_ = nullptr;
    ResContext level_{};
    CharDefinition definitions_[std::size(kIds)];
    CharRecord records_[std::size(kIds)];
};

TEST_F(Portraits, AtShaderLevelFiveOrBelowNoSlotGetsAModel)
{
    SwitchOn(5);
    Portrait_SetCharacterInSlot(3, 0);
    EXPECT_EQ(gPortraits.slots[0].model, nullptr);
    EXPECT_EQ(gPortraits.slots[0].texture, nullptr);
    EXPECT_EQ(Definition(3).instanceCount, 0);
    EXPECT_EQ(ryDynTargets.count, 0);
}

// The placements drawn with a render target's texture: the matrix record of
// each geometry item in the target's own material list (stored transposed).
struct Placed {
    float size[2], at[3], opacity;
};
std::vector<Placed> PlacedWith(void* texture)
{
    std::vector<Placed> out;
    const auto* t = static_cast<const RyRenderTarget*>(texture);
    if (!t || !t->material || !t->material->dlistRecord)
        return out;
    const std::vector<RyDListCmd> cmds = ry::test::Commands(t->material->dlistRecord->dyn_list);
    for (size_t i = 1; i < cmds.size(); ++i) {
        if (cmds[i].opcode != RY_DL_GEOMETRY || cmds[i - 1].opcode != RY_DL_MATRIX)
            continue;
        const float* r = RyDListOperandPtr<const float>(cmds[i - 1].operand);
        out.push_back({{r[0], r[5]}, {r[3], r[7], r[11]}, r[15]});
    }
    return out;
}

TEST_F(Portraits, APlacedPortraitIsAQuadOfItsSizeAndItsModelsPartMaskFollowsTheBits)
{
    // The texture's quad is drawn by the render core into its material's list;
    // the materials made from the pool go with it.
    ry::test::MaterialTables materials;
    ry::test::FrameMemory frame;
    struct MaterialsBack {
        PortraitMaterials kept = gPortraitMaterials;
        ~MaterialsBack()
        {
            Portraits_Clear();
            gPortraitMaterials = kept;
        }
    } materialsBack;
    EXPECT_EQ(Portrait_Place(3, 0.1f, 0.2f, 0.5f, 0.3f, 0.25f), 0) << "portraits off";
    EXPECT_EQ(Portrait_SetPartMask(3, 1, 1), 0);
    SwitchOn(6);
    EXPECT_EQ(Portrait_Place(3, 0.1f, 0.2f, 0.5f, 0.3f, 0.25f), 0) << "no slot shows it";
    Portrait_SetCharacterInSlot(3, 2);
    ASSERT_NE(Model(2), nullptr);
    void* texture = gPortraits.slots[2].texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(PlacedWith(texture).empty());
    EXPECT_EQ(Portrait_Place(3, 0.1f, 0.2f, 0.5f, 0.3f, 0.25f), 1);
    const std::vector<Placed> placed = PlacedWith(texture);
    ASSERT_EQ(placed.size(), 1u) << "the slot's own texture, once";
    EXPECT_EQ(static_cast<RyRenderTarget*>(texture)->material->textureId,
              static_cast<RyRenderTarget*>(texture)->texture ? static_cast<RyRenderTarget*>(texture)->texture->id : 0);
    EXPECT_FLOAT_EQ(placed[0].size[0], 0.3f) << "the unit quad: half the size each side";
    EXPECT_FLOAT_EQ(placed[0].size[1], 0.3f);
    EXPECT_FLOAT_EQ(placed[0].at[0], 0.1f);
    EXPECT_FLOAT_EQ(placed[0].at[1], 0.2f);
    EXPECT_FLOAT_EQ(placed[0].at[2], 0.5f);
    EXPECT_FLOAT_EQ(placed[0].opacity, 1.0f);
    for (int32_t s = 0; s < kPortraitSlots; ++s) {
        if (s != 2) {
            EXPECT_TRUE(PlacedWith(gPortraits.slots[s].texture).empty()) << s;
        }
    }
    // The bits are the model's layer mask.
    uint32_t& mask = Model(2)->layerMask;
    mask = 0x1;
    EXPECT_EQ(Portrait_SetPartMask(3, 4, 1), 1);
    EXPECT_EQ(mask, 0x11u);
    EXPECT_EQ(Portrait_SetPartMask(3, 0, 0), 1);
    EXPECT_EQ(mask, 0x10u);
    EXPECT_EQ(Portrait_SetPartMask(3, 32, 1), 1) << "a bit above 31 is ignored";
    EXPECT_EQ(mask, 0x10u);
    EXPECT_EQ(Portrait_SetPartMask(4, 0, 1), 0);
}

TEST_F(Portraits, TheRenderDrawsTheMaskOnceOrTwiceForAMirroredRecordUnderThePortraitLights)
{
    gPortraitServices.settingsOf = [](int32_t id, PortraitSettings* out) {
        out->mirror = id == 8 ? 1 : 0;
        return true;
    };
    // Characters 3 and 8 are a model whose draws the engine keeps.
    chartest::DrawnModels models;
    ASSERT_TRUE(models.Ok());
    UseModel(3, models);
    UseModel(8, models);
    // The portraits' materials come from the model's material pool: they go before it.
    struct MaterialsBack {
        PortraitMaterials kept = gPortraitMaterials;
        ~MaterialsBack()
        {
            Portraits_Clear(); // and the models' states before their model
            gPortraitMaterials = kept;
        }
    } materialsBack;
    SwitchOn(6);
    Portrait_SetCharacterInSlot(3, 0);
    Portrait_SetCharacterInSlot(8, 1);
    for (int32_t slot : {0, 1}) {
        ASSERT_NE(Model(slot), nullptr) << slot;
        Model(slot)->layerMask = chartest::DrawnModels::kLayers;
    }
    models.NextFrame();
    // The mask quads are the render core's 2-D rectangles, read back with the
    // texture corner of each one's first vertex.
    game::test::ScreenDraws screen;
    auto masks = [&] {
        std::vector<std::string> out;
        const PrimVertexFormat& f = g_PrimVertexFormats[37];
        uint32_t at = 0;
        for (const game::test::ScreenDraws::Draw& d : screen.Draws()) {
            float uv[2] = {};
            std::memcpy(uv, ryDynamicVertexBuffer.base + at + f.texcoord, sizeof uv);
            at += d.vertices * f.stride;
            // The band's width and the texture's height, in sixteenths.
            EXPECT_NEAR(d.w, (0.7143f - 0.2857f) * 128.0f * 16.0f, 16.0f);
            EXPECT_NEAR(d.h, 128 * 16, 16);
            out.push_back(uv[0] > 0.5f ? "mask mirrored" : "mask");
        }
        screen.Clear();
        return out;
    };
    Portrait_Render(&gPortraits.slots[0]);
    EXPECT_EQ(models.Draws().size(), 1u) << "the model drawn once";
    EXPECT_EQ(masks(), (std::vector<std::string>{"mask"}));
    EXPECT_NEAR(ryLightSetCopy.colours[0][0], 0.4f, 1e-6f) << "the rig's colours are halved";
    EXPECT_NEAR(ryLightSetCopy.ambient[1], 0.5f, 1e-6f);
    models.Clear();
    Portrait_Render(&gPortraits.slots[1]);
    EXPECT_EQ(models.Draws().size(), 1u);
    EXPECT_EQ(masks(), (std::vector<std::string>{"mask", "mask mirrored"}));
}

TEST_F(Portraits, TheSameCharacterKeepsItsModelAndAnotherReplacesIt)
{
    SwitchOn(6);
    Portrait_SetCharacterInSlot(3, 1);
    CharInst* const first = Model(1);
    ASSERT_NE(first, nullptr);
    void* const texture = gPortraits.slots[1].texture;
    ASSERT_NE(texture, nullptr);
    Portrait_SetCharacterInSlot(3, 1);
    EXPECT_EQ(Model(1), first) << "the same character keeps its model";
    EXPECT_EQ(gPortraits.slots[1].characterId, 3);
    EXPECT_EQ(gPortraits.slots[1].texture, texture);
    EXPECT_EQ(first->charDef, &Definition(3));
    EXPECT_EQ(Definition(3).instanceCount, 1);
    Portrait_SetCharacterInSlot(4, 1);
    Portrait_SetCharacterInSlot(8, 4); // no such slot
    ASSERT_NE(Model(1), nullptr);
    EXPECT_EQ(Model(1)->charDef, &Definition(4)) << "another character replaces it";
    EXPECT_EQ(Definition(3).instanceCount, 0) << "the first model was released";
    EXPECT_EQ(Definition(4).instanceCount, 1);
    EXPECT_EQ(Definition(8).instanceCount, 0);
    EXPECT_EQ(gPortraits.slots[1].texture, texture) << "the texture stays with the slot";
    EXPECT_EQ(ryDynTargets.count, 1);

    // A character that gets no model leaves the slot without a texture.
    Portrait_SetCharacterInSlot(99, 1);
    EXPECT_EQ(gPortraits.slots[1].model, nullptr);
    EXPECT_EQ(gPortraits.slots[1].characterId, -1);
    EXPECT_EQ(gPortraits.slots[1].texture, nullptr);
    EXPECT_EQ(Definition(4).instanceCount, 0);
    EXPECT_EQ(ryDynTargets.count, 0) << "its texture was given back";
}

TEST_F(Portraits, InPlayTheFirstTwoSlotsFollowThePlayersAndTheirMounts)
{
    KuboGameThing* thing = KuboGameThing_Instance();
    ASSERT_NE(thing, nullptr);
    const int32_t savedMode = thing->mode;
    SwitchOn(6);
    auto hero = std::make_unique<CharacterInstance>();
    auto rider = std::make_unique<CharacterInstance>();
    auto mount = std::make_unique<CharacterInstance>();
    hero->typeId = 5;
    rider->typeId = 6;
    mount->typeId = 40;
    rider->riding = 1;
    rider->typeBlock.controller = mount.get();
    PlayerSlots[0] = hero.get();
    PlayerSlots[1] = rider.get();
    gPlayerCount = 2;

    thing->mode = 7; // the front end: nothing
    Support_FrameStep();
    EXPECT_EQ(Model(0), nullptr);
    EXPECT_EQ(Model(1), nullptr);
    thing->mode = 12;
    Support_FrameStep();
    EXPECT_EQ(gPortraits.slots[0].characterId, 5);
    EXPECT_EQ(gPortraits.slots[1].characterId, 40);
    for (int32_t slot : {0, 1}) {
        ASSERT_NE(Model(slot), nullptr) << slot;
        EXPECT_EQ(Model(slot)->evaluated, 1) << "advanced and evaluated in the step, slot " << slot;
    }
    EXPECT_EQ(Model(0)->charDef, &Definition(5));
    EXPECT_EQ(Model(1)->charDef, &Definition(40)) << "the rider's mount";

    Portraits_Clear();
    EXPECT_EQ(gPortraits.slots[0].model, nullptr);
    EXPECT_EQ(gPortraits.slots[1].characterId, -1);
    thing->mode = savedMode;
}

// The textures' render over character 3 as a model whose draws the engine
// keeps, with the camera each was drawn under.
class PortraitTextures : public Portraits {
protected:
    void SetUp() override
    {
        Portraits::SetUp();
        savedCamera_ = ryFrameState.currentCamera;
        savedRender_ = std::make_unique<RyRenderState>(ryRenderState);
        savedLighting_ = std::make_unique<RyLightingState>(ryLightingState);
        models_.emplace();
        keptMaterials_ = gPortraitMaterials;
        ASSERT_TRUE(models_->Ok());
        UseModel(3, *models_);
    }
    void TearDown() override
    {
        // The models' states and the portraits' materials (from the model's
        // material pool) go before the model.
        Portraits_Clear();
        gPortraitMaterials = keptMaterials_;
        models_.reset();
        ryFrameState.currentCamera = savedCamera_;
        ryRenderState = *savedRender_;
        ryLightingState = *savedLighting_;
        Portraits::TearDown();
    }
    std::optional<chartest::DrawnModels> models_;
    PortraitMaterials keptMaterials_;
    RYCAMERA savedCamera_{};
    std::unique_ptr<RyRenderState> savedRender_;
    std::unique_ptr<RyLightingState> savedLighting_;
};

TEST_F(PortraitTextures, AModelGetsA128TargetThatDrawsItUnderThePortraitCameraAndEmptyingFreesIt)
{
    SwitchOn(6);
    Portrait_SetCharacterInSlot(3, 2);
    PortraitSlot& slot = gPortraits.slots[2];
    auto* target = static_cast<RyRenderTarget*>(slot.texture);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->width, 128);
    EXPECT_EQ(target->height, 128);
    ASSERT_NE(target->texture, nullptr);
    EXPECT_EQ(target->texture->width, 128);
    EXPECT_EQ(target->callback, Portrait_Render);
    EXPECT_EQ(target->owner, &slot);
    EXPECT_EQ(ryDynTargets.count, 1);

    // The view loop's call: the model is drawn from the head-and-shoulders eye, then the frame's
    // own camera is current again.
    ryFrameState.currentCamera.world[13] = 7.0f;
    Model(2)->layerMask = chartest::DrawnModels::kLayers;
    models_->NextFrame();
    target->callback(target->owner);
    const std::vector<chartest::DrawnModels::Draw> draws = models_->Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_NEAR(draws[0].eye[0], 0.0f, 1e-5f);
    EXPECT_NEAR(draws[0].eye[1], 0.36f, 1e-5f);
    EXPECT_NEAR(draws[0].eye[2], -0.35f, 1e-5f);
    EXPECT_NEAR(draws[0].nearPlane, 0.001f, 1e-6f);
    EXPECT_FLOAT_EQ(draws[0].matrix[12], 0.0f) << "the model at its own identity";
    EXPECT_EQ(ryFrameState.currentCamera.world[13], 7.0f);

    // The same character keeps its target; an empty slot gives it back.
    Portrait_SetCharacterInSlot(3, 2);
    EXPECT_EQ(slot.texture, target);
    Portrait_SetCharacterInSlot(-1, 2);
    EXPECT_EQ(slot.texture, nullptr);
    EXPECT_EQ(ryDynTargets.count, 0);
    models_->Clear();
    Portrait_Render(&slot); // nothing to draw now
    EXPECT_TRUE(models_->Draws().empty());
}

} // namespace

namespace {

// The portrait camera's eye by the model's head height and the character's portrait record.
TEST(PortraitCamera, TheEyeFollowsTheHeadHeightAndThePortraitRecord)
{
    const PortraitServices saved = gPortraitServices;
    static float height;
    static PortraitSettings settings;
    static bool hasSettings;
    gPortraitServices = PortraitServices{};
    gPortraitServices.headOf = [](void*, float* h, float* depth) {
        *h = height;
        *depth = 0.1f;
        return true;
    };
    gPortraitServices.settingsOf = [](int32_t, PortraitSettings* out) {
        *out = settings;
        return hasSettings;
    };
    int model = 0;
    PortraitSlot slot;
    slot.model = &model;
    slot.characterId = 5;
    struct Case {
        float height;
        int8_t selector;
        float x, y, z;
    };
    const float step = 0.06284207f;
    const Case cases[] = {
        {0.56667024f, 0, 0.0f, 0.36f, -0.35f},                      // the base head height
        {0.56667024f + 2.0f * step, 0, 0.0f, 0.48f, -0.47f},        // taller: up and back
        {0.56667024f - 2.0f * step, 0, 0.0f, 0.36f, -0.40f},        // shorter: further back
        {2.0f, -1, 0.0f, 1.4f, -1.0f / std::tan(0.375f) - 0.1f},   // the whole model framed
    };
    hasSettings = true;
    for (const Case& c : cases) {
        height = c.height;
        settings = PortraitSettings{};
        settings.headHeightSelector = c.selector;
        float eye[3];
        Portrait_GetCamera(&slot, 1.0f, eye);
        EXPECT_NEAR(eye[0], c.x, 1e-4f) << c.height;
        EXPECT_NEAR(eye[1], c.y, 1e-4f) << c.height;
        EXPECT_NEAR(eye[2], c.z, 1e-4f) << c.height;
    }
    // A head record turns the eye a quarter turn about y and moves it by the offset.
    height = 0.56667024f;
    settings = PortraitSettings{};
    settings.angle = 90.0f;
    settings.headOffset[1] = 0.5f;
    float eye[3];
    Portrait_GetCamera(&slot, 1.0f, eye);
    EXPECT_NEAR(eye[0], -0.35f, 1e-3f);
    EXPECT_NEAR(eye[1], 0.86f, 1e-4f);
    EXPECT_NEAR(eye[2], 0.0f, 1e-3f);
    // Without a model's head or a record: the base offset.
    hasSettings = false;
    slot.model = nullptr;
    Portrait_GetCamera(&slot, 1.0f, eye);
    EXPECT_FLOAT_EQ(eye[1], 0.36f);
    EXPECT_FLOAT_EQ(eye[2], -0.35f);
    gPortraitServices = saved;
}

} // namespace
