#include "game/actions/SpecialMoves.h"

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Ids 0-9 have definitions: 1, 3 and 5 are girls, 4 is small, 7 a super character;
// "Alice" is 1, "Bob" 2; variant "pirate" is ids 8 and 9.
int32_t FindChar(const char* name)
{
    if (RyStrICmp(name, "Alice") == 0)
        return 1;
    if (RyStrICmp(name, "Bob") == 0)
        return 2;
    if (RyStrICmp(name, "Outside") == 0)
        return 800;
    return -1;
}
uint32_t DefFlags(int32_t id)
{
    uint32_t f = (id == 1 || id == 3 || id == 5) ? kSmDefGirl : 0u;
    if (id == 4)
        f |= kSmDefSmall;
    if (id == 7)
        f |= kSmDefSuper;
    return f;
}
int32_t FindAction(const char* name)
{
    if (RyStrICmp(name, "grab") == 0)
        return 10;
    if (RyStrICmp(name, "grabbed") == 0)
        return 11;
    if (RyStrICmp(name, "thrown") == 0)
        return 12;
    return -1;
}
int32_t FindItem(const char* name)
{
    if (RyStrICmp(name, "sword") == 0)
        return 3;
    if (RyStrICmp(name, "huge") == 0)
        return 70;
    return -1;
}
uint64_t FindAbility(const char* name) { return RyStrICmp(name, "whip") == 0 ? 0x80u : 0u; }
uint64_t ItemAbilities(int32_t id) { return id == 5 ? 0x80u : (id == 6 ? 0x2u : (id == 7 ? (uint64_t{1} << 32) : 0u)); }
int32_t FindSample(const char* name) { return RyStrICmp(name, "whoosh") == 0 ? 42 : -1; }

class SpecialMoveFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gSpecialMoveFileServices;
        SpecialMoveFileServices s;
        s.findCharacter = FindChar;
        s.characterCount = [] { return int32_t(10); };
        s.definitionFlags = DefFlags;
        s.findVariant = [](const char* n) { return RyStrICmp(n, "pirate") == 0 ? int32_t(4) : int32_t(-1); };
        s.variantOf = [](int32_t id) { return id >= 8 ? int32_t(4) : int32_t(0); };
        s.findAction = FindAction;
        s.findItem = FindItem;
        s.findItemAbility = FindAbility;
        s.itemAbilities = ItemAbilities;
        s.findSample = FindSample;
        gSpecialMoveFileServices = s;
        arena_.assign(sizeof(SpecialMove) * 130 + 64, 0);
    }
    void TearDown() override { gSpecialMoveFileServices = saved_; }

    // Reads text with room for `records` moves.
    int32_t Read(const std::string& text, int32_t records = 128, const SpecialMoveName* names = nullptr)
    {
        text_ = text;
        RyParser* p = RyParOpenMem("specialmoves.txt", text_.data(), static_cast<uint32_t>(text_.size()));
        uint8_t* cursor = arena_.data();
        uint8_t* end = arena_.data() + 8 + sizeof(SpecialMove) * size_t(records);
        const int32_t n = SpecialMoves_Read(p, &table_, &cursor, end, names);
        RyParClose(p);
        used_ = size_t(cursor - arena_.data());
        return n;
    }
    const SpecialMove& M(int32_t i) const { return table_.records[i]; }

    static std::string Block(const std::string& body)
    {
        return "specialmove_start\nattacker character Alice action grab\nvictim character Bob action grabbed\n" + body +
               "\nspecialmove_end\n";
    }

    SpecialMoveFileServices saved_;
    std::vector<uint8_t> arena_;
    std::string text_;
    SpecialMoveTable table_;
    size_t used_ = 0;
};

TEST_F(SpecialMoveFileTest, BlocksWithoutBothSidesOrKnownActionsAreDropped)
{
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
    EXPECT_EQ(used_, sizeof(SpecialMove) + (reinterpret_cast<uint8_t*>(table_.records) - arena_.data()));
}

TEST_F(SpecialMoveFileTest, DefaultsAndTheNumberRules)
{
    ASSERT_EQ(Read(Block("") + Block("percent_chance 150\nphase 1\nstart_attacker_trans 20\nend_attacker_trans 10\n"
                                    "sfx\nextra_layer 8\nextra_layer 35\nextra_layer 3\nsfx_delay 0.5\n"
                                    "attacker_rot_dist_y -90\nkill_victim_frame 40\nno_add_on_heading")),
              2);
    const SpecialMove& d = M(0);
    EXPECT_EQ(d.phase, -1);
    EXPECT_EQ(d.percentChance, 100);
    EXPECT_EQ(d.sound, 65535);
    EXPECT_EQ(d.options, kSmOptAddOnHeading);
    EXPECT_EQ(d.killFrame, 255);
    EXPECT_FLOAT_EQ(d.maxDuration, 8.0f);
    EXPECT_FLOAT_EQ(d.momentum[1], 1.0f);
    EXPECT_EQ(d.maxYawDiff, 180);
    const SpecialMove& m = M(1);
    EXPECT_EQ(m.percentChance, 100);
    EXPECT_EQ(m.phase, 0);
    EXPECT_EQ(m.attackerTrans[0], 10);
    EXPECT_EQ(m.attackerTrans[1], 20);
    EXPECT_EQ(m.attackerTrans[2], 10);
    EXPECT_EQ(m.attackerTrans[3], 20);
    EXPECT_EQ(m.sound, 1);
    // 8 and 35 (low five bits 3) : only the second and the plain 3 select layer 3.
    EXPECT_EQ(m.extraLayers, 0x08);
    EXPECT_EQ(m.soundDelay, 50);
    EXPECT_EQ(m.attackerTurn, -16384);
    EXPECT_EQ(m.killFrame, 40);
    EXPECT_EQ(m.options, 0u);
}

TEST_F(SpecialMoveFileTest, ExceptCoversTheWholeLineButNotAll)
{
    const std::string text = "specialmove_start\nattacker all except\nattacker except All_Boys\n"
                             "victim all\nvictim character Alice except All_Girls\n"
                             "action grab\nvictim action grabbed\nattacker action grab\nspecialmove_end\n";
    ASSERT_EQ(Read(text), 1);
    const SpecialMove& m = M(0);
    for (int id : {0, 2, 4, 6, 7, 8, 9, 100, 671})
        EXPECT_TRUE(m.victims.Has(id)) << id;
    for (int id : {1, 3, 5})
        EXPECT_FALSE(m.victims.Has(id)) << id;
    EXPECT_FALSE(m.victims.Has(672));
    // "all" still adds everyone on an "except" line; "except All_Boys" takes the boys out again.
    EXPECT_TRUE(m.attackers.Has(1));
    EXPECT_TRUE(m.attackers.Has(100));
    EXPECT_FALSE(m.attackers.Has(0));
    EXPECT_FALSE(m.attackers.Has(2));
}

TEST_F(SpecialMoveFileTest, SelectionWordsVariantsItemsAndFlags)
{
    const std::string text = "specialmove_start\n"
                             "attacker variant pirate All_Small all_superchars action grab moveaction thrown\n"
                             "attacker item sword item huge item nosuch itemflag whip throwaction all\n"
                             "victim character Outside character Alice action grabbed throwaction thrown item exclude sword\n"
                             "victim itemflag weapons\n"
                             "mash\nnot ai_only\nnot nosuch\nbutton special\nwaggle_free\n"
                             "disarm_victim_frame 12 mom 1 2 3\nsfx whoosh\nsfx nosuch\n"
                             "specialmove_end\n";
    ASSERT_EQ(Read(text), 1);
    const SpecialMove& m = M(0);
    for (int id : {4, 7, 8, 9})
        EXPECT_TRUE(m.attackers.Has(id)) << id;
    EXPECT_FALSE(m.attackers.Has(1));
    EXPECT_FALSE(m.attackers.Has(100)); // "all" was the attacker line's throw action name
    EXPECT_EQ(m.attackerMoveAction, 12);
    EXPECT_EQ(m.victimThrowAction, 12);
    EXPECT_TRUE(m.victims.Has(1));
    // Ids outside the sets and items outside 0-63 are skipped.
    EXPECT_EQ(m.attackerItems, (uint64_t{1} << 3) | (uint64_t{1} << 5));
    EXPECT_EQ(m.victimItems, (uint64_t{1} << 6) | (uint64_t{1} << 7));
    EXPECT_EQ(m.flags, kSmMash | kSmButtonSpecial | kSmWaggleFree);
    EXPECT_EQ(m.notFlags, kSmAiOnly);
    EXPECT_EQ(m.disarmFrame, 12);
    EXPECT_FLOAT_EQ(m.momentum[0], 1.0f);
    EXPECT_FLOAT_EQ(m.momentum[2], 3.0f);
    EXPECT_EQ(m.sound, 42);
}

TEST_F(SpecialMoveFileTest, BadInputKeepsFieldsAndEndsCleanly)
{
    int32_t named = -1, other = -1;
    const SpecialMoveName names[] = {{"throw", &named}, {"other", &other}, {nullptr, nullptr}};
    const std::string text = "stray words outside\ndistance_apart 9\n" + Block("name other\ndistance_apart\nfps\nunknown 4") +
                             Block("name throw") + "specialmove_start\nattacker character Alice action grab\n";
    ASSERT_EQ(Read(text, 128, names), 2);
    EXPECT_FLOAT_EQ(M(0).distanceApart, 0.0f);
    EXPECT_EQ(M(0).fps, 0);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(named, 1);
    EXPECT_EQ(Read(""), 0);
    EXPECT_EQ(table_.records, nullptr);
}

TEST_F(SpecialMoveFileTest, TheMemoryEndAndTheIndexLimitBoundTheTable)
{
    std::string text;
    for (int i = 0; i < 3; ++i)
        text += Block("");
    EXPECT_EQ(Read(text, 2), 2);
    text.clear();
    for (int i = 0; i < 130; ++i)
        text += Block("");
    EXPECT_EQ(Read(text, 129), kSpecialMoveMax);
}

TEST(SpecialMoveLoad, ReadsTheFileThroughTheFileLayer)
{
    ry::test::FileLayerRoot root;
    SpecialMoveFileServices saved = gSpecialMoveFileServices;
    gSpecialMoveFileServices = SpecialMoveFileServices{};
    gSpecialMoveFileServices.findCharacter = FindChar;
    gSpecialMoveFileServices.findAction = FindAction;
    std::vector<uint8_t> arena(sizeof(SpecialMove) * 4 + 16);
    uint8_t* cursor = arena.data();
    EXPECT_EQ(SpecialMoves_Load("chars\\specialmoves.txt", &cursor, arena.data() + arena.size(), nullptr), 0);
    EXPECT_EQ(gSpecialMoves.records, nullptr);
    root.Write("chars/specialmoves.txt", "; moves\nspecialmove_start\nattacker character Alice action grab\n"
                                         "victim character Bob action grabbed\nkill_victim_frame 20\nspecialmove_end\n");
    ASSERT_EQ(SpecialMoves_Load("chars\\specialmoves.txt", &cursor, arena.data() + arena.size(), nullptr), 1);
    EXPECT_EQ(gSpecialMoves.records[0].killFrame, 20);
    gSpecialMoves = SpecialMoveTable{};
    gSpecialMoveFileServices = saved;
}

} // namespace

// The start-up's lookups: the character list's names, its girl trait and super-character flag,
// its variant groups, and the action names.
TEST(SpecialMoveFileServicesInstall, TheSelectionsReadTheCharacterList)
{
    const SpecialMoveFileServices saved = gSpecialMoveFileServices;
    CharListEntry* savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    gSpecialMoveFileServices = SpecialMoveFileServices{};
    SpecialMoveFileServices_Install();

    CharacterParams params[4];
    params[1].traits = kTypeGirl;
    params[3].traits = kTypeGirl;
    params[2].variant = 6;
    params[3].variant = 6;
    CharListEntry list[4];
    const char* names[4] = {"Hero", "Alice", "Bob", "Carol"};
    for (int i = 0; i < 4; ++i) {
        RyStrNCpy(list[i].name, names[i], int32_t(sizeof list[i].name));
        list[i].params = &params[i];
    }
    list[0].listFlags = kListSuperChar;
    gCharList = list;
    gCharListCount = 4;

    const SpecialMoveFileServices& f = gSpecialMoveFileServices;
    EXPECT_EQ(f.characterCount(), 4);
    EXPECT_EQ(f.findCharacter("carol"), 3);
    EXPECT_EQ(f.definitionFlags(0), kSmDefSuper);
    EXPECT_EQ(f.definitionFlags(1), kSmDefGirl);
    EXPECT_EQ(f.definitionFlags(2), 0u);
    EXPECT_EQ(f.definitionFlags(9), 0u) << "past the list";
    EXPECT_EQ(f.variantOf(0), -1) << "no variant group";
    EXPECT_EQ(f.variantOf(2), 6);
    EXPECT_EQ(f.findVariant("Chesspiece_Rook"), 10) << "the game's variant names, in any case";
    EXPECT_EQ(f.findVariant("weirdo"), 0);
    EXPECT_EQ(f.findVariant("no such variant"), -1);
    EXPECT_EQ(f.findItem("no such item"), -1);
    EXPECT_EQ(f.findItemAbility("no such ability"), 0u);

    gCharList = savedList;
    gCharListCount = savedCount;
    gSpecialMoveFileServices = saved;
}
