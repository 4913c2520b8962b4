#pragma once

// The GUI's particle draw object as the file reader makes and copies it; its
// emitter and drawing belong to the particle effects.

#include "gameapi/gui/GUIDrawObject.h"

#include <cstdint>

class GUIParticle : public GUIDrawObject {
public:
    GUIParticle();
    GUIParticle(const GUIParticle& other);
    ~GUIParticle() override;

    int16_t emitter = -1; // no emitter yet
    bool drawn = false;   // drawn this frame; the GUI's draw clears it
};
