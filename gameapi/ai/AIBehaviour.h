#pragma once

// Steering behaviours of brains: made by kind, listed by the level's AI
// manager and stepped by it once a frame.

#include "gameapi/framework/CSList.h"

#include <cstdint>

class Brain;

class AIBehaviour : public CSListLink<AIBehaviour> {
public:
    AIBehaviour() = default;
    AIBehaviour(const AIBehaviour&) = delete;
    AIBehaviour& operator=(const AIBehaviour&) = delete;
    virtual ~AIBehaviour() = default;
    // This frame's steering of the brain; the base leaves it standing (0).
    virtual int32_t Steer(Brain* brain);
    virtual void Update(const float* frameTime);
    virtual const char* GetName() const = 0;
};

class PathToTarget : public AIBehaviour {
public:
    // Counts the timer down while it is above 0.
    void Update(const float* frameTime) override;
    const char* GetName() const override { return "Path To Target"; }
    float timer = 0.0f;
};

class DirectToTarget : public AIBehaviour {
public:
    const char* GetName() const override { return "Direct To Target"; }
};

class Wander : public AIBehaviour {
public:
    const char* GetName() const override { return "Wander"; }
};

class CircleTarget : public AIBehaviour {
public:
    const char* GetName() const override { return "Circle Target"; }
};

class Retreat : public AIBehaviour {
public:
    const char* GetName() const override { return "Retreat"; }
};

// A behaviour of kind 2 to 6, null for any other kind.
AIBehaviour* AIBehaviour_Create(int32_t kind);
