// Character animation record accessors and trigger sound ids.
#include "gameapi/charsys/CharAnimAccessors.h"

#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/Resources.h"

#include <gtest/gtest.h>

namespace {

TEST(CharAnimAccessors, FramesBlendsAndOverrides)
{
    CharAnimRecord r{10, 40};
    EXPECT_EQ(CharAnim_GetStartFrame(&r), 10.0f);
    EXPECT_EQ(CharAnim_GetFrameSpan(&r), 30.0f);
    // An end before the start must come out negative, not as a huge unsigned number.
    CharAnimRecord backwards{40, 10};
    EXPECT_EQ(CharAnim_GetFrameSpan(&backwards), -30.0f);

    // The unset blend carries nonzero numbers on purpose: they must read as 0 because set is 0.
    // The zero blend is set, so its rate of 1 is still reported although a value of 0 does not
    // count as blending.
    CharSubAnim set{1, 0.25f, 2.0f}, unset{0, 0.5f, 3.0f}, zero{1, 0.0f, 1.0f};
    const struct {
        const CharSubAnim* sub;
        float value, rate;
        int32_t blending;
    } cases[] = {{&set, 0.25f, 2.0f, 1}, {&unset, 0, 0, 0}, {&zero, 0, 1.0f, 0}, {nullptr, 0, 0, 0}};
    for (const auto& c : cases) {
        CharAnimation a{c.sub, nullptr, nullptr, nullptr};
        EXPECT_EQ(CharAnim_GetBlendValue(&a), c.value);
        EXPECT_EQ(CharAnim_GetBlendRate(&a), c.rate);
        EXPECT_EQ(CharAnim_IsBlending(&a), c.blending);
    }

    // The outer record must resolve to its inner one, while the plain record has none and stands
    // for itself.
    CharAnimOverride inner{nullptr, &r}, outer{&inner, nullptr}, plain{nullptr, &r};
    CharAnimation a{nullptr, &outer, &plain, nullptr};
    EXPECT_EQ(CharAnim_GetOverride(&a), &inner);
    EXPECT_EQ(CharAnim_GetOverrideSet(&a), &plain);
    EXPECT_EQ(CharAnim_GetActiveOverride(&a), &charAnimDefaultOverride);
    EXPECT_EQ(CharAnim_GetOverride(nullptr), &charAnimDefaultOverride);
}

TEST(CharAnimAccessors, TriggerSoundsComeFromTheTriggerOrTheCharactersSlot)
{
    // The two samples get different indices, 5 and 9, so each result shows which source it came
    // from.
    ResourceSlot own{}, slot{};
    SFXResourceInfo ownInfo("own"), slotInfo("slot");
    SFXResource ownSample(&own, &ownInfo), slotSample(&slot, &slotInfo);
    ownSample.sampleIndex = 5;
    slotSample.sampleIndex = 9;
    own.resource = &ownSample;
    slot.resource = &slotSample;

    CharSFX defs[2];
    defs[1].sampleRef.resource = &slot;
    CharDefinition definition;
    // Slot 0 has an entry without a sample, slot 1 has the sample with index 9, and index 2 lies
    // just past the end of the table.
    definition.sfxTable = {&defs[0], &defs[1]};
    CharInst character;
    character.charDef = &definition;

    // The mode is left at its default, which the expectations below rely on to select the
    // trigger's own sample.
    CharTriggerSfxData global;
    global.sample.resource = &own;
    CharTriggerSfxData specific;
    specific.mode = kCharSfxCharacterSpecific;
    specific.soundIndex = 1;
    CharTriggerSfxData pastSlots;
    pastSlots.mode = kCharSfxCharacterSpecific;
    pastSlots.soundIndex = 2;
    CharTriggerSfxData emptySlot;
    emptySlot.mode = kCharSfxCharacterSpecific;
    emptySlot.soundIndex = 0;

    EXPECT_EQ(CharAnim_GetSoundId(&global, &character), 5);
    // The trigger's own sample needs no character, whereas the character-specific trigger gives -1
    // without one.
    EXPECT_EQ(CharAnim_GetSoundId(&global, nullptr), 5);
    EXPECT_EQ(CharAnim_GetSoundId(&specific, &character), 9);
    EXPECT_EQ(CharAnim_GetSoundId(&specific, nullptr), -1);
    EXPECT_EQ(CharAnim_GetSoundId(&pastSlots, &character), -1);
    EXPECT_EQ(CharAnim_GetSoundId(&emptySlot, &character), -1);
    EXPECT_EQ(CharAnim_GetSoundId(nullptr, &character), -1);

    // The references were pointed by hand at slots on the stack, so they are emptied before the
    // triggers and definitions go out of scope.
    for (CharTriggerSfxData* t : {&global, &specific, &pastSlots, &emptySlot})
        t->sample.resource = nullptr;
    defs[1].sampleRef.resource = nullptr;
}

} // namespace
