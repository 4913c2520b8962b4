/*
 * Supplies the default behaviour of a geometry: plain setters for the shared fields, and neutral
 * answers for queries a kind does not override, such as a refused scale or a closest-point result
 * of 1.0e9 with the output point untouched. The swept bounds start from the virtual world bounds,
 * so a kind that overrides those gets matching swept bounds.
 */
#include "physics/Geom.h"


Geom::Geom(uint8_t k) : kind(k) {}

Geom::~Geom() {}

void Geom::CopyBase(const Geom& g)
{
    flags = g.flags;
    material = g.material;
    surfaceTag = g.surfaceTag;
    groupBits = g.groupBits;
    queryMask = g.queryMask;
    userWord = g.userWord;
    owner = g.owner;
}

bool Geom::SetScale(const KineVec4&) { return false; }

bool Geom::GetScale(KineVec4&) { return false; }

void Geom::SetOwner(Entity* body) { owner = body; }

void Geom::DebugDraw(const KineMatrix&) {}

void Geom::AddFlags(uint8_t bits) { SetFlags((uint8_t)(flags | bits)); }

void Geom::SetFlags(uint8_t value) { flags = value; }

void Geom::ClearFlags(uint8_t bits) { flags = (uint8_t)(flags & ~bits); }

void Geom::SetMaterial(int8_t value) { material = value; }

void Geom::SetSurfaceTag(uint8_t value) { surfaceTag = value; }

void Geom::SetGroupBits(uint16_t value) { groupBits = value; }

void Geom::SetQueryMask(uint16_t value) { queryMask = value; }

float Geom::ClosestPoint(const KineMatrix&, const KineVec4&, KineVec4&, float) { return 1.0e9f; }

void Geom::ResolveParts(KineList<void>&, KineList<void>&) {}

float Geom::GetVolume() { return 1.0f; }

void Geom::GetMassProperties(float, MassProperties&) {}

void Geom::GetSweptBounds(const KineMatrix& pose, KineVec4& min, KineVec4& max,
                          const KineVec4& displacement, const KineVec4& margin)
{
    GetWorldBounds(pose, min, max);
    float m = margin.x;
    for (int i = 0; i < 3; ++i) {
        float d = displacement[i];
        // Only the side the motion heads for is stretched: with d = -2 and m = 0.1, min drops by
        // 2.1 and max rises by 0.1.
        min[i] -= (d < 0.0f ? -d : 0.0f) + m;
        max[i] += (d > 0.0f ? d : 0.0f) + m;
    }
}

