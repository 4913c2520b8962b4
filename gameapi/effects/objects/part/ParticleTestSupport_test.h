#pragma once

// A fresh particle system for one test, and the process's particle globals
// given back afterwards (the library's tests share one process).

#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "ry2api/rycore/ryframeworkwords.h"

class ParticleSystemScope {
public:
    ParticleSystemScope()
    {
        savedRate_ = particleFrame.rateCap;
        savedStep_ = RyGetParticleTimeStep();
        RySetParticleTimeStep(0.0f);
        Particles_Init(nullptr, false);
    }
    ~ParticleSystemScope()
    {
        Particles_FlushAllEmitters();
        particleModule.types.clear();
        particleModule.emitters = nullptr;
        particleModule.emitterCount = 0;
        particleFrame.emitters = nullptr;
        particleFrame.rateCap = savedRate_;
        particleFrame.cameraCount = 0;
        particleSystem.drawBlocks = nullptr;
        particleSystem.shaders[0] = nullptr;
        particleSystem.ready = 0;
        RySetParticleTimeStep(savedStep_);
    }
    ParticleSystemScope(const ParticleSystemScope&) = delete;
    ParticleSystemScope& operator=(const ParticleSystemScope&) = delete;

private:
    float savedRate_ = 0.0f;
    float savedStep_ = 0.0f;
};
