#pragma once

// The "Fog" editor class: distance fog, haze, blur and depth-of-field
// settings packed into the bytes of a fog record.

#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdRef.h"

#include <cstdint>

struct FogRecord {
    float fogStart;
    float fogEnd;
    uint32_t fogColour;   // red bits 0-7, green 8-15, blue 16-23, fog alpha 24-31
    int32_t blurDensity;  // x 128
    uint32_t hazeColour;  // red, green, blue as above, haze density bits 24-31
    uint8_t dofFStop;     // x 10
    float range;
    float position[3];
    float fogDensity;
    char ledFile;
    char platform;
    float fogHeight;
    float fogMultiplier;
};

// The one helper of the class; it creates no objects.
class FogHelper : public EdClassInterface {
public:
    ~FogHelper() override = default;
    // Makes sure the RTL block of the request's scene exists and makes it the
    // current block (null without one); always returns null.
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void*, uint32_t, uint32_t, EdCreationContext*) override {}
    void UnloadScene(int32_t) {}
};
FogHelper* FogHelper_Get();

class EdRefFog : public EdRef {
public:
    EdRefFog(EdClassRegistry* registry, const char* typeName, const char* name, uint32_t key, int32_t size,
             uint32_t flags);
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};
