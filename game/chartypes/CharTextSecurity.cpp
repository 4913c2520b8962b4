/*
 * Turns the word after a keyword into a door bit mask or a class number in a CharacterParams. Each
 * handler takes its word from the parser itself, so it must be called while the parser stands on
 * the keyword, as the table at the end does with the parameters as its argument. The door handlers
 * share one mask reader, and repeated door names add up in the mask.
 */
#include "game/chartypes/CharTextSecurity.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterSecurity.h"
#include "game/gizmos/GizmoSecurityDoorTypes.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

namespace {

// The door type's bit; an unknown name is index 0, as the door table answers.
uint16_t DoorBit(const char* name)
{
    if (!name)
        return 0;
    const int32_t index = SecurityDoorType_FindByName(name);
    // The range check keeps the shift inside 16 bits: index 9 gives 0x200, while -1 or 16 falls
    // back to bit 0.
    return static_cast<uint16_t>(1u << (index >= 0 && index < 16 ? index : 0));
}

void ReadDoorMask(RyParser* parser, uint16_t* mask)
{
    char word[64];
    if (!parser || !RyParReadWord(parser, word, sizeof word))
        return;
    // The word off sets all 16 bits, so door names read after it change nothing.
    if (RyStrICmp(word, "off") == 0)
        *mask = 0xFFFF;
    else
        *mask |= DoorBit(word);
}

} // namespace

void CharText_Variant(RyParser* parser, CharacterParams* p)
{
    char word[64];
    if (!parser || !p || !RyParReadWord(parser, word, sizeof word))
        return;
    if (RyStrICmp(word, "off") == 0) {
        p->variant = 255;
    } else if (p->customisable > 0) {
        // The name is not looked up here, so customisable has to be set before this keyword is
        // read.
        p->variant = 0;
    } else {
        // The lookup is a hook that may be unset. 255 means no class, so the highest index that
        // can be stored is 254.
        const int32_t index = gTakeOverClassIndex ? gTakeOverClassIndex(word) : -1;
        p->variant = index >= 0 && index < 255 ? static_cast<uint8_t>(index) : 255;
    }
}

void CharText_SecurityType(RyParser* parser, CharacterParams* p)
{
    if (p)
        ReadDoorMask(parser, &p->securityType);
}

void CharText_SecurityAccess(RyParser* parser, CharacterParams* p)
{
    if (p)
        ReadDoorMask(parser, &p->securityAccess);
}

const RyParCommandEx kCharTextSecurityKeywords[] = {
    {"variant", [](RyParser* p, void* a) { CharText_Variant(p, static_cast<CharacterParams*>(a)); }},
    {"security_type", [](RyParser* p, void* a) { CharText_SecurityType(p, static_cast<CharacterParams*>(a)); }},
    {"security_guard", [](RyParser* p, void* a) { CharText_SecurityType(p, static_cast<CharacterParams*>(a)); }},
    {"security_access", [](RyParser* p, void* a) { CharText_SecurityAccess(p, static_cast<CharacterParams*>(a)); }},
    {nullptr, nullptr},
};
