#pragma once

// The GUI's particle draw object: an emitter of one particle type that
// follows the object's world transform and is drawn in the screen particle
// layer. The GUI thing keeps the objects drawn recently in its particle list
// and lets go of the emitters of those no longer drawn.

#include "gameapi/gui/GUIDrawObject.h"

#include <cstdint>

class GUIParticle : public GUIDrawObject {
public:
    GUIParticle();
    GUIParticle(const GUIParticle& other);
    ~GUIParticle() override;
    void CopyFrom(const ISerialise& other) override;
    // "Type" under "Effect"; a read that changes the type releases the
    // emitter, so the next draw makes one of the new type.
    void RegisterProperties(ISerialiser* serialiser) override;
    // The walk: marks the object drawn and, while it shows, lists it with the
    // GUI thing; a hidden object is walked but never listed.
    void Render(const float* parentMatrix, uint32_t parentColour) override;
    // Moves the emitter to the world matrix and draws the screen layer, or
    // makes the emitter for the next frame.
    void Draw(const float* worldMatrix, uint32_t& colour) override;

    // In the GUI thing's particle list.
    bool Registered() const;
    // Whether the object counts as shown (its effective opacity non-zero).
    bool Shown() const;

    int16_t emitter = -1;       // no emitter yet
    bool drawn = false;         // drawn this frame; the GUI's sweep clears it
    int32_t particleType = 0;   // the "Type" property; 0 none
};

// The screen particle layer the objects draw.
constexpr int32_t kGUIParticleLayer = 5;
// Divides the object's horizontal scale into the scale of the type's copy.
constexpr float kGUIParticleScaleUnit = 5.0f;
