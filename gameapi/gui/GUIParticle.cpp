#include "gameapi/gui/GUIParticle.h"

#include "gameapi/gui/GUIThing.h"

GUIParticle::GUIParticle() : GUIDrawObject("Particle")
{
    GUIString_Assign(&name, "Particle", 8);
}

// A copy starts without an emitter of its own.
GUIParticle::GUIParticle(const GUIParticle& other) : GUIDrawObject(CopyShell{}, "Particle")
{
    CopyFrom(other);
}

GUIParticle::~GUIParticle()
{
    if (GameGUIThing* gui = GameGUIThing::Instance())
        gui->RemoveParticle(this);
}
