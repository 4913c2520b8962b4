/*
 * Keeps one particle emitter in step with a GUI object. Render marks the object drawn and lists it
 * before the base walk; Draw then moves the emitter to the world matrix, or tries to make one when
 * there is none. The emitter index ties these together: -1 means none, and a release takes its
 * address so that it goes back to -1.
 */
#include "gameapi/gui/GUIParticle.h"

#include "gameapi/effects/objects/part/ParticleBlocks.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/TreeParser.h"

#include <algorithm>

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
    // The GUI thing's list holds plain pointers, so the object has to leave it before it dies.
    if (GameGUIThing* gui = GameGUIThing::Instance())
        gui->RemoveParticle(this);
    Particles_ReleaseEmitter(&emitter);
}

void GUIParticle::CopyFrom(const ISerialise& source)
{
    GUIDrawObject::CopyFrom(source);
    // A source of another type gives only its base part. The emitter index is left out, since two
    // objects holding one index would both release it.
    if (const auto* other = dynamic_cast<const GUIParticle*>(&source))
        particleType = other->particleType;
}

void GUIParticle::RegisterProperties(ISerialiser* s)
{
    GUIDrawObject::RegisterProperties(s);
    s->BeginGroup("Basic", 0);
    s->BeginGroup("Effect", 1);
    const int32_t before = particleType;
    s->Int("Type", &particleType);
    if (particleType != before && emitter != -1)
        Particles_ReleaseEmitter(&emitter);
}

bool GUIParticle::Registered() const
{
    const GameGUIThing* gui = GameGUIThing::Instance();
    return gui && std::find(gui->particles.begin(), gui->particles.end(), this) != gui->particles.end();
}

bool GUIParticle::Shown() const
{
    return IsVisible();
}

void GUIParticle::Render(const float* parentMatrix, uint32_t parentColour)
{
    drawn = true;
    // The check on the list keeps an object walked twice from being listed twice.
    if (Shown() && !Registered())
        if (GameGUIThing* gui = GameGUIThing::Instance())
            gui->AddParticle(this);
    GUIDrawObject::Render(parentMatrix, parentColour);
}

void GUIParticle::Draw(const float* world, uint32_t&)
{
    // An index that no longer finds an emitter falls through to the creation below.
    if (ParticleEmitter* e = emitter != -1 ? Particles_EmitterAt(emitter) : nullptr) {
        Particles_SetEmitterMatrix(emitter, world);
        // Following the object, not drifting from where it was made.
        e->velocity[0] = e->velocity[1] = e->velocity[2] = 0.0f;
        e->startTime = 0.0f;
        Particles_SetEmitterPos(emitter, world[12], world[13], world[14]);
        Particles_RenderLayer(0, kGUIParticleLayer);
        return;
    }
    // Only the horizontal scale counts: 10 / 5 asks for a copy at twice the size, 5 / 5 for the
    // type's own.
    if (particleType == 0)
        return;
    // A type that cannot be scaled makes no emitter; the next draw retries.
    const int32_t scaled = Particles_GetScaledType(particleType, scale[0] / kGUIParticleScaleUnit);
    if (scaled > 0)
        Particles_CreateEmitter(&emitter, scaled, position[0], position[1], position[2]);
}
