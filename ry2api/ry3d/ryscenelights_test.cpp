/*
 * Tests the scene light reader, the engine-wide list and the release of global lights by writing
 * small scene files in memory and loading them through the real scene loader. Helpers build one
 * light, then a chunk of lights, for a requested version, and the fixture's Load wraps that chunk
 * in a complete scene. The fixture remembers each loaded scene and releases it in TearDown, so a
 * test that releases scenes itself must clear that record. The last test needs no scene and checks
 * only how a dynamic light picks its name.
 */
#include "ry2api/ry3d/ryscenelights.h"

#include "sample/writers/RySceneWriter.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryscene.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ry::test;

namespace {

// The values that tests vary; the remaining fields are fixed in Light. The two strengths differ so
// that a test can tell which of the two stored values ended up in the light.
struct LightFields {
    std::string name = "Lamp";
    uint32_t type = 2;
    uint32_t shadowMode = 1;
    uint32_t wordA = 0xA0A0A0A0;
    float strengthFirst = 0.25f;
    float strengthSecond = 0.75f;
    float range = 12.0f, nearDistance = 0.5f, coneAngle = 40.0f;
    uint32_t floatsH1 = 0;
};

void Name(StreamBytes& b, const std::string& name)
{
    // An empty name is written as a null reference, not as a count of zero.
    if (name.empty()) b.null();
    else b.count(uint32_t(name.size())).bytes(name);
}

// One light in the layout of chunk version v.
std::string Light(uint32_t v, const LightFields& f)
{
    StreamBytes b;
    // This writer mirrors the reader field by field. A change to the order or a version limit in
    // one must be made in the other, or later fields shift.
    if (v < 3) {
        b.u32(f.type);
        Name(b, f.name);
        b.f32(1).f32(2).f32(3).f32(0).f32(-1).f32(0).f32(0).f32(0).f32(1); // position, direction, up
        // Cone angle goes ahead of near distance in this layout; the newer one below writes near
        // distance first.
        b.f32(0.9f).f32(f.range).f32(f.coneAngle).f32(f.nearDistance).f32(2.0f).u32(0x11);
        b.f32(1).f32(0.5f).f32(0.25f).f32(0).f32(1).f32(1);                 // colour, triple D
        b.u32(f.shadowMode);
        b.u32(f.floatsH1).u32(0x33).u32(0x44);
        return b.s;
    }
    Name(b, f.name);
    b.u8(1);
    if (v >= 5) b.u32(f.wordA);
    b.u32(f.type).u32(f.shadowMode);
    b.f32(1).f32(2).f32(3).f32(0).f32(-1).f32(0).f32(0).f32(0).f32(1);
    b.f32(7).f32(1).f32(0.5f).f32(0.25f).f32(0).f32(1).f32(1); // float C, colour, triple D
    if (v >= 4) b.f32(f.strengthFirst);
    b.u32(1).f32(0.9f).f32(f.range).f32(f.nearDistance).f32(f.coneAngle).f32(30.0f).f32(2.0f);
    b.u32(0x11).u32(f.floatsH1).u32(0x33).u32(0x44);
    b.u32(5);                                    // word I
    b.u32(0).u32(1).u32(3);                      // viewClass, shadowKind, orientationMode
    b.f32(4).f32(8).f32(16).f32(32).f32(64);     // split sizes
    b.u8(0x80);                                  // negative as signed: false
    b.f32(1).f32(2).f32(3).f32(100).f32(200).f32(0.01f);
    // This second strength comes on top of the one written from version 4 on, so versions 6 and up
    // carry both.
    if (v >= 6) b.f32(f.strengthSecond).u8(1).f32(1).f32(1).u32(13).u8(0).f32(5).f32(1);
    if (v >= 7) b.f32(0.3f);
    if (v >= 8) b.u32(9);
    return b.s;
}

std::string Chunk(uint32_t v, const std::vector<std::string>& lights)
{
    StreamBytes b;
    b.newObject().chunk("DLGT", v);
    // Version 1 has an extra word before the array; the reader discards it, so its value is
    // arbitrary.
    if (v < 2) b.u32(0xDEAD);
    if (lights.empty()) b.null();
    else {
        b.count(uint32_t(lights.size()));
        for (const std::string& l : lights) b.bytes(l);
    }
    return b.s;
}

class SceneLights : public testing::Test {
protected:
    void TearDown() override
    {
        for (RyGScene* s : loaded_) {
            // The slot is fetched before the heap blocks go, because the scene is not touched
            // after that release.
            RyArena* slot = s->arenaSlot;
            RySceneReleaseHeapBlocks(s);
            RySceneArenaSlotRelease(slot);
        }
        // Tests put the addresses of their own local lights in these slots, so they are emptied
        // before the next test.
        for (RyDynamicLight*& g : ryGlobalLights) g = nullptr;
    }
    RyGScene* Load(const std::string& lights)
    {
        SceneFile f;
        f.lights = lights;
        // The memory file is opened on these bytes, so they are kept in the fixture and not in a
        // local that ends with this call.
        bytes_.push_back(f.Bytes());
        std::string& b = bytes_.back();
        RyGScene* s = RySceneLoadFile(nullptr, nullptr, RyFileMemOpen(b.data(), uint32_t(b.size()), 0));
        if (s) loaded_.push_back(s);
        return s;
    }
    std::vector<std::string> bytes_;
    std::vector<RyGScene*> loaded_;
};

TEST_F(SceneLights, FieldsByChunkVersion)
{
    // Each row lists what a version must yield. Strength is the default 0.5 in version 3, the
    // first stored value 0.25 in 4 and 5, and the second, 0.75, from 6. The margin changes from
    // its default 0.1 to 0.3 at version 7, and wordB from 2 to 9 at version 8.
    struct Case {
        uint32_t v;
        uint32_t wordA;
        float strength;
        int32_t wordB;
        float marginSize;
    } cases[] = {
        {3, 0, 0.5f, 2, 0.1f},          {4, 0, 0.25f, 2, 0.1f},          {5, 0xA0A0A0A0, 0.25f, 2, 0.1f},
        {6, 0xA0A0A0A0, 0.75f, 2, 0.1f}, {7, 0xA0A0A0A0, 0.75f, 2, 0.3f}, {8, 0xA0A0A0A0, 0.75f, 9, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        RyGScene* s = Load(Chunk(c.v, {Light(c.v, {})}));
        // The lines below dereference these pointers, so a failed load has to stop the test here.
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->lights, nullptr);
        ASSERT_EQ(s->lights->lights.count, 1u);
        const RyLight& l = s->lights->lights.data[0];
        EXPECT_EQ(l.wordA, c.wordA);
        EXPECT_FLOAT_EQ(l.shadowStrength, c.strength);
        EXPECT_EQ(l.wordB, c.wordB);
        EXPECT_FLOAT_EQ(l.marginSize, c.marginSize);
        EXPECT_EQ(l.type, 2);
        EXPECT_FLOAT_EQ(l.up[2], 1.0f);
        EXPECT_FLOAT_EQ(l.floatC, 7.0f);
        EXPECT_FLOAT_EQ(l.range, 12.0f);
        // Near distance and cone angle have clearly different values, so reading them in the wrong
        // order would show up.
        EXPECT_FLOAT_EQ(l.nearDistance, 0.5f);
        EXPECT_FLOAT_EQ(l.coneAngle, 40.0f);
        EXPECT_EQ(l.orientationMode, 3);
        EXPECT_FLOAT_EQ(l.splitSizes[4], 64.0f);
        // The stored byte is 0x80, which is nonzero yet must read as false.
        EXPECT_EQ(l.scaleSplits, 0);
        EXPECT_FLOAT_EQ(l.shadowDistance, 200.0f);
        EXPECT_EQ(l.softShadows, c.v >= 6 ? 1 : 0);
        ASSERT_EQ(l.name.count, 4u);
        EXPECT_EQ(std::memcmp(l.name.data, "Lamp", 4), 0);
    }
}

TEST_F(SceneLights, OldLayoutReadsConeBeforeNearAndShadowModeAsAFlag)
{
    struct Case {
        uint32_t v;
        uint32_t mode;
        // Mode 7 must shrink to 1 and -3 must become 0, which an unsigned comparison would get
        // wrong. The version 1 rows also pass over the extra word before the array.
        int32_t expected;
    } cases[] = {{2, 7, 1}, {2, uint32_t(-3), 0}, {1, 1, 1}, {1, 0, 0}};
    for (const Case& c : cases) {
        LightFields f;
        f.shadowMode = c.mode;
        RyGScene* s = Load(Chunk(c.v, {Light(c.v, f)}));
        ASSERT_NE(s, nullptr) << c.v;
        const RyLight& l = s->lights->lights.data[0];
        EXPECT_EQ(l.shadowMode, c.expected);
        EXPECT_FLOAT_EQ(l.coneAngle, 40.0f);
        EXPECT_FLOAT_EQ(l.nearDistance, 0.5f);
        EXPECT_FLOAT_EQ(l.aspect, 2.0f);
        // The old layout stores neither this flag nor the shadow strength, so both checks are on
        // default values.
        EXPECT_EQ(l.enabled, 1);
        // This is the last word of the old layout; a correct value here shows that nothing before
        // it was misread in size.
        EXPECT_EQ(l.floatsH[3], 0x44u);
        EXPECT_FLOAT_EQ(l.shadowStrength, 0.5f);
    }
}

TEST_F(SceneLights, EmptyNameAndEngineWideList)
{
    LightFields f;
    f.name.clear();
    // Counts are compared with the value at the start, so lists that were already linked do not
    // matter.
    const uint32_t before = rySceneLightLists.count;
    RyGScene* s = Load(Chunk(8, {Light(8, f), Light(8, {})}));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->lights->lights.data[0].name.data, nullptr);
    EXPECT_EQ(s->lights->lights.data[0].name.count, 0u);
    EXPECT_EQ(rySceneLightLists.count, before + 1);
    // New lists are appended, so the latest scene is at the tail.
    EXPECT_EQ(rySceneLightLists.tail, s->lights);
    RyArena* slot = s->arenaSlot;
    RySceneReleaseHeapBlocks(s);
    RySceneArenaSlotRelease(slot);
    // The scene is already released, and clearing the record keeps TearDown from releasing it
    // again.
    loaded_.clear();
    EXPECT_EQ(rySceneLightLists.count, before);
}

TEST_F(SceneLights, CutShortOrHugeCountsFailTheLoad)
{
    const uint32_t before = rySceneLightLists.count;
    const std::string good = Chunk(8, {Light(8, {}), Light(8, {})});
    // Cuts fall every 7 bytes from offset 4, so they land at varying places inside fields. Either
    // outcome of the load is accepted; what counts is the list total checked at the end.
    for (size_t cut = 4; cut < good.size(); cut += 7) {
        SceneFile f;
        f.lights = good.substr(0, cut);
        // The rest of the scene follows the cut, so the stream goes on but misreads.
        RyGScene* s = Load(f.lights);
        if (s) continue; // a cut that still parses is fine as long as nothing leaks
    }
    StreamBytes huge;
    // 0x10000000 lights of at least 182 bytes each would need far more than 4 GiB, so the count
    // cannot be honest.
    huge.newObject().chunk("DLGT", 8).count(0x10000000u);
    EXPECT_EQ(Load(huge.s), nullptr);
    StreamBytes name;
    // The light count is plausible here, so it is the name's byte count that has to make the load
    // fail.
    name.newObject().chunk("DLGT", 8).count(1).count(0x7FFFFFF0u);
    EXPECT_EQ(Load(name.s), nullptr);
    for (RyGScene* s : loaded_) {
        RyArena* slot = s->arenaSlot;
        RySceneReleaseHeapBlocks(s);
        RySceneArenaSlotRelease(slot);
    }
    loaded_.clear();
    // With the successful loads released, a surplus could only come from a failed load that left
    // its list linked.
    EXPECT_EQ(rySceneLightLists.count, before);
}

TEST_F(SceneLights, ReleaseClearsTheMatchingGlobalLight)
{
    LightFields named;
    // The length is given explicitly: four letters and the single byte 0xE9, which must match 0xC9
    // in the upper-case name.
    named.name = std::string("lamp\xE9", 5);
    named.floatsH1 = 2;
    LightFields other = named;
    // Light writes 0x44 as the last mode word, so with 0 here neither tested word is 2 and this
    // light releases nothing.
    other.floatsH1 = 0;
    other.name = "Other";
    RyGScene* s = Load(Chunk(8, {Light(8, named), Light(8, other)}));
    ASSERT_NE(s, nullptr);

    RyDynamicLight a, b, c;
    const char upper[] = "LAMP\xC9";
    a.SetName(upper);   // not made from a scene: never released
    b.SetName(upper);
    b.createdFromScene = 1;
    c.SetName("OTHER");
    c.createdFromScene = 1;
    // Slot 0 has the right name but was not made from a scene, so the search must go past it and
    // the empty slots to reach slot 3.
    ryGlobalLights[0] = &a;
    ryGlobalLights[3] = &b;
    ryGlobalLights[4] = &c;
    RySceneLightsRelease(s->lights);
    EXPECT_EQ(ryGlobalLights[0], &a);
    EXPECT_EQ(ryGlobalLights[3], nullptr);
    EXPECT_EQ(b.enabled, 0);
    EXPECT_EQ(b.shadowMode, 0);
    EXPECT_EQ(b.diffuseIntensity, 0.0f);
    EXPECT_EQ(b.shadowStrength, 0.0f);
    EXPECT_EQ(ryGlobalLights[4], &c); // its mode words are not 2
    EXPECT_EQ(c.enabled, 1);
}

TEST(DynamicLightName, OverrideThenOwnNameThenNull)
{
    RyDynamicLight l;
    EXPECT_EQ(l.GetName(), nullptr);
    static uint8_t own[] = {'A', 0};
    l.name.data = own;
    l.name.count = 2;
    l.name.arena = nullptr;
    EXPECT_EQ(l.GetName(), reinterpret_cast<const char*>(own));
    l.SetName("Torch");
    EXPECT_STREQ(l.GetName(), "Torch");
    // The name points at a static array, so it is detached before the light's destructor runs.
    l.name.data = nullptr;
    l.name.count = 0;
}

} // namespace
