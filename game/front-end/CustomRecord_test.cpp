/*
 * Pins the byte layout and text rules of the custom character records, then the lookups and the
 * character rebuild that rest on them. Local byte vectors serve where single offsets matter. The
 * tests that need the live records first set up a ScopedSaveData or a CustomiserRoom, and then
 * reach a record by its zero-based index through CustomRecords_Live and CustomRecords_Record.
 * Types are found by slot number instead, which is one higher than the record index.
 */
#include "game/front-end/CustomRecord.h"

#include "game/front-end/CustomiserTestSupport_test.h"
#include "game/progress/SaveData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace CustomLayout;

TEST(CustomRecordTest, FieldsLieAtTheirOffsetsAndTheRecordsInTheSaveData)
{
    EXPECT_EQ(kRecordBytes, 1140u);
    EXPECT_EQ(kAllBytes, 20520u);
    EXPECT_EQ(SaveLayout::kCharacterBlock, 6804u);
    CustomCharacterRecord record;
    std::strcpy(record.parts[0], "hats\\top");
    std::strcpy(record.parts[15], "last");
    std::strcpy(record.name, "Custom A");
    record.mode = kCustomModeHair;
    // The 0xEE filler makes missing zero-fill visible: bytes 69 and 1135 lie well past their short
    // texts and would still read 0xEE if only the text and its terminator were written.
    std::vector<uint8_t> bytes(kRecordBytes, 0xEE);
    CustomRecord_Write(record, bytes.data());
    EXPECT_EQ(std::memcmp(bytes.data(), "hats\\top\0", 9), 0);
    EXPECT_EQ(bytes[69], 0);
    // Slot 15 starts at 15 * 70 = 1050 and ends at 1120, exactly where the name begins.
    EXPECT_EQ(std::memcmp(bytes.data() + 15 * 70, "last\0", 5), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 1120, "Custom A\0", 9), 0);
    EXPECT_EQ(bytes[1135], 0);
    const uint8_t mode[4] = {2, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes.data() + 1136, mode, 4), 0);

    CustomCharacterRecord back;
    ASSERT_TRUE(CustomRecord_Read(bytes.data(), bytes.size(), &back));
    EXPECT_STREQ(back.parts[0], "hats\\top");
    EXPECT_STREQ(back.parts[15], "last");
    EXPECT_STREQ(back.name, "Custom A");
    EXPECT_EQ(back.mode, kCustomModeHair);

    ScopedSaveData save;
    ASSERT_NE(CustomRecords_Live(), nullptr);
    EXPECT_EQ(CustomRecords_Live(), gSaveData.block.data + 6804);
    // Record 17 starts 17 * 1140 = 19380 bytes in, so adding one more record size lands on 20520,
    // the end of the whole group.
    EXPECT_EQ(CustomRecords_Record(CustomRecords_Live(), 17) + kRecordBytes, gSaveData.block.data + 6804 + 20520);
}

TEST(CustomRecordTest, UnterminatedTextsAreCutAndUnknownModesReadAsUnset)
{
    // With 'x' in every byte no text has a terminator, so the lengths found below come from the
    // cut alone: 70 - 1 = 69 for a part and 16 - 1 = 15 for the name.
    std::vector<uint8_t> bytes(kRecordBytes, 'x');
    bytes[1136] = 7;
    bytes[1137] = bytes[1138] = bytes[1139] = 0;
    CustomCharacterRecord record;
    ASSERT_TRUE(CustomRecord_Read(bytes.data(), bytes.size(), &record));
    EXPECT_EQ(std::strlen(record.parts[3]), 69u);
    EXPECT_EQ(std::strlen(record.name), 15u);
    EXPECT_EQ(record.mode, kCustomModeUnset);
    // The record still holds fifteen 'x' from the read above, so the empty name on the next line
    // shows that a failed read clears it.
    EXPECT_FALSE(CustomRecord_Read(bytes.data(), kRecordBytes - 1, &record));
    EXPECT_EQ(record.name[0], 0);

    // The live form: the same cut in place, and reads never run past a slot.
    CustomRecords_Tidy(bytes.data(), 1);
    EXPECT_EQ(bytes[69], 0);
    EXPECT_EQ(bytes[1135], 0);
    EXPECT_EQ(CustomRecord_GetMode(bytes.data()), kCustomModeUnset);
    char part[128];
    CustomRecord_GetPart(bytes.data(), 2, part, sizeof part);
    EXPECT_EQ(std::strlen(part), 69u);
    // Of the 100 characters 69 fit: the last 'p' is at index 68 of the slot and the terminator at
    // 69. Slot 3 begins at byte 210 and must keep its filler.
    CustomRecord_SetPart(bytes.data(), 2, std::string(100, 'p').c_str());
    EXPECT_EQ(bytes[2 * 70 + 68], 'p');
    EXPECT_EQ(bytes[2 * 70 + 69], 0);
    EXPECT_EQ(bytes[3 * 70], 'x'); // the next slot is untouched
}

TEST(CustomRecordTest, TemplatesNamesSlotsAndTheCodeAlphabet)
{
    EXPECT_STREQ(CustomiserEntry_GetName(kCustomTemplates[0]), "Hat");
    EXPECT_STREQ(CustomiserEntry_GetName(kCustomTemplates[2]), "Head");
    EXPECT_STREQ(CustomiserEntry_GetName(kCustomTemplates[4]), "Cape");
    EXPECT_STREQ(CustomiserEntry_GetName(kCustomTemplates[10]), "Rename");
    EXPECT_STREQ(CustomiserEntry_GetName(kCustomTemplates[12]), "Random");
    EXPECT_STREQ(CustomiserEntry_GetName(kEntryWeapon, 0), "Weapons");
    EXPECT_STREQ(CustomiserEntry_GetName(9, 0), "-unknown-");
    // Pairs of material category and expected slot. Category 7 goes to slot 12, the index of the
    // template named "Random", which is why the 12-entry table further down finds no slot for it.
    // Category 11 has no slot in the full table either.
    const struct {
        int32_t category;
        int32_t slot;
    } materials[] = {{1, 5}, {7, 12}, {14, 11}, {4, 2}, {10, 4}, {5, 9}, {-1, 2}, {11, -1}};
    for (const auto& m : materials)
        EXPECT_EQ(CustomRecord_MaterialSlot(kCustomTemplates, kCustomTemplateCount, m.category), m.slot) << m.category;
    EXPECT_EQ(CustomRecord_AccessorySlot(kCustomTemplates, kCustomTemplateCount, 3), 3);
    EXPECT_EQ(CustomRecord_AccessorySlot(kCustomTemplates, kCustomTemplateCount, -1), 0);
    EXPECT_EQ(CustomRecord_AccessorySlot(kCustomTemplates, kCustomTemplateCount, 4), -1);
    // A table without a random template stores no back material.
    EXPECT_EQ(CustomRecord_MaterialSlot(kCustomTemplates, 12, kMaterialBack), -1);

    EXPECT_EQ(std::strlen(kCustomCodeAlphabet), 42u);
    EXPECT_EQ(CustomCode_Letter(0), 'B');
    // Position 50 is past the last index, 41, and clamps to the same 'z' that CustomCode_Index
    // maps back to 41.
    EXPECT_EQ(CustomCode_Letter(50), 'z');
    EXPECT_EQ(CustomCode_Index('z'), 41);
    // The alphabet holds consonants only, so a vowel is refused just like punctuation.
    EXPECT_EQ(CustomCode_Index('A'), -1);
    EXPECT_EQ(CustomCode_Index('!'), -1);
    char normal[16];
    CustomPart_Normalise("a/b/c", normal, sizeof normal);
    EXPECT_STREQ(normal, "a\\b\\c");
    EXPECT_STREQ(CustomPart_BaseName("a\\b\\cap"), "cap");
    EXPECT_STREQ(CustomPart_BaseName("cap"), "cap");
}

TEST(CustomRecordTest, DefaultNamesAreTheGameWordAndALetter)
{
    CustomiserRoom room;
    room.MakeCustomTypes();
    CustomRecords_SetDefaultNames();
    char name[16];
    CustomRecord_GetName(CustomRecords_Record(CustomRecords_Live(), 0), name, sizeof name);
    EXPECT_STREQ(name, "Custom A");
    CustomRecord_GetName(CustomRecords_Record(CustomRecords_Live(), 17), name, sizeof name);
    EXPECT_STREQ(name, "Custom R");
    // Slot 18 is the type of record 17; the numbers end there, so 19 finds nothing.
    EXPECT_STREQ(CustomType_FindBySlot(18)->displayName, "Custom R");
    EXPECT_EQ(CustomType_FindBySlot(19), nullptr);

    // Clearing the save data for a new game names them again.
    CustomRecord_SetName(CustomRecords_Record(CustomRecords_Live(), 4), "Mine");
    // Record 4 takes the fifth letter, so "Mine" gives way to "Custom E".
    Game_ClearSaveData();
    CustomRecord_GetName(CustomRecords_Record(CustomRecords_Live(), 4), name, sizeof name);
    EXPECT_STREQ(name, "Custom E");
}

TEST(CustomRecordTest, ApplyingARecordRebuildsTheTypesAppearance)
{
    CustomiserRoom room;
    room.MakeCustomTypes();
    // Record index 2 belongs to slot 3, hence the different numbers for the record and for
    // CustomType_FindBySlot below.
    uint8_t* record = CustomRecords_Record(CustomRecords_Live(), 2);
    CustomRecord_SetPart(record, 0, "hats\\crown");
    CustomRecord_SetPart(record, 3, "faces\\grin");
    CustomRecord_SetPart(record, 5, "body_red");
    CustomRecord_SetPart(record, 12, "back_red");
    CustomRecord_SetPart(record, 2, "head_pale");
    CustomRecord_SetName(record, "Bob");
    CustomRecord_SetMode(record, kCustomModeHair);
    // Starting with the hat bit set proves that hair mode clears it as well as setting its own:
    // the mask compared below holds the hair bit alone.
    room.SetMask(2, 1u << CustomiserRoom::kHatBit);
    CustomRecord_ApplyToCharacter(room.CharDef(2), CustomType_FindBySlot(3));
    const CustomiserRoom::Definition& d = room.Def(2);
    EXPECT_EQ(d.attachments[0], "hats\\crown");
    EXPECT_EQ(d.baseNames[0], "crown");
    EXPECT_EQ(d.attachments[3], "faces\\grin");
    EXPECT_EQ(d.baseNames[3], ""); // the face takes no base name
    EXPECT_EQ(d.materials[1], "body_red");
    EXPECT_EQ(d.materials[7], "back_red");
    EXPECT_EQ(d.materials[4], "head_pale");
    // Category 14 is stored in slot 11, which this test leaves unset.
    EXPECT_EQ(d.materials[14], ""); // no head back stored
    EXPECT_EQ(d.mask, 1u << CustomiserRoom::kHairBit);
    EXPECT_STREQ(CustomType_FindBySlot(3)->displayName, "Bob");

    // An ordinary type is left alone.
    CustomRecord_ApplyToCharacter(room.CharDef(20), &gCharList[20]);
    EXPECT_EQ(room.Def(20).materials[1], "");
}

} // namespace
