/*
 * Reads the security door types of a level from a text file into a table, then fills in the values
 * that depend on the loaded level. SecurityDoorSys_Init parses the file twice, first to count the
 * blocks and then to fill records taken from the caller's buffer, with the keyword table steering
 * each line into its field. SecurityDoorTypes_UpdateLevelValues later derives lengths, rates and
 * sound indices from the things and names stored in those records, so it has to run after the
 * table is filled. The table and the redbrick index are globals shared with the door code.
 */
#include "game/gizmos/GizmoSecurityDoorTypes.h"

#include "game/chartypes/CharDefAnims.h"
#include "game/levels/GameWorld.h"
#include "game/levels/SpecialNames.h"
#include "game/app/GameDrawing.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "game/basics/PermBuffer.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstddef>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <initializer_list>

// The records live in the buffer passed to SecurityDoorSys_Init and are not freed here, so the
// table is usable only as long as that buffer.
SecurityDoorTypeTable securityDoorTypes;
// Index of the first type flagged redbrick, or -1 without one; SecurityDoor_AtLetterDoor answers
// false while it is negative.
int32_t redbrickTypeIndex = -1;
namespace {
// Gives -1 for a null or empty name and also while there is no sound system.
int32_t TypeSampleIndex(const char* name)
{
    return gSoundSystem && name && name[0] ? Sfx_FindSampleIndex(gSoundSystem, name) : -1;
}
// The animation that drives a thing of the level that is starting; null without one.
const RyAnimLocator* ThingLink(int32_t thing)
{
    const RyHSpecial* object = Game_ThingObject(gLoadingWorld, thing);
    return object ? static_cast<const RyAnimLocator*>(RySpecialGetLink(object)) : nullptr;
}
} // namespace


namespace {
constexpr const char* kStart = "securitydoortype_start";
constexpr const char* kEnd = "securitydoortype_end";

// The state of a block before its keywords are read. Thing and animation fields start at -1
// because 0 counts as a real index, and the name "null" marks a block that has not named itself.
SecurityDoorType NullRecord()
{
    SecurityDoorType r = {};
    std::strcpy(r.name, "null");
    std::strcpy(r.bullet, "null");
    std::strcpy(r.openSoundName, "null");
    std::strcpy(r.closeSoundName, "null");
    r.frame = r.leftHatch = r.rightHatch = r.leftDoor = r.rightDoor = -1;
    r.standDistance = -0.25f;
    r.entryAnimation = r.failureAnimation = r.mobj = r.floorMarker = r.hintId = -1;
    return r;
}

enum class Kind { Text, Thing, Number, Animation, Flags, Hint };
// The kind decides how many bytes Apply writes at the offset, so it must match the field: 32
// characters for Text, a float for Number, 16 bits for Thing, Animation and Hint. Flags ignores
// the offset and writes r.flags.
struct Keyword {
    const char* word;
    Kind kind;
    size_t offset;
};
#define SD_FIELD(f) offsetof(SecurityDoorType, f)
const Keyword kKeywords[] = {
    {"name", Kind::Text, SD_FIELD(name)},
    {"bullet", Kind::Text, SD_FIELD(bullet)},
    {"s_open", Kind::Text, SD_FIELD(openSoundName)},
    {"s_close", Kind::Text, SD_FIELD(closeSoundName)},
    {"frame", Kind::Thing, SD_FIELD(frame)},
    {"lefthatch", Kind::Thing, SD_FIELD(leftHatch)},
    {"righthatch", Kind::Thing, SD_FIELD(rightHatch)},
    {"leftdoor", Kind::Thing, SD_FIELD(leftDoor)},
    {"rightdoor", Kind::Thing, SD_FIELD(rightDoor)},
    {"mobj", Kind::Thing, SD_FIELD(mobj)},
    {"floorobj", Kind::Thing, SD_FIELD(floorMarker)},
    {"hatchx", Kind::Number, SD_FIELD(hatchOffset[0])},
    {"hatchy", Kind::Number, SD_FIELD(hatchOffset[1])},
    {"hatchz", Kind::Number, SD_FIELD(hatchOffset[2])},
    {"doorx", Kind::Number, SD_FIELD(doorOffset[0])},
    {"doory", Kind::Number, SD_FIELD(doorOffset[1])},
    {"doorz", Kind::Number, SD_FIELD(doorOffset[2])},
    {"charoffsetx", Kind::Number, SD_FIELD(guardOffset[0])},
    {"charoffsety", Kind::Number, SD_FIELD(guardOffset[1])},
    {"charoffsetz", Kind::Number, SD_FIELD(guardOffset[2])},
    {"playeroffset", Kind::Number, SD_FIELD(standDistance)},
    {"miscx", Kind::Number, SD_FIELD(miscOffset[0])},
    {"miscy", Kind::Number, SD_FIELD(miscOffset[1])},
    {"miscz", Kind::Number, SD_FIELD(miscOffset[2])},
    {"action", Kind::Animation, SD_FIELD(entryAnimation)},
    {"fail_action", Kind::Animation, SD_FIELD(failureAnimation)},
    {"flags", Kind::Flags, SD_FIELD(flags)},
    {"hintid", Kind::Hint, SD_FIELD(hintId)},
};
#undef SD_FIELD

struct FlagWord {
    const char* word;
    uint32_t value;
};
// "none" adds no bit; it does not clear flags set by earlier words.
const FlagWord kFlagWords[] = {
    {"none", 0},
    {"always_draw_character", kSecurityAlwaysDrawCharacter},
    {"redbrick", kSecurityRedbrick},
    {"no_guard", kSecurityNoGuard},
    {"check_access", kSecurityCheckAccess},
    {"knock_first", kSecurityKnockFirst},
    {"use_player_item", kSecurityUsePlayerItem},
    {"add_out_phase", kSecurityAddOutPhase},
    {"fade_at_end", kSecurityFadeAtEnd},
    {"stick_on_fail", kSecurityStickOnFail},
    {"dont_close_hatch", kSecurityDontCloseHatch},
    {"turn_180", kSecurityTurn180},
    {"kill_guard_at_end", kSecurityKillGuardAtEnd},
};

// Reads the rest of the keyword's line and stores it in the record. A keyword without a value
// leaves the field as it was.
void Apply(RyParser* parser, const Keyword& k, SecurityDoorType& r)
{
    auto* field = reinterpret_cast<unsigned char*>(&r) + k.offset;
    char word[64];
    auto store16 = [&](int32_t v) {
        const auto value = static_cast<int16_t>(v);
        std::memcpy(field, &value, sizeof value);
    };
    switch (k.kind) {
    case Kind::Text:
        if (RyParReadWord(parser, word, sizeof word)) {
            // Clearing all 32 bytes and copying at most 31 keeps the text terminated and leaves no
            // tail of a longer earlier value. A word of 40 characters is cut to its first 31.
            std::memset(field, 0, 32);
            std::memcpy(field, word, std::min<size_t>(std::strlen(word), 31));
        }
        break;
    case Kind::Thing:
        // "none" skips the store, so the field keeps its -1 unless an earlier line of the block
        // set it.
        if (RyParReadWord(parser, word, sizeof word) && RyStrICmp(word, "none") != 0)
            store16(SpecialNames_Find(word));
        break;
    case Kind::Number:
        if (RyParReadWord(parser, word, sizeof word)) {
            const float value = RyStrToFloat(word);
            std::memcpy(field, &value, sizeof value);
        }
        break;
    case Kind::Animation:
        if (RyParReadWord(parser, word, sizeof word))
            store16(CharAnim_FindActionByName(word));
        break;
    case Kind::Flags:
        // Takes every word left on the line and adds its bit, so "flags redbrick no_guard" sets
        // both. A second flags line adds to the first, and unknown words are ignored.
        while (RyParReadWord(parser, word, sizeof word))
            for (const FlagWord& f : kFlagWords)
                if (RyStrICmp(word, f.word) == 0)
                    r.flags |= f.value;
        break;
    case Kind::Hint:
        if (RyParReadWord(parser, word, sizeof word)) {
            const int32_t value = RyParParseInt(word);
            // Every negative id becomes -1, so -5 is stored as -1.
            store16(value < 0 ? -1 : value);
        }
        break;
    }
}

bool FirstWord(RyParser* parser, char* word, int32_t size) { return RyParReadWord(parser, word, size); }
} // namespace

// Resets the table first, so a null name, a file that does not open or a file without blocks
// leaves it empty with no redbrick type.
void SecurityDoorSys_Init(const char* fileName, uint8_t** cursor, uint8_t* const* end)
{
    securityDoorTypes = SecurityDoorTypeTable{};
    redbrickTypeIndex = -1;
    if (!fileName)
        return;
    char path[256];
    std::snprintf(path, sizeof path, "Stuff\\%s", fileName);
    RyParser* parser = RyParOpenFile(path);
    if (!parser)
        return;
    char word[64];
    int32_t count = 0;
    bool inBlock = false;
    // Counting stops once kSecurityDoorMaxTypes blocks are complete, which bounds the allocation
    // below.
    while (count <= kSecurityDoorMaxTypes - 1 && RyParNextLine(parser) > 0) {
        if (!FirstWord(parser, word, sizeof word))
            continue;
        if (!inBlock && RyStrICmp(word, kStart) == 0) {
            inBlock = true;
        } else if (inBlock && RyStrICmp(word, kEnd) == 0) {
            inBlock = false;
            // A block counts only at its end word, so one left open at the end of the file takes
            // no record.
            ++count;
        }
    }
    RyParCloseFile(parser);
    if (count == 0)
        return;
    auto* records = static_cast<SecurityDoorType*>(Game_BumpAlloc(cursor, end, sizeof(SecurityDoorType) * count));
    if (!records || !(parser = RyParOpenFile(path)))
        return;
    securityDoorTypes = {records, count};
    int32_t stored = 0;
    SecurityDoorType current{};
    inBlock = false;
    while (RyParNextLine(parser) > 0) {
        if (!FirstWord(parser, word, sizeof word))
            continue;
        if (!inBlock) {
            if (RyStrICmp(word, kStart) == 0) {
                // Each block starts from the defaults, so nothing carries over from the block
                // before it.
                current = NullRecord();
                inBlock = true;
            }
            continue;
        }
        if (RyStrICmp(word, kEnd) == 0) {
            inBlock = false;
            // A block that never named itself is dropped; blocks beyond the table are ignored.
            if (RyStrICmp(current.name, "null") != 0 && stored < count)
                records[stored++] = current;
            continue;
        }
        for (const Keyword& k : kKeywords)
            if (RyStrICmp(word, k.word) == 0) {
                Apply(parser, k, current);
                break;
            }
    }
    RyParCloseFile(parser);
    // The lowest index wins: with the flag on records 1 and 3, redbrickTypeIndex becomes 1.
    for (int32_t i = 0; i < stored; ++i)
        if (records[i].flags & kSecurityRedbrick) {
            redbrickTypeIndex = i;
            break;
        }
}

// Ignores case. An unknown name, a null name and an empty table all give 0, the same result as a
// match on the first record, so callers cannot tell them apart.
int32_t SecurityDoorType_FindByName(const char* name)
{
    if (!name || !securityDoorTypes.records)
        return 0;
    for (int32_t i = 0; i < securityDoorTypes.count; ++i)
        if (RyStrICmp(securityDoorTypes.records[i].name, name) == 0)
            return i;
    return 0;
}

namespace {
// The larger length of a pair of parts (1.0 without any), and the rate of the last linked one.
void PairValues(int16_t first, int16_t second, float* length, float* rate)
{
    *length = 1.0f;
    *rate = 1.0f;
    // Lets the first loaded part replace the default 1.0 even when its length is smaller. Lengths
    // 40 and 30 give 40, while a single loaded part without an animation gives 0.
    bool any = false;
    for (const int16_t thing : {first, second}) {
        if (thing < 0 || !SecurityDoorTypes_ThingLoaded(thing))
            continue;
        const float l = SecurityDoorTypes_ThingLength(thing);
        if (!any || l > *length)
            *length = l;
        any = true;
        float r = 0.0f;
        // The second part is visited last, so its rate wins when both are linked. A part without a
        // link leaves the rate found so far.
        if (SecurityDoorTypes_ThingRate(thing, &r))
            *rate = r;
    }
}
} // namespace

// Works on things looked up in gLoadingWorld, so it belongs to the time when that level's things
// are in place.
void SecurityDoorTypes_UpdateLevelValues()
{
    for (int32_t i = 0; i < securityDoorTypes.count && securityDoorTypes.records; ++i) {
        SecurityDoorType& t = securityDoorTypes.records[i];
        PairValues(t.leftDoor, t.rightDoor, &t.doorLength, &t.doorRate);
        PairValues(t.leftHatch, t.rightHatch, &t.hatchLength, &t.hatchRate);
        // Hatch parts that are loaded but have no animation yield 0; they get the same 1.0 as a
        // type with no hatch parts.
        if (t.hatchLength == 0.0f)
            t.hatchLength = 1.0f;
        auto sample = [](const char* n) {
            return static_cast<int16_t>(TypeSampleIndex(n));
        };
        t.openSound = sample(t.openSoundName);
        t.closeSound = sample(t.closeSoundName);
    }
}

bool SecurityDoorTypes_ThingLoaded(int32_t thing)
{
    return Game_ThingLoaded(gLoadingWorld, thing);
}

// The length is the link's frame count, or 0 when nothing animates the thing.
float SecurityDoorTypes_ThingLength(int32_t thing)
{
    const RyAnimLocator* link = ThingLink(thing);
    return link ? static_cast<float>(link->frameCount) : 0.0f;
}

// On false, *rate is not written, which lets PairValues keep its earlier value.
bool SecurityDoorTypes_ThingRate(int32_t thing, float* rate)
{
    const RyAnimLocator* link = ThingLink(thing);
    if (!link)
        return false;
    *rate = link->speed;
    return true;
}
