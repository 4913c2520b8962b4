// The action grunt through the game sound table onto the real sound player:
// which sample a character's grunt starts, by its type's sound set, kind and
// voice, and that only players are heard.
#include "game/characters/CharacterSounds.h"

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoGrappleHang.h"
#include "game/gizmos/GrappleCharacter.h"
#include "game/support/GameSfx.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include <memory>

namespace {

class CharacterSoundsTest : public ry::test::SoundPlayerTest {
protected:
    void SetUp() override
    {
        SoundPlayerTest::SetUp();
        savedSystem_ = gSoundSystem;
        gSoundSystem = sound_.get();
        savedList_ = gCharList;
        savedCount_ = gCharListCount;
        entry_.params = &params_;
        gCharList = &entry_;
        gCharListCount = 1;
        GameSfx_InitTable();
        gGameSfx.samples[kGameSfxBeastGrunt] = int16_t(Index("hit"));
        gGameSfx.samples[kGameSfxGirlGrunt] = int16_t(Index("far"));
        gGameSfx.samples[kGameSfxBoyGrunt] = int16_t(Index("flat"));
        for (uint16_t& s : sounds_)
            s = 0xFFFF;
        sounds_[kCharSoundGrunt] = uint16_t(Index("wobble"));
        c_ = std::make_unique<CharacterInstance>();
        c_->typeId = 0;
        c_->playerIndex = 1;
        c_->stateFlags |= kCharPlayerControlled;
    }
    void TearDown() override
    {
        c_.reset();
        GameSfx_InitTable();
        gCharList = savedList_;
        gCharListCount = savedCount_;
        gSoundSystem = savedSystem_;
        SoundPlayerTest::TearDown();
    }
    // Game sounds play on one shared handle: a live voice there is only
    // refreshed, so each check starts with none.
    void StopAll()
    {
        for (SfxVoiceSlot& slot : sound_->voices)
            if (slot.object)
                manager_->DestroyObject(slot.object, 0, 0, nullptr);
    }
    // The samples that have a voice now.
    std::vector<int32_t> Started() const
    {
        std::vector<int32_t> out;
        for (const SfxVoiceSlot& slot : sound_->voices)
            if (slot.object)
                out.push_back(slot.object->sampleAsked);
        return out;
    }

    CharListEntry entry_;
    CharacterParams params_;
    uint16_t sounds_[24];
    std::unique_ptr<CharacterInstance> c_;

private:
    SoundInterface* savedSystem_ = nullptr;
    CharListEntry* savedList_ = nullptr;
    int32_t savedCount_ = 0;
};

TEST_F(CharacterSoundsTest, TheGruntIsTheTypesOwnForItsVoiceElseTheKindsOrTheVoicesDefault)
{
    struct Case {
        const char* what;
        bool ownSet;
        bool setIsGirl;
        bool girl;
        uint32_t kind;
        const char* heard; // null: nothing
    };
    const Case cases[] = {
        {"own entry, boy set, boy", true, false, false, 0, "wobble"},
        {"own entry, girl set, girl", true, true, true, 0, "wobble"},
        {"girl set, boy voice: the default", true, true, false, 0, "flat"},
        {"no sound set, girl", false, false, true, 0, "far"},
        {"no sound set, boy", false, false, false, 0, "flat"},
        {"beast", false, false, false, 1u << 30, "hit"},
        {"beast with its own voice", true, false, false, 1u << 30, "wobble"},
        {"mechanical", false, false, false, 1u << 4, nullptr},
        {"vehicle", false, false, true, 1u << 13, nullptr},
        {"bit 26 kind", false, false, false, 1u << 26, nullptr},
    };
    for (const Case& k : cases) {
        StopAll();
        params_.sounds = k.ownSet ? sounds_ : nullptr;
        params_.traits = k.setIsGirl ? kTypeGirl : 0u;
        entry_.kindFlags = k.kind;
        c_->sched = k.girl ? kCharFemaleVoice : 0u;
        Character_PlayActionSfx(c_.get());
        const std::vector<int32_t> started = Started();
        if (!k.heard) {
            EXPECT_TRUE(started.empty()) << k.what;
            continue;
        }
        ASSERT_EQ(started.size(), 1u) << k.what;
        EXPECT_EQ(started[0], Index(k.heard)) << k.what;
    }
}

CharacterInstance* gHurtHooked = nullptr;

TEST_F(CharacterSoundsTest, AGirlWhoseTypeHasABoysHurtCryGetsTheGirlsDefault)
{
    gGameSfx.samples[kGameSfxBeastHurt] = int16_t(Index("hit"));
    gGameSfx.samples[kGameSfxGirlHurt] = int16_t(Index("far"));
    gGameSfx.samples[kGameSfxBoyHurt] = int16_t(Index("flat"));
    sounds_[kCharSoundHurt] = uint16_t(Index("wobble"));
    params_.sounds = sounds_;
    params_.traits = 0; // a boy's sound set
    gCharacterHurtSfxHook = [](CharacterInstance* c) { gHurtHooked = c; };
    struct Case {
        bool girl;
        uint32_t kind;
        const char* heard;
    };
    const Case cases[] = {{true, 0, "far"}, {false, 0, "wobble"}, {true, 1u << 30, "hit"}, {true, 1u << 13, nullptr}};
    for (const Case& k : cases) {
        StopAll();
        gHurtHooked = nullptr;
        entry_.kindFlags = k.kind;
        c_->sched = k.girl ? kCharFemaleVoice : 0u;
        Character_PlayHurtSfx(c_.get());
        EXPECT_EQ(gHurtHooked, c_.get());
        const std::vector<int32_t> started = Started();
        if (!k.heard) {
            EXPECT_TRUE(started.empty()) << k.kind;
            continue;
        }
        ASSERT_EQ(started.size(), 1u) << k.kind;
        EXPECT_EQ(started[0], Index(k.heard)) << k.girl << " " << k.kind;
    }
    // A computer-driven character gives no cry, but the hook still hears of it.
    StopAll();
    c_->stateFlags &= ~kCharPlayerControlled;
    Character_PlayHurtSfx(c_.get());
    EXPECT_TRUE(Started().empty());
    EXPECT_EQ(gHurtHooked, c_.get());
    gCharacterHurtSfxHook = nullptr;
}

TEST_F(CharacterSoundsTest, AGreetingIsTheTypesOwnOrTheVoicesByRequest)
{
    gGameSfx.samples[kGameSfxGirlGreet] = int16_t(Index("far"));
    gGameSfx.samples[kGameSfxBoyGreet] = int16_t(Index("flat"));
    params_.sounds = sounds_;
    params_.traits = 0;
    EXPECT_EQ(Character_PlayGreetSfx(c_.get()), 0); // no entry 4
    sounds_[kCharSoundGreet] = uint16_t(Index("wobble"));
    EXPECT_EQ(Character_PlayGreetSfx(c_.get()), 1);
    EXPECT_EQ(Started(), std::vector<int32_t>{Index("wobble")});
    c_->sched = kCharFemaleVoice; // the boy's entry is not hers
    EXPECT_EQ(Character_PlayGreetSfx(c_.get()), 0);
    StopAll();
    Character_PlayGreetByVoice(c_.get());
    EXPECT_EQ(Started(), std::vector<int32_t>{Index("far")});
    Character_PlayGreetByVoice(nullptr);
    EXPECT_EQ(Character_PlayGreetSfx(nullptr), 0);
}

TEST_F(CharacterSoundsTest, OnlyPlayersAreHeardAndThePlayerBitIsTheirIndex)
{
    EXPECT_EQ(Character_PlayerBit(c_.get()), 2u);
    EXPECT_EQ(Character_PlayerBit(nullptr), 0u);
    Character_PlayActionSfx(nullptr);
    c_->stateFlags &= ~kCharPlayerControlled;
    EXPECT_EQ(Character_PlayerBit(c_.get()), 0u);
    Character_PlayActionSfx(c_.get());
    EXPECT_TRUE(Started().empty());
}

TEST_F(CharacterSoundsTest, AGrappleHangerGruntsAndPlaysItsGameSoundsThroughTheInstalledHooks)
{
    const GrappleHangServices savedHang = gGrappleHang;
    const GizmoGrappleHooks savedHooks = gGizmoGrapple;
    gGrappleHang = GrappleHangServices{};
    GrappleCharacter_InstallHooks();
    ASSERT_NE(gGrappleHang.actionSfx, nullptr);
    ASSERT_NE(gGrappleHang.sound, nullptr);
    GrappleHanger h;
    h.owner = c_.get();
    gGrappleHang.actionSfx(&h);
    ASSERT_EQ(Started().size(), 1u);
    EXPECT_EQ(Started()[0], Index("flat"));
    StopAll();
    gGameSfx.samples[95] = int16_t(Index("twelve"));
    gGrappleHang.sound(&h, 95, c_->centre);
    ASSERT_EQ(Started().size(), 1u);
    EXPECT_EQ(Started()[0], Index("twelve"));
    gGrappleHang = savedHang;
    gGizmoGrapple = savedHooks;
}

} // namespace
