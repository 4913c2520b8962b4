#include "game/gizmos/GizmoLift.h"

#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kLiftTypes[] = {{RegisterTestA, nullptr}, {Lift_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeLift = 1;

struct Part {
    int32_t row = 0;
    int32_t visible = -1;
    float y = 0.0f;
    uint8_t userByte = 0;
};

class LiftTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kLiftTypes; }
    void SetUp() override
    {
        saved_ = gGizmoLift;
        savedId_ = GizmoLift_TypeId;
        current = this;
        gGizmoLift = GizmoLiftHooks{};
        gGizmoLift.findPart = [](WorldInfo*, RyHSpecial* h, const char* name) {
            for (int32_t i = 0; i < kLiftParts; ++i)
                if (std::strcmp(name, kLiftPartTable[i].sceneName) == 0) {
                    h->special = reinterpret_cast<RySpecial*>(static_cast<uintptr_t>(0x1000 + i * 16));
                    return true;
                }
            return false;
        };
        gGizmoLift.findSpecial = [](WorldInfo*, const char* name) -> KuboSpecial* {
            static const char* const names[] = {"LiftStrut1", "LiftStrut2", "LiftStrut4", "LiftStrut8"};
            for (int32_t i = 0; i < 4; ++i)
                if (std::strcmp(name, names[i]) == 0)
                    return reinterpret_cast<KuboSpecial*>(static_cast<uintptr_t>(0x3000 + (1 << i) * 16));
            return nullptr;
        };
        gGizmoLift.instancePart = [](WorldInfo*, const RyHSpecial* h) -> KuboSpecial* {
            current->parts.emplace_back(new Part());
            current->parts.back()->row = static_cast<int32_t>((reinterpret_cast<uintptr_t>(h->special) - 0x1000) / 16);
            return reinterpret_cast<KuboSpecial*>(current->parts.back().get());
        };
        gGizmoLift.setVisible = [](KuboSpecial* s, int32_t on) { P(s)->visible = on; };
        gGizmoLift.setMatrix = [](KuboSpecial* s, const float* m) { P(s)->y = m[13]; };
        gGizmoLift.getUserByte = [](KuboSpecial* s) { return P(s)->userByte; };
        gGizmoLift.setUserByte = [](KuboSpecial* s, uint8_t v) { P(s)->userByte = v; };
        gGizmoLift.playSound = [](int32_t id, const float*) { current->sounds.push_back(id); };
        gGizmoLift.drawPart = [](const RyHSpecial* h, const float* m) {
            current->drawnParts.push_back(static_cast<int32_t>((reinterpret_cast<uintptr_t>(h->special) - 0x1000) / 16));
            (void)m;
        };
        gGizmoLift.drawStrutPiece = [](KuboSpecial* s, const float*) {
            current->struts.push_back(static_cast<int32_t>((reinterpret_cast<uintptr_t>(s) - 0x3000) / 16));
        };
        GizmoFixture::SetUp();
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        gGizmoLift = saved_;
        GizmoLift_TypeId = savedId_;
        current = nullptr;
    }
    static Part* P(KuboSpecial* s) { return reinterpret_cast<Part*>(s); }
    GizmoLiftManager* Lifts() { return static_cast<GizmoLiftManager*>(GizmoSys_GetManager(sys, kTypeLift)); }
    GizmoLift* Make(uint8_t height)
    {
        const float at[3] = {0.0f, 1.0f, 0.0f};
        auto* g = static_cast<GizmoLift*>(GizmoManager::CreateGizmo(Lifts(), &world, at, 0, 0));
        g->height = height;
        g->Reset(&world);
        return g;
    }
    // Seconds of frames of dt until the lift leaves its state.
    static float Time(GizmoLift* l, float limit = 20.0f)
    {
        const uint8_t from = l->state;
        float t = 0.0f;
        while (l->state == from && t < limit) {
            l->Advance(kDt);
            t += kDt;
        }
        return t;
    }
    static constexpr float kDt = 0.001f;
    std::vector<std::unique_ptr<Part>> parts;
    std::vector<int32_t> sounds, drawnParts, struts;
    static inline LiftTest* current = nullptr;

private:
    GizmoLiftHooks saved_{};
    int32_t savedId_ = -1;
};

TEST_F(LiftTest, CyclesAndPlacesItsParts)
{
    EXPECT_EQ(GizmoLift_TypeId, kTypeLift);
    GizmoLift* l = Make(10);
    ASSERT_EQ(parts.size(), 3u);
    l->Advance(kDt); // the first active frame starts the rise
    EXPECT_EQ(l->state, kLiftRising);
    EXPECT_NEAR(Time(l), 1.143f, 0.003f);
    EXPECT_EQ(l->state, kLiftTop);
    EXPECT_NEAR(l->offset, 0.9144f, 1e-5f);
    EXPECT_NEAR(parts[0]->y, 1.0f + 0.0305f + 0.9144f, 1e-5f);
    EXPECT_NEAR(parts[1]->y, 1.0f - 0.061f, 1e-5f);
    EXPECT_NEAR(parts[2]->y, 1.0f + 0.0305f + 0.9144f, 1e-5f);
    EXPECT_NEAR(Time(l), 2.0f, 0.003f);
    EXPECT_EQ(l->state, kLiftLowering);
    EXPECT_NEAR(Time(l), 1.143f, 0.003f);
    EXPECT_EQ(l->state, kLiftBottom);
    EXPECT_EQ(l->offset, 0.0f);
    EXPECT_NEAR(Time(l), 2.0f, 0.003f);
    EXPECT_EQ(l->state, kLiftRising);
    EXPECT_EQ(sounds, (std::vector<int32_t>{kLiftSoundStart, kLiftSoundStop, kLiftSoundStart, kLiftSoundStop,
                                            kLiftSoundStart}));
    EXPECT_EQ(l->GetOutput(0, 0), 1u);

    // An inactive lift that is not in hold mode stops where it is, and goes on from there.
    for (int i = 0; i < 300; ++i)
        l->Advance(kDt);
    const float at = l->offset;
    EXPECT_GT(at, 0.0f);
    EXPECT_EQ(l->SetDisabled(1, 1), 1u);
    l->SetDisabled(1, 0);
    EXPECT_EQ(l->GetOutput(0, 0), 0u);
    for (int i = 0; i < 1000; ++i)
        l->Advance(kDt);
    EXPECT_EQ(l->offset, at);
    l->SetActive(1);
    l->Advance(kDt);
    EXPECT_GT(l->offset, at);
}

TEST_F(LiftTest, HoldMode)
{
    GizmoLift* l = Make(10);
    l->socketState = kLiftHoldMode;
    l->Advance(kDt);
    EXPECT_NEAR(Time(l), 1.143f, 0.003f);
    EXPECT_EQ(l->state, kLiftTop);
    for (int i = 0; i < 5000; ++i)
        l->Advance(kDt);
    EXPECT_EQ(l->state, kLiftTop);
    l->SetActive(0);
    l->Advance(kDt);
    EXPECT_EQ(l->state, kLiftLowering);
    EXPECT_NEAR(l->duration, 1.25f * 0.9144f, 1e-5f);
    EXPECT_NEAR(Time(l) + kDt, 1.143f, 0.003f);
    EXPECT_EQ(l->state, kLiftBottom);
    for (int i = 0; i < 3000; ++i)
        l->Advance(kDt);
    EXPECT_EQ(l->state, kLiftBottom);

    // Switched off part way up, it comes down from where it is, never from above.
    l->SetActive(1);
    for (int i = 0; i < 400; ++i)
        l->Advance(kDt);
    const float at = l->offset;
    ASSERT_GT(at, 0.0f);
    ASSERT_LT(at, 0.9f);
    l->SetActive(0);
    float highest = 0.0f;
    float t = 0.0f;
    while (l->state != kLiftBottom && t < 5.0f) {
        l->Advance(kDt);
        t += kDt;
        highest = l->offset > highest ? l->offset : highest;
    }
    EXPECT_LE(highest, at);
    EXPECT_NEAR(t, 1.25f * at, 0.003f);
    EXPECT_EQ(l->offset, 0.0f);
}

TEST_F(LiftTest, PropertiesPreviewAndProgress)
{
    GizmoLift* l = Make(16);
    EXPECT_FALSE(l->StepProperty(0, 1.0f));
    l->height = 4;
    EXPECT_FALSE(l->StepProperty(0, -1.0f));
    EXPECT_TRUE(l->StepProperty(0, 1.0f));
    EXPECT_EQ(l->height, 5);
    const float drag[3] = {0, -1, 0};
    EXPECT_TRUE(l->DragProperty(drag));
    EXPECT_EQ(l->height, 4);
    l->SetProperty(0, 20.7f);
    EXPECT_EQ(l->height, 20);
    EXPECT_STREQ(l->GetPropertyName(0), "Height");
    float p[3];
    ASSERT_TRUE(l->GetPropertyPosition(0, p));
    EXPECT_NEAR(p[1], 1.0f + 0.0305f + 20 * 0.09144f, 1e-5f);

    l->height = 5;
    const float at[3] = {0, 0, 0};
    EXPECT_EQ(GizmoLiftManager_DrawAt(Lifts(), l, at, 0, 0, 0, 1.0f, 0, 0, 0.0f), 1u);
    EXPECT_EQ(drawnParts, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(struts, (std::vector<int32_t>{4, 2, 1}));
    drawnParts.clear();
    struts.clear();
    GizmoLiftManager_DrawAt(Lifts(), l, at, 0, 0, 0, 1.0f, 0, 1, 6.0f);
    EXPECT_EQ(drawnParts, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(struts, (std::vector<int32_t>{8}));

    // Instance bytes: set, or kept when higher.
    parts[0]->userByte = 9;
    l->SetInstanceByte(5, 1);
    EXPECT_EQ(parts[0]->userByte, 9);
    EXPECT_EQ(parts[1]->userByte, 5);
    l->SetInstanceByte(5, 0);
    EXPECT_EQ(parts[0]->userByte, 5);

    GizmoProgress* progress = Lifts()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    l->SetVisible(0);
    EXPECT_EQ(parts[2]->visible, 0);
    Lifts()->SaveProgress(&world, progress);
    l->SetVisible(1);
    Lifts()->LoadProgress(&world, progress);
    EXPECT_EQ(l->flags & kGizmoVisible, 0u);
    delete progress;
    GizmoLift* copy = static_cast<GizmoLift*>(Lifts()->CloneGizmo(&world, l, at, 0, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->height, 5);
}

TEST_F(LiftTest, SectionVersions)
{
    auto read = [&](int32_t version, const Giz& records) {
        Giz section;
        section.i32(version).i32(1).raw(records.bytes.data(), records.bytes.size());
        Giz file;
        file.i32(11).section("Lift", section).i32(0).u8(0);
        LoadGizBytes(file.bytes);
        return dynamic_cast<GizmoLift*>(Lifts()->gizmos.Last());
    };
    std::string name = "a_lift_name_too_long";
    name.resize(16);
    Giz v1;
    v1.raw(name.data(), 16).vec(4, 5, 6).u16(0x4000).u8(7);
    GizmoLift* l = read(1, v1);
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(l->name, "a_lift_name_too");
    EXPECT_EQ(l->height, 7);
    EXPECT_EQ(l->position[1], 5.0f);

    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    Giz v2;
    v2.raw(name.data(), 16).vec(4, 5, 6).u16(0).u8(8).str("common").vec(1, 2, 3).u8(1).u8(0).i32(0).u8(0);
    l = read(2, v2);
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(l->name, "common");
    EXPECT_EQ(l->position[1], 2.0f);
    EXPECT_EQ(l->height, 8);
    EXPECT_EQ(sys->errorText[0], 0);
}
} // namespace

namespace {
// Parts made or reset while the builder holds the level paused start hidden.
TEST_F(LiftTest, PartsStayHiddenWhileTheBuilderHoldsTheLevelPaused)
{
    gBuilderPaused = 1;
    GizmoLift* l = Make(10);
    ASSERT_EQ(parts.size(), 3u);
    for (const auto& p : parts)
        EXPECT_EQ(p->visible, 0);
    gBuilderPaused = 0;
    l->Reset(&world);
    for (const auto& p : parts)
        EXPECT_EQ(p->visible, 1);
}
} // namespace
