#include "physics/Cloth.h"
#include "physics/EntityPair.h"
#include "physics/KineSolver.h"
#include "platform/foundation/system/Pending.h"

void WaterBodyPair::Collide(KineScene*)
{
    PENDING("WaterBodyPair::Collide");
}

void WaterBodyPair::SetupConstraints(KineSolver&)
{
    PENDING("WaterBodyPair::SetupConstraints");
}

ClothBodyPair::ClothBodyPair(Entity* a, Entity* b) : EntityPair(a, b, PAIR_CLOTH_BODY)
{
    contactArray.count = 0;
    contactArray.capacity = 256;
    contactArray.records = contactStorage;
    Entity* c = a->type == ENTITY_CLOTH ? a : b;
    Entity* other = c == a ? b : a;
    cloth = static_cast<Cloth*>(c);
    body = other->type == ENTITY_BODY ? static_cast<RigidBody*>(other) : nullptr;
}

void ClothBodyPair::Collide(KineScene*)
{
    PENDING("ClothBodyPair::Collide");
}

void ClothBodyPair::SetupConstraints(KineSolver&)
{
    PENDING("ClothBodyPair::SetupConstraints");
}

void KineSolver::PrepareClothConstraints(float)
{
    PENDING("KineSolver::PrepareClothConstraints");
}
