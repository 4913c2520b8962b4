/*
 * Tests the reading of character texts: how raw text is cleaned, how a redirect to another file is
 * found, and how keywords fill a CharListEntry and its CharacterParams. Most tests share a fixture
 * that makes one entry the whole character list and feeds text from memory to CharText_Parse as
 * character 0. The parameters live through a whole test, so a later read works on top of what
 * earlier ones left, and many expectations depend on that order. Tests that need files, sounds or
 * name tables set these up themselves.
 */
#include "game/chartypes/CharText.h"
#include "game/chartypes/CharMovingIcons.h"

#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharRecords.h"
#include "game/front-end/Appearance.h"
#include "game/characters/CharacterSecurity.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "gameapi/sound/SoundInterface.h"

#include <gtest/gtest.h>

#include "game/builder/BuilderEditor.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharTable.h"
#include "game/chartypes/DefinedLocators.h"
#include "game/chartypes/CharTypesTestSupport_test.h"
#include "game/hud/KuboapiText.h"
#include "game/items/ItemTypes.h"
#include "game/levels/Terrain.h"
#include "game/combat/Detonators.h"
#include "game/actions/Phobias.h"
#include "game/levels/SpecialNames.h"
#include "ry2api/rycore/ryfile/RyDatTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystringbank.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes the string by value because the cleaning overwrites the buffer in place. The length never
// changes: each dropped character becomes a blank.
std::string Clean(std::string s)
{
    Text_CleanChars(s.data(), uint32_t(s.size()));
    return s;
}

TEST(CharText, CommentsAndSeparatorsBecomeBlanks)
{
    // The blanks can be counted: the comment's six characters and the blank before them make
    // seven, and the quote and comma after Bob make two.
    EXPECT_EQ(Clean("speed=2.0 ; fast\nname \"Bob\",x"), "speed 2.0       \nname  Bob  x");
    EXPECT_EQ(Clean("a # b\nc // d\ne / f"), "a    \nc     \ne / f") << "a single slash stays";
    // A comment ends before the carriage return, so both kinds of line end come through whole.
    EXPECT_EQ(Clean("//\n;x\r\nk"), "  \n  \r\nk");
}

TEST(CharText, TheRedirectScanNamesTheFileAndSaysWhetherTheOwnTextFollows)
{
    // Result 0 means no redirect, 1 a text that holds nothing but redirects, and 2 a redirect with
    // keywords of its own before or after it.
    struct Case {
        const char* text;
        int32_t result;
        const char* name;
    } cases[] = {
        {"speed 2\n", 0, ""},
        {"; first\ntxt_file = \"other\"\n", 1, "other"},
        {"txt_file base\ntxt_file second\n", 1, "base"}, // further redirects are ignored
        {"walk_speed 3\ntxt_file base\nrun_speed 4\n", 2, "base"},
        {"txt_file\n", 0, ""},
    };
    for (const Case& c : cases) {
        // The buffer starts with a letter in it, so the cases without a redirect show that the
        // scan empties the name.
        char name[64] = "x";
        EXPECT_EQ(CharText_FindRedirect(c.text, uint32_t(std::string(c.text).size()), name, sizeof name), c.result)
            << c.text;
        EXPECT_STREQ(name, c.name) << c.text;
    }
    // The buffer has 80 bytes and could hold this name, so the refusal comes from the scan's own
    // limit and not from the size passed in.
    const std::string tooLong = "txt_file " + std::string(64, 'n') + "\n";
    char name[80];
    EXPECT_EQ(CharText_FindRedirect(tooLong.c_str(), uint32_t(tooLong.size()), name, sizeof name), 0)
        << "a name of 64 characters is no redirect";
}

} // namespace

namespace {

// One listed type whose text the tests read; the list is put back after.
struct CharTextKeywordsTest : ::testing::Test {
    // The entry points at params, so one read can be checked in both: some keywords write to the
    // list entry, others to the parameters.
    CharListEntry entry;
    CharacterParams params;
    CharListEntry* savedList = nullptr;
    int32_t savedCount = 0;
    // Memory for the blocks that some keywords create, such as sounds and head lights. It is
    // aligned because typed records are placed in it.
    alignas(8) uint8_t arena[1024] = {};
    void SetUp() override
    {
        savedList = gCharList;
        savedCount = gCharListCount;
        entry.params = &params;
        // These values differ from the vehicle defaults of 50 and 25, so a test can tell a kept
        // distance from a replaced one.
        params.tbDistance[0] = 10, params.tbDistance[1] = 5;
        params.tbDivider[0] = 4, params.tbDivider[1] = 2;
        gCharList = &entry;
        gCharListCount = 1;
    }
    void TearDown() override
    {
        gCharList = savedList;
        gCharListCount = savedCount;
    }
    int32_t Read(const std::string& text, bool withArena = false)
    {
        // Each call starts at the arena's beginning again. A block from an earlier read is
        // overwritten once a later read creates a new one, so old block pointers must not be used
        // after that.
        uint8_t* cursor = arena;
        // The text is passed in memory, so no file called x has to exist. Without the arena both
        // pointers are null, and keywords that need a block create none.
        return CharText_Parse(0, "x", "x", withArena ? &cursor : nullptr, withArena ? arena + sizeof arena : nullptr,
            text.data(), uint32_t(text.size()), 0, nullptr, nullptr);
    }
};

TEST_F(CharTextKeywordsTest, TurnRatesAndClampedValues)
{
    Read("turn_rate 2\n");
    EXPECT_FLOAT_EQ(params.turnRate, 2.0f);
    EXPECT_FLOAT_EQ(params.turnRate2, 2.0f) << "the first rate stands in for a missing second";
    // The second rate still held 2 from the read before. Getting 3 shows that it is filled from
    // the first rate again on each read.
    Read("turn_rate 3\nturn_rate_2 -1\n");
    EXPECT_FLOAT_EQ(params.turnRate2, 3.0f) << "a rate of -1 is ignored and does not count as given";
    // The order of the two keywords does not matter: a given second rate survives a first rate
    // that comes later in the text.
    Read("turn_rate_2 1.5\nturn_rate 4\n");
    EXPECT_FLOAT_EQ(params.turnRate, 4.0f);
    EXPECT_FLOAT_EQ(params.turnRate2, 1.5f);

    // The text has no line end, so this also shows that a last line without one is read.
    // Capacities are held between 1 and 5.
    Read("torpedo_capacity 0");
    EXPECT_EQ(params.torpedoCapacity, 1);
    Read("torpedo_capacity 9");
    EXPECT_EQ(params.torpedoCapacity, 5);
    Read("coinvalue 12345");
    EXPECT_EQ(params.coinValue, 10000);
    // The equals sign is cleaned to a blank before the keyword is read. The value is cut down to a
    // multiple of ten, 1234 to 1230, and both spellings of the keyword write the same field.
    Read("coin_value=1234");
    EXPECT_EQ(params.coinValue, 1230);
    Read("COINVALUE -3");
    EXPECT_EQ(params.coinValue, 0);
    Read("viewrange -7\nhit_points 3\nmass 2.5 ; heavy\nrun_speed 4\n");
    EXPECT_EQ(params.viewRange, 7) << "absolute value";
    EXPECT_EQ(params.hitPoints, 3);
    EXPECT_FLOAT_EQ(entry.mass, 2.5f);
    EXPECT_FLOAT_EQ(params.runSpeed, 4.0f);
    EXPECT_EQ(entry.kindFlags & 1u, 1u) << "text read";
}

TEST_F(CharTextKeywordsTest, ParamValuesByKeywordReadWhatTheTextGave)
{
    // A lookup returns the stored value and not the written one: hover_time is stored without its
    // sign, so -3 in the text reads back as 3.
    Read("jump_speed 4.5\njump_2_speed 3.25\nhover_time -3\nrun_speed 2\nmass 7\n");
    struct Case {
        const char* keyword;
        float value;
    } cases[] = {{"jump_speed", 4.5f}, {"JUMP_2_SPEED", 3.25f}, {"hover_time", 3.0f}, {"run_speed", 2.0f},
                 // Not a value of the params: an entry value, a flag, a handler, unknown.
                 {"mass", 0.0f}, {"baddie", 0.0f}, {"combat_roll", 0.0f}, {"no_such_keyword", 0.0f}, {"", 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CharText_ParamValue(&params, c.keyword), c.value) << c.keyword;
    // A keyword the text left out reads the type's default.
    EXPECT_FLOAT_EQ(CharText_ParamValue(&params, "air_gravity"), params.airGravity);
    // Null arguments give 0 like an unknown keyword does, so a caller cannot tell either from a
    // stored 0.
    EXPECT_FLOAT_EQ(CharText_ParamValue(nullptr, "jump_speed"), 0.0f);
    EXPECT_FLOAT_EQ(CharText_ParamValue(&params, nullptr), 0.0f);
}

TEST_F(CharTextKeywordsTest, FlagsByKeywordReadWhatTheTextSet)
{
    Read("high_jump\nbaddie\njump_speed 3\n");
    struct Case {
        const char* keyword;
        bool on;
    } cases[] = {{"high_jump", true}, {"HIGH_JUMP", true}, {"baddie", true},
                 // Not set, a keyword that clears a bit left clear, a value, unknown.
                 {"magic", false}, {"is_a_boy", true}, {"is_a_girl", false}, {"jump_speed", false},
                 {"no_such_keyword", false}};
    for (const Case& c : cases)
        EXPECT_EQ(CharText_HasFlag(&entry, c.keyword), c.on) << c.keyword;
    // The bit was set by the read before, so off has something to clear here.
    Read("high_jump off\n");
    EXPECT_FALSE(CharText_HasFlag(&entry, "high_jump"));
    EXPECT_FALSE(CharText_HasFlag(nullptr, "high_jump"));
    EXPECT_FALSE(CharText_HasFlag(&entry, nullptr));
    CharListEntry bare;
    EXPECT_FALSE(CharText_HasFlag(&bare, "high_jump")) << "a params flag of a type without params";
}

TEST_F(CharTextKeywordsTest, FlagsSetAndOffClears)
{
    // These flags are spread over four words: kindFlags, entryFlags and listFlags in the entry and
    // traits in the parameters. The baddie keyword writes two of them, which must agree.
    Read("baddie\nrespawn\ndont_push\nload_face_anims\nno_tiptoe\nunknown_word 3\n");
    EXPECT_EQ(entry.kindFlags & (1u << 2), 1u << 2);
    EXPECT_EQ(params.traits & kTypeBaddie, kTypeBaddie) << "the characters' trait follows the class bit";
    EXPECT_EQ(entry.kindFlags & (1u << 27), 1u << 27);
    EXPECT_EQ(entry.entryFlags & (kEntryRespawn | kEntryDontPush), kEntryRespawn | kEntryDontPush);
    EXPECT_EQ(entry.listFlags & kListLoadFaceAnims, kListLoadFaceAnims);
    EXPECT_EQ(params.traits & kTypeNoTiptoe, kTypeNoTiptoe);
    // A flag looks at the word behind it only to find off, in any case; respawn followed by yes
    // therefore stays set.
    Read("baddie off\nrespawn yes\nno_tiptoe OFF\n");
    EXPECT_EQ(entry.kindFlags & (1u << 2), 0u);
    EXPECT_EQ(params.traits & kTypeBaddie, 0u);
    EXPECT_EQ(entry.entryFlags & kEntryRespawn, kEntryRespawn) << "any other word sets";
    EXPECT_EQ(params.traits & kTypeNoTiptoe, 0u);
    // Since neutral is not off, the flag leaves it on the line and the table then reads it as a
    // keyword, which adds bit 9 to the bit 2 of baddie.
    Read("baddie neutral\n");
    EXPECT_EQ(entry.kindFlags & ((1u << 2) | (1u << 9)), (1u << 2) | (1u << 9))
        << "the word after a flag is still read as a keyword";
}

TEST_F(CharTextKeywordsTest, FlagWordsWithTheirScatteredBits)
{
    // The six flag words are compared whole and not through a mask, so a keyword that set one bit
    // too many in them would fail here as well.
    Read("techno\nghost\nextra_toggle\ncan_be_towed\ndie_usecurrentlayers\nno_weapon_draw\nswimmer\n"
         "use_turnmul\ncan_electrocute\nalways_fast_build\nlightning\nlevitation\nno_shadow\n");
    EXPECT_EQ(params.flagWords[kFlagWordA], 1u | (1u << 15) | (1u << 31));
    EXPECT_EQ(params.flagWords[kFlagWordB], 1u | (1u << 30));
    EXPECT_EQ(params.flagWords[kFlagWordC], (1u << 1) | (1u << 30));
    EXPECT_EQ(params.flagWords[kFlagWordD], 1u | (1u << 31));
    EXPECT_EQ(params.flagWords[kFlagWordE], 1u | (1u << 31));
    EXPECT_EQ(params.flagWords[kFlagWordF], 1u | (1u << 31));
    EXPECT_EQ(params.traits & (kTypeGhost | kTypeNoShadow), kTypeGhost | kTypeNoShadow);
    EXPECT_EQ(params.flags168 & 1u, 1u) << "fast build, read by the hit points";

    Read("ghost off\nalready_got_hat\nnot_got_hat\nis_a_girl off\nhover_always off\n");
    EXPECT_EQ(params.flagWords[kFlagWordA] & (1u << 15), 0u);
    EXPECT_EQ(params.traits & kTypeGhost, 0u) << "the trait follows the flag word";
    EXPECT_EQ(params.flagWords[kFlagWordA] & (1u << 4), 0u) << "not_got_hat only clears";
    EXPECT_EQ(params.flagWords[kFlagWordA] & (1u << 17), 1u << 17) << "is_a_girl only sets";
    EXPECT_EQ(params.traits & kTypeGirl, kTypeGirl);
    EXPECT_EQ(params.flagWords[kFlagWordF] & (1u << 4), 1u << 4) << "hover_always only sets";
    EXPECT_EQ(params.moveBits & kMoveHoverAlways, kMoveHoverAlways) << "and gives the movement bit the lift reads";
    // Boy and girl share bit 17 of flag word A, where a clear bit means boy. As is_a_girl never
    // clears it, this keyword is the way back, and the trait has to follow.
    Read("is_a_boy\n");
    EXPECT_EQ(params.flagWords[kFlagWordA] & (1u << 17), 0u);
    EXPECT_EQ(params.traits & kTypeGirl, 0u);

    // The brawler kind is one 3-bit value; "off" stores 0.
    Read("advanced_brawler\n");
    EXPECT_EQ(params.flagWords[kFlagWordF] & kBrawlerKindMask, 2u << kBrawlerKindShift);
    Read("sniper_brawler\n");
    // The kind field is replaced, not added to: 2 followed by 4 must give 4, where setting bits on
    // top would give 6.
    EXPECT_EQ(params.flagWords[kFlagWordF] & kBrawlerKindMask, 4u << kBrawlerKindShift);
    Read("super_brawler off\n");
    EXPECT_EQ(params.flagWords[kFlagWordF] & kBrawlerKindMask, 0u);
    EXPECT_EQ(params.flagWords[kFlagWordF] & 1u, 1u) << "the other bits of the word stay";
}

TEST_F(CharTextKeywordsTest, VehicleFlagsCopyTheirBit)
{
    // The water bit is held twice at the same position, in flag word D and in regionFlags.
    Read("water_vehicle\n");
    EXPECT_EQ(params.flagWords[kFlagWordD] & (1u << 12), 1u << 12);
    EXPECT_EQ(params.regionFlags & (1u << 12), 1u << 12);
    Read("water_vehicle off\nflying_vehicle\n");
    EXPECT_EQ(params.flagWords[kFlagWordD] & ((1u << 12) | (1u << 14)), 1u << 14)
        << "each form copies the vehicle bit as it stands after the keyword";
    Read("flying_vehicle off\n");
    EXPECT_EQ(params.flagWords[kFlagWordD] & (1u << 14), 0u);
    // This has to be checked before the plain vehicle keyword is read, because that one sets the
    // bit and its off form leaves it set.
    EXPECT_EQ(params.flagWords[kFlagWordC] & (1u << 31), 0u);
    Read("vehicle\n");
    EXPECT_EQ(params.flagWords[kFlagWordC] & (1u << 31), 1u << 31) << "a vehicle is outside the item system";
    Read("vehicle off\n");
    EXPECT_EQ(entry.kindFlags & (1u << 13), 0u);
    EXPECT_EQ(params.flagWords[kFlagWordC] & (1u << 31), 1u << 31) << "which off does not undo";
    // A vehicle that follows its character, and only that byte.
    const CharacterParams before = params;
    // The flag words are compared with the copy byte by byte, so a bit changed in any of them
    // would show.
    Read("not_drivable\n");
    EXPECT_EQ(params.notDrivable, 1);
    EXPECT_EQ(std::memcmp(params.flagWords, before.flagWords, sizeof params.flagWords), 0);
    Read("not_drivable off\n");
    EXPECT_EQ(params.notDrivable, 0);
}

TEST_F(CharTextKeywordsTest, SoundsFillTheirSlotsAndTheBlockOnce)
{
    auto sound = ry::test::SampleTableOf({"hiss", "boom", "roar"}); // sample ids 0, 1, 2
    SoundInterface* const saved = gSoundSystem;
    gSoundSystem = sound.get();
    Read("sfx_die nothing\n", true);
    EXPECT_EQ(params.sounds, nullptr) << "an unknown sample gives no sound";

    // The slots are 0 and 1 for misc, 2 for die, 6 for engine, 10 for footsteps and 23 for impact;
    // 0xFFFF marks an empty slot. Of the three misc sounds boom and roar take the two slots and
    // hiss finds none left.
    Read("sfx_misc boom\nsfx_misc roar\nsfx_misc hiss\nsfx_die hiss\nsfx_footsteps roar\n"
         "sfx_engine boom move_only\nsfx_impact boom\n", true);
    ASSERT_NE(params.sounds, nullptr);
    EXPECT_EQ(params.sounds[0], 1) << "the first misc slot";
    EXPECT_EQ(params.sounds[1], 2) << "the second; a third misc sound is ignored";
    EXPECT_EQ(params.sounds[2], 0);
    EXPECT_EQ(params.sounds[10], 2);
    EXPECT_EQ(params.sounds[6], 1);
    EXPECT_EQ(params.sounds[23], 1);
    EXPECT_EQ(params.sounds[3], 0xFFFF);
    EXPECT_EQ(params.flagWords[kFlagWordD] & (1u << 5), 1u << 5) << "move_only";
    uint16_t* const block = params.sounds;
    // The old block keeps its sounds, but the move_only bit lies in the flag words and still
    // follows the text: sfx_engine without that word clears it.
    Read("sfx_engine roar\nsfx_die roar\n", true);
    EXPECT_EQ(params.sounds, block);
    EXPECT_EQ(block[2], 0) << "an existing block stays";
    EXPECT_EQ(params.flagWords[kFlagWordD] & (1u << 5), 0u);

    // While a block exists a read keeps it, so the pointer is dropped by hand to make the next
    // reads start without one.
    params.sounds = nullptr;
    Read("sfx_misc boom\nclear_sfx_misc\n", true);
    EXPECT_EQ(params.sounds, nullptr) << "clearing the misc sound drops the mark";
    // Clearing makes the next misc sound the first one again. Hiss, sample 0, lands in slot 0, and
    // roar must not be left behind in slot 1.
    Read("sfx_misc boom\nsfx_misc roar\nclear_sfx_misc\nsfx_misc hiss\n", true);
    ASSERT_NE(params.sounds, nullptr);
    EXPECT_EQ(params.sounds[0], 0) << "refilling the first misc slot empties the second";
    EXPECT_EQ(params.sounds[1], 0xFFFF);
    params.sounds = nullptr;
    gSoundSystem = saved;
}

TEST_F(CharTextKeywordsTest, TheMovingIconBlockIsReadAcrossLinesAndFreedOnTheNextRead)
{
    const char* const names[] = {"idle", "wave", nullptr};
    // An action is stored as its index in this table, so wave is 1. The count of 3 includes the
    // closing null.
    CharAnim_SetActionNameTables(names, 3, nullptr);
    const float kept[3] = {gMovingIconDefaultOffset[0], gMovingIconDefaultOffset[1], gMovingIconDefaultOffset[2]};
    // None of these three defaults appears as a value in the text, so an axis that falls back to
    // its default can be told from one that was read.
    gMovingIconDefaultOffset[0] = 0.25f;
    gMovingIconDefaultOffset[1] = 1.5f;
    gMovingIconDefaultOffset[2] = -3.0f;
    Read("moving_icon_start\ncameraOffset x 0.5 y 2\naction wave\nforce_2d\nmoving_icon_end\nrun_speed 3\n");
    const MovingIconBlock* b = MovingIcon_Find(0);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->cameraOffset[0], 0.5f);
    EXPECT_FLOAT_EQ(b->cameraOffset[1], 2.0f);
    EXPECT_FLOAT_EQ(b->cameraOffset[2], -3.0f) << "an axis not given keeps the default";
    EXPECT_FLOAT_EQ(b->rotationY, 0.0f);
    EXPECT_EQ(b->action, 1);
    EXPECT_EQ(b->force2d, 1);
    EXPECT_FLOAT_EQ(params.runSpeed, 3.0f) << "the lines after the block read as keywords";

    // The whole block may also stand on one line, and force2d is accepted besides force_2d. The x,
    // y and z values are all given this time, so no default shows.
    Read("moving_icon_start cameraOffset x 1 y 2 z 3 ry 90 action nothing force2d");
    b = MovingIcon_Find(0);
    ASSERT_NE(b, nullptr) << "a block without its end runs to the file's end";
    EXPECT_FLOAT_EQ(b->cameraOffset[2], 3.0f);
    EXPECT_FLOAT_EQ(b->rotationY, 90.0f);
    EXPECT_EQ(b->action, -1) << "an unknown action";
    EXPECT_EQ(b->force2d, 1);

    Read("run_speed 2\n");
    EXPECT_EQ(MovingIcon_Find(0), nullptr) << "reading the file again frees the block";
    EXPECT_EQ(MovingIcon_Find(-1), nullptr);
    // Character numbers run from 0 to kMovingIconCharacters - 1. One past the end must give null
    // both for finding a block and for starting one.
    EXPECT_EQ(MovingIcon_Find(kMovingIconCharacters), nullptr);
    EXPECT_EQ(MovingIcon_Begin(kMovingIconCharacters), nullptr);
    CharAnim_SetActionNameTables(nullptr, 0, nullptr);
    for (int k = 0; k < 3; ++k)
        gMovingIconDefaultOffset[k] = kept[k];
    MovingIcons_FreeAll();
}

TEST_F(CharTextKeywordsTest, TheGamesDefaultFearsGoToEveryoneButTheExemptBeforeTheFileIsRead)
{
    const CharDefaultPhobias kept = gCharDefaultPhobias;
    // With A as 0x2 and B as 0x4, a result of 0x6 in the table means that both fears were added,
    // 0x2 only the first, and 0 none.
    gCharDefaultPhobias.bitA = 0x2;
    gCharDefaultPhobias.bitB = 0x4;
    // Each case puts one bit into one flag word and fills the area fear. A spared number of -1
    // spares no one, while 0 names the fixture's only character.
    const struct {
        const char* what;
        int word;
        uint32_t bit;
        uint8_t area;
        int32_t spared;
        uint8_t phobia;
    } cases[] = {
        {"anyone", kFlagWordA, 0, 0, -1, 0x6},
        {"flag word F bit 12: only A", kFlagWordF, 1u << 12, 0, -1, 0x2},
        {"its area fear is exactly A", kFlagWordA, 0, 0x2, -1, 0},
        {"another area fear", kFlagWordA, 0, 0x8, -1, 0x6},
        {"an animal", kFlagWordF, 1u << 18, 0, -1, 0},
        {"a water vehicle", kFlagWordD, 1u << 12, 0, -1, 0},
        {"a flying vehicle", kFlagWordD, 1u << 14, 0, -1, 0},
        {"a ghost", kFlagWordA, 1u << 15, 0, -1, 0},
        {"a critter", kFlagWordD, 1u << 9, 0, -1, 0},
        {"a spared character", kFlagWordA, 0, 0, 0, 0},
    };
    for (const auto& k : cases) {
        // The fear mask and all flag words are emptied for each case, as the parameters would
        // otherwise carry over what the case before had set.
        params.phobia = 0;
        params.phobiaArea = k.area;
        for (uint32_t& w : params.flagWords)
            w = 0;
        params.flagWords[k.word] = k.bit;
        // The number goes into the second slot, so the check has to look past the first one to
        // find it.
        gCharDefaultPhobias.spared[1] = k.spared;
        Read("run_speed 1\n");
        EXPECT_EQ(params.phobia, k.phobia) << k.what;
    }
    gCharDefaultPhobias = CharDefaultPhobias{};
    params.phobia = 0;
    params.flagWords[kFlagWordA] = 0;
    Read("run_speed 1\n");
    EXPECT_EQ(params.phobia, 0) << "the game names no fears: nothing is added";
    gCharDefaultPhobias = kept;
}

TEST_F(CharTextKeywordsTest, ActionsAndCombatRoll)
{
    const char* const names[] = {"idle", "walk", "ride", nullptr};
    CharAnim_SetActionNameTables(names, 4, nullptr);
    // Names match in any case, so WALK gives 1, and ride is stored in riderAction instead of the
    // actions array. A name that the table lacks stores -1, while a keyword without a name writes
    // nothing.
    Read("walk_action WALK\nride_action ride\nidle_action nothing\npilot_skill_special2_action idle\njump_action\n");
    EXPECT_EQ(params.actions[kParamsActionWalk], 1);
    EXPECT_EQ(params.riderAction, 2);
    EXPECT_EQ(params.actions[kParamsActionIdle], -1) << "an unknown name";
    EXPECT_EQ(params.actions[kParamsActionPilotSpecial2], 0);
    EXPECT_EQ(params.actions[kParamsActionJump], -1) << "no name leaves the slot";
    CharAnim_SetActionNameTables(nullptr, 0, nullptr);

    // The option bit is set by hand first. The read does not name that option, so the bit can only
    // be gone if combat_roll clears its options before it reads the words behind it.
    params.flagWords[kFlagWordB] = 1u << 31;
    Read("combat_roll can_direct_land\n");
    EXPECT_EQ(params.flagWords[kFlagWordA] & (1u << 30), 1u << 30);
    EXPECT_EQ(params.flagWords[kFlagWordB] & (1u << 31), 0u) << "the options start cleared";
    EXPECT_EQ(params.flagWords[kFlagWordC] & 1u, 1u);
    // Here off ends the roll itself but not the line: can_get_up behind it is still read, and
    // can_direct_land, which is not named this time, loses its bit.
    Read("combat_roll off can_get_up\n");
    EXPECT_EQ(params.flagWords[kFlagWordA] & (1u << 30), 0u);
    EXPECT_EQ(params.flagWords[kFlagWordB] & (1u << 31), 1u << 31);
    EXPECT_EQ(params.flagWords[kFlagWordC] & 1u, 0u);
}

TEST_F(CharTextKeywordsTest, ModelPaintingShadowLocatorsAndAcceptedWords)
{
    // The model name sets a flag bit even though the list has no character called that. The
    // locators 3 and 15 give the mask 0x8008; the 2 behind the 16 is not read, so bit 2 stays
    // clear.
    Read("use_model Super_Small\npainting_never\nDieAir_PunchChance 250\nshadow_locators 3 15 16 2\n"
         "layers_default techno\n");
    EXPECT_EQ(params.flagWords[kFlagWordE] & (1u << 28), 1u << 28);
    EXPECT_EQ(entry.modelCharacter, 0xFFFF) << "no such character";
    EXPECT_EQ(entry.paintingMode, 2);
    EXPECT_EQ(params.dieAirPunchChance, 100);
    EXPECT_EQ(params.shadowLocators, (uint64_t(1) << 3) | (uint64_t(1) << 15)) << "16 ends the list";
    EXPECT_EQ(params.flagWords[kFlagWordA] & 1u, 1u) << "an accepted word leaves the next one to the table";
    // The keyword builds its mask from 0 each time, so without numbers it clears the mask of the
    // read before.
    Read("DieAir_PunchChance -4\nshadow_locators\n");
    EXPECT_EQ(params.dieAirPunchChance, 100) << "0 or less is ignored";
    EXPECT_EQ(params.shadowLocators, 0u);
}

TEST_F(CharTextKeywordsTest, HandAndGrappleLocatorsAndForceTypes)
{
    // Both hands start at 7, a valid locator, so a slot that the keyword failed to reset would
    // show.
    params.handLocators[0] = params.handLocators[1] = 7;
    Read("hand_locators 16 4\n");
    EXPECT_EQ(params.handLocators[0], -1) << "both hands are reset; 16 leaves the left one none";
    EXPECT_EQ(params.handLocators[1], 4) << "the second value is still read";
    Read("hand_locators 2\n");
    EXPECT_EQ(params.handLocators[0], 2);
    EXPECT_EQ(params.handLocators[1], -1);
    Read("hand_locators\n");
    EXPECT_EQ(params.handLocators[0], -1);

    // None is 255 in these slots, where the hands use -1. Each value is judged by itself: a bad
    // first one does not stop the second from being stored.
    Read("debris_locators 3 99\n");
    EXPECT_EQ(params.debrisLocators[0], 3);
    EXPECT_EQ(params.debrisLocators[1], 255);
    Read("debris_locators -1 6\n");
    EXPECT_EQ(params.debrisLocators[0], 255);
    EXPECT_EQ(params.debrisLocators[1], 6);

    // The singular and the plural spelling write the same two fields. Unlike the hand locators
    // they are not reset first, so bad or missing values keep what was there.
    Read("grapple_locator 9 4\n");
    EXPECT_EQ(params.grappleLocator, 9);
    EXPECT_EQ(params.grappleSecondLocator, 4);
    Read("grapple_locators -1 16\ngrapple_locator\n");
    EXPECT_EQ(params.grappleLocator, 9) << "values outside 0..15 and a missing one are ignored";
    EXPECT_EQ(params.grappleSecondLocator, 4);
    Read("grapple_locators 2\n");
    EXPECT_EQ(params.grappleLocator, 2);
    EXPECT_EQ(params.grappleSecondLocator, 4) << "a missing second value leaves it";

    // The last word behind the keyword decides: Y followed by XY gives 1, and XY followed by an
    // unknown word gives 0. The field is set to 0 before each case.
    const struct {
        const char* text;
        uint8_t type;
    } cases[] = {{"force_type XY\n", 1}, {"force_type y\n", 2}, {"force_type Y XY\n", 1},
                 {"force_type XY other\n", 0}, {"force_type\n", 0}};
    for (const auto& k : cases) {
        params.forceType = 0;
        Read(k.text);
        EXPECT_EQ(params.forceType, k.type) << k.text;
    }
    EXPECT_EQ(gCharacterParamsTemplate.forceType, 1) << "a type moves in x and y unless its text says otherwise";
}

TEST_F(CharTextKeywordsTest, ChancesConesAndTypesByName)
{
    EXPECT_EQ(params.stunDieChance, 64);
    // A chance is stored in 128ths, without its sign and limited to 128: 0.5 gives 64, -0.25 gives
    // 32, and 1.5 would give 192 but is held at 128.
    const struct {
        const char* text;
        uint8_t chance;
    } chances[] = {{"stun_die_chance 0.5\n", 64}, {"stun_die_chance -0.25\n", 32}, {"stun_die_chance 1\n", 128},
                   {"stun_die_chance 1.5\n", 128}, {"stun_die_chance 0\n", 0}};
    for (const auto& k : chances) {
        Read(k.text);
        EXPECT_EQ(params.stunDieChance, k.chance) << k.text;
    }
    Read("coupled_ai_control_cone 90\npilot_skill_control 40\n");
    // The cone is kept as a 16-bit angle in which 65536 is a full turn, about 182.04 units to the
    // degree; 90 degrees comes to about 16384.
    EXPECT_EQ(params.coupledAiControlCone, uint16_t(90 * 182.04445f));
    EXPECT_EQ(params.pilotSkillControl, 40);

    auto* const keptClasses = gTakeOverClassIndex;
    // The hook knows pirate alone, as 4; its -1 for other names is stored as 255.
    gTakeOverClassIndex = [](const char* n) -> int32_t { return std::strcmp(n, "pirate") ? -1 : 4; };
    Read("variant_limits_take_over pirate\n");
    EXPECT_EQ(params.variantLimitsTakeOver, 4);
    Read("variant_limits_take_over ninja\n");
    EXPECT_EQ(params.variantLimitsTakeOver, 255) << "a class not in the table";
    gTakeOverClassIndex = keptClasses;

    // The game-wide bolt table holds its default record, "null", before a load.
    Read("bolt_type null\ntorpedo_type nothing\n");
    EXPECT_EQ(params.boltType[0], 0);
    EXPECT_EQ(params.boltType[1], 0) << "the working copy";
    EXPECT_EQ(params.torpedoType[0], -1);
    EXPECT_EQ(params.torpedoType[1], -1);
    Read("bolt_type\n");
    EXPECT_EQ(params.boltType[0], -1) << "no word: none";

    alignas(16) static uint8_t region[16384];
    uint8_t* cursor = region;
    // The number in each pair is what gets stored, not the row: Remote stands in row 1 but gives
    // 3. The null name ends the list.
    static const DetonatorName names[] = {{2, "Timed"}, {3, "Remote"}, {0, nullptr}};
    Detonators_Init(4, -1, -1, -1, 0, &cursor, 0, names);
    Read("detonator_type Remote\n");
    EXPECT_EQ(params.detonatorType, 3);
    Read("detonator_type Sticky\n");
    EXPECT_EQ(params.detonatorType, 255);
    Detonators_Release();

    const TerrainEntry keptLayer = gLayers[14];
    gLayers[14].phobiaBits = 0x4; // the fear type "Snake" gives this row's bits
    PhobiaNames_SetIndex(1);
    Read("phobia Snake\nphobia_area Snake\n");
    EXPECT_EQ(params.phobia, 0x4);
    EXPECT_EQ(params.phobiaArea, 0x4);
    // Only the fears of phobia are cleared here. The area fears are a mask of their own, which
    // therefore still holds 0x4.
    Read("phobia Snake off\nphobia Unicorn\n");
    EXPECT_EQ(params.phobia, 0) << "\"off\" clears; an unknown type has no bits";
    EXPECT_EQ(params.phobiaArea, 0x4);
    PhobiaNames_SetIndex(0);
    gLayers[14] = keptLayer;
}

TEST_F(CharTextKeywordsTest, TheDisplayNameComesFromTheCharacterTexts)
{
    ry::test::FileLayerRoot files;
    // The TYPE column decides which texts may serve as names: HERO_NAME is of type char, whereas
    // OTHER_NAME exists in the bank but is of type level and must not be used.
    files.Write("text.txt", "LABEL PLATFORM TYPE ENGLISH\n"
                            "HERO_NAME All char \"The Hero\"\n"
                            "OTHER_NAME All level \"Not a character\"\n");
    RyStringBankSetCurrent(0);
    ASSERT_GT(RyStringBankLoad("text.txt", "LABEL", "ENGLISH"), 0);
    Read("name HERO_NAME\n");
    ASSERT_NE(entry.displayName, nullptr);
    EXPECT_STREQ(entry.displayName, "The Hero");
    // The entry held a proper name before this read. An unknown key replaces it with a fixed text
    // instead of leaving the old name in place.
    Read("name_char NO_SUCH_NAME\n");
    EXPECT_EQ(entry.displayName, GameText_Get(5)) << "a key the banks do not hold gives the unknown name";
    Read("name\n");
    EXPECT_EQ(entry.displayName, GameText_Get(6)) << "without a key: the unnamed text";
    Read("name OTHER_NAME\n");
    EXPECT_STRNE(entry.displayName, "Not a character") << "only the character texts count";
    RyStringBankLoad("none", "LABEL", "ENGLISH");
    RySetContextName(nullptr);
}

TEST_F(CharTextKeywordsTest, DefineLocatorMapsOneOfTheFirstEightDefinedNamesOntoALocator)
{
    // A name's place in this list is its slot: hand_r is the eighth, slot 7, while ninth would be
    // slot 8, one more than the eight that can be mapped.
    std::string names = "n0\nn1\nn2\nn3\nn4\nn5\nn6\nhand_r\nninth\n";
    uint8_t table[128];
    uint8_t* cursor = table;
    RyParser* p = RyParOpenMem("defined_locators.txt", names.data(), uint32_t(names.size()));
    ASSERT_EQ(DefinedLocators_Read(p, &cursor, table + sizeof table), 9);
    RyParCloseFile(p);
    // Only the first line stores a locator. The others cover a value of none, a value out of
    // range, a name past the eighth, an unknown name and a missing value.
    Read("define_locator HAND_R 12\ndefine_locator n0 -1\ndefine_locator n1 16\ndefine_locator ninth 3\n"
         "define_locator unknown 2\ndefine_locator n2\n");
    EXPECT_EQ(params.definedLocators[7], 12);
    EXPECT_EQ(params.definedLocators[0], 255) << "-1 is none";
    EXPECT_EQ(params.definedLocators[1], 255) << "16 is no locator";
    EXPECT_EQ(params.definedLocators[2], 255) << "no value";
    // The text gives no usable line for these slots, so a value here would mean that the ninth or
    // the unknown name had been written to a wrong slot.
    for (int i = 3; i < 7; ++i)
        EXPECT_EQ(params.definedLocators[i], 255) << i;
    DefinedLocators_Clear();
}

TEST_F(CharTextKeywordsTest, TimeBaseDefaultsOfVehicles)
{
    // A type that is not a vehicle keeps its own time base, so the fixture's numbers must come
    // through unchanged.
    Read("walk_speed 1\n");
    EXPECT_EQ(params.tbDistance[0], 10);
    EXPECT_EQ(params.tbDistance[1], 5);
    EXPECT_EQ(params.tbDivider[0], 4);
    EXPECT_EQ(params.tbDivider[1], 2);
    Read("vehicle\n");
    // The vehicle defaults replace all four slots, and the last two become 0.
    const uint8_t distance[4] = {50, 25, 0, 0}, divider[4] = {4, 2, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(params.tbDistance[i], distance[i]);
        EXPECT_EQ(params.tbDivider[i], divider[i]);
    }
    EXPECT_EQ(params.traits & kTypeVehicle, kTypeVehicle);
    // Values in the text win over the vehicle defaults. The second keyword has a distance but no
    // divider, so its 20 is dropped as well and the default 25 stays.
    Read("vehicle\ntimebaseupdate1 30 3\ntimebaseupdate2 20\n");
    EXPECT_EQ(params.tbDistance[0], 30);
    EXPECT_EQ(params.tbDivider[0], 3);
    EXPECT_EQ(params.tbDistance[1], 25) << "a missing second value leaves the slot";
}

TEST_F(CharTextKeywordsTest, JumpTimeAndHeightFromGravity)
{
    // Even an empty text has its jump worked out. With speed v and gravity g the time is 2v/g and
    // the height v*v/2g: speed 2 and gravity 5 give 0.8 and 0.4.
    Read("");
    EXPECT_NEAR(params.jumpTime, 0.8f, 1e-5f);
    EXPECT_NEAR(params.jumpHeight, 0.4f, 1e-5f);
    EXPECT_FLOAT_EQ(params.jump2Time, 0.0f) << "no second jump speed";
    // The second jump uses its own speed with the same gravity: 2 * 5 / 10 is 1, and 25 / 20 is
    // 1.25.
    Read("air_gravity -10\njump_2_speed 5\n");
    EXPECT_NEAR(params.jump2Time, 1.0f, 1e-5f);
    EXPECT_NEAR(params.jump2Height, 1.25f, 1e-5f);
    // Both results are divided by the gravity, so 0 needs a case of its own, which gives 0 for
    // time and height.
    Read("air_gravity 0\n");
    EXPECT_FLOAT_EQ(params.jumpTime, 0.0f);
    EXPECT_FLOAT_EQ(params.jumpHeight, 0.0f);
}

// A text file that leaves the movement values out keeps the template's: a
// type with no speeds, acceleration or turn rate could neither move nor turn.
TEST(CharTextTemplate, AFileWithoutMovementValuesKeepsTheTemplates)
{
    CharListEntry entry;
    // The parameters start as a copy of the template. A plain CharacterParams would not do, since
    // its run speed is 0, as the pak test below relies on.
    CharacterParams params = gCharacterParamsTemplate;
    entry.params = &params;
    CharListEntry* savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    gCharList = &entry;
    gCharListCount = 1;
    const std::string text = "mass 2\n";
    CharText_Parse(0, "x", "x", nullptr, nullptr, text.data(), uint32_t(text.size()), 0, nullptr, nullptr);
    gCharList = savedList;
    gCharListCount = savedCount;
    // The rows are built after the parse, so each value is what the read left in the parameters,
    // next to the number expected from the template.
    const struct {
        const char* keyword;
        float value, expected;
    } rows[] = {
        {"stop_speed", params.stopSpeed, 0.1f},       {"tiptoe_speed", params.tiptoeSpeed, 1.0f},
        {"walk_speed", params.walkSpeed, 2.0f},       {"run_speed", params.runSpeed, 3.0f},
        {"air_gravity", params.airGravity, -5.0f},    {"jump_speed", params.jumpSpeed, 2.0f},
        {"jump_2_speed", params.jump2Speed, 2.0f},    {"acceleration", params.acceleration, 5.0f},
        {"max_viewheight", params.maxViewHeight, 0.5f}, {"min_viewheight", params.minViewHeight, -0.5f},
        {"turn_rate", params.turnRate, 1.0f},         {"turn_rate_2", params.turnRate2, 1.0f},
        {"speed_up_time", params.speedUpTime, 1.0f},  {"slow_down_time", params.slowDownTime, 1.0f},
        {"blobshadow_size", params.blobShadowSize, 99.0f},
    };
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(row.value, row.expected) << row.keyword;
    EXPECT_EQ(params.weight, 1);
    EXPECT_EQ(params.viewRange, 6);
    EXPECT_EQ(params.hearDistance, 3);
    EXPECT_FLOAT_EQ(entry.mass, 2.0f);
}

TEST_F(CharTextKeywordsTest, HeadLightsUntilTheClosingBrace)
{
    // Light 6 does not exist, so the block is never entered: hit_points on the next line counts as
    // usual, and the lone brace does no harm.
    Read("headlight_start 6\nhit_points 4\n}\n", true);
    EXPECT_EQ(params.hitPoints, 4) << "no light selected: the lines read as keywords";
    EXPECT_EQ(params.headLights, nullptr);
    // Lights are numbered from 1, so light 2 is index 1. The angle is stored as its cosine, 0.5
    // for 60 degrees, and a negative flash time becomes 0. Of the two hit_points lines only the
    // one behind the brace counts.
    Read("headlight_start 2\nlocator 3\ncolour 1 0.5 0.25\nangle 60\nhit_points 9\nflash_on_time -1\n}\nhit_points 5\n",
        true);
    ASSERT_NE(params.headLights, nullptr);
    EXPECT_EQ(params.hitPoints, 5) << "inside the block hit_points is not a light keyword";
    const CharHeadLight& light = params.headLights[1];
    EXPECT_EQ(light.locator, 3);
    EXPECT_FLOAT_EQ(light.colour[1], 0.5f);
    EXPECT_NEAR(light.cosAngle, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(light.flashOnTime, 0.0f);
    // The block holds more than the light that was given. The others keep their defaults, where
    // locator 255 means none.
    EXPECT_EQ(params.headLights[0].locator, 255);
    EXPECT_FLOAT_EQ(params.headLights[0].cosAngle, 0.82f);
    CharHeadLight* first = params.headLights;
    Read("headlight_start 1\nlocator 7\n}\n", true);
    EXPECT_EQ(params.headLights, first) << "an existing block stays";
    EXPECT_EQ(first[0].locator, 255);
    // The first parameters already own a block, which blocks any new one, so a new record is
    // needed to see when a block is created.
    CharacterParams fresh;
    entry.params = &fresh;
    Read("headlight_start 1\nlocator 16\n}\n", true);
    EXPECT_EQ(fresh.headLights, nullptr) << "locator out of range: none given";
    Read("headlight_start 1\nlocator 1\n}\n");
    EXPECT_EQ(fresh.headLights, nullptr) << "no arena, no block";
    // The local record ends with this test, so the entry must not go on pointing at it.
    entry.params = &params;
}

// The super appearance is gathered over the file and copied into the read's
// arena only when a "super_" keyword gave it something, once per type.
TEST_F(CharTextKeywordsTest, TheSuperAppearanceIsCopiedOnceWhenAKeywordGaveIt)
{
    // The name lets super_face find this very entry, which is character 0.
    std::strcpy(entry.name, "hero");
    Read("super_hat_obj hat_x\n");
    EXPECT_EQ(params.superAppearance, nullptr) << "no arena, no block";
    Read("hair_layer 200\nhat_layer 4\nsuper_face nobody\nsuper_hair_tex " + std::string(32, 'n') + "\n", true);
    EXPECT_EQ(params.hairLayer, 200);
    EXPECT_EQ(params.superAppearance, nullptr)
        << "the plain layers, an unknown face and a name of 32 characters give the appearance no data";

    // 31 characters is the longest name that is taken. The same text has one of 32 as well, to
    // show both sides of the limit in a single read.
    const std::string longest(31, 'l');
    Read("hair_layer 200\nsuper_hat_obj hat_x\nsuper_head_front_tex " + std::string(32, 'f') +
             "\nsuper_head_tex " + longest + "\nsuper_glasses_right_tex g_r\nsuper_head_layer -2\n"
             "super_skirt_tex skirt\nsuper_face HERO\n",
        true);
    const AppearanceRecord* a = params.superAppearance;
    ASSERT_NE(a, nullptr);
    // The record has to lie wholly inside the arena: a + 1 is the first address after it and may
    // at most equal the arena's end.
    EXPECT_GE(reinterpret_cast<const uint8_t*>(a), arena);
    EXPECT_LE(reinterpret_cast<const uint8_t*>(a + 1), arena + sizeof arena);
    EXPECT_STREQ(a->objects[kAppearanceHatObject], "hat_x");
    EXPECT_STREQ(a->objects[kAppearanceHairObject], "");
    EXPECT_STREQ(a->textures[kAppearanceHeadTex], longest.c_str());
    EXPECT_STREQ(a->textures[kAppearanceHeadFrontTex], "") << "a name of 32 characters is ignored";
    EXPECT_STREQ(a->textures[kAppearanceGlassesRightTex], "g_r");
    EXPECT_STREQ(a->textures[kAppearanceSkirtTex], "skirt");
    // The parameters hold the layer as an unsigned byte, while this field is signed: 200 - 256 is
    // -56.
    EXPECT_EQ(a->hairLayer, -56) << "the plain hair layer's byte, read back signed";
    EXPECT_EQ(a->headLayer, -2);
    // The appearance is gathered anew for each read. The hat layer 4 came from an earlier text, so
    // this one has none and shows -1.
    EXPECT_EQ(a->hatLayer, -1);
    EXPECT_EQ(a->faceChar, 0);
    EXPECT_EQ(a->hasData, 1);
    EXPECT_EQ(params.flagWords[kFlagWordA] & (1u << 17), 1u << 17) << "a skirt makes a girl";
    EXPECT_EQ(params.traits & kTypeGirl, kTypeGirl);

    Read("super_hat_obj other\nsuper_hat_layer 9\n", true);
    EXPECT_EQ(params.superAppearance, a) << "an existing block stays";
    EXPECT_STREQ(a->objects[kAppearanceHatObject], "hat_x");
    EXPECT_EQ(a->hatLayer, -1);

    CharacterParams fresh;
    entry.params = &fresh;
    // The new record's block starts at the arena's beginning again, so the pointer to the first
    // type's appearance must not be read from here on.
    Read("super_hat_layer 3\n", true);
    ASSERT_NE(fresh.superAppearance, nullptr) << "a layer alone gives data";
    EXPECT_EQ(fresh.superAppearance->hatLayer, 3);
    EXPECT_EQ(fresh.superAppearance->faceChar, -1);
    EXPECT_EQ(fresh.flagWords[kFlagWordA] & (1u << 17), 0u);
    entry.params = &params;
}

TEST_F(CharTextKeywordsTest, ExtraTableAndColours)
{
    // The counter is static so that the lambda can use it without a capture; only such a lambda
    // converts to the plain function pointer that the table holds.
    static int calls = 0;
    static const RyParCommandEx extra[] = {{"variant", [](RyParser*, void* a) {
                                                calls += static_cast<CharacterParams*>(a) != nullptr;
                                            }},
        {nullptr, nullptr}};
    calls = 0;
    // The text is two lines of ten characters each, hence the length of 20. The extra table
    // receives the type's parameters as its argument, and its keywords match in any case.
    CharText_Parse(0, "x", "x", nullptr, nullptr, "Variant a\nvariant b\n", 20, 0, extra, nullptr);
    EXPECT_EQ(calls, 2);
    char text[] = "purple Orange pink";
    RyParser* p = RyParOpenMem("colour", text, sizeof text - 1);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(RyParNextLine(p));
    // Each call uses up one word of the line: purple is 3, orange 4 in any case, pink is unknown,
    // and the fourth call finds nothing left.
    EXPECT_EQ(CharText_ColourByName(p), 3);
    EXPECT_EQ(CharText_ColourByName(p), 4);
    EXPECT_EQ(CharText_ColourByName(p), -1);
    EXPECT_EQ(CharText_ColourByName(p), -1) << "no word";
    RyParClose(p);
}

TEST_F(CharTextKeywordsTest, TheRedirectIsReadFirstAndTheOwnFileOnTop)
{
    std::strcpy(entry.folder, "heroes");
    std::strcpy(entry.name, "bob");
    ry::test::FileLayerRoot root;
    root.Write("chars/heroes/bob.txt", "txt_file base\nrun_speed 7\n");
    root.Write("chars/heroes/base.txt", "run_speed 3\nwalk_speed 2\n");
    uint8_t* cursor = arena;
    // The own file sets only run_speed, so walk_speed 2 can come from base.txt alone, while the 3
    // there has to give way to the 7.
    CharText_LoadAll(1, nullptr, &cursor, arena + sizeof arena);
    EXPECT_FLOAT_EQ(params.walkSpeed, 2.0f) << "the named file was read";
    EXPECT_FLOAT_EQ(params.runSpeed, 7.0f) << "the own file read on top of it";

    // The result says what kind of redirect the file had, with the numbers of the scan test: first
    // 2, then 1 for a file that only redirects, then 0 for none.
    EXPECT_EQ(CharText_Parse(0, "heroes", "bob", nullptr, nullptr, nullptr, 0, 1, nullptr, nullptr), 2);
    root.Write("chars/heroes/bob.txt", "txt_file base\n");
    // The speed is emptied so that the 3 checked below can only have come from base.txt.
    params.runSpeed = 0.0f;
    EXPECT_EQ(CharText_Parse(0, "heroes", "bob", nullptr, nullptr, nullptr, 0, 1, nullptr, nullptr), 1);
    EXPECT_FLOAT_EQ(params.runSpeed, 3.0f);
    root.Write("chars/heroes/bob.txt", "run_speed 9\n");
    EXPECT_EQ(CharText_Parse(0, "heroes", "bob", nullptr, nullptr, nullptr, 0, 1, nullptr, nullptr), 0);
    EXPECT_FLOAT_EQ(params.runSpeed, 9.0f);
    // The own text is read after the redirect's, so when that file is missing run_speed 1 is never
    // reached and the 9 stays.
    root.Write("chars/heroes/bob.txt", "txt_file gone\nrun_speed 1\n");
    EXPECT_EQ(CharText_Parse(0, "heroes", "bob", nullptr, nullptr, nullptr, 0, 1, nullptr, nullptr), 0)
        << "a missing redirect file ends the parse";
    EXPECT_FLOAT_EQ(params.runSpeed, 9.0f);
    // A missing file also returns 0, so the result alone does not tell it from a file without a
    // redirect.
    EXPECT_EQ(CharText_Parse(0, "heroes", "nobody", nullptr, nullptr, nullptr, 0, 1, nullptr, nullptr), 0);
}

TEST_F(CharTextKeywordsTest, LocatorsLayersAndRanges)
{
    Read("head_locator 4\ntarget_locator 6\ngrapple_gun_locator -1\nrocket_locator 16\ncharplatform_locator 2\n"
         "pivot_locator_2 9\nweapon_locator 1\nweapon_shoot_locator_3 7\nry_taillight_locator 12\n");
    // Keywords with a number count from 1 and arrays from 0: pivot_locator_2 fills index 1 and
    // weapon_shoot_locator_3 index 2. A keyword without a number, such as weapon_locator, fills
    // index 0.
    EXPECT_EQ(params.namedLocators[2], 4);
    EXPECT_EQ(params.namedLocators[12], 6) << "an alias of the sight locator";
    EXPECT_EQ(params.namedLocators[19], 255) << "-1 is kept as none";
    EXPECT_EQ(params.namedLocators[0], 255) << "16 is out of range and ignored";
    EXPECT_EQ(params.platformLocator, 2);
    EXPECT_EQ(params.pivotLocators[1], 9);
    EXPECT_EQ(params.weaponLocators[0], 1);
    EXPECT_EQ(params.weaponShootLocators[2], 7);
    EXPECT_EQ(params.lightLocators[1], 12);
    // The 40 ends the layer list, so the 5 behind it is not read and the second slot keeps 255.
    Read("backpack_layer 3 40 5\ncape_layer 6\nvariant_dummy\ncustomisable 2\n");
    EXPECT_EQ(params.backpackLayers[0], 3);
    EXPECT_EQ(params.backpackLayers[1], 255) << "reading stops at a value above 31";
    EXPECT_EQ(params.capeLayer, 6);
    EXPECT_EQ(params.customisable, 2);
    EXPECT_EQ(params.variant, 0) << "a customisable type has variant group 0";
}

} // namespace

namespace {

// Keywords naming other characters look them up in the list: -1 unknown.
TEST(CharTextNames, OtherCharactersAndTheWhip)
{
    // The places in this list are the numbers that the keywords store: hero is 0, whip 1 and
    // sidekick 2.
    CharListEntry list[3];
    CharacterParams params;
    std::strcpy(list[0].name, "hero");
    std::strcpy(list[1].name, "whip");
    std::strcpy(list[2].name, "sidekick");
    list[0].params = &params;
    CharListEntry* savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    gCharList = list;
    gCharListCount = 3;
    auto read = [](const std::string& text) {
        return CharText_Parse(0, "x", "hero", nullptr, nullptr, text.data(), uint32_t(text.size()), 0, nullptr,
                              nullptr);
    };
    // No char is named behind has_whip, which brings in the default whip, character 1; the word
    // after tex picks the texture by name.
    read("alter_ego Sidekick\nextra_char whip\nfear nobody\ncustomiser_identity hero\nsuper_face sidekick\n"
         "has_whip tex Chain\n");
    EXPECT_EQ(params.alterEgo, 2);
    EXPECT_EQ(params.extraChar, 1);
    EXPECT_EQ(params.fearChar, -1);
    EXPECT_EQ(params.customiserIdentity, 0);
    EXPECT_EQ(params.flagWords[kFlagWordC] & (1u << 9), 1u << 9);
    EXPECT_EQ(params.whipChar, 1) << "the character named whip by default";
    EXPECT_EQ(params.whipTexture, 4);
    // The texture was 4 after the read before and is 5 now, so has_whip goes back to its default
    // first and an unknown name then leaves that alone.
    read("has_whip char sidekick tex Rope\n");
    EXPECT_EQ(params.whipChar, 2);
    EXPECT_EQ(params.whipTexture, 5) << "an unknown rope keeps the whip's own texture";
    // The off comes after a character was named and still wins, leaving -1. Snake behind it is not
    // read.
    read("has_whip char sidekick off tex Snake\nalter_ego\n");
    EXPECT_EQ(params.flagWords[kFlagWordC] & (1u << 9), 0u);
    EXPECT_EQ(params.whipChar, -1);
    EXPECT_EQ(params.whipTexture, 5) << "off ends the keyword";
    EXPECT_EQ(params.alterEgo, -1) << "no word names no one";
    gCharList = savedList;
    gCharListCount = savedCount;
}

} // namespace

namespace {

// The full pass over the text pak: a redirect inside the pak, and a type
// missing from it read from its loose file.
TEST(CharTextPak, TextsComeFromThePakAndAMissingOneFromItsLooseFile)
{
    CharListEntry list[3];
    CharacterParams params[3];
    const char* names[3] = {"bob", "ann", "eve"};
    for (int i = 0; i < 3; ++i) {
        std::strcpy(list[i].folder, "heroes");
        std::strcpy(list[i].name, names[i]);
        list[i].params = &params[i];
    }
    CharListEntry* savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    gCharList = list;
    gCharListCount = 3;
    ry::test::FileLayerRoot root;
    // Names inside the pak are written with backslashes, while the loose files use forward
    // slashes.
    root.Write("chars/charstxt.fpk",
               ry::test::PakBytes({{"chars\\heroes\\bob.txt", "walk_speed 5\ntxt_file base\nrun_speed 7\n"},
                                   {"chars\\heroes\\base.txt", "run_speed 3\nhover_height 2\nwalk_speed 1\n"},
                                   {"chars\\heroes\\eve.txt", "  \n"}}));
    // The loose files carry speeds that the pak does not have, so the number found shows which
    // source was read.
    root.Write("chars/heroes/bob.txt", "run_speed 99\n");
    root.Write("chars/heroes/ann.txt", "run_speed 4\n");
    root.Write("chars/heroes/eve.txt", "run_speed 8\n");
    std::vector<uint8_t> arena(64 * 1024);
    uint8_t* cursor = arena.data();
    CharText_LoadAll(1, nullptr, &cursor, arena.data() + arena.size());
    EXPECT_FLOAT_EQ(params[0].hoverHeight, 2.0f) << "the redirect's text from the pak";
    EXPECT_FLOAT_EQ(params[0].runSpeed, 7.0f) << "the own text on top, from the pak, not the loose file";
    // In bob's text walk_speed stands before the redirect and still beats the 1 from base, because
    // the whole own text is read after the named one.
    EXPECT_FLOAT_EQ(params[0].walkSpeed, 5.0f);
    EXPECT_FLOAT_EQ(params[1].runSpeed, 4.0f) << "not in the pak: the loose file";
    // A pak entry that holds only blanks still counts as found: the loose file with 8 is not
    // tried, and the entry is not marked as read.
    EXPECT_FLOAT_EQ(params[2].runSpeed, 0.0f) << "an empty text in the pak is skipped";
    EXPECT_EQ(list[0].kindFlags & 1u, 1u) << "read";
    EXPECT_EQ(list[2].kindFlags & 1u, 0u);

    // The level pass reads loose files of the types loaded in the default context only.
    ASSERT_NE(CharTable_Create(3, 878, list, nullptr), nullptr);
    chartypes::test::LoaderScope loaderScope;
    // Only ann gets a record. Both loose files below say 6, so eve's speed staying at 0 shows that
    // a type without a record is passed over.
    CharRecord ann;
    ann.id = 1;
    ann.context = gResourceLoader->current;
    CharTable_AddRecord(nullptr, &ann);
    root.Write("chars/heroes/ann.txt", "run_speed 6\n");
    root.Write("chars/heroes/eve.txt", "run_speed 6\n");
    CharText_LoadAll(0, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(params[1].runSpeed, 6.0f);
    EXPECT_FLOAT_EQ(params[2].runSpeed, 0.0f) << "no record";
    // The record is a local of this test, so it is taken out of the table before the table goes.
    CharTable_RemoveRecord(nullptr, &ann);
    CharTable_Destroy();
    gCharList = savedList;
    gCharListCount = savedCount;
}

} // namespace

namespace {

TEST_F(CharTextKeywordsTest, WheelBaseLightLocatorAndPlacementBlocks)
{
    // The second awkward_shape has a radius but no locator and takes no slot, so the third lands
    // in slot 1 with radius 0 and not 1. The wheel's x loses its sign while back_z keeps it, and
    // frontZ, not given, has its default of 0.2.
    Read("wheel_base front_x -0.5 back_z -0.7 one_back_wheel pivot back_to_front\nry_taillight_locator 3\n"
         "awkward_shape locator 4 terrain_xz radius -0.25\nawkward_shape radius 1\nawkward_shape locator 6 terrain\n",
         true);
    ASSERT_NE(params.wheelBaseBlock, nullptr);
    EXPECT_FLOAT_EQ(params.wheelBaseBlock->frontX, 0.5f) << "absolute value";
    EXPECT_FLOAT_EQ(params.wheelBaseBlock->frontZ, 0.2f);
    EXPECT_FLOAT_EQ(params.wheelBaseBlock->backZ, -0.7f);
    EXPECT_EQ(params.wheelBaseBlock->mode, 4);
    EXPECT_EQ(params.wheelBaseBlock->flags, kWheelBaseOneBackWheel);
    EXPECT_EQ(params.wheelBase, 4) << "the mode the pivots read";
    EXPECT_EQ(params.flagWords[kFlagWordA] & (1u << 21), 1u << 21);
    ASSERT_NE(params.lightLocatorBlock, nullptr);
    EXPECT_EQ(params.lightLocatorBlock[0], 255);
    EXPECT_EQ(params.lightLocatorBlock[1], 3);
    ASSERT_NE(params.terrainPlacement, nullptr);
    EXPECT_EQ(params.terrainPlacement->locators[0], 4);
    EXPECT_EQ(params.terrainPlacement->modes[0], kAwkwardModeTerrainXZ);
    EXPECT_FLOAT_EQ(params.terrainPlacement->radii[0], 0.25f);
    EXPECT_EQ(params.terrainPlacement->locators[1], 6) << "a sphere without a locator leaves its slot free";
    EXPECT_EQ(params.terrainPlacement->modes[1], kAwkwardModeTerrain);
    EXPECT_FLOAT_EQ(params.terrainPlacement->radii[1], 0.0f);

    const CharWheelBase* block = params.wheelBaseBlock;
    // The block stays as it is, but off still clears the flag bit and the wheelBase mode in the
    // parameters, so the pivots no longer see a wheel base.
    Read("wheel_base front_x 9 off back_x 3\n", true);
    EXPECT_EQ(params.wheelBaseBlock, block) << "an existing block stays";
    EXPECT_EQ(params.flagWords[kFlagWordA] & (1u << 21), 0u);
    EXPECT_EQ(params.wheelBase, 0);
    CharacterParams fresh;
    entry.params = &fresh;
    Read("wheel_base\n", false);
    EXPECT_EQ(fresh.wheelBaseBlock, nullptr) << "no arena, no block";
    EXPECT_EQ(fresh.lightLocatorBlock, nullptr);
    entry.params = &params;
}

} // namespace

namespace {

// Default items name the game's item types; icons and weapons its icon name table.
TEST_F(CharTextKeywordsTest, DefaultItemsIconsAndWeapons)
{
    // An item is stored by its type id, here 7 or 9, and not by its place in this table;
    // always_got adds bit 16 to it.
    ItemType types[2];
    std::strcpy(types[0].name, "Key");
    types[0].typeId = 7;
    std::strcpy(types[1].name, "Book");
    types[1].typeId = 9;
    ItemTypeTable table{types, 2};
    ItemTypes_AddContainer(nullptr, &table);
    std::vector<uint8_t> names(64 * 1024);
    uint8_t* cursor = names.data();
    const SpecialNameEntry none[] = {{0xFF, 0, nullptr}};
    SpecialNames_Init(none, &cursor, names.data() + names.size(), 16, 512);
    StringTable8_Add("wand", 2);

    // A leftover value shows that the slots are emptied before the first item of a text goes in.
    // An empty slot holds 0xFFFF.
    params.defaultItems[0] = 3;
    Read("default_item key always_got\ndefault_item nothing\ndefault_item BOOK\n");
    EXPECT_EQ(params.defaultItems[0], 7u | 1u << 16) << "the file's first keyword empties the slots";
    EXPECT_EQ(params.defaultItems[1], 9u) << "an unknown item takes no slot";
    EXPECT_EQ(params.defaultItems[2], 0xFFFFu);
    // There are three slots, which take 7, 9 and 7. Joined they give 0xF, so bit 16 of the fourth
    // item's always_got has reached none of them.
    Read("default_item key\ndefault_item book\ndefault_item key\ndefault_item book always_got\n");
    EXPECT_EQ(params.defaultItems[2], 7u);
    EXPECT_EQ(params.defaultItems[0] | params.defaultItems[1] | params.defaultItems[2], 0xFu)
        << "a fourth item and its always_got mark nothing";
    Read("default_item key\nclear_default_items\n");
    EXPECT_EQ(params.defaultItems[0], 0xFFFFu);

    gCharTextFullPass = 0;
    Read("icon newicon\nweapon wand\n");
    EXPECT_EQ(entry.icon, 0xFFFF) << "only the full pass adds names";
    EXPECT_EQ(params.weaponObject, 0);
    gCharTextFullPass = 1;
    // The icon keyword adds two names, newicon and newicon1, so sword lands two places after the
    // icon.
    Read("icon newicon\nweapon sword level_scene vehicle_scene\n");
    ASSERT_NE(entry.icon, 0xFFFF);
    EXPECT_STREQ(StringTable8_Get(entry.icon), "newicon");
    EXPECT_EQ(StringTable8_Find("newicon1"), entry.icon + 1) << "the name with 1 is added too";
    ASSERT_EQ(params.weaponObject, entry.icon + 2);
    EXPECT_STREQ(StringTable8_Get(params.weaponObject), "sword");
    gCharTextFullPass = 0;

    // The name table and the item table were built on locals of this test, so both are dropped
    // before it ends.
    SpecialNames_Reset();
    ItemTypes_RemoveAll();
}

} // namespace

namespace {

TEST_F(CharTextKeywordsTest, StreaksAndSkinGroups)
{
    // Streak times are stored in 128ths and held between 0 and 128: 0.5 gives 64, 2 stops at 128
    // and -1 at 0. The third streak is not named and keeps its default of 32.
    Read("streak blue\nstreak_locators 3 16 col red time 0.5\nstreak_4_locators 15 -1 time 2 colour orange\n"
         "streak_2_locators 1 2 time -1\n");
    EXPECT_EQ(params.streakColours[0], 0);
    EXPECT_EQ(params.streakColours[1], 2);
    EXPECT_EQ(params.streakColours[3], 4);
    EXPECT_EQ(params.streakLocators[0][0], 3);
    EXPECT_EQ(params.streakLocators[0][1], 255) << "a locator above 15 is none";
    EXPECT_EQ(params.streakTimes[0], 64);
    EXPECT_EQ(params.streakTimes[3], 128);
    EXPECT_EQ(params.streakTimes[1], 0);
    EXPECT_EQ(params.streakTimes[2], 32);

    const int32_t savedCount = gCharSkinGroupCount;
    // A count of 0 makes the table start empty, so pale becomes group 0.
    gCharSkinGroupCount = 0;
    Read("skin_group pale\n");
    EXPECT_EQ(params.skinGroup, 0);
    Read("skin_group dark\n");
    EXPECT_EQ(params.skinGroup, 0) << "a type with a group adds no new one";
    // Without a group the type may add dark as group 1. It then has one, yet PALE still moves it
    // to group 0, since only adding a name is barred and not finding one; the count ends at 2.
    params.skinGroup = 255;
    Read("skin_group dark\nskin_group PALE\n");
    EXPECT_EQ(gCharSkinGroupCount, 2);
    EXPECT_EQ(params.skinGroup, 0) << "a known name in any case";
    // With the count at its limit there is no room for a new name, and the type stays without a
    // group.
    gCharSkinGroupCount = kCharSkinGroups;
    params.skinGroup = 255;
    Read("skin_group another\n");
    EXPECT_EQ(params.skinGroup, 255) << "twenty groups at most";
    gCharSkinGroupCount = savedCount;
}

} // namespace

namespace {

// The builder classes a type may place, by their names in the builder's class
// table (read before the builder exists, from its start-up classes).
TEST_F(CharTextKeywordsTest, BuilderAbilitiesAreClassMasksAndMarkTheType)
{
    BuilderEditor* const savedBuilder = theBuilderEditor;
    theBuilderEditor = nullptr;
    Read("builder_ability Terrain\nbuilder_ability PROPS\nbuilder_ability Nonsense\n");
    // The masks of the two known classes join to 0x1002, and the unknown name adds no bit.
    EXPECT_EQ(params.builderAbilities, 0x2u | 0x1000u);
    EXPECT_EQ(params.flagWords[kFlagWordC] & (1u << 4), 1u << 4);
    EXPECT_EQ(params.flagWords[kFlagWordE] & ((1u << 12) | (1u << 16)), (1u << 12) | (1u << 16));
    CharacterInstance c;
    // The class word is reached through the character's entry, so a null entry and a null
    // character both have to give 0.
    c.entry = &entry;
    EXPECT_EQ(Builder_CharacterClassWord(&c), 0x1002u);
    c.entry = nullptr;
    EXPECT_EQ(Builder_CharacterClassWord(&c), 0u);
    EXPECT_EQ(Builder_CharacterClassWord(nullptr), 0u);

    Read("clear_builder_abilities\n");
    EXPECT_EQ(params.builderAbilities, 0u);
    // A tester places nothing, whatever its abilities.
    Read("builder_ability Creatures\nbuilder_tester\n");
    EXPECT_EQ(params.builderAbilities, 0u);

    // The first record had abilities read into it, which set bit 16 of flag word E. A new one
    // shows what builder_tester does on its own.
    CharacterParams fresh;
    entry.params = &fresh;
    Read("builder_tester\n");
    EXPECT_EQ(fresh.flagWords[kFlagWordC] & (1u << 4), 1u << 4);
    EXPECT_EQ(fresh.flagWords[kFlagWordE] & (1u << 16), 0u) << "a tester still punches";
    entry.params = &params;
    theBuilderEditor = savedBuilder;
}

} // namespace

namespace {

TEST_F(CharTextKeywordsTest, AKeywordSharingAnEarlierOnesBitIsToldApartByItsSecondField)
{
    // "water_vehicle" and "floating_vehicle" set the list bit of "vehicle" too.
    Read("vehicle\n");
    // This text sets the shared list bit only. The two narrower keywords must also find their own
    // second field set before they answer true.
    EXPECT_TRUE(CharText_HasFlag(&entry, "vehicle"));
    EXPECT_FALSE(CharText_HasFlag(&entry, "water_vehicle")) << "a car is no boat";
    EXPECT_FALSE(CharText_HasFlag(&entry, "floating_vehicle"));
    // The water keyword adds its own field to the shared bit, which makes both it and vehicle
    // true.
    Read("water_vehicle\n");
    EXPECT_TRUE(CharText_HasFlag(&entry, "water_vehicle"));
    EXPECT_TRUE(CharText_HasFlag(&entry, "vehicle")) << "a boat is a vehicle";
}

} // namespace
