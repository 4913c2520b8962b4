/*
 * Checks a typed code against the character codes first and the shop spell codes second, using the
 * tables and save bits reached through gEnteredCodes. A character code is used up by setting its
 * bit; a spell code adds its bit to the bought-spell mask, after which the allowed spells and the
 * wheel are refreshed.
 */
#include "game/shop/EnteredCodes.h"

#include "game/front-end/SpellWheel.h"
#include "game/shop/ShopRules.h"

#include <cctype>

EnteredCodeState gEnteredCodes;

const char* const kCharacterCodes[] = {
    "QW7RT2", "ZX4CV9", "PL3MK8", "BN6HJ1", "TG5YU0", "RF2ED7",
    "WS8AQ3", "KJ1LO6", "MN9BV4", "HY7GT2", "CX3ZA5", "UI4OP8", nullptr,
};

namespace {

constexpr int32_t kTextCodeAccepted = 215;
constexpr int32_t kTextNeedsLevitation = 218;
constexpr int32_t kLevitationLessonBit = 23;

// Case-insensitive over the whole length: a code of another length matches nothing.
bool SameCode(const char* a, const char* b)
{
    if (!a || !b)
        return false;
    for (;; ++a, ++b) {
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
        if (!*a)
            return true;
    }
}

const char* Text(int32_t id) { return GameText_Get(id); }

} // namespace

int32_t ExtrasCode_Check(const char* code, const char** outMessage)
{
    EnteredCodeState& s = gEnteredCodes;
    if (!code)
        return 0;
    for (int32_t k = 0; s.characterCodes && s.usedCodeBits && k < s.characterCodeCount && s.characterCodes[k]; ++k) {
        // Code 11, for example, is bit 3 of byte 1. A used code is skipped rather than refused, so
        // the search goes on to the spell codes.
        const uint8_t bit = static_cast<uint8_t>(1u << (k & 7));
        if ((s.usedCodeBits[k >> 3] & bit) == 0 && SameCode(code, s.characterCodes[k])) {
            s.usedCodeBits[k >> 3] |= bit;
            if (outMessage)
                *outMessage = Text(kTextCodeAccepted);
            return 1;
        }
    }
    const uint64_t bought = BoughtSpells_Get();
    const SpellCode* match = nullptr;
    for (const SpellCode& entry : s.spellCodes) {
        // Rows already bought are passed over, so a later row with the same text can still match.
        if (entry.bit < 0 || entry.bit > 63 || (bought >> entry.bit & 1))
            continue;
        if (SameCode(code, entry.code)) {
            match = &entry;
            break;
        }
    }
    if (!match || !gShopRules.boughtSpells)
        return 0;
    // Tested only after a match, so an unknown code gives 0 and not this hint.
    if ((bought >> kLevitationLessonBit & 1) == 0) {
        if (outMessage)
            *outMessage = Text(kTextNeedsLevitation);
        return 2;
    }
    BoughtSpells_Set(bought | uint64_t{1} << match->bit);
    if (outMessage)
        *outMessage = Text(match->message);
    Spells_RefreshAllowed();
    SpellWheel_Rebuild(nullptr);
    return 1;
}
