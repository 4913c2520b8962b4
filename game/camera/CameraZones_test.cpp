// The camera zones the character code asks about: the level's camera socks,
// made from the level scene's splines and the socks text as the level load
// makes them, then located and asked for their speed.
#include "game/camera/CameraZones.h"

#include "game/characters/ZoneSpeed.h"
#include "game/characters/CharacterInstance.h"
#include "game/levels/GameWorld.h"
#include "gameapi/scene/Socks.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Two ribbon zones along +z, nine points two apart: zone 1 round x = 0, zone 6
// round x = 20; the socks text gives zone 6 a speed and names both.
struct ZoneScene {
    ZoneScene()
    {
        Ribbon("01", 0.0f);
        Ribbon("06", 20.0f);
        scene.splines.data = splines.data();
        scene.splines.count = uint32_t(splines.size());
    }
    void Ribbon(const char* number, float x)
    {
        const char* kinds[] = {"sock_cam_", "sock_a_", "sock_b_"};
        const float offsets[] = {0.0f, -2.0f, 2.0f};
        for (int k = 0; k < 3; ++k) {
            names.push_back(std::make_unique<std::string>(std::string(kinds[k]) + number));
            auto& pts = points.emplace_back(std::make_unique<std::vector<RyPoint3>>());
            for (int i = 0; i < 9; ++i)
                pts->push_back({x + offsets[k], 0.0f, 2.0f * float(i)});
            RySceneSpline s;
            s.name = names.back()->c_str();
            s.points.data = pts->data();
            s.points.count = uint32_t(pts->size());
            s.pointCount = 9;
            splines.push_back(s);
        }
    }
    std::vector<std::unique_ptr<std::string>> names;
    std::vector<std::unique_ptr<std::vector<RyPoint3>>> points;
    std::vector<RySceneSpline> splines;
    RyGScene scene;
};

class CameraZones : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedWorld_ = gCurrentWorld;
        arena_.assign(64 * 1024, 0);
        uint8_t* cursor = arena_.data();
        uint8_t* end = arena_.data() + arena_.size();
        world_.cameraSocks = Socks_Create(&cursor, end, &scene_.scene);
        ASSERT_NE(world_.cameraSocks, nullptr);
        Socks_Load(world_.cameraSocks->table,
                   "sock_start 1\nname Hall\nsock_end\n"
                   "sock_start 6\nname Slide\ncurrent_speed 4.5\nsock_end\n",
                   0, &cursor, end, &scene_.scene);
        Socks_BuildGeometry(world_.cameraSocks->table, &cursor, end);
        character_ = std::make_unique<CharacterInstance>();
        character_->zone.zone = 255;
        character_->zone.zoneWord = 0xFFFF;
        gCurrentWorld = &world_;
    }
    void TearDown() override { gCurrentWorld = savedWorld_; }

    // Puts the character at (x, 0.5, z) and finds its zone.
    void StandAt(float x, float z)
    {
        character_->position[0] = x, character_->position[1] = 0.5f, character_->position[2] = z;
        GameCam_FindZone(&world_, character_.get());
    }

    ZoneScene scene_;
    std::vector<uint8_t> arena_;
    WorldInfo world_;
    std::unique_ptr<CharacterInstance> character_;
    WorldInfo* savedWorld_ = nullptr;
};

TEST_F(CameraZones, TheZoneHoldingTheCharacterAndItsSegmentAreStored)
{
    CharacterInstance& c = *character_;
    StandAt(0.5f, 5.0f); // zone 1, segment from point 2 (z 4) to point 3
    EXPECT_EQ(c.zone.zone, 1);
    EXPECT_EQ(c.zone.zoneWord, 2);
    StandAt(19.0f, 14.5f); // zone 6, segment 7
    EXPECT_EQ(c.zone.zone, 6);
    EXPECT_EQ(c.zone.zoneWord, 7);

    // Between the zones, past their ends, or in a zone switched off: none.
    StandAt(10.0f, 5.0f);
    EXPECT_EQ(c.zone.zone, 255);
    EXPECT_EQ(c.zone.zoneWord, 0xFFFF);
    StandAt(0.0f, 30.0f);
    EXPECT_EQ(c.zone.zone, 255);
    Socks_TurnOff(world_.cameraSocks->table, 1);
    StandAt(0.5f, 5.0f);
    EXPECT_EQ(c.zone.zone, 255);
    Socks_TurnOn(world_.cameraSocks->table, 1);
    StandAt(0.5f, 5.0f);
    EXPECT_EQ(c.zone.zone, 1);

    // A stale zone and segment are only a hint.
    c.zone.zone = 6, c.zone.zoneWord = 3;
    GameCam_FindZone(&world_, &c);
    EXPECT_EQ(c.zone.zone, 1);
    EXPECT_EQ(c.zone.zoneWord, 2);
    c.zone.zone = 200, c.zone.zoneWord = 900;
    GameCam_FindZone(&world_, &c);
    EXPECT_EQ(c.zone.zone, 1);

    // Without camera zones or a world: none; a null character is ignored.
    WorldInfo bare;
    GameCam_FindZone(&bare, &c);
    EXPECT_EQ(c.zone.zone, 255);
    EXPECT_EQ(c.zone.zoneWord, 0xFFFF);
    StandAt(0.5f, 5.0f);
    GameCam_FindZone(nullptr, &c);
    EXPECT_EQ(c.zone.zone, 255);
    GameCam_FindZone(&world_, nullptr);
    uint8_t zone = 0;
    uint16_t word = 0;
    CameraZone_FindForCharacter(&world_, nullptr, &zone, &word);
    EXPECT_EQ(zone, 255);
    EXPECT_EQ(word, 0xFFFF);
}

TEST_F(CameraZones, OnlyAZoneWithASpeedGivesOne)
{
    CharacterInstance& c = *character_;
    float speed = -1.0f;
    StandAt(20.0f, 3.0f);
    ASSERT_TRUE(GameCam_ZoneSpeed(&world_, &c, &speed));
    EXPECT_FLOAT_EQ(speed, 4.5f);

    speed = -1.0f;
    StandAt(0.0f, 3.0f); // zone 1 has no speed
    EXPECT_FALSE(GameCam_ZoneSpeed(&world_, &c, &speed));
    EXPECT_EQ(speed, -1.0f);
    StandAt(10.0f, 3.0f); // no zone
    EXPECT_FALSE(GameCam_ZoneSpeed(&world_, &c, &speed));
    c.zone.zone = 40; // outside the table
    EXPECT_FALSE(GameCam_ZoneSpeed(&world_, &c, &speed));
    c.zone.zone = 6;
    WorldInfo bare;
    EXPECT_FALSE(GameCam_ZoneSpeed(&bare, &c, &speed));
    EXPECT_FALSE(GameCam_ZoneSpeed(nullptr, &c, &speed));
    EXPECT_FALSE(GameCam_ZoneSpeed(&world_, nullptr, &speed));
    EXPECT_EQ(speed, -1.0f);
}

TEST_F(CameraZones, ACharacterUsingItsZonesSpeedMovesAtItTimesItsMultiplier)
{
    CharacterInstance& c = *character_;
    c.behaviourFlags[2] |= kBehaviour3UseZoneSpeed;
    c.zoneSpeedMultiplier = 2.0f;
    c.speed = 1.0f;
    StandAt(20.0f, 3.0f);
    Character_SetZoneSpeed(&c, 1, 1);
    EXPECT_NEAR(c.velocity[0], 0.0f, 1e-5f);
    EXPECT_NEAR(c.velocity[1], 0.0f, 1e-5f);
    EXPECT_NEAR(c.velocity[2], 9.0f, 1e-5f);

    // In a zone without a speed the velocity is left alone.
    c.velocity[0] = c.velocity[1] = c.velocity[2] = 0.25f;
    StandAt(0.0f, 3.0f);
    Character_SetZoneSpeed(&c, 1, 1);
    EXPECT_EQ(c.velocity[2], 0.25f);
}

} // namespace
