// The portraits' default models over the real character table and
// character-system instances: made from the table's definition, advanced
// and evaluated, released with the slot.
#include "game/hud/Portraits.h"

#include "game/chartypes/CharTable.h"
#include "gameapi/charsys/CharInst.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/levels/ResourceLoader.h"
#include "ry2api/ry3d/rymaterial.h"

#include <gtest/gtest.h>

namespace {

TEST(PortraitModels, TheDefaultModelsAreAnimationStatesOfTheCharactersDefinition)
{
    // The portrait globals, the shader level and the character table are shared by the whole
    // program, so each is kept here and put back at the end.
    const PortraitServices savedServices = gPortraitServices;
    const int32_t savedLevel = ryShaderLevel;
    gPortraitServices = PortraitServices_Defaults();
    gPortraits = PortraitState{};
    // Portraits_Init switches the portraits on only above level 5; at a lower level
    // Portrait_SetCharacter would return without making a model.
    ryShaderLevel = 6;
    Portraits_Init();
    CharTable* kept = gCharTable;
    gCharTable = nullptr;
    ASSERT_NE(CharTable_Create(4, 878, nullptr, nullptr), nullptr);
    CharDefinition definition;
    ResContext level{};
    CharRecord record;
    record.id = 2;
    record.definition = &definition;
    record.context = &level;
    CharTable_AddRecord(nullptr, &record);
    CharTable_BindContext(nullptr, &level); // the level's characters

    PortraitSlot& slot = gPortraits.slots[2];
    // No record has id 3, so the lookup finds nothing and the slot stays empty, ready for the next
    // character.
    Portrait_SetCharacter(&slot, 3);
    EXPECT_EQ(slot.model, nullptr) << "no definition loaded for the character";
    Portrait_SetCharacter(&slot, 2);
    ASSERT_NE(slot.model, nullptr);
    auto* state = static_cast<CharInst*>(slot.model);
    EXPECT_EQ(state->charDef, &definition);
    // The instance count shows that the state is tied to the definition; it must fall back to 0 on
    // release.
    EXPECT_EQ(definition.instanceCount, 1);
    EXPECT_EQ(state->world[0], 1.0f);
    EXPECT_EQ(state->world[12], 0.0f);
    // The id matches and a model exists, so neither the release nor the create branch runs.
    Portrait_SetCharacter(&slot, 2);
    EXPECT_EQ(slot.model, state) << "the same character keeps its state";
    PortraitModel_Advance(slot.model, 0.5f);
    EXPECT_EQ(state->evaluated, 1);
    EXPECT_FLOAT_EQ(state->frameTime, 0.5f);
    Portrait_SetCharacter(&slot, -1);
    EXPECT_EQ(slot.model, nullptr);
    EXPECT_EQ(definition.instanceCount, 0) << "the state left its definition";

    // The record is a local, so it leaves the table before either is gone.
    CharTable_RemoveRecord(nullptr, &record);
    CharTable_Destroy();
    gCharTable = kept;
    gPortraits = PortraitState{};
    ryShaderLevel = savedLevel;
    gPortraitServices = savedServices;
}

} // namespace
