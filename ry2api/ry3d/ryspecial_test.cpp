/*
 * Checks named specials, visibility tracks and scene queries against small scenes whose answers
 * can be worked out by hand. The special tests each build a fresh SpecialScene and change its
 * records directly, so no test depends on another's flags or links. The zone and portal tests fill
 * a ZoneScene and then call Finish, which hands its arrays to the scene. Scenes here borrow
 * pointers to local arrays, so those locals have to stay alive until the last query has run.
 */
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "ry2api/ry3d/RySpecialScene_test.h"

#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenequery.h"
#include "ry2api/ry3d/rysceneposts.h"
#include "ry2api/ry3d/rytexanimset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using ry::test::SpecialScene;

TEST(Specials, FindByNameIndexAndCount)
{
    SpecialScene s;
    RyHSpecial h{};
    ASSERT_EQ(RySpecialFind(&s.scene, &h, "door_a"), 1);
    EXPECT_EQ(h.special, &s.specials[0]); // the first of two
    EXPECT_EQ(h.scene, &s.scene);
    ASSERT_EQ(RySpecialFind(&s.scene, &h, "CAF\xE9"), 1);
    EXPECT_EQ(h.special, &s.specials[3]);
    // A prefix of a name is no match, and a failed lookup clears both words of the handle instead
    // of leaving the previous hit.
    EXPECT_EQ(RySpecialFind(&s.scene, &h, "door"), 0);
    EXPECT_EQ(h.scene, nullptr);
    EXPECT_EQ(h.special, nullptr);
    EXPECT_EQ(RySpecialFind(nullptr, &h, "door_a"), 0);
    EXPECT_EQ(RySpecialFind(&s.scene, &h, nullptr), 0);

    RySpecialFromIndex(&h, &s.scene, 2);
    EXPECT_EQ(h.special, &s.specials[2]);
    // Index 4 equals the count, so it is out of range. Unlike a failed lookup by name, a bad index
    // leaves the handle as it was.
    RySpecialFromIndex(&h, &s.scene, 4);
    EXPECT_EQ(h.special, &s.specials[2]); // unchanged
    RySpecialFromIndex(&h, &s.scene, -1);
    EXPECT_EQ(h.special, &s.specials[2]);
    EXPECT_EQ(RySceneGetSpecialCount(&s.scene), 4);
    // The handle still refers to special 2, which has no name, so a valid handle can also give a
    // null name.
    EXPECT_EQ(RySpecialGetName(&h), nullptr);
    EXPECT_EQ(RySpecialGetName(nullptr), nullptr);
}

TEST(Specials, VisibilityShownFrozenBit7AndMarks)
{
    SpecialScene s;
    RyHSpecial h{&s.scene, &s.specials[1]};
    // Turning a special visible sets the shown bit as well, and mirrors the state into the flag
    // byte at the special's instance.
    RySpecialSetVisible(&h, 1, 0);
    EXPECT_EQ(s.specials[1].flags, RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN);
    EXPECT_EQ(s.flagBytes[1], 1);
    EXPECT_EQ(RySpecialIsVisible(&h), 1);
    // Hiding clears both the visible and the shown bit. The third argument leaves only the
    // keep-updating bit, so the whole word is 0x4000.
    RySpecialSetVisible(&h, 0, 1);
    EXPECT_EQ(s.specials[1].flags, RY_SPECIAL_KEEP_UPDATING);
    EXPECT_EQ(s.flagBytes[1], 0);
    EXPECT_EQ(RySpecialIsShown(&h), 0u);
    RySpecialSetShown(&h, 1);
    EXPECT_EQ(RySpecialIsShown(&h), RY_SPECIAL_SHOWN);
    RySpecialSetFrozen(&h, 1);
    RySpecialSetBit7(&h, 1);
    EXPECT_EQ(RySpecialGetBit7(&h), RY_SPECIAL_BIT7);
    EXPECT_NE(s.specials[1].flags & RY_SPECIAL_FROZEN, 0u);
    // Any bits set by 7 come back as bits 26 and 28. The later call with 0 returns 0 but does not
    // clear them, as the last check on the flag word shows.
    EXPECT_EQ(RySpecialSetMarkBits(&h, 7), 0x14000000u);
    EXPECT_EQ(RySpecialSetMarkBits(&h, 0), 0u);
    EXPECT_EQ(s.specials[1].flags & 0x14000000u, 0x14000000u);
    // Missing scene or special: setters do nothing, queries answer 0.
    RyHSpecial noScene{nullptr, &s.specials[2]};
    RySpecialSetVisible(&noScene, 1, 1);
    RySpecialSetVisible(nullptr, 1, 1);
    EXPECT_EQ(s.specials[2].flags, 0u);
    EXPECT_EQ(RySpecialIsVisible(&noScene), 0);
    EXPECT_EQ(RySpecialIsShown(nullptr), 0u);
    // An instance past the flag bytes leaves them alone.
    s.specials[2].instance = 9;
    // The byte checked is the one at the special's place in the table, so a fallback from instance
    // 9 to position 2 would be noticed.
    RyHSpecial far{&s.scene, &s.specials[2]};
    RySpecialSetVisible(&far, 1, 0);
    EXPECT_EQ(s.flagBytes[2], 0);
}

TEST(Specials, MatricesLinksExtentsAndReferences)
{
    SpecialScene s;
    RyHSpecial h{&s.scene, &s.specials[2]};
    // A link of -1 means no link: the getter turns it into null, and the position comes from the
    // special's own matrix.
    s.specials[2].linkPtr = reinterpret_cast<void*>(intptr_t(-1));
    EXPECT_EQ(RySpecialGetLink(&h), nullptr);
    EXPECT_EQ(RySpecialGetMatrix(&h), &s.specials[2].matrix.m[0][0]);
    EXPECT_EQ(RySpecialGetPos(&h)[0], 2.0f);
    EXPECT_EQ(RySpecialGetBlock(&h)[0], 12.0f);
    RyAnimLocator locator{};
    locator.world.m[3][0] = 99.0f;
    s.specials[2].linkPtr = &locator;
    EXPECT_EQ(RySpecialGetLink(&h), &locator);
    EXPECT_EQ(RySpecialGetPos(&h)[0], 99.0f);
    // The base matrix ignores the link, so it remains the special's own even while the locator
    // supplies the position.
    EXPECT_EQ(RySpecialGetBaseMatrix(&h), &s.specials[2].matrix.m[0][0]);
    s.specials[2].extentA[1] = -3.0f;
    s.specials[2].extentB[2] = 4.0f;
    float mn[3], mx[3];
    RySpecialGetExtents(&h, mn, mx);
    EXPECT_EQ(mn[1], -3.0f);
    EXPECT_EQ(mx[2], 4.0f);
    EXPECT_EQ(RySpecialGetInstance(&h), 2);
    RyHSpecial empty{};
    EXPECT_EQ(RySpecialGetInstance(&empty), -1);
    EXPECT_EQ(RySpecialGetMatrix(&empty), nullptr);
    EXPECT_EQ(RySpecialIsValid(&empty), 0);
    EXPECT_EQ(RySpecialEqual(&h, &h), 1);
    // Two empty handles are not equal even to themselves, so equality also answers whether the
    // handle refers to something.
    EXPECT_EQ(RySpecialEqual(&empty, &empty), 0);
    RySpecialSetAttrib(&h, 5);
    EXPECT_EQ(RySpecialGetAttrib(&h), 5u);

    // Only the second group refers to special 2, so the expected index is 1. The scene borrows
    // this local array.
    RyBscbGroup groups[2];
    groups[1].handleScene = &s.scene;
    groups[1].handleSpecial = &s.specials[2];
    s.scene.bscb.groups.data = groups;
    s.scene.bscb.groups.count = 2;
    EXPECT_EQ(RySceneFindSpecialRef(&s.scene, &h), 1);
    RyHSpecial other{&s.scene, &s.specials[0]};
    EXPECT_EQ(RySceneFindSpecialRef(&s.scene, &other), -1);
}

TEST(Specials, PartsOfTheActiveLevel)
{
    SpecialScene s;
    // The result counts from the special's own first level, not from the start of the scene's
    // level table.
    EXPECT_EQ(RySpecialActiveLevel(&s.specials[0]), 2); // thresholds 25, 10, 0
    EXPECT_EQ(RySpecialActiveLevel(&s.specials[2]), -1);
    // Special 0's active level is level 0 + 2 = 2: parts {2, 2}.
    RyHSpecial h{&s.scene, &s.specials[0]};
    EXPECT_EQ(RySpecialGetPartCount(&h), 2);
    EXPECT_EQ(RySpecialGetPart(&h, 0), &s.materials[2]);
    // Index 2 is one past the two parts and gives null.
    EXPECT_EQ(RySpecialGetPart(&h, 2), nullptr);
    // Special 1 (level 2): parts {2, 2}; special 3 (level 6): parts {0, 2}.
    RyHSpecial third{&s.scene, &s.specials[3]};
    EXPECT_EQ(RySpecialGetPart(&third, 0), &s.materials[0]);
    RyHSpecial none{&s.scene, &s.specials[2]};
    EXPECT_EQ(RySpecialGetPartCount(&none), 0);
    EXPECT_EQ(RySpecialGetPart(&none, 0), nullptr);
}

TEST(Specials, TextureAnimationsOfTheParts)
{
    SpecialScene s;
    RyArenaArray<RYMTL>& mtls = s.set.materials;
    mtls.data = s.materials;
    mtls.count = 3;
    mtls.capacity = 3;
    // Entry 0 names material 2, entry 1 materials 0 then 2, entry 2 stops at -1.
    RyTexAnimEntry entries[3] = {};
    // A list ends at its first -1, so the 2s that follow it in entry 2 must not count as matches.
    const int16_t lists[3][4] = {{2, -1, 0, 0}, {0, 2, -1, 0}, {-1, 2, 2, 2}};
    for (int e = 0; e < 3; ++e) {
        std::memcpy(entries[e].materials, lists[e], sizeof lists[e]);
        entries[e].tag = uint16_t(0x100 + e);
    }
    RyTexAnimSet set{4, 3, entries, nullptr, nullptr, nullptr};
    s.scene.animTexSet = &set;
    // Special 0's active level has parts {material 2, material 2}.
    RyHSpecial h{&s.scene, &s.specials[0]};
    uint16_t out[8] = {};
    // Two parts times two matching entries make four results, written part by part as 0, 1, 0, 1.
    // An entry is repeated for each part that uses its material.
    ASSERT_EQ(RySpecialFindTexAnims(&s.scene, &h, out, 0, 0), 4);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 0);
    ASSERT_EQ(RySpecialFindTexAnims(&s.scene, &h, out, 0, 1), 4);
    EXPECT_EQ(out[1], 0x101);
    // The animations that drive the special: each entry once, within the capacity.
    uint16_t anims[2] = {9, 9};
    // The same four hits shrink to two here, because an entry already written is not written
    // again.
    ASSERT_EQ(RySceneGetSpecialAnims(&s.scene, &h, anims, 2), 2);
    EXPECT_EQ(anims[0], 0);
    EXPECT_EQ(anims[1], 1);
    anims[1] = 9;
    // With room for one, the count stops at 1 and the 9 in the second slot shows that nothing was
    // written past the capacity.
    ASSERT_EQ(RySceneGetSpecialAnims(&s.scene, &h, anims, 1), 1);
    EXPECT_EQ(anims[1], 9);
    // A restart by position starts that entry over; -2 with no position, every entry.
    RyTexAnimChannel channels[3] = {};
    for (int e = 0; e < 3; ++e) {
        entries[e].channels = &channels[e];
        entries[e].channelCount = 1;
        entries[e].time = 5.0f;
    }
    // Position 1 rewinds entry 1 and activates its channel, while entry 0 keeps time 5.0 and an
    // inactive channel.
    RySceneRestartAnim(&s.scene, -1, 1);
    EXPECT_EQ(entries[1].time, 0.0f);
    EXPECT_EQ(channels[1].active, 1);
    EXPECT_EQ(entries[0].time, 5.0f);
    EXPECT_EQ(channels[0].active, 0);
    RySceneRestartAnim(&s.scene, -1, 3); // past the last entry
    RySceneRestartAnim(&s.scene, -2, -1);
    for (int e = 0; e < 3; ++e) {
        EXPECT_EQ(entries[e].time, 0.0f) << e;
        EXPECT_EQ(channels[e].active, 1) << e;
        entries[e].channels = nullptr;
        entries[e].channelCount = 0;
    }
    // The entries still name the same materials, yet a version 3 set yields no matches.
    set.version = 3;
    EXPECT_EQ(RySpecialFindTexAnims(&s.scene, &h, out, 0, 0), 0);

    // The set's texture lists become handles after the texture section.
    set.version = 4;
    // Each value is an index into the handles: 1 becomes handles[1], which is 41. 0xFFFF is kept
    // as it is, and 7 lies beyond the two handles and becomes 0.
    uint16_t textures[3] = {1, 0xFFFF, 7};
    entries[0].textures = textures;
    entries[0].textureCount = 3;
    uint32_t handles[2] = {40, 41};
    s.scene.texHandles = handles;
    s.scene.texCount = 2;
    RySceneTexAnimFramesBind(&s.scene);
    EXPECT_EQ(textures[0], 41);
    EXPECT_EQ(textures[1], 0xFFFF);
    EXPECT_EQ(textures[2], 0);
}

TEST(Specials, TrackStepsFromTheCursor)
{
    float times[3] = {0.0f, 10.0f, 20.0f};
    uint8_t values[3] = {0, 1, 0};
    RyVisibilityTrack track;
    track.times.data = times;
    track.times.count = 3;
    track.values.data = values;
    track.values.count = 3;
    // The result tells whether the value changed, not whether the cursor moved. Going from key 2
    // to key 0 at time 5 reports 0, since both keys hold 0; going from key 0 to key 2 at time 25
    // also reports 0, although key 1 between them holds 1. Cursor 9 is outside the track and still
    // ends on key 1 at time 15, and a time before the first key settles on key 0.
    struct Case {
        uint8_t cursor;
        float t;
        uint8_t cursorAfter, value;
        int changed;
    } cases[] = {{2, 5.0f, 0, 0, 0}, {0, 10.0f, 1, 1, 1}, {0, 25.0f, 2, 0, 0}, {9, 15.0f, 1, 1, 1}, {1, -4.0f, 0, 0, 1}};
    for (const Case& c : cases) {
        // The value starts at 7, which no key holds, so the check proves it was written.
        uint8_t cursor = c.cursor, value = 7;
        EXPECT_EQ(RyAnimTrackStep(&track, &cursor, &value, c.t), c.changed) << c.t;
        EXPECT_EQ(cursor, c.cursorAfter) << c.t;
        EXPECT_EQ(value, c.value) << c.t;
    }
    RyVisibilityTrack empty;
    uint8_t cursor = 3, value = 1;
    EXPECT_EQ(RyAnimTrackStep(&empty, &cursor, &value, 1.0f), 0);
}

// Zones as boxes: planes of a box [lo, hi] on x with the outside positive.
struct ZoneScene {
    // The scene only points into the vectors below. Adding a zone or portal after Finish can move
    // their storage and leave the scene with stale pointers, so Finish comes last.
    RyGScene scene;
    std::vector<RyWords4> planes;
    std::vector<uint16_t> lists;
    std::vector<RyZone> zones;
    std::vector<RyPortal> portals;

    // The plane words are integers that carry float bits; memcpy moves the bits without a numeric
    // conversion or an aliasing violation.
    static uint32_t F(float f)
    {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        return w;
    }
    void Zone(float lo, float hi, std::vector<uint16_t> portalList, uint8_t priority = 0, bool overlap = false)
    {
        RyZone z{};
        // Taken before the pushes, so it is the index of this zone's first plane. For the box 20
        // to 30, x = 25 gives -5 and -5 and is inside, while x = 15 gives 5 on the first plane and
        // is outside.
        z.firstPlane = uint32_t(planes.size());
        z.planeCount = 2;
        planes.push_back({{F(-1), 0, 0, F(lo)}}); // -x + lo <= 0
        planes.push_back({{F(1), 0, 0, F(-hi)}}); // x - hi <= 0
        // Portal lists share one array: a zone stores where its run starts and how long it is. In
        // the first zone test {7} starts at 0 and {1, 7} at 1.
        z.listA = uint32_t(lists.size());
        z.b0 = uint8_t(portalList.size());
        for (uint16_t p : portalList)
            lists.push_back(p);
        z.priority = priority;
        z.f0 = overlap;
        zones.push_back(z);
    }
    // The plane is X - x, so a point with a larger X than the portal is on its front side.
    void Portal(float x, int16_t back, int16_t front, int8_t id)
    {
        RyPortal p{};
        p.w0 = F(1);
        p.w3 = F(-x);
        p.h1 = uint16_t(back);
        p.h2 = uint16_t(front);
        p.b0 = uint8_t(id);
        p.w4 = 1;
        portals.push_back(p);
    }
    void Finish()
    {
        RyPortalSet& s = scene.portals;
        s.planes.data = planes.data();
        s.planes.count = uint32_t(planes.size());
        s.indexListA.data = lists.data();
        s.indexListA.count = uint32_t(lists.size());
        s.zones.data = zones.data();
        s.zones.count = uint32_t(zones.size());
        s.portals.data = portals.data();
        s.portals.count = uint32_t(portals.size());
    }
};

TEST(SceneQueries, ZonesAndSharedPortals)
{
    ZoneScene z;
    // Portal i leads to i behind and i + 100 in front, so an answer names both the portal and the
    // side that were chosen.
    for (int i = 0; i < 8; ++i)
        z.Portal(float(i), int16_t(i), int16_t(i + 100), int8_t(i % 4));
    z.Zone(0, 10, {});         // 0
    z.Zone(20, 30, {}, 9);     // 1
    z.Zone(40, 50, {7});       // 2
    z.Zone(60, 70, {});        // 3
    z.Zone(80, 90, {});        // 4
    z.Zone(45, 55, {1, 7});    // 5
    z.Finish();
    // A point in one zone gets that zone's index, boundaries included, as 10 in zone 0 shows. 47
    // lies in zones 2 and 5, which share portal 7; 47 - 7 is positive, so the answer is 107. 15
    // lies in no zone and gives -1.
    struct Case {
        float x;
        int32_t zone;
    } cases[] = {{10.0f, 0}, {5.0f, 0}, {25.0f, 1}, {15.0f, -1}, {47.0f, 107}, {44.0f, 2}, {6.0f, 0}};
    // Portal 7's plane is x = 7: 47 and 44 are in front of it.
    for (const Case& c : cases) {
        const float p[3] = {c.x, 0, 0};
        EXPECT_EQ(RySceneFindZone(&z.scene, p), c.zone) << c.x;
    }
    // Behind portal 7's plane: a second pair sharing portal 7 placed below x = 7.
    ZoneScene b;
    for (int i = 0; i < 8; ++i)
        b.Portal(float(i), int16_t(i), int16_t(i + 100), 0);
    // Portal 3 is listed by one zone only and cannot decide. 5 - 7 is negative, so portal 7's back
    // value is the answer.
    b.Zone(0, 6, {7});
    b.Zone(2, 8, {3, 7});
    b.Finish();
    const float p[3] = {5.0f, 0, 0};
    EXPECT_EQ(RySceneFindZone(&b.scene, p), 7);
    // Two containing zones without a common portal.
    ZoneScene c;
    c.Portal(0, 0, 0, 0);
    c.Zone(0, 6, {});
    c.Zone(2, 8, {});
    c.Finish();
    // Without a shared portal to choose a side the query gives up with -1 instead of picking
    // either zone.
    EXPECT_EQ(RySceneFindZone(&c.scene, p), -1);
    EXPECT_EQ(RySceneFindZone(nullptr, p), -1);
}

TEST(SceneQueries, ThirdContainingZoneReplacesTheLowerPriority)
{
    ZoneScene z;
    z.Portal(0, 0, 0, 0);
    z.Portal(0, 0, 0, 0);
    z.Portal(5.0f, 11, 22, 0); // portal 2, shared by zones 1 and 2
    // All three zones contain both points. Zone 2 takes the place of zone 0, whose priority 4 is
    // the lower of the first two, although its own priority is just 1. Zones 1 and 2 remain, and
    // their shared portal at x = 5 decides: 6 is in front and gives 22, 4 is behind and gives 11.
    z.Zone(0, 10, {0}, 4, true);
    z.Zone(0, 10, {1, 2}, 9);
    z.Zone(0, 10, {2}, 1);
    z.Finish();
    const float front[3] = {6.0f, 0, 0}, back[3] = {4.0f, 0, 0};
    EXPECT_EQ(RySceneFindZone(&z.scene, front), 22);
    EXPECT_EQ(RySceneFindZone(&z.scene, back), 11);
}

TEST(SceneQueries, PortalsOpenAndSpheresThroughVisiblePortals)
{
    ZoneScene z;
    z.Portal(0, 0, 0, 3);
    z.Portal(0, 0, 0, 4);
    z.Portal(0, 0, 0, 3);
    // Extra high bits show that closing writes the whole word to 0 and that opening again gives 1,
    // not 0xF1. Both portals with id 3 change together, while id 4 is untouched.
    z.portals[0].w4 = 0xF1;
    z.Finish();
    RyScenePortalSetOpen(&z.scene, 3, false);
    EXPECT_EQ(z.portals[0].w4, 0u);
    EXPECT_EQ(z.portals[1].w4, 1u);
    EXPECT_EQ(z.portals[2].w4, 0u);
    RyScenePortalSetOpen(&z.scene, 4, true);
    EXPECT_EQ(z.portals[1].w4, 1u);
    RyScenePortalSetOpen(&z.scene, 3, true);
    EXPECT_EQ(z.portals[0].w4, 1u);

    // One visible portal into zone 2: the slab 0 <= x <= 10 (inside positive).
    const float planes[8] = {1, 0, 0, 0, -1, 0, 0, 10};
    RyPortalView view{planes, 2, 2};
    z.scene.portals.visible[0] = &view;
    z.scene.portals.visibleCount = 1;
    z.scene.portals.cameraZone = 1;
    const float plane[4] = {0, 0, 1, 0};
    // This plane is a global and stays set after the test, so a test that depends on it has to set
    // its own.
    std::memcpy(ryCameraPlane, plane, sizeof plane);
    // 0 means outside, 1 wholly inside and 2 crossing a plane. At x = 0.5 the distance 0.5 is less
    // than the radius 1, so the sphere crosses; at x = -3 it lies beyond the plane by more than
    // its radius.
    struct Case {
        float x, z, r;
        int32_t zone, result;
    } cases[] = {
        {5, 5, 1, 1, 1},    // the camera's zone
        {5, 5, 1, 2, 1},    // wholly inside
        {0.5f, 5, 1, 2, 2}, // across a portal plane
        {-3, 5, 1, 2, 0},   // outside
        {5, -3, 1, 2, 0},   // behind the camera
        {5, 0.5f, 1, 2, 2}, // across the camera plane
        {5, 5, 1, 3, 0},    // no portal into zone 3
    };
    for (const Case& c : cases) {
        const float centre[3] = {c.x, 0, c.z};
        EXPECT_EQ(RySceneZoneTestSphere(&z.scene, centre, c.r, c.zone), c.result) << c.x << "," << c.z;
    }
    ZoneScene none;
    const float centre[3] = {-100, 0, -100};
    // The camera plane set above would reject z = -100, so a result of 1 shows that a scene with
    // no portal view set up treats the sphere as inside.
    EXPECT_EQ(RySceneZoneTestSphere(&none.scene, centre, 1, 5), 1);
}

TEST(SceneQueries, SplinesChainAndMaterials)
{
    RyGScene scene;
    RySceneSpline splines[5];
    const char* names[5] = {"CamPath", "door", "", "MainCAM", "cam3"};
    for (int i = 0; i < 5; ++i)
        splines[i].name = names[i];
    scene.splines.data = splines;
    scene.splines.count = 5;
    EXPECT_EQ(RySceneFindSpline(&scene, "DOOR"), &splines[1]);
    EXPECT_EQ(RySceneFindSpline(&scene, "do"), nullptr);
    RySceneSpline* out[5] = {};
    // The text may stand anywhere in the name in either case, so three splines match, but room for
    // two keeps the first two in table order.
    EXPECT_EQ(RySceneFindSplines(&scene, "cam", out, 2), 2);
    EXPECT_EQ(out[0], &splines[0]);
    EXPECT_EQ(out[1], &splines[3]);
    EXPECT_EQ(RySceneFindSplines(&scene, "", out, 5), 4); // never the empty name
    EXPECT_EQ(RySceneFindSplines(&scene, "cam", out, 0), 0);

    RyGScene second, third;
    scene.nextSkeleton = &second;
    second.nextSkeleton = &third;
    // Starting at 7 proves that the flag is written even when the chain has not ended.
    int ended = 7;
    EXPECT_EQ(RyChainGetNth(&scene, 0, &ended), &scene);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(RyChainGetNth(&scene, 2, &ended), &third);
    EXPECT_EQ(ended, 0);
    // Asking past the end gives the last scene, and only the flag tells this from a real hit.
    EXPECT_EQ(RyChainGetNth(&scene, 5, &ended), &third);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(RyChainGetNth(nullptr, 1, &ended), nullptr);

    // Growth of the material set on the heap arena.
    RyMaterialSet set;
    // Asking for index 2 fills the empty set to 3 entries; index 5 then grows it to 6.
    set.declaredCount = 3;
    RyGScene withMtl;
    withMtl.materials = &set;
    RYMTL* first = RySceneGetMtl(&withMtl, 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(set.materials.count, 3u);
    first->colourScale = 3.5f;
    RYMTL* grown = RySceneGetMtl(&withMtl, 5);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(set.materials.count, 6u);
    // Read through the set and not through first, because growth may have moved the array and left
    // the older pointer stale.
    EXPECT_EQ(set.materials.data[2].colourScale, 3.5f);
    EXPECT_EQ(grown->owner, &set);
    EXPECT_EQ(RySceneGetMtl(&withMtl, 70000), nullptr);
    RySceneReleaseHeapBlocks(&withMtl);
}

} // namespace
