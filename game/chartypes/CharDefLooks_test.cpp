#include "game/chartypes/CharDefLooks.h"

#include "game/characters/CharacterServices.h"
#include "gameapi/charsys/CharInstance.h"
#include "gameapi/charsys/CharSysClasses.h"

#include <gtest/gtest.h>

namespace {

// Look mixing on the character system's own records: a donor's mapping of a
// slot is found by its slot, and the first one taken gives the instance its
// own material tables, copied from its definition, with that slot replaced.
TEST(CharacterLookMixing, ADonorsSlotReplacesOnlyThatSlotOfTheInstancesOwnTables)
{
    int32_t marks[4] = {};
    RYMTL* ownFirst = reinterpret_cast<RYMTL*>(&marks[0]);
    RYMTL* ownSecond = reinterpret_cast<RYMTL*>(&marks[1]);
    RYMTL* donorFirst = reinterpret_cast<RYMTL*>(&marks[2]);
    RYMTL* donorSecond = reinterpret_cast<RYMTL*>(&marks[3]);
    CharDefinition own, donor;
    own.materialTablesBuilt = donor.materialTablesBuilt = 1; // nothing to resolve
    for (int32_t i = 0; i < 16; ++i)
        own.replacementTable[i] = ownFirst, own.replacementTable2[i] = ownSecond;
    CharMaterialMapping mapping;
    mapping.material = 5;
    mapping.replacement = donorFirst;
    mapping.replacement2 = donorSecond;
    donor.materials.Append(&mapping);
    CharAttachment hat;
    hat.index = 3;
    hat.layer = 9;
    donor.attachments.Append(&hat);

    EXPECT_EQ(CharDef_MaterialMapping(&donor, 4), nullptr);
    const CharMaterialMapping* taken = CharDef_MaterialMapping(&donor, 5);
    ASSERT_EQ(taken, &mapping);
    CharInst inst;
    Character_TakeMaterial(&inst, &own, taken);
    ASSERT_EQ(inst.materialOverride, 1);
    ASSERT_EQ(inst.materialCount, 16);
    const auto* first = static_cast<RYMTL* const*>(inst.materialTable);
    const auto* second = static_cast<RYMTL* const*>(inst.materialTable2);
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(first[i], i == 5 ? donorFirst : ownFirst) << i;
        EXPECT_EQ(second[i], i == 5 ? donorSecond : ownSecond) << i;
    }
    EXPECT_EQ(CharDef_AttachmentAt(&donor, 3), &hat);
    EXPECT_EQ(CharDef_AttachmentAt(&donor, 0), nullptr);
    CharInst_Clear(&inst);
    EXPECT_EQ(inst.materialOverride, 0);
    donor.materials.Remove(&mapping);
    donor.attachments.Remove(&hat);
}

} // namespace
