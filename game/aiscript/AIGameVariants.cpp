// Character variants by name, and the random variation of varied objects.

#include "game/aiscript/AIGameTables.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharRecords.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"

namespace {

// Indices 4-6 and 13 are the hero characters, which scripts do not name.
const char* const kVariantNames[14] = {
    "weirdo",          "critter",          "pupil",           "pixie",           nullptr,
    nullptr,           nullptr,            "chesspiece_pawn", "chesspiece_king", "chesspiece_queen",
    "chesspiece_rook", "chesspiece_bishop", "chesspiece_knight", nullptr,
};

// One generator state for both kinds of draw, so a seed fixes the whole sequence of results.
uint32_t gVariationState = 0;

// Gives 1 to 3: the remainder is at most 65534, and 65534 / 21845 is 2. A remainder of 65535 would
// give 4.
uint8_t DrawByte() { return uint8_t((RyRandState(&gVariationState) % 65535u) / 21845u + 1u); }
// Spreads a draw of 0 to 1 over -65536 to 65536; 0.75 gives 32768.
int32_t DrawValue() { return int32_t((2.0f * RyRandFloatState(&gVariationState) - 1.0f) * 65536.0f); }

} // namespace

// Ignores case; -1 for null or an unknown name.
int32_t CharVariant_FindByName(const char* name)
{
    for (int32_t i = 0; name && i < 14; ++i)
        if (kVariantNames[i] && RyStrICmp(kVariantNames[i], name) == 0)
            return i;
    return -1;
}

// Unknown names become 0, the index of "weirdo", so callers cannot tell the two apart.
int32_t AIGame_VariantByName(const char* name)
{
    const int32_t index = CharVariant_FindByName(name);
    return index < 0 ? 0 : index;
}

// Returns the lowest matching slot. An unknown name finds a player of variant 0.
CharacterInstance* Player_FindByVariant(AISystem*, const char* name)
{
    int32_t variant = AIGame_VariantByName(name);
    for (CharacterInstance* c : PlayerSlots) {
        if (!c)
            continue;
        const CharacterParams* params = CharList_Params(c->typeId);
        if (params && params->variant == variant)
            return c;
    }
    return nullptr;
}

void CharVariation_Seed(uint32_t state) { gVariationState = state; }

int32_t CharVariation_Randomise(AIGameVariation* record)
{
    if (!record)
        return 0;
    record->byteA = DrawByte();
    record->valueA = DrawValue();
    // Draws again until the bytes differ.
    do
        record->byteB = DrawByte();
    while (record->byteB == record->byteA);
    record->valueB = DrawValue();
    return record->byteB;
}
