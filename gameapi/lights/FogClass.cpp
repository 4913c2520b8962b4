// The "Fog" editor class and its byte-packed properties.
#include "gameapi/lights/FogClass.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/lights/RTLLights.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Tells the keyed properties apart. EdRefFog keeps the key in extra and both GetValue and SetValue
// switch on it, so a new property needs a key, a case in each of them and a line in
// Fog_DefineClass.
enum FogKey : uint32_t {
    kKeyName = 2,
    kKeyFogColour = 3,
    kKeyFogAlpha = 4,
    kKeyHazeColour = 5,
    kKeyHazeDensity = 6,
    kKeyBlurDensity = 7,
    kKeyFStop = 8,
    kKeyPosition = 9,
};

// value x scale, truncated toward zero; NaN and out-of-range values give
// defined results, and the low byte is kept.
uint32_t PackByte(float value, float scale) { return uint32_t(EdFloatToInt32(value * scale)) & 0xFFu; }

// Red is in the lowest byte: 0x00FF8000 gives 0, 128/255 (about 0.502) and 1.0. The top byte is
// ignored, since it holds the alpha or density. Returns the 12 bytes written.
int32_t GetColour(uint32_t word, void* destination)
{
    const float rgb[3] = {float(word & 0xFF) * (1.0f / 255.0f), float((word >> 8) & 0xFF) * (1.0f / 255.0f),
                          float((word >> 16) & 0xFF) * (1.0f / 255.0f)};
    std::memcpy(destination, rgb, sizeof rgb);
    return int32_t(sizeof rgb);
}

// Replaces the three colour bytes and keeps the top one, so setting a colour leaves the alpha or
// density alone. Truncation makes 0.5 into 127.
void SetColour(uint32_t* word, const void* source)
{
    float rgb[3];
    std::memcpy(rgb, source, sizeof rgb);
    *word = (*word & 0xFF000000u) | (PackByte(rgb[2], 255.0f) << 16) | (PackByte(rgb[1], 255.0f) << 8) |
            PackByte(rgb[0], 255.0f);
}

// The top byte counts in 1/128, so 1.0 is stored as 128 and the largest value is 255/128, about
// 1.99.
void SetHighByte(uint32_t* word, float value) { *word = (*word & 0x00FFFFFFu) | (PackByte(value, 128.0f) << 24); }

} // namespace

// Built on the first call and kept until the program ends, so the pointer given to the registry
// stays valid.
FogHelper* FogHelper_Get()
{
    static FogHelper helper;
    return &helper;
}

void* FogHelper::CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext* context)
{
    // Each lookup may come up empty. Without a context, slot or manager, the current block is
    // cleared instead of keeping one from an earlier scene.
    SceneSlot* slot = context ? SceneTable_GetSlotState(&gLevelEditor, context->sceneSlot) : nullptr;
    RTLManager* manager = slot ? RTLManager_OfContainer(slot->container) : nullptr;
    if (manager)
        RTLManager_EnsureBlock(manager);
    else
        gCurrentRTLBlock = nullptr;
    // No object is handed back; the call only prepares the light block.
    return nullptr;
}

// The base gets offset 0, because these properties are found by key and not by their place in the
// record.
EdRefFog::EdRefFog(EdClassRegistry* registry, const char* typeName, const char* name, uint32_t key, int32_t size,
                   uint32_t flags)
    : EdRef(registry, typeName, name, 0, size, flags)
{
    extra = key;
}

// Returns the number of bytes written, or 0 when there is nothing to give.
int32_t EdRefFog::GetValue(void* object, int32_t, void* destination, int32_t limit) const
{
    if (!object || !destination)
        return 0;
    const FogRecord* fog = static_cast<const FogRecord*>(object);
    switch (extra) {
    case kKeyName: {
        // A limit of 0 or less means none was given, and the property's own size applies.
        const int32_t capacity = limit > 0 ? std::min(limit, size) : size;
        if (capacity <= 0)
            return 0;
        // The name isn't stored but made from the record's address: 0x10080 / 64 is 1026, giving
        // "Fog1026". It changes if the record moves, and two records can share a number.
        const unsigned number = unsigned((reinterpret_cast<uintptr_t>(object) / 64) % 4096);
        const int n = std::snprintf(static_cast<char*>(destination), size_t(capacity), "Fog%u", number);
        // snprintf returns the full length even when it cuts the text, so the count with its
        // terminator is held to the capacity: 8 for "Fog1026", or 5 with room for 5.
        return std::min(n + 1, capacity);
    }
    case kKeyFogColour:
        return GetColour(fog->fogColour, destination);
    case kKeyFogAlpha:
        return WriteFloat(destination, float(fog->fogColour >> 24) * (1.0f / 128.0f));
    case kKeyHazeColour:
        return GetColour(fog->hazeColour, destination);
    case kKeyHazeDensity:
        return WriteFloat(destination, float(fog->hazeColour >> 24) * (1.0f / 128.0f));
    case kKeyBlurDensity:
        return WriteFloat(destination, float(fog->blurDensity) * (1.0f / 128.0f));
    case kKeyFStop:
        // Stored in tenths, so 28 reads as 2.8.
        return WriteFloat(destination, float(fog->dofFStop) * 0.1f);
    case kKeyPosition:
        std::memcpy(destination, fog->position, sizeof fog->position);
        return int32_t(sizeof fog->position);
    default:
        return 0;
    }
}

// Returns 1 when a value was stored and 0 otherwise. The name has no case here and so is
// read-only. Single numbers are converted from the given type, while colours and the position are
// copied as three raw floats.
int32_t EdRefFog::SetValue(void* object, int32_t typeId, const void* source, int32_t)
{
    if (!object || !source)
        return 0;
    FogRecord* fog = static_cast<FogRecord*>(object);
    switch (extra) {
    case kKeyFogColour:
        SetColour(&fog->fogColour, source);
        return 1;
    case kKeyFogAlpha:
        SetHighByte(&fog->fogColour, ReadFloat(typeId, source));
        return 1;
    case kKeyHazeColour:
        SetColour(&fog->hazeColour, source);
        return 1;
    case kKeyHazeDensity:
        SetHighByte(&fog->hazeColour, ReadFloat(typeId, source));
        return 1;
    case kKeyBlurDensity:
        // Unlike the other densities this has a field of its own, so it is scaled by 128 but not
        // cut to a byte.
        fog->blurDensity = EdFloatToInt32(ReadFloat(typeId, source) * 128.0f);
        return 1;
    case kKeyFStop:
        // 2.5 is stored as 25; a byte of tenths ends at 25.5.
        fog->dofFStop = uint8_t(PackByte(ReadFloat(typeId, source), 10.0f));
        return 1;
    case kKeyPosition:
        std::memcpy(fog->position, source, sizeof fog->position);
        return 1;
    default:
        return 0;
    }
}

void Fog_DefineClass(EdClassRegistry* registry)
{
    FogHelper* helper = FogHelper_Get();
    EdClassRecord* record =
        EdClassRegistry_AddClass(registry, "Fog", helper, 0x8000000, "lighting", "Level Editor.Lighting", 1.0f);
    if (!record)
        return;
    helper->classRecord = record;
    // Used only to measure where the members lie; its values don't matter.
    const FogRecord probe{};
    // Keyed properties are converted by EdRefFog, while the plain ones below are reached directly
    // at their offset. Both kinds are allocated here and handed to the class record.
    auto keyed = [&](const char* type, const char* name, uint32_t key, int32_t size, uint32_t flags) {
        EdClass_AddProperty(record, new EdRefFog(registry, type, name, key, size, flags));
    };
    auto field = [&](const char* type, const char* name, uint32_t offset, int32_t size, uint32_t flags) {
        EdClass_AddProperty(record, new EdRef(registry, type, name, offset, size, flags));
    };
    keyed("String", "Name", kKeyName, 64, 0x10000002);
    field("Char", "LEDFile", EdMemberOffset(probe, probe.ledFile), 1, 0x10000100);
    field("Char", "Platform", EdMemberOffset(probe, probe.platform), 1, 0x200);
    // Sizes are in bytes as the editor sees the value: three floats make 12, although the record
    // packs the colour into part of one word.
    keyed("Colour3", "Fog Colour", kKeyFogColour, 12, 0);
    keyed("Float", "Fog Alpha", kKeyFogAlpha, 4, 0x10000000);
    field("Float", "Fog Density", EdMemberOffset(probe, probe.fogDensity), 4, 0);
    field("Float", "Fog Multiplier", EdMemberOffset(probe, probe.fogMultiplier), 4, 0);
    field("Float", "Fog Height", EdMemberOffset(probe, probe.fogHeight), 4, 0);
    field("Float", "Fog Start", EdMemberOffset(probe, probe.fogStart), 4, 0);
    field("Float", "Fog End", EdMemberOffset(probe, probe.fogEnd), 4, 0);
    keyed("Colour3", "Haze Colour", kKeyHazeColour, 12, 0);
    keyed("Float", "Haze Density", kKeyHazeDensity, 4, 0x10000000);
    keyed("Float", "Blur Density", kKeyBlurDensity, 4, 0);
    keyed("Float", "DOF F-Stop", kKeyFStop, 4, 0);
    field("Float", "Range", EdMemberOffset(probe, probe.range), 4, 0);
    keyed("VuVec", "Position", kKeyPosition, 12, 0x8);
}
