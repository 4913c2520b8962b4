// The condition families on records of the real character pool, each row
// reached by name through the game's table with its setup run on its word.

#include "game/aiscript/AIGameConditions.h"

#include "game/aiscript/AIGameScriptSupport_test.h"

#include "game/characters/ControlSwap.h"
#include "game/characters/CharacterPool.h"
#include "game/camera/SockRules.h"
#include "game/chartypes/CharList.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTable.h"
#include "gameapi/levels/ResourceLoader.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/hud/GameTimers.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelTable.h"
#include "game/progress/SaveData.h"
#include "game/app/PlayModes.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rymaths.h"
#include "gameapi/cutscene/SceneAnimInstance.h"
#include "gameapi/framework/ShortString.h"
#include "ry2api/rycore/rystring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Finds a row by walking the game's table up to the entry with a null name. The comparison is
// exact and case-sensitive, and a name that is not there gives null, which Eval reports as a test
// failure.
const AIConditionEntry* Row(const char* name)
{
    for (const AIConditionEntry* e = AIGame_ConditionTable; e->name; ++e)
        if (std::strcmp(e->name, name) == 0)
            return e;
    return nullptr;
}

// Gives each test a fresh character pool, an empty player list and one AI character, self_, which
// the rows are evaluated for. The rows read game globals, so the fixture copies the ones listed
// here and puts them back afterwards. A test that changes another global, such as gAreas, gLevels
// or gCurrentWorld, has to restore it itself.
class AIGameConditionFamilies : public testing::Test {
protected:
    // The copies are taken before the pool is built, so a change that building it makes to one of
    // these globals is undone as well. If the pool assertion fails, the test body is skipped but
    // TearDown still runs.
    void SetUp() override
    {
        std::memcpy(keptSlots_, PlayerSlots, sizeof keptSlots_);
        keptFocus_[0] = PlayerFocus1;
        keptFocus_[1] = PlayerFocus2;
        keptWorld_ = gAIGameWorld;
        keptTimers_ = gGameTimers;
        keptPlay_ = gPlayState;
        keptArea_ = gCurrentAreaIndex;
        keptAccess_ = gAICharacterAccess;
        keptList_ = gCharList;
        keptListCount_ = gCharListCount;
        characters_.emplace(true);
        pool_ = characters_->pool;
        ASSERT_NE(pool_, nullptr);
        // With empty slots and no focus, the player and party rows see just the characters a test
        // puts there.
        for (CharacterInstance*& s : PlayerSlots)
            s = nullptr;
        PlayerFocus1 = PlayerFocus2 = nullptr;
        // The area rows look areas up through the system's level data, so data_ has to be attached
        // before AddArea has any effect on them.
        system_.levelData = &data_;
        instance_.script = &script_;
        // The name matters: several tests expect "Guard" to be self_ and no other character.
        self_ = Make("Guard");
        // Points into the pool's record for self_, so it is valid just as long as characters_
        // holds the pool.
        creature_ = &self_->ai.creature;
    }
    void TearDown() override
    {
        // Areas are unlinked before they are deleted, so the list in data_ never points at freed
        // memory.
        for (AIConvexArea* a : areas_) {
            data_.areas.Unlink(a);
            delete a;
        }
        // The pool goes before the globals are put back, so the saved values have the last word
        // over whatever taking it down changes.
        characters_.reset();
        std::memcpy(PlayerSlots, keptSlots_, sizeof keptSlots_);
        PlayerFocus1 = keptFocus_[0];
        PlayerFocus2 = keptFocus_[1];
        gAIGameWorld = keptWorld_;
        gGameTimers = keptTimers_;
        gPlayState = keptPlay_;
        gCurrentAreaIndex = keptArea_;
        gAICharacterAccess = keptAccess_;
        gCharList = keptList_;
        gCharListCount = keptListCount_;
    }
    // Adds a character to the test's pool, which keeps ownership of it. The player index is set to
    // -1 so that the character does not count as a player; a test that wants one sets playerIndex,
    // PlayerSlots or PlayerFocus1 itself.
    CharacterInstance* Make(const char* typeName, uint32_t flags = kCharInUse | kCharActive)
    {
        CharacterInstance* c = characters_->Add(typeName, flags);
        c->playerIndex = -1;
        return c;
    }
    // The row by name, its setup run on the word as the link does.
    float Eval(const char* name, const char* word = nullptr, AICreature* creature = nullptr, bool level = false)
    {
        // The setup runs again on every call, so a test may change tables or globals between two
        // calls and the word is resolved afresh.
        const AIConditionEntry* e = Row(name);
        EXPECT_NE(e, nullptr) << name;
        // EXPECT_NE does not stop the function, so this return keeps a misspelt row name from
        // dereferencing null. The number matches no expected value in these tests.
        if (!e)
            return -12345.0f;
        // A row without a setup function is evaluated with 0 as its setup value.
        uintptr_t setup = e->prepare ? e->prepare(&system_, word) : 0;
        // level wins over creature: when it is true the row gets a null creature, as a level
        // script would. Otherwise a null creature argument means self_'s own.
        return e->evaluate(&system_, &instance_, level ? nullptr : creature ? creature : creature_, word, setup);
    }
    // Appends an area with half-sizes of 1 at the given x and z. The order of the calls matters,
    // because a character's areaMask addresses areas by their place in the list: the second area
    // added is bit 1.
    AIConvexArea* AddArea(const char* name, float x, float z)
    {
        auto* a = new AIConvexArea();
        a->name = ShortString_Create(name);
        a->position[0] = x;
        a->position[2] = z;
        a->size[0] = a->size[1] = a->size[2] = 1.0f;
        data_.areas.Append(a);
        areas_.push_back(a);
        return a;
    }

    // Optional, so that SetUp and TearDown decide when the pool exists and can order that against
    // saving and restoring the globals.
    std::optional<AIGameTestCharacterPool> characters_;
    CharacterInstance* keptSlots_[kMaxPlayers] = {};
    CharacterInstance* keptFocus_[2] = {};
    AIGameWorldState keptWorld_;
    GameTimerSet keptTimers_;
    PlayState keptPlay_;
    int32_t keptArea_ = -1;
    AICharacterAccess keptAccess_;
    CharListEntry* keptList_ = nullptr;
    int32_t keptListCount_ = 0;
    CharacterPool* pool_ = nullptr;
    AISystem system_{};
    AILevelData data_;
    // Remembers what AddArea allocated; TearDown deletes from here, while data_ just links the
    // same objects.
    std::vector<AIConvexArea*> areas_;
    AIScript script_{};
    AIScriptInstance instance_{};
    CharacterInstance* self_ = nullptr;
    AICreature* creature_ = nullptr;
};

// Runs the rows that read fields of a character record. The cases share self_ and bob and nothing
// is reset between them, so their order is part of the test: "InMud" sets nothing and passes
// because the "MUDKILL" case before it left surface at 6.
TEST_F(AIGameConditionFamilies, CharacterStateRows)
{
    CharacterInstance* bob = Make("Bob");
    struct Case {
        const char* row;
        const char* word;
        std::function<void()> set;
        float expected;
    } cases[] = {
        {"Active", nullptr, [&] { creature_->activation = 2; }, 1.0f},
        {"Active", nullptr, [&] { creature_->activation = 1; }, 0.0f},
        {"BigJumpComplete", nullptr, [&] { self_->typeBlock.action.id = 30; }, 0.0f},
        {"BigJumpComplete", nullptr, [&] { self_->typeBlock.action.id = 3; }, 1.0f},
        {"HasAnim", "JUMP", [] {}, 0.0f},
        {"HasAnim", nullptr, [] {}, 0.0f},
        {"BeenHit", "Bob", [&] { bob->flickerTime = 0.5f; }, 1.0f},
        {"BeenHitNoFlicker", "Bob", [] {}, 0.0f},
        {"BeenHitNoFlicker", "Bob", [&] { bob->flags4532 = 2; }, 1.0f},
        {"BeenHitByWhip", "Nobody", [&] { self_->flags4532 = 4; }, 1.0f},
        {"BeenHitByThrownItem", nullptr, [&] { self_->flags4532 = 0x40; }, 1.0f},
        {"InLayer", "MUDKILL", [&] { self_->surface = 6; }, 1.0f},
        {"InLayer", "WATER", [] {}, 0.0f},
        {"InMud", nullptr, [] {}, 1.0f},
        {"InSwamp", nullptr, [&] { self_->surface = 9; }, 1.0f},
        {"AnimSpeedMul", nullptr, [&] { self_->animSpeedMul = 0.5f; }, 0.5f},
        {"IAmInvisible", nullptr, [&] { self_->invisibility = 0x20000; }, 1.0f},
        {"IAmUnderMimicbrew", nullptr, [&] { self_->disguiseIndex = 3; }, 1.0f},
        {"BeenSpawned", nullptr, [&] { creature_->spawnerIndex = 255; }, 1.0f},
        {"BeenSpawned", nullptr, [&] { self_->playerIndex = 0; }, 0.0f},
        {"LastAttackerRange", nullptr, [] {}, 1000000000.0f},
        {"LastAttackerRange", nullptr, [&] { self_->lastAttacker = bob; bob->position[0] = 3.0f; }, 3.0f},
        {"WantChat", nullptr, [&] { self_->chatByte = 0xFE; }, 2.0f},
        {"InPot", nullptr, [&] { self_->ownerLink = bob; bob->statusByte = 4; }, 1.0f},
        {"PhobiaTriggered", nullptr, [] {}, 0.0f},
        {"SpawnCount", nullptr, [&] { creature_->spawnCount = 7; }, 7.0f},
        {"AIOverrideControl", "Bob", [&] { bob->stateFlags |= 0x400; }, 1.0f},
    };
    for (const Case& c : cases) {
        // The change is made just before its row is evaluated and stays in force for the cases
        // that follow.
        c.set();
        EXPECT_EQ(Eval(c.row, c.word), c.expected) << c.row << " " << (c.word ? c.word : "");
    }
    // A level script (no creature) gets each row's "none" value.
    for (const char* row : {"Active", "InMud", "BeenHitByWhip", "HoverPhase", "Colliding", "BeenSpawned"})
        EXPECT_EQ(Eval(row, nullptr, nullptr, true), 0.0f) << row;
    // These rows have a "none" value other than 0: a jump counts as complete, the speed multiplier
    // is neutral, -1 is no bolt type, and the range is a huge distance rather than 0, which would
    // read as touching.
    EXPECT_EQ(Eval("BigJumpComplete", nullptr, nullptr, true), 1.0f);
    EXPECT_EQ(Eval("AnimSpeedMul", nullptr, nullptr, true), 1.0f);
    EXPECT_EQ(Eval("BolttypeId", nullptr, nullptr, true), -1.0f);
    EXPECT_EQ(Eval("LastAttackerRange", nullptr, nullptr, true), 1000000000.0f);
}

TEST_F(AIGameConditionFamilies, EventRowsConsumeTheBoltTheyReport)
{
    // Reading the row clears the bolt: the first call returns 12 and the second finds none and
    // returns -1. A script that tests BolttypeId twice in a frame therefore gets two different
    // answers.
    self_->lastBoltType = 12;
    EXPECT_EQ(Eval("BolttypeId"), 12.0f);
    EXPECT_EQ(Eval("BolttypeId"), -1.0f) << "the second look in the frame sees no bolt";
    // A bolt of another (or no known) type is left for the rows that want it.
    self_->lastBoltType = 5;
    EXPECT_EQ(Eval("BeenHitByBolttypeId", "name=Fireball"), 0.0f);
    // A look that does not match must not consume the bolt, or a later row asking for type 5 would
    // miss it.
    EXPECT_EQ(self_->lastBoltType, 5);
}

TEST_F(AIGameConditionFamilies, AliveWithPartsAndHitBySide)
{
    // Each part fails for its own reason: the first is in use but not active, the second has a
    // non-zero top byte, and the third is not in use at all.
    uint32_t parts[3] = {kCharInUse, kCharInUse | kCharActive | 0x01000000u, 0};
    CharPartGroup group{3, parts};
    self_->partGroup = &group;
    EXPECT_EQ(Eval("IsAlive"), 0.0f) << "no part both in use and alive with a clear top byte";
    parts[2] = kCharInUse | kCharActive;
    EXPECT_EQ(Eval("IsAlive"), 1.0f);
    // Clearing the record's flags would make a character without parts count as not alive, so a
    // result of 1 shows that the part group takes precedence.
    self_->stateFlags = 0;
    EXPECT_EQ(Eval("IsAlive"), 1.0f) << "the parts decide, not the record's own flags";

    CharacterInstance* baddy = Make("Imp");
    baddy->sideFlags = kCharSideBaddie;
    // An attacker alone is not enough. The row also needs bit 1 of flags4532, which is set below
    // before the same question gives 1.
    self_->lastAttacker = baddy;
    EXPECT_EQ(Eval("BeenHitBy", "BADDY"), 0.0f) << "hit flag bit 1 is needed";
    self_->flags4532 = 2;
    EXPECT_EQ(Eval("BeenHitBy", "BADDY"), 1.0f);
    EXPECT_EQ(Eval("BeenHitBy", "GOODY"), 0.0f);
    EXPECT_EQ(Eval("BeenHitBy", "ROBOT"), 0.0f);
    EXPECT_EQ(Eval("BeenHitByNamedObj", "Imp"), 1.0f);
    // The lower-case word still matches the attacker made as "Imp".
    EXPECT_EQ(Eval("BeenHitByObjType", "imp"), 1.0f);
    // The hit flag is still set here, so this covers a recorded hit whose attacker is gone.
    self_->lastAttacker = nullptr;
    EXPECT_EQ(Eval("BeenHitBy", "BADDY"), 0.0f);
}

// Replaces the type list with three entries so that typeId has a known meaning: 1 is Rook for
// self_ and 2 is Knight for the opponent.
TEST_F(AIGameConditionFamilies, IdentityRows)
{
    CharListEntry list[3];
    CharacterParams params[3];
    std::strcpy(list[0].name, "Guard");
    std::strcpy(list[1].name, "Rook");
    std::strcpy(list[2].name, "Knight");
    for (int i = 0; i < 3; ++i)
        list[i].params = &params[i];
    gCharList = list;
    gCharListCount = 3;
    // self_ keeps the name "Guard" while its type becomes Rook. That separates the rows below: IAm
    // goes by the character's name and IAmA by the name of its type.
    self_->typeId = 1;
    CharacterInstance* foe = Make("Foe");
    foe->typeId = 2;
    creature_->opponent = &foe->ai.creature;

    // "goody" needs no flag and is true for 0 but false for 4. A word the row does not know
    // behaves as a test for 4, so "whatever" is true for 4 and false for 0.
    struct Side {
        const char* word;
        uint32_t sideFlags;
        float expected;
    } sides[] = {{"baddie", 1, 1.0f}, {"goody", 0, 1.0f}, {"goody", 4, 0.0f}, {"goodiebaddie", 0x10000, 1.0f},
                 {"whatever", 4, 1.0f}, {"whatever", 0, 0.0f}};
    for (const Side& s : sides) {
        self_->sideFlags = s.sideFlags;
        EXPECT_EQ(Eval("Side", s.word), s.expected) << s.word << " " << s.sideFlags;
    }
    EXPECT_EQ(Eval("CompareHouse"), 0.0f) << "no house bits shared";
    // The values 4 and 5 differ but have bit 2 in common, so the row tests for overlap and not for
    // equality.
    params[1].houseBits = 4;
    params[2].houseBits = 5;
    EXPECT_EQ(Eval("CompareHouse"), 1.0f);
    creature_->opponent = nullptr;
    EXPECT_EQ(Eval("CompareHouse"), 1.0f) << "a missing character counts as shared";
    EXPECT_EQ(Eval("IAmA", "rook"), 1.0f);
    EXPECT_EQ(Eval("IAmA", "knight"), 0.0f);
    EXPECT_EQ(Eval("IAm", "Guard"), 1.0f);
    EXPECT_EQ(Eval("IAm", "Nobody"), 0.0f);

    params[1].variant = 0;
    EXPECT_EQ(Eval("IAmVarient", "weirdo"), 0.0f) << "the first variant means none";
    // Variant 10 is the one the row knows as chesspiece_rook.
    params[1].variant = 10;
    EXPECT_EQ(Eval("IAmVarient", "chesspiece_rook"), 1.0f);
    PlayerSlots[0] = PlayerFocus1 = self_;
    EXPECT_EQ(Eval("Player1Variant", "chesspiece_rook"), 1.0f);
    params[1].variant = 0;
    EXPECT_EQ(Eval("Player1Variant", "weirdo"), 0.0f);
    // The ability comes from the parameters of the character's type, so it is set on entry 1, the
    // one self_'s typeId selects.
    params[1].namedAbilities = kTypeAbilityGlide;
    EXPECT_EQ(Eval("HasAbility", "Glide"), 1.0f);
    EXPECT_EQ(Eval("HasAbility", "Hazard"), 0.0f);
}

TEST_F(AIGameConditionFamilies, PlayerAndPartyRows)
{
    CharacterInstance* p0 = Make("Hero");
    CharacterInstance* p1 = Make("Sidekick");
    // An empty party gives 0 and not a true by default, so a script does not take "nobody there"
    // for "everybody hidden".
    EXPECT_EQ(Eval("AllPartyInvisible"), 0.0f) << "no active player slot";
    PlayerSlots[0] = PlayerFocus1 = p0;
    PlayerSlots[1] = PlayerFocus2 = p1;
    p0->invisibility = 0x10000;
    EXPECT_EQ(Eval("AllPartyInvisible"), 0.0f);
    // p0 and p1 carry different invisibility bits, 0x10000 and 0x20000, and either one is enough
    // for its character.
    p1->invisibility = 0x20000;
    EXPECT_EQ(Eval("AllPartyInvisible"), 1.0f);
    // Without the active flag p1 drops out of the count, so its cleared invisibility no longer
    // matters and p0 decides alone.
    p1->stateFlags = kCharInUse;
    p1->invisibility = 0;
    EXPECT_EQ(Eval("AllPartyInvisible"), 1.0f) << "only the alive ones count";
    p1->stateFlags = kCharInUse | kCharActive;

    // Without "maxParty=" only slot 0 counts.
    PlayerSlots[0] = self_;
    EXPECT_EQ(Eval("ExtraPartyMember"), 1.0f);
    PlayerSlots[0] = p0;
    PlayerSlots[2] = self_;
    EXPECT_EQ(Eval("ExtraPartyMember"), 0.0f);
    // The last slot looked at is partyCount minus maxParty, inclusive. With 3 and 1 that is slot
    // 2, where self_ stands; with 3 and 4 it is -1, so no slot is looked at.
    gAIGameWorld.partyCount = 3;
    EXPECT_EQ(Eval("ExtraPartyMember", "maxParty=1"), 1.0f) << "slots 0 to 2";
    EXPECT_EQ(Eval("ExtraPartyMember", "maxParty=4"), 0.0f) << "a negative count";

    EXPECT_EQ(Eval("Player1Is", "Hero"), 1.0f);
    EXPECT_EQ(Eval("EitherPlayerIs", "Sidekick"), 1.0f);
    EXPECT_EQ(Eval("EitherPlayerIs", "Guard"), 0.0f);
    EXPECT_EQ(Eval("Have2Players"), 1.0f);
    EXPECT_EQ(Eval("PlayerIdIs", "Nobody"), -1.0f);
    // Index 0 is a valid answer, which is why a name that is not found gives -1 above and not 0.
    p0->playerIndex = 0;
    EXPECT_EQ(Eval("PlayerIdIs", "Hero"), 0.0f);
    // Takes self_ out of the party, so the distances below are to p0 and p1.
    PlayerSlots[2] = nullptr;
    // From self_ at the origin, p0 is 3 away and p1 is 2 away on the ground, so the XZ row gives
    // 2. With the height of 5, p1 is the square root of 29, about 5.4, away, so the full range
    // picks p0 and gives 3.
    p0->position[0] = 3.0f;
    p1->position[0] = -2.0f;
    p1->position[1] = 5.0f;
    EXPECT_FLOAT_EQ(Eval("NearestPartyXZRange"), 2.0f);
    EXPECT_FLOAT_EQ(Eval("NearestPartyRange"), 3.0f);
    // Calls the row directly because Eval always passes a system. The setup is made with a valid
    // one and the word matches player 1, so the missing system is the sole reason for the 0.
    const AIConditionEntry* row = Row("Player1Is");
    uintptr_t hero = row->prepare(&system_, "Hero");
    EXPECT_EQ(row->evaluate(nullptr, &instance_, creature_, "Hero", hero), 0.0f) << "needs the AI system";
    // The count is read from the player and not from self_, which the row is evaluated for.
    p0->stickWaggleCount = 4;
    EXPECT_EQ(Eval("StickWaggleCount"), 4.0f);
    // self_ counts too: with p1 that makes two, while p0 has no baddie flag.
    self_->sideFlags = kCharSideBaddie;
    p1->sideFlags = kCharSideBaddie;
    EXPECT_EQ(Eval("NumBaddies"), 2.0f);
}

// An opponent is a threat when self_'s creature has the threat flag or its attack state matches a
// masked value. Both ways need an opponent to be set first.
TEST_F(AIGameConditionFamilies, OpponentRows)
{
    CharacterInstance* foe = Make("Foe");
    EXPECT_EQ(Eval("OpponentIsAThreat"), 0.0f);
    creature_->flags = kAICreatureThreat;
    EXPECT_EQ(Eval("OpponentIsAThreat"), 0.0f) << "no opponent, threat flag or not";
    creature_->opponent = &foe->ai.creature;
    EXPECT_EQ(Eval("OpponentIsAThreat"), 1.0f);
    creature_->flags = 0;
    EXPECT_EQ(Eval("OpponentIsAThreat"), 0.0f);
    // The mask drops the middle digits: 0x12301 becomes 0x10001 and matches, while 0x02301 below
    // becomes 0x00001 and does not.
    self_->attackState = 0x12301;
    EXPECT_EQ(Eval("OpponentIsAThreat"), 1.0f) << "masked with 0x100FF the state is 0x10001";
    self_->attackState = 0x02301;
    EXPECT_EQ(Eval("OpponentIsAThreat"), 0.0f);

    foe->ai.target = self_;
    EXPECT_EQ(Eval("OpponentOpposesMe"), 1.0f);
    // The centres are 4 apart, and taking off the radii 0.5 and 1 leaves 2.5.
    foe->position[0] = 4.0f;
    foe->scaledRadius = 0.5f;
    self_->scaledRadius = 1.0f;
    EXPECT_FLOAT_EQ(Eval("OpponentRangeXZMinusRadiuses"), 2.5f);
    // The row measures to the centre and not to the position, which is still 4 along x. Straight
    // ahead gives 1, so the result is not an angle in degrees.
    foe->centre[2] = 2.0f;
    EXPECT_FLOAT_EQ(Eval("OpponentAngle"), 1.0f) << "straight ahead along +z at yaw 0";
    // In the same sock the row gives the difference along it, 10 - 4 = 6.
    foe->sockIndex = self_->sockIndex = 3;
    foe->sockDistance = 10.0f;
    self_->sockDistance = 4.0f;
    EXPECT_EQ(Eval("SockDistanceToOpponent"), 6.0f);
    // Index 255 means no sock, so two characters that both have it do not count as sharing one,
    // and their distances are not compared.
    self_->sockIndex = 255;
    foe->sockIndex = 255;
    EXPECT_EQ(Eval("SockDistanceToOpponent"), 0.0f);
    // Uses bit 32 on purpose: a comparison of just the low 32 bits would miss this contact.
    foe->identity = 0x100000000ull;
    self_->contactMask = 0x100000000ull;
    EXPECT_EQ(Eval("CollidingWithOpponent"), 1.0f) << "the second pair of words meets";
}

// A type counts as loaded when it has a record in the character table and that record's resource
// context is visible from the loader's current one. Rook is the one type given a record here.
TEST_F(AIGameConditionFamilies, CharacterLoadedAsksTheCharacterTable)
{
    CharTable* keptTable = gCharTable;
    gCharTable = nullptr; // the test's own table, given back below
    CharListEntry list[3];
    std::strcpy(list[0].name, "Guard");
    std::strcpy(list[1].name, "Rook");
    std::strcpy(list[2].name, "Knight");
    gCharList = list;
    gCharListCount = 3;
    ASSERT_NE(CharTable_Create(3, 10, nullptr, nullptr), nullptr);
    ResContext level{};
    CharRecord rook;
    rook.id = 1;
    rook.context = &level;
    CharTable_AddRecord(nullptr, &rook);
    EXPECT_EQ(Eval("CharacterLoaded", "Guard"), 0.0f) << "not loaded";
    EXPECT_EQ(Eval("CharacterLoaded", "Bishop"), 0.0f) << "no such type";
    ResourceLoader* keptLoader = gResourceLoader;
    ResourceLoader loader{};
    ResContext other{};
    // The record belongs to level, so with other as the current context it exists but is not
    // found.
    loader.current = &other;
    gResourceLoader = &loader;
    EXPECT_EQ(Eval("CharacterLoaded", "rook"), 0.0f) << "loaded, but not seen from the resources in use";
    loader.current = &level;
    EXPECT_EQ(Eval("CharacterLoaded", "rook"), 1.0f);
    gResourceLoader = keptLoader;
    // The record is a local, so it leaves the table before the table is destroyed.
    // CharTable_Destroy is given no table, so it has to run before gCharTable is set back to the
    // kept one.
    CharTable_RemoveRecord(nullptr, &rook);
    CharTable_Destroy();
    gCharTable = keptTable;
}

TEST_F(AIGameConditionFamilies, AreaCompleteReadsTheAreasSaveRecord)
{
    AreaRecord* keptAreas = gAreas;
    const int32_t keptCount = gAreaCount;
    std::vector<AreaRecord> areas(3);
    std::strcpy(areas[0].name, "Harbour");
    std::strcpy(areas[1].name, "Forest");
    std::strcpy(areas[2].name, "Castle");
    gAreas = areas.data();
    gAreaCount = 3;
    // Static, because the lambda below becomes a plain function pointer and so cannot capture
    // locals. The memset clears what an earlier run of the test in the same process left.
    static uint8_t saves[3][12] = {};
    std::memset(saves, 0, sizeof saves);
    // Word 2 starts at byte 8 and its byte 2 holds bits 16 to 23, so 0x20, bit 5 of that byte, is
    // bit 21 of the word.
    saves[1][8 + 2] = 0x20; // bit 21 of word 2
    static const AreaSaveSource source = {[](int32_t area) -> const uint8_t* {
                                              return area >= 0 && area < 3 ? saves[area] : nullptr;
                                          },
                                          nullptr};
    EXPECT_EQ(Eval("AreaComplete", "Forest"), 0.0f) << "no save table";
    AreaSaves_SetSource(&source);
    EXPECT_EQ(Eval("AreaComplete", "forest"), 1.0f);
    EXPECT_EQ(Eval("AreaComplete", "Harbour"), 0.0f);
    EXPECT_EQ(Eval("AreaComplete", "Desert"), 0.0f) << "no such area";
    EXPECT_EQ(Eval("AreaComplete"), 0.0f);
    // Leaves no source behind, which the first check of this test depends on if it is run again.
    AreaSaves_SetSource(nullptr);
    gAreas = keptAreas;
    gAreaCount = keptCount;
}

TEST_F(AIGameConditionFamilies, LevelsVisitedAndTheLastLevel)
{
    LevelRecord* keptLevels = gLevels;
    const int32_t keptLevelCount = gLevelCount;
    uint8_t* keptProgress = gSaveData.levels;
    const int32_t keptLast = gLevelFlow.lastLevel;
    std::vector<LevelRecord> levels(3);
    std::strcpy(levels[0].name, "Hub");
    std::strcpy(levels[1].name, "Docks");
    std::strcpy(levels[2].name, "Tower");
    // Progress entries and lastLevel address levels by number, so each record carries its own
    // position.
    for (int16_t i = 0; i < 3; ++i)
        levels[size_t(i)].index = i;
    gLevels = levels.data();
    gLevelCount = 3;
    std::vector<uint8_t> progress(SaveLayout::kLevelEntryBytes * 3);
    // Byte 3 of an entry holds bits 24 to 31 of its first word, so 0x04 is bit 26. The 0x01 on the
    // next line is bit 24, which must not be taken for a visit.
    progress[SaveLayout::kLevelEntryBytes * 1 + 3] = 0x04; // bit 26 of the first word
    progress[SaveLayout::kLevelEntryBytes * 2 + 3] = 0x01; // completed, not visited
    gSaveData.levels = progress.data();
    // Tower is the last level yet has no visited bit, so the cases show that the two rows use
    // separate sources.
    gLevelFlow.lastLevel = 2;
    struct Case {
        const char* row;
        const char* level;
        float expected;
    } cases[] = {
        {"BeenToLevel", "docks", 1.0f}, {"BeenToLevel", "Tower", 0.0f}, {"BeenToLevel", "Hub", 0.0f},
        {"BeenToLevel", "Moon", 0.0f},  {"LastLevel", "Tower", 1.0f},  {"LastLevel", "Docks", 0.0f},
        {"LastLevel", "Moon", 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.row, c.level), c.expected) << c.row << " " << c.level;
    gSaveData.levels = nullptr;
    EXPECT_EQ(Eval("BeenToLevel", "Docks"), 0.0f) << "no save data";
    gLevelFlow.lastLevel = -1;
    EXPECT_EQ(Eval("LastLevel", "Tower"), 0.0f) << "no previous level";
    gSaveData.levels = keptProgress;
    gLevelFlow.lastLevel = keptLast;
    gLevels = keptLevels;
    gLevelCount = keptLevelCount;
}

TEST_F(AIGameConditionFamilies, PlayerInTheSockOfTheName)
{
    SockRecord* kept = gGameSocks;
    // The table is handed over as a bare pointer without a length, so it is given its full
    // SOCK_COUNT entries.
    std::vector<SockRecord> socks(SOCK_COUNT);
    std::strcpy(socks[2].name, "Bridge");
    socks[2].active = 1;
    std::strcpy(socks[5].name, "Tunnel");
    socks[5].active = 1;
    gGameSocks = socks.data();
    CharacterInstance* player = Make("Hero");
    PlayerFocus1 = player;
    player->sockIndex = 2;
    EXPECT_EQ(Eval("PlayerInSock", "bridge"), 1.0f);
    EXPECT_EQ(Eval("PlayerInSock", "Tunnel"), 0.0f);
    EXPECT_EQ(Eval("PlayerInSock", "Cave"), 0.0f) << "no such sock";
    player->sockIndex = 255;
    EXPECT_EQ(Eval("PlayerInSock", "Bridge"), 0.0f);
    // Puts the player in sock 0, so a failed name lookup that came back as 0 would wrongly match
    // here.
    player->sockIndex = 0;
    EXPECT_EQ(Eval("PlayerInSock", "Cave"), 0.0f) << "an unknown sock is not sock 0";
    PlayerFocus1 = nullptr;
    EXPECT_EQ(Eval("PlayerInSock", "Bridge"), 0.0f) << "no player";
    gGameSocks = nullptr;
    EXPECT_EQ(Eval("PlayerInSock", "Bridge"), 0.0f) << "no socks";
    gGameSocks = kept;
}

// Covers the rows that work on trigger areas. Some go by the bits in a character's areaMask and
// some by geometry, and LocatorInSameArea needs both to agree.
TEST_F(AIGameConditionFamilies, TriggerAreasAndLocators)
{
    AddArea("Gate_0", 0, 0);
    AIConvexArea* second = AddArea("Gate_1", 10, 0);
    // The third area in the list, so its bit is 2 although its name ends in 3.
    AddArea("Gate_3", 20, 0);
    self_->areaMask = 1u << 1;
    EXPECT_EQ(Eval("InMultiTriggerArea", "Gate"), 1.0f);
    // The row tries Gate_0, Gate_1 and so on and stops at the first number that is missing. The
    // character is in Gate_3, but the search ends at Gate_2, so numbered areas must have no gaps.
    self_->areaMask = 1u << 2;
    EXPECT_EQ(Eval("InMultiTriggerArea", "Gate"), 0.0f) << "Gate_2 is missing: Gate_3 is never tested";
    EXPECT_EQ(Eval("InMultiTriggerArea", "Door"), 0.0f);

    // The box: -0.1 <= y <= height about the area's centre.
    second->size[1] = 2.0f;
    // Pairs of points just inside and just outside the box around x = 10. The sides are inclusive,
    // so the corner at x = 11, z = 1 is in, and the floor reaches 0.1 below the area.
    struct Point {
        float x, y, z;
        bool inside;
    } points[] = {{10, -0.1f, 0, true}, {10, -0.2f, 0, false}, {10, 2.0f, 0, true}, {10, 2.1f, 0, false},
                  {11, 0, 1, true},    {11.1f, 0, 0, false}};
    for (const Point& p : points) {
        float at[3] = {p.x, p.y, p.z};
        EXPECT_EQ(AIGame_InAreaBox(second, at), p.inside) << p.x << " " << p.y << " " << p.z;
    }
    // Headings use 65536 units for a full turn. After the quarter turn the half-width of 3 lies
    // along z, so an offset of 2.5 is inside; unturned, the half-depth of 1 would leave it out.
    second->heading = 16384; // a quarter turn swaps the half-width and half-depth
    second->size[0] = 3.0f;
    float rotated[3] = {10.0f, 0.0f, 2.5f};
    EXPECT_TRUE(AIGame_InAreaBox(second, rotated));

    CharacterInstance* neutral = Make("Sheep");
    neutral->sideFlags = kCharSideNeutral;
    // Bit 0 is Gate_0. The row searches the characters for a neutral one, so the areas self_ is in
    // do not matter.
    neutral->areaMask = 1;
    EXPECT_EQ(Eval("NeutralInTriggerArea", "Gate_0"), 1.0f);
    EXPECT_EQ(Eval("NeutralInTriggerArea", "Gate_1"), 0.0f);

    // The current locator inside the box of an area the character is in.
    AIConvexLocator locator;
    // Every fifth element is the diagonal, which makes this an identity matrix. Element 12 is then
    // the x translation and moves the locator to x = 10, inside Gate_1's box.
    for (int i = 0; i < 16; ++i)
        locator.matrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
    locator.matrix[12] = 10.0f;
    instance_.locator = &locator;
    self_->areaMask = 1u << 1;
    EXPECT_EQ(Eval("LocatorInSameArea"), 1.0f);
    self_->areaMask = 1u << 0;
    EXPECT_EQ(Eval("LocatorInSameArea"), 0.0f) << "inside Gate_1's box, but the character is in Gate_0";
    instance_.locator = nullptr;
    EXPECT_EQ(Eval("LocatorInSameArea"), 0.0f);

    self_->speed = 0.3f;
    EXPECT_EQ(Eval("NeedToTurn"), 1.0f) << "moving faster than 0.2";
    EXPECT_EQ(Eval("NeedToTurn", nullptr, nullptr, true), 0.0f);
}

TEST_F(AIGameConditionFamilies, LocatorOnScreenTestsTheCurrentView)
{
    const RYCAMERA keptCamera = ryFrameState.currentCamera;
    VirtualSplitScreen* keptSplit = Framework_GetSplitScreen();
    // Without a split screen the row has the single camera set below to test against.
    Framework_SetSplitScreen(nullptr);
    RYCAMERA cam{};
    std::memcpy(cam.world, RyMtxIdentity, sizeof cam.world);
    cam.world[14] = -10.0f; // at (0, 0, -10) looking along +z
    cam.fov = 1.2f;
    cam.aspect = 0.75f;
    cam.nearDist = 0.1f;
    cam.farDist = 100.0f;
    // The view reaches from 0.1 to 100 ahead of z = -10. The first locator is at the origin, 10 in
    // front of the camera; the second is moved to z = -20, 10 behind it.
    RyCameraSet(&ryFrameState, &cam, 0);
    AIConvexLocator ahead, behind;
    for (AIConvexLocator* l : {&ahead, &behind})
        for (int i = 0; i < 16; ++i)
            l->matrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
    behind.matrix[14] = -20.0f;
    instance_.locator = &ahead;
    EXPECT_EQ(Eval("LocatorOnScreen"), 1.0f) << "the instance's locator, ahead of the camera";
    instance_.locator = &behind;
    EXPECT_EQ(Eval("LocatorOnScreen"), 0.0f) << "behind the camera";
    instance_.locator = nullptr;
    EXPECT_EQ(Eval("LocatorOnScreen"), 0.0f) << "no locator";
    ryFrameState.currentCamera = keptCamera;
    Framework_SetSplitScreen(keptSplit);
}

// The angle is the player's heading about the locator minus the character's own, in degrees, kept
// within half a turn either way. With self_ on +z, a player on +x is at 90 and one on -x at -90.
TEST_F(AIGameConditionFamilies, AngleAboutTheLocatorToThePlayer)
{
    AIConvexLocator locator;
    for (int i = 0; i < 16; ++i)
        locator.matrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
    instance_.locator = &locator;
    CharacterInstance* p = Make("Hero");
    PlayerFocus1 = p;
    self_->position[2] = 5.0f; // heading 0 about the locator
    p->position[0] = 5.0f;      // a quarter turn
    EXPECT_NEAR(Eval("AngleAboutMyLocatorToPlayer"), 90.0f, 0.01f);
    p->position[0] = -5.0f;
    EXPECT_NEAR(Eval("AngleAboutMyLocatorToPlayer"), -90.0f, 0.01f);
    // This is about 0.11 degrees beyond half a turn, so the answer is near -179.9 and not 180.1.
    p->position[0] = -0.01f;
    p->position[2] = -5.0f; // just past half a turn wraps to the other side
    EXPECT_LT(Eval("AngleAboutMyLocatorToPlayer"), -179.0f);
    instance_.locator = nullptr;
    EXPECT_EQ(Eval("AngleAboutMyLocatorToPlayer"), 0.0f);
}

TEST_F(AIGameConditionFamilies, TakeOverRows)
{
    CharacterInstance* host = Make("Troll");
    CharacterInstance* rider = Make("Imp");
    // Builds a chain of two links: self_ is controlled through host, and host through rider.
    // TakenOverObj "Imp" is true for the far end of the chain, while "Troll", the host in between,
    // is not matched.
    self_->typeBlock.controller = host;
    host->typeBlock.controller = rider;
    EXPECT_EQ(Eval("TakenOverObj", "Imp"), 1.0f);
    EXPECT_EQ(Eval("TakenOverObj", "anything"), 0.0f) << "never true";
    EXPECT_EQ(Eval("TakenOverObj", "Troll"), 0.0f);
    EXPECT_EQ(Eval("TakenOver"), 1.0f);
    // Both sides of a take-over have a controller link, so the action tells them apart: 58 turns
    // TakenOver off and BeenTakenOver on.
    self_->typeBlock.action.id = 58;
    EXPECT_EQ(Eval("TakenOver"), 0.0f) << "in BeenTakenOver it is the one controlled";
    EXPECT_EQ(Eval("BeenTakenOver"), 1.0f);
    EXPECT_EQ(Eval("TakenOver", "SomeoneElse"), 0.0f);

    CharacterInstance* player = Make("Hero");
    PlayerFocus1 = player;
    player->typeBlock.controller = host;
    EXPECT_EQ(Eval("EitherPlayerTakenOver"), 1.0f);
    EXPECT_EQ(Eval("EitherPlayerTakenOver", "Dragon"), 0.0f) << "a type no character carries";
    EXPECT_EQ(Eval("EitherPlayerTakenOver", "Hero"), 1.0f);
    // With no target the range is the same huge distance the other range rows use, so "nothing
    // there" does not read as "close".
    EXPECT_EQ(Eval("TakeOverRange"), 1000000000.0f);
    self_->takeOverTarget = host;
    // A target straight above is 2 away, so height counts in this range.
    host->position[1] = 2.0f;
    EXPECT_EQ(Eval("TakeOverRange"), 2.0f);
}

// The rows read the link the take-over system itself makes between rider and mount.
TEST_F(AIGameConditionFamilies, TakeOverRowsSeeALinkTheTakeOverSystemMade)
{
    CharacterInstance* mount = Make("Cart");
    EXPECT_EQ(Eval("HasTakeOverObject"), 0.0f);
    // Goes through the game's own binding function instead of setting fields by hand, so the test
    // breaks if the link and the rows ever stop agreeing.
    TakeOver_BindRider(self_, mount);
    EXPECT_EQ(Eval("HasTakeOverObject"), 1.0f);
    EXPECT_EQ(Eval("BeenTakenOver"), 1.0f) << "the rider is the one in BeenTakenOver";
}

// Covers the rows that read the clock, the area, the play mode and the script's parameters, and
// not a character.
TEST_F(AIGameConditionFamilies, LevelAndGameStateRows)
{
    GameTimer_Set(&gGameTimers.levelClock, 9.5f);
    // LevelTimePast is true for the one update in which the clock reaches the given time. Going
    // from 9.5 to 10 passes 10, but not 9.5, where it already was, nor 10.1, which is still ahead.
    GameTimer_Advance(&gGameTimers.levelClock, 0.5f); // 9.5 -> 10
    EXPECT_EQ(Eval("LevelTimePast", "10"), 1.0f);
    EXPECT_EQ(Eval("LevelTimePast", "9.5"), 0.0f) << "already passed before this frame";
    EXPECT_EQ(Eval("LevelTimePast", "10.1"), 0.0f);
    GameTimer_Advance(&gGameTimers.levelClock, 0.5f);
    EXPECT_EQ(Eval("LevelTimePast", "10"), 0.0f) << "only the one frame";
    EXPECT_EQ(Eval("LevelTime"), 10.5f);

    struct Area {
        int32_t id;
        float shop, status;
    } areas[] = {{17, 1.0f, 0.0f}, {33, 0.0f, 1.0f}, {0, 0.0f, 0.0f}};
    for (const Area& a : areas) {
        gCurrentAreaIndex = a.id;
        EXPECT_EQ(Eval("ShopActive"), a.shop) << a.id;
        EXPECT_EQ(Eval("StatusScreenActive"), a.status) << a.id;
    }

    // Broom is bit 32. The cast comes before the shift because shifting a plain int that far is
    // undefined.
    gAIGameWorld.unlockedAbilities = uint64_t(1) << 32;
    gPlayState.freePlay = 0;
    gPlayState.challengeMode = 0;
    EXPECT_EQ(Eval("AbilityUnlocked", "Broom"), 1.0f);
    EXPECT_EQ(Eval("AbilityUnlocked", "Mandrakes"), 0.0f);
    EXPECT_EQ(Eval("AbilityUnlocked", "Unheard"), 0.0f);
    gPlayState.freePlay = 1;
    EXPECT_EQ(Eval("AbilityUnlocked", "Broom"), 0.0f) << "only in plain play";

    // A numeric word picks the parameter by index; any other word is looked up among the script's
    // parameter names, so "speed" leads to index 1 and its value 3.
    instance_.params[2] = 7.0f;
    char name[] = "speed";
    script_.params[1].name = name;
    instance_.params[1] = 3.0f;
    EXPECT_EQ(Eval("ScriptParam", "2"), 7.0f);
    EXPECT_EQ(Eval("ScriptParam", "speed"), 3.0f);
    EXPECT_EQ(Eval("ScriptParam", "5"), 0.0f);
    EXPECT_EQ(Eval("PSP"), 0.0f);
    EXPECT_EQ(Eval("NetworkGameOnGoing"), 0.0f);
}

// The row compares two message values: 1 when equal, 2 when the plinth is greater and -1 when it
// is smaller. If either message does not exist the result is 0, which is thus distinct from all
// three comparisons.
TEST_F(AIGameConditionFamilies, PitMessagesCompareTheTwoGlobals)
{
    KUBOMessageSys* sys = KUBOMessageSys::Get();
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(Eval("Y4PitMsgComp"), 0.0f) << "both missing";
    // The spelling is the key the row looks up, so changing it here would leave the message
    // missing.
    KUBOMessageSys::SetMessageValue(sys, nullptr, "TagetPlinth", 0, 2.0f, nullptr);
    EXPECT_EQ(Eval("Y4PitMsgComp"), 0.0f) << "one missing";
    KUBOMessageSys::SetMessageValue(sys, nullptr, "InArea", 0, 2.0f, nullptr);
    struct Case {
        float plinth, area, expected;
    } cases[] = {{2, 2, 1.0f}, {3, 2, 2.0f}, {1, 2, -1.0f}};
    for (const Case& c : cases) {
        KUBOMessageSys::SetMessageValue(sys, nullptr, "TagetPlinth", 0, c.plinth, nullptr);
        KUBOMessageSys::SetMessageValue(sys, nullptr, "InArea", 0, c.area, nullptr);
        EXPECT_EQ(Eval("Y4PitMsgComp"), c.expected) << c.plinth << " " << c.area;
    }
    EXPECT_EQ(Eval("Message", "InArea"), 2.0f);
    // Drops the message system so that the values set here do not reach other tests.
    KUBOMessageSys_Destroy();
}

TEST_F(AIGameConditionFamilies, SpawnSetRows)
{
    gAIGameWorld.spawnSetAlive[4] = 3;
    // "myset" stands for the set of the running instance, so it resolves to 4 here and gives the
    // same count as naming that set by number.
    instance_.spawnSet = 4;
    EXPECT_EQ(Eval("NumInSetAlive", "myset"), 3.0f);
    EXPECT_EQ(Eval("IsSetAlive", "4"), 1.0f);
    EXPECT_EQ(Eval("IsSetAlive", "5"), 0.0f);
    // An out-of-range number falls back to set 0, which has nothing alive in this test, instead of
    // indexing past the counters.
    EXPECT_EQ(Eval("IsSetAlive", "40"), 0.0f) << "out of 1-32 is set 0";
    EXPECT_EQ(Eval("MySet"), 4.0f);
}

TEST_F(AIGameConditionFamilies, ItemSlotRows)
{
    ItemSlot slot;
    slot.state = kSlotAway;
    // A list of one slot, so first and last are the same. Carrying is true from taking out
    // onwards, whereas holding needs the slot to have reached the held state.
    self_->typeBlock.items.itemList.first = self_->typeBlock.items.itemList.last = &slot;
    EXPECT_EQ(Eval("IsCarryingPlayerItem"), 0.0f) << "an item put away is not carried";
    slot.state = kSlotTakingOut;
    EXPECT_EQ(Eval("IsCarryingPlayerItem"), 1.0f);
    EXPECT_EQ(Eval("IsHoldingPlayerItem"), 0.0f);
    slot.state = kSlotHeld;
    EXPECT_EQ(Eval("IsHoldingPlayerItem"), 1.0f);
    EXPECT_EQ(Eval("IsHoldingPlayerItem", "NoSuchType"), 0.0f) << "an unknown type is held by nobody";
    PlayerSlots[0] = self_;
    // self_ is holding an item at this point, so the 0 comes from the missing type word.
    EXPECT_EQ(Eval("EitherPlayerIsCarryingItem"), 0.0f) << "no type: 0.0";
    // The slot is a local and the pool outlives the test body until TearDown, so it is unlinked
    // here.
    self_->typeBlock.items.itemList.first = self_->typeBlock.items.itemList.last = nullptr;
}

// Builds a level with two cut scenes and moves the playback state by hand. Names are matched
// without regard to case, and the current level's set decides which cut scenes exist.
TEST_F(AIGameConditionFamilies, CutSceneRowsFindTheLevelsCutScenesByName)
{
    WorldInfo* keptWorld = gCurrentWorld;
    const CutsceneState keptCutscenes = gCutscenes;
    char introName[] = "Intro", outroName[] = "Outro";
    CutsceneDef introDef, outroDef;
    introDef.name = introName;
    outroDef.name = outroName;
    LevelCutscene intro, outro;
    intro.def = &introDef;
    outro.def = &outroDef;
    LevelCutscene* objects[] = {&intro, &outro};
    LevelCutsceneSet set;
    set.objects = objects;
    set.count = 2;
    WorldInfo world;
    world.cutscenes = &set;
    gCutscenes = CutsceneState{};

    gCurrentWorld = nullptr;
    EXPECT_EQ(Eval("CutSceneExists", "Intro"), 0.0f) << "no level";
    gCurrentWorld = &world;
    EXPECT_EQ(Eval("CutSceneExists", "intro"), 1.0f);
    EXPECT_EQ(Eval("CutSceneExists", "Credits"), 0.0f);
    EXPECT_EQ(Eval("CutScenePlaying"), 0.0f) << "nothing playing or queued";
    EXPECT_EQ(Eval("CutScenePlaying", "Intro"), 0.0f);

    // While something is queued, a named check looks at the last entry, the one that will end up
    // playing. The current cut scene is used once the queue is empty.
    gCutscenes.queue[0] = &intro;
    gCutscenes.queue[1] = &outro;
    gCutscenes.queueCount = 2;
    EXPECT_EQ(Eval("CutScenePlaying"), 1.0f);
    EXPECT_EQ(Eval("CutScenePlaying", "Outro"), 1.0f) << "the last queued";
    EXPECT_EQ(Eval("CutScenePlaying", "Intro"), 0.0f) << "queued, but not last";
    gCutscenes.queueCount = 0;
    gCutscenes.current = &intro;
    EXPECT_EQ(Eval("CutScenePlaying", "Intro"), 1.0f) << "the current one";
    EXPECT_EQ(Eval("CutScenePlaying", "Credits"), 0.0f);

    // Started and finished come from the scene animation's state bits, not from the queue. An
    // ended scene keeps its started bit, so after the end both rows are true.
    SceneAnimInstance introAnim{};
    intro.instance = &introAnim;
    EXPECT_EQ(Eval("CutSceneStarted", "Intro"), 0.0f);
    EXPECT_EQ(Eval("CutSceneFinished", "Intro"), 0.0f);
    introAnim.state = kSceneAnimStarted | kSceneAnimAnimating;
    EXPECT_EQ(Eval("CutSceneStarted", "intro"), 1.0f);
    EXPECT_EQ(Eval("CutSceneFinished", "Intro"), 0.0f);
    introAnim.state = kSceneAnimStarted | kSceneAnimEnded;
    EXPECT_EQ(Eval("CutSceneStarted", "Intro"), 1.0f);
    EXPECT_EQ(Eval("CutSceneFinished", "Intro"), 1.0f);
    EXPECT_EQ(Eval("CutSceneStarted", "Outro"), 0.0f) << "no scene animation";
    EXPECT_EQ(Eval("CutSceneFinished", "Credits"), 0.0f);
    intro.instance = nullptr;

    // The state still points at the local intro and the fixture does not save it, so it has to be
    // put back before the test returns.
    gCutscenes = keptCutscenes;
    gCurrentWorld = keptWorld;
}

// EmptyTakeOver looks for a character of the name whose type may be taken
// over and that nobody rides.
TEST_F(AIGameConditionFamilies, EmptyTakeOverFindsAMountOfTheNameThatNobodyRides)
{
    CharacterParams params{};
    params.traits |= kTypeCanTakeOver;
    CharListEntry mountType{};
    mountType.params = &params;
    CharacterInstance* cart = Make("Cart");
    EXPECT_EQ(Eval("EmptyTakeOver", "Cart"), 0.0f) << "its type may not be taken over";
    // Replaces the type entry with one whose traits allow a take-over; the name alone was not
    // enough above.
    cart->entry = &mountType;
    EXPECT_EQ(Eval("EmptyTakeOver", "Cart"), 1.0f);
    EXPECT_EQ(Eval("EmptyTakeOver", "Boat"), 0.0f);
    CharacterInstance* rider = Make("Hero");
    // Sets the link by hand on both records, with the rider in action 58, so that the mount counts
    // as ridden.
    cart->takeOverTarget = rider;
    cart->typeBlock.controller = rider;
    rider->typeBlock.action.id = 58; // BeenTakenOver
    EXPECT_EQ(Eval("EmptyTakeOver", "Cart"), 0.0f) << "ridden";
}

// GotOpponentLOS reads the level's line-of-sight table, the one the sight pass keeps.
TEST_F(AIGameConditionFamilies, GotOpponentLOSReadsTheSightPassesTable)
{
    CharacterPool* kept = gCharacterLevel.pool;
    // The row finds the sight table through the level's pool and not through the fixture, so the
    // level has to point at the test's pool.
    gCharacterLevel.pool = pool_;
    CharacterInstance* foe = Make("Foe");
    creature_->opponent = &foe->ai.creature;
    EXPECT_EQ(Eval("GotOpponentLOS"), 0.0f);
    // The table has one entry per viewer, with a bit for each character it sees. The last case
    // sets the reverse pair, foe seeing self_, and must not count.
    pool_->sight[self_->index] |= Character_Bit(foe->index);
    EXPECT_EQ(Eval("GotOpponentLOS"), 1.0f);
    pool_->sight[self_->index] = 0;
    pool_->sight[foe->index] |= Character_Bit(self_->index);
    EXPECT_EQ(Eval("GotOpponentLOS"), 0.0f) << "being seen is not seeing";
    creature_->opponent = nullptr;
    EXPECT_EQ(Eval("GotOpponentLOS"), 0.0f);
    gCharacterLevel.pool = kept;
}

} // namespace
