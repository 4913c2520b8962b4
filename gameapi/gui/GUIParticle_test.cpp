// The GUI's particle object over a fresh particle system: listing by the
// walk, the emitter made from the scaled type, following the world matrix,
// and the "Type" property.
#include "gameapi/gui/GUIParticle.h"

#include "gameapi/effects/objects/part/ParticleBlocks.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "gameapi/gui/TreeParser.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace ptltest;

// Gives "Type" the value it holds, as a page read does.
struct TypeReader : ISerialiser {
    // Answers only "Type", so the other properties keep their values when the object registers
    // them.
    explicit TypeReader(int32_t value) : value(value) {}
    bool IsSaving() override { return false; }
    bool IsLoading() override { return true; }
    void Int(const char* name, int32_t* v) override
    {
        if (std::string(name) == "Type")
            *v = value;
    }
    int32_t value;
};

// A GUI thing and a particle system with the one type "Sparkle", put in the layer that the objects
// draw. The members are made in order before the constructor's body runs, so the system and the
// data root are there when the type file is written and loaded.
struct GUIParticleTest : testing::Test {
    GUIParticleTest()
    {
        PlayEngine::Reset();
        std::filesystem::create_directories(root.root() / "stuff");
        TypeFields fields;
        fields.name = "Sparkle";
        fields.layer = kGUIParticleLayer;
        const PtlBytes w = File(51, {fields});
        FILE* f = std::fopen((root.root() / "stuff" / "g.ptl").string().c_str(), "wb");
        std::fwrite(w.b.data(), 1, w.b.size(), f);
        std::fclose(f);
        Particles_LoadTypeFile("stuff\\g.ptl", 2, nullptr);
        type = Particles_FindType("Sparkle");
    }
    // The GUI thing goes first, while the particle system and the data root still exist; members
    // are destroyed only after this body.
    ~GUIParticleTest() override
    {
        delete gui;
        PlayEngine::Reset();
    }
    ParticleSystemScope scope;
    ed::test::DataRoot root;
    GameGUIThing* gui = new GameGUIThing;
    // Stays at -1 until the constructor has looked the type up; the tests that draw check for a
    // value above 0 first, as 0 stands for no type.
    int32_t type = -1;
};

TEST_F(GUIParticleTest, TheWalkListsOnlyShownObjects)
{
    GUIParticle shown, hidden;
    hidden.SetVisibilityOverride(0);
    // The shown object is walked twice on purpose: the list must still hold it once.
    for (GUIParticle* p : {&shown, &hidden, &shown})
        p->Render(RyMtxIdentity, 0xFFFFFFFFu);
    EXPECT_EQ(gui->particles, (std::vector<GUIParticle*>{&shown}));
    EXPECT_TRUE(shown.Registered());
    EXPECT_TRUE(hidden.drawn); // walked all the same
    EXPECT_FALSE(hidden.Registered());
    EXPECT_EQ(hidden.emitter, -1);
}

// The first Render finds no emitter and makes one; the second finds it and moves it.
TEST_F(GUIParticleTest, FirstDrawMakesTheScaledEmitterNextDrawsFollow)
{
    ASSERT_GT(type, 0);
    GUIParticle p;
    p.particleType = type;
    // 10 / kGUIParticleScaleUnit (5) gives 2, the factor the expected type is looked up with
    // below.
    p.scale[0] = 10.0f; // a copy at twice the size
    p.position[0] = 3.0f;
    p.Render(RyMtxIdentity, 0xFFFFFFFFu);
    ASSERT_NE(p.emitter, -1);
    ParticleEmitter* e = Particles_EmitterAt(p.emitter);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(int32_t(e->type), Particles_GetScaledType(type, 2.0f));
    // The scaled copy is a type of its own, so the object's particleType stays that of the
    // unscaled one.
    EXPECT_NE(int32_t(e->type), type);
    EXPECT_FLOAT_EQ(e->position[0], 3.0f);

    // A drift set by hand, which the next draw has to put back to 0.
    e->velocity[1] = 4.0f;
    float parent[16];
    for (int i = 0; i < 16; ++i)
        parent[i] = RyMtxIdentity[i];
    // Element 13 is the matrix's y translation: the object at (3, 0) under a parent moved by 7
    // must put its emitter at (3, 7).
    parent[13] = 7.0f;
    const int16_t made = p.emitter;
    p.Render(parent, 0xFFFFFFFFu);
    EXPECT_EQ(p.emitter, made);
    EXPECT_FLOAT_EQ(e->position[0], 3.0f);
    EXPECT_FLOAT_EQ(e->position[1], 7.0f);
    EXPECT_FLOAT_EQ(e->velocity[1], 0.0f);
}

// Goes through the property reader, as it is the read that compares the old type with the new one.
TEST_F(GUIParticleTest, TypePropertyReleasesOnlyOnChangeAndUnknownTypesRetry)
{
    ASSERT_GT(type, 0);
    GUIParticle p;
    TypeReader same(type);
    p.RegisterProperties(&same);
    p.Render(RyMtxIdentity, 0xFFFFFFFFu);
    const int16_t made = p.emitter;
    ASSERT_NE(made, -1);
    p.RegisterProperties(&same);
    EXPECT_EQ(p.emitter, made); // the same type keeps the running emitter
    TypeReader other(399);      // an empty slot
    p.RegisterProperties(&other);
    EXPECT_EQ(p.emitter, -1);
    // The index was kept in `made`, because the release set the object's own back to -1.
    EXPECT_FALSE(Particles_EmitterAt(made)->inUse);
    p.Render(RyMtxIdentity, 0xFFFFFFFFu);
    EXPECT_EQ(p.emitter, -1); // nothing to make; the next draw tries again

    // The copy is taken while the source has no emitter, so what it shows is mainly that the type
    // came along.
    GUIParticle copy(p);
    EXPECT_EQ(copy.particleType, 399);
    EXPECT_EQ(copy.emitter, -1);
}

TEST_F(GUIParticleTest, DeletingTheObjectUnlistsItAndReleasesItsEmitter)
{
    ASSERT_GT(type, 0);
    int16_t made = -1;
    {
        // The inner block ends the object's life while the GUI thing and the particle system are
        // still there to be looked at.
        GUIParticle p;
        p.particleType = type;
        p.Render(RyMtxIdentity, 0xFFFFFFFFu);
        made = p.emitter;
        ASSERT_NE(made, -1);
    }
    EXPECT_TRUE(gui->particles.empty());
    EXPECT_FALSE(Particles_EmitterAt(made)->inUse);
}

} // namespace
