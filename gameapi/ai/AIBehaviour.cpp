#include "gameapi/ai/AIBehaviour.h"

int32_t AIBehaviour::Steer(Brain*)
{
    return 0;
}

void AIBehaviour::Update(const float*) {}

void PathToTarget::Update(const float* frameTime)
{
    if (frameTime && timer > 0.0f)
        timer -= *frameTime;
}

AIBehaviour* AIBehaviour_Create(int32_t kind)
{
    switch (kind) {
    case 2:
        return new PathToTarget;
    case 3:
        return new DirectToTarget;
    case 4:
        return new Wander;
    case 5:
        return new CircleTarget;
    case 6:
        return new Retreat;
    default:
        return nullptr;
    }
}
