// The action grunt through the game sound table onto the real sound player:
// which sample a character's grunt starts, by its type's sound set, kind and
// voice, and that only players are heard.
#include "game/characters/CharacterSounds.h"

#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterHits.h"

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoGrappleHang.h"
#include "game/gizmos/GrappleCharacter.h"
#include "game/levels/GameWorld.h"
#include "game/characters/GroundContact.h"
#include "game/levels/LevelTable.h"
#include "game/levels/Terrain.h"
#include "game/app/GameHooks.h"
#include "game/basics/GameMaths.h"
#include "game/sound/GameSfx.h"
#include "game/spells/SpellChoice.h"
#include "gameapi/charsys/CharInstTestSupport_test.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// Puts one player character of type 0 in front of the real sound player. The character list, the
// sound system and the current world are globals, so they are swapped for the fixture's own and
// put back afterwards. Tests change params_, entry_, sounds_ and c_ directly, play something, and
// read which samples hold a voice.
class CharacterSoundsTest : public ry::test::SoundPlayerTest {
protected:
    void SetUp() override
    {
        // The base goes first: the next lines read the sound player it provides.
        SoundPlayerTest::SetUp();
        savedSystem_ = gSoundSystem;
        gSoundSystem = sound_.get();
        savedList_ = gCharList;
        savedCount_ = gCharListCount;
        // The list entry points at the fixture's params_, so a later write to params_ reaches the
        // lookups without setting up again.
        entry_.params = &params_;
        gCharList = &entry_;
        gCharListCount = 1;
        GameSfx_InitTable();
        // Each default gets a different sample name, so a test can tell by the sample which branch
        // was taken.
        gGameSfx.samples[kGameSfxBeastGrunt] = int16_t(Index("hit"));
        gGameSfx.samples[kGameSfxGirlGrunt] = int16_t(Index("far"));
        gGameSfx.samples[kGameSfxBoyGrunt] = int16_t(Index("flat"));
        // The array has no initial values, and a 0 would name a real sample, so each entry starts
        // as the empty marker.
        for (uint16_t& s : sounds_)
            s = 0xFFFF;
        // The own grunt is filled in, but it counts once a test points params_.sounds at this
        // array.
        sounds_[kCharSoundGrunt] = uint16_t(Index("wobble"));
        c_ = std::make_unique<CharacterInstance>();
        c_->typeId = 0;
        // Index 1, not 0, so that the player bit (2) can't be confused with the index or with a
        // plain true.
        c_->playerIndex = 1;
        c_->stateFlags |= kCharPlayerControlled;
        // The level the sounds read: not metal, no samples of its own.
        savedWorld_ = gCurrentWorld;
        world_ = std::make_unique<WorldInfo>();
        world_->level = &level_;
        gCurrentWorld = world_.get();
    }
    void TearDown() override
    {
        // The global must let go of the fixture's world before that world is freed.
        gCurrentWorld = savedWorld_;
        world_.reset();
        c_.reset();
        // The sample table is global as well; setting it up afresh drops the samples this test
        // wrote.
        GameSfx_InitTable();
        gCharList = savedList_;
        gCharListCount = savedCount_;
        gSoundSystem = savedSystem_;
        SoundPlayerTest::TearDown();
    }
    // Each check starts with no voice playing.
    void StopAll()
    {
        // Voices left from an earlier case would show up in Started and spoil the next one, so
        // tables of cases call this first.
        for (SfxVoiceSlot& slot : sound_->voices)
            if (slot.object)
                manager_->DestroyObject(slot.object, 0, 0, nullptr);
    }
    // The samples that have a voice now.
    std::vector<int32_t> Started() const
    {
        // The list has one item per live voice. Comparing it with a one-item list therefore checks
        // both that the right sample started and that nothing else did.
        std::vector<int32_t> out;
        for (const SfxVoiceSlot& slot : sound_->voices)
            if (slot.object)
                out.push_back(slot.object->sampleAsked);
        return out;
    }

    CharListEntry entry_;
    CharacterParams params_;
    // 24 entries reach the highest index used here, kCharSoundImpact at 23.
    uint16_t sounds_[24];
    std::unique_ptr<CharacterInstance> c_;
    LevelRecord level_;
    // The level's metal flag and its own footstep and landing samples.
    void SetLevel(uint8_t metal, uint16_t footstep, uint16_t landing)
    {
        // This writes the whole flags word, so a call with metal 0 also clears a metal flag left
        // by the case before.
        level_.flags = metal ? kLevelMetal : 0;
        level_.footstepSound = footstep;
        level_.landSound = landing;
    }

private:
    WorldInfo* savedWorld_ = nullptr;
    std::unique_ptr<WorldInfo> world_;
    SoundInterface* savedSystem_ = nullptr;
    CharListEntry* savedList_ = nullptr;
    int32_t savedCount_ = 0;
};

// Goes through the order of PlayVoiceCry: own entry with a matching voice, then beast, voiceless
// kinds, and girl or boy.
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
    // The third row is the telling one: the entry is filled, but a girl's set doesn't speak for a
    // boy, so he gets the default "flat". The beast rows show that a matching own entry beats the
    // kind.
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
        // A null set is the other way to have no sample, beside an entry holding the empty marker.
        params_.sounds = k.ownSet ? sounds_ : nullptr;
        params_.traits = k.setIsGirl ? kTypeGirl : 0u;
        entry_.kindFlags = k.kind;
        c_->sched = k.girl ? kCharFemaleVoice : 0u;
        Character_PlayActionSfx(c_.get());
        const std::vector<int32_t> started = Started();
        // A silent case must start no voice at all, so it ends here, before the sample is
        // compared.
        if (!k.heard) {
            EXPECT_TRUE(started.empty()) << k.what;
            continue;
        }
        ASSERT_EQ(started.size(), 1u) << k.what;
        EXPECT_EQ(started[0], Index(k.heard)) << k.what;
    }
}

// The hook is a plain function pointer, so its lambda can't capture; what it saw has to go through
// a global.
CharacterInstance* gHurtHooked = nullptr;

// The boy's set holds "wobble", which a girl must not get: she takes "far", or "hit" when her type
// is a beast.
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
        // Cleared for each case, or a pointer left by the previous one would hide a hook that
        // didn't run.
        gHurtHooked = nullptr;
        entry_.kindFlags = k.kind;
        c_->sched = k.girl ? kCharFemaleVoice : 0u;
        Character_PlayHurtSfx(c_.get());
        // Expected in the silent vehicle case too, because the hook doesn't depend on a cry having
        // played.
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
    // The hook outlives the test, so it is taken off before other tests hurt a character.
    gCharacterHurtSfxHook = nullptr;
}

TEST_F(CharacterSoundsTest, AGreetingIsTheTypesOwnOrTheVoicesByRequest)
{
    gGameSfx.samples[kGameSfxGirlGreet] = int16_t(Index("far"));
    gGameSfx.samples[kGameSfxBoyGreet] = int16_t(Index("flat"));
    params_.sounds = sounds_;
    params_.traits = 0;
    // The set is in place but its greeting entry is still empty, and this call has no default to
    // turn to.
    EXPECT_EQ(Character_PlayGreetSfx(c_.get()), 0); // no entry 4
    sounds_[kCharSoundGreet] = uint16_t(Index("wobble"));
    EXPECT_EQ(Character_PlayGreetSfx(c_.get()), 1);
    EXPECT_EQ(Started(), std::vector<int32_t>{Index("wobble")});
    c_->sched = kCharFemaleVoice; // the boy's entry is not hers
    // The refused greeting returns 0; the boy's earlier one may still hold its voice, hence the
    // StopAll that follows.
    EXPECT_EQ(Character_PlayGreetSfx(c_.get()), 0);
    StopAll();
    // The request by voice reads no set, so the girl gets "far" although the set holds a greeting.
    Character_PlayGreetByVoice(c_.get());
    EXPECT_EQ(Started(), std::vector<int32_t>{Index("far")});
    // Both greeting calls must take null, one quietly and the other with 0.
    Character_PlayGreetByVoice(nullptr);
    EXPECT_EQ(Character_PlayGreetSfx(nullptr), 0);
}

TEST_F(CharacterSoundsTest, OnlyPlayersAreHeardAndThePlayerBitIsTheirIndex)
{
    // Index 1 gives 1 << 1 = 2.
    EXPECT_EQ(Character_PlayerBit(c_.get()), 2u);
    EXPECT_EQ(Character_PlayerBit(nullptr), 0u);
    Character_PlayActionSfx(nullptr);
    c_->stateFlags &= ~kCharPlayerControlled;
    // The index is still 1 here; the bit goes away because the player-controlled flag does.
    EXPECT_EQ(Character_PlayerBit(c_.get()), 0u);
    Character_PlayActionSfx(c_.get());
    EXPECT_TRUE(Started().empty());
}

TEST_F(CharacterSoundsTest, AGrappleHangerGruntsAndPlaysItsGameSounds)
{
    // The hanger reaches the character sounds through hooks, so they must be installed before the
    // calls below.
    GrappleCharacter_InstallHooks();
    GrappleHanger h;
    h.owner = c_.get();
    GrappleHang_ActionSfx(&h);
    ASSERT_EQ(Started().size(), 1u);
    // No sound set was attached in this test, so the grunt is the boy's default and not "wobble".
    EXPECT_EQ(Started()[0], Index("flat"));
    StopAll();
    // This sound is asked for by its game id, so it needs a sample in the table before the call.
    gGameSfx.samples[95] = int16_t(Index("twelve"));
    GrappleHang_Sound(&h, 95, c_->centre);
    ASSERT_EQ(Started().size(), 1u);
    EXPECT_EQ(Started()[0], Index("twelve"));
}

} // namespace

namespace {

// Each case's expected game id plays "hit"; every other id of the list "flat".
void MarkExpected(std::initializer_list<int32_t> ids, int32_t expected, int32_t hit, int32_t flat)
{
    // The other ids get "flat" instead of staying empty, so a wrong choice is heard as the wrong
    // sample and not mistaken for silence. With an expected value outside the list, all of them
    // play "flat".
    for (int32_t id : ids)
        gGameSfx.samples[id] = int16_t(id == expected ? hit : flat);
}

CharacterInstance* gDeathHooked = nullptr;

} // namespace

TEST_F(CharacterSoundsTest, TheDeathCryIsTheTypesOwnForItsVoiceElseChosenByKind)
{
    // These are all the ids DeathDefault can return, so a wrong branch lands on a marked one.
    const std::initializer_list<int32_t> ids = {39, 40, 41, 42, 43, 44, 45, 46};
    sounds_[kCharSoundDeath] = uint16_t(Index("wobble"));
    gCharacterDeathSfxHook = [](CharacterInstance* c) { gDeathHooked = c; };
    struct Case {
        const char* what;
        bool ownSet;
        bool girl;
        uint32_t kind;
        uint32_t traits;
        int32_t id; // -1: the own entry
    };
    // The vehicle rows split one kind by trait: flying 40, water 41, neither 39. The row with the
    // trait but no kind bit also gives 39, through the separate trait test.
    const Case cases[] = {
        {"own entry, boy", true, false, 0, 0, -1},
        {"a boy's entry, girl", true, true, 0, 0, 45},
        {"flying vehicle", false, false, 1u << 13, kTypeFlyingVehicle, 40},
        {"floating vehicle", false, false, 1u << 13, kTypeWaterVehicle, 41},
        {"other vehicle", false, false, 1u << 13, 0, 39},
        {"game data's vehicle bit", false, false, 0, kTypeVehicle, 39},
        {"bit 26 kind", false, false, 1u << 26, 0, 42},
        {"mechanical", false, false, 1u << 4, 0, 43},
        {"beast", false, false, 1u << 30, 0, 44},
        {"boy", false, false, 0, 0, 46},
    };
    for (const Case& k : cases) {
        StopAll();
        // Reset so that each case has to reach the hook by itself.
        gDeathHooked = nullptr;
        MarkExpected(ids, k.id, Index("hit"), Index("flat"));
        params_.sounds = k.ownSet ? sounds_ : nullptr;
        params_.traits = k.traits;
        entry_.kindFlags = k.kind;
        c_->sched = k.girl ? kCharFemaleVoice : 0u;
        Character_PlayDeathSfx(c_.get());
        // An id of -1 stands for the own entry and expects "wobble"; the other rows expect the
        // marked "hit".
        EXPECT_EQ(Started(), std::vector<int32_t>{Index(k.id < 0 ? "wobble" : "hit")}) << k.what;
        EXPECT_EQ(gDeathHooked, c_.get()) << k.what;
    }
    // Computer-driven characters die silently; the hook still hears of it.
    StopAll();
    c_->stateFlags &= ~kCharPlayerControlled;
    Character_PlayDeathSfx(c_.get());
    // The death sound is gated on player control, unlike jumps and steps, which others make at
    // half volume.
    EXPECT_TRUE(Started().empty());
    EXPECT_EQ(gDeathHooked, c_.get());
    gCharacterDeathSfxHook = nullptr;
    // Null must return before anything reads the character or calls a hook.
    Character_PlayDeathSfx(nullptr);
}

// Jumps use SetSample, so no voice has to match; without an entry the leaper and hopper bits
// choose the default.
TEST_F(CharacterSoundsTest, JumpsAreTheSetsEntryElseTheKindsDefaultAndOthersAreHeardAtHalfVolume)
{
    const std::initializer_list<int32_t> ids = {0, 1, 2, 3, 4, 5, 6};
    struct Case {
        const char* what;
        bool ownSet;
        uint32_t kind;
        int32_t jumpKind;
        int32_t id; // -1: the own entry, -2: nothing
    };
    // The first row carries the leaper bit as well, which shows the own entry winning over it. The
    // bit 6 row passes jump kind 3 and still gets 1, because a leaper ignores the kind. Hopper
    // kinds 2, 3 and 4 give 6, 4 and 5, which is not numeric order.
    const Case cases[] = {
        {"own entry", true, 1u << 6, 0, -1},
        {"bit 6 kind", false, 1u << 6, 3, 1},
        {"bit 3 kind 0", false, 1u << 3, 0, 2},
        {"bit 3 kind 1", false, 1u << 3, 1, 3},
        {"bit 3 kind 2", false, 1u << 3, 2, 6},
        {"bit 3 kind 3", false, 1u << 3, 3, 4},
        {"bit 3 kind 4", false, 1u << 3, 4, 5},
        {"bit 3 kind 5", false, 1u << 3, 5, -2},
        {"plain", false, 0, 2, 0},
    };
    sounds_[kCharSoundJump] = uint16_t(Index("wobble"));
    for (const Case& k : cases) {
        StopAll();
        // For -2 no id matches, so all defaults are "flat" and any of them playing would fail the
        // empty check.
        MarkExpected(ids, k.id, Index("hit"), Index("flat"));
        params_.sounds = k.ownSet ? sounds_ : nullptr;
        entry_.kindFlags = k.kind;
        Character_PlayJumpSfx(c_.get(), k.jumpKind);
        if (k.id == -2) {
            EXPECT_TRUE(Started().empty()) << k.what;
        } else {
            EXPECT_EQ(Started(), std::vector<int32_t>{Index(k.id < 0 ? "wobble" : "hit")}) << k.what;
        }
    }
    // A computer-driven character's jump is heard, at half volume.
    StopAll();
    params_.sounds = nullptr;
    entry_.kindFlags = 0;
    MarkExpected(ids, 0, Index("hit"), Index("flat"));
    // The player index stays 1; losing the control flag is enough to move the jump to the
    // half-volume branch.
    c_->stateFlags &= ~kCharPlayerControlled;
    Character_PlayJumpSfx(c_.get(), 0);
    ASSERT_EQ(Started(), std::vector<int32_t>{Index("hit")});
    for (const SfxVoiceSlot& slot : sound_->voices) {
        // Unused slots have no object to read a volume from.
        if (slot.object) {
            EXPECT_FLOAT_EQ(slot.object->volumeFactor, 0.5f);
        }
    }
}

// Kinds 1 to 4 each end in their own branch; the other kinds except -1 share the plain landing,
// with its longer search.
TEST_F(CharacterSoundsTest, LandingsByKindFromTheSetTheSurfaceTheLevelOrTheDefaults)
{
    const std::initializer_list<int32_t> ids = {7, 8, 9, 10, 11, 13, 14};
    // The terrain table is global and row 3 is rewritten for each case, so the row is saved here
    // and put back at the end.
    const TerrainEntry savedTerrain = gTerrain[3];
    gTerrain[3].landSound = 0xFFFF;
    struct Case {
        const char* what;
        bool ownSet;
        uint32_t kind;
        int32_t landing;
        uint8_t surface;
        uint16_t surfaceSound, levelSound;
        uint8_t metal, water;
        const char* heard; // a sample name, "id" for the expected game id, null nothing
        int32_t id;
    };
    const uint16_t far = uint16_t(Index("far")), loop = uint16_t(Index("loop"));
    // The plain rows remove one source at a time: with entry 17, "wobble" wins over surface and
    // level; without it the surface's "far" wins; surface 40 has no row, so the level's "loop" is
    // next; with none of them, game sound 7 plays. The mechanical and metal rows keep the set
    // attached and still play ids 9, 10 and 8, as those are settled before the set is read.
    const Case cases[] = {
        {"kind -1", true, 0, -1, 3, 0xFFFF, 0xFFFF, 0, 0, nullptr, -1},
        {"kind 2 with entry 19", true, 0, 2, 3, 0xFFFF, 0xFFFF, 0, 0, "twelve", -1},
        {"kind 2 without entry 19", false, 0, 2, 3, 0xFFFF, 0xFFFF, 0, 0, nullptr, -1},
        {"kind 1 with entry 18", true, 0, 1, 3, 0xFFFF, 0xFFFF, 0, 0, "loop", -1},
        {"kind 1, bit 3 kind", false, 1u << 3, 1, 3, 0xFFFF, 0xFFFF, 0, 0, "id", 11},
        {"kind 1, plain", false, 0, 1, 3, 0xFFFF, 0xFFFF, 0, 0, nullptr, -1},
        {"kind 3", true, 0, 3, 3, 0xFFFF, 0xFFFF, 0, 0, "id", 13},
        {"kind 4 with entry 20", true, 0, 4, 3, 0xFFFF, 0xFFFF, 0, 0, "far", -1},
        {"kind 4 without", false, 0, 4, 3, 0xFFFF, 0xFFFF, 0, 0, "id", 14},
        {"kind 0 in water", true, 0, 0, 3, 0xFFFF, 0xFFFF, 0, 1, nullptr, -1},
        {"kind 0 mechanical", true, 1u << 4, 0, 3, 0xFFFF, 0xFFFF, 0, 0, "id", 9},
        {"kind 0 mechanical, metal", true, 1u << 4, 0, 3, 0xFFFF, 0xFFFF, 1, 0, "id", 10},
        {"kind 0 metal", true, 0, 0, 3, 0xFFFF, 0xFFFF, 1, 0, "id", 8},
        {"kind 0 entry 17", true, 0, 0, 3, far, loop, 0, 0, "wobble", -1},
        {"kind 0 the surface's", false, 0, 0, 3, far, loop, 0, 0, "far", -1},
        {"kind 0 no surface: the level's", false, 0, 0, 40, far, loop, 0, 0, "loop", -1},
        {"kind 0 nothing set", false, 0, 0, 3, 0xFFFF, 0xFFFF, 0, 0, "id", 7},
        {"kind 9 as kind 0", false, 0, 9, 3, 0xFFFF, 0xFFFF, 0, 0, "id", 7},
    };
    // Each landing kind has its own sample, so mixing up two entries would show.
    sounds_[kCharSoundLanding] = uint16_t(Index("wobble"));
    sounds_[kCharSoundLanding1] = uint16_t(Index("loop"));
    sounds_[kCharSoundLanding2] = uint16_t(Index("twelve"));
    sounds_[kCharSoundLanding4] = uint16_t(Index("far"));
    for (const Case& k : cases) {
        StopAll();
        MarkExpected(ids, k.id, Index("hit"), Index("flat"));
        params_.sounds = k.ownSet ? sounds_ : nullptr;
        entry_.kindFlags = k.kind;
        // Surface, water, row 3 and the level are written for each case, so no state carries over
        // from the row before.
        c_->surface = k.surface;
        c_->waterSurface = k.water;
        gTerrain[3].landSound = k.surfaceSound;
        SetLevel(k.metal, 0xFFFF, k.levelSound);
        Character_PlayLandingSfx(c_.get(), k.landing);
        if (!k.heard) {
            EXPECT_TRUE(Started().empty()) << k.what;
        } else {
            // "id" in the table stands for the game sound marked by MarkExpected, which plays
            // "hit"; other words are the sample names themselves.
            EXPECT_EQ(Started(), std::vector<int32_t>{Index(std::string(k.heard) == "id" ? "hit" : k.heard)})
                << k.what;
        }
    }
    gTerrain[3] = savedTerrain;
}

TEST_F(CharacterSoundsTest, IdleChatterWaitsOutItsCooldownAndSkipsARepeatWithAPause)
{
    const IdleChatter saved = gIdleChatter;
    const float savedFrame = Game_FrameTime;
    Game_FrameTime = 0.5f; // two a second: a chance every frame
    gIdleChatter = IdleChatter{};
    // Chatter needs a character that isn't acting, which is an action id below 0.
    c_->typeBlock.action.id = -1;
    const int32_t hit = Index("hit");

    // A pause is passed, but lastSample is still -1, so this is no repeat: the sound plays and the
    // wait is drawn from 3 to 5 seconds.
    Character_PlayIdleSfx(c_.get(), hit, 2.0f);
    EXPECT_EQ(Started(), std::vector<int32_t>{hit});
    EXPECT_GE(gIdleChatter.cooldown, 3.0f);
    EXPECT_LE(gIdleChatter.cooldown, 5.0f);
    EXPECT_EQ(gIdleChatter.lastSample, hit);

    StopAll();
    // A different sample with no pause would be free to play, so the silence here comes from the
    // cooldown alone.
    Character_PlayIdleSfx(c_.get(), Index("far"), 0.0f);
    EXPECT_TRUE(Started().empty()) << "within the cooldown";
    // Steps of 0.5 end this within ten rounds, since the drawn wait is at most 5.
    while (gIdleChatter.cooldown > 0.0f)
        IdleChatter_Update(0.5f);

    // The same sample again with a pause: skipped, the pause becomes the cooldown.
    Character_PlayIdleSfx(c_.get(), hit, 2.0f);
    EXPECT_TRUE(Started().empty());
    EXPECT_FLOAT_EQ(gIdleChatter.cooldown, 2.0f);
    // With the last sample forgotten, the next try is no longer a repeat and can play.
    EXPECT_EQ(gIdleChatter.lastSample, -1);

    // A character acting, or with its chatter blocked, says nothing.
    gIdleChatter.cooldown = 0.0f;
    // The cooldown is 0 and the pause 0 from here on, so the action id, and then the block, is the
    // one thing that can silence the call.
    c_->typeBlock.action.id = 4;
    Character_PlayIdleSfx(c_.get(), hit, 0.0f);
    EXPECT_TRUE(Started().empty());
    c_->typeBlock.action.id = -1;
    c_->chatterBlock = 1;
    Character_PlayIdleSfx(c_.get(), hit, 0.0f);
    EXPECT_TRUE(Started().empty());
    c_->chatterBlock = 0;
    // With both obstacles gone the same call plays, which shows that the silence above came from
    // them.
    Character_PlayIdleSfx(c_.get(), hit, 0.0f);
    EXPECT_EQ(Started(), std::vector<int32_t>{hit});

    // Chatter state and frame time are global, so later tests get back what was there.
    gIdleChatter = saved;
    Game_FrameTime = savedFrame;
}

namespace {

// Walks down ChooseFootstep: each row sets up sources that should lose beside the one that should
// win.
TEST_F(CharacterSoundsTest, FootstepsTakeTheFirstMatchOfClimbSwimMudOwnStepWaterKindSurfaceAndLevel)
{
    const std::initializer_list<int32_t> ids = {15, 16, 17, 18, 19, 21, 25, 26, 27, 28};
    const TerrainEntry savedTerrain = gTerrain[3];
    struct Case {
        const char* what;
        int16_t action;
        uint8_t subState, swimState;
        bool ownSet;
        uint8_t water;
        uint32_t kind;
        uint8_t metal, surface;
        uint16_t surfaceSound, levelSound;
        const char* heard; // a sample name, "id" for the expected game id
        int32_t id;
    };
    const uint16_t far = uint16_t(Index("far")), loop = uint16_t(Index("loop"));
    // The swimming row stands in water with an own step ready and still gives 28. The own step
    // then beats water, a mechanical type and a metal level together. The beast row is on a metal
    // level and keeps 21, not 16, because the kind is looked at first.
    const Case cases[] = {
        {"climbing", 87, 0, 0, true, 0, 0, 0, 3, far, loop, "id", 27},
        {"climbing, the other action", 66, 0, 0, true, 0, 0, 0, 3, far, loop, "id", 27},
        {"climbing in phase 5", 87, 5, 0, true, 0, 0, 0, 3, far, loop, "id", 25},
        {"swimming", 72, 0, 0, true, 1, 0, 0, 3, far, loop, "id", 28},
        {"in mud", -1, 0, 6, true, 0, 0, 0, 3, far, loop, "id", 26},
        {"its own step", -1, 0, 0, true, 1, 1u << 4, 1, 3, far, loop, "wobble", -1},
        {"in water", -1, 0, 0, false, 1, 0, 0, 3, far, loop, "id", 19},
        {"mechanical", -1, 0, 0, false, 0, 1u << 4, 0, 3, far, loop, "id", 17},
        {"mechanical, metal level", -1, 0, 0, false, 0, 1u << 4, 1, 3, far, loop, "id", 18},
        {"beast", -1, 0, 0, false, 0, 1u << 30, 1, 3, far, loop, "id", 21},
        {"metal level", -1, 0, 0, false, 0, 0, 1, 3, far, loop, "id", 16},
        {"the surface's", -1, 0, 0, false, 0, 0, 0, 3, far, loop, "far", -1},
        {"no surface: the level's", -1, 0, 0, false, 0, 0, 0, 40, far, loop, "loop", -1},
        {"nothing set", -1, 0, 0, false, 0, 0, 0, 3, 0xFFFF, 0xFFFF, "id", 15},
    };
    sounds_[kCharSoundFootstep] = uint16_t(Index("wobble"));
    for (const Case& k : cases) {
        StopAll();
        MarkExpected(ids, k.id, Index("hit"), Index("flat"));
        params_.sounds = k.ownSet ? sounds_ : nullptr;
        entry_.kindFlags = k.kind;
        c_->typeBlock.action.id = k.action;
        // Phase 5 turns the climb sound from 27 into 25. No control is attached in this test, so
        // the pad rumble is skipped.
        c_->typeBlock.action.subState = k.subState;
        c_->swimState = k.swimState;
        c_->waterSurface = k.water;
        c_->surface = k.surface;
        // Footsteps read a different terrain field from landings, so the level's landing sample is
        // left empty below.
        gTerrain[3].footstepSound = k.surfaceSound;
        SetLevel(k.metal, k.levelSound, 0xFFFF);
        Character_PlayFootstepSfx(c_.get());
        EXPECT_EQ(Started(), std::vector<int32_t>{Index(std::string(k.heard) == "id" ? "hit" : k.heard)}) << k.what;
    }
    // Mud without a sample of its own goes on down the list.
    StopAll();
    MarkExpected(ids, 15, Index("hit"), Index("flat"));
    // A table entry of -1 makes the mud lookup fail, so the step goes on as if there were no mud.
    gGameSfx.samples[26] = -1;
    c_->typeBlock.action.id = -1;
    c_->swimState = kCharSwimStateMud;
    params_.sounds = nullptr;
    entry_.kindFlags = 0;
    c_->waterSurface = 0;
    // Surface 40 has no row and the level has no samples, which leaves the plain step 15 as the
    // last choice.
    c_->surface = 40;
    SetLevel(0, 0xFFFF, 0xFFFF);
    Character_PlayFootstepSfx(c_.get());
    EXPECT_EQ(Started(), std::vector<int32_t>{Index("hit")});
    // An animation's foot-step event steps only with its footstep bit.
    StopAll();
    // The character still stands as set up above, so the footstep event is expected to give the
    // same plain step, while a jolt event gives none.
    GameHook_AnimEvent(-1, c_.get(), kAnimEventJolt);
    EXPECT_TRUE(Started().empty());
    GameHook_AnimEvent(-1, c_.get(), kAnimEventFootstep);
    EXPECT_EQ(Started(), std::vector<int32_t>{Index("hit")});

    gTerrain[3] = savedTerrain;
}

// Tries the sources of Character_PlayAttackSfx from override to plain swing, then swings twice on
// one voice.
TEST_F(CharacterSoundsTest, TheAttackSwingIsTheOverrideTheSpinTheOwnSwingOrThePlainOneOnOneVoice)
{
    // The animation it plays now: its entry's lowest cycle-count bit is the spin flag.
    charsys::test::CharWorld anims;
    CharAnimEntry* playing = anims.Add({.action = 1});
    // The spin test reads the running animation's flags, which takes a record, a definition, a
    // current animation and an entry that can be found; these lines supply all four.
    playing->loaded = 1;
    CharRecord record;
    record.definition = &anims.definition;
    c_->record = &record;
    c_->animation.current = 1;
    gGameSfx.samples[116] = int16_t(Index("twelve"));
    gGameSfx.samples[112] = int16_t(Index("flat"));
    sounds_[kCharSoundAttack] = uint16_t(Index("wobble"));
    struct Case {
        const char* what;
        int32_t override;
        int16_t action;
        uint32_t flags;
        bool ownSet;
        const char* heard;
    };
    const int32_t loop = Index("loop");
    // The spin sound takes both halves of its test: action 37 without the flag and the flag under
    // action 36 each fall back to the own swing, "wobble". The first row has everything set and
    // still plays the override.
    const Case cases[] = {
        {"its own override", loop, 37, kAnimFlagSpin, true, "loop"},
        {"the spin attack", -1, 37, kAnimFlagSpin, true, "twelve"},
        {"action 37 without the spin flag", -1, 37, 0, true, "wobble"},
        {"the spin flag in another action", -1, 36, kAnimFlagSpin, true, "wobble"},
        {"the plain swing", -1, -1, 0, false, "flat"},
    };
    for (const Case& k : cases) {
        StopAll();
        // The handle of the stopped voice is cleared so that each case starts a voice of its own.
        c_->attackVoice = 0;
        c_->attackSoundOverride = k.override;
        c_->typeBlock.action.id = k.action;
        playing->cycleCount = k.flags == kAnimFlagSpin ? 1 : 0;
        params_.sounds = k.ownSet ? sounds_ : nullptr;
        Character_PlayAttackSfx(c_.get());
        EXPECT_EQ(Started(), std::vector<int32_t>{Index(k.heard)}) << k.what;
    }
    // A second swing while the first sounds keeps to the character's attack voice.
    Character_PlayAttackSfx(c_.get());
    // Two swings and one voice: the second call finds the handle left in attackVoice and keeps to
    // it.
    EXPECT_EQ(Started().size(), 1u);
    EXPECT_NE(c_->attackVoice, 0u);
    // The record is a local of this test, so the character must not go on pointing at it.
    c_->record = nullptr;
}

// The function returns a sample and plays nothing, so results are compared directly and no voices
// are read.
TEST_F(CharacterSoundsTest, TheImpactIsTheOwnSampleElseTheBroomsWhenItRidesOneElseThePlainOne)
{
    const int16_t savedBroom = gSpellServices.broomType;
    gGameSfx.samples[288] = int16_t(Index("twelve"));
    gGameSfx.samples[196] = int16_t(Index("flat"));
    sounds_[kCharSoundImpact] = uint16_t(Index("wobble"));
    params_.sounds = sounds_;
    EXPECT_EQ(Character_PlayImpactSfxId(c_.get()), Index("wobble"));
    params_.sounds = nullptr;
    // A match needs equal types: 5 and 5 give the broom's sample, while a ride of type 4 gives the
    // plain one.
    gSpellServices.broomType = 5;
    c_->rideType = 5;
    EXPECT_EQ(Character_PlayImpactSfxId(c_.get()), Index("twelve"));
    c_->rideType = 4;
    EXPECT_EQ(Character_PlayImpactSfxId(c_.get()), Index("flat"));
    gSpellServices.broomType = -1;
    c_->rideType = -1; // no broom word: never the broom's, even for a rider of type -1
    EXPECT_EQ(Character_PlayImpactSfxId(c_.get()), Index("flat"));
    EXPECT_EQ(Character_PlayImpactSfxId(nullptr), -1);
    gSpellServices.broomType = savedBroom;
}

// Follows one voice through a run of calls; each step starts from the intensity the last one left,
// so the order of the blocks matters.
TEST_F(CharacterSoundsTest, TheMovementLoopSwellsWithTheSmoothedSpeedOnOneVoice)
{
    const float savedFrame = Game_FrameTime;
    const CharacterSoundLevel savedLevel = gCharacterSoundLevel;
    // At this frame time the normal rate moves the intensity by 0.25 a call and the fast rate by
    // 0.5.
    Game_FrameTime = 0.25f;
    sounds_[kCharSoundMoveLoop] = uint16_t(Index("loop"));
    params_.sounds = sounds_;
    // The top value gives the full shift of +0.025 used in the pitch bounds below.
    c_->voicePitch = 63;
    // Looks the voice up afresh each time, by the sample asked for, and gives null when the loop
    // isn't playing.
    auto loopVoice = [&]() -> const SoundObject* {
        for (const SfxVoiceSlot& slot : sound_->voices)
            if (slot.object && slot.object->sampleAsked == Index("loop"))
                return slot.object;
        return nullptr;
    };
    // Full speed: the intensity moves 0.25 a frame towards 1.
    Character_PlayMoveLoop(c_.get(), 1, 2.0f);
    EXPECT_FLOAT_EQ(c_->moveIntensity, 0.25f);
    const SoundObject* voice = loopVoice();
    ASSERT_NE(voice, nullptr);
    EXPECT_FLOAT_EQ(voice->volumeFactor, 0.5f * 0.25f + 0.5f);
    // The pitch: 0.6 + 0.4 x 0.25 + 0.025, times a draw within 0.985 .. 1.015.
    EXPECT_GE(voice->currentPitch / voice->basePitch, 0.725f * 0.985f - 1e-5f);
    EXPECT_LE(voice->currentPitch / voice->basePitch, 0.725f * 1.015f + 1e-5f);
    Character_PlayMoveLoop(c_.get(), 1, 2.0f);
    EXPECT_EQ(Started().size(), 1u); // the same voice, louder
    // The second call brings the intensity to 0.5, hence a volume of 0.75.
    EXPECT_FLOAT_EQ(loopVoice()->volumeFactor, 0.5f * 0.5f + 0.5f);

    // Slower than full: the intensity falls back towards the speed; a computer's is quieter.
    c_->stateFlags &= ~kCharPlayerControlled;
    // From 0.5 the way down to 0.4 is shorter than one step, so it stops at the target; the volume
    // is 0.7 x 0.6 = 0.42.
    Character_PlayMoveLoop(c_.get(), 1, 0.4f);
    EXPECT_FLOAT_EQ(c_->moveIntensity, 0.4f);
    EXPECT_FLOAT_EQ(loopVoice()->volumeFactor, (0.5f * 0.4f + 0.5f) * 0.6f);

    // The boost drives it to full and raises the pitch by a quarter, unless the character is exempt.
    c_->stateFlags |= kCharPlayerControlled;
    gCharacterSoundLevel.boost = 1;
    // Speed is 0, yet the boost sets the target to 1, so 0.4 rises to 0.65.
    Character_PlayMoveLoop(c_.get(), 1, 0.0f);
    EXPECT_FLOAT_EQ(c_->moveIntensity, 0.65f);
    EXPECT_GE(loopVoice()->currentPitch / loopVoice()->basePitch, (0.6f + 0.4f * 0.65f + 0.025f) * 0.985f * 1.25f - 1e-5f);
    c_->boostExempt = 1;
    // An exempt character follows its real speed of 0 again: 0.65 falls by 0.25 to 0.4.
    Character_PlayMoveLoop(c_.get(), 1, 0.0f);
    EXPECT_FLOAT_EQ(c_->moveIntensity, 0.4f);
    gCharacterSoundLevel.boost = 0;

    // A fast-response type: twice the rate, from silence (scale 1, base 0).
    params_.fastMoveSound = 1;
    c_->moveIntensity = 0.0f;
    // Rate 2 over 0.25 s gives 0.5, and with scale 1 and base 0 the volume equals the intensity.
    Character_PlayMoveLoop(c_.get(), 1, 1.0f);
    EXPECT_FLOAT_EQ(c_->moveIntensity, 0.5f);
    EXPECT_FLOAT_EQ(loopVoice()->volumeFactor, 0.5f);
    params_.fastMoveSound = 0;

    // Nothing in a special state or while the level is not in play, and nothing without the loop.
    const float kept = c_->moveIntensity;
    // Bit 20 is the state that Character_TestStateBit20 asks about; the bit is taken off again
    // before the level flag is tried alone.
    c_->flags4548 |= 1u << 20;
    Character_PlayMoveLoop(c_.get(), 1, 1.0f);
    c_->flags4548 &= ~(1u << 20);
    gCharacterSoundLevel.notPlaying = 1;
    Character_PlayMoveLoop(c_.get(), 1, 1.0f);
    gCharacterSoundLevel.notPlaying = 0;
    // Both calls returned before the smoothing step, so the intensity must be exactly what it was.
    EXPECT_FLOAT_EQ(c_->moveIntensity, kept);
    StopAll();
    // The voice was destroyed by StopAll, so its handle is dropped too.
    c_->moveVoice = 0;
    sounds_[kCharSoundMoveLoop] = 0xFFFF;
    // moving is 0, which could bring a start sound, but a missing loop ends the call earlier.
    Character_PlayMoveLoop(c_.get(), 0, 1.0f);
    EXPECT_TRUE(Started().empty());

    // Starting off (moving 0) with a start sound and a start level plays it on the loop's voice.
    sounds_[kCharSoundMoveLoop] = uint16_t(Index("loop"));
    sounds_[kCharSoundMoveStart] = uint16_t(Index("far"));
    Character_PlayMoveLoop(c_.get(), 0, 1.0f);
    EXPECT_EQ(Started(), std::vector<int32_t>{Index("loop")}); // no start level yet
    gCharacterSoundLevel.moveStartLevel = 1.0f;
    Character_PlayMoveLoop(c_.get(), 1, 1.0f);
    EXPECT_EQ(Started(), std::vector<int32_t>{Index("loop")}); // moving on: no start sound
    Character_PlayMoveLoop(c_.get(), 0, 1.0f);
    EXPECT_EQ(Started().size(), 1u); // the live voice takes the start sound's values
    EXPECT_FLOAT_EQ(loopVoice()->volumeFactor, 1.0f);

    gCharacterSoundLevel = savedLevel;
    Game_FrameTime = savedFrame;
}

TEST_F(CharacterSoundsTest, ACharactersSoundIsItsGenericOneOrTheSampleAndOthersNeedTheirSwitch)
{
    gGameSfx.samples[kGameSfxCharacterGeneric] = int16_t(Index("flat"));
    sounds_[kCharSoundGeneric] = uint16_t(Index("wobble"));
    params_.sounds = sounds_;
    // Clears the voices, plays and reports, so each expectation sees the result of its own call.
    auto heard = [&](int32_t sample, const float* position) {
        StopAll();
        Character_PlaySfx(sample, c_.get(), position);
        return Started();
    };
    // No position is passed, so the sound is placed at the character's centre.
    EXPECT_EQ(heard(-1, nullptr), std::vector<int32_t>{Index("wobble")});
    params_.sounds = nullptr;
    EXPECT_EQ(heard(-1, nullptr), std::vector<int32_t>{Index("flat")});
    const float at[3] = {4.0f, 5.0f, 6.0f};
    EXPECT_EQ(heard(Index("far"), at), std::vector<int32_t>{Index("far")});

    // Without a player index only a switched-on character is heard; null plays nothing.
    c_->playerIndex = -1;
    EXPECT_TRUE(heard(Index("far"), nullptr).empty());
    c_->soundEnabled = 1;
    EXPECT_EQ(heard(Index("far"), nullptr), std::vector<int32_t>{Index("far")});
    StopAll();
    // Null must return before the generic entry is looked up.
    Character_PlaySfx(-1, nullptr, nullptr);
    EXPECT_TRUE(Started().empty());
}

TEST_F(CharacterSoundsTest, AHurtCryKeepsToTheCharactersHurtVoice)
{
    gGameSfx.samples[kGameSfxBoyHurt] = int16_t(Index("flat"));
    params_.sounds = nullptr;
    entry_.kindFlags = 0;
    c_->sched = 0;
    StopAll();
    Character_PlayHurtSfx(c_.get());
    Character_PlayHurtSfx(c_.get()); // still crying: the same voice, not a second
    EXPECT_EQ(Started(), std::vector<int32_t>{Index("flat")});
    EXPECT_NE(c_->hurtVoice, 0u);
    // Another character cries on its own voice.
    CharacterInstance other;
    // A second player character of the same type has the same boy's default, so any difference
    // below comes from its separate hurtVoice.
    other.index = 7;
    other.typeId = 0;
    other.playerIndex = 0;
    other.stateFlags |= kCharPlayerControlled;
    Character_PlayHurtSfx(&other);
    // Both voices play the same sample, so the count is what shows they are apart.
    EXPECT_EQ(Started().size(), 2u);
}

// A hit that costs a point makes the victim cry on its hurt voice; a hit it
// is protected from, or one with the no-hurt-voice word, stays silent.
TEST_F(CharacterSoundsTest, AHitThatCostsAPointMakesTheVictimCry)
{
    gGameSfx.samples[kGameSfxBoyHurt] = int16_t(Index("flat"));
    params_.sounds = nullptr;
    entry_.kindFlags = 0;
    c_->sched = 0;
    // Besides player control, the character is marked in use and active before it takes the hit.
    c_->stateFlags |= kCharInUse | kCharActive;
    c_->typeBlock.action.id = -1;
    c_->hitPoints = 3;
    c_->maxHitPoints = 4;
    struct Case {
        const char* what;
        float protection;
        int32_t noVoice;
        bool cries;
    };
    for (const Case& k : {Case{"plain hit", 0.0f, 0, true}, Case{"protected", 1.0f, 0, false},
                          Case{"no-hurt-voice word", 0.0f, 1, false}}) {
        StopAll();
        // Handle and cooldown are cleared for each case, so that neither a past voice nor a recent
        // hit decides the result.
        c_->hurtVoice = 0;
        c_->protectionTimer = k.protection;
        c_->hurtCooldown = 0.0f;
        gHitSideChannel.noHurtVoice = k.noVoice;
        Character_TakeHit(nullptr, c_.get(), 1, kHitFromNonPlayer, 0);
        EXPECT_EQ(!Started().empty(), k.cries) << k.what;
    }
    // Of 3 points the plain hit takes one and the silent hit another, 3 - 1 - 0 - 1 = 1: the
    // no-voice word stops the cry but not the damage.
    EXPECT_EQ(c_->hitPoints, 1) << "the protected hit cost nothing";
}

// A killed player cries its death voice at once.
TEST_F(CharacterSoundsTest, AKilledPlayerCriesItsDeathVoice)
{
    // 46 is the default for a boy of no special kind, the branch DeathDefault reaches last.
    gGameSfx.samples[46] = int16_t(Index("far"));
    params_.sounds = nullptr;
    entry_.kindFlags = 0;
    c_->sched = 0;
    c_->stateFlags |= kCharInUse | kCharActive;
    c_->typeBlock.action.id = -1;
    c_->hitPoints = 1;
    StopAll();
    Character_Killed(c_.get(), 3, nullptr, 0, 0, 0.0f, 0);
    EXPECT_EQ(Started(), std::vector<int32_t>{Index("far")});
}

} // namespace

namespace {

// The landing sound of a character's terrain goes through the game sound
// table: 104 in deep mud, 105 for a big landing in it, 106 and 107 where the
// surface lies less than two thirds of the character's height above its
// ground. No ground under it counts as deep.
TEST_F(CharacterSoundsTest, TheTerrainsLandingSoundIsTheGameSoundOfItsDepthAndSize)
{
    const std::initializer_list<int32_t> ids = {104, 105, 106, 107};
    // The expected id is 104 in deep mud or 106 in shallow, plus 1 for a big landing. A surface
    // 1.2 above the ground is deep and 0.5 is shallow; one below the ground, at -0.1, counts as
    // deep as well, and so does a missing ground.
    struct Case {
        float ground, surface;
        int32_t big, expected;
    } cases[] = {
        {0.0f, 1.2f, 0, 104}, {0.0f, 1.2f, 1, 105}, {0.0f, 0.5f, 0, 106},
        {0.0f, 0.5f, 1, 107}, {0.0f, -0.1f, 0, 104}, {kNoCoordinate, 0.5f, 1, 105},
    };
    c_->halfHeight = 1.5f;
    for (const Case& k : cases) {
        StopAll();
        MarkExpected(ids, k.expected, Index("hit"), Index("flat"));
        c_->groundHeight = k.ground;
        c_->terrainHeight = k.surface;
        // The shallows test and the sound must agree: ids from 106 up are the shallow ones.
        EXPECT_EQ(Character_IsInShallows(c_.get()), k.expected >= 106) << k.expected;
        Character_PlayMudSound(c_.get(), k.big);
        ASSERT_EQ(Started().size(), 1u) << k.expected;
        EXPECT_EQ(Started()[0], Index("hit")) << k.expected;
    }
}

} // namespace
