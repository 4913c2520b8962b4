#include "physics/Character.h"

#include "physics/Agent.h"
#include "physics/BroadPhase.h"
#include "physics/Geom.h"
#include "physics/KineScene.h"
#include "platform/foundation/system/Pending.h"

Character::Character() : Entity(ENTITY_CHARACTER)
{
    motion = MOTION_DYNAMIC;
}

Character::~Character()
{
    while (agents) {
        Agent* a = agents;
        KineListUnlink(agents, a);
        delete a;
    }
}

void Character::SetPosition(const KineVec4& position)
{
    KineMatrix m = matrix;
    m.row[3] = position;
    m.row[3].w = 1.0f;
    SetMatrix(m);
}

void Character::SetMatrix(const KineMatrix& m)
{
    matrix = m;
    supportHeight = m.row[3].y;
    RefreshProxy();
    ground = nullptr;
}

const char* Character::Describe() { return ""; }

bool Character::Move(float, KineContactList*)
{
    PENDING("Character::Move");
    return false;
}

void Character::RemoveAgent(Geom* a, Geom* b)
{
    for (Agent* agent = agents; agent; agent = agent->next) {
        if (agent->geomA == a && agent->geomB == b) {
            KineListUnlink(agents, agent);
            delete agent;
            return;
        }
    }
}

void Character::UpdateSweptBounds(float dt)
{
    if (!geom)
        return;
    KineVec4 displacement = KineVec(dt * velocity.x, dt * velocity.y, dt * velocity.z, 0.0f);
    KineVec4 min, max;
    geom->GetSweptBounds(matrix, min, max, displacement, KineVec(0.005f, 0.005f, 0.005f));
    min.w = max.w = 1.0f;
    if (scene && scene->broadPhase && proxy)
        scene->broadPhase->UpdateProxy(proxy, min, max);
}
