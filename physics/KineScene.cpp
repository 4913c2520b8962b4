/*
 * Runs the physics world. Entities get a proxy in the broad phase, whose overlaps arrive as
 * PairBegin and PairEnd; pairs and joints tie entities into islands that are solved one at a time.
 * Islands merge at once when something links them, but split later, when UpdateIslands finds them
 * marked ISLAND_DIRTY. Step runs the controllers, splits islands, steps the awake ones and then
 * refreshes proxies, which can begin pairs for the next step. Characters meet bodies through
 * agents instead of island pairs. The solver, material table and listener are shared by every
 * scene in the process.
 */
#include "physics/KineScene.h"

#include "physics/Agent.h"
#include "physics/Character.h"
#include "physics/Cloth.h"
#include "physics/Controller.h"
#include "physics/Entity.h"
#include "physics/EntityPair.h"
#include "physics/Geom.h"
#include "physics/Joint.h"
#include "physics/KineEngine.h"
#include "physics/KineSceneBuild.h"
#include "physics/KineSolver.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Shared by every scene and null when nobody listens, so each use tests it first.
KineCallBacks* g_listener = nullptr;
bool g_agentTableReady = false;

// Size of the array in which UpdateIslands gathers the entities of one island it splits.
constexpr int32_t kSplitCapacity = 1024;
constexpr int32_t kProxyListCapacity = 2048;
constexpr int32_t kBoxQueryCapacity = 1024;

// Addresses compared as full unsigned numbers (never truncated to 32 bits).
inline bool AddrLess(const Entity* a, const Entity* b)
{
    return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
}

// Puts the two in ascending address order, so (a, b) and (b, a) lead to the same disabled-pair
// key.
inline void Order(Entity*& a, Entity*& b)
{
    if (AddrLess(b, a)) {
        Entity* t = a;
        a = b;
        b = t;
    }
}

// Island lists keep their tails: pushes go to the head, unlinks may take the tail.
template <class T>
void IslandPush(T*& head, T*& tail, T* node)
{
    // When the list was empty the new node is both ends, so the tail is set as well.
    KineListPush(head, node);
    if (!tail)
        tail = node;
}

template <class T>
void IslandUnlink(T*& head, T*& tail, T* node)
{
    // The tail steps back before the unlink, while the node's prev link can still be relied on.
    if (tail == node)
        tail = node->prev;
    KineListUnlink(head, node);
}

// List a followed by list b, joined at a's tail.
template <class T>
void JoinLists(T*& head, T*& tail, T* aHead, T* aTail, T* bHead, T* bTail)
{
    // The four ends come in by value, so head and tail may be fields of one of the lists being
    // joined.
    if (!aHead) {
        head = bHead;
        tail = bTail;
        return;
    }
    head = aHead;
    tail = aTail;
    if (bHead) {
        aTail->next = bHead;
        bHead->prev = aTail;
        tail = bTail;
    }
}

// A cloth counts as awake whatever its state; a rigid body counts while it is not sleeping.
inline bool WakesIsland(const Entity* e)
{
    return (e->type == ENTITY_BODY && !KineIsSleepingBody(e)) || e->type == ENTITY_CLOTH;
}

// The island of a, or of b when a has none.
KineIsland* IslandOf(Entity* a, Entity* b)
{
    if (a && a->island)
        return a->island;
    return b ? b->island : nullptr;
}

void WakeBody(Entity* e)
{
    if (e && e->type == ENTITY_BODY)
        static_cast<RigidBody*>(e)->Wake();
}

struct MaterialDefault {
    const char* name;
    float density;  // 0: keep the start-up value
    float friction; // negative: keep
};

// Row i seeds entry [i][0] of the table. A density of 0 or negative friction leaves the existing
// value: Vehicle sets friction 0.3 but no density.
const MaterialDefault kMaterials[KINE_MATERIAL_COUNT] = {
    {"Plastic", 600, 0.5f}, {"Wood", 600, 0.3f},     {"Ice", 919, 0.1f},
    {"Rag Doll", 1400, 0.5f}, {"Earth", 1600, 0.7f}, {"Stone", 2515, 0.5f},
    {"Marble", 2563, 0.2f}, {"Metal", 7000, 0.4f},   {"Grass", 100, 0.3f},
    {"Feather", 10, 0.3f},  {"Pebble", 0, -1.0f},    {"Brick", 0, -1.0f},
    {"Sandbag", 0, -1.0f},  {"Rubber", 1000, 3.0f},  {"Vehicle", 0, 0.3f},
    {nullptr, 0, -1.0f},
};

}  // namespace

// Indexed by two materials. KineMaterials_Init puts a material's name and density in column 0,
// while friction is filled for every combination.
KineMaterial g_KineMaterials[KINE_MATERIAL_COUNT][KINE_MATERIAL_COUNT];
int32_t g_KineMaterialCount = KINE_MATERIAL_COUNT;
bool g_KineStartAsleep = false;

void KineMaterials_Clear()
{
    for (auto& row : g_KineMaterials)
        for (KineMaterial& m : row) {
            std::memset(m.name, 0, sizeof(m.name));
            KineMaterial_Reset(m);
        }
}

namespace {
// The table holds its start-up values before the first scene.
struct MaterialStartUp {
    MaterialStartUp() { KineMaterials_Clear(); }
} g_materialStartUp;
}  // namespace

void KineMaterials_Init()
{
    for (int i = 0; i < KINE_MATERIAL_COUNT; ++i) {
        KineMaterial& m = g_KineMaterials[i][0];
        const MaterialDefault& d = kMaterials[i];
        if (d.name) {
            std::memset(m.name, 0, sizeof(m.name));
            std::strncpy(m.name, d.name, sizeof(m.name) - 1);
        }
        if (d.density > 0.0f)
            m.density = d.density;
        if (d.friction >= 0.0f)
            m.friction = d.friction;
    }
    // From a copy of the first column: computing in place would change it
    // while the grid is filled and make the grid asymmetric.
    float base[KINE_MATERIAL_COUNT];
    for (int i = 0; i < KINE_MATERIAL_COUNT; ++i)
        base[i] = g_KineMaterials[i][0].friction;
    for (int i = 0; i < KINE_MATERIAL_COUNT; ++i)
        for (int j = 0; j < KINE_MATERIAL_COUNT; ++j) {
            // The geometric mean of the two: Wood 0.3 with Ice 0.1 gives the root of 0.03, about
            // 0.173. A product of 0 or less gives 0 without reaching the square root.
            float p = base[i] * base[j];
            g_KineMaterials[i][j].friction = p > 0.0f ? std::sqrt(p) : 0.0f;
        }
}

// Just the pointer is stored, so the listener must outlive its use; pass null to detach it.
void KineSetCallBacks(KineCallBacks* listener) { g_listener = listener; }

KineCallBacks* KineGetCallBacks() { return g_listener; }

KineScene::KineScene(int32_t proxyCapacity)
{
    // All bits set: layers collide with one another until DisableLayerPair clears a bit.
    for (uint32_t& m : layerMasks)
        m = 0xFFFFFFFFu;
    disabledPairs.count = 0;
    disabledPairs.capacity = KINE_DISABLED_PAIR_CAPACITY;
    // A block of fixed capacity that is not grown later. The destructor frees it with the same
    // size expression, so the two must change together.
    disabledPairs.entries = (KineDisabledPair*)KineAlloc(
        KineClassSize((int32_t)sizeof(KineDisabledPair) * KINE_DISABLED_PAIR_CAPACITY));
    // The agent table is set up once per process, not once per scene.
    if (!g_agentTableReady) {
        KineAgentTable_Init();
        g_agentTableReady = true;
    }
    KineMaterials_Init();
    // The solver is process-wide; the first scene makes it when start-up did not.
    if (!KineSolver::instance)
        KineSolver::Create();
    broadPhase = new TreeSap(proxyCapacity, this);
}

// Frees the broad phase, the disabled-pair table, the islands and their pairs. Entities and joints
// are not deleted here.
KineScene::~KineScene()
{
    delete broadPhase;
    broadPhase = nullptr;
    KineFree(disabledPairs.entries,
             KineClassSize((int32_t)sizeof(KineDisabledPair) * KINE_DISABLED_PAIR_CAPACITY));
    while (islands) {
        KineIsland* island = islands;
        islands = island->next;
        while (island->pairs) {
            // The next link is read before the pair is deleted.
            EntityPair* p = island->pairs;
            island->pairs = p->next;
            delete p;
        }
        KineDeleteRecord(island);
    }
}

void KineScene::DisableLayerPair(int8_t a, int8_t b)
{
    // Clearing both directions keeps the masks symmetric, which lets PairBegin look at one row
    // whichever entity comes first. Masking with 31 keeps the index and the shift in range.
    layerMasks[a & 31] &= ~(1u << (b & 31));
    layerMasks[b & 31] &= ~(1u << (a & 31));
}

uint32_t KineScene::GetLayerMask(int8_t layer) const { return layerMasks[layer & 31]; }

// New islands go to the head of the list, so a walk that has already started does not come across
// them; UpdateIslands depends on this.
KineIsland* KineScene::MakeIsland()
{
    KineIsland* island = KineNewRecord<KineIsland>();
    KineListPush(islands, island);
    return island;
}

void KineScene::FreeIsland(KineIsland* island)
{
    // Frees just the record. Entities, joints and pairs still on its lists must have been taken
    // over by the caller beforehand.
    KineListUnlink(islands, island);
    KineDeleteRecord(island);
}

int32_t KineScene::IslandCount() const
{
    int32_t n = 0;
    for (KineIsland* i = islands; i; i = i->next)
        ++n;
    return n;
}

void KineScene::LinkEntity(KineIsland* island, Entity* e)
{
    // Fixed entities stay out of islands; otherwise one floor would tie everything standing on it
    // into a single island. The entity is not unlinked from a previous island, so callers merge
    // the islands first.
    if (!e || !island || e->island == island || e->IsFixed())
        return;
    e->island = island;
    IslandPush(island->entities, island->entityTail, e);
    island->entityCount++;
    // One entity that asks for half steps puts its whole island on half steps.
    if (e->halfStep)
        island->flags |= ISLAND_HALF_STEP;
    if (!KineIsSleepingBody(e))
        island->flags |= ISLAND_AWAKE;
}

KineIsland* KineScene::MergeIslands(KineIsland* a, KineIsland* b)
{
    // Two missing islands give a new one, the same island twice gives itself, and a single island
    // is returned as it is.
    if (!a && !b)
        return MakeIsland();
    if (a == b)
        return a;
    if (!a)
        return b;
    if (!b)
        return a;
    // The merged island has a's flags and place in the scene's list, and a's
    // lists followed by b's; the record of the larger island is kept, so only
    // the smaller one's entities are re-pointed.
    uint32_t flags = a->flags | (b->flags & ISLAND_HALF_STEP);
    // b's entities are examined instead of copying its awake flag, and the loop ends at the first
    // one that is awake.
    for (Entity* e = b->entities; e && !(flags & ISLAND_AWAKE); e = e->next)
        if (WakesIsland(e))
            flags |= ISLAND_AWAKE;
    // Equal counts keep a; with 3 entities in a and 5 in b, b's record is kept unless a is one of
    // the two kept islands.
    bool keepA = a->entityCount >= b->entityCount || a == keptIslands[0] || a == keptIslands[1];
    KineIsland* kept = keepA ? a : b;
    KineIsland* gone = keepA ? b : a;
    for (Entity* e = gone->entities; e; e = e->next)
        e->island = kept;
    // The order is a's list and then b's whichever record survives, so the choice of record does
    // not change the order of solving.
    JoinLists(kept->entities, kept->entityTail, a->entities, a->entityTail, b->entities,
              b->entityTail);
    JoinLists(kept->pairs, kept->pairTail, a->pairs, a->pairTail, b->pairs, b->pairTail);
    JoinLists(kept->joints, kept->jointTail, a->joints, a->jointTail, b->joints, b->jointTail);
    kept->entityCount = a->entityCount + b->entityCount;
    kept->flags = flags;
    if (keepA) {
        FreeIsland(b);
        return a;
    }
    // b takes a's place in the scene's list.
    KineListUnlink(islands, b);
    // b had to leave the list first: were it still a's neighbour, copying a's links would make b
    // point at itself.
    b->prev = a->prev;
    b->next = a->next;
    if (a->prev)
        a->prev->next = b;
    else
        islands = b;
    if (a->next)
        a->next->prev = b;
    // Freed directly, not through FreeIsland, since a's neighbours already point at b and a is no
    // longer in the list.
    KineDeleteRecord(a);
    return b;
}

bool KineScene::AddEntity(Entity* e)
{
    // Refusing an entity that already has a scene lets AddJoint and AddBuild offer the same body
    // repeatedly without harm.
    if (!e || e->scene)
        return false;
    e->scene = this;
    entityCount++;
    KineVec4 min, max;
    e->GetBounds(min, max);
    min.w = max.w = 1.0f;
    e->proxy = broadPhase->AddProxy(e, min, max);
    if (g_listener)
        g_listener->OnEntityAdded(e);
    // Adding the proxy can begin pairs straight away and so give the entity an island. One that
    // has none by now gets its own, except characters and fixed entities.
    if (e->type == ENTITY_CHARACTER || e->IsFixed() || e->island)
        return true;
    LinkEntity(MakeIsland(), e);
    return true;
}

void KineScene::RemoveEntity(Entity* e)
{
    if (!e || !e->scene)
        return;
    if (KineIsland* island = e->island) {
        Joint* j = island->joints;
        while (j) {
            // Saved first, because the joint may be deleted below.
            Joint* next = j->next;
            // Joints attached to the entity are deleted along with it, so pointers to them held
            // elsewhere are dead after this call.
            if (j->bodyA == e || j->bodyB == e) {
                if (!j->collideConnected)
                    EnablePairCollision(j->bodyA, j->bodyB);
                j->active = 0;
                jointCount--;
                KineIsland* owner = IslandOf(j->bodyA, j->bodyB);
                if (!owner)
                    owner = island;
                owner->flags |= ISLAND_DIRTY;
                IslandUnlink(owner->joints, owner->jointTail, j);
                delete j;
            }
            j = next;
        }
    }
    if (g_listener)
        g_listener->OnEntityRemoved(e);
    if (KineIsland* island = e->island) {
        island->flags |= ISLAND_AWAKE;
        // Wakes whatever was paired with the entity, so that a body resting on it can start to
        // fall. This comes before the proxy goes, because PairEnd deletes pairs from this very
        // list.
        for (EntityPair* p = island->pairs; p; p = p->next) {
            if (p->entityA == e)
                WakeBody(p->entityB);
            else if (p->entityB == e)
                WakeBody(p->entityA);
        }
    }
    broadPhase->RemoveProxy(&e->proxy);
    if (KineIsland* island = e->island) {
        island->flags |= ISLAND_AWAKE;
        // The entity may have been the link between the others, so the island is marked for
        // splitting.
        if (e->type != ENTITY_CHARACTER) {
            island->flags |= ISLAND_DIRTY;
            IslandUnlink(island->entities, island->entityTail, e);
            island->entityCount--;
            e->island = nullptr;
        }
        // The record goes once all three lists are empty; a joint or pair left behind keeps it
        // alive.
        if (!island->entities && !island->joints && !island->pairs)
            FreeIsland(island);
    }
    entityCount--;
    e->scene = nullptr;
    e->island = nullptr;
}

// With relink 0 the joint is new: it is counted, its pair is disabled if need be and its bodies
// are added. With relink 1, as UpdateIslands calls it, the joint is just put back into an island.
void KineScene::AddJoint(Joint* j, uint8_t relink)
{
    if (!j)
        return;
    if (!relink) {
        j->active = 1;
        if (!j->collideConnected)
            DisablePairCollision(j->bodyA, j->bodyB);
        jointCount++;
        // Does nothing for a null body or one already in a scene.
        AddEntity(j->bodyA);
        AddEntity(j->bodyB);
    }
    // Both bodies must share an island to be solved together. If both are fixed, the merge makes a
    // new island that holds the joint and no entities.
    KineIsland* island = MergeIslands(j->bodyA ? j->bodyA->island : nullptr,
                                      j->bodyB ? j->bodyB->island : nullptr);
    IslandPush(island->joints, island->jointTail, j);
    LinkEntity(island, j->bodyA);
    LinkEntity(island, j->bodyB);
}

// Takes the joint out of the scene without deleting it, unlike RemoveEntity, which deletes the
// joints of the entity it removes.
void KineScene::RemoveJoint(Joint* j)
{
    if (!j)
        return;
    if (!j->collideConnected)
        EnablePairCollision(j->bodyA, j->bodyB);
    j->active = 0;
    jointCount--;
    KineIsland* island = IslandOf(j->bodyA, j->bodyB);
    if (!island) {
        // A joint between fixed bodies lives in the island the merge made.
        for (KineIsland* i = islands; i && !island; i = i->next)
            for (Joint* k = i->joints; k; k = k->next)
                if (k == j) {
                    island = i;
                    break;
                }
    }
    if (island) {
        // This joint may have been the sole link between two groups, so the island is checked for
        // a split at the next UpdateIslands.
        island->flags |= ISLAND_DIRTY;
        IslandUnlink(island->joints, island->jointTail, j);
    }
}

// Binary search over entries sorted by lower and then higher address. The result is the index of
// the match or, with found false, the place where key must be inserted to keep the order.
int32_t KineScene::FindDisabled(Entity* a, Entity* b, bool& found, KineDisabledPair& key) const
{
    Order(a, b);
    key = KineDisabledPair{a, b};
    Entity* lower = a;
    Entity* higher = b;
    int32_t lo = 0, hi = disabledPairs.count;
    while (lo < hi) {
        int32_t mid = (lo + hi) / 2;
        const KineDisabledPair& d = disabledPairs.entries[mid];
        if (AddrLess(d.lower, lower) || (d.lower == lower && AddrLess(d.higher, higher)))
            lo = mid + 1;
        else
            hi = mid;
    }
    // lo equals count when the key sorts after every entry, so the bound is tested before the
    // entry is read.
    found = lo < disabledPairs.count && disabledPairs.entries[lo].lower == lower &&
            disabledPairs.entries[lo].higher == higher;
    return lo;
}

bool KineScene::IsPairDisabled(Entity* a, Entity* b) const
{
    bool found;
    KineDisabledPair key;
    FindDisabled(a, b, found, key);
    return found;
}

EntityPair* KineScene::FindPair(KineIsland* island, Entity* a, Entity* b) const
{
    if (!island)
        return nullptr;
    // A linear search that accepts the two entities in either order, since a pair may store them
    // swapped.
    for (EntityPair* p = island->pairs; p; p = p->next)
        if ((p->entityA == a && p->entityB == b) || (p->entityA == b && p->entityB == a))
            return p;
    return nullptr;
}

void KineScene::DisablePairCollision(Entity* a, Entity* b)
{
    bool found;
    KineDisabledPair key;
    int32_t at = FindDisabled(a, b, found, key);
    if (!found) {
        // When the table is full the entry is not stored and the refusal is counted in the stats.
        if (disabledPairs.count >= disabledPairs.capacity) {
            KineGetStats().disabledPairRefusals++;
        } else {
            // Opens a gap at the insertion place: with 5 entries and at = 2, three entries move up
            // by one. The ranges overlap, hence memmove.
            std::memmove(&disabledPairs.entries[at + 1], &disabledPairs.entries[at],
                         sizeof(KineDisabledPair) * (size_t)(disabledPairs.count - at));
            disabledPairs.entries[at] = key;
            disabledPairs.count++;
        }
    }
    // A pair that has already begun is removed here, so the change takes effect without waiting
    // for the boxes to part.
    if (a && b) {
        KineIsland* island = IslandOf(a, b);
        if (EntityPair* p = FindPair(island, a, b)) {
            island->flags |= ISLAND_DIRTY;
            IslandUnlink(island->pairs, island->pairTail, p);
            delete p;
        }
    }
}

void KineScene::EnablePairCollision(Entity* a, Entity* b)
{
    bool found;
    KineDisabledPair key;
    int32_t at = FindDisabled(a, b, found, key);
    if (found) {
        // Closes the gap: with 5 entries and at = 2, the last two move down by one.
        std::memmove(&disabledPairs.entries[at], &disabledPairs.entries[at + 1],
                     sizeof(KineDisabledPair) * (size_t)(disabledPairs.count - at - 1));
        disabledPairs.count--;
    }
    // The boxes may overlap already, in which case no movement would report the pair, so the broad
    // phase is asked to look at the proxy again.
    if (a && a->scene && a->proxy)
        broadPhase->RefreshProxy(a->proxy);
}

void KineScene::PairBegin(Entity* a, Entity* b)
{
    if (!a || !b)
        return;
    if (a->IsFixed() && b->IsFixed())
        return;
    // Two bodies of which neither is dynamic cannot push each other, so they make no pair.
    if (a->type == ENTITY_BODY && b->type == ENTITY_BODY && !KineIsDynamicBody(a) &&
        !KineIsDynamicBody(b))
        return;
    if (!(layerMasks[a->layer] & (1u << b->layer)))
        return;
    // Either entity can refuse the other's layer for itself, on top of the scene's masks.
    if ((a->ignoreLayers & (1u << b->layer)) || (b->ignoreLayers & (1u << a->layer)))
        return;
    if (IsPairDisabled(a, b))
        return;
    // Asked last, so the listener decides just on pairs that passed the earlier filters.
    if (g_listener && !g_listener->AllowPair(a, b))
        return;

    // Characters keep agents in their own list and do not link the other body's island. A
    // character paired with anything but a rigid body gets no agent here.
    if (a->type == ENTITY_CHARACTER || b->type == ENTITY_CHARACTER) {
        Entity* c = a->type == ENTITY_CHARACTER ? a : b;
        Entity* other = c == a ? b : a;
        if (other->type != ENTITY_BODY)
            return;
        Character* ch = static_cast<Character*>(c);
        // The null test matters: without it, a character with no ignored owner would ignore every
        // body that has no owner.
        if (ch->ignoredOwner && ch->ignoredOwner == other->owner)
            return;
        if (!c->geom || !other->geom)
            return;
        // No agent for this combination of geoms means no contact between the two.
        if (Agent* agent = KineCreateAgent(c->geom, other->geom))
            KineListPush(ch->agents, agent);
        return;
    }

    EntityPair* pair = nullptr;
    if (a->type == ENTITY_BODY && b->type == ENTITY_BODY) {
        pair = new BodyPair(a, b);
    } else if (a->type == ENTITY_CLOTH || b->type == ENTITY_CLOTH) {
        pair = new ClothBodyPair(a, b);
    } else if (a->type == ENTITY_WATER || b->type == ENTITY_WATER) {
        // The overlap may name the two in either order, but WaterBodyPair takes the water first;
        // bodies that are not dynamic are left out.
        Entity* water = a->type == ENTITY_WATER ? a : b;
        Entity* body = water == a ? b : a;
        if (!KineIsDynamicBody(body))
            return;
        pair = new WaterBodyPair(water, body);
    } else {
        return;
    }
    // The pair joins two groups that may have been separate so far, so their islands become one
    // before the pair is pushed.
    KineIsland* island = MergeIslands(a->island, b->island);
    IslandPush(island->pairs, island->pairTail, pair);
    LinkEntity(island, pair->entityA);
    LinkEntity(island, pair->entityB);
}

void KineScene::PairEnd(Entity* a, Entity* b)
{
    // Called before the null test and without checking that a pair exists, so the listener can
    // hear the end of an overlap that PairBegin turned down.
    if (g_listener)
        g_listener->OnPairEnd(a, b);
    if (!a || !b)
        return;
    if (a->type == ENTITY_CHARACTER) {
        Character* ca = static_cast<Character*>(a);
        ca->restCounter = 0;
        // Agents are looked up by geom, with the character's own geom first; for two characters
        // both sides are cleared.
        ca->RemoveAgent(a->geom, b->geom);
        if (b->type == ENTITY_CHARACTER)
            static_cast<Character*>(b)->RemoveAgent(b->geom, a->geom);
        return;
    }
    if (b->type == ENTITY_CHARACTER) {
        Character* cb = static_cast<Character*>(b);
        cb->restCounter = 0;
        cb->RemoveAgent(b->geom, a->geom);
        return;
    }
    // Nothing is found if PairBegin refused the overlap or the pair was removed earlier, and the
    // call then ends quietly.
    KineIsland* island = IslandOf(a, b);
    if (EntityPair* p = FindPair(island, a, b)) {
        KineIsland* owner = IslandOf(p->entityA, p->entityB);
        if (!owner)
            owner = island;
        owner->flags |= ISLAND_DIRTY;
        IslandUnlink(owner->pairs, owner->pairTail, p);
        delete p;
    }
}

// Splits dirty islands by taking each apart and rebuilding it from its remaining pairs and joints.
// In a chain A-B-C that lost the link B-C, A and B end up in one island and C in another.
void KineScene::UpdateIslands()
{
    KineIsland* island = islands;
    while (island) {
        KineIsland* next = island->next;
        if (!(island->flags & ISLAND_DIRTY)) {
            island = next;
            continue;
        }
        // The list heads are saved because FreeIsland gives up the record that holds them.
        Joint* joints = island->joints;
        EntityPair* pairs = island->pairs;
        Entity* entities = island->entities;
        FreeIsland(island);
        // Notes the successor this walk will return to, for MergeIslands to consult when it picks
        // a record.
        keptIslands[1] = next;

        static Entity* collected[kSplitCapacity];
        int32_t count = 0;
        // Every island pointer is cleared before any pair is relinked; a stale one would make
        // MergeIslands work on the record just freed.
        while (entities) {
            Entity* e = entities;
            entities = e->next;
            e->next = e->prev = nullptr;
            e->island = nullptr;
            if (count < kSplitCapacity)
                collected[count++] = e;
            else
                KineGetStats().islandEntityRefusals++;
        }
        while (pairs) {
            EntityPair* p = pairs;
            pairs = p->next;
            p->next = p->prev = nullptr;
            // Each surviving pair pulls its two entities together. LinkEntity also works out the
            // awake and half-step flags afresh.
            KineIsland* to = MergeIslands(p->entityA ? p->entityA->island : nullptr,
                                          p->entityB ? p->entityB->island : nullptr);
            IslandPush(to->pairs, to->pairTail, p);
            LinkEntity(to, p->entityA);
            LinkEntity(to, p->entityB);
        }
        while (joints) {
            Joint* j = joints;
            joints = j->next;
            j->next = j->prev = nullptr;
            AddJoint(j, 1);
        }
        // Entities that no pair or joint reached get an island each.
        for (int32_t i = 0; i < count; ++i)
            if (!collected[i]->island)
                LinkEntity(MakeIsland(), collected[i]);
        // Islands made here sit at the head; the walk goes on from the old successor.
        island = next;
    }
    keptIslands[1] = nullptr;
}

namespace {

// At least the number of solver rows the island's joints and contacts add:
// a contact takes three (normal and two friction), a joint at most sixteen.
int32_t IslandRowBound(const KineIsland* island)
{
    // Summed in 64 bits and clamped, so the result cannot overflow. Two joints and four contacts
    // give 2 * 16 + 4 * 3 = 44.
    int64_t rows = 0;
    for (const Joint* j = island->joints; j; j = j->next)
        rows += 16;
    for (const EntityPair* p = island->pairs; p; p = p->next) {
        if (p->kind != PAIR_BODY)
            continue;
        for (const Joint* c = static_cast<const BodyPair*>(p)->contacts; c; c = c->next)
            rows += 3;
    }
    return (int32_t)std::min<int64_t>(rows, INT32_MAX);
}

}  // namespace

// Advances one island by dt: find contacts, integrate velocities, solve, read the impulses back,
// then integrate positions. Positions come last so that they use the solved velocities.
void KineScene::StepIsland(KineIsland* island, float dt, KineList<Entity>& moved)
{
    KineSolver* solver = KineSolver::instance;
    // Cleared here and earned again during the step by a cloth or by a body that is still not
    // sleeping at the end.
    island->flags &= ~ISLAND_AWAKE;
    // Must run before the row bound is taken, since that counts the contacts of body pairs.
    for (EntityPair* p = island->pairs; p; p = p->next)
        p->Collide(this);
    for (Entity* e = island->entities; e; e = e->next) {
        if (e->type == ENTITY_CLOTH) {
            island->flags |= ISLAND_AWAKE;
            if (solver)
                solver->AddCloth(static_cast<Cloth*>(e));
        }
        e->IntegrateVelocity(dt);
    }
    if (solver) {
        for (EntityPair* p = island->pairs; p; p = p->next)
            if (p->kind == PAIR_CLOTH_BODY)
                p->SetupConstraints(*solver);
        solver->rowCount = 0;
        // Every row of the island must fit: past the block's end the first
        // rows would be handed out again, and the constraints written there
        // first (a large island's ground contacts among them) would go
        // unsolved.
        solver->ReserveRows(IslandRowBound(island));
        for (Joint* j = island->joints; j; j = j->next)
            if (j->solve)
                j->AddRows(*solver);
        for (EntityPair* p = island->pairs; p; p = p->next)
            if (p->kind != PAIR_CLOTH_BODY)
                p->SetupConstraints(*solver);
        // A zero time step passes 0 and avoids a division by zero.
        solver->PrepareCloth(dt != 0.0f ? 1.0f / dt : 0.0f);
        for (int32_t i = 0; i < solverIterations; ++i) {
            solver->Iterate();
            solver->IterateCloth();
        }
        for (int32_t i = 0; i < solver->cloths.count; ++i) {
            Cloth* c = solver->cloths.items[i];
            if (c->solverRecord)
                solver->DetachClothRecord(c->solverRecord);
        }
        // The row count is rewound and joints and then pairs are walked in the order used for
        // setup, with the same solve test, so the reading side retraces the rows as they were
        // added.
        solver->rowCount = 0;
        for (Joint* j = island->joints; j; j = j->next)
            if (j->solve)
                j->StoreImpulses(*solver);
        for (EntityPair* p = island->pairs; p; p = p->next)
            p->ReadBack(*solver);
    }
    for (Entity* e = island->entities; e; e = e->next) {
        // Each entity is appended whether or not it moved, and twice in a step when the island
        // takes half steps.
        e->IntegratePosition(dt);
        moved.Append(e);
        if (e->type == ENTITY_BODY && !KineIsSleepingBody(e))
            island->flags |= ISLAND_AWAKE;
    }
    if (g_listener)
        for (EntityPair* p = island->pairs; p; p = p->next)
            g_listener->OnPairStepped(p);
    // The solver is shared, so its cloth list is emptied before the next island is stepped.
    if (solver)
        solver->cloths.count = 0;
    // Pairs are put to sleep once nothing in the island is awake.
    if (!(island->flags & ISLAND_AWAKE))
        for (EntityPair* p = island->pairs; p; p = p->next)
            p->Sleep();
}

void KineScene::UpdateProxyFromBounds(Entity* e)
{
    if (!e->proxy || !e->geom)
        return;
    KineVec4 min, max;
    e->GetBounds(min, max);
    min.w = max.w = 1.0f;
    broadPhase->UpdateProxy(e->proxy, min, max);
}

void KineScene::UpdateAllIslandProxies()
{
    // Gathered first: a proxy update can begin a pair, which merges islands.
    int32_t n = 0;
    // Counted first so that one array of the exact size can hold the entities.
    for (KineIsland* island = islands; island; island = island->next)
        for (Entity* e = island->entities; e; e = e->next)
            ++n;
    if (n == 0)
        return;
    // If the allocation fails, the function returns with the proxies unchanged.
    Entity** all = new (std::nothrow) Entity*[size_t(n)];
    if (!all)
        return;
    int32_t i = 0;
    for (KineIsland* island = islands; island; island = island->next)
        for (Entity* e = island->entities; e; e = e->next)
            all[i++] = e;
    for (i = 0; i < n; ++i)
        UpdateProxyFromBounds(all[i]);
    delete[] all;
}

void KineScene::Step(float dt, KineList<Entity>& moved)
{
    RyProfileStart();
    for (Controller* c = controllers; c; c = c->next)
        c->PreStep(this, dt);
    inStep = 1;
    // Dirty islands are split before the walk, so groups that have come apart are stepped and can
    // fall asleep separately.
    UpdateIslands();
    for (KineIsland* island = islands; island; island = island->next) {
        if (!(island->flags & ISLAND_AWAKE))
            continue;
        keptIslands[0] = island;
        // A dt of 0.02 becomes two complete steps of 0.01, each with its own collision and solver
        // pass.
        if (island->flags & ISLAND_HALF_STEP) {
            StepIsland(island, dt / 2.0f, moved);
            StepIsland(island, dt / 2.0f, moved);
        } else {
            StepIsland(island, dt, moved);
        }
    }
    keptIslands[0] = nullptr;
    // Left until all islands are stepped, because a proxy update can begin or end pairs and so
    // change the island list under the walk above.
    for (int32_t i = 0; i < moved.count; ++i)
        UpdateProxyFromBounds(moved.array[i]);
    // A caller's list too small for every integrated entity must not leave
    // the rest with stale proxies: the broad phase would never see them
    // reach anything (a body falls through the floor). Every island entity
    // is refreshed then; one that did not move keeps its pairs.
    if (moved.count >= moved.capacity || !moved.array)
        UpdateAllIslandProxies();
    RyProfileStop();
    inStep = 0;
}

// Brings a scene to rest: every island, awake or not, is stepped passes times with its own
// iteration count, and its bodies are then put to sleep. The scene's iteration count is restored
// at the end.
void KineScene::Settle(int32_t passes, int32_t iterations, float dt)
{
    UpdateIslands();
    int32_t saved = solverIterations;
    solverIterations = iterations;
    KineLocalList<Entity, kProxyListCapacity> local;
    for (KineIsland* island = islands; island; island = island->next) {
        keptIslands[0] = island;
        for (int32_t i = 0; i < passes; ++i) {
            // The list StepIsland fills is not needed here, so it is emptied before each pass.
            local.count = 0;
            StepIsland(island, dt, local);
        }
        island->flags &= ~ISLAND_AWAKE;
        for (EntityPair* p = island->pairs; p; p = p->next)
            p->Sleep();
    }
    keptIslands[0] = nullptr;
    // Reused to gather the island entities whose proxies are refreshed once the walk is over.
    local.count = 0;
    for (KineIsland* island = islands; island; island = island->next)
        for (Entity* e = island->entities; e; e = e->next) {
            local.Append(e);
            if (e->type == ENTITY_BODY)
                static_cast<RigidBody*>(e)->Sleep();
        }
    for (int32_t i = 0; i < local.count; ++i)
        UpdateProxyFromBounds(local.array[i]);
    // A full list may have left entities out, so all island entities are then refreshed.
    if (local.count >= local.capacity)
        UpdateAllIslandProxies();
    solverIterations = saved;
}

void KineScene::AddBuild(KineSceneBuild* build)
{
    if (!build || !build->file)
        return;
    // Pairs are disabled for all joints before any body is added. Otherwise adding the first
    // joint's bodies could begin a pair between two overlapping bodies that a later joint
    // connects.
    for (uint32_t i = 0; i < build->jointCount; ++i) {
        Joint* j = build->joints[i];
        if (j && !j->collideConnected)
            DisablePairCollision(j->bodyA, j->bodyB);
    }
    for (uint32_t i = 0; i < build->jointCount; ++i)
        if (build->joints[i])
            AddJoint(build->joints[i], 0);
    for (uint32_t i = 0; i < build->entityCount; ++i) {
        Entity* e = build->entities[i];
        if (!e)
            continue;
        // Put to sleep before being added, so that a body not yet brought in by a joint does not
        // mark its new island awake.
        if (g_KineStartAsleep && e->type == ENTITY_BODY)
            static_cast<RigidBody*>(e)->Sleep();
        // Returns false without effect for bodies the joints above have already added.
        AddEntity(e);
    }
    for (uint32_t i = 0; i < build->controllerCount; ++i) {
        Controller* c = build->controllers[i];
        // Type 2 controllers, the rag dolls, are not attached here.
        if (!c || c->GetType() == 2)
            continue;
        KineListPush(controllers, c);
        c->AddToScene(this);
    }
}

// The controller leaves the list and is told so, but it is not deleted.
void KineScene::RemoveController(Controller* c)
{
    if (!c)
        return;
    KineListUnlink(controllers, c);
    c->RemoveFromScene(this);
}

void KineScene::GetBodies(KineList<Entity>& list)
{
    KineLocalList<KineProxy, kProxyListCapacity> all;
    // Goes through the proxies instead of the islands, because fixed bodies belong to no island.
    broadPhase->CollectAllProxies(all);
    for (int32_t i = 0; i < all.count; ++i)
        if (all.array[i]->user && all.array[i]->user->type == ENTITY_BODY)
            list.Append(all.array[i]->user);
}

void KineScene::GetEntitiesByMotion(KineList<Entity>& list, uint32_t mask)
{
    KineLocalList<KineProxy, kProxyListCapacity> all;
    broadPhase->CollectAllProxies(all);
    // Tests the motion bits alone, so characters, cloth and water can be returned too.
    for (int32_t i = 0; i < all.count; ++i)
        if (all.array[i]->user && (all.array[i]->user->motion & mask))
            list.Append(all.array[i]->user);
}

void KineScene::GetJoints(KineList<Joint>& list)
{
    for (KineIsland* island = islands; island; island = island->next)
        for (Joint* j = island->joints; j; j = j->next) {
            // Stops quietly when the caller's list is full, so a full list may be incomplete.
            if (list.count >= list.capacity)
                return;
            list.Append(j);
        }
}

void KineScene::CollectParts(const KineVec4& boxMin, const KineVec4& boxMax, PartNode** list,
                             uint32_t flags, uint32_t motionMask)
{
    KineVec4 centre, half;
    // Turns the min and max corners into the centre and half extents the broad phase query takes.
    for (int k = 0; k < 3; ++k) {
        centre[k] = (boxMin[k] + boxMax[k]) * 0.5f;
        half[k] = (boxMax[k] - boxMin[k]) * 0.5f;
    }
    centre.w = half.w = 1.0f;
    KineLocalList<KineProxy, kBoxQueryCapacity> found;
    broadPhase->QueryBox(centre, half, found);
    for (int32_t i = 0; i < found.count; ++i) {
        Entity* e = found.array[i]->user;
        // Entities without a geom have no parts to offer.
        if (!e || !(e->motion & motionMask) || !e->geom)
            continue;
        const KineMatrix& m = e->matrix;
        KineVec4 c, h;
        // The query box is carried into the entity's own space, where its parts are tested.
        RyVecMtxInvMul(c.Data(), centre.Data(), m.Data());
        // Half extents of the box that encloses the rotated query box. For a unit cube turned 45
        // degrees about y, x grows to 0.707 + 0.707 = 1.414, so parts slightly outside the
        // original box can be collected.
        for (int k = 0; k < 3; ++k)
            h[k] = std::fabs(m.row[k].x) * half.x + std::fabs(m.row[k].y) * half.y +
                   std::fabs(m.row[k].z) * half.z;
        KineVec4 lmin, lmax;
        for (int k = 0; k < 3; ++k) {
            lmin[k] = c[k] - h[k];
            lmax[k] = c[k] + h[k];
        }
        lmin.w = lmax.w = 1.0f;
        e->geom->CollectParts(m, lmin, lmax, list, flags);
    }
}

void KineScene::QueryBodiesInBox(const KineVec4& centre, const KineVec4& halfExtent,
                                 KineList<Entity>& list, uint32_t motionMask)
{
    KineVec4 c = centre, h = halfExtent;
    c.w = h.w = 1.0f;
    KineLocalList<KineProxy, kBoxQueryCapacity> found;
    broadPhase->QueryBox(c, h, found);
    for (int32_t i = 0; i < found.count; ++i) {
        Entity* e = found.array[i]->user;
        // Like QueryEntitiesInBox, but limited to rigid bodies; characters, cloth and water are
        // left out.
        if (e && e->type == ENTITY_BODY && ((e->TypeWord() >> 13) & 3 & motionMask))
            list.Append(e);
    }
}
