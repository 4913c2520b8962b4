/*
 * Feeds short move texts to SpecialMoves_Read and checks the records that come out. The fixture
 * replaces the global character list and action names with small known ones and loads a few item
 * types, so the ids a text must produce are fixed; TearDown puts the character list back and
 * clears the action names. Read fills table_, which the checks see through M until the next Read
 * overwrites it. One test goes through SpecialMoves_Load and a real file instead.
 */
#include "game/actions/SpecialMoves.h"

#include "game/aiscript/AIGameTables.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/items/ItemTestSupport_test.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// The names the file reads are the game's own: a character list of ten
// (0 "Hero", 1 "Alice", 2 "Bob", 3-9 "C3".."C9"; 1, 3 and 5 are girls, 7 is a
// super character, 8 and 9 are of the variant "Chesspiece_Rook"), action
// names with "grab" 10, "grabbed" 11 and "thrown" 12, the permanent item types
// (3 "Sword"; 5 can whip, 6 bash and 7 explode) and the sound system's samples.
constexpr const char* kActionNames[] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6",
                                        "a7", "a8", "a9", "grab", "grabbed", "thrown"};
// Ids follow the order of this text. A type put in before the Sword would shift the item bits 3,
// 5, 6 and 7 that the tests expect.
constexpr const char* kItemTypes = "item_type I0\n obj o0\n}\nitem_type I1\n obj o1\n}\nitem_type I2\n obj o2\n}\n"
                                   "item_type Sword\n obj sword\n sword\n}\nitem_type I4\n obj o4\n}\n"
                                   "item_type Whip\n obj whip\n whip\n}\nitem_type Club\n obj club\n bash\n}\n"
                                   "item_type Bomb\n obj bomb\n explode\n}\n";

class SpecialMoveFileTest : public ry::items_test::ItemTypesFixture {
protected:
    void SetUp() override
    {
        ItemTypesFixture::SetUp();
        // The permanent item types, ids in file order.
        ItemTypeTable* items = Load(kItemTypes);
        ASSERT_NE(items, nullptr);
        ItemTypes_AddContainer(nullptr, items);
        int32_t counter = 0;
        ItemTypes_ResolveScenes(nullptr, items, 0, &counter);
        // The list is global, so the old one is kept for TearDown to restore.
        savedList_ = gCharList;
        savedListCount_ = gCharListCount;
        for (int32_t i = 0; i < 10; ++i) {
            const std::string name = i == 0 ? "Hero" : i == 1 ? "Alice" : i == 2 ? "Bob" : "C" + std::to_string(i);
            RyStrNCpy(list_[i].name, name.c_str(), int32_t(sizeof list_[i].name));
            list_[i].params = &params_[i];
        }
        for (int32_t girl : {1, 3, 5})
            params_[girl].traits |= kTypeGirl;
        // This mark sits on the list entry, unlike the girl trait, which is in the parameters.
        list_[7].listFlags = kListSuperChar;
        // Looked up by name, so the tests do not depend on the variant's number.
        params_[8].variant = params_[9].variant = uint8_t(CharVariant_FindByName("Chesspiece_Rook"));
        gCharList = list_;
        gCharListCount = 10;
        CharAnim_SetActionNameTables(kActionNames, int32_t(std::size(kActionNames)), nullptr);
        // More than the largest Read in the tests asks for, which is 129 records and 8 bytes.
        arena_.assign(sizeof(SpecialMove) * 130 + 64, 0);
    }
    void TearDown() override
    {
        CharAnim_SetActionNameTables(nullptr, 0, nullptr);
        gCharList = savedList_;
        gCharListCount = savedListCount_;
        ItemTypesFixture::TearDown();
    }

    // Reads text with room for `records` moves.
    int32_t Read(const std::string& text, int32_t records = 128, const SpecialMoveName* names = nullptr)
    {
        // The parser works on this member's buffer, so the text stays in place for as long as it
        // is being read.
        text_ = text;
        RyParser* p = RyParOpenMem("specialmoves.txt", text_.data(), static_cast<uint32_t>(text_.size()));
        uint8_t* cursor = arena_.data();
        // The 8 extra bytes cover the up to 7 lost to alignment and are too few for another
        // record, so exactly the given number of moves fits.
        uint8_t* end = arena_.data() + 8 + sizeof(SpecialMove) * size_t(records);
        const int32_t n = SpecialMoves_Read(p, &table_, &cursor, end, names);
        RyParClose(p);
        // Counted from the start of the arena, so it includes any bytes skipped for alignment.
        used_ = size_t(cursor - arena_.data());
        return n;
    }
    const SpecialMove& M(int32_t i) const { return table_.records[i]; }

    // The smallest block that is kept: character 1 against character 2 with actions 10 and 11. The
    // body comes after these lines, so it can change what they set.
    static std::string Block(const std::string& body)
    {
        return "specialmove_start\nattacker character Alice action grab\nvictim character Bob action grabbed\n" + body +
               "\nspecialmove_end\n";
    }

    ry::test::SoundScope sounds_{{"thud", "whoosh"}};
    CharacterParams params_[10];
    CharListEntry list_[10];
    CharListEntry* savedList_ = nullptr;
    int32_t savedListCount_ = 0;
    std::vector<uint8_t> arena_;
    std::string text_;
    SpecialMoveTable table_;
    size_t used_ = 0;
};

TEST_F(SpecialMoveFileTest, BlocksWithoutBothSidesOrKnownActionsAreDropped)
{
    // The first block has no victim and the second an unknown attacker action, so only the third
    // is kept.
    const std::string text = "specialmove_start\nattacker character Alice action grab\nspecialmove_end\n"
                             "specialmove_start\nattacker character Alice action nosuch\nvictim character Bob action grabbed\n"
                             "specialmove_end\n" +
                             Block("distance_apart 1.5");
    ASSERT_EQ(Read(text), 1);
    EXPECT_FLOAT_EQ(M(0).distanceApart, 1.5f);
    EXPECT_EQ(M(0).attackerAction, 10);
    EXPECT_EQ(M(0).victimAction, 11);
    EXPECT_TRUE(M(0).attackers.Has(1));
    EXPECT_TRUE(M(0).victims.Has(2));
    // The dropped blocks' record is reused: the first kept move sits at the table's start.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(table_.records) % 8, 0u);
    // The cursor stands right behind one record, so the dropped blocks used no memory.
    EXPECT_EQ(used_, sizeof(SpecialMove) + (reinterpret_cast<uint8_t*>(table_.records) - arena_.data()));
}

TEST_F(SpecialMoveFileTest, DefaultsAndTheNumberRules)
{
    // The block with an empty body shows the defaults, and the second one shows how written
    // numbers are changed.
    ASSERT_EQ(Read(Block("") + Block("percent_chance 150\nphase 1\nstart_attacker_trans 20\nend_attacker_trans 10\n"
                                    "sfx\nextra_layer 8\nextra_layer 35\nextra_layer 3\nsfx_delay 0.5\n"
                                    "attacker_rot_dist_y -90\nkill_victim_frame 40\nno_add_on_heading")),
              2);
    const SpecialMove& d = M(0);
    EXPECT_EQ(d.phase, -1);
    EXPECT_EQ(d.percentChance, 100);
    // The value for no sound, which is why the reader refuses it as a sample index.
    EXPECT_EQ(d.sound, 65535);
    EXPECT_EQ(d.options, kSmOptAddOnHeading);
    EXPECT_EQ(d.killFrame, 255);
    EXPECT_FLOAT_EQ(d.maxDuration, 8.0f);
    EXPECT_FLOAT_EQ(d.momentum[1], 1.0f);
    EXPECT_EQ(d.maxYawDiff, 180);
    const SpecialMove& m = M(1);
    EXPECT_EQ(m.percentChance, 100);
    EXPECT_EQ(m.phase, 0);
    // Written as 20 to 10 and put in order at the block's end. The keyword without an axis fills
    // both the x and the z pair.
    EXPECT_EQ(m.attackerTrans[0], 10);
    EXPECT_EQ(m.attackerTrans[1], 20);
    EXPECT_EQ(m.attackerTrans[2], 10);
    EXPECT_EQ(m.attackerTrans[3], 20);
    // What "sfx" without a name stores.
    EXPECT_EQ(m.sound, 1);
    // 8 and 35 (low five bits 3) : only the second and the plain 3 select layer 3.
    EXPECT_EQ(m.extraLayers, 0x08);
    // Half a second in hundredths.
    EXPECT_EQ(m.soundDelay, 50);
    // A quarter turn back: -90 * 65536 / 360.
    EXPECT_EQ(m.attackerTurn, -16384);
    EXPECT_EQ(m.killFrame, 40);
    // The heading option is the only one set by default, so clearing it leaves nothing.
    EXPECT_EQ(m.options, 0u);
}

TEST_F(SpecialMoveFileTest, ExceptCoversTheWholeLineButNotAll)
{
    // "except" stands behind the selection on one line and before it on another, and covers the
    // line either way. The line that begins with "action" is an unknown keyword; the actions come
    // from the victim and attacker lines after it.
    const std::string text = "specialmove_start\nattacker all except\nattacker except All_Boys\n"
                             "victim all\nvictim character Alice except All_Girls\n"
                             "action grab\nvictim action grabbed\nattacker action grab\nspecialmove_end\n";
    ASSERT_EQ(Read(text), 1);
    const SpecialMove& m = M(0);
    // 671 is the last id that "all" selects, far beyond the ten listed characters.
    for (int id : {0, 2, 4, 6, 7, 8, 9, 100, 671})
        EXPECT_TRUE(m.victims.Has(id)) << id;
    // Alice was named and is also a girl; 3 and 5 go out through All_Girls alone.
    for (int id : {1, 3, 5})
        EXPECT_FALSE(m.victims.Has(id)) << id;
    EXPECT_FALSE(m.victims.Has(672));
    // "all" still adds everyone on an "except" line; "except All_Boys" takes the boys out again.
    EXPECT_TRUE(m.attackers.Has(1));
    // Not in the list of ten, so taking out the boys does not reach it.
    EXPECT_TRUE(m.attackers.Has(100));
    EXPECT_FALSE(m.attackers.Has(0));
    EXPECT_FALSE(m.attackers.Has(2));
}

TEST_F(SpecialMoveFileTest, SelectionWordsVariantsItemsAndFlags)
{
    // Covers the selection words together: the variant gives 8 and 9, the super characters give 7,
    // and unknown names are mixed in to show that the words around them still count.
    const std::string text = "specialmove_start\n"
                             "attacker variant chesspiece_rook All_Small all_superchars action grab moveaction thrown\n"
                             "attacker item sword item nosuch itemflag whip throwaction all\n"
                             "victim character Nobody character alice action grabbed throwaction thrown item exclude sword\n"
                             "victim itemflag weapons\n"
                             "mash\nnot ai_only\nnot nosuch\nbutton special\nwaggle_free\n"
                             "disarm_victim_frame 12 mom 1 2 3\nsfx whoosh\nsfx nosuch\n"
                             "specialmove_end\n";
    ASSERT_EQ(Read(text), 1);
    const SpecialMove& m = M(0);
    for (int id : {7, 8, 9})
        EXPECT_TRUE(m.attackers.Has(id)) << id;
    // No character record marks a type small.
    for (int id : {1, 4})
        EXPECT_FALSE(m.attackers.Has(id)) << id;
    EXPECT_FALSE(m.attackers.Has(100)); // "all" was the attacker line's throw action name
    EXPECT_EQ(m.attackerMoveAction, 12);
    EXPECT_EQ(m.victimThrowAction, 12);
    // The second "character" on the line replaces the first, which was not found.
    EXPECT_TRUE(m.victims.Has(1));
    // Names the lists lack are skipped.
    EXPECT_EQ(m.attackerItems, (uint64_t{1} << 3) | (uint64_t{1} << 5));
    // The weapons set takes in the Club and the Bomb but not the Whip, and it does not bring back
    // the Sword that the line before excluded.
    EXPECT_EQ(m.victimItems, (uint64_t{1} << 6) | (uint64_t{1} << 7));
    // "not ai_only" leaves flags alone and shows up in notFlags.
    EXPECT_EQ(m.flags, kSmMash | kSmButtonSpecial | kSmWaggleFree);
    EXPECT_EQ(m.notFlags, kSmAiOnly);
    EXPECT_EQ(m.disarmFrame, 12);
    EXPECT_FLOAT_EQ(m.momentum[0], 1.0f);
    EXPECT_FLOAT_EQ(m.momentum[2], 3.0f);
    // The later "sfx nosuch" keeps the sample already found.
    EXPECT_EQ(m.sound, sounds_.Index("whoosh"));
}

TEST_F(SpecialMoveFileTest, BadInputKeepsFieldsAndEndsCleanly)
{
    // They start at -1 so that a written index 0 can be told from no write at all.
    int32_t named = -1, other = -1;
    const SpecialMoveName names[] = {{"throw", &named}, {"other", &other}, {nullptr, nullptr}};
    // The first number lies outside a block, the keywords inside lack their arguments, and the
    // last block is never closed.
    const std::string text = "stray words outside\ndistance_apart 9\n" + Block("name other\ndistance_apart\nfps\nunknown 4") +
                             Block("name throw") + "specialmove_start\nattacker character Alice action grab\n";
    ASSERT_EQ(Read(text, 128, names), 2);
    // Neither the 9 outside the block nor the keyword without a number touched the default.
    EXPECT_FLOAT_EQ(M(0).distanceApart, 0.0f);
    EXPECT_EQ(M(0).fps, 0);
    // The indexes follow the order of the blocks and not that of the names list.
    EXPECT_EQ(other, 0);
    EXPECT_EQ(named, 1);
    EXPECT_EQ(Read(""), 0);
    // The empty text also cleared the table that the Read before it had filled.
    EXPECT_EQ(table_.records, nullptr);
}

TEST_F(SpecialMoveFileTest, TheMemoryEndAndTheIndexLimitBoundTheTable)
{
    std::string text;
    for (int i = 0; i < 3; ++i)
        text += Block("");
    // The third block finds no room, and the two before it are still returned.
    EXPECT_EQ(Read(text, 2), 2);
    text.clear();
    for (int i = 0; i < 130; ++i)
        text += Block("");
    // Here memory is left for 129 moves, and the count still has to stop at the index limit.
    EXPECT_EQ(Read(text, 129), kSpecialMoveMax);
}

TEST_F(SpecialMoveFileTest, TheLoadReadsTheFileThroughTheFileLayer)
{
    const ry::test::FileLayerRoot& root = *ry::test::TestFileRoot();
    std::vector<uint8_t> arena(sizeof(SpecialMove) * 4 + 16);
    uint8_t* cursor = arena.data();
    // The file does not exist yet. The failed load must leave the table empty and the cursor
    // unmoved, since the same cursor serves the next load.
    EXPECT_EQ(SpecialMoves_Load("chars\\specialmoves.txt", &cursor, arena.data() + arena.size(), nullptr), 0);
    EXPECT_EQ(gSpecialMoves.records, nullptr);
    // The first line lies outside any block and must not disturb the reading.
    root.Write("chars/specialmoves.txt", "; moves\nspecialmove_start\nattacker character Alice action grab\n"
                                         "victim character Bob action grabbed\nkill_victim_frame 20\nspecialmove_end\n");
    ASSERT_EQ(SpecialMoves_Load("chars\\specialmoves.txt", &cursor, arena.data() + arena.size(), nullptr), 1);
    EXPECT_EQ(gSpecialMoves.records[0].killFrame, 20);
    // The records are in the local arena, so the global table must not keep pointing at them after
    // the test.
    gSpecialMoves = SpecialMoveTable{};
}

// Every name is found in any case; a variant the list does not use, an item or
// ability nobody has and a sample not in the table select nothing.
TEST_F(SpecialMoveFileTest, NamesAreFoundInAnyCaseAndUnknownOnesSelectNothing)
{
    const std::string text = "specialmove_start\nattacker character ALICE action GRAB item SWORD\n"
                             "attacker variant weirdo itemflag nosuch\n"
                             "victim character bob action Grabbed item nosuch itemflag WHIP\nsfx WHOOSH\n"
                             "specialmove_end\n";
    ASSERT_EQ(Read(text), 1);
    const SpecialMove& m = M(0);
    EXPECT_EQ(m.attackerAction, 10);
    EXPECT_EQ(m.victimAction, 11);
    // Going through all ten ids also shows that the unknown variant added nobody to the attackers.
    for (int id = 0; id < 10; ++id) {
        EXPECT_EQ(m.attackers.Has(id), id == 1) << id;
        EXPECT_EQ(m.victims.Has(id), id == 2) << id;
    }
    EXPECT_EQ(m.attackerItems, uint64_t{1} << 3);
    // Comes from the ability name alone, as the item named on that line does not exist.
    EXPECT_EQ(m.victimItems, uint64_t{1} << 5);
    EXPECT_EQ(m.sound, sounds_.Index("whoosh"));
}

} // namespace
