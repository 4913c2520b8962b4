#pragma once

#include "physics/KineAlloc.h"
#include "physics/KineTypes.h"

class BpCastCallBack;

// Told when two proxies' boxes begin or stop overlapping.
class BpCallBack {
public:
    virtual void PairBegin(Entity* a, Entity* b) = 0;
    virtual void PairEnd(Entity* a, Entity* b) = 0;

protected:
    virtual ~BpCallBack() = default;
};

// A broad-phase handle; every implementation's proxy starts with its user.
struct KineProxy {
    Entity* user;
};

// One box per entity; reports overlaps and answers casts and box queries.
class BroadPhase {
public:
    explicit BroadPhase(BpCallBack* cb) : callback(cb) {}
    virtual ~BroadPhase() = default;

    virtual KineProxy* AddProxy(Entity* user, const KineVec4& min, const KineVec4& max) = 0;
    virtual void RemoveProxy(KineProxy** handle) = 0;
    virtual void UpdateProxy(KineProxy* handle, const KineVec4& min, const KineVec4& max) = 0;
    virtual void GetProxyBounds(KineProxy* handle, KineVec4& min, KineVec4& max) = 0;
    virtual void Reserved() {}
    virtual bool CastRay(const KineVec4& origin, const KineVec4& displacement,
                         BpCastCallBack& callback) = 0;
    virtual bool CastBox(const KineVec4& origin, const KineVec4& displacement,
                         const KineVec4& halfExtent, BpCastCallBack& callback) = 0;
    virtual void QueryBox(const KineVec4& centre, const KineVec4& halfExtent,
                          KineList<KineProxy>& out) = 0;
    virtual void RefreshProxy(KineProxy* handle) = 0;
    virtual void CollectAllProxies(KineList<KineProxy>& out) = 0;
    virtual void DebugDraw() = 0;

    BpCallBack* callback;
};

// Entry fraction of the segment origin + t * displacement into the box, by
// slabs; the largest float when it misses.
float KineSegmentEntry(const KineVec4& origin, const KineVec4& displacement, const KineVec4& min,
                       const KineVec4& max);

struct SapEndpoint {
    struct SapProxy* proxy;
    float value;
    int16_t kind;  // 0 minimum, 1 maximum
    uint16_t stab;
};

struct SapProxy : KineProxy {
    KINE_POOL_OBJECT
    int32_t index[6];  // x min, x max, y min, y max, z min, z max; -1 when out
    uint16_t counter;
    // The values of its endpoints, per axis, read without going through the axes.
    float lo[3];
    float hi[3];
};

struct SapAxis {
    int32_t count;
    int32_t capacity;
    SapEndpoint* endpoints;
};

// Sorted endpoints on three axes with stab counts.
class SweepAndPrune : public BroadPhase {
public:
    KINE_POOL_OBJECT

    SweepAndPrune(int32_t capacity, BpCallBack* cb);
    ~SweepAndPrune() override;

    KineProxy* AddProxy(Entity* user, const KineVec4& min, const KineVec4& max) override;
    void RemoveProxy(KineProxy** handle) override;
    void UpdateProxy(KineProxy* handle, const KineVec4& min, const KineVec4& max) override;
    void GetProxyBounds(KineProxy* handle, KineVec4& min, KineVec4& max) override;
    bool CastRay(const KineVec4& origin, const KineVec4& displacement,
                 BpCastCallBack& callback) override;
    bool CastBox(const KineVec4& origin, const KineVec4& displacement, const KineVec4& halfExtent,
                 BpCastCallBack& callback) override;
    void QueryBox(const KineVec4& centre, const KineVec4& halfExtent,
                  KineList<KineProxy>& out) override;
    void RefreshProxy(KineProxy* handle) override;
    void CollectAllProxies(KineList<KineProxy>& out) override;
    void DebugDraw() override;

    // Inserts or removes an allocated proxy (used by TreeSap).
    bool Insert(SapProxy* p, const KineVec4& min, const KineVec4& max);
    void Remove(SapProxy* p);
    void Move(SapProxy* p, const KineVec4& min, const KineVec4& max);
    int32_t ProxyCount() const { return proxyCount; }
    const SapAxis& Axis(int a) const { return axes[a]; }
    // Checks the endpoint order, indices and stab counts (for tests).
    bool Validate() const;

    int32_t proxyCount = 0;
    int32_t proxyCapacity;
    SapAxis axes[3];
    KineList<SapProxy> proxies;

private:
    template <class Report>
    void CollectCandidates(SapProxy* self, const KineVec4& min, const KineVec4& max,
                           Report report);
    void MoveEndpoint(SapProxy* p, int axis, int which, float value);
    bool CastSegment(const KineVec4& origin, const KineVec4& displacement, const KineVec4* grow,
                     BpCastCallBack& callback);
};

// A tree node; a leaf exactly when its user is set. min and max are the
// node's box in the tree (an internal node's is the union of its children's);
// a leaf's proxy box lies within them and is what casts and queries test.
struct AabbNode : KineProxy {
    KINE_POOL_OBJECT
    AabbNode* parent;
    AabbNode* child[2];
    KineVec4 min;
    KineVec4 max;
    KineVec4 boxMin;
    KineVec4 boxMax;
};

// A dynamic bounding-volume tree; answers casts and box queries, reports no pairs.
class AabbTree : public BroadPhase {
public:
    KINE_POOL_OBJECT

    explicit AabbTree(BpCallBack* cb);
    ~AabbTree() override;

    KineProxy* AddProxy(Entity* user, const KineVec4& min, const KineVec4& max) override;
    void RemoveProxy(KineProxy** handle) override;
    void UpdateProxy(KineProxy* handle, const KineVec4& min, const KineVec4& max) override;
    void GetProxyBounds(KineProxy* handle, KineVec4& min, KineVec4& max) override;
    bool CastRay(const KineVec4& origin, const KineVec4& displacement,
                 BpCastCallBack& callback) override;
    bool CastBox(const KineVec4& origin, const KineVec4& displacement, const KineVec4& halfExtent,
                 BpCastCallBack& callback) override;
    void QueryBox(const KineVec4& centre, const KineVec4& halfExtent,
                  KineList<KineProxy>& out) override;
    void RefreshProxy(KineProxy*) override {}
    void CollectAllProxies(KineList<KineProxy>&) override {}
    void DebugDraw() override;

    // spare: an internal node to use for the leaf's new parent instead of a
    // new one. kept: receives the leaf's old parent instead of freeing it.
    void InsertLeaf(AabbNode* leaf, AabbNode* start, AabbNode* spare = nullptr);
    AabbNode* RemoveLeaf(AabbNode* leaf, AabbNode** kept = nullptr);
    // Walks the tree and reports the boxes that are not the union of their
    // children, and leaves whose proxy box is not within their tree box.
    bool Validate() const;

    AabbNode* root = nullptr;
    // A leaf's tree box is its proxy box grown by this much; an update that
    // stays within the tree box leaves the tree as it is. 0: every update
    // reinserts the leaf with its exact box.
    float looseMargin = 0.0f;

private:
    bool Walk(const KineVec4& origin, const KineVec4& displacement, const KineVec4* grow,
              BpCastCallBack& callback);
};

struct TreeSapProxy : KineProxy {
    KINE_POOL_OBJECT
    SapProxy* sap;
    AabbNode* leaf;
};

constexpr float KINE_FAT_MARGIN = 0.01f;
// How far a TreeSap leaf's tree box reaches beyond its fat box.
constexpr float KINE_TREE_MARGIN = 0.1f;

// Sweep and prune for the pair reports, a tree for casts and queries.
class TreeSap : public BroadPhase {
public:
    KINE_POOL_OBJECT

    TreeSap(int32_t capacity, BpCallBack* cb);
    ~TreeSap() override;

    KineProxy* AddProxy(Entity* user, const KineVec4& min, const KineVec4& max) override;
    void RemoveProxy(KineProxy** handle) override;
    void UpdateProxy(KineProxy* handle, const KineVec4& min, const KineVec4& max) override;
    void GetProxyBounds(KineProxy* handle, KineVec4& min, KineVec4& max) override;
    bool CastRay(const KineVec4& origin, const KineVec4& displacement,
                 BpCastCallBack& callback) override;
    bool CastBox(const KineVec4& origin, const KineVec4& displacement, const KineVec4& halfExtent,
                 BpCastCallBack& callback) override;
    void QueryBox(const KineVec4& centre, const KineVec4& halfExtent,
                  KineList<KineProxy>& out) override;
    void RefreshProxy(KineProxy* handle) override;
    void CollectAllProxies(KineList<KineProxy>& out) override;
    void DebugDraw() override;

    AabbTree tree;
    SweepAndPrune sap;
    // The live handles, so that a tree destroyed with proxies in it frees them.
    KineList<TreeSapProxy> handles;
};
