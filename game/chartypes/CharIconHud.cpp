// The HUD's view of the character icons: an icon by character id (its
// variant is the alternative icon), and icon slots a panel fills with a
// character before it draws them.

#include "game/chartypes/CharIcon.h"
#include "game/hud/Portraits.h"

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharIcons.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTypeSteps.h"

namespace {

constexpr int32_t kIconSlots = 8;
constexpr int32_t kUnpreparedSlot = 4; // the slot the HUD never prepares
int16_t gSlotCharacters[kIconSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};

int32_t IconIndex(int32_t characterId, int32_t variant)
{
    const CharListEntry* e = CharList_Entry(characterId);
    if (!e || e->icon == 0xFFFF)
        return -1;
    return int32_t(e->icon) + (variant ? 1 : 0);
}

} // namespace

// The HUD holds no level icon table: the icon comes from the loaded icon
// scenes, or the moving icon where the caller asks for it.
void CharIcon_Draw(int32_t characterId, int32_t variant, float x, float y, float size, float alpha, int32_t moving)
{
    gCharIconDrawOptions.levelIcons = true;
    gCharIconDrawOptions.alternative = variant != 0;
    CharIcon_Draw(nullptr, characterId, nullptr, x, y, 0.0f, size, -1, alpha, 0.0f, 1, nullptr, moving ? 0 : 1);
}

void CharIcon_DrawSlot(int32_t slot, float x, float y, float size, float alpha)
{
    if (slot < 0 || slot >= kIconSlots || gSlotCharacters[slot] < 0)
        return;
    CharIcon_Draw(gSlotCharacters[slot], 0, x, y, size, alpha, 0);
}

void CharIcon_PrepareSlot(const CharacterInstance* character, int32_t slot)
{
    if (slot < 0 || slot >= kIconSlots || slot == kUnpreparedSlot)
        return;
    gSlotCharacters[slot] = character ? character->typeId : int16_t(-1);
    // The live portrait of the slot, where the hardware has them.
    Portrait_SetCharacterInSlot(character ? character->typeId : -1, slot);
}

int32_t CharIcon_IsValid(int32_t characterId, int32_t variant)
{
    const int32_t index = IconIndex(characterId, variant);
    return index >= 0 && CharIcon_Name(index) ? 1 : 0;
}

// A level or area starts with no icon slot prepared.
void CharIcons_Reset()
{
    for (int16_t& id : gSlotCharacters)
        id = -1;
}
