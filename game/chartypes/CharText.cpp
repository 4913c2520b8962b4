/*
 * Reads the text that describes each character type and writes its values into that type's list
 * entry and parameters. A text is cleaned, split into words and matched against one keyword table,
 * whose rows either name a field to write or a handler that reads its own words. The load pass
 * walks the character list, follows a redirect to another text where there is one, and parses the
 * type's own lines after it so that they win. Values that need a block of their own gather in a
 * per-parse state and are copied into the caller's arena at the end. The same table also answers
 * queries by keyword.
 */
#include "game/chartypes/CharText.h"
#include "game/chartypes/CharMovingIcons.h"

#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTable.h"
#include "game/chartypes/DefinedLocators.h"
#include "game/actions/BoltTypes.h"
#include "game/builder/BuilderEditor.h"
#include "game/characters/CharacterSecurity.h"
#include "game/hud/KuboapiText.h"
#include "game/items/ItemTypes.h"
#include "game/levels/SpecialNames.h"
#include "game/combat/Detonators.h"
#include "game/extras/Extras.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/rypakfile.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/rystringbank.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>
#include <new>
#include <vector>

// Turns comments and the characters = , and " into spaces in place, so the parser only meets words
// split by blanks. The length and the line breaks stay as they were, which keeps keywords on their
// lines: "run_speed=1.5;fast" becomes "run_speed 1.5" followed by five spaces. Stops at a zero or
// at length, whichever comes first.
void Text_CleanChars(char* text, uint32_t length)
{
    if (!text)
        return;
    bool comment = false;
    for (uint32_t i = 0; i < length && text[i]; ++i) {
        char& c = text[i];
        // A line break ends a comment and is kept, since the parser works line by line.
        if (c == '\n' || c == '\r') {
            comment = false;
            continue;
        }
        // A slash starts a comment only as one of a pair; the bounds test comes before the look at
        // the next character, so a slash in the last place is left alone.
        if (!comment && (c == ';' || c == '#' || (c == '/' && i + 1 < length && text[i + 1] == '/')))
            comment = true;
        if (comment || c == '=' || c == ',' || c == '"')
            c = ' ';
    }
}

// Looks for a "txt_file" line and copies the name after it. Returns 0 without a redirect, 1 when
// the redirect is all that counts and 2 when other lines follow it; the callers parse the type's
// own text a second time on 2. The name is emptied first, so it is a valid string on every return
// as long as there is a buffer with room.
int32_t CharText_FindRedirect(const char* text, uint32_t length, char* name, uint32_t capacity)
{
    if (name && capacity)
        name[0] = 0;
    if (!text || length == 0)
        return 0;
    // Cleaning writes into the text, so it works on a copy and the caller's buffer keeps its
    // contents. Text that was cleaned already passes through unchanged.
    std::vector<char> copy(text, text + length);
    Text_CleanChars(copy.data(), length);
    RyParser* p = RyParOpenMem("redirect", copy.data(), length);
    if (!p)
        return 0;
    int32_t result = 0;
    while (RyParNextLine(p)) {
        const bool redirect = RyParNextWord(p) && RyStrICmp(p->wordPtr, "txt_file") == 0;
        if (result == 0) {
            if (!redirect)
                continue; // lines before the redirect are skipped
            // A redirect without a name, or with one that does not fit in 64 bytes or in the
            // caller's buffer with its zero, is passed over and the search goes on with the next
            // line.
            if (!RyParNextWord(p) || std::strlen(p->wordPtr) >= 64 || !name || std::strlen(p->wordPtr) >= capacity)
                continue;
            std::strcpy(name, p->wordPtr);
            result = 1;
        } else if (!redirect) {
            // Further "txt_file" lines do not count as the character's own; the first other line
            // settles the answer, so reading can stop.
            result = 2; // a line of the character's own after the redirect
            break;
        }
    }
    RyParCloseFile(p);
    return result;
}

namespace {

// Size of the buffer for a loose text file, its closing zero included. A caller of CharText_Parse
// that passes its own work buffer must give it this much.
constexpr uint32_t kTextMax = 32u << 10;
// The game texts a character's display name falls back on.
constexpr int32_t kGameTextUnknownCharacter = 5;
constexpr int32_t kGameTextUnnamedCharacter = 6;

// Address of a field from a table row's target and byte offset. Target 0 is the list entry and
// anything else the parameters, matching the constants E and P that the table uses. Nothing is
// checked here, so the offset must come from a row that names a real field.
uint8_t* FieldOf(CharTextParseState* st, uint8_t target, uint16_t offset)
{
    uint8_t* base = target == 0 ? reinterpret_cast<uint8_t*>(st->entry) : reinterpret_cast<uint8_t*>(st->params);
    return base + offset;
}

// Sets or clears the mask's bits in a field of one to four bytes. The field is copied into the low
// bytes of a zeroed word and back, which avoids unaligned access and relies on little-endian
// order. Mask bits above the field's size are dropped on the way back.
void ChangeBits(uint8_t* field, uint8_t size, uint32_t mask, bool set)
{
    uint32_t value = 0;
    std::memcpy(&value, field, size);
    value = set ? (value | mask) : (value & ~mask);
    std::memcpy(field, &value, size);
}

// "off" as the next word clears; any other word, or none, sets.
bool ReadSetWord(RyParser* p, uint8_t kind)
{
    // These two kinds have a fixed meaning and read no word, so a word after them stays for the
    // main loop.
    if (kind == kCharKwFlagSet)
        return true;
    if (kind == kCharKwFlagClear)
        return false;
    // Peek: the flag reads its word only when one follows on the line.
    if (!RyParNextWord(p))
        return true;
    return RyStrICmp(p->wordPtr, "off") != 0;
}

// Takes only a rate above zero; anything else keeps the earlier value. The seen bit lets the end
// of CharText_Parse tell whether the second rate was given or has to follow the first.
void TurnRate(RyParser* p, CharTextParseState* st)
{
    const float v = RyParGetFloat(p);
    if (v > 0.0f) {
        st->params->turnRate = v;
        st->stateFlags |= kCharTextSeenTurnRate;
    }
}
void TurnRate2(RyParser* p, CharTextParseState* st)
{
    const float v = RyParGetFloat(p);
    if (v > 0.0f) {
        st->params->turnRate2 = v;
        st->stateFlags |= kCharTextSeenTurnRate2;
    }
}
// Abilities add up: each keyword ORs in one more, and only "clear_builder_abilities" or the tester
// rule at the end of the parse empties the set.
void BuilderAbility(RyParser* p, CharTextParseState* st)
{
    char name[64];
    if (RyParReadWord(p, name, sizeof name) && name[0])
        st->params->builderAbilities |= BuilderAbility_BitByName(name);
}
void ClearBuilderAbilities(RyParser*, CharTextParseState* st) { st->params->builderAbilities = 0; }
void TorpedoCapacity(RyParser* p, CharTextParseState* st)
{
    // Held between 1 and 5: 0 and negative values give 1, 3 stays 3 and 9 gives 5.
    const int32_t n = RyParGetInt(p);
    st->params->torpedoCapacity = uint8_t(n <= 0 ? 1 : (n < 5 ? n : 5));
}
void CoinValue(RyParser* p, CharTextParseState* st)
{
    // Clamped to 0..10000 and then cut down to a multiple of ten, so 1234 is stored as 1230. The
    // upper limit also keeps the value within 16 bits.
    int32_t n = RyParGetInt(p);
    n = n < 0 ? 0 : (n > 10000 ? 10000 : n);
    st->params->coinValue = uint16_t(n - n % 10);
}
int32_t Dec(const char* w) { return int32_t(std::strtol(w, nullptr, 10)); }

// Shared by the four "timebaseupdate" keywords, each with its own slot. The first value waits in a
// local until the second is there, so a slot never holds half a pair. The seen bit stops the parse
// from filling in the vehicle defaults.
void TimeBase(RyParser* p, CharTextParseState* st, int slot)
{
    if (!RyParNextWord(p))
        return;
    const int32_t distance = Dec(p->wordPtr);
    if (!RyParNextWord(p))
        return; // a missing second value leaves both
    st->params->tbDistance[slot] = uint8_t(distance);
    st->params->tbDivider[slot] = uint8_t(Dec(p->wordPtr));
    st->stateFlags |= kCharTextSeenTimeBase;
}
// Up to two layers, each 0..31; reading stops at the first missing or larger value.
void BackpackLayers(RyParser* p, CharTextParseState* st)
{
    // Layers already stored stay when a later one is missing or out of range: "4 40" sets the
    // first layer to 4 and leaves the second as it was.
    for (uint8_t& layer : st->params->backpackLayers) {
        if (!RyParNextWord(p))
            return;
        const int32_t v = Dec(p->wordPtr);
        if (v < 0 || v > 31)
            return;
        layer = uint8_t(v);
    }
}
void Customisable(RyParser* p, CharTextParseState* st)
{
    // A type with a value other than zero here is left out by the level pass of CharText_LoadAll,
    // which reads only types that are not customisable.
    st->params->customisable = uint8_t(RyParGetInt(p));
    st->params->variant = 0;
}
void TimeBase1(RyParser* p, CharTextParseState* st) { TimeBase(p, st, 0); }
void TimeBase2(RyParser* p, CharTextParseState* st) { TimeBase(p, st, 1); }
void TimeBase3(RyParser* p, CharTextParseState* st) { TimeBase(p, st, 2); }
void TimeBase4(RyParser* p, CharTextParseState* st) { TimeBase(p, st, 3); }

// "moving_icon_start" ... "moving_icon_end" (or the file's end): the moving
// icon's "cameraOffset" ("x", "y", "z", "ry" each with a float), "action" and
// "force2d" / "force_2d", across lines.
void MovingIconStart(RyParser* p, CharTextParseState* st)
{
    // The block can be null. The loop still reads up to the end word then, because leaving early
    // would hand "action" and the other inner words to the main loop as if they were ordinary
    // keywords.
    MovingIconBlock* block = MovingIcon_Begin(st->id);
    for (;;) {
        if (!RyParNextWord(p)) {
            // The words of a line are used up, so the next line is taken; the block is not tied to
            // one line as most keywords are.
            if (!RyParNextLine(p))
                return;
            continue;
        }
        const char* w = p->wordPtr;
        if (RyStrICmp(w, "moving_icon_end") == 0)
            return;
        if (!block)
            continue;
        if (RyStrICmp(w, "cameraOffset") == 0) {
            // The axes are expected in this order and each must be named. The first word that
            // differs ends the group and is used up, while values read before it stay.
            static const char* const kAxes[] = {"x", "y", "z", "ry"};
            for (const char* axis : kAxes) {
                if (!RyParNextWord(p) || RyStrICmp(p->wordPtr, axis) != 0)
                    break;
                const float v = RyParGetFloat(p);
                // Only "ry" starts with r. For the others the letter gives the index: x is 0, y is
                // 1 and z is 2.
                if (axis[0] == 'r')
                    block->rotationY = v;
                else
                    block->cameraOffset[axis[0] - 'x'] = v;
            }
        } else if (RyStrICmp(w, "action") == 0) {
            if (RyParNextWord(p))
                block->action = int16_t(CharAnim_FindActionByName(p->wordPtr));
        } else if (RyStrICmp(w, "force2d") == 0 || RyStrICmp(w, "force_2d") == 0) {
            block->force2d = 1;
        }
    }
}

// "headlight_start" n (1..5): the head-light keywords apply to light n until "}".
void HeadLightStart(RyParser* p, CharTextParseState* st)
{
    // Lights count from 1 in the text and from 0 in the array. The array belongs to the running
    // CharText_Parse, which copies it to the arena only if a valid locator was seen.
    const int32_t n = RyParGetInt(p);
    if (n < 1 || n > 5 || !st->headLights)
        return; // the following lines read as ordinary keywords
    CharHeadLight& light = st->headLights[n - 1];
    // Moves on by lines, so only the first word of each line is tried as a head-light keyword and
    // whatever its values leave unread is skipped. The block ends at a line starting with "}" or
    // at the end of the text.
    while (RyParNextLine(p)) {
        if (!RyParNextWord(p))
            continue;
        const char* w = p->wordPtr;
        if (std::strcmp(w, "}") == 0)
            return;
        if (RyStrICmp(w, "locator") == 0) {
            if (RyParNextWord(p)) {
                const int32_t locator = Dec(p->wordPtr);
                // The value -1 is allowed and becomes 255 in the byte. Only an accepted locator
                // sets the seen bit, so a light with just a colour or an angle does not cause the
                // lights to be stored.
                if (locator >= -1 && locator <= 15) {
                    light.locator = uint8_t(locator);
                    st->stateFlags |= kCharTextSeenHeadLight;
                }
            }
        } else if (RyStrICmp(w, "colour") == 0) {
            for (float& c : light.colour)
                c = RyParGetFloat(p);
        } else if (RyStrICmp(w, "angle") == 0) {
            // The cosine is stored instead of the angle: 60 degrees becomes about 0.5.
            light.cosAngle = std::cos(RyParGetFloat(p) * 3.14159265f / 180.0f);
        } else if (RyStrICmp(w, "xang") == 0) {
            // Degrees become a 16-bit angle where 65536 is a full turn, so 90 gives 16384. Going
            // through a signed integer lets a negative angle wrap: -90 ends as 49152.
            light.xang = uint16_t(int32_t(RyParGetFloat(p) * 182.04445f));
        } else if (RyStrICmp(w, "yrot_speed") == 0) {
            // Same scale as above but kept in 32 bits, so a speed keeps its sign and may exceed
            // one turn.
            light.yrotSpeed = int32_t(RyParGetFloat(p) * 182.04445f);
        } else if (RyStrICmp(w, "flash_on_time") == 0) {
            // The two flash times are taken only above zero, so a zero or negative value in the
            // text leaves the default standing.
            const float v = RyParGetFloat(p);
            if (v > 0.0f)
                light.flashOnTime = v;
        } else if (RyStrICmp(w, "flash_off_time") == 0) {
            const float v = RyParGetFloat(p);
            if (v > 0.0f)
                light.flashOffTime = v;
        } else if (RyStrICmp(w, "nearplane") == 0) {
            light.nearPlane = RyParGetFloat(p);
        } else if (RyStrICmp(w, "falloff_start") == 0) {
            light.falloffStart = RyParGetFloat(p);
        } else if (RyStrICmp(w, "falloff_end") == 0) {
            light.falloffEnd = RyParGetFloat(p);
        }
    }
}

// The brawler kind, a 3-bit value in flag word F; "off" stores 0.
template <uint32_t Kind>
void Brawler(RyParser* p, CharTextParseState* st)
{
    // The old kind is masked out before the new one goes in. The four keywords therefore replace
    // each other, and the last one in the text decides. Adding the kinds by OR would mix them: 1
    // and 2 together would read as 3.
    uint32_t& word = st->params->flagWords[kFlagWordF];
    word = (word & ~kBrawlerKindMask) | ((ReadSetWord(p, kCharKwFlag) ? Kind : 0u) << kBrawlerKindShift);
}

// Run after a vehicle flag's bits change. "vehicle" also marks the type as
// outside the item system, which "off" leaves; the water and flying forms
// copy the vehicle bit into flag word D (and the region bits that mirror it).
bool VehicleBit(const CharTextParseState* st) { return (st->entry->kindFlags & (1u << 13)) != 0; }
// Runs after RunKeyword has changed the vehicle bit, so it copies the result of the flag's own
// "off" handling instead of reading the word again. Word D and regionFlags must change together,
// as one mirrors the other.
void CopyVehicleBit(CharTextParseState* st, uint32_t bit)
{
    const bool on = VehicleBit(st);
    uint32_t& word = st->params->flagWords[kFlagWordD];
    word = on ? (word | bit) : (word & ~bit);
    st->params->regionFlags = on ? (st->params->regionFlags | bit) : (st->params->regionFlags & ~bit);
}
void AfterVehicle(RyParser*, CharTextParseState* st)
{
    // The bit set here is the one "not_using_item_sys" sets.
    if (VehicleBit(st))
        st->params->flagWords[kFlagWordC] |= 1u << 31;
}
void AfterWaterVehicle(RyParser*, CharTextParseState* st) { CopyVehicleBit(st, 1u << 12); }
void AfterFlyingVehicle(RyParser*, CharTextParseState* st) { CopyVehicleBit(st, 1u << 14); }

// The level's sample id of the next word, 0xFFFF when unknown or missing.
uint16_t ReadSample(RyParser* p)
{
    // The word is read before the sound system is looked at, so it is used up even without sound
    // and does not come back to the main loop as a keyword.
    if (!RyParNextWord(p) || !gSoundSystem)
        return 0xFFFF;
    const int32_t i = Sfx_FindSampleIndex(gSoundSystem, p->wordPtr);
    // The index 0xFFFF is excluded because that value means no sound.
    return i >= 0 && i < 0xFFFF ? uint16_t(i) : uint16_t(0xFFFF);
}
// An unknown sample empties its slot but does not mark sounds as seen. A text that names only
// unknown samples therefore gets no sound block.
void StoreSound(CharTextParseState* st, int slot, uint16_t sample)
{
    st->sounds[slot] = sample;
    if (sample != 0xFFFF)
        st->stateFlags |= kCharTextSeenSound;
}
// Fills the first empty misc slot, unless both hold a sound; the first one
// taken empties the second.
void SfxMisc(RyParser* p, CharTextParseState* st)
{
    // With both slots full the keyword returns before reading its sample.
    if (st->sounds[0] != 0xFFFF && st->sounds[1] != 0xFFFF)
        return;
    const uint16_t sample = ReadSample(p);
    // Filling slot 0 also empties slot 1. "clear_sfx_misc" empties only slot 0, so this is how a
    // second sound from before it goes away: the next two "sfx_misc" lines then fill both slots
    // anew.
    if (st->sounds[0] == 0xFFFF) {
        StoreSound(st, 0, sample);
        st->sounds[1] = 0xFFFF;
    } else {
        StoreSound(st, 1, sample);
    }
}
void ClearSfxMisc(RyParser*, CharTextParseState* st)
{
    st->sounds[0] = 0xFFFF;
    st->stateFlags &= ~kCharTextSeenSound;
}
// "sfx_engine" sample ["move_only"]: the engine sound, and whether it plays only on the move.
void SfxEngine(RyParser* p, CharTextParseState* st)
{
    // Slot 6 is the one the table's plain sound rows leave free between "sfx_grunt" and
    // "sfx_engine_start". The move-only bit is cleared first, so a later "sfx_engine" without the
    // word undoes an earlier one with it.
    StoreSound(st, 6, ReadSample(p));
    uint32_t& word = st->params->flagWords[kFlagWordD];
    word &= ~(1u << 5);
    if (RyParNextWord(p) && RyStrICmp(p->wordPtr, "move_only") == 0)
        word |= 1u << 5;
}
// "combat_roll" ["off"] ["can_get_up"] ["can_direct_land"].
void CombatRoll(RyParser* p, CharTextParseState* st)
{
    uint32_t* w = st->params->flagWords;
    // Starts from a known state: the roll on and both extras off. The words after it then change
    // single bits, and "off" does not end the reading.
    w[kFlagWordA] |= 1u << 30;
    w[kFlagWordB] &= ~(1u << 31);
    w[kFlagWordC] &= ~1u;
    while (RyParNextWord(p)) {
        if (RyStrICmp(p->wordPtr, "off") == 0)
            w[kFlagWordA] &= ~(1u << 30);
        else if (RyStrICmp(p->wordPtr, "can_get_up") == 0)
            w[kFlagWordB] |= 1u << 31;
        else if (RyStrICmp(p->wordPtr, "can_direct_land") == 0)
            w[kFlagWordC] |= 1u;
    }
}

// One function per mode, so each keyword has its own handler address in the table. "painting_only"
// stores 1 and "painting_never" 2, and the later keyword replaces the earlier.
template <uint8_t Mode>
void Painting(RyParser*, CharTextParseState* st)
{
    st->entry->paintingMode = Mode;
}
void DieAirPunchChance(RyParser* p, CharTextParseState* st)
{
    // A percentage: above 100 it is held at 100, and zero or less keeps the earlier value.
    const int32_t n = RyParGetInt(p);
    if (n > 0)
        st->params->dieAirPunchChance = uint8_t(n < 100 ? n : 100);
}
// One bit per locator 0..15; the first value outside that range ends the list.
void ShadowLocators(RyParser* p, CharTextParseState* st)
{
    // The set is built anew each time, so a second "shadow_locators" line replaces the first. "0
    // 3" gives the bits 1 and 8, so 9.
    st->params->shadowLocators = 0;
    while (RyParNextWord(p)) {
        const int32_t v = Dec(p->wordPtr);
        if (v < 0 || v > 15)
            return;
        // The one is widened to 64 bits before the shift to match the field's type.
        st->params->shadowLocators |= uint64_t(1) << v;
    }
}
// "hand_locators": both hands none, then up to two locators 0..15 (a value
// out of range leaves its hand none and the next is still read).
void HandLocators(RyParser* p, CharTextParseState* st)
{
    // Reset before the first word is read, so the keyword alone on its line clears both hands. "20
    // 3" leaves the first hand at -1 and gives the second 3.
    for (int8_t& hand : st->params->handLocators)
        hand = -1;
    for (int8_t& hand : st->params->handLocators) {
        if (!RyParNextWord(p))
            return;
        const int32_t v = Dec(p->wordPtr);
        if (v >= 0 && v <= 15)
            hand = int8_t(v);
    }
}
// "debris_locators": as the hands, a pair reset to none first.
void DebrisLocators(RyParser* p, CharTextParseState* st)
{
    // These bytes are unsigned, so none is 255 here where the hands use -1.
    for (uint8_t& l : st->params->debrisLocators)
        l = 255;
    for (uint8_t& l : st->params->debrisLocators) {
        if (!RyParNextWord(p))
            return;
        const int32_t v = Dec(p->wordPtr);
        if (v >= 0 && v <= 15)
            l = uint8_t(v);
    }
}
// "grapple_locator", "grapple_locators": the hook's locator pair, each value
// optional and taken only when 0..15.
void GrappleLocator(RyParser* p, CharTextParseState* st)
{
    // Unlike the hands and debris there is no reset: a missing or out-of-range value leaves what
    // the field held before.
    for (int8_t* l : {&st->params->grappleLocator, &st->params->grappleSecondLocator}) {
        if (!RyParNextWord(p))
            return;
        const int32_t v = Dec(p->wordPtr);
        if (v >= 0 && v <= 15)
            *l = int8_t(v);
    }
}
// "stun_die_chance" f: |f| as 0..128, 128 above 1.
void StunDieChance(RyParser* p, CharTextParseState* st)
{
    // Stored in steps of 1/128, so 0.5 becomes 64 and 1.0 becomes 128. The test is written so that
    // a value that is not a number falls to 128 as well.
    const float f = std::fabs(RyParGetFloat(p));
    st->params->stunDieChance = f <= 1.0f ? uint8_t(f * 128.0f) : uint8_t(128);
}
// "coupled_ai_control_cone" degrees, as a 16-bit angle.
void CoupledAiControlCone(RyParser* p, CharTextParseState* st)
{
    // A cone of 90 degrees is stored as 16384. A full 360 gives 65536, which does not fit in 16
    // bits and wraps to 0.
    st->params->coupledAiControlCone = uint16_t(int32_t(RyParGetFloat(p) * 182.04445f));
}
// "variant_limits_take_over" name: its index among the take-over classes.
void VariantLimitsTakeOver(RyParser* p, CharTextParseState* st)
{
    if (!RyParNextWord(p))
        return;
    // The lookup is a function pointer that may be null; the answer is then the same as for an
    // unknown name. Index 255 is shut out because the byte uses it for none.
    const int32_t index = gTakeOverClassIndex ? gTakeOverClassIndex(p->wordPtr) : -1;
    st->params->variantLimitsTakeOver = index < 0 || index > 254 ? uint8_t(255) : uint8_t(index);
}
// "bolt_type", "torpedo_type" name: the bolt type and its working copy (-1
// when not found or without a word).
template <int16_t (CharacterParams::*Field)[2]>
void BoltTypeName(RyParser* p, CharTextParseState* st)
{
    // The member pointer picks the pair, so "bolt_type" and "torpedo_type" share this code. Both
    // halves are written together, and a keyword without a name resets them to -1 instead of
    // keeping the old type.
    const int32_t id = RyParNextWord(p) ? BoltType_FindByName(p->wordPtr) : -1;
    int16_t (&pair)[2] = st->params->*Field;
    pair[0] = pair[1] = int16_t(id < 0 || id > 0x7FFF ? -1 : id);
}
// "detonator_type" name: the detonator type's id, 255 when not found.
void DetonatorTypeName(RyParser* p, CharTextParseState* st)
{
    // Without a word the earlier type stays, where the bolt keywords would reset it.
    if (!RyParNextWord(p))
        return;
    const int32_t id = Detonators_TypeIdByName(p->wordPtr);
    st->params->detonatorType = id < 0 || id > 254 ? uint8_t(255) : uint8_t(id);
}
// "phobia", "phobia_area" type ["off"]: the fear type's bits set, or cleared
// with "off" (a type not found has none).
template <uint8_t CharacterParams::*Field>
void PhobiaBits(RyParser* p, CharTextParseState* st)
{
    if (!RyParNextWord(p))
        return;
    // The type's id serves directly as the bit mask, so one keyword touches the bits of one fear
    // type and repeated keywords add up.
    const uint8_t bits = uint8_t(TypeTable_IdByName(p->wordPtr));
    const bool off = RyParNextWord(p) && RyStrICmp(p->wordPtr, "off") == 0;
    uint8_t& field = st->params->*Field;
    field = off ? uint8_t(field & ~bits) : uint8_t(field | bits);
}
// "force_type" words: how magic forces move the type, the last word deciding
// (bit 0 "XY", bit 1 "Y", none for any other word).
void ForceType(RyParser* p, CharTextParseState* st)
{
    while (RyParNextWord(p)) {
        // Cleared for each word so that the last one alone counts: "XY none" ends at 0 although
        // "XY" was read first.
        st->params->forceType = 0;
        if (RyStrICmp(p->wordPtr, "XY") == 0)
            st->params->forceType = 1;
        else if (RyStrICmp(p->wordPtr, "Y") == 0)
            st->params->forceType = 2;
    }
}
// "name", "name_char" key: the display name from the string banks' "char"
// texts; the "unnamed" game text until a key is read, and the "unknown" one
// when the banks answer with a placeholder.
void DisplayName(RyParser* p, CharTextParseState* st)
{
    st->entry->displayName = GameText_Get(kGameTextUnnamedCharacter);
    if (!RyParNextWord(p))
        return;
    // The context name narrows the search to the "char" texts. It is shared state, so it is put
    // back to null right after the lookup; otherwise later lookups by other code would stay
    // narrowed.
    RySetContextName("char");
    const char* text = RyStringBankFind(p->wordPtr);
    RySetContextName(nullptr);
    st->entry->displayName = gKuboapiText.IsMissingText(text) ? GameText_Get(kGameTextUnknownCharacter) : text;
}
// "define_locator" name value: this type's locator for one of the first eight
// defined locator names (-1..15, -1 for none; anything else is ignored).
void DefineLocator(RyParser* p, CharTextParseState* st)
{
    if (!RyParNextWord(p))
        return;
    const int32_t index = CharLocator_FindByName(p->wordPtr);
    // The value is read only for a known name in the first eight. For any other name the value is
    // left on the line, where the main loop passes it over as an unknown word.
    if (index < 0 || index > 7 || !RyParNextWord(p))
        return;
    const int32_t v = Dec(p->wordPtr);
    // The -1 for none becomes 255 in the byte.
    if (v >= -1 && v <= 15)
        st->params->definedLocators[index] = uint8_t(v);
}
// "use_model" name: the type drawn with another's model (none when it names itself).
void UseModel(RyParser* p, CharTextParseState* st)
{
    if (!RyParNextWord(p))
        return;
    // This one name also raises a flag in word E. No keyword in the table clears that bit again,
    // and a later "use_model" with another name leaves it set.
    if (RyStrICmp(p->wordPtr, "Super_Small") == 0)
        st->params->flagWords[kFlagWordE] |= 1u << 28;
    const int32_t model = CharList_FindByName(p->wordPtr);
    // A type naming itself is stored as none, so the entry never points back at itself.
    st->entry->modelCharacter = model < 0 || model == st->id ? uint16_t(0xFFFF) : uint16_t(model);
}

// A character name as its list index, -1 when no such character (or no word).
template <int16_t CharacterParams::*Field>
void CharacterName(RyParser* p, CharTextParseState* st)
{
    // Always writes: an unknown name, or none at all, resets the field to the lookup's "not found"
    // value instead of keeping the earlier character.
    st->params->*Field = int16_t(RyParNextWord(p) ? CharList_FindByName(p->wordPtr) : -1);
}

// The icon-name-table index of the parser's next word; the full pass adds
// an absent name with the kind kindOf then gives (after reading its words).
// -1 without a word or a place in the table.
template <typename KindOf>
int32_t IconTableIndex(RyParser* p, char (&name)[64], KindOf kindOf)
{
    // The name buffer is left as the caller filled it when there is no word. Both callers start it
    // empty and test its first character to tell this case from a name that was not found.
    if (!RyParNextWord(p))
        return -1;
    // Copied out before kindOf runs, because reading further words moves the parser's word pointer
    // on. A name longer than 63 characters is cut.
    std::snprintf(name, sizeof name, "%s", p->wordPtr);
    int32_t index = StringTable8_Find(name);
    // Only the full pass may add names. In the level pass an absent name stays absent and the
    // result is -1. The second lookup gives the index of the new name, or a negative one if it
    // could not be added.
    if (index < 0 && gCharTextFullPass) {
        StringTable8_Add(name, kindOf(p));
        index = StringTable8_Find(name);
    }
    return index;
}

// "icon" name: the entry's icon; the full pass adds an absent name (and the
// name + "1") as icon scenes.
void Icon(RyParser* p, CharTextParseState* st)
{
    char name[64] = {};
    bool added = false;
    // The callback runs only when the name is about to be added, so it doubles as the signal to
    // add the second name too. For an icon called "hero" the table gets "hero" and "hero1".
    const int32_t index = IconTableIndex(p, name, [&](RyParser*) {
        added = true;
        return uint8_t(4);
    });
    if (added) {
        // Room for 63 characters, the "1" and the closing zero.
        char second[66];
        std::snprintf(second, sizeof second, "%s1", name);
        StringTable8_Add(second, 4);
    }
    // Without a word the entry keeps its icon; with a name that has no usable index the icon
    // becomes 0xFFFF.
    if (name[0])
        st->entry->icon = index < 0 || index > 0xFFFE ? uint16_t(0xFFFF) : uint16_t(index);
}

// "weapon" name [scene kind words]: the weapon object; the full pass adds an
// absent name with the last kind given.
void Weapon(RyParser* p, CharTextParseState* st)
{
    char name[64] = {};
    // The scene words are read only when the name is being added. For a known name they stay on
    // the line, where the main loop finds no such keywords in its table and skips them.
    const int32_t index = IconTableIndex(p, name, [](RyParser* q) {
        static const struct {
            const char* word;
            uint8_t kind;
        } kKinds[] = {{"level_scene", 2}, {"area_scene", 3}, {"icon_scene", 4}, {"vehicle_scene", 6}};
        uint8_t kind = 0;
        // Reads to the end of the line. Unknown words are ignored, the last known one wins, and
        // with none the kind is 0.
        while (RyParNextWord(q))
            for (const auto& k : kKinds)
                if (RyStrICmp(q->wordPtr, k.word) == 0)
                    kind = k.kind;
        return kind;
    });
    // The field is a signed 16-bit index, so anything above 0x7FFF is stored as -1.
    if (name[0])
        st->params->weaponObject = int16_t(index < 0 || index > 0x7FFF ? -1 : index);
}

// "streak", "streak_col" colour: every streak's colour.
void StreakColour(RyParser* p, CharTextParseState* st)
{
    // The colour is read once and given to every streak. "streak_N_locators" can override a single
    // one, but only when it comes later in the text. An unknown colour becomes 255.
    const int32_t colour = CharText_ColourByName(p);
    for (uint8_t& c : st->params->streakColours)
        c = uint8_t(colour < 0 ? 255 : colour);
}
// "streak_N_locators" a b ["col"|"colour" colour] ["time" t]...
template <int N>
void StreakLocators(RyParser* p, CharTextParseState* st)
{
    CharacterParams& params = *st->params;
    // Both locators are written each time: a missing word, a negative number or one above 15 gives
    // 255.
    for (uint8_t& locator : params.streakLocators[N]) {
        const int32_t v = RyParNextWord(p) ? RyParParseInt(p->wordPtr) : -1;
        locator = v >= 0 && v <= 15 ? uint8_t(v) : uint8_t(255);
    }
    // The rest of the line may repeat "col" and "time" in any order, and the last of each counts.
    while (RyParNextWord(p)) {
        if (RyStrICmp(p->wordPtr, "col") == 0 || RyStrICmp(p->wordPtr, "colour") == 0) {
            const int32_t colour = CharText_ColourByName(p);
            params.streakColours[N] = uint8_t(colour < 0 ? 255 : colour);
        } else if (RyStrICmp(p->wordPtr, "time") == 0) {
            const float t = RyParGetFloat(p);
            // Held to 0..1 and stored in steps of 1/128: 0.25 becomes 32, and anything above 1
            // becomes 128.
            params.streakTimes[N] = t < 0.0f ? uint8_t(0) : t > 1.0f ? uint8_t(128) : uint8_t(t * 128.0f);
        }
    }
}
// "skin_group" name: its index among the game's groups; a new name becomes
// the next group while the type has none and fewer than 20 exist.
void SkinGroup(RyParser* p, CharTextParseState* st)
{
    if (!RyParNextWord(p))
        return;
    // The group names are global and outlive a single parse, so types read later share the index
    // of a name that an earlier type introduced.
    for (int32_t i = 0; i < gCharSkinGroupCount; ++i)
        if (RyStrICmp(gCharSkinGroupNames[i], p->wordPtr) == 0) {
            st->params->skinGroup = uint8_t(i);
            return;
        }
    // Only a type still without a group may create one; a type that has one keeps it when the new
    // name is unknown. The count check keeps the name table from overflowing.
    if (st->params->skinGroup != 255 || gCharSkinGroupCount >= kCharSkinGroups)
        return;
    std::snprintf(gCharSkinGroupNames[gCharSkinGroupCount], sizeof gCharSkinGroupNames[0], "%s", p->wordPtr);
    // The index is taken before the count grows, so the new group's number is the slot its name
    // was just written to.
    st->params->skinGroup = uint8_t(gCharSkinGroupCount++);
}

// The first "default_item" or "clear_default_items" of a file empties the slots.
void FirstDefaultItem(CharTextParseState* st)
{
    // The seen bit lives in the parse state, so the slots are emptied once per text. Items from an
    // earlier text are thereby replaced, while the items of this one add up.
    if (st->stateFlags & kCharTextSeenDefaultItem)
        return;
    st->stateFlags |= kCharTextSeenDefaultItem;
    for (uint32_t& slot : st->params->defaultItems)
        slot = 0xFFFF;
}
void ClearDefaultItems(RyParser*, CharTextParseState* st)
{
    // The call marks the slots as started. Without it the first "default_item" after this keyword
    // would empty them again, which is harmless there but would leave the seen bit out of step.
    FirstDefaultItem(st);
    for (uint32_t& slot : st->params->defaultItems)
        slot = 0xFFFF;
}
// "default_item" item ["always_got"...]: the first empty slot takes it.
void DefaultItem(RyParser* p, CharTextParseState* st)
{
    FirstDefaultItem(st);
    if (!RyParNextWord(p))
        return;
    uint32_t* slot = nullptr;
    // Only the low 16 bits tell whether a slot is empty, since the bits above hold flags.
    for (uint32_t& s : st->params->defaultItems)
        if ((s & 0xFFFF) == 0xFFFF) {
            slot = &s;
            break;
        }
    if (!slot)
        return;
    // An unknown item leaves its slot empty, so the next "default_item" takes that same slot and
    // no gap appears.
    const int32_t item = ItemType_GetIdByName(nullptr, p->wordPtr);
    if (item < 0)
        return;
    *slot = uint32_t(item) & 0xFFFF;
    // Bit 16 lies just above the item id: item 12 with "always_got" is stored as 0x1000C.
    while (RyParNextWord(p))
        if (RyStrICmp(p->wordPtr, "always_got") == 0)
            *slot |= 1u << 16;
}
// "super_face" name: the super appearance wears that character's face.
void SuperFace(RyParser* p, CharTextParseState* st)
{
    if (!RyParNextWord(p))
        return;
    // An unknown name stores the negative result but does not mark the appearance as having data,
    // so it does not by itself cause a super appearance to be kept.
    const int32_t face = CharList_FindByName(p->wordPtr);
    st->superAppearance.faceChar = int16_t(face);
    if (face >= 0)
        st->superAppearance.hasData = 1;
}
// "super_*_obj" / "super_*_tex" name: one slot of the super appearance.
template <int32_t Slot> void SuperObject(RyParser* p, CharTextParseState* st)
{
    // The slot is a template argument, so every keyword gets its own function while this body
    // stays the same. The name goes to the appearance of the running parse, not to the type.
    if (RyParNextWord(p))
        Appearance_SetObject(&st->superAppearance, Slot, p->wordPtr);
}
template <int32_t Slot> void SuperTexture(RyParser* p, CharTextParseState* st)
{
    if (RyParNextWord(p))
        Appearance_SetTexture(&st->superAppearance, Slot, p->wordPtr);
}
// The skirt makes the type a girl as "is_a_girl" does, whether or not its name fits.
void SuperSkirt(RyParser* p, CharTextParseState* st)
{
    // Both the flag word and the trait bit are set, as the table's own "is_a_girl" row does, so
    // that readers of either one agree. They are set before the name is read and stay even without
    // one.
    st->params->flagWords[kFlagWordA] |= 1u << 17;
    st->params->traits |= kTypeGirl;
    SuperTexture<kAppearanceSkirtTex>(p, st);
}
// "super_*_layer" dec: a layer of the super appearance.
template <int32_t AppearanceRecord::*Layer> void SuperLayer(RyParser* p, CharTextParseState* st)
{
    // Marks the appearance as having data, so a layer alone is enough for CharText_Parse to store
    // the super appearance.
    if (RyParNextWord(p)) {
        st->superAppearance.*Layer = Dec(p->wordPtr);
        st->superAppearance.hasData = 1;
    }
}
// "hair_layer" / "hat_layer" dec: the type's layer byte, and the super
// appearance's layer the byte read back signed.
template <uint8_t CharacterParams::*Byte, int32_t AppearanceRecord::*Layer>
void PlainLayer(RyParser* p, CharTextParseState* st)
{
    if (RyParNextWord(p)) {
        // The byte is read back as signed, so both "255" and "-1" give the super appearance -1.
        // hasData is not touched here: a plain layer goes along with a super appearance but does
        // not create one.
        st->params->*Byte = uint8_t(Dec(p->wordPtr));
        st->superAppearance.*Layer = int8_t(st->params->*Byte);
    }
}
// Named constants because the template has two arguments: the comma between them would split the
// argument of the HANDLER macro in the table.
constexpr auto kHairLayer = &PlainLayer<&CharacterParams::hairLayer, &AppearanceRecord::hairLayer>;
constexpr auto kHatLayer = &PlainLayer<&CharacterParams::hatLayer, &AppearanceRecord::hatLayer>;
// "has_whip" ["off"] ["char" name] ["tex" rope]: C bit 9, the whip and its texture.
void HasWhip(RyParser* p, CharTextParseState* st)
{
    static const char* const kRopes[] = {"Brown", "Grey", "Green", "Vine", "Chain", "Whip", "Snake"};
    CharacterParams* params = st->params;
    // The keyword alone gives the character named "whip" and rope texture 5, which is "Whip" in
    // the list above. The words after it then replace single parts.
    params->flagWords[kFlagWordC] |= 1u << 9;
    params->whipChar = int16_t(CharList_FindByName("whip"));
    params->whipTexture = 5;
    while (RyParNextWord(p)) {
        if (RyStrICmp(p->wordPtr, "off") == 0) {
            // "off" ends the reading, so later words on the line cannot bring the whip's character
            // or texture back.
            params->flagWords[kFlagWordC] &= ~(1u << 9);
            params->whipChar = -1;
            return;
        }
        if (RyStrICmp(p->wordPtr, "char") == 0) {
            if (RyParNextWord(p))
                params->whipChar = int16_t(CharList_FindByName(p->wordPtr));
        } else if (RyStrICmp(p->wordPtr, "tex") == 0 && RyParNextWord(p)) {
            for (uint8_t i = 0; i < 7; ++i)
                if (RyStrICmp(p->wordPtr, kRopes[i]) == 0)
                    params->whipTexture = i;
        }
    }
}

// "wheel_base" words: the wheels the type turns about.
void WheelBase(RyParser* p, CharTextParseState* st)
{
    static const char* const kPivots[] = {"centre", "back_only", "front_only", "back_to_front", "front_to_back"};
    CharWheelBase& w = st->wheelBase;
    // The flag goes on first and "off" takes it away again. The mode and the one-wheel bit start
    // from zero, while distances not named on this line keep their earlier values in the parse
    // state.
    st->params->flagWords[kFlagWordA] |= 1u << 21;
    st->stateFlags |= kCharTextSeenWheelBase;
    w.mode = 0;
    w.flags &= uint8_t(~kWheelBaseOneBackWheel);
    while (RyParNextWord(p)) {
        const char* word = p->wordPtr;
        if (RyStrICmp(word, "off") == 0) {
            st->params->flagWords[kFlagWordA] &= ~(1u << 21);
            break;
        }
        // The x distances lose their sign, while the z distances keep theirs because front and
        // back may lie on either side of the origin.
        if (RyStrICmp(word, "front_x") == 0)
            w.frontX = std::fabs(RyParGetFloat(p));
        else if (RyStrICmp(word, "front_z") == 0)
            w.frontZ = RyParGetFloat(p);
        else if (RyStrICmp(word, "back_x") == 0)
            w.backX = std::fabs(RyParGetFloat(p));
        else if (RyStrICmp(word, "back_z") == 0)
            w.backZ = RyParGetFloat(p);
        else if (RyStrICmp(word, "one_back_wheel") == 0)
            w.flags |= kWheelBaseOneBackWheel;
        else if (RyStrICmp(word, "pivot") == 0 && RyParNextWord(p))
            for (uint8_t i = 0; i < 5; ++i)
                if (RyStrICmp(p->wordPtr, kPivots[i]) == 0)
                    w.mode = uint8_t(i + 1);
    }
    // The mode is kept in the parameters as well as in the block. The block needs arena space and
    // may be missing; this byte is there regardless. Mode 0 means that no pivot was named, and 1
    // to 5 follow the list above.
    st->params->wheelBase = w.mode;
}
// "awkward_shape" words: one more terrain-placement sphere (four at most).
void AwkwardShape(RyParser* p, CharTextParseState* st)
{
    CharAwkwardShapes& b = st->placement;
    // A slot counts as free while its locator is 255, and the first free one is taken. With four
    // in use the keyword is dropped before its words are read.
    int slot = 0;
    while (slot < 4 && b.locators[slot] != 255)
        ++slot;
    if (slot == 4)
        return;
    // Resets what an earlier line may have left in this slot. A line without a valid locator keeps
    // the slot free, so its radius and mode would otherwise pass to the next shape.
    b.locators[slot] = 255, b.modes[slot] = 0, b.radii[slot] = 0.0f;
    static const char* const kModes[] = {"terrain", "terrain_xz", "terrain_xz_with_radius", "terrain_xz_loc"};
    while (RyParNextWord(p)) {
        const char* word = p->wordPtr;
        if (RyStrICmp(word, "locator") == 0) {
            const int32_t n = RyParGetInt(p);
            if (n >= 0 && n <= 15)
                b.locators[slot] = uint8_t(n);
        } else if (RyStrICmp(word, "radius") == 0) {
            b.radii[slot] = std::fabs(RyParGetFloat(p));
        } else {
            // Any word other than "locator" and "radius" is tried as a mode name. Modes are stored
            // from 1 to 4, with 0 for none given.
            for (uint8_t i = 0; i < 4; ++i)
                if (RyStrICmp(word, kModes[i]) == 0)
                    b.modes[slot] = uint8_t(i + 1);
        }
    }
}

// Short names for a row's target: E for the list entry and P for the parameters. The values must
// agree with FieldOf, which takes 0 as the entry.
constexpr uint8_t E = 0, P = 1;
// The macros fill the columns of a table row in the struct's order: target, offset, size, mask,
// then the same four for the second field, then the handler. This one gives offset and size from
// the field itself, so a row follows when a field moves or changes its type.
#define EF(field) uint16_t(offsetof(CharListEntry, field)), uint8_t(sizeof(CharListEntry::field))
#define PF(field) uint16_t(offsetof(CharacterParams, field)), uint8_t(sizeof(CharacterParams::field))
// The 2 forms put the target in front as well. They serve for the second field, and for rows whose
// target is written along with the field.
#define PF2(field) P, uint16_t(offsetof(CharacterParams, field)), uint8_t(sizeof(CharacterParams::field))
#define EF2(field) E, uint16_t(offsetof(CharListEntry, field)), uint8_t(sizeof(CharListEntry::field))
// Each flag word has four bytes, so word number w starts 4 * w bytes after the first.
#define FW(word) P, uint16_t(offsetof(CharacterParams, flagWords) + 4 * (word)), 4
// Actions are 16-bit numbers in one array, two bytes apart.
#define ACTION(slot) P, uint16_t(offsetof(CharacterParams, actions) + 2 * (slot)), 2, 0
// Here the offset column holds a slot number and not a byte offset: sounds go into the parse state
// first, so FieldOf must not be used on these rows.
#define SOUND(slot) P, uint16_t(slot), 2, 0
// Offset 0xFFFF in the second field means there is none. The zeros keep the handler in its own
// column.
#define HANDLER(fn) 0, 0, 0, 0, 0xFFFF, 0, 0, fn

} // namespace

// One row per keyword, matched without regard to case, with the first row of a name winning. Order
// matters beyond that: "vehicle" has to stand before the water and flying forms, because
// CharText_HasFlag treats a row as ambiguous only when an earlier flag row uses the same bits.
// Several names may share a field as plain aliases. A handler row with a null handler accepts its
// keyword and does nothing.
const CharTextKeyword kCharTextKeywords[] = {
    // Shape of the entry.
    {"mass", kCharKwFloat, E, EF(mass), 0},
    {"radius", kCharKwFloat, E, EF(radius), 0},
    {"miny", kCharKwFloat, E, EF(bottom), 0},
    {"maxy", kCharKwFloat, E, EF(top), 0},
    {"scale", kCharKwFloat, E, EF(modelScale), 0},
    {"load_face_anims", kCharKwFlag, E, EF(listFlags), kListLoadFaceAnims},
    // Class flags of the entry, with the trait or entry bit the characters read.
    {"baddie", kCharKwFlag, E, EF(kindFlags), 1u << 2, PF2(traits), kTypeBaddie},
    {"magic", kCharKwFlag, E, EF(kindFlags), 1u << 3},
    {"orientate", kCharKwFlag, E, EF(kindFlags), 1u << 8},
    {"neutral", kCharKwFlag, E, EF(kindFlags), 1u << 9, PF2(traits), kTypeNeutral},
    {"can_open_doors", kCharKwFlag, E, EF(kindFlags), 1u << 10},
    {"non_stick", kCharKwFlag, E, EF(kindFlags), 1u << 11},
    {"can_shoot_offscreen", kCharKwFlag, E, EF(kindFlags), 1u << 12, PF2(traits), kTypeCanShootOffscreen},
    {"vehicle", kCharKwFlag, E, EF(kindFlags), 1u << 13, PF2(traits), kTypeVehicle, &AfterVehicle},
    {"water_vehicle", kCharKwFlag, E, EF(kindFlags), 1u << 13, PF2(traits), kTypeWaterVehicle, &AfterWaterVehicle},
    {"floating_vehicle", kCharKwFlag, E, EF(kindFlags), 1u << 13, PF2(traits), kTypeWaterVehicle, &AfterWaterVehicle},
    {"flying_vehicle", kCharKwFlag, E, EF(kindFlags), 1u << 13, PF2(traits), kTypeFlyingVehicle, &AfterFlyingVehicle},
    {"dontpush", kCharKwFlag, E, EF(kindFlags), 1u << 14, EF2(entryFlags), kEntryDontPush},
    {"dont_push", kCharKwFlag, E, EF(kindFlags), 1u << 14, EF2(entryFlags), kEntryDontPush},
    {"jetpack", kCharKwFlag, E, EF(kindFlags), 1u << 15},
    {"complex_shadow", kCharKwFlag, E, EF(kindFlags), 1u << 16},
    {"complex_shadows", kCharKwFlag, E, EF(kindFlags), 1u << 16},
    {"teleport", kCharKwFlag, E, EF(kindFlags), 1u << 18},
    {"untargetable", kCharKwFlag, E, EF(kindFlags), 1u << 19},
    {"zipup", kCharKwFlag, E, EF(kindFlags), 1u << 20},
    {"cannotbigjump", kCharKwFlag, E, EF(kindFlags), 1u << 21},
    {"no_offpath_teleport", kCharKwFlag, E, EF(kindFlags), 1u << 22},
    {"no_kill_parts", kCharKwFlag, E, EF(kindFlags), 1u << 25},
    {"respawn", kCharKwFlag, E, EF(kindFlags), 1u << 27, EF2(entryFlags), kEntryRespawn},
    {"can_fire", kCharKwFlag, E, EF(kindFlags), 1u << 28},
    {"only_active_when_taken_over", kCharKwFlag, E, EF(kindFlags), 1u << 29, EF2(entryFlags),
        kEntryOnlyActiveWhenTakenOver},
    {"beast", kCharKwFlag, E, EF(kindFlags), 1u << 30},
    {"prefers_brawling", kCharKwFlag, E, EF(kindFlags), 1u << 31},
    // Flag words A-F, with the scattered bit the characters read where there is one.
    // Flag word A.
    {"techno", kCharKwFlag, FW(kFlagWordA), 1u << 0},
    {"no_tag_icon", kCharKwFlag, FW(kFlagWordA), 1u << 1, PF2(tagFlags), kTagNoIcon},
    {"dont_tb_update", kCharKwFlag, FW(kFlagWordA), 1u << 2, PF2(traits), kTypeDontTbUpdate},
    {"no_tiptoe", kCharKwFlag, FW(kFlagWordA), 1u << 3, PF2(traits), kTypeNoTiptoe},
    {"already_got_hat", kCharKwFlag, FW(kFlagWordA), 1u << 4},
    {"not_got_hat", kCharKwFlagClear, FW(kFlagWordA), 1u << 4},
    {"punch_weapon_out", kCharKwFlag, FW(kFlagWordA), 1u << 5},
    {"can_take_over", kCharKwFlag, FW(kFlagWordA), 1u << 6, PF2(traits), kTypeCanTakeOver},
    {"dontmove", kCharKwFlag, FW(kFlagWordA), 1u << 7},
    {"turning_circle", kCharKwFlag, FW(kFlagWordA), 1u << 8, PF2(traits), kTypeTurningCircle},
    {"slide_orientation", kCharKwFlag, FW(kFlagWordA), 1u << 9},
    {"can_use_cable", kCharKwFlag, FW(kFlagWordA), 1u << 10},
    {"cannon", kCharKwFlag, FW(kFlagWordA), 1u << 11, PF2(traits), kTypeCannon},
    {"can_flatten", kCharKwFlag, FW(kFlagWordA), 1u << 12, PF2(traits), kTypeCanFlatten},
    {"dont_move_out_of_way", kCharKwFlag, FW(kFlagWordA), 1u << 13, PF2(traits), kTypeDontMoveOutOfWay},
    {"resist_zap", kCharKwFlag, FW(kFlagWordA), 1u << 14},
    {"ghost", kCharKwFlag, FW(kFlagWordA), 1u << 15, PF2(traits), kTypeGhost},
    {"has_no_turn", kCharKwFlag, FW(kFlagWordA), 1u << 16},
    {"is_a_girl", kCharKwFlagSet, FW(kFlagWordA), 1u << 17, PF2(traits), kTypeGirl},
    {"is_a_boy", kCharKwFlagClear, FW(kFlagWordA), 1u << 17, PF2(traits), kTypeGirl},
    {"tightrope_walk", kCharKwFlag, FW(kFlagWordA), 1u << 19},
    {"car_wheels", kCharKwFlag, FW(kFlagWordA), 1u << 20, PF2(animFlags), kAnimatesByWheels},
    {"shadow_orientation", kCharKwFlag, FW(kFlagWordA), 1u << 21},
    {"high_jump", kCharKwFlag, FW(kFlagWordA), 1u << 22},
    {"super_strength", kCharKwFlag, FW(kFlagWordA), 1u << 23, PF2(traits), kTypeSuperStrength},
    {"bypass_security", kCharKwFlag, FW(kFlagWordA), 1u << 25},
    {"hazard_protection", kCharKwFlag, FW(kFlagWordA), 1u << 26, PF2(flags), kParamsHazardProtection},
    {"wall_jump", kCharKwFlag, FW(kFlagWordA), 1u << 27},
    {"tightrope_tilt", kCharKwFlag, FW(kFlagWordA), 1u << 28},
    {"extra_toggle", kCharKwFlag, FW(kFlagWordA), 1u << 31},
    // Flag word B.
    {"can_be_towed", kCharKwFlag, FW(kFlagWordB), 1u << 0},
    {"use_special", kCharKwFlag, FW(kFlagWordB), 1u << 1},
    {"get_torpedos", kCharKwFlag, FW(kFlagWordB), 1u << 2},
    {"dragbomb", kCharKwFlag, FW(kFlagWordB), 1u << 3, PF2(traits), kTypeDragBomb},
    {"diver", kCharKwFlag, FW(kFlagWordB), 1u << 4},
    {"torpedo_target", kCharKwFlag, FW(kFlagWordB), 1u << 5},
    {"zap_first", kCharKwFlag, FW(kFlagWordB), 1u << 6},
    {"explode_on_impact", kCharKwFlag, FW(kFlagWordB), 1u << 7, PF2(traits), kTypeExplodeOnImpact},
    {"immune_to_explosions", kCharKwFlag, FW(kFlagWordB), 1u << 8},
    {"vehicle_explosion", kCharKwFlag, FW(kFlagWordB), 1u << 9},
    {"has_scene_element", kCharKwFlag, FW(kFlagWordB), 1u << 10},
    {"dont_turn", kCharKwFlag, FW(kFlagWordB), 1u << 12},
    {"no_jump", kCharKwFlag, FW(kFlagWordB), 1u << 13},
    {"no_shoot", kCharKwFlag, FW(kFlagWordB), 1u << 14},
    {"fixed_layers", kCharKwFlag, FW(kFlagWordB), 1u << 15, PF2(fixedLayers), 1u},
    {"crowd_character", kCharKwFlag, FW(kFlagWordB), 1u << 16, PF2(traits), kTypeCrowd},
    {"lift_hover", kCharKwFlag, FW(kFlagWordB), 1u << 17},
    {"glide_anytime", kCharKwFlag, FW(kFlagWordB), 1u << 18},
    {"can_communicate", kCharKwFlag, FW(kFlagWordB), 1u << 19},
    {"immune_to_magnets", kCharKwFlag, FW(kFlagWordB), 1u << 20},
    {"immune_to_magicpush", kCharKwFlag, FW(kFlagWordB), 1u << 21},
    {"cannot_kill", kCharKwFlag, FW(kFlagWordB), 1u << 23},
    {"wait_for_weapon_in_out", kCharKwFlag, FW(kFlagWordB), 1u << 24},
    {"double_jump_hover", kCharKwFlag, FW(kFlagWordB), 1u << 25},
    {"no_category", kCharKwFlag, FW(kFlagWordB), 1u << 26},
    {"no_magic", kCharKwFlag, FW(kFlagWordB), 1u << 27},
    {"white_flash", kCharKwFlag, FW(kFlagWordB), 1u << 28},
    {"buck_rider", kCharKwFlag, FW(kFlagWordB), 1u << 29},
    {"die_usecurrentlayers", kCharKwFlag, FW(kFlagWordB), 1u << 30},
    // Flag word C.
    {"no_weapon_draw", kCharKwFlag, FW(kFlagWordC), 1u << 1},
    {"no_jump_fire", kCharKwFlag, FW(kFlagWordC), 1u << 2},
    {"hover_over_mud", kCharKwFlag, FW(kFlagWordC), 1u << 3},
    {"toggle_if_not_in_collection", kCharKwFlag, FW(kFlagWordC), 1u << 4},
    {"has_grapple", kCharKwFlag, FW(kFlagWordC), 1u << 7},
    {"hover_wings", kCharKwFlag, FW(kFlagWordC), 1u << 8},
    {"can_poo", kCharKwFlag, FW(kFlagWordC), 1u << 11},
    {"can_super_carry", kCharKwFlag, FW(kFlagWordC), 1u << 12},
    {"can_zap", kCharKwFlag, FW(kFlagWordC), 1u << 13},
    {"put_weapon_away_on_shoot", kCharKwFlag, FW(kFlagWordC), 1u << 14},
    {"always_stop_to_shoot", kCharKwFlag, FW(kFlagWordC), 1u << 15},
    {"second_shot_only", kCharKwFlag, FW(kFlagWordC), 1u << 16},
    {"no_start_punch_sfx", kCharKwFlag, FW(kFlagWordC), 1u << 17},
    {"single_jump_slam", kCharKwFlag, FW(kFlagWordC), 1u << 18},
    {"dont_draw_rider", kCharKwFlag, FW(kFlagWordC), 1u << 19, PF2(traits), kTypeDontDrawRider},
    {"hero", kCharKwFlag, FW(kFlagWordC), 1u << 20},
    {"villain", kCharKwFlag, FW(kFlagWordC), 1u << 21},
    {"shoot_backwards", kCharKwFlag, FW(kFlagWordC), 1u << 22},
    {"fire_backwards", kCharKwFlag, FW(kFlagWordC), 1u << 22},
    {"can_scream", kCharKwFlag, FW(kFlagWordC), 1u << 23},
    {"deflect_bolts", kCharKwFlag, FW(kFlagWordC), 1u << 24},
    {"can_deflect_bolts", kCharKwFlag, FW(kFlagWordC), 1u << 24},
    {"needs_paddling", kCharKwFlag, FW(kFlagWordC), 1u << 25},
    {"mind_control", kCharKwFlag, FW(kFlagWordC), 1u << 26},
    {"grabber_control", kCharKwFlag, FW(kFlagWordC), 1u << 27},
    {"float_high", kCharKwFlag, FW(kFlagWordC), 1u << 28},
    {"move_on_rails", kCharKwFlag, FW(kFlagWordC), 1u << 29},
    {"swimmer", kCharKwFlag, FW(kFlagWordC), 1u << 30},
    {"not_using_item_sys", kCharKwFlagSet, FW(kFlagWordC), 1u << 31},
    // Flag word D.
    {"use_turnmul", kCharKwFlag, FW(kFlagWordD), 1u << 0},
    {"dont_trigger_vehicle_proximity", kCharKwFlag, FW(kFlagWordD), 1u << 1},
    {"wall_shuffle_face_wall", kCharKwFlag, FW(kFlagWordD), 1u << 2},
    {"wheelie", kCharKwFlag, FW(kFlagWordD), 1u << 3},
    {"flatten_die", kCharKwFlag, FW(kFlagWordD), 1u << 4, PF2(traits), kTypeFlattenDie},
    {"can_blend_to_shoot", kCharKwFlag, FW(kFlagWordD), 1u << 6},
    {"can_blend_to_punch", kCharKwFlag, FW(kFlagWordD), 1u << 7},
    {"supercounter_character", kCharKwFlag, FW(kFlagWordD), 1u << 8},
    {"critter", kCharKwFlag, FW(kFlagWordD), 1u << 9, PF2(traits), kTypeCritter},
    {"deactivate_backtonormal", kCharKwFlag, FW(kFlagWordD), 1u << 10},
    {"ai_terrain_awkwardshape", kCharKwFlag, FW(kFlagWordD), 1u << 11, PF2(awkwardFlags), kAwkwardAITerrain},
    {"vehicle_use_riders_items", kCharKwFlag, FW(kFlagWordD), 1u << 13, PF2(riderFlags), kRiderUseRidersItems},
    {"helicopter", kCharKwFlag, FW(kFlagWordD), 1u << 15},
    {"fight_sequential", kCharKwFlag, FW(kFlagWordD), 1u << 16},
    {"sequential_fight", kCharKwFlag, FW(kFlagWordD), 1u << 16},
    {"can_scare", kCharKwFlag, FW(kFlagWordD), 1u << 17},
    {"only_animate_when_taken_over", kCharKwFlag, FW(kFlagWordD), 1u << 18, PF2(animFlags), kAnimatesWhenTakenOver},
    {"cannot_be_frozen", kCharKwFlag, FW(kFlagWordD), 1u << 19},
    {"always_check_anims", kCharKwFlag, FW(kFlagWordD), 1u << 20},
    {"freeze_flash", kCharKwFlag, FW(kFlagWordD), 1u << 21},
    {"shoot_turning_circle", kCharKwFlag, FW(kFlagWordD), 1u << 22},
    {"sfx_glide_is_brolly", kCharKwFlag, FW(kFlagWordD), 1u << 23},
    {"always_regenerate_hearts", kCharKwFlag, FW(kFlagWordD), 1u << 24, PF2(traits), kTypeAlwaysRegenerateHearts},
    {"super_turn", kCharKwFlag, FW(kFlagWordD), 1u << 25},
    {"no_collision", kCharKwFlag, FW(kFlagWordD), 1u << 26, PF2(traits), kTypeNoCollision},
    {"no_weapon_check", kCharKwFlag, FW(kFlagWordD), 1u << 27},
    {"smash_vehicle_proximities", kCharKwFlag, FW(kFlagWordD), 1u << 28},
    {"use_awkward_shapes", kCharKwFlag, FW(kFlagWordD), 1u << 29, PF2(awkwardFlags), kAwkwardUseShapes},
    {"throw_kill_parts_up", kCharKwFlag, FW(kFlagWordD), 1u << 30},
    {"can_electrocute", kCharKwFlag, FW(kFlagWordD), 1u << 31},
    // Flag word E.
    {"always_fast_build", kCharKwFlag, FW(kFlagWordE), 1u << 0, PF2(flags168), 0x1u},
    {"can_always_dig", kCharKwFlag, FW(kFlagWordE), 1u << 1},
    {"can_always_fix", kCharKwFlag, FW(kFlagWordE), 1u << 2},
    {"climb_anything", kCharKwFlag, FW(kFlagWordE), 1u << 3},
    {"magnet_climb_anything", kCharKwFlag, FW(kFlagWordE), 1u << 4},
    {"can_always_magnet_climb", kCharKwFlag, FW(kFlagWordE), 1u << 5},
    {"torpedo_respawn", kCharKwFlag, FW(kFlagWordE), 1u << 6},
    {"side_view", kCharKwFlag, FW(kFlagWordE), 1u << 9},
    {"sync_rider_anims", kCharKwFlag, FW(kFlagWordE), 1u << 10},
    {"mixing_ability", kCharKwFlag, FW(kFlagWordE), 1u << 11},
    {"cannot_take_over", kCharKwFlag, FW(kFlagWordE), 1u << 12},
    {"cannot_release_take_over", kCharKwFlag, FW(kFlagWordE), 1u << 13},
    {"auto_release_coupled_take_over", kCharKwFlag, FW(kFlagWordE), 1u << 14},
    {"takeoverobj_is_decoy_shooter", kCharKwFlag, FW(kFlagWordE), 1u << 15},
    {"no_punch", kCharKwFlag, FW(kFlagWordE), 1u << 16},
    {"can_punch", kCharKwFlag, FW(kFlagWordE), 1u << 17},
    {"dontfixtofloor", kCharKwFlag, FW(kFlagWordE), 1u << 18, PF2(riderFlags), kRiderDontFixToFloor},
    {"no_slide", kCharKwFlag, FW(kFlagWordE), 1u << 19},
    {"disable_transformations", kCharKwFlag, FW(kFlagWordE), 1u << 20},
    {"bus_stop_character", kCharKwFlag, FW(kFlagWordE), 1u << 21},
    {"builder_tester", kCharKwFlag, FW(kFlagWordE), 1u << 22},
    {"student", kCharKwFlag, FW(kFlagWordE), 1u << 23},
    {"teacher", kCharKwFlag, FW(kFlagWordE), 1u << 24},
    {"evil", kCharKwFlag, FW(kFlagWordE), 1u << 25},
    {"adult", kCharKwFlag, FW(kFlagWordE), 1u << 26},
    {"can_die", kCharKwFlag, FW(kFlagWordE), 1u << 27, PF2(traits), kTypeCanDie},
    {"has_cloak", kCharKwFlag, FW(kFlagWordE), 1u << 29},
    {"choke", kCharKwFlag, FW(kFlagWordE), 1u << 30},
    {"lightning", kCharKwFlag, FW(kFlagWordE), 1u << 31},
    // Flag word F.
    {"levitation", kCharKwFlag, FW(kFlagWordF), 1u << 0},
    {"joined_always_allow_whip_target", kCharKwFlag, FW(kFlagWordF), 1u << 1},
    {"use_pilot_skill", kCharKwFlag, FW(kFlagWordF), 1u << 2},
    {"pilot_skill_shoot", kCharKwFlag, FW(kFlagWordF), 1u << 3},
    {"hover_always", kCharKwFlagSet, FW(kFlagWordF), 1u << 4, PF2(moveBits), kMoveHoverAlways},
    {"drop_item_when_hit", kCharKwFlag, FW(kFlagWordF), 1u << 8},
    {"drop_item_when_stunned", kCharKwFlag, FW(kFlagWordF), 1u << 9},
    {"drop_all_items_when_killed", kCharKwFlag, FW(kFlagWordF), 1u << 10},
    {"cant_block_if_lost_item", kCharKwFlag, FW(kFlagWordF), 1u << 11},
    {"non_magic_person", kCharKwFlag, FW(kFlagWordF), 1u << 12},
    {"allow_coupled_ai_control", kCharKwFlag, FW(kFlagWordF), 1u << 13},
    {"always_targetable", kCharKwFlag, FW(kFlagWordF), 1u << 14, PF2(traits), kTypeAlwaysTargetable},
    {"zap_only", kCharKwFlag, FW(kFlagWordF), 1u << 15},
    {"can_destroy_shiny", kCharKwFlagSet, FW(kFlagWordF), 1u << 16},
    {"dont_rotate_coupled", kCharKwFlag, FW(kFlagWordF), 1u << 17},
    {"animal", kCharKwFlag, FW(kFlagWordF), 1u << 18},
    {"no_jump_sfx", kCharKwFlag, FW(kFlagWordF), 1u << 19},
    {"auto_align_walls", kCharKwFlag, FW(kFlagWordF), 1u << 20},
    {"first_shot_only", kCharKwFlag, FW(kFlagWordF), 1u << 21},
    {"can_always_beepbeep", kCharKwFlag, FW(kFlagWordF), 1u << 22},
    {"match_rider_anims", kCharKwFlag, FW(kFlagWordF), 1u << 23},
    {"anim_speedmul_xz", kCharKwFlag, FW(kFlagWordF), 1u << 24, PF2(animFlags), kAnimatesAlongFacing},
    {"can_stay_level", kCharKwFlag, FW(kFlagWordF), 1u << 25},
    {"can_lunge", kCharKwFlag, FW(kFlagWordF), 1u << 26},
    {"no_disguise", kCharKwFlag, FW(kFlagWordF), 1u << 27},
    {"always_coinmagnet", kCharKwFlag, FW(kFlagWordF), 1u << 28},
    {"flat_turn", kCharKwFlag, FW(kFlagWordF), 1u << 29},
    {"flatten_push", kCharKwFlag, FW(kFlagWordF), 1u << 30, PF2(traits), kTypeFlattenPush},
    {"no_shadow", kCharKwFlag, FW(kFlagWordF), 1u << 31, PF2(traits), kTypeNoShadow},
    {"standard_brawler", kCharKwHandler, P, HANDLER(&Brawler<1>)},
    {"advanced_brawler", kCharKwHandler, P, HANDLER(&Brawler<2>)},
    {"super_brawler", kCharKwHandler, P, HANDLER(&Brawler<3>)},
    {"sniper_brawler", kCharKwHandler, P, HANDLER(&Brawler<4>)},
    // Actions.
    {"rider_action", kCharKwAction, P, PF(riderAction), 0},
    {"ride_action", kCharKwAction, P, PF(riderAction), 0},
    {"rider_needs_action", kCharKwAction, P, PF(riderNeedsAction), 0},
    {"dance_action", kCharKwAction, ACTION(kParamsActionDance)},
    {"idle_action", kCharKwAction, ACTION(kParamsActionIdle)},
    {"tiptoe_action", kCharKwAction, ACTION(kParamsActionTiptoe)},
    {"walk_action", kCharKwAction, ACTION(kParamsActionWalk)},
    {"run_action", kCharKwAction, ACTION(kParamsActionRun)},
    {"turn_action", kCharKwAction, ACTION(kParamsActionTurn)},
    {"shoot_action", kCharKwAction, ACTION(kParamsActionShoot)},
    {"up_action", kCharKwAction, ACTION(kParamsActionUp)},
    {"down_action", kCharKwAction, ACTION(kParamsActionDown)},
    {"left_action", kCharKwAction, ACTION(kParamsActionLeft)},
    {"right_action", kCharKwAction, ACTION(kParamsActionRight)},
    {"left2_action", kCharKwAction, ACTION(kParamsActionLeft2)},
    {"right2_action", kCharKwAction, ACTION(kParamsActionRight2)},
    {"jump_action", kCharKwAction, ACTION(kParamsActionJump)},
    {"special_action1", kCharKwAction, ACTION(kParamsActionSpecial1)},
    {"special_action2", kCharKwAction, ACTION(kParamsActionSpecial2)},
    {"pilot_skill_idle_action", kCharKwAction, ACTION(kParamsActionPilotIdle)},
    {"pilot_skill_walk_action", kCharKwAction, ACTION(kParamsActionPilotWalk)},
    {"pilot_skill_run_action", kCharKwAction, ACTION(kParamsActionPilotRun)},
    {"pilot_skill_turn_action", kCharKwAction, ACTION(kParamsActionPilotTurn)},
    {"pilot_skill_up_action", kCharKwAction, ACTION(kParamsActionPilotUp)},
    {"pilot_skill_down_action", kCharKwAction, ACTION(kParamsActionPilotDown)},
    {"pilot_skill_special1_action", kCharKwAction, ACTION(kParamsActionPilotSpecial1)},
    {"pilot_skill_special2_action", kCharKwAction, ACTION(kParamsActionPilotSpecial2)},
    // Sounds: two misc slots, then one slot each.
    {"sfx_misc", kCharKwHandler, P, HANDLER(&SfxMisc)},
    {"clear_sfx_misc", kCharKwHandler, P, HANDLER(&ClearSfxMisc)},
    {"sfx_die", kCharKwSound, SOUND(2)},
    {"sfx_hurt", kCharKwSound, SOUND(3)},
    {"sfx_doomed", kCharKwSound, SOUND(4)},
    {"sfx_grunt", kCharKwSound, SOUND(5)},
    {"sfx_engine", kCharKwHandler, P, HANDLER(&SfxEngine)},
    {"sfx_engine_start", kCharKwSound, SOUND(7)},
    {"sfx_engine_idle", kCharKwSound, SOUND(8)},
    {"sfx_shoot", kCharKwSound, SOUND(9)},
    {"sfx_footstep", kCharKwSound, SOUND(10)},
    {"sfx_footsteps", kCharKwSound, SOUND(10)},
    {"sfx_chatter", kCharKwSound, SOUND(11)},
    {"sfx_sword", kCharKwSound, SOUND(12)},
    {"sfx_punch", kCharKwSound, SOUND(13)},
    {"sfx_punch_hit", kCharKwSound, SOUND(14)},
    {"sfx_beepbeep", kCharKwSound, SOUND(15)},
    {"sfx_phobia", kCharKwSound, SOUND(16)},
    {"sfx_land_normal", kCharKwSound, SOUND(17)},
    {"sfx_land_lunge", kCharKwSound, SOUND(18)},
    {"sfx_land_slam", kCharKwSound, SOUND(19)},
    {"sfx_land_combatroll", kCharKwSound, SOUND(20)},
    {"sfx_siren", kCharKwSound, SOUND(21)},
    {"sfx_jump", kCharKwSound, SOUND(22)},
    {"sfx_impact", kCharKwSound, SOUND(23)},
    {"combat_roll", kCharKwHandler, P, HANDLER(&CombatRoll)},
    // Entry keywords with their own grammar, and those accepted without effect.
    {"use_model", kCharKwHandler, P, HANDLER(&UseModel)},
    {"painting_only", kCharKwHandler, P, HANDLER(&Painting<1>)},
    {"painting_never", kCharKwHandler, P, HANDLER(&Painting<2>)},
    {"DieAir_PunchChance", kCharKwHandler, P, HANDLER(&DieAirPunchChance)},
    {"shadow_locators", kCharKwHandler, P, HANDLER(&ShadowLocators)},
    {"hand_locators", kCharKwHandler, P, HANDLER(&HandLocators)},
    {"grapple_locator", kCharKwHandler, P, HANDLER(&GrappleLocator)},
    {"grapple_locators", kCharKwHandler, P, HANDLER(&GrappleLocator)},
    {"force_type", kCharKwHandler, P, HANDLER(&ForceType)},
    {"debris_locators", kCharKwHandler, P, HANDLER(&DebrisLocators)},
    {"stun_die_chance", kCharKwHandler, P, HANDLER(&StunDieChance)},
    {"coupled_ai_control_cone", kCharKwHandler, P, HANDLER(&CoupledAiControlCone)},
    {"variant_limits_take_over", kCharKwHandler, P, HANDLER(&VariantLimitsTakeOver)},
    {"bolt_type", kCharKwHandler, P, HANDLER(&BoltTypeName<&CharacterParams::boltType>)},
    {"torpedo_type", kCharKwHandler, P, HANDLER(&BoltTypeName<&CharacterParams::torpedoType>)},
    {"detonator_type", kCharKwHandler, P, HANDLER(&DetonatorTypeName)},
    {"phobia", kCharKwHandler, P, HANDLER(&PhobiaBits<&CharacterParams::phobia>)},
    {"phobia_area", kCharKwHandler, P, HANDLER(&PhobiaBits<&CharacterParams::phobiaArea>)},
    {"pilot_skill_control", kCharKwInt, P, uint16_t(offsetof(CharacterParams, pilotSkillControl)), 1, 0},
    {"name", kCharKwHandler, P, HANDLER(&DisplayName)},
    {"name_char", kCharKwHandler, P, HANDLER(&DisplayName)},
    {"define_locator", kCharKwHandler, P, HANDLER(&DefineLocator)},
    {"layers_default", kCharKwHandler, P, HANDLER(nullptr)},
    {"layers", kCharKwHandler, P, HANDLER(nullptr)},
    {"layers_special", kCharKwHandler, P, HANDLER(nullptr)},
    {"layers_high", kCharKwHandler, P, HANDLER(nullptr)},
    {"layers_medium", kCharKwHandler, P, HANDLER(nullptr)},
    {"layers_low", kCharKwHandler, P, HANDLER(nullptr)},
    {"layers_dead", kCharKwHandler, P, HANDLER(nullptr)},
    {"anim_start", kCharKwHandler, P, HANDLER(nullptr)},
    {"anim_include", kCharKwHandler, P, HANDLER(nullptr)},
    {"furniture", kCharKwHandler, P, HANDLER(nullptr)},
    // Speeds and movement.
    {"stop_speed", kCharKwFloat, P, PF(stopSpeed), 0},
    {"idle_speed", kCharKwFloat, P, PF(idleSpeed), 0},
    {"pilot_skill_speed", kCharKwInt, P, uint16_t(offsetof(CharacterParams, pilotSkill) + 0), 1, 0},
    {"pilot_skill_turn", kCharKwInt, P, uint16_t(offsetof(CharacterParams, pilotSkill) + 1), 1, 0},
    {"pilot_skill_lift", kCharKwInt, P, uint16_t(offsetof(CharacterParams, pilotSkill) + 2), 1, 0},
    {"tiptoe_speed", kCharKwFloat, P, PF(tiptoeSpeed), 0},
    {"walk_speed", kCharKwFloat, P, PF(walkSpeed), 0},
    {"run_speed", kCharKwFloat, P, PF(runSpeed), 0},
    {"hover_down_speed", kCharKwFloat, P, PF(hoverDownSpeed), 0},
    {"air_gravity", kCharKwFloat, P, PF(airGravity), 0},
    {"hover_height", kCharKwFloat, P, PF(hoverHeight), 0},
    {"jump_speed", kCharKwFloat, P, PF(jumpSpeed), 0},
    {"jump_2_speed", kCharKwFloat, P, PF(jump2Speed), 0},
    {"acceleration", kCharKwFloat, P, PF(acceleration), 0},
    {"max_viewheight", kCharKwFloat, P, PF(maxViewHeight), 0},
    {"min_viewheight", kCharKwFloat, P, PF(minViewHeight), 0},
    {"turn_rate", kCharKwHandler, P, HANDLER(&TurnRate)},
    {"turn_rate_1", kCharKwHandler, P, HANDLER(&TurnRate)},
    {"turn_rate_2", kCharKwHandler, P, HANDLER(&TurnRate2)},
    // Small integers.
    {"weight", kCharKwInt, P, PF(weight), kCharKwValueAbs},
    {"loop_height", kCharKwInt, P, PF(loopHeight), kCharKwValueAbs},
    {"viewrange", kCharKwInt, P, PF(viewRange), kCharKwValueAbs},
    {"heardistance", kCharKwInt, P, PF(hearDistance), kCharKwValueAbs},
    {"hover_time", kCharKwInt, P, PF(hoverTime), kCharKwValueAbs},
    {"hit_points", kCharKwInt, P, PF(hitPoints), 0},
    {"shield_hit_points", kCharKwInt, P, PF(shieldHitPoints), 0},
    {"num_shoot_targets", kCharKwInt, P, PF(numShootTargets), 0},
    {"blobshadow_alpha", kCharKwInt, P, PF(blobShadowAlpha), 0},
    {"chatter_delay", kCharKwInt, P, PF(chatterDelay), 0},
    {"torpedo_capacity", kCharKwHandler, P, HANDLER(&TorpedoCapacity)},
    {"builder_ability", kCharKwHandler, P, HANDLER(&BuilderAbility)},
    {"clear_builder_abilities", kCharKwHandler, P, HANDLER(&ClearBuilderAbilities)},
    {"coinvalue", kCharKwHandler, P, HANDLER(&CoinValue)},
    {"coin_value", kCharKwHandler, P, HANDLER(&CoinValue)},
    {"timebaseupdate1", kCharKwHandler, P, HANDLER(&TimeBase1)},
    {"timebaseupdate2", kCharKwHandler, P, HANDLER(&TimeBase2)},
    {"timebaseupdate3", kCharKwHandler, P, HANDLER(&TimeBase3)},
    {"timebaseupdate4", kCharKwHandler, P, HANDLER(&TimeBase4)},
    {"headlight_start", kCharKwHandler, P, HANDLER(&HeadLightStart)},
    {"moving_icon_start", kCharKwHandler, P, HANDLER(&MovingIconStart)},
    // Locators.
    {"rocket_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, namedLocators) + 0), 1, 0},
    {"shield_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, namedLocators) + 1), 1, 0},
    {"head_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, namedLocators) + 2), 1, 0},
    {"collision_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, namedLocators) + 3), 1, 0},
    {"thingy_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, namedLocators) + 4), 1, 0},
    {"helmet_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, namedLocators) + 5), 1, 0},
    {"hat_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, namedLocators) + 6), 1, 0},
    {"throw_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, namedLocators) + 7), 1, 0},
    {"ride_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, namedLocators) + 8), 1, 0},
    {"poo_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, namedLocators) + 9), 1, 0},
    {"boost_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, namedLocators) + 10), 1, 0},
    {"breath_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, namedLocators) + 11), 1, 0},
    {"tgtsight_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, namedLocators) + 12), 1, 0},
    {"target_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, namedLocators) + 12), 1, 0},
    {"place_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, namedLocators) + 13), 1, 0},
    {"extra_character_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, namedLocators) + 14), 1, 0},
    {"charplatform_locator", kCharKwLocator, P, PF(platformLocator), 0},
    {"cable_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, namedLocators) + 16), 1, 0},
    {"mixer_count_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, namedLocators) + 17), 1, 0},
    {"mixer_use_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, namedLocators) + 18), 1, 0},
    {"grapple_gun_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, namedLocators) + 19), 1, 0},
    {"weapon_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, weaponLocators)), 1, 0},
    {"weapon_locator_1", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, weaponLocators) + 0), 1, 0},
    {"weapon_locator_2", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, weaponLocators) + 1), 1, 0},
    {"weapon_locator_3", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, weaponLocators) + 2), 1, 0},
    {"weapon_locator_4", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, weaponLocators) + 3), 1, 0},
    {"weapon_shoot_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, weaponShootLocators)), 1, 0},
    {"weapon_shoot_locator_1", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, weaponShootLocators) + 0), 1, 0},
    {"weapon_shoot_locator_2", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, weaponShootLocators) + 1), 1, 0},
    {"weapon_shoot_locator_3", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, weaponShootLocators) + 2), 1, 0},
    {"weapon_shoot_locator_4", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, weaponShootLocators) + 3), 1, 0},
    {"pivot_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, pivotLocators)), 1, 0},
    {"pivot_locator_1", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, pivotLocators)), 1, 0},
    {"pivot_locator_2", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, pivotLocators) + 1), 1, 0},
    {"ry_headlight_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, lightLocators)), 1, 0},
    {"ry_taillight_locator", kCharKwLocator, P, uint16_t(offsetof(CharacterParams, lightLocators) + 1), 1, 0},
    {"awkward_locator", kCharKwLocator, P, PF(awkwardLocator), 0},
    // Layers and other values.
    {"hair_layer", kCharKwHandler, P, HANDLER(kHairLayer)},
    {"hair_layer_index", kCharKwHandler, P, HANDLER(kHairLayer)},
    {"hat_layer", kCharKwHandler, P, HANDLER(kHatLayer)},
    {"hat_layer_index", kCharKwHandler, P, HANDLER(kHatLayer)},
    {"super_hair_layer", kCharKwHandler, P, HANDLER(&SuperLayer<&AppearanceRecord::hairLayer>)},
    {"super_hair_layer_index", kCharKwHandler, P, HANDLER(&SuperLayer<&AppearanceRecord::hairLayer>)},
    {"super_head_layer", kCharKwHandler, P, HANDLER(&SuperLayer<&AppearanceRecord::headLayer>)},
    {"super_head_layer_index", kCharKwHandler, P, HANDLER(&SuperLayer<&AppearanceRecord::headLayer>)},
    {"super_hat_layer", kCharKwHandler, P, HANDLER(&SuperLayer<&AppearanceRecord::hatLayer>)},
    {"super_hat_layer_index", kCharKwHandler, P, HANDLER(&SuperLayer<&AppearanceRecord::hatLayer>)},
    {"cape_layer", kCharKwDec, P, PF(capeLayer), 0},
    {"cape_layer_index", kCharKwDec, P, PF(capeLayer), 0},
    {"backpack_layer", kCharKwHandler, P, HANDLER(&BackpackLayers)},
    {"customisable", kCharKwHandler, P, HANDLER(&Customisable)},
    {"alter_ego", kCharKwHandler, P, HANDLER(&CharacterName<&CharacterParams::alterEgo>)},
    {"extra_char", kCharKwHandler, P, HANDLER(&CharacterName<&CharacterParams::extraChar>)},
    {"fear", kCharKwHandler, P, HANDLER(&CharacterName<&CharacterParams::fearChar>)},
    {"customiser_identity", kCharKwHandler, P, HANDLER(&CharacterName<&CharacterParams::customiserIdentity>)},
    {"has_whip", kCharKwHandler, P, HANDLER(&HasWhip)},
    {"wheel_base", kCharKwHandler, P, HANDLER(&WheelBase)},
    {"wheelbase", kCharKwHandler, P, HANDLER(&WheelBase)},
    {"awkward_shape", kCharKwHandler, P, HANDLER(&AwkwardShape)},
    {"super_face", kCharKwHandler, P, HANDLER(&SuperFace)},
    {"super_hat_obj", kCharKwHandler, P, HANDLER(&SuperObject<kAppearanceHatObject>)},
    {"super_hair_obj", kCharKwHandler, P, HANDLER(&SuperObject<kAppearanceHairObject>)},
    {"super_head_obj", kCharKwHandler, P, HANDLER(&SuperObject<kAppearanceHeadObject>)},
    {"super_hat_tex", kCharKwHandler, P, HANDLER(&SuperTexture<kAppearanceHatTex>)},
    {"super_hair_tex", kCharKwHandler, P, HANDLER(&SuperTexture<kAppearanceHairTex>)},
    {"super_head_tex", kCharKwHandler, P, HANDLER(&SuperTexture<kAppearanceHeadTex>)},
    {"super_head_front_tex", kCharKwHandler, P, HANDLER(&SuperTexture<kAppearanceHeadFrontTex>)},
    {"super_head_back_tex", kCharKwHandler, P, HANDLER(&SuperTexture<kAppearanceHeadBackTex>)},
    {"super_cape_tex", kCharKwHandler, P, HANDLER(&SuperTexture<kAppearanceCapeTex>)},
    {"super_arms_tex", kCharKwHandler, P, HANDLER(&SuperTexture<kAppearanceArmsTex>)},
    {"super_hands_tex", kCharKwHandler, P, HANDLER(&SuperTexture<kAppearanceHandsTex>)},
    {"super_body_tex", kCharKwHandler, P, HANDLER(&SuperTexture<kAppearanceBodyTex>)},
    {"super_back_tex", kCharKwHandler, P, HANDLER(&SuperTexture<kAppearanceBackTex>)},
    {"super_pants_tex", kCharKwHandler, P, HANDLER(&SuperTexture<kAppearancePantsTex>)},
    {"super_legs_tex", kCharKwHandler, P, HANDLER(&SuperTexture<kAppearanceLegsTex>)},
    {"super_beard_tex", kCharKwHandler, P, HANDLER(&SuperTexture<kAppearanceBeardTex>)},
    {"super_glasses_left_tex", kCharKwHandler, P, HANDLER(&SuperTexture<kAppearanceGlassesLeftTex>)},
    {"super_glasses_right_tex", kCharKwHandler, P, HANDLER(&SuperTexture<kAppearanceGlassesRightTex>)},
    {"super_skirt_tex", kCharKwHandler, P, HANDLER(&SuperSkirt)},
    {"icon", kCharKwHandler, P, HANDLER(&Icon)},
    {"streak", kCharKwHandler, P, HANDLER(&StreakColour)},
    {"streak_col", kCharKwHandler, P, HANDLER(&StreakColour)},
    {"streak_locators", kCharKwHandler, P, HANDLER(&StreakLocators<0>)},
    {"streak_1_locators", kCharKwHandler, P, HANDLER(&StreakLocators<0>)},
    {"streak_2_locators", kCharKwHandler, P, HANDLER(&StreakLocators<1>)},
    {"streak_3_locators", kCharKwHandler, P, HANDLER(&StreakLocators<2>)},
    {"streak_4_locators", kCharKwHandler, P, HANDLER(&StreakLocators<3>)},
    {"skin_group", kCharKwHandler, P, HANDLER(&SkinGroup)},
    {"weapon", kCharKwHandler, P, HANDLER(&Weapon)},
    {"default_item", kCharKwHandler, P, HANDLER(&DefaultItem)},
    {"clear_default_items", kCharKwHandler, P, HANDLER(&ClearDefaultItems)},
    {"speed_up_time", kCharKwFloat, P, PF(speedUpTime), 0},
    {"speedup_time", kCharKwFloat, P, PF(speedUpTime), 0},
    {"slow_down_time", kCharKwFloat, P, PF(slowDownTime), 0},
    {"slowdown_time", kCharKwFloat, P, PF(slowDownTime), 0},
    {"blobshadow_size", kCharKwFloat, P, PF(blobShadowSize), 0},
    {"banking", kCharKwFloat, P, uint16_t(offsetof(CharacterParams, banking)), 4, 0},
    {"banking2", kCharKwFloat, P, uint16_t(offsetof(CharacterParams, banking) + 4), 4, 0},
    {"mediumres_swapdist", kCharKwFloat, P, uint16_t(offsetof(CharacterParams, swapDistance)), 4, 0},
    {"mediumres_swapdist_pc", kCharKwFloat, P, uint16_t(offsetof(CharacterParams, swapDistance)), 4, 0},
    {"lowres_swapdist", kCharKwFloat, P, uint16_t(offsetof(CharacterParams, swapDistance) + 4), 4, 0},
    {"lowres_swapdist_pc", kCharKwFloat, P, uint16_t(offsetof(CharacterParams, swapDistance) + 4), 4, 0},
    // A vehicle type whose vehicle follows its character and is never driven.
    {"not_drivable", kCharKwFlag, PF2(notDrivable), 1u},
    // A vehicle type that keeps its rider when it wipes out.
    {"no_eject", kCharKwFlag, PF2(noEject), 1u},
};
// Taken from the array itself, so new rows need no change here.
const uint32_t kCharTextKeywordCount = sizeof kCharTextKeywords / sizeof kCharTextKeywords[0];

// Reads a number back from the parameters by the keyword that writes it. Only float and integer
// rows that target the parameters are answered. Flags, actions, sounds, handlers and fields of the
// list entry all give 0, which a caller cannot tell from a stored zero.
float CharText_ParamValue(const CharacterParams* params, const char* keyword)
{
    if (!params || !keyword)
        return 0.0f;
    for (uint32_t i = 0; i < kCharTextKeywordCount; ++i) {
        const CharTextKeyword& k = kCharTextKeywords[i];
        // Rows for the list entry are passed over before their names are compared, so "mass" finds
        // nothing here.
        if (k.target != P || RyStrICmp(k.name, keyword) != 0)
            continue;
        const uint8_t* field = reinterpret_cast<const uint8_t*>(params) + k.offset;
        // The size and range tests keep the read inside the struct, whatever a row says.
        if (k.kind == kCharKwFloat && k.size == sizeof(float) && k.offset + sizeof(float) <= sizeof *params) {
            float v;
            std::memcpy(&v, field, sizeof v);
            return v;
        }
        if (k.kind == kCharKwInt && k.size >= 1 && k.size <= 4 && k.offset + k.size <= sizeof *params) {
            // Written as the low bytes of the value: a full word keeps its sign.
            uint32_t bits = 0;
            std::memcpy(&bits, field, k.size);
            // Smaller fields come back without a sign: a byte holding 0xFF reads as 255, while a
            // full word holding all ones reads as -1.
            return k.size == 4 ? float(int32_t(bits)) : float(bits);
        }
        // The first row with the name decides; a row of another kind ends the search.
        return 0.0f;
    }
    return 0.0f;
}

namespace {

// Whether an earlier flag row sets the same first bits as row i.
bool SharesEarlierBits(uint32_t i)
{
    // Used to spot bits that do not belong to one keyword alone. Only plain flag rows before this
    // one count, so the first keyword on a bit is never ambiguous and the later ones are: bit 13
    // of kindFlags belongs to "vehicle" first and to "water_vehicle" after it.
    const CharTextKeyword& k = kCharTextKeywords[i];
    for (uint32_t j = 0; j < i; ++j) {
        const CharTextKeyword& e = kCharTextKeywords[j];
        if (e.kind == kCharKwFlag && e.target == k.target && e.offset == k.offset && (e.mask & k.mask))
            return true;
    }
    return false;
}

} // namespace

namespace {

// The keyword table's index of a keyword (case folded), the first row of a name; -1 for none.
// Flags are asked for every frame: the table is read once into a map.
int32_t KeywordIndex(const char* keyword)
{
    // Built on the first call and kept for the life of the program. The language makes this
    // initialisation happen once, even with several threads.
    static const std::unordered_map<std::string, int32_t> index = [] {
        std::unordered_map<std::string, int32_t> m;
        for (uint32_t i = 0; i < kCharTextKeywordCount; ++i) {
            std::string name = kCharTextKeywords[i].name;
            // The cast to unsigned char is needed because tolower is undefined for negative values
            // other than EOF.
            for (char& ch : name)
                ch = char(std::tolower(static_cast<unsigned char>(ch)));
            // emplace leaves an existing key alone, so the first row of a name wins here just as
            // in the parser's search through the table.
            m.emplace(std::move(name), int32_t(i));
        }
        return m;
    }();
    std::string name = keyword;
    for (char& ch : name)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    const auto it = index.find(name);
    return it == index.end() ? -1 : it->second;
}

} // namespace

// Tells whether a flag keyword holds for a type by looking at the bits the parser would have
// written. The answer therefore also reflects bits set by other means, such as the fix-ups at the
// end of CharText_Parse. Unknown keywords, keywords that are no flags, and types without the
// parameters a row needs give false.
bool CharText_HasFlag(const CharListEntry* entry, const char* keyword)
{
    if (!entry || !keyword)
        return false;
    if (const int32_t found = KeywordIndex(keyword); found >= 0) {
        const uint32_t i = uint32_t(found);
        const CharTextKeyword& k = kCharTextKeywords[i];
        if (k.kind != kCharKwFlag && k.kind != kCharKwFlagSet && k.kind != kCharKwFlagClear)
            return false;
        const uint8_t* base = k.target == P ? reinterpret_cast<const uint8_t*>(entry->params)
                                            : reinterpret_cast<const uint8_t*>(entry);
        // The limit depends on which struct the row targets, so a row can never read past the end
        // of its own.
        const size_t limit = k.target == P ? sizeof(CharacterParams) : sizeof(CharListEntry);
        if (!base || k.size < 1 || k.size > 4 || k.offset + k.size > limit)
            return false;
        uint32_t bits = 0;
        std::memcpy(&bits, base + k.offset, k.size);
        // A keyword that clears its bits is on while they are clear.
        const bool on = k.kind == kCharKwFlagClear ? (bits & k.mask) == 0 : (bits & k.mask) != 0;
        // A clear answer needs no second look, and neither does a row that owns its bits.
        // "vehicle" stops here and is true for the water and flying forms too, since they set the
        // same bit.
        if (!on || !SharesEarlierBits(i))
            return on;
        // Its first bits are an earlier keyword's too ("water_vehicle" sets the
        // "vehicle" bit): its second field tells it apart.
        const uint8_t* base2 = k.target2 == P ? reinterpret_cast<const uint8_t*>(entry->params)
                                              : reinterpret_cast<const uint8_t*>(entry);
        const size_t limit2 = k.target2 == P ? sizeof(CharacterParams) : sizeof(CharListEntry);
        // Rows without a usable second field keep the first answer, as aliases such as
        // "fire_backwards" must: they share every bit with their twin and there is nothing to tell
        // them apart.
        if (k.offset2 == 0xFFFF || !base2 || k.size2 < 1 || k.size2 > 4 || k.offset2 + k.size2 > limit2)
            return on;
        uint32_t bits2 = 0;
        std::memcpy(&bits2, base2 + k.offset2, k.size2);
        // For a flying vehicle asked about "water_vehicle", bit 13 is set but belongs to "vehicle"
        // first, so the trait bit of the water form decides.
        return (bits2 & k.mask2) != 0;
    }
    return false;
}

// Reads one word and returns its place in the list, so "red" is 0 and "orange" 4. A missing word
// and an unknown colour both give -1, and the word is used up either way.
int32_t CharText_ColourByName(RyParser* parser)
{
    static const char* const kNames[] = {"red", "green", "blue", "purple", "orange"};
    if (!parser || !RyParNextWord(parser))
        return -1;
    for (int32_t i = 0; i < 5; ++i)
        if (RyStrICmp(parser->wordPtr, kNames[i]) == 0)
            return i;
    return -1;
}

namespace {

// Carries out one table row with the parser standing on the keyword. Rows differ in what they
// read: fixed flags read nothing, plain flags at most one word, and handlers whatever they want.
// The caller relies on this when it decides whether the current word still has to be looked up.
void RunKeyword(RyParser* p, CharTextParseState* st, const CharTextKeyword& k)
{
    switch (k.kind) {
    case kCharKwFlag:
    case kCharKwFlagSet:
    case kCharKwFlagClear: {
        // Decided once and used for both fields, so the flag word and the scattered bit the
        // characters read cannot drift apart.
        const bool set = ReadSetWord(p, k.kind);
        ChangeBits(FieldOf(st, k.target, k.offset), k.size, k.mask, set);
        if (k.offset2 != 0xFFFF)
            ChangeBits(FieldOf(st, k.target2, k.offset2),
                k.size2, k.mask2, set);
        // Runs after the bits have changed, which the vehicle handlers need: they copy the new
        // state of the vehicle bit.
        if (k.handler)
            k.handler(p, st);
        break;
    }
    case kCharKwAction:
        // Without a word the action stays as it was. The number is copied byte by byte into the
        // field because the address is only known as an offset.
        if (RyParNextWord(p)) {
            const int16_t action = int16_t(CharAnim_FindActionByName(p->wordPtr));
            std::memcpy(FieldOf(st, k.target, k.offset), &action, sizeof action);
        }
        break;
    case kCharKwSound:
        // The row's offset is the sound slot here.
        StoreSound(st, k.offset, ReadSample(p));
        break;
    case kCharKwFloat: {
        float v = RyParGetFloat(p);
        // Written as "not above zero" so that a value that is not a number is refused too.
        if ((k.mask & kCharKwValuePositive) && !(v > 0.0f))
            break;
        if (k.mask & kCharKwValueAbs)
            v = std::fabs(v);
        std::memcpy(FieldOf(st, k.target, k.offset), &v, sizeof v);
        break;
    }
    case kCharKwInt: {
        int32_t v = RyParGetInt(p);
        if (k.mask & kCharKwValueAbs)
            v = v < 0 ? -v : v;
        // All bits of the field are cleared and then the value's bits set, which stores an integer
        // of any size up to four bytes. Only the low bytes fit: "pilot_skill_speed 300" leaves 44
        // in its one byte.
        ChangeBits(FieldOf(st, k.target, k.offset), k.size, 0xFFFFFFFFu, false);
        ChangeBits(FieldOf(st, k.target, k.offset), k.size, uint32_t(v), true);
        break;
    }
    case kCharKwDec:
    case kCharKwLocator: {
        if (!RyParNextWord(p))
            break;
        const int32_t v = Dec(p->wordPtr);
        // Both kinds write a single byte, and only locators are limited to -1..15, where -1 is
        // stored as 255. A bad locator keeps the earlier value.
        if (k.kind == kCharKwLocator && (v < -1 || v > 15))
            break;
        *FieldOf(st, k.target, k.offset) = uint8_t(v);
        break;
    }
    case kCharKwHandler:
        if (k.handler)
            k.handler(p, st);
        break;
    }
}

// Loads chars\folder\name.txt into work, cleans it there and returns its length, or 0 when nothing
// was read. The buffer must hold kTextMax bytes.
uint32_t LoadText(const char* folder, const char* name, char* work)
{
    char path[160];
    std::snprintf(path, sizeof path, "chars\\%s\\%s.txt", folder ? folder : "", name ? name : "");
    // Folder and name may use forward slashes; the path is brought to backslashes as a whole.
    for (char* c = path; *c; ++c)
        if (*c == '/')
            *c = '\\';
    // One byte less than the buffer is offered, which leaves room for the zero written after the
    // text.
    const int32_t n = RyFileLoad(path, work, int32_t(kTextMax - 1));
    if (n <= 0)
        return 0;
    work[n] = 0;
    Text_CleanChars(work, uint32_t(n));
    return uint32_t(n);
}

// Takes count objects from the arena and moves the parse state's cursor, or returns null and
// leaves the cursor alone when there is no arena or too little room. The memory is raw: callers
// construct their objects in it or fill it themselves.
template <class T> T* Carve(CharTextParseState* st, uint32_t count)
{
    // Rounds the cursor up to a multiple of four, so 0x1001 becomes 0x1004. Types that need
    // stricter alignment would not be served by this.
    uint8_t* at = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(st->arena) + 3) & ~uintptr_t(3));
    if (!st->arena || !st->arenaEnd || at + sizeof(T) * count > st->arenaEnd)
        return nullptr;
    st->arena = at + sizeof(T) * count;
    return reinterpret_cast<T*>(at);
}

// Works out how long a jump lasts and how high it goes from gravity g and start speed v. The top
// is reached at t = -v / g, and the whole jump takes twice that. With g = -10 and v = 5, t is 0.5,
// the time 1.0 and the height 2.5 - 1.25 = 1.25.
void JumpValues(float g, float v, float& time, float& height)
{
    // The product is zero when either value is, which keeps the division away from a zero gravity;
    // such a jump gets zeros.
    if (g * (0.0f - v) != 0.0f) {
        const float t = -v / g;
        time = 2.0f * t;
        height = v * t + g * t * t / 2.0f;
    } else {
        time = 0.0f;
        height = 0.0f;
    }
}

} // namespace

// Shared by every parse. It must be filled in before the texts are read, since each parse consults
// it before its first keyword.
CharDefaultPhobias gCharDefaultPhobias;

namespace {
// Adds the common fears to a type. The bits are ORed in, so fears the type already has remain.
void GiveDefaultPhobias(int32_t id, CharacterParams& p)
{
    const uint32_t* w = p.flagWords;
    const CharDefaultPhobias& d = gCharDefaultPhobias;
    // These bits are written by keywords of the table: "animal" in word F, the water and flying
    // vehicle bits and "critter" in word D, and "ghost" in word A. Any one of them exempts the
    // type.
    const bool exempt = (w[kFlagWordF] & (1u << 18)) || (w[kFlagWordD] & ((1u << 12) | (1u << 14))) ||
                        (w[kFlagWordA] & (1u << 15)) || (w[kFlagWordD] & (1u << 9));
    if (exempt || p.phobiaArea == d.bitA)
        return;
    // Negative entries in the spared list stand for no type and are skipped.
    for (int32_t spared : d.spared)
        if (spared >= 0 && spared == id)
            return;
    p.phobia |= d.bitA;
    // The second fear is left out for types with the "non_magic_person" bit.
    if (!(w[kFlagWordF] & (1u << 12)))
        p.phobia |= d.bitB;
}
} // namespace

// Reads one type's text, from memory or from its file, and applies it to the entry and parameters.
// Fields the text does not name mostly keep their values, which is what lets a second parse lay a
// type's own lines over a shared text. Returns 0 on failure or without a redirect, and otherwise
// the result of CharText_FindRedirect. Text given by the caller is copied, so it may be shared or
// read-only.
int32_t CharText_Parse(int32_t id, const char* folder, const char* name, uint8_t** arena, uint8_t* arenaEnd,
    const char* text, uint32_t length, int32_t checkRedirect, const RyParCommandEx* extra, char* work)
{
    CharListEntry* entry = CharList_Entry(id);
    // Types without parameters yet go through CharList_Params; if that gives none either, nothing
    // is changed.
    CharacterParams* params = entry ? (entry->params ? entry->params : CharList_Params(id)) : nullptr;
    if (!entry || !params)
        return 0;
    std::vector<char> own;
    if (!text) {
        std::vector<char> buffer;
        // The local buffer only has to live until the text is copied into own, which is why it may
        // sit in this inner scope.
        if (!work) {
            buffer.resize(kTextMax);
            work = buffer.data();
        }
        length = LoadText(folder, name, work);
        if (length == 0)
            return 0;
        // Copied out of work, so the caller can use one work buffer for the whole list.
        own.assign(work, work + length);
    } else {
        own.assign(text, text + length);
        Text_CleanChars(own.data(), length);
    }
    int32_t redirect = 0;
    // With a redirect this call parses the other text in place of the type's own. Its own lines
    // are not lost: the result 2 tells CharText_LoadAll to parse the type again with this check
    // off.
    if (checkRedirect) {
        char other[64];
        redirect = CharText_FindRedirect(own.data(), uint32_t(own.size()), other, sizeof other);
        if (redirect) {
            std::vector<char> buffer(kTextMax);
            const uint32_t n = LoadText(folder, other, buffer.data());
            if (n == 0)
                return 0; // a missing redirect file ends the parse
            own.assign(buffer.data(), buffer.data() + n);
        }
    }
    // Strings end at the first zero.
    own.resize(std::strlen(std::string(own.begin(), own.end()).c_str()));
    MovingIcon_Free(id);
    // Runs before any keyword, so the exemptions look at the flags as they stood before this text,
    // and a "phobia" line with "off" can still take a default fear away.
    GiveDefaultPhobias(id, *params);
    // Scratch space on the stack for the five lights. The type gets a copy in the arena further
    // down, and must never be given this address.
    CharHeadLight lights[5];
    CharTextParseState st;
    st.entry = entry;
    st.params = params;
    st.id = uint16_t(id);
    st.arena = arena ? *arena : nullptr;
    st.arenaEnd = arenaEnd;
    st.headLights = lights;
    Appearance_Init(&st.superAppearance);
    // Every slot starts as no sound, so slots that the text does not name hold 0xFFFF in the
    // stored block.
    for (uint16_t& sound : st.sounds)
        sound = 0xFFFF;

    if (!own.empty()) {
        RyParser* p = RyParOpenMem("character", own.data(), uint32_t(own.size()));
        if (p) {
            while (RyParNextLine(p)) {
                // One line may hold several keywords. The inner loop looks up the current word,
                // lets its row read what it needs and goes on with whatever word comes next.
                bool have = RyParNextWord(p) != 0;
                while (have) {
                    const CharTextKeyword* hit = nullptr;
                    // The search stops at the first match, which is what makes the first row of a
                    // name count.
                    for (uint32_t i = 0; i < kCharTextKeywordCount && !hit; ++i)
                        if (RyStrICmp(p->wordPtr, kCharTextKeywords[i].name) == 0)
                            hit = &kCharTextKeywords[i];
                    if (hit) {
                        // Flag rows are recognised by their kind number, so the three flag kinds
                        // have to stay the lowest.
                        const bool flag = hit->kind <= kCharKwFlagClear;
                        RunKeyword(p, &st, *hit);
                        // A flag that took a word other than "off" leaves it to be read as a keyword.
                        if (flag && hit->kind == kCharKwFlag && p->wordPtr && *p->wordPtr &&
                            RyStrICmp(p->wordPtr, "off") != 0 && RyStrICmp(p->wordPtr, hit->name) != 0)
                            continue;
                    } else if (extra) {
                        // The caller's own commands are tried only for words the table does not
                        // know, so they cannot replace a built-in keyword. The list ends with an
                        // entry without a name. A word that nobody knows is skipped.
                        for (const RyParCommandEx* c = extra; c->name; ++c)
                            if (RyStrICmp(p->wordPtr, c->name) == 0) {
                                c->handler(p, params);
                                break;
                            }
                    }
                    // Reached after everything except a plain flag that read a foreign word. For
                    // "hero villain", the first flag reads "villain" as its word, sets its bit,
                    // and the loop goes round with "villain" still current; "hero off villain"
                    // comes through here instead.
                    have = RyParNextWord(p) != 0;
                }
            }
            RyParClose(p);
        }
    }
    entry->kindFlags |= 0x1; // text read

    // A tester plays builder levels but places nothing. Builder characters
    // join the switch list uncollected, and neither take over nor punch.
    if (params->flagWords[kFlagWordE] & (1u << 22)) {
        // Done after the whole text is read, so it does not matter whether the tester keyword
        // stood before or after the abilities.
        params->builderAbilities = 0;
        params->flagWords[kFlagWordC] |= 1u << 4;
    }
    // Comes after the tester rule, which has just emptied the abilities of a tester; it therefore
    // does not get the two bits that forbid taking over and punching.
    if (params->builderAbilities) {
        params->flagWords[kFlagWordC] |= 1u << 4;
        params->flagWords[kFlagWordE] |= (1u << 12) | (1u << 16);
    }
    // A text that gives only the first turn rate uses it for both. A second rate in the text is
    // left alone, wherever it stood.
    if ((st.stateFlags & kCharTextSeenTurnRate) && !(st.stateFlags & kCharTextSeenTurnRate2))
        params->turnRate2 = params->turnRate;
    // The mask 0x2000 is bit 13, the one the vehicle keywords set. A vehicle without any
    // "timebaseupdate" line gets these values, and one such line is enough to keep all four slots
    // from being overwritten.
    if (!(st.stateFlags & kCharTextSeenTimeBase) && (entry->kindFlags & 0x2000)) {
        const uint8_t distance[4] = {50, 25, 0, 0}, divider[4] = {4, 2, 0, 0};
        std::memcpy(params->tbDistance, distance, 4);
        std::memcpy(params->tbDivider, divider, 4);
    }
    // Worked out last because gravity and jump speeds may come in any order in the text. Both
    // jumps use the same gravity.
    JumpValues(params->airGravity, params->jumpSpeed, params->jumpTime, params->jumpHeight);
    JumpValues(params->airGravity, params->jump2Speed, params->jump2Time, params->jump2Height);
    // The blocks below follow one pattern. Each is made only with an arena, when the text gave
    // something to store and when the type has no such block yet. If the arena is full the pointer
    // stays null, and the other values of the type are kept.
    if (arena && !params->headLights && (st.stateFlags & kCharTextSeenHeadLight)) {
        if (CharHeadLight* block = Carve<CharHeadLight>(&st, 5)) {
            // The arena is raw memory, so each light is constructed in place from the scratch
            // copy. All five are stored even if only one was named.
            for (int i = 0; i < 5; ++i)
                new (block + i) CharHeadLight(lights[i]);
            params->headLights = block;
        }
    }
    if (arena && !params->wheelBaseBlock && (st.stateFlags & kCharTextSeenWheelBase)) {
        // The whole collected wheel base is copied, so the distances and the mode stay together.
        if (CharWheelBase* block = Carve<CharWheelBase>(&st, 1))
            params->wheelBaseBlock = new (block) CharWheelBase(st.wheelBase);
    }
    // Decided by the locators themselves and not by a seen bit: one of the two being other than
    // 255 is enough.
    if (arena && !params->lightLocatorBlock && (params->lightLocators[0] != 255 || params->lightLocators[1] != 255)) {
        if (uint8_t* block = Carve<uint8_t>(&st, 80)) {
            // Only the first two bytes get a value here; the rest of the 80 must start as zero
            // because the arena's contents are not known.
            std::memset(block, 0, 80);
            block[0] = params->lightLocators[0];
            block[1] = params->lightLocators[1];
            params->lightLocatorBlock = block;
        }
    }
    // Shapes fill their slots from the front, so an empty first slot means that there are none.
    if (arena && !params->terrainPlacement && st.placement.locators[0] != 255) {
        if (CharAwkwardShapes* block = Carve<CharAwkwardShapes>(&st, 1))
            params->terrainPlacement = new (block) CharAwkwardShapes(st.placement);
    }
    if (arena && !params->sounds && (st.stateFlags & kCharTextSeenSound)) {
        // Twenty-four slots, matching the numbers 0 to 23 that the sound keywords use.
        if (uint16_t* block = Carve<uint16_t>(&st, 24)) {
            std::memcpy(block, st.sounds, sizeof st.sounds);
            params->sounds = block;
        }
    }
    // hasData is raised by the "super_" handlers, so a type with only plain hair or hat layers
    // does not use arena space for this.
    if (arena && !params->superAppearance && st.superAppearance.hasData) {
        if (AppearanceRecord* block = Carve<AppearanceRecord>(&st, 1))
            params->superAppearance = new (block) AppearanceRecord(st.superAppearance);
    }
    // The advanced cursor goes back to the caller, so the next type's blocks follow these. Before
    // this point the caller's cursor has not moved.
    if (arena && st.arena)
        *arena = st.arena;
    return redirect;
}

namespace {

// Limit for a text taken from the pak, twice that of a loose file.
constexpr uint32_t kPakTextMax = 64u << 10;

// Must build the same path as LoadText does, as both name the same file, once in the pak and once
// on disk. Null parts count as empty.
std::string TextPath(const char* folder, const char* name)
{
    std::string path = std::string("chars\\") + (folder ? folder : "") + "\\" + (name ? name : "") + ".txt";
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

// The entry's text, cut to the text buffer and cleaned; found says whether it is in the pak.
std::string PakText(RYPAKFILE* const* pak, const std::string& path, bool* found = nullptr)
{
    // The pak's own bytes are copied and never changed; cleaning happens in the copy. The separate
    // found result is needed because an entry can exist and still be empty, which the load pass
    // treats differently from a missing one.
    const uint32_t index = RyPakFindFile(pak, path.c_str());
    const void* data = nullptr;
    uint32_t size = 0;
    const bool there = index != RY_PAK_NOT_FOUND && RyPakGetFileData(pak, index, &data, &size) && data;
    if (found)
        *found = there;
    if (!there)
        return {};
    // The size limits the copy, since data in the pak need not end with a zero. The resize then
    // cuts at a zero if there is one.
    std::string text(static_cast<const char*>(data), size < kPakTextMax - 1 ? size : kPakTextMax - 1);
    text.resize(std::strlen(text.c_str()));
    Text_CleanChars(text.data(), uint32_t(text.size()));
    return text;
}

// True for an empty text too. Cleaning turns comments into spaces, so a text of nothing but
// comments also counts as blank.
bool Blank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The full pass's pak, loaded into the top of the arena; null without one.
RYPAKFILE* LoadTextPak(uint8_t** arena, uint8_t*& arenaEnd)
{
    // The size is compared with the free room before anything is loaded. Without an arena, without
    // the file or without room the result is null, and the load pass reads loose files instead.
    const int64_t size = RyFilePathSize(kCharTextPak);
    if (!arena || !*arena || !arenaEnd || size <= 0 || size > arenaEnd - *arena)
        return nullptr;
    // The pak sits as high as it can, rounded down to 16 bytes: with the end at 0x1000 and a size
    // of 0x123, the start is 0xEDD and becomes 0xED0.
    uint8_t* top = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(arenaEnd) - uintptr_t(size)) &
                                              ~uintptr_t{15});
    // Rounding down can cost up to 15 bytes more than the size test allowed for, so the start is
    // checked again.
    if (top < *arena)
        return nullptr;
    // A cursor of its own goes to the loader, so the caller's arena cursor, where the type blocks
    // grow from, is not moved.
    uint8_t* cursor = top;
    RYPAKFILE* pak = RyPakLoadStatic(kCharTextPak, &cursor, arenaEnd, 16, nullptr, 0);
    // Lowered only when loading worked. Blocks then grow up from below while the pak's data above
    // stays intact for as long as texts are read from it.
    if (pak)
        arenaEnd = top; // the blocks stay below it
    return pak;
}

} // namespace

// Tells the keyword handlers whether they may add names to the icon table. It is a global because
// handlers get only the parser and the parse state.
int32_t gCharTextFullPass = 0;
// Holds up to kCharSkinGroups names of 31 characters; only the first gCharSkinGroupCount are in
// use. SkinGroup appends to it, and the index is what a type stores.
char gCharSkinGroupNames[kCharSkinGroups][32] = {};
int32_t gCharSkinGroupCount = 0;

// Reads the texts of the whole character list. The full pass takes every type, prefers the pak and
// lets blocks be stored in the arena; the level pass takes a selection, uses loose files and
// stores no blocks. arenaEnd is a copy, so lowering it for the pak does not reach the caller,
// whose cursor moves only by the blocks.
void CharText_LoadAll(int32_t fullPass, const RyParCommandEx* extra, uint8_t** arena, uint8_t* arenaEnd)
{
    // Set before the first text is parsed, as the icon and weapon handlers read it.
    gCharTextFullPass = fullPass ? 1 : 0;
    // One buffer serves every loose file of the pass, since each parse copies its text out before
    // using it.
    std::vector<char> work(kTextMax);
    RYPAKFILE* pak = fullPass ? LoadTextPak(arena, arenaEnd) : nullptr;
    for (int32_t id = 0; id < gCharListCount; ++id) {
        const CharListEntry& e = gCharList[id];
        // The level pass reads the types loaded in the default context, never a customisable one.
        if (!fullPass && ((e.params && e.params->customisable) || !CharTable_FindRecord(nullptr, nullptr, id)))
            continue;
        // A null cursor is how the level pass tells CharText_Parse to store no blocks; plain
        // fields are still written.
        uint8_t** blocks = fullPass ? arena : nullptr;
        bool inPak = false;
        const std::string own = pak ? PakText(&pak, TextPath(e.folder, e.name), &inPak) : std::string();
        // inPak and not the text decides, so a type whose pak entry is empty does not fall back on
        // a loose file.
        if (!inPak) {
            // Not in the pak: the loose file.
            const int32_t redirect =
                CharText_Parse(id, e.folder, e.name, blocks, arenaEnd, nullptr, 0, 1, extra, work.data());
            // The redirect's text has been applied by now. Parsing the type's own file again
            // without the check lays its lines on top, and the "txt_file" word is simply unknown
            // to the table.
            if (redirect == 2)
                CharText_Parse(id, e.folder, e.name, blocks, arenaEnd, nullptr, 0, 0, extra, work.data());
            continue;
        }
        // A blank entry skips the type altogether, the work after the keywords included: its entry
        // is not marked as read in this pass.
        if (Blank(own))
            continue;
        char other[64];
        const int32_t redirect = CharText_FindRedirect(own.data(), uint32_t(own.size()), other, sizeof other);
        // Falls back on the type's own text when the named one is missing from the pak or empty,
        // where the loose-file path ends the parse instead.
        std::string first = own;
        if (redirect) {
            std::string named = PakText(&pak, TextPath(e.folder, other));
            if (!named.empty())
                first = std::move(named);
        }
        // The redirect has been dealt with here, so the check is off. The text is already clean,
        // and cleaning it once more inside changes nothing.
        CharText_Parse(id, e.folder, e.name, blocks, arenaEnd, first.data(), uint32_t(first.size()), 0, extra,
                       work.data());
        // The same second layer as for loose files: the shared text first, then the type's own
        // lines over it.
        if (redirect == 2)
            CharText_Parse(id, e.folder, e.name, blocks, arenaEnd, own.data(), uint32_t(own.size()), 0, extra,
                           work.data());
    }
    // Released only after the last type, as every text is read from the pak's data in the arena.
    if (pak)
        RyPakRelease(&pak);
}
