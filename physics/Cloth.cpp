#include "physics/Cloth.h"

Cloth::Cloth() : Entity(ENTITY_CLOTH)
{
    motion = MOTION_DYNAMIC;
}

Cloth::~Cloth()
{
    while (links) {
        ClothLink* l = links;
        links = l->next;
        KineDeleteRecord(l);
    }
    while (particles) {
        ClothParticle* p = particles;
        particles = p->next;
        KineDeleteRecord(p);
    }
}
