#include "gameapi/gui/GUIParticle.h"

GUIParticle::GUIParticle() : GUIDrawObject("Particle")
{
    GUIString_Assign(&name, "Particle", 8);
}

// A copy starts without an emitter of its own.
GUIParticle::GUIParticle(const GUIParticle& other) : GUIDrawObject(CopyShell{}, "Particle")
{
    CopyFrom(other);
}
