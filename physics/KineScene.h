#pragma once

#include "physics/BroadPhase.h"
#include "physics/KineAlloc.h"
#include "physics/KineTypes.h"

class Joint;
class Controller;
class EntityPair;
class Agent;
class Character;
struct KineContact;
struct KineContactList;
struct KineSceneBuild;
struct KineRay;
struct SphereRay;
struct ShapeRay;
class CastCollector;
struct PartNode;

enum KineIslandFlags : uint32_t {
    ISLAND_AWAKE = 0x1,
    ISLAND_HALF_STEP = 0x2,
    ISLAND_DIRTY = 0x4,
};

// A set of entities connected by pairs or joints, simulated and put to sleep
// together.
struct KineIsland {
    KineIsland* next = nullptr;
    KineIsland* prev = nullptr;
    Entity* entities = nullptr;
    Joint* joints = nullptr;
    EntityPair* pairs = nullptr;
    uint32_t flags = 0;
    // The lists' last elements and the number of entities: a merge joins the
    // lists where they end and re-points only the smaller island's entities.
    Entity* entityTail = nullptr;
    Joint* jointTail = nullptr;
    EntityPair* pairTail = nullptr;
    int32_t entityCount = 0;
};

// Two entities that must never pair, ordered by address.
struct KineDisabledPair {
    Entity* lower;
    Entity* higher;
};

// The library-wide listener.
class KineCallBacks {
public:
    virtual ~KineCallBacks() = default;
    virtual void OnEntityAdded(Entity* entity) { (void)entity; }
    virtual void OnEntityRemoved(Entity* entity) { (void)entity; }
    virtual void Reserved() {}
    virtual bool AllowPair(Entity* a, Entity* b) { (void)a, (void)b; return true; }
    virtual void OnPairEnd(Entity* a, Entity* b) { (void)a, (void)b; }
    virtual bool AllowContact(Entity* a, Entity* b) { (void)a, (void)b; return true; }
    virtual void OnContacts(EntityPair* pair, KineContactList* contacts) { (void)pair, (void)contacts; }
    virtual void OnCharacterHit(Character* character, Entity* entity, KineContact* contact)
    {
        (void)character, (void)entity, (void)contact;
    }
    virtual void OnPairStepped(EntityPair* pair) { (void)pair; }
};

void KineSetCallBacks(KineCallBacks* listener);
KineCallBacks* KineGetCallBacks();

// One record of the 16 x 16 material grid.
struct KineMaterial {
    char name[16];
    float friction;
    float restitution;
    float unread[2];
    float correction;
    float density;
};

constexpr int32_t KINE_MATERIAL_COUNT = 16;
extern KineMaterial g_KineMaterials[KINE_MATERIAL_COUNT][KINE_MATERIAL_COUNT];
extern int32_t g_KineMaterialCount;
void KineMaterials_Init();
// Start-up values of every record.
void KineMaterials_Clear();

// When set, AddBuild puts its bodies to sleep before adding them (off unless set).
extern bool g_KineStartAsleep;

constexpr int32_t KINE_DISABLED_PAIR_CAPACITY = 128;

// The world of one level: entities, joints, controllers and the broad phase.
struct KineScene : public BpCallBack {
    KINE_POOL_OBJECT

    explicit KineScene(int32_t proxyCapacity);
    ~KineScene() override;

    float GetGravity() const { return gravity; }
    void SetGravity(float g) { gravity = g; }
    void DisableLayerPair(int8_t a, int8_t b);
    uint32_t GetLayerMask(int8_t layer) const;

    bool AddEntity(Entity* e);
    void RemoveEntity(Entity* e);
    void AddJoint(Joint* j, uint8_t relink);
    void RemoveJoint(Joint* j);
    void DisablePairCollision(Entity* a, Entity* b);
    void EnablePairCollision(Entity* a, Entity* b);
    bool IsPairDisabled(Entity* a, Entity* b) const;
    void AddBuild(KineSceneBuild* build);
    void RemoveController(Controller* c);

    void GetBodies(KineList<Entity>& list);
    void GetEntitiesByMotion(KineList<Entity>& list, uint32_t mask);
    void GetJoints(KineList<Joint>& list);
    void CollectParts(const KineVec4& boxMin, const KineVec4& boxMax, PartNode** list,
                      uint32_t flags, uint32_t motionMask);
    void QueryBodiesInBox(const KineVec4& centre, const KineVec4& halfExtent,
                          KineList<Entity>& list, uint32_t motionMask);
    // Every entity type whose proxy overlaps the box and whose motion is in the mask.
    void QueryEntitiesInBox(const KineVec4& centre, const KineVec4& halfExtent,
                            KineList<Entity>& list, uint32_t motionMask);
    // The first BODY whose name matches case-insensitively; null when none does.
    Entity* FindBodyByName(const char* name);

    bool CastRay(const KineRay& ray, CastCollector& collector);
    bool CastSphere(const SphereRay& ray, CastCollector& collector);
    bool CastShape(const ShapeRay& ray, CastCollector& collector);

    void Step(float dt, KineList<Entity>& moved);
    void Settle(int32_t passes, int32_t iterations, float dt);

    void PairBegin(Entity* a, Entity* b) override;
    void PairEnd(Entity* a, Entity* b) override;

    // Island maintenance (used by the step and by controllers).
    KineIsland* MakeIsland();
    KineIsland* MergeIslands(KineIsland* a, KineIsland* b);
    void LinkEntity(KineIsland* island, Entity* e);
    void UpdateIslands();
    void StepIsland(KineIsland* island, float dt, KineList<Entity>& moved);
    int32_t IslandCount() const;

    int32_t entityCount = 0;
    int32_t jointCount = 0;
    uint8_t inStep = 0;
    float gravity = -9.8f;
    KineIsland* islands = nullptr;
    Controller* controllers = nullptr;
    BroadPhase* broadPhase = nullptr;
    uint32_t layerMasks[32];
    struct {
        int32_t count;
        int32_t capacity;
        KineDisabledPair* entries;
    } disabledPairs;
    int32_t solverIterations = 12;

private:
    void FreeIsland(KineIsland* island);
    // Islands a merge keeps: the one being stepped and the split's next one.
    KineIsland* keptIslands[2] = {nullptr, nullptr};
    // Index of {lower, higher} of a and b in the sorted array; key receives the entry.
    int32_t FindDisabled(Entity* a, Entity* b, bool& found, KineDisabledPair& key) const;
    EntityPair* FindPair(KineIsland* island, Entity* a, Entity* b) const;
    void UpdateProxyFromBounds(Entity* e);
    void UpdateAllIslandProxies();
};

// Closest point of triangle abc to p.
void KineClosestPointOnTriangle(const KineVec4& p, const KineVec4& a, const KineVec4& b,
                                const KineVec4& c, KineVec4& out);
