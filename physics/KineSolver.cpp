#include "physics/KineSolver.h"

#include "platform/foundation/system/Pending.h"

KineSolver* KineSolver::instance = nullptr;

void KineSolver::Create()
{
    PENDING("KineSolver::Create");
}

void KineSolver::AddCloth(Cloth* cloth)
{
    for (int32_t i = 0; i < cloths.count; ++i)
        if (cloths.items[i] == cloth)
            return;
    if (cloths.count >= 128) {
        KineGetStats().listRefusals++;
        return;
    }
    cloths.items[cloths.count++] = cloth;
}

void KineSolver::PrepareCloth(float)
{
    PENDING("KineSolver::PrepareCloth");
}

void KineSolver::Iterate()
{
    PENDING("KineSolver::Iterate");
}

void KineSolver::DetachClothRecord(KineClothConstraint*)
{
    PENDING("KineSolver::DetachClothRecord");
}
