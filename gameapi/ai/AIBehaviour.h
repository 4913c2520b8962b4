#pragma once

// Steering behaviours of brains: made by kind, listed by the level's AI
// manager and stepped by it once a frame.

#include "gameapi/framework/CSList.h"

#include <cstdint>

class AIManager;
class Brain;
class ConvexNode;

enum AIBehaviourKind : uint32_t {
    kBehaviourNone = 1,
    kBehaviourPathToTarget = 2,
    kBehaviourDirectToTarget = 3,
    kBehaviourWander = 4,
    kBehaviourCircleTarget = 5,
    kBehaviourRetreat = 6,
};

class AIBehaviour : public CSListLink<AIBehaviour> {
public:
    AIBehaviour() = default;
    AIBehaviour(const AIBehaviour&) = delete;
    AIBehaviour& operator=(const AIBehaviour&) = delete;
    virtual ~AIBehaviour() = default;
    // This frame's steering of the brain; the base leaves it standing (0).
    virtual int32_t Steer(Brain* brain);
    // The frame's tick.
    virtual void Update(const float* frameTime);
    void Tick(const float* frameTime) { Update(frameTime); }
    virtual const char* GetName() const = 0;

    uint32_t kind = 0;
    uint32_t spare = 0;
    AIManager* manager = nullptr;
};

class PathToTarget : public AIBehaviour {
public:
    // Counts the timer down while it is above 0.
    void Update(const float* frameTime) override;
    const char* GetName() const override { return "Path To Target"; }
    uint32_t word = 0;
    uint8_t bytes[5] = {};
    float timer = 0.0f;
    float factor = 1.0f;
    float vector[4] = {0, 0, 0, 1};
};

class DirectToTarget : public AIBehaviour {
public:
    // Straight at the move target; 1 on arrival.
    int32_t Steer(Brain* brain) override;
    const char* GetName() const override { return "Direct To Target"; }
};

class Wander : public AIBehaviour {
public:
    Wander();
    const char* GetName() const override { return "Wander"; }
    float heading[4] = {0, 0, 1, 1};
    float distance = 5.0f;
    float vector[4] = {0, 0, 0, 1};
    uint32_t words[2] = {};
    int32_t index = -1;
    uint8_t bytes[5] = {};
    uint32_t more[6] = {};
    uint64_t created = 0;
    uint32_t last = 0;
};

class CircleTarget : public AIBehaviour {
public:
    const char* GetName() const override { return "Circle Target"; }
    float factor = 1.0f;
    uint32_t bits = 2;
};

class Retreat : public AIBehaviour {
public:
    // Away from the move target while it is within the arrival radius.
    int32_t Steer(Brain* brain) override;
    const char* GetName() const override { return "Retreat"; }
    ConvexNode* fledFrom = nullptr;
};

// A behaviour of kind 2 to 6, null for any other kind.
AIBehaviour* AIBehaviour_Create(int32_t kind);
// The flee step: through the best exit of the current node when the flee
// point leaves it.
void Retreat_Flee(Retreat* behaviour, Brain* brain, const float* flee);
