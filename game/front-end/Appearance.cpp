/*
 * Resets an appearance record and fills its name slots, refusing a null record, a slot out of
 * range or a name that does not fit.
 */
#include "game/front-end/Appearance.h"

#include <cstring>

void Appearance_Init(AppearanceRecord* record)
{
    if (!record)
        return;
    std::memset(record, 0, sizeof *record);
    record->hatLayer = -1;
    record->hairLayer = -1;
    record->headLayer = -1;
    record->faceChar = -1;
}

namespace {

bool SetName(AppearanceRecord* record, char* slot, const char* name)
{
    // A null name is given the full slot size, so the length check rejects it too. 31 characters
    // fit with their terminator; 32 do not.
    const size_t n = name ? std::strlen(name) : kAppearanceNameBytes;
    if (n >= kAppearanceNameBytes)
        return false;
    std::memcpy(slot, name, n + 1);
    record->hasData = 1;
    return true;
}

} // namespace

bool Appearance_SetObject(AppearanceRecord* record, int32_t slot, const char* name)
{
    if (!record || slot < 0 || slot >= kAppearanceObjectCount)
        return false;
    return SetName(record, record->objects[slot], name);
}

bool Appearance_SetTexture(AppearanceRecord* record, int32_t slot, const char* name)
{
    if (!record || slot < 0 || slot >= kAppearanceTextureCount)
        return false;
    return SetName(record, record->textures[slot], name);
}
