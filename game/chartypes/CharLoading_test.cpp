/*
 * Checks the character loading functions on a list of six made-up characters, so that each
 * expected number can be read off a short text or rule table. The fixture swaps the global
 * character list for its own and gives each test a fresh arena, through which one cursor runs:
 * successive calls in a test take memory one after the other. Tests of hooks and global lists put
 * in their own pointers and take them out before the end, since later tests read the same globals.
 */
#include "game/chartypes/CharLoading.h"

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTable.h"
#include "game/front-end/Appearance.h"
#include "game/levels/AreaText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Six listed characters, a..f; the list is put back after.
struct CharLoadingTest : ::testing::Test {
    CharListEntry entries[6];
    CharacterParams params[6];
    CharListEntry* savedList = nullptr;
    int32_t savedCount = 0;
    // Aligned to 8 because the built rules, which hold pointers, are laid in it as well as the id
    // lists.
    alignas(8) uint8_t arena[2048] = {};
    uint8_t* cursor = arena;
    void SetUp() override
    {
        savedList = gCharList;
        savedCount = gCharListCount;
        // Name, id and index agree: "a" is 0 and "f" is 5. The expected ids in the tests are these
        // indices.
        for (int i = 0; i < 6; ++i) {
            entries[i].name[0] = char('a' + i);
            entries[i].id = uint16_t(i);
            // The entry points at the fixture's parameters, so a test can change params[i] after
            // this and the entry shows it.
            entries[i].params = &params[i];
        }
        gCharList = entries;
        gCharListCount = 6;
    }
    void TearDown() override
    {
        gCharList = savedList;
        gCharListCount = savedCount;
    }
    static std::vector<CharIdItem> Items(const CharIdItem* list)
    {
        std::vector<CharIdItem> out;
        // A null list gives an empty vector, and the end mark is not copied, so sizes count real
        // items.
        for (; list && list->id != kCharIdListEnd; ++list)
            out.push_back(*list);
        return out;
    }
    static std::vector<int> Ids(const CharIdItem* list)
    {
        std::vector<int> out;
        for (const CharIdItem& i : Items(list))
            out.push_back(i.id);
        return out;
    }
    // The room is counted from the start of the arena, not from the cursor; a test that passes a
    // small one must rewind the cursor first.
    int32_t Parse(const std::string& text, CharIdItem** players, CharIdItem** residents, CharIdItem** cutscene,
                  CharIdItem** replay, CharAnimSetList* sets = nullptr, size_t room = sizeof(arena))
    {
        return CharLevelList_Parse("level", text.data(), uint32_t(text.size()), &cursor, arena + room, players,
                                   residents, cutscene, replay, sets);
    }
};

TEST_F(CharLoadingTest, LevelLinesGiveTheirListsWithClassBitsAndBossesFirst)
{
    CharIdItem *players = nullptr, *residents = nullptr, *cutscene = nullptr, *replay = nullptr;
    // "nobody" and "zz" are not in the character list, so their lines add nothing. The residents
    // come in the order d, e, b, f, with d and b the bosses.
    const std::string text = "character a player InFreeplayParty\ncharacter nobody player\n"
                             "character d resident expendable boss\ncharacter e resident\n"
                             "character b resident boss\ncharacter f resident\n"
                             "cutscene_character c\ncutscene_character zz\n"
                             "replay_character a player\nreplay_character a resident\nreplay_character b cutscene\n"
                             "replay_character c dancer\nreplay_character c resident\n";
    EXPECT_EQ(Parse(text, &players, &residents, &cutscene, &replay), 4);
    ASSERT_EQ(Items(players).size(), 1u);
    // 0x84 is the player bit 0x04 with the freeplay party bit 0x80.
    EXPECT_EQ(players[0].classBits, 0x84);
    EXPECT_EQ(players[0].loadFlag, 1);
    // From 3, 4, 1, 5 in file order the bosses 3 and 1 move to the front, and 4 and 5 keep their
    // order behind them.
    EXPECT_EQ(Ids(residents), (std::vector<int>{3, 1, 4, 5})) << "bosses first, both in file order";
    // The first resident is d: expendable 0x01 with boss 0x10.
    EXPECT_EQ(residents[0].classBits, 0x11);
    EXPECT_EQ(Ids(cutscene), (std::vector<int>{2}));
    EXPECT_EQ(cutscene[0].loadFlag, 0);
    // The second line for a is dropped as a repeat. The "dancer" line is dropped before c counts
    // as listed, so the later resident line for c is still taken.
    EXPECT_EQ(Ids(replay), (std::vector<int>{0, 1, 2})) << "a repeated name and an unknown word skip their line";
    EXPECT_EQ(replay[0].classBits, kCharClassPlayer);
    EXPECT_EQ(replay[1].classBits, kCharClassReplayCutscene);
    EXPECT_EQ(replay[1].loadFlag, 0);
    EXPECT_EQ(replay[2].classBits, 0);
    // The replay list is the last one copied: three items and the end mark make four.
    EXPECT_EQ(reinterpret_cast<const CharIdItem*>(cursor), replay + 4) << "the cursor passes the last end mark";

    // A list already filled is not asked for again; one not given is not read.
    CharIdItem* before = residents;
    // Residents is still filled from the first parse and the players pointer is null, so neither
    // line has a list to go to and the count is 0.
    EXPECT_EQ(Parse("character a resident\ncharacter b player\n", nullptr, &residents, nullptr, nullptr), 0);
    EXPECT_EQ(residents, before);
}

TEST_F(CharLoadingTest, ThePreScanFillsAsManyListsAsItIsGivenWords)
{
    const std::string text = "character a player\ncharacter b resident\ncutscene_character c\nreplay_character d player\n";
    // Three words ask for players, residents and cutscene, in that order; the replay line of the
    // text has no word to go to.
    CharIdEntry* area[3] = {};
    CharLists_PreScan("area", text.data(), uint32_t(text.size()), &cursor, arena + sizeof(arena), area, 3);
    ASSERT_NE(area[0], nullptr);
    EXPECT_EQ(area[0][0].character, 0);
    EXPECT_EQ(area[0][1].character, kCharIdEnd);
    ASSERT_NE(area[1], nullptr);
    EXPECT_EQ(area[1][0].character, 1);
    ASSERT_NE(area[2], nullptr);
    EXPECT_EQ(area[2][0].character, 2);
    EXPECT_EQ(area[2][0].kind, 0) << "cutscene only";

    // The fourth word takes the replay list and the fifth has no list, so it stays null. The
    // cursor has moved on, so these copies lie behind the area's lists.
    CharIdEntry* level[5] = {};
    CharLists_PreScan("level", text.data(), uint32_t(text.size()), &cursor, arena + sizeof(arena), level, 5);
    ASSERT_NE(level[3], nullptr);
    EXPECT_EQ(level[3][0].character, 3) << "the replay list";
    EXPECT_EQ(level[4], nullptr);
    CharIdEntry* none[2] = {};
    // The size 8 is the length of the text with its line end. A text without character lines
    // leaves the words null.
    CharLists_PreScan("empty", "music x\n", 8, &cursor, arena + sizeof(arena), none, 2);
    EXPECT_EQ(none[0], nullptr);
    EXPECT_EQ(none[1], nullptr);
}

TEST_F(CharLoadingTest, ListsStopAtTheirCapacityAndACopyThatDoesNotFitIsRefused)
{
    std::string text;
    // Ten lines for the same player show two things: the player list keeps repeats, unlike the
    // replay list, and it holds eight items at most.
    for (int i = 0; i < 10; ++i)
        text += "character a player\n";
    CharIdItem* players = nullptr;
    EXPECT_EQ(Parse(text, &players, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(Items(players).size(), 8u);

    // Rewound because the end given below is only 8 bytes from the arena's start.
    cursor = arena;
    CharIdItem* small = nullptr;
    // Two items and the end mark need 12 bytes at 4 each, so 8 are too few and the list is not
    // copied.
    EXPECT_EQ(Parse("character a player\ncharacter b player\n", &small, nullptr, nullptr, nullptr, nullptr, 8), 0);
    EXPECT_EQ(small, nullptr);
    EXPECT_EQ(cursor, arena) << "nothing taken";
    EXPECT_EQ(Parse("", &small, nullptr, nullptr, nullptr), 0);
}

TEST_F(CharLoadingTest, TheCastKeywordAndAnimationSetsOnce)
{
    // Of these f is added, a is already a resident from its own line, "nobody" is unknown and the
    // second f is a repeat. The null ends the cast before its ten names.
    static const char* const cast[] = {"f", "a", "nobody", "f", nullptr};
    // Static, so that the lambda below can use it without a capture; one with a capture would not
    // convert to the plain function pointer.
    static int sets[2];
    const char* const* savedCast = gCharLevelCastNames;
    auto* savedFind = gCharLevelFindAnimSet;
    gCharLevelCastNames = cast;
    gCharLevelFindAnimSet = [](const char* name) -> void* {
        return std::strcmp(name, "walks") == 0 ? &sets[0] : std::strcmp(name, "runs") == 0 ? &sets[1] : nullptr;
    };
    CharIdItem* residents = nullptr;
    CharAnimSetList list;
    // Both spellings of the keyword work. The second "walks" is a repeat and "swims" has no set,
    // which leaves two nodes in file order.
    Parse("character a resident\nload_cast\nanimset walks\nload_animset runs\nanimset walks\nanimset swims\n",
          nullptr, &residents, nullptr, nullptr, &list);
    EXPECT_EQ(Ids(residents), (std::vector<int>{0, 5})) << "listed and unknown names are skipped";
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.first->animSet, &sets[0]);
    EXPECT_EQ(list.last->animSet, &sets[1]);
    CharAnimSetList_Clear(&list);
    EXPECT_EQ(list.first, nullptr);
    gCharLevelCastNames = savedCast;
    gCharLevelFindAnimSet = savedFind;
}

TEST_F(CharLoadingTest, DependentIdsFollowTheRulesWithinTheirCapacity)
{
    const CharIdItem own0[] = {{0, 0, 0}, {kCharIdListEnd, 0, 0}};
    const CharIdItem own1[] = {{1, 0, 0}, {kCharIdListEnd, 0, 0}};
    const CharIdItem r3[] = {{3, 0, 0}, {kCharIdListEnd, 0, 0}};
    const CharIdItem r4[] = {{4, 0, 0}, {kCharIdListEnd, 0, 0}};
    const CharIdItem r5[] = {{5, 0, 0}, {kCharIdListEnd, 0, 0}};
    const CharIdItem none[] = {{kCharIdListEnd, 0, 0}};
    // Character 0 brings 3; character 1 brings 3 again, nothing, then 4; the rule without ids
    // brings 5 for variant group 7. The last entry, without ids and with group -1, ends the table.
    const ExtraModelRule rules[] = {
        {own0, -1, r3}, {own1, -1, r3}, {own1, -1, none}, {own1, -1, r4}, {nullptr, 7, r5}, {nullptr, -1, nullptr}};
    // Puts character 2 into the group of the rule without ids; no id list names it.
    params[2].variant = 7;
    const CharIdItem list[] = {{0, 1, 0}, {1, 1, kCharClassBoss}, {2, 1, 0}, {kCharIdListEnd, 0, 0}};
    CharIdItem out[8];
    CharList_CollectDependentIds(list, 3, rules, out, 8, 0);
    EXPECT_EQ(Ids(out), (std::vector<int>{3, 4, 5})) << "a result already collected is not repeated";
    CharList_CollectDependentIds(list, 3, rules, out, 2, 0);
    EXPECT_EQ(Ids(out), (std::vector<int>{3})) << "capacity 2: one id and the end mark";
    // The mask leaves out character 1, a boss, and with it the 4; the 3 stays because character 0
    // brings it too.
    CharList_CollectDependentIds(list, 3, rules, out, 8, kCharClassBoss);
    EXPECT_EQ(Ids(out), (std::vector<int>{3, 5})) << "an excluded character brings nothing";
    // The count ends the walk after character 0, before the end mark is reached.
    CharList_CollectDependentIds(list, 1, rules, out, 8, 0);
    EXPECT_EQ(Ids(out), (std::vector<int>{3}));

    auto* saved = gExtraModelRuleFilter;
    // Refuses both rules that bring 3. It reads the first result, which works here because each
    // rule before the terminator has a result list, even if only an end mark.
    gExtraModelRuleFilter = [](const ExtraModelRule* r) { return r->results[0].id == 3 ? 0 : 1; };
    CharList_CollectDependentIds(list, 3, rules, out, 8, 0);
    EXPECT_EQ(Ids(out), (std::vector<int>{4, 5}));
    gExtraModelRuleFilter = saved;

    const ExtraModelRule empty[] = {{nullptr, -1, nullptr}};
    // The 9 is a marker: it must be overwritten by the end mark here, and must survive the call
    // with capacity 1 below.
    out[0].id = 9;
    CharList_CollectDependentIds(list, 3, empty, out, 8, 0);
    EXPECT_EQ(out[0].id, kCharIdListEnd);
    out[0].id = 9;
    CharList_CollectDependentIds(list, 3, rules, out, 1, 0);
    EXPECT_EQ(out[0].id, 9) << "below capacity 2 nothing is written";

    int32_t index = -1;
    EXPECT_EQ(IdPairList_Find(list, 2, &index), 1);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(IdPairList_Find(list, 4, nullptr), 0);
    EXPECT_EQ(IdPairList_Find(nullptr, 0, nullptr), 0);
}

TEST_F(CharLoadingTest, ExtraModelRulesFollowTheStaticOnesInCharacterOrder)
{
    const CharIdItem own[] = {{4, 0, 0}, {kCharIdListEnd, 0, 0}};
    const ExtraModelRule statics[] = {{own, -1, own}, {nullptr, -1, nullptr}};
    const CharIdItem cloaks[] = {{5, 0, 0}, {kCharIdListEnd, 0, 0}};
    const CharIdItem* savedCloaks = gCloakCharacters;
    gCloakCharacters = cloaks;
    AppearanceRecord face;
    Appearance_Init(&face);
    face.faceChar = 2;
    params[1].superAppearance = &face;
    params[1].alterEgo = 3;
    // Bit 9 of flag word C makes the whip character count; character 3 below has a whip character
    // without it and gets no rule.
    params[1].flagWords[kFlagWordC] = 1u << 9;
    params[1].whipChar = 4;
    params[1].flagWords[kFlagWordE] = 1u << 29;
    // Id 0 is a real character, not "none", so it must yield a rule.
    params[1].extraChar = 0;
    params[3].whipChar = 2; // no whip flag: no rule
    params[5].extraChar = 1;

    const ExtraModelRule* rules = CharList_BuildExtraModelRules(statics, &cursor, arena + sizeof arena);
    ASSERT_NE(rules, nullptr);
    std::vector<std::pair<int, int>> got;
    const ExtraModelRule* r = rules;
    // Stops only where both the ids are null and the group is -1, since a group rule has null ids
    // too. The rules built here all have ids, so reading the first is allowed.
    for (; r->ids || r->variantGroup != -1; ++r)
        got.emplace_back(r->ids[0].id, r->results[0].id);
    // The static rule comes first, then character 1 with face 2, alter ego 3, whip 4, cloak 5 and
    // extra 0, then character 5 with its extra 1.
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{4, 4}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 0}, {5, 1}}));
    // Index 4 is the cloak rule, after the static, face, alter ego and whip rules. It points at
    // the global list itself, not at a copy.
    EXPECT_EQ(rules[4].results, cloaks);
    EXPECT_EQ(rules[1].ids[1].id, kCharIdListEnd) << "each own list is ended";
    // The loop left r on the terminator, so this checks that the terminator too lies within the
    // memory taken.
    EXPECT_LE(reinterpret_cast<const uint8_t*>(r + 1), cursor);

    uint8_t* before = cursor;
    // Sixteen bytes cannot hold seven rules and a terminator.
    EXPECT_EQ(CharList_BuildExtraModelRules(statics, &cursor, cursor + 16), nullptr);
    EXPECT_EQ(cursor, before);
    gCloakCharacters = savedCloaks;
}

} // namespace

namespace {

// Empty functions that serve as three distinct addresses to compare.
void Move(CharacterInstance*) {}
void Choose(CharacterInstance*) {}
void Pose(CharacterInstance*) {}

TEST_F(CharLoadingTest, CallbacksGoToTheMatchingEntriesAndANullOneLeavesItsSlot)
{
    // Entries 1 and 2 share the class flag; what tells them apart is bit 11 of flag word A, set
    // for 2.
    entries[1].kindFlags = 1u << 13;
    entries[2].kindFlags = 1u << 13;
    params[2].flagWords[kFlagWordA] = 1u << 11;
    params[3].variant = 1;
    CharList_AssignCallbacks(0, 0, 0, 0, -1, Pose, nullptr, nullptr);
    for (const CharListEntry& e : entries)
        EXPECT_EQ(e.callbacks[0], Pose) << "all masks 0: every entry";
    // A mask with the value 0 asks for the bit to be clear, so entry 1 matches and entry 2 does
    // not.
    CharList_AssignCallbacks(1u << 13, 1u << 13, 1u << 11, 0, -1, Move, Choose, nullptr);
    EXPECT_EQ(entries[1].callbacks[0], Move);
    EXPECT_EQ(entries[1].callbacks[1], Choose);
    EXPECT_EQ(entries[1].callbacks[2], nullptr);
    EXPECT_EQ(entries[2].callbacks[0], Pose) << "its flag word A does not match";
    CharList_AssignCallbacks(0, 0, 0, 0, 1, nullptr, nullptr, Choose);
    EXPECT_EQ(entries[3].callbacks[2], Choose) << "variant group 1 only";
    EXPECT_EQ(entries[3].callbacks[0], Pose);
    EXPECT_EQ(entries[0].callbacks[2], nullptr);
}

TEST(CharTypeFree, ExcludedAndReservedIdsAreNotFree)
{
    const CharReservedIds saved = gCharReservedIds;
    EXPECT_EQ(CharType_IsFree(-1), 0);
    EXPECT_EQ(CharType_IsFree(5), 1) << "no exclusion set";
    const uint8_t perId[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    CharExclusionSet set;
    // Bit 5 of byte 0 stands for id 5.
    set.bits[0] = 1u << 5;
    set.perId = perId;
    // Id 10 is excluded by its byte; id 11 is within the count but its byte is 0, so it is free.
    set.perIdCount = 12;
    gCharExclusionSet = &set;
    // The count is 2, so 7 and 8 are reserved and the 9 in the third place is not.
    gCharReservedIds = CharReservedIds{{7, 8, 9}, 2};
    for (auto [id, free] : std::vector<std::pair<int, int>>{{5, 0}, {10, 0}, {11, 1}, {7, 0}, {8, 0}, {9, 1}})
        EXPECT_EQ(CharType_IsFree(id), free) << id;
    gCharReservedIds.count = 0;
    EXPECT_EQ(CharType_IsFree(7), 1) << "a count of 0 reserves nothing";
    // The set is a local of this test, so the global must not keep pointing at it.
    gCharExclusionSet = nullptr;
    gCharReservedIds = saved;
}

} // namespace
