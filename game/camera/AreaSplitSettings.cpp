/*
 * Reads a level's split-screen settings into a table of sixteen entries, ties the entries to AI
 * areas by name and picks the one that fits the players present. The order is reset, parse, bind,
 * select: parsing appends to what the block holds, and selecting relies on the area masks and
 * default index that binding sets. Selecting returns pointers into the block, so they last no
 * longer than it does.
 */
#include "game/camera/AreaSplitSettings.h"

#include "game/camera/CameraNeighbours.h"
#include "game/camera/CameraPlayers.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/framework/ShortString.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstddef>
#include <cstring>
#include <vector>

// The functions here work on the block they are given and do not read this pointer.
AreaSplitSettings* gAreaSplitSettings = nullptr;

namespace {

// Values for an entry the text says nothing about: ratios of 1, split enabled and no area. The
// area needs 0xFFFF because 0 is a real area index.
void ClearedEntry(AreaSplitEntry* e)
{
    *e = AreaSplitEntry{};
    e->areaIndex = 0xFFFF;
    e->refCamSplitDistRatio = 1.0f;
    e->upperLookYRatio = e->lowerLookYRatio = 1.0f;
    e->splitEnabled = 1;
}

void NamedEntry(AreaSplitEntry* e, const char* name, float ratio, float clamp, float vehicle, float character)
{
    ClearedEntry(e);
    // Copying one byte less than the field keeps the zero that clearing put at its end.
    std::strncpy(e->name, name, sizeof e->name - 1);
    e->refCamSplitDistRatio = ratio;
    e->refCamPullbackClamp = clamp;
    e->vehicleExtraPullback = vehicle;
    e->characterExtraPullback = character;
}

enum class Kind { Name, Float, Flag };
struct Field {
    const char* keyword;
    Kind kind;
    size_t offset;
};
// A new setting needs a row here, and its kind must match the member's type: ApplyField writes
// four bytes at the offset for a Float and one for a Flag.
const Field kFields[] = {
    {"Name", Kind::Name, offsetof(AreaSplitEntry, name)},
    {"RefCamSplitDistEffectRatio", Kind::Float, offsetof(AreaSplitEntry, refCamSplitDistRatio)},
    {"RefCamPullbackClampDist", Kind::Float, offsetof(AreaSplitEntry, refCamPullbackClamp)},
    {"SplitCamVehicleExtraPullback", Kind::Float, offsetof(AreaSplitEntry, vehicleExtraPullback)},
    {"SplitCamCharacterExtraPullback", Kind::Float, offsetof(AreaSplitEntry, characterExtraPullback)},
    {"SplitCamUpperLookYRatioOverride", Kind::Float, offsetof(AreaSplitEntry, upperLookYRatio)},
    {"SplitCamLowerLookYRatioOverride", Kind::Float, offsetof(AreaSplitEntry, lowerLookYRatio)},
    {"SockPullbackUseOffset", Kind::Flag, offsetof(AreaSplitEntry, sockPullbackUseOffset)},
    {"SplitSockSettingsEnabled", Kind::Flag, offsetof(AreaSplitEntry, splitSockSettings)},
    {"RefCamIgnoreDistDownCamDir", Kind::Flag, offsetof(AreaSplitEntry, refCamIgnoreDistDownCamDir)},
    {"SplitEnabled", Kind::Flag, offsetof(AreaSplitEntry, splitEnabled)},
};

// Takes the first row whose keyword matches without regard to case, then reads one value word. An
// unknown keyword matches no row and changes nothing.
void ApplyField(RyParser* p, AreaSplitEntry* e, const char* keyword)
{
    for (const Field& f : kFields) {
        if (RyStrICmp(keyword, f.keyword) != 0)
            continue;
        char value[64];
        // A keyword without its value word leaves the field as it was.
        if (!RyParReadWord(p, value, sizeof value))
            return;
        uint8_t* field = reinterpret_cast<uint8_t*>(e) + f.offset;
        switch (f.kind) {
        case Kind::Name:
            // Clearing first leaves nothing of a longer earlier name behind the new one.
            std::memset(e->name, 0, sizeof e->name);
            RyStrNCpy(e->name, value, int32_t(sizeof e->name)); // cut to the field
            break;
        case Kind::Float: {
            const float v = RyStrToFloat(value);
            std::memcpy(field, &v, sizeof v);
            break;
        }
        // Just "on", in either case, sets the flag; another word such as "yes" or "1" clears it.
        case Kind::Flag: *field = RyStrICmp(value, "on") == 0; break;
        }
        return;
    }
}

// Entry order decides when several entries match, and unbound entries are passed over.
const AreaSplitEntry* FirstInMask(const AreaSplitSettings* b, const uint32_t* mask)
{
    for (int32_t i = 0; i < b->count && i < kAreaSplitEntries; ++i) {
        const uint16_t a = b->entries[i].areaIndex;
        if (a == 0xFFFF)
            continue;
        // Area 33 has bit 0x20 set, so it is looked up in the second word, at bit 33 & 31 = 1.
        if (mask[(a & 0x20) ? 1 : 0] & (1u << (a & 31)))
            return &b->entries[i];
    }
    return nullptr;
}

// An index of -1 fails the range test and gives the fallback, so the result is not null for a
// valid block.
const AreaSplitEntry* DefaultEntry(const AreaSplitSettings* b)
{
    if (b->defaultIndex >= 0 && b->defaultIndex < kAreaSplitEntries)
        return &b->entries[b->defaultIndex];
    return &b->fallback;
}

} // namespace

// The area masks are left alone here; Reset zeroes them and Bind rebuilds them.
void AreaSplitSettings_ResetEntries(AreaSplitSettings* b)
{
    if (!b)
        return;
    for (AreaSplitEntry& e : b->entries)
        ClearedEntry(&e);
    b->count = 0;
    b->defaultIndex = -1;
    NamedEntry(&b->builder, "Builder", 0.69f, 3.5f, 5.0f, 0.5f);
    NamedEntry(&b->fallback, "Fallback", 0.8f, 3.0f, 0.0f, 0.0f);
}

void AreaSplitSettings_Reset(AreaSplitSettings* b)
{
    if (!b)
        return;
    // Zeroing has to come first, as ResetEntries then writes defaults that are not zero.
    std::memset(b, 0, sizeof *b);
    AreaSplitSettings_ResetEntries(b);
}

void AreaSplitSettings_Parse(AreaSplitSettings* b, const char* text, uint32_t length)
{
    if (!b || !text || length == 0)
        return;
    // The parser reads from a buffer of its own; the level's text stays untouched.
    std::vector<char> copy(text, text + (length > 0xFFFF ? 0xFFFF : length));
    RyParser* p = RyParOpenMem("AreaSplitSettings", copy.data(), static_cast<uint32_t>(copy.size()));
    if (!p)
        return;
    char keyword[64];
    bool closed = false; // the sixteenth entry has ended
    while (RyParNextLine(p) > 0) {
        if (!RyParReadWord(p, keyword, sizeof keyword))
            continue;
        if (RyStrICmp(keyword, "area_split_settings_start") == 0) {
            // A start line does not move to a new entry: fields go to entries[count], and an end
            // line is what advances count. With the table full, a further start ends the parse.
            if (b->count >= kAreaSplitEntries)
                break;
            continue;
        }
        if (RyStrICmp(keyword, "area_split_settings_end") == 0) {
            if (b->count < kAreaSplitEntries)
                ++b->count;
            closed = b->count >= kAreaSplitEntries;
            continue;
        }
        // After the sixteenth end, count is one past the last entry, so stray lines must not be
        // applied.
        if (!closed)
            ApplyField(p, &b->entries[b->count], keyword);
    }
    RyParClose(p);
}

const AreaSplitEntry* AreaSplitSettings_SelectFor(const AreaSplitSettings* b, int32_t builderLevel,
                                                  const uint32_t (*masks)[2], int32_t count)
{
    if (!b)
        return nullptr;
    if (builderLevel)
        return &b->builder;
    uint32_t m[2][2] = {};
    // The first two players are looked at. Masking with the bound areas makes a player in an area
    // without an entry count as being in none.
    for (int32_t i = 0; i < count && i < 2; ++i)
        for (int w = 0; w < 2; ++w)
            m[i][w] = masks[i][w] & b->areaMask[w];
    const bool firstEmpty = !(m[0][0] | m[0][1]);
    if (count == 1) {
        if (firstEmpty)
            return DefaultEntry(b);
        const AreaSplitEntry* e = FirstInMask(b, m[0]);
        return e ? e : &b->fallback;
    }
    // Two players must have a listed area in common; the entry is then searched in the first
    // player's areas. With no common area, or with no players at all, the default is used.
    const bool share = (m[0][0] & m[1][0]) | (m[0][1] & m[1][1]);
    if (share && !firstEmpty) {
        const AreaSplitEntry* e = FirstInMask(b, m[0]);
        return e ? e : &b->fallback;
    }
    return DefaultEntry(b);
}

const AreaSplitEntry* AreaSplitSettings_Select(const AreaSplitSettings* b)
{
    // There is room for eight players, so the walk below must not visit more.
    uint32_t masks[8][2] = {};
    int32_t present = 0;
    GameCam_ForEachPresentPlayer([&](int32_t, const CamPlayer& p) {
        masks[present][0] = p.areaMask[0];
        masks[present][1] = p.areaMask[1];
        ++present;
        return true;
    });
    const int32_t builder = GameCam_IsBuilderLevel();
    return AreaSplitSettings_SelectFor(b, builder, masks, present);
}

float AreaSplitSettings_PullbackClamp(const AreaSplitEntry* e)
{
    // A null entry also gives 3.0, so a null result of Select can be passed in.
    return e && e->refCamPullbackClamp > 0.0f ? e->refCamPullbackClamp : 3.0f;
}

void AreaSplitSettings_Bind(AreaSplitSettings* b, AILevelData* aiData)
{
    if (!b)
        return;
    // The masks and area indices are built anew, so binding again leaves none of the earlier
    // areas.
    b->areaMask[0] = b->areaMask[1] = 0;
    const int32_t count = b->count < kAreaSplitEntries ? b->count : kAreaSplitEntries;
    for (int32_t i = 0; i < count; ++i) {
        AreaSplitEntry& e = b->entries[i];
        e.areaIndex = 0xFFFF;
        // Tested before the AI data so that it works without any; if two entries have this name,
        // the later one wins.
        if (RyStrICmp(e.name, "Default") == 0)
            b->defaultIndex = i;
        if (!aiData)
            continue;
        uint16_t index = 0;
        // Unnamed areas are counted too, since the index is the position in the list. Stopping
        // below 0xFFFF keeps that value free to mean none.
        for (AIConvexArea* a = aiData->areas.First(); a && index < 0xFFFF;
             a = CSListHeader<AIConvexArea>::Next(a), ++index) {
            if (a->name && RyStrICmp(ShortString_Text(a->name), e.name) == 0) {
                e.areaIndex = index;
                break;
            }
        }
        // Area 34 sets bit 2 of word 1. An unbound entry, at 0xFFFF, fails the test and sets
        // nothing.
        if (e.areaIndex < 64)
            b->areaMask[e.areaIndex >> 5] |= 1u << (e.areaIndex & 31);
    }
}
