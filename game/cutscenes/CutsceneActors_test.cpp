// Cutscene actors bound to the level's loaded character types by name, and
// to the players' characters, over a real ".cu2" image and the real
// character table.
#include "game/cutscenes/CutsceneActors.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTable.h"
#include "game/chartypes/CharTypesTestSupport_test.h"
#include "game/cutscenes/CutsceneCharacters.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/LevelCutscene.h"
#include "gameapi/cutscene/CutSceneImage_test.h"
#include "gameapi/levels/ResourceLoader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs each test over a list of three types, of which only the hero has a loaded record, so that a
// listed type without one can be told from an unknown name. The list, the loader's current context
// and the player slots are globals, so they are saved on entry and put back afterwards.
class CutsceneActorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* names[] = {"Hero", "Guard", "Owl"};
        for (int i = 0; i < 3; ++i) {
            std::strcpy(list_[i].name, names[i]);
            list_[i].id = uint16_t(i);
        }
        savedList_ = gCharList;
        savedCount_ = gCharListCount;
        gCharList = list_;
        gCharListCount = 3;
        level_.parent = &global_;
        ASSERT_NE(CharTable_Create(3, 878, list_, nullptr), nullptr);
        hero_.id = 0;
        // The record belongs to the level's context, which is made the current one below.
        hero_.context = &level_;
        CharTable_AddRecord(nullptr, &hero_);
        ASSERT_NE(gResourceLoader, nullptr);
        savedCurrent_ = gResourceLoader->current;
        gResourceLoader->current = &level_; // the level's characters are the ones seen
        std::memcpy(savedSlots_, PlayerSlots, sizeof savedSlots_);
    }
    void TearDown() override
    {
        // Tests put addresses of their own locals into the slots, so the old pointers must return
        // before anything else uses them.
        std::memcpy(PlayerSlots, savedSlots_, sizeof savedSlots_);
        gResourceLoader->current = savedCurrent_;
        CharTable_Destroy();
        gCharList = savedList_;
        gCharListCount = savedCount_;
        CutScene_ReleaseData(data_);
    }
    // Builds a scene image with the given names and flag bytes and reads it back. The bytes stay
    // in a member so that they outlive the call. Use it once per test: a second call would replace
    // both members, and TearDown releases only the scene held last.
    CutSceneData* Load(const std::vector<std::pair<std::string, uint8_t>>& actors)
    {
        cu2test::Cu2 scene(12);
        scene.Actors(actors);
        image_ = scene.bytes;
        data_ = CutScene_FromImage(image_.data(), uint32_t(image_.size()), nullptr, nullptr, 0);
        return data_;
    }

    // Declared first, so it is constructed before the list, contexts and record below and
    // destroyed after them.
    chartypes::test::LoaderScope loader_;
    CharListEntry list_[3];
    CharListEntry* savedList_ = nullptr;
    int32_t savedCount_ = 0;
    ResContext global_{}, level_{};
    ResContext* savedCurrent_ = nullptr;
    CharRecord hero_;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    std::vector<uint8_t> image_;
    CutSceneData* data_ = nullptr;
};

TEST_F(CutsceneActorsTest, ActorsBindToTheLevelsLoadedTypesByNameAndMarkTheirTypes)
{
    // Longer than the 64-byte name buffer of the binder, which must refuse it.
    const std::string tooLong(80, 'h');
    CutSceneData* d = Load({{"Hero_i1", CU2_ACTOR_VISIBLE}, {"guard", 0}, {"Nobody", 0}, {tooLong, 0}, {"Owl_i2", 0}});
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->actorCount, 5);
    for (uint32_t i = 0; i < d->actorCount; ++i)
        EXPECT_EQ(d->actors[i].characterType, -1) << "no type before binding";
    // One word is enough for the three listed types, as it covers indices 0 to 31.
    uint32_t types[1] = {};
    LevelCutsceneSet set;
    set.characterTypes = types;
    CutsceneScene_BindActors(&set, d);

    struct {
        void* character;
        int16_t type;
    } const want[] = {
        {&hero_, 0},     // the "_i1" suffix cut off, the level's record
        {nullptr, 1},    // a type of the list with no record loaded
        {nullptr, -1},   // no type of that name
        {nullptr, -1},   // longer than any name: names nothing
        {nullptr, -1},   // only "_i0" and "_i1" are cut
    };
    for (uint32_t i = 0; i < d->actorCount; ++i) {
        EXPECT_EQ(d->actors[i].character, want[i].character) << i;
        EXPECT_EQ(d->actors[i].characterType, want[i].type) << i;
        EXPECT_TRUE(d->actors[i].record[88] & CU2_ACTOR_KEEP_STATE) << "every actor is marked bound: " << i;
    }
    EXPECT_EQ(d->actors[0].record[88] & CU2_ACTOR_VISIBLE, CU2_ACTOR_VISIBLE) << "other flags are kept";
    EXPECT_EQ(types[0], 1u) << "only a type whose record was found is marked";
    EXPECT_TRUE(LevelCutscenes_UseCharacterType(&set, 0));
    // 1 and 2 are listed but unmarked, and 3 is the first index past the list. 40 would read word
    // 1 of a one-word array if the range were not checked first.
    for (int32_t t : {1, 2, -1, 3, 40})
        EXPECT_FALSE(LevelCutscenes_UseCharacterType(&set, t)) << t;

    // A bound character stays when the scene is bound again.
    int other = 0;
    // The binder only tests the pointer for null, so the address of an int serves as a character.
    // The actor's name is unknown, so a new look-up would have replaced it with null.
    d->actors[2].character = &other;
    CutsceneScene_BindActors(&set, d);
    EXPECT_EQ(d->actors[2].character, &other);
    EXPECT_EQ(d->actors[0].character, &hero_);

    void* binding = nullptr;
    EXPECT_EQ(CutsceneActor_Redirect(&d->actors[0], &binding), &hero_);
    EXPECT_EQ(binding, &hero_);
    // With the bound flag cleared, the same call must return the actor entry and leave the binding
    // null.
    d->actors[1].record[88] &= uint8_t(~CU2_ACTOR_KEEP_STATE);
    binding = nullptr;
    EXPECT_EQ(CutsceneActor_Redirect(&d->actors[1], &binding), &d->actors[1]) << "unbound: the entry itself";
    EXPECT_EQ(binding, nullptr);
    CutsceneScene_BindActors(nullptr, nullptr);
}

TEST_F(CutsceneActorsTest, WithoutTypeTheFirstPlayerWhoseCharacterHasTheNameIsFound)
{
    CharacterInstance guard, owl;
    guard.typeId = 1;
    owl.typeId = 2;
    // The empty first slot shows that the search passes over gaps instead of stopping at one.
    PlayerSlots[0] = nullptr;
    PlayerSlots[1] = &owl;
    PlayerSlots[3] = &guard;
    int32_t type = 99;
    EXPECT_EQ(CutsceneActor_Find("GUARD", false, &type), &guard);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(CutsceneActor_Find("Owl", false, &type), &owl);
    EXPECT_EQ(type, 2);
    // The index still holds 2 from the look-up before, so the -1 checked next proves that a failed
    // search overwrites it.
    EXPECT_EQ(CutsceneActor_Find("Hero", false, &type), nullptr) << "no player plays the hero";
    EXPECT_EQ(type, -1);
    EXPECT_EQ(CutsceneActor_Find("Hero", true, &type), &hero_);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(CutsceneActor_Find("", true, &type), nullptr);
    // The index pointer is optional, so null must be accepted for it too.
    EXPECT_EQ(CutsceneActor_Find(nullptr, false, nullptr), nullptr);
}

TEST_F(CutsceneActorsTest, ALevelsOpeningLooksPlayerActorsUpAgainAndLetsGoThoseMarkedNotTo)
{
    // A pool of the full size is installed because rebinding recognises a player's character by
    // its address within gCharacterInstances.
    auto pool = std::make_unique<CharacterInstance[]>(kCharacterPoolSize);
    CharacterInstance* const savedPool = gCharacterInstances;
    gCharacterInstances = pool.get();
    CharacterInstance& oldGuard = pool[0];
    CharacterInstance& newGuard = pool[5];
    CharacterInstance& oldOwl = pool[1];
    oldGuard.typeId = newGuard.typeId = 1;
    oldOwl.typeId = 2;
    std::memset(PlayerSlots, 0, sizeof PlayerSlots);
    PlayerSlots[0] = &newGuard; // the players have changed since the binding
    PlayerSlots[1] = &oldOwl;

    CutSceneData* d = Load({{"Guard_i0", 0}, {"Owl", 0}, {"Hero", 0}, {"Owl", 0}});
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->actorCount, 4);
    // The characters are set directly, without CutsceneScene_BindActors, because rebinding looks
    // at the character pointer and not at the bound flag.
    d->actors[0].character = &oldGuard;
    d->actors[1].character = &oldOwl;
    d->actors[1].noRebind = 1;
    d->actors[2].character = &hero_; // a type's record, not a player
    d->actors[2].characterType = 0;
    d->actors[3].character = &pool[2]; // a player no slot plays any more
    // With no owl left in any slot, the look-up for the last actor has to fail.
    PlayerSlots[1] = nullptr;

    SceneAnimInstance instance;
    // Everything is zeroed and only the scene pointer set, which is all that rebinding reads from
    // an instance.
    std::memset(&instance, 0, sizeof instance);
    instance.base = d;
    LevelCutscene cutscene;
    cutscene.instance = &instance;
    LevelCutscene empty; // no instance: nothing to rebind
    // The object without an instance comes first, to show that the loop goes on to the next one.
    LevelCutscene* objects[] = {&empty, &cutscene};
    LevelCutsceneSet set;
    set.objects = objects;
    set.count = 2;
    CutsceneActors_RebindPlayers(&set);

    EXPECT_EQ(d->actors[0].character, &newGuard) << "the suffix cut, found in the slot that plays it now";
    EXPECT_EQ(d->actors[0].characterType, 1);
    EXPECT_EQ(d->actors[1].character, nullptr) << "marked not to be rebound";
    EXPECT_EQ(d->actors[1].characterType, -1);
    EXPECT_EQ(d->actors[2].character, &hero_) << "bound by type: kept";
    EXPECT_EQ(d->actors[2].characterType, 0);
    EXPECT_EQ(d->actors[3].character, nullptr) << "no player has an owl now";
    CutsceneActors_RebindPlayers(nullptr);
    // Restored before the local pool is destroyed, or the global would point at freed memory.
    gCharacterInstances = savedPool;
}

TEST_F(CutsceneActorsTest, TheRecordsTypeIsTheGamesChoiceElseTheBoundTypeWhichTheSecondHookMayReplace)
{
    CharacterParams params[3];
    // The total of four expected below also relies on the slots not set here being unused by
    // default.
    params[0].attachmentSlots[0] = 4; // hero
    params[1].attachmentSlots[1] = 5; // guard
    params[1].attachmentSlots[3] = 6;
    params[2].attachmentSlots[0] = 8; // owl
    for (int i = 0; i < 3; ++i)
        list_[i].params = &params[i];
    auto pool = std::make_unique<CharacterInstance[]>(kCharacterPoolSize);
    CharacterInstance* const savedPool = gCharacterInstances;
    gCharacterInstances = pool.get();
    // The live character of the third actor, which is unbound further down and so takes its type
    // from here.
    pool[3].typeId = 2;
    CutSceneData* d = Load({{"Hero", 0}, {"Guard", 0}, {"Owl", 0}, {"Ghost", 0}});
    ASSERT_NE(d, nullptr);
    uint32_t types[1] = {};
    LevelCutsceneSet set;
    set.characterTypes = types;
    CutsceneScene_BindActors(&set, d);
    // Hero 1, guard 2 and owl 1 make four; "Ghost" names no type and adds nothing.
    EXPECT_EQ(set.attachmentMax, 4u) << "each type named counts, found or not";
    EXPECT_EQ(set.effectMax, 0u);
    d->actors[2].record[88] &= uint8_t(~CU2_ACTOR_KEEP_STATE); // unbound: its live character's type
    SceneAnimInstance instance;
    std::memset(static_cast<void*>(&instance), 0, sizeof instance);
    instance.base = d;
    CutsceneObjectState states[4];
    int guard = 0;
    states[0].actor = &hero_;
    // A bound actor's type never comes from this pointer, so any non-null address will do. It only
    // has to show that the actor plays a character.
    states[1].actor = &guard;
    states[2].actor = &pool[3];
    LevelCutscene cutscene;
    cutscene.instance = &instance;
    cutscene.actorStates = states;
    cutscene.actorStateCount = 4;
    // The hooks are global, so the whole set is copied here and put back before the test ends.
    const CutsceneGameHooks savedHooks = gCutsceneGameHooks;

    EXPECT_EQ(CutsceneActor_RecordType(&cutscene, 0), 0);
    EXPECT_EQ(CutsceneActor_RecordType(&cutscene, 1), 1) << "bound by name to a type with no record";
    EXPECT_EQ(CutsceneActor_RecordType(&cutscene, 2), 2);
    // The ghost is bound, so its own type of -1 is returned.
    EXPECT_EQ(CutsceneActor_RecordType(&cutscene, 3), -1);
    // Index 4 equals the actor count, the first one out of range.
    EXPECT_EQ(CutsceneActor_RecordType(&cutscene, 4), -1);

    // The second hook's offer holds only for a type the level has a record of.
    gCutsceneGameHooks.boundActorType = [](LevelCutscene*, int32_t actor, int32_t) { return actor == 1 ? 0 : 2; };
    EXPECT_EQ(CutsceneActor_RecordType(&cutscene, 1), 0);
    EXPECT_EQ(CutsceneActor_RecordType(&cutscene, 0), 0) << "the owl has no record: the bound type stays";
    EXPECT_EQ(CutsceneActor_RecordType(&cutscene, 2), 2) << "not asked for an unbound actor";
    // The first hook's choice is taken as it is.
    gCutsceneGameHooks.actorType = [](LevelCutscene*, int32_t actor) { return actor == 0 ? 2 : -1; };
    EXPECT_EQ(CutsceneActor_RecordType(&cutscene, 0), 2);
    // The first hook's -1 passes the question on, and the second hook's offer of the hero still
    // stands.
    EXPECT_EQ(CutsceneActor_RecordType(&cutscene, 1), 0) << "no choice: the bound type as before";

    CutsceneAttachmentRecord records[4];
    set.attachments = records;
    // A leftover value in the last record, which filling must reset to 255.
    records[3].slot = 9;
    // The guard's slots 5 and 6 do not appear, because the offered hero type replaces its own and
    // has a single slot. The ghost has no live character and adds none, so three of the four
    // records are used.
    CutsceneActors_FillRecords(&set, &cutscene);
    const uint8_t wantSlots[4] = {8, 4, 8, 255}; // owl (chosen), hero (offered), owl, unused
    const int16_t wantActors[4] = {0, 1, 2, -1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i].slot, wantSlots[i]) << i;
        EXPECT_EQ(records[i].actor, wantActors[i]) << i;
    }
    gCutsceneGameHooks = savedHooks;
    gCharacterInstances = savedPool;
    // The entries point at local params, so they are cleared before those go out of scope.
    for (int i = 0; i < 3; ++i)
        list_[i].params = nullptr;
}

TEST_F(CutsceneActorsTest, ANumberedActorKeepsItsNumberAndGetsItsHundredsAboveTheScenesBase)
{
    CutSceneData* d = Load({{"Hero", 0}, {"Guard", 0}, {"Owl", 0}, {"Nobody", 0}});
    ASSERT_NE(d, nullptr);
    // A base other than zero shows that it is added after the multiplication: 7 * 100 + 20 is 720,
    // and 254, the largest number allowed, gives 25420.
    d->actorNumberBase = 20;
    struct {
        uint8_t numbered;
        uint32_t number;
        uint8_t wantByte;
        uint32_t wantNumber;
    } const cases[] = {
        {1, 7, 7, 720},
        {1, 254, 254, 25420},
        {1, 255, 255, 255}, // 255 or more is no number
        {0, 7, 255, 7},     // not numbered
    };
    for (uint32_t i = 0; i < 4; ++i) {
        d->actors[i].numbered = cases[i].numbered;
        d->actors[i].number = cases[i].number;
    }
    // Numbering does not depend on the set, so null is passed; only the type marks and record
    // counts are left out.
    CutsceneScene_BindActors(nullptr, d);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(d->actors[i].numberByte, cases[i].wantByte) << i;
        EXPECT_EQ(d->actors[i].number, cases[i].wantNumber) << i;
    }
}

} // namespace
