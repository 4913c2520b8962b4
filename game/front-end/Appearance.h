#pragma once

// The customiser's appearance record: the objects and textures a character is
// dressed in, its layer choices and the character whose face it wears. The
// character text files fill one as a type's super appearance.

#include <cstdint>

constexpr uint32_t kAppearanceNameBytes = 32; // 31 characters and the terminator

// The object slots.
enum AppearanceObject : int32_t { kAppearanceHatObject = 0, kAppearanceHairObject, kAppearanceHeadObject,
                                  kAppearanceObjectCount };
// The texture slots.
enum AppearanceTexture : int32_t {
    kAppearanceHatTex = 0,
    kAppearanceHairTex,
    kAppearanceHeadTex,
    kAppearanceHeadFrontTex,
    kAppearanceHeadBackTex,
    kAppearanceCapeTex,
    kAppearanceArmsTex,
    kAppearanceHandsTex,
    kAppearanceBodyTex,
    kAppearanceBackTex,
    kAppearancePantsTex,
    kAppearanceLegsTex,
    kAppearanceBeardTex,
    kAppearanceGlassesLeftTex,
    kAppearanceGlassesRightTex,
    kAppearanceSkirtTex,
    kAppearanceTextureCount
};

struct AppearanceRecord {
    char objects[kAppearanceObjectCount][kAppearanceNameBytes];
    char textures[kAppearanceTextureCount][kAppearanceNameBytes];
    int32_t hatLayer;
    int32_t hairLayer;
    int32_t headLayer;
    int16_t faceChar; // -1 none
    uint8_t hasData;  // any slot, layer or face given
};

// The empty record: no names, layers -1, no face, no data.
void Appearance_Init(AppearanceRecord* record);
// Copies a name into a slot when it is shorter than the slot (a longer one is
// ignored); true when it was stored, which marks the record as having data.
bool Appearance_SetObject(AppearanceRecord* record, int32_t slot, const char* name);
bool Appearance_SetTexture(AppearanceRecord* record, int32_t slot, const char* name);
