#pragma once

#include "physics/KineAlloc.h"
#include "physics/KineTypes.h"

// Collision agents: one object per pair of geometries that tests the pair
// and keeps what it learnt for the next step.

struct KineContact {
    KineVec4 normal;
    KineVec4 pointA;
    KineVec4 pointB;
    uint8_t materialA, materialB;
    uint8_t surfaceTagA, surfaceTagB;
    uint32_t groupBitsA, groupBitsB;
    Geom* geomA;
    Geom* geomB;
    int32_t partA, partB;
    int16_t simplex[6];
    float depth;
    uint32_t contactId;
    uint16_t meshVertices[3];
};

struct KineContactList {
    int32_t count;
    int32_t capacity;
    KineContact* contacts;
};

class Agent : public ListNode<Agent> {
public:
    Agent(Geom* a, Geom* b) : geomA(a), geomB(b) {}
    virtual ~Agent() = default;
    virtual void Reserved() {}
    virtual void Reset() {}
    virtual bool Overlap(const KineMatrix& poseA, const KineMatrix& poseB) = 0;
    virtual void Collide(const KineMatrix& poseA, const KineMatrix& poseB,
                         KineContactList& contacts) = 0;
    virtual bool FindContact(const KineMatrix& poseA, const KineMatrix& poseB,
                             KineContactList& contacts, const KineVec4& tolerance) = 0;
    virtual bool LinearCast(const KineMatrix& poseA, const KineMatrix& poseB,
                            const KineVec4& motionA, const KineVec4& motionB, KineContact& out,
                            KineVec4& fraction) = 0;

    Geom* geomA;
    Geom* geomB;
    uint8_t flag = 0;
};

typedef Agent* (*KineAgentCreator)(Geom* a, Geom* b);

// Creator functions indexed by kind of A x 15 + kind of B.
extern KineAgentCreator KineAgentTable[15 * 15];
// Fills the table once per process.
void KineAgentTable_Init();
// Sets every entry of the table (also after a test replaced entries).
void KineAgentTable_Fill();
// The table's agent for the two geometries, or null.
Agent* KineCreateAgent(Geom* a, Geom* b);
// Reduces a pair's contact list.
void KineReduceContacts(KineContactList& contacts);

constexpr int32_t KINE_PAIR_CONTACT_CAPACITY = 512;

// Two unit vectors perpendicular to a unit normal (fourth floats 1.0).
void KinePlaneSpace(const KineVec4& normal, KineVec4& t1, KineVec4& t2);

struct KineMaterial;
// The start-up values of one material-pair entry.
void KineMaterial_Reset(KineMaterial& entry);

// The next free record of a contact list, counted in; null (and counted as a
// refusal) when the list is full. Every producer appends through it.
KineContact* KineContactAdd(KineContactList& list);
