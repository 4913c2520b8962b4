#pragma once

// The movie draw object as the file reader makes and copies it; its players
// and drawing live with the movie layer.

#include "gameapi/gui/GUI3DObjects.h"
#include "gameapi/gui/GUIPanel.h"

#include <cstdint>

class GUIFmv : public GUIDrawQuad, public GUIAnimatedModel {
public:
    GUIFmv();
    GUIFmv(const GUIFmv& other);
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    float* PropertyTarget(int32_t property) override;

    float volume = 1.0f;
    float fmvScale[2] = {1.0f, 1.0f};
    uint8_t loop = 0;
    GUIFixedStringN<256> filename;
    int32_t fmvPlayer = 0; // 0 or 1
};
