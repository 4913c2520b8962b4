#include "game/gizmos/GizmoPainting.h"
#include "gameapi/charsys/CharInst.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/DrawnModelsTestSupport_test.h"
#include "game/chartypes/CharList.h"
#include "game/transitions/ScreenFade.h"

#include "game/gizmos/GizmoCutscene.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/gizmos/GizmoSteps.h"
#include "game/gizmos/ClipScenesTestSupport_test.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/LitDrawTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/PaintingSurfaceTestSupport_test.h"
#include "game/gizmos/PaintingTargetsTestSupport_test.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kPaintingTypes[] = {
    {RegisterTestA, nullptr}, {Painting_Register, nullptr}, {GizCutscene_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypePainting = 1, kTypeClips = 2;

// A surface: a unit square in the x-y plane at its z, and what was drawn into the pictures.
struct FakeSpecial : PaintingSurface {
    bool Visible() { return object->IsVisible() != 0; }
};

struct PaintingLog {
    int32_t renders = 0, characters = 0;
    const GizmoPainting* painting = nullptr; // the last one made
};

// A character in play before the pictures' cameras, an instance of a model
// whose draws the engine keeps; the table of characters is its alone while it
// lives, the characters' extras are off, and the current camera comes back.
class PictureCharacter {
public:
    PictureCharacter()
    {
        gCharacterExtrasOn = 0;
        character_->stateFlags = kCharInUse | kCharActive;
        character_->typeBlock.action.id = -1;
        character_->baseRadius = 0.5f;
        character_->animation.instance = models_.NewInstance();
        character_->layerMask = chartest::DrawnModels::kLayers;
        Place(0.0f, 0.0f, 3.0f);
        models_.NextFrame(); // a frame after the instance was made: its part is posed
        gCharacterInstances = character_.get();
        gCharacterCount = 1;
    }
    ~PictureCharacter()
    {
        character_->animation.instance = nullptr;
        gCharacterInstances = keptInstances_;
        gCharacterCount = keptCount_;
        gCharacterExtrasOn = keptExtras_;
        ryFrameState.currentCamera = keptCamera_;
    }
    PictureCharacter(const PictureCharacter&) = delete;
    PictureCharacter& operator=(const PictureCharacter&) = delete;

    void Place(float x, float y, float z)
    {
        CharacterInstance* c = character_.get();
        c->position[0] = x;
        c->position[1] = y;
        c->position[2] = z;
        std::memcpy(c->model, RyMtxIdentity, sizeof c->model);
        std::memcpy(c->model + 12, c->position, 3 * sizeof(float));
    }
    CharacterInstance* Character() { return character_.get(); }
    bool Ok() const { return models_.Ok(); }
    // The model's draws since the last ask.
    size_t Drawn()
    {
        const size_t n = models_.Draws().size();
        models_.Clear();
        return n;
    }

private:
    const RYCAMERA keptCamera_ = ryFrameState.currentCamera;
    CharacterInstance* const keptInstances_ = gCharacterInstances;
    const int32_t keptCount_ = gCharacterCount;
    const int32_t keptExtras_ = gCharacterExtrasOn;
    chartest::DrawnModels models_;
    std::unique_ptr<CharacterInstance> character_ = std::make_unique<CharacterInstance>();
};

// Whether the painting's picture was drawn on its surface since the last ask: the draw marks its
// target's record used for this frame.
const float* Translated(float x, float y, float z)
{
    static float m[16];
    const float k[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    std::memcpy(m, k, sizeof m);
    return m;
}

int32_t DrawnSinceAsked(GizmoPainting* p)
{
    if (!p->target || !p->target->record)
        return 0;
    const int32_t drawn = p->target->record->used ? 1 : 0;
    p->target->record->used = 0;
    return drawn;
}

class PaintingTest : public GizmoFixture {
public:
    const GizmoTypeTableRow* Types() const override { return kPaintingTypes; }
    void SetUp() override
    {
        GizmoFixture::SetUp();
        GizmoPaintingManager{}.Draw(&world, 0.0f); // a rebuild asked for before this test is taken by a draw
        gLog = &log;
        keptFade_ = gScreenFadeCurrent;
        gScreenFadeCurrent = nullptr; // no transition holds the pictures back
        // The character before the painting's camera is drawn once into each picture rendered: a render is
        // a picture whose character was drawn with the painting's own camera current.
        character_ = std::make_unique<PictureCharacter>();
        ASSERT_TRUE(character_->Ok());
        moment_ = std::make_unique<chartest::DrawMoment>([](const CharSysModelDraw*) {
            ++gLog->characters;
            const GizmoPainting* p = gLog->painting;
            if (p && std::memcmp(ryFrameState.currentCamera.world, p->camera.view, sizeof p->camera.view) == 0)
                ++gLog->renders;
        });
    }
    void TearDown() override
    {
        moment_.reset();
        character_.reset();
        GizmoFixture::TearDown();
        gScreenFadeCurrent = keptFade_;
    }
    static FakeSpecial* Fake(KuboSpecial* s) { return static_cast<FakeSpecial*>(s); }
    GizmoPaintingManager* Paintings() { return static_cast<GizmoPaintingManager*>(GizmoSys_GetManager(sys, kTypePainting)); }
    FakeSpecial* AddSpecial(const std::string& name, float z)
    {
        auto s = std::make_unique<FakeSpecial>();
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, z, 1};
        s->SetMatrix(m);
        s->SetVisible(1); // shown, as a level's specials start
        FakeSpecial* raw = s.get();
        raw->File(levelSpecials, name.c_str());
        specials[name] = std::move(s);
        return raw;
    }
    GizmoPainting* Make(const char* specialName)
    {
        auto* p = static_cast<GizmoPainting*>(GizmoManager::CreateGizmo(Paintings(), &world, nullptr, 0, 0));
        log.painting = p;
        if (p && specialName) {
            std::strcpy(p->specialName, specialName);
            auto it = specials.find(specialName);
            p->special = it == specials.end() ? nullptr : it->second.get();
        }
        return p;
    }
    static inline PaintingLog* gLog = nullptr;
    PaintingTargets targets; // the engine's render targets, with no device
    PaintingLog log;
    FadeBase* keptFade_ = nullptr;
    LevelSpecialList levelSpecials{world};
    std::map<std::string, std::unique_ptr<FakeSpecial>> specials;
    std::unique_ptr<PictureCharacter> character_;
    std::unique_ptr<chartest::DrawMoment> moment_;
};

TEST_F(PaintingTest, RegistrationAndTheSixteenPaintingLimit)
{
    const GizmoTypeRecord* record = GizmoTypes_Record(kTypePainting);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name, "Painting");
    EXPECT_EQ(record->hooks.flags, 0xC0u);
    EXPECT_EQ(gGizmoPaintingType, kTypePainting);
    for (int i = 0; i < kPaintingsPerLevel; ++i)
        ASSERT_NE(Make(nullptr), nullptr) << i;
    EXPECT_EQ(Make(nullptr), nullptr); // a seventeenth is refused
    EXPECT_EQ(Paintings()->gizmos.count, 16u);
}

TEST_F(PaintingTest, SectionsOfEachVersionAndTheOldFlipInTheBlendWord)
{
    AddSpecial("canvas", 2.0f);
    auto record = [](Giz& g, int32_t v, uint32_t blendWord, uint32_t mirror) {
        for (int row = 0; row < 4; ++row)
            g.vec(row == 0 ? 1.0f : 0.0f, row == 1 ? 1.0f : 0.0f, row == 2 ? 1.0f : row == 3 ? 3.0f : 0.0f);
        g.f32(0.5f).i32(6).raw("canvas", 6).i32(static_cast<int32_t>(blendWord));
        if (v >= 4)
            g.u16(0x100);
        if (v >= 2)
            g.i32(static_cast<int32_t>(mirror));
        if (v >= 3)
            g.str("cut");
        for (int32_t from : {5, 6, 7, 8, 9})
            if (v >= from)
                g.i32(from == 8 ? 0 : 1);
        g.i32(1).i32(0); // the common record of a version-3 file
    };
    Giz v5, v5mirror, v9, v1;
    record(v5, 5, 1, 0);
    record(v5mirror, 5, 1, 1);
    record(v9, 9, 1, 0);
    record(v1, 1, 1, 0);
    Giz file;
    file.i32(3);
    for (auto [v, body] : std::vector<std::pair<int32_t, Giz*>>{{5, &v5}, {5, &v5mirror}, {9, &v9}, {1, &v1}}) {
        Giz s;
        s.i32(v).i32(1).raw(body->bytes.data(), body->bytes.size());
        file.section("Painting", s);
    }
    file.i32(0).u8(0);
    ASSERT_TRUE(LoadGizBytes(file.bytes));
    ASSERT_EQ(Paintings()->gizmos.count, 4u);
    auto* five = static_cast<GizmoPainting*>(Paintings()->gizmos.First());
    EXPECT_EQ(five->flip, 1u); // a plain picture's old blend word is its flip
    EXPECT_EQ(five->blend, 0u);
    EXPECT_EQ(five->roll, 0x100);
    EXPECT_STREQ(five->cutsceneName, "cut");
    EXPECT_EQ(five->fixedView, 1u);
    EXPECT_NE(five->special, nullptr);
    EXPECT_FLOAT_EQ(five->position[2], 2.0f); // from the special
    EXPECT_FLOAT_EQ(five->camera.view[14], 3.0f);
    EXPECT_FLOAT_EQ(five->camera.view[15], 1.0f);
    EXPECT_FLOAT_EQ(five->camera.fov, 0.5f);
    auto* mirror = static_cast<GizmoPainting*>(CSListHeader<GizmoBase>::Next(five));
    EXPECT_EQ(mirror->blend, 1u); // a mirror keeps it
    EXPECT_EQ(mirror->flip, 0u);
    auto* nine = static_cast<GizmoPainting*>(CSListHeader<GizmoBase>::Next(mirror));
    EXPECT_EQ(nine->blend, 1u);
    EXPECT_EQ(nine->flip, 1u);
    EXPECT_EQ(nine->quadMode, 1u);
    EXPECT_EQ(nine->paintingMaterial, 0u);
    EXPECT_EQ(nine->particles, 1u);
    auto* one = static_cast<GizmoPainting*>(Paintings()->gizmos.Last());
    EXPECT_EQ(one->roll, 0);
    EXPECT_EQ(one->mirror, 0u);
    EXPECT_EQ(one->cutsceneName[0], 0);
    for (size_t cut = 0; cut < file.bytes.size(); cut += 5)
        LoadGizBytes(file.bytes.substr(0, cut));
}

TEST_F(PaintingTest, APaintingWithoutSpecialIsDeletedBeforeSaving)
{
    AddSpecial("canvas", 1.0f);
    Make("canvas");
    Make("missing");
    ry::test::FileLayerRoot root;
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "lvl", nullptr));
    EXPECT_EQ(Paintings()->gizmos.count, 1u);
    const std::string bytes = root.Read("lvl");
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    ASSERT_TRUE(LoadGizBytes(bytes));
    ASSERT_EQ(Paintings()->gizmos.count, 1u);
    auto* back = static_cast<GizmoPainting*>(Paintings()->gizmos.First());
    EXPECT_STREQ(back->specialName, "canvas");
    EXPECT_NE(back->special, nullptr);
}

TEST_F(PaintingTest, WithoutARenderTargetNothingRendersOrDraws)
{
    AddSpecial("canvas", 0.0f);
    GizmoPainting* p = Make("canvas");
    targets.Exhaust(); // every render target record is taken
    p->OnLevelStarted(0);
    EXPECT_EQ(p->target, nullptr);
    GizmoPainting_Render(p);
    Paintings()->Draw(&world, 0.0f);
    EXPECT_EQ(log.renders, 0);
    EXPECT_TRUE(specials["canvas"]->Visible()) << "the special shows itself";
    // With one, the picture renders and the surface shows it, hiding the special.
    targets.Refill();
    p->OnLevelStarted(0);
    ASSERT_NE(p->target, nullptr);
    EXPECT_EQ(p->target->width, kPaintingTargetSize);
    EXPECT_EQ(p->target->owner, p) << "the target's callback renders this painting";
    EXPECT_EQ(PaintingTargets::Live(), 1);
    GizmoPainting_Render(p);
    Paintings()->Draw(&world, 0.0f);
    EXPECT_EQ(log.renders, 1);
    EXPECT_EQ(DrawnSinceAsked(p), 1);
    EXPECT_EQ(log.characters, 1);
    EXPECT_FALSE(specials["canvas"]->Visible());
    p->Shutdown();
    EXPECT_EQ(PaintingTargets::Live(), 0) << "its target went back to the pool";
    EXPECT_EQ(p->target, nullptr);
}

// The picture reaches as far as the level's special draw distance, 7.0 when the level sets none,
// and always one past the near distance.
TEST_F(PaintingTest, ThePictureReachesTheLevelsDrawDistance)
{
    AddSpecial("canvas", 0.0f);
    GizmoPainting* p = Make("canvas");
    p->OnLevelStarted(0);
    ASSERT_NE(p->target, nullptr);
    LevelRecord record;
    LevelRecord* const savedRecord = world.level;
    world.level = &record;
    struct Case {
        uint8_t drawDistance;
        float nearZ;
        float farZ;
    };
    for (const Case& k : {Case{0, 0.1f, 7.0f}, Case{12, 0.1f, 12.0f}, Case{12, 20.0f, 21.0f}}) {
        record.specialDrawDistance = k.drawDistance;
        p->camera.nearZ = k.nearZ;
        GizmoPainting_Render(p);
        EXPECT_FLOAT_EQ(p->camera.farZ, k.farZ) << int(k.drawDistance) << " " << k.nearZ;
    }
    world.level = nullptr;
    GizmoPainting_Render(p);
    EXPECT_FLOAT_EQ(p->camera.farZ, 21.0f) << "no level record: 7.0, below the near distance + 1";
    world.level = savedRecord;
    p->Shutdown();
}

// A painting linked to a cutscene gizmo looks through its playing clip's camera: the object's
// matrix, the field of view from its focal length, the near distance only above 0; a fixed view
// keeps its own. Preparing the gizmo hides its clips' scenes.
TEST_F(PaintingTest, ALinkedCutsceneGivesThePictureItsCamera)
{
    ClipScenes scenes(&world, {"cut_picture"});
    scenes.SlotFlags(0) = 1u | 8u | 2u;
    // The clip's camera as its scene's camera track leaves it.
    const float k[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    std::memcpy(scenes.Scene(0)->instance->cameraLens.matrix, k, sizeof k);
    scenes.Scene(0)->instance->cameraLens.focalLength = 25.4f;

    auto* cutscene = static_cast<GizmoCutscene*>(
        GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, kTypeClips), &world, nullptr, 0, 0));
    cutscene->clips.push_back(scenes.Def(0));
    GizmoCutscene_PrepareForPicture(cutscene, 0);
    EXPECT_EQ(scenes.SlotFlags(0), 2u) << "its scenes hidden, the other bits kept";

    AddSpecial("canvas", 0.0f);
    GizmoPainting* p = Make("canvas");
    p->OnLevelStarted(0);
    ASSERT_NE(p->target, nullptr);
    p->cutscene = cutscene;
    p->camera.nearZ = 0.5f;
    GizmoPainting_Render(p);
    EXPECT_EQ(p->camera.view[12], 0.0f) << "nothing plays: its own view stays";
    cutscene->playing = scenes.Scene(0);
    GizmoPainting_Render(p);
    EXPECT_EQ(std::vector<float>(p->camera.view + 12, p->camera.view + 15), (std::vector<float>{1, 2, 3}));
    EXPECT_FLOAT_EQ(p->camera.fov, 2.0f * std::atan(0.5f));
    EXPECT_EQ(p->camera.nearZ, 0.5f) << "a near distance of 0 is not taken";
    scenes.Scene(0)->nearClip = 0.25f;
    GizmoPainting_Render(p);
    EXPECT_EQ(p->camera.nearZ, 0.25f);
    p->fixedView = 1;
    p->camera.view[12] = 9.0f;
    GizmoPainting_Render(p);
    EXPECT_EQ(p->camera.view[12], 9.0f) << "a fixed view keeps its own";
    p->cutscene = nullptr;
    cutscene->playing = nullptr; // never started
    p->Shutdown();
}

TEST_F(PaintingTest, TheNearbyListIsKeptWhileTheCameraStaysWithin005)
{
    AddSpecial("canvas", 0.0f);
    FakeSpecial* near = AddSpecial("near", -2.0f);
    FakeSpecial* far = AddSpecial("far", -50.0f);
    GizmoPainting* p = Make("canvas");
    p->camera.farZ = 5.0f;
    const float at[3] = {0, 0, 0};
    EXPECT_TRUE(GizmoPainting_UpdateNearby(&world, p, at));
    EXPECT_EQ(p->nearby.size(), 2u); // the canvas and the near one
    const float nudge[3] = {0.04f, 0, 0};
    EXPECT_FALSE(GizmoPainting_UpdateNearby(&world, p, nudge));
    const float step[3] = {0.06f, 0, 0};
    EXPECT_TRUE(GizmoPainting_UpdateNearby(&world, p, step));
    // A rebuild asked for by the view step is honoured once the frame's draw has run.
    Painting_ViewUpdate();
    EXPECT_TRUE(GizmoPainting_UpdateNearby(&world, p, step));
    Paintings()->Draw(&world, 0.0f);
    EXPECT_FALSE(GizmoPainting_UpdateNearby(&world, p, step));
    // A special going away leaves every list.
    GizmoPainting_ForgetSpecial(Paintings(), near);
    EXPECT_EQ(p->nearby.size(), 1u);
    (void)far;
}

TEST_F(PaintingTest, AMirrorsVerticalAngleStaysBetween005And3)
{
    AddSpecial("glass", 0.0f);
    GizmoPainting* p = Make("glass");
    float corners[4][3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    struct Case {
        float eyeZ;
        float low, high;
    };
    // Far away the angle would be tiny, right at the surface nearly a half turn.
    for (const Case& c : {Case{1000.0f, 0.05f, 0.05f}, Case{0.001f, 3.0f, 3.0f}, Case{2.0f, 0.4f, 0.6f}}) {
        const float eye[3] = {0.0f, 0.0f, c.eyeZ};
        PaintingCamera cam;
        GizmoPainting_MirrorCamera(p, eye, corners, &cam);
        EXPECT_GE(cam.fov, c.low) << c.eyeZ;
        EXPECT_LE(cam.fov, c.high) << c.eyeZ;
        EXPECT_NEAR(cam.view[14], -c.eyeZ, 1e-3f); // reflected through the surface
        EXPECT_NEAR(cam.nearZ, c.eyeZ, 1e-3f);
    }
}

TEST_F(PaintingTest, APointOfThePaintedWorldLandsOnTheSurface)
{
    AddSpecial("canvas", 0.0f);
    GizmoPainting* p = Make("canvas");
    p->camera.fov = 1.5707964f; // 90 degrees: at distance 1 the picture spans -1..1
    p->camera.aspect = 1.0f;
    const float centre[3] = {0, 0, -1};
    float out[3];
    ASSERT_TRUE(Painting_ProjectPoint(p, centre, out));
    EXPECT_NEAR(out[0], 0.0f, 1e-5f);
    EXPECT_NEAR(out[1], 0.0f, 1e-5f);
    const float corner[3] = {1, 1, -1};
    ASSERT_TRUE(Painting_ProjectPoint(p, corner, out));
    EXPECT_NEAR(out[0], 0.5f, 1e-5f);
    EXPECT_NEAR(out[1], 0.5f, 1e-5f);
    const float behind[3] = {0, 0, 1};
    EXPECT_FALSE(Painting_ProjectPoint(p, behind, out));
}

} // namespace
// Each nearby special that is shown is drawn into the picture, with its visibility forced on for the
// draw: one hidden in the world while its engine special stays shown (its object does not own it) is
// drawn and hidden again; one hidden outright is not shown and is left out.
TEST_F(PaintingTest, AHiddenNearbySpecialIsShownOnlyForThePicture)
{
    AddSpecial("canvas", 0.0f);
    LitDrawScene pieces;
    KuboSpecial* worldHidden = pieces.Piece(levelSpecials, "hidden");
    KuboSpecial* shown = pieces.Piece(levelSpecials, "shown");
    KuboSpecial* gone = pieces.Piece(levelSpecials, "gone");
    worldHidden->SetMatrix(Translated(0.0f, 0.0f, -1.0f));
    shown->SetMatrix(Translated(0.0f, 0.0f, -2.0f));
    gone->SetMatrix(Translated(0.0f, 0.0f, -3.0f));
    worldHidden->object->SetStateBit(kSceneObjectNotOwner, true);
    worldHidden->SetVisible(0);
    gone->SetVisible(0);
    GizmoPainting* p = Make("canvas");
    p->OnLevelStarted(0);
    ASSERT_NE(p->target, nullptr);
    // A character of a type drawn only in pictures: the main pass leaves it out, the picture draws it.
    CharListEntry pictureOnly{};
    pictureOnly.paintingMode = 1;
    character_->Character()->entry = &pictureOnly;
    EXPECT_FALSE(GizmoPainting_Rendering());
    Character_Draw(character_->Character());
    EXPECT_EQ(log.characters, 0) << "not in a picture";
    pieces.Clear();
    GizmoPainting_Render(p);
    EXPECT_EQ(log.characters, 1) << "the picture's draws know they are in a picture";
    EXPECT_FALSE(GizmoPainting_Rendering());
    character_->Character()->entry = nullptr;
    std::vector<int32_t> drawn;
    for (const LitDraw& d : pieces.Draws())
        if (d.piece >= 0) // the character's model is no piece
            drawn.push_back(d.piece);
    EXPECT_EQ(drawn, (std::vector<int32_t>{0, 1})) << "the world-hidden and the shown ones";
    EXPECT_FALSE(worldHidden->object->IsVisible()) << "hidden again in the world";
    EXPECT_TRUE(shown->object->IsVisible());
    p->Shutdown();
}

// Under a screen fade past 0.8 pictures neither render nor are drawn.
TEST_F(PaintingTest, ADeepScreenFadeHoldsThePictureBack)
{
    AddSpecial("canvas", 0.0f);
    GizmoPainting* p = Make("canvas");
    p->OnLevelStarted(0);
    ASSERT_NE(p->target, nullptr);
    // A transition of the game's, current and covering the screen to a level.
    struct Covering : FadeBase {
        int32_t GetType() const override { return 0; }
    } transition;
    gScreenFadeCurrent = &transition;
    for (const auto& [fade, drawn] : {std::pair{0.9f, 0}, std::pair{0.8f, 1}}) {
        SCOPED_TRACE(fade);
        transition.level = fade;
        log.renders = 0;
        DrawnSinceAsked(p);
        GizmoPainting_Render(p);
        GizmoPainting_DrawAll(Paintings(), &world);
        EXPECT_EQ(log.renders, drawn);
        EXPECT_EQ(DrawnSinceAsked(p), drawn);
    }
    gScreenFadeCurrent = nullptr;
    p->Shutdown();
}

// A painting's zone comes from the level scene (none without one) and the level's visibility table
// hides it: no table shows every zone, and a zone past the table is hidden.
TEST_F(PaintingTest, APaintingInAZoneTheLevelHidesIsNotDrawn)
{
    AddSpecial("canvas", 0.0f);
    GizmoPainting* p = Make("canvas");
    p->OnLevelStarted(0);
    ASSERT_NE(p->target, nullptr);
    EXPECT_EQ(p->zone, -1) << "no level scene, no zone";
    uint8_t shown[3] = {1, 0, 1};
    struct Case {
        bool table;
        int16_t zone;
        bool drawn;
    };
    for (const Case& k : {Case{false, 2, true}, Case{true, 0, true}, Case{true, 1, false}, Case{true, 3, false},
                          Case{true, -1, true}}) {
        SCOPED_TRACE(testing::Message() << k.table << " " << k.zone);
        world.zoneVisibility = k.table ? shown : nullptr;
        world.zoneVisibilityCount = k.table ? 3 : 0;
        p->zone = k.zone;
        DrawnSinceAsked(p);
        Paintings()->Draw(&world, 0.0f);
        EXPECT_EQ(DrawnSinceAsked(p), k.drawn ? 1 : 0);
    }
    world.zoneVisibility = nullptr;
    world.zoneVisibilityCount = 0;
    p->Shutdown();
}

// The game's specials behind a painting: the flat shape's corners and the world box's sphere from
// the engine special; a special without one has neither.
TEST(GizmoPaintingGameServices, SpecialsAnswerFromTheirEngineSpecials)
{
    RySpecial engine{};
    engine.namePtr = "canvas";
    engine.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
    engine.instance = -1;
    for (int r = 0; r < 4; ++r)
        engine.matrix.m[r][r] = 1.0f;
    engine.matrix.m[3][1] = 2.0f;
    engine.matrix.m[3][2] = 5.0f;
    const float lo[3] = {-1.0f, -0.5f, 0.0f}, hi[3] = {1.0f, 0.5f, 0.0f}; // flat across z
    std::memcpy(engine.extentA, lo, sizeof lo);
    std::memcpy(engine.extentB, hi, sizeof hi);
    RySceneDisplay display{};
    display.specialCount = 1;
    display.specials = &engine;
    RyGScene scene;
    scene.displayRecord = &display;
    auto* object = new SceneObject(nullptr, RyHSpecial{&scene, &engine}, 3);
    auto* bare = new SceneObject(nullptr, RyHSpecial{}, 3);
    SpecialSystem system;
    auto* canvas = new KuboSpecial(object);
    auto* loose = new KuboSpecial(bare);
    system.specials.Append(canvas);
    system.specials.Append(loose);

    float c[4][3];
    ASSERT_TRUE(GizmoPainting_SpecialCorners(canvas, c));
    const float expected[4][3] = {{-1.0f, 1.5f, 5.0f}, {1.0f, 1.5f, 5.0f}, {1.0f, 2.5f, 5.0f}, {-1.0f, 2.5f, 5.0f}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(c[k][i], expected[k][i]) << "corner " << k << " axis " << i;
    EXPECT_FALSE(GizmoPainting_SpecialCorners(loose, c)) << "no engine special, no surface";
    float centre[3], radius = 0.0f;
    ASSERT_TRUE(GizmoPainting_SpecialSphere(canvas, centre, &radius));
    EXPECT_FLOAT_EQ(centre[1], 2.0f);
    EXPECT_FLOAT_EQ(centre[2], 5.0f);
    EXPECT_FLOAT_EQ(radius, std::sqrt(1.25f)) << "half the box's diagonal";
    EXPECT_FALSE(GizmoPainting_SpecialSphere(loose, centre, &radius));


    system.specials.Unlink(canvas);
    system.specials.Unlink(loose);
    delete canvas; // with its object
    delete loose;
}

// A mirror's picture renders through the painting's camera and gives the game's camera back: the
// game's current camera is the mirror's eye, reflected through the surface for the picture's draws,
// and current again once the picture is done.
TEST_F(PaintingTest, AMirrorBorrowsTheCurrentCameraForItsPicture)
{
    const RYCAMERA kept = ryFrameState.currentCamera;
    RYCAMERA game{};
    RyMtxSetIdentity(game.world);
    game.world[12] = 0.25f;
    game.world[14] = 3.0f;
    game.fov = 1.0f;
    game.aspect = 0.75f;
    game.nearDist = 0.5f;
    game.farDist = 40.0f;
    RyCameraSet(&ryFrameState, &game, 0);

    AddSpecial("glass", 0.0f);
    LitDrawScene pieces;
    RyCameraSet(&ryFrameState, &game, 0); // the scene starts from a cleared camera
    pieces.Piece(levelSpecials, "vase")->SetMatrix(Translated(0.0f, 0.0f, 2.0f));
    KuboSpecial* hidden = pieces.Piece(levelSpecials, "hidden");
    hidden->SetVisible(0);
    GizmoPainting* p = Make("glass");
    p->mirror = 1;
    p->OnLevelStarted(0);
    ASSERT_NE(p->target, nullptr);
    // The character the glass shows, four beyond the reflected eye (which looks away from the glass,
    // as the game's camera does).
    static RYCAMERA seen{};
    seen = RYCAMERA{};
    chartest::DrawMoment moment([](const CharSysModelDraw*) { seen = ryFrameState.currentCamera; });
    character_->Place(0.0f, 0.0f, -7.0f);
    pieces.Clear();
    GizmoPainting_Render(p);
    // The character's model shares the pieces' material here: its draw is the one of no piece.
    std::vector<LitDraw> draws, model;
    for (const LitDraw& d : pieces.Draws())
        (d.piece >= 0 ? draws : model).push_back(d);
    ASSERT_EQ(draws.size(), 1u) << "the shown specials of the level are drawn into the picture";
    EXPECT_EQ(draws[0].piece, 0);
    EXPECT_FLOAT_EQ(draws[0].at[2], 2.0f);
    ASSERT_EQ(model.size(), 1u) << "the character in front of the reflected eye";
    EXPECT_FLOAT_EQ(model[0].at[2], -7.0f);
    EXPECT_FLOAT_EQ(seen.world[12], 0.25f);
    EXPECT_NEAR(seen.world[14], -3.0f, 1e-4f) << "the eye reflected through the surface";
    EXPECT_NEAR(seen.nearDist, std::sqrt(3.0f * 3.0f + 0.25f * 0.25f), 1e-4f) << "the eye's distance to its centre";
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.world[14], 3.0f) << "the game's camera is back";
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.fov, 1.0f);
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.farDist, 40.0f);
    p->Shutdown();
    RYCAMERA back = kept;
    RyCameraSet(&ryFrameState, &back, 0);
}

// No character in play: the picture's characters' draw draws nothing, and does no harm.
TEST(GizmoPaintingGameServices, WithNoCharacterInPlayTheCharactersDrawIsHarmless)
{
    CharacterInstance* const keptInstances = gCharacterInstances;
    const int32_t keptCount = gCharacterCount;
    gCharacterInstances = nullptr;
    gCharacterCount = 0;
    PaintingCamera own;
    own.view[13] = 7.0f;
    own.farZ = 9.0f;
    GizmoPainting_DrawCharacters(nullptr, own);
    gCharacterInstances = keptInstances;
    gCharacterCount = keptCount;
}

// A character in front of the picture's camera is drawn into the picture even where the main view's
// draw pass hid it (its not-visible bit set, its zone culled): its model is drawn with zone culling
// off and its not-visible bit is given back; one behind the picture's camera is not drawn.
TEST(GizmoPaintingGameServices, ACharacterTheMainViewHidesIsStillDrawnIntoThePicture)
{
    const RYCAMERA kept = ryFrameState.currentCamera;
    {
        PictureCharacter picture;
        ASSERT_TRUE(picture.Ok());
        RYCAMERA look{};
        RyMtxSetIdentity(look.world);
        look.fov = 1.0f;
        look.aspect = 1.0f;
        look.nearDist = 0.1f;
        look.farDist = 50.0f;
        RyCameraSet(&ryFrameState, &look, 0); // the picture's camera, current while it renders
        const PaintingCamera camera;          // at the origin, looking along +z
        CharacterInstance* c = picture.Character();
        c->sideFlags |= kCharNotVisible;
        c->flags4532 |= 0x40000000u; // its zone culled
        struct Case {
            float z;
            uint8_t drawn;
        };
        for (const Case& k : {Case{5.0f, 1}, Case{-5.0f, 0}}) {
            SCOPED_TRACE(k.z);
            c->animation.instance->noZoneCull = 0;
            picture.Place(0.0f, 0.0f, k.z);
            GizmoPainting_DrawCharacters(nullptr, camera);
            EXPECT_EQ(picture.Drawn(), size_t(k.drawn));
            EXPECT_EQ(c->animation.instance->noZoneCull, k.drawn) << "drawn with zone culling off";
            EXPECT_NE(c->sideFlags & kCharNotVisible, 0u) << "its not-visible bit given back";
        }
    }
    RYCAMERA back = kept;
    RyCameraSet(&ryFrameState, &back, 0);
}

#include "ry2api/ry3d/RySpecialScene_test.h"
#include "ry2api/ry3d/ryrendertarget.h"
#include "ry2api/ry3d/rytexture.h"

namespace {

// With its material flag a painting's picture shows through the first part's
// material of the level scene's "PaintingTEX" special; without the flag, the
// special or a texture nothing is bound.
TEST_F(PaintingTest, TheScenesPaintingTexMaterialShowsThePicture)
{
    ry::test::SpecialScene scene;
    GizmoPainting* p = Make(nullptr);
    ASSERT_NE(p, nullptr);
    RyTexture texture{};
    texture.id = 77;
    RyRenderTarget target;
    target.texture = &texture;
    p->target = &target; // the level start keeps it and binds it
    RyGScene* const savedScene = world.levelScene;
    world.levelScene = &scene.scene;
    RYMTL& shown = scene.materials[2]; // "door_a"'s first part
    auto start = [&](int32_t materialFlag) {
        p->paintingMaterial = static_cast<decltype(p->paintingMaterial)>(materialFlag);
        p->OnLevelStarted(0);
    };
    start(1);
    EXPECT_EQ(shown.textureId, 0) << "no such special";
    scene.specials[1].namePtr = "PaintingTEX";
    start(0);
    EXPECT_EQ(shown.textureId, 0) << "the flag off";
    start(1);
    EXPECT_EQ(shown.textureId, 77);
    EXPECT_EQ(shown.desc.textured, 1) << "the material samples the texture now";
    EXPECT_EQ(scene.materials[0].textureId, 0);
    p->target = nullptr;
    world.levelScene = savedScene;
}

} // namespace
