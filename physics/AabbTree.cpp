#include "physics/BroadPhase.h"
#include "physics/KineCast.h"

#include <cfloat>

namespace {

constexpr int32_t kCastStack = 256;
constexpr int32_t kQueryStack = 1024;
constexpr int32_t kDestroyStack = 2048;

inline float Abs(float v) { return v < 0.0f ? -v : v; }

void Union(AabbNode* n)
{
    const AabbNode* a = n->child[0];
    const AabbNode* b = n->child[1];
    for (int k = 0; k < 3; ++k) {
        n->min[k] = a->min[k] < b->min[k] ? a->min[k] : b->min[k];
        n->max[k] = a->max[k] > b->max[k] ? a->max[k] : b->max[k];
    }
    n->min.w = 1.0f;
    n->max.w = 1.0f;
}

bool StrictlyContains(const AabbNode* outer, const AabbNode* inner)
{
    for (int k = 0; k < 3; ++k)
        if (!(outer->min[k] < inner->min[k] && inner->max[k] < outer->max[k]))
            return false;
    return true;
}

bool SameBox(const AabbNode* a, const AabbNode* b)
{
    for (int k = 0; k < 3; ++k)
        if (a->min[k] != b->min[k] || a->max[k] != b->max[k])
            return false;
    return true;
}

float Cost(const AabbNode* leaf, const AabbNode* node)
{
    float c = 0.0f;
    for (int k = 0; k < 3; ++k)
        c += Abs((leaf->min[k] + leaf->max[k]) - (node->min[k] + node->max[k]));
    return c;
}

float Entry(const AabbNode* n, const KineVec4& origin, const KineVec4& displacement,
            const KineVec4* grow)
{
    if (!grow)
        return KineSegmentEntry(origin, displacement, n->min, n->max);
    KineVec4 min = n->min, max = n->max;
    for (int k = 0; k < 3; ++k) {
        min[k] -= (*grow)[k];
        max[k] += (*grow)[k];
    }
    return KineSegmentEntry(origin, displacement, min, max);
}

struct WalkEntry {
    AabbNode* node;
    float t;
};

struct WalkStack {
    WalkEntry items[kCastStack];
    int32_t count = 0;

    void Push(AabbNode* n, float t)
    {
        if (count >= kCastStack) {
            KineGetStats().castStackRefusals++;
            return;
        }
        items[count++] = WalkEntry{n, t};
    }
};

// One stack for every tree's box query: queries are not re-entrant.
AabbNode* g_queryStack[kQueryStack];

}  // namespace

AabbTree::AabbTree(BpCallBack* cb) : BroadPhase(cb) {}

AabbTree::~AabbTree()
{
    static AabbNode* stack[kDestroyStack];
    int32_t count = 0;
    if (root)
        stack[count++] = root;
    while (count > 0) {
        AabbNode* n = stack[--count];
        if (!n->user) {
            for (AabbNode* c : n->child) {
                if (count < kDestroyStack)
                    stack[count++] = c;
                else
                    KineGetStats().queryStackRefusals++;
            }
        }
        delete n;
    }
    root = nullptr;
}

void AabbTree::InsertLeaf(AabbNode* leaf, AabbNode* start)
{
    if (!root) {
        root = leaf;
        leaf->parent = nullptr;
        return;
    }
    AabbNode* n = start ? start : root;
    while (!n->user) {
        float c0 = Cost(leaf, n->child[0]);
        float c1 = Cost(leaf, n->child[1]);
        n = c0 < c1 ? n->child[0] : n->child[1];
    }
    AabbNode* p = new AabbNode;
    p->user = nullptr;
    p->parent = n->parent;
    p->child[0] = leaf;
    p->child[1] = n;
    if (!n->parent)
        root = p;
    else if (n->parent->child[0] == n)
        n->parent->child[0] = p;
    else
        n->parent->child[1] = p;
    leaf->parent = p;
    n->parent = p;

    AabbNode* node = p;
    Union(node);
    while (node->parent) {
        AabbNode* parent = node->parent;
        if (StrictlyContains(parent, node))
            break;
        Union(parent);
        node = parent;
    }
}

AabbNode* AabbTree::RemoveLeaf(AabbNode* leaf)
{
    if (leaf == root) {
        root = nullptr;
        return nullptr;
    }
    AabbNode* p = leaf->parent;
    AabbNode* g = p->parent;
    AabbNode* s = p->child[0] == leaf ? p->child[1] : p->child[0];
    leaf->parent = nullptr;
    if (!g) {
        root = s;
        s->parent = nullptr;
        delete p;
        return root;
    }
    if (g->child[0] == p)
        g->child[0] = s;
    else
        g->child[1] = s;
    s->parent = g;
    delete p;
    AabbNode* node = g;
    for (;;) {
        Union(node);
        if (!node->parent || SameBox(node->parent, node))
            return node;
        node = node->parent;
    }
}

KineProxy* AabbTree::AddProxy(Entity* user, const KineVec4& min, const KineVec4& max)
{
    AabbNode* leaf = new AabbNode;
    leaf->user = user;
    leaf->parent = nullptr;
    leaf->child[0] = leaf->child[1] = nullptr;
    leaf->min = min;
    leaf->max = max;
    leaf->min.w = leaf->max.w = 1.0f;
    InsertLeaf(leaf, root);
    return leaf;
}

void AabbTree::RemoveProxy(KineProxy** handle)
{
    if (!handle || !*handle)
        return;
    AabbNode* leaf = static_cast<AabbNode*>(*handle);
    RemoveLeaf(leaf);
    delete leaf;
    *handle = nullptr;
}

void AabbTree::UpdateProxy(KineProxy* handle, const KineVec4& min, const KineVec4& max)
{
    if (!handle)
        return;
    AabbNode* leaf = static_cast<AabbNode*>(handle);
    AabbNode* start = RemoveLeaf(leaf);
    leaf->min = min;
    leaf->max = max;
    leaf->min.w = leaf->max.w = 1.0f;
    InsertLeaf(leaf, start);
}

void AabbTree::GetProxyBounds(KineProxy* handle, KineVec4& min, KineVec4& max)
{
    AabbNode* leaf = static_cast<AabbNode*>(handle);
    if (!leaf) {
        min = KineVec(0, 0, 0);
        max = KineVec(0, 0, 0);
        return;
    }
    min = leaf->min;
    max = leaf->max;
    min.w = max.w = 1.0f;
}

bool AabbTree::Walk(const KineVec4& origin, const KineVec4& displacement, const KineVec4* grow,
                    BpCastCallBack& cb)
{
    float limit = 1.0f;
    if (!root)
        return false;
    static WalkStack nearStack, farStack;
    nearStack.count = 0;
    farStack.count = 0;
    nearStack.Push(root, 0.0f);
    for (;;) {
        WalkEntry e;
        if (nearStack.count > 0)
            e = nearStack.items[--nearStack.count];
        else if (farStack.count > 0)
            e = farStack.items[--farStack.count];
        else
            break;
        if (!(e.t < limit))
            continue;
        AabbNode* n = e.node;
        if (n->user) {
            float t = Entry(n, origin, displacement, grow);
            if (t <= limit)
                limit = cb.Test(n->user);
            continue;
        }
        float t0 = Entry(n->child[0], origin, displacement, grow);
        float t1 = Entry(n->child[1], origin, displacement, grow);
        AabbNode* nearChild = t0 < t1 ? n->child[0] : n->child[1];
        AabbNode* farChild = t0 < t1 ? n->child[1] : n->child[0];
        float tNear = t0 < t1 ? t0 : t1;
        float tFar = t0 < t1 ? t1 : t0;
        if (tNear < limit)
            nearStack.Push(nearChild, tNear);
        if (tFar < limit)
            farStack.Push(farChild, tFar);
    }
    return limit < 1.0f;
}

bool AabbTree::CastRay(const KineVec4& origin, const KineVec4& displacement, BpCastCallBack& cb)
{
    return Walk(origin, displacement, nullptr, cb);
}

bool AabbTree::CastBox(const KineVec4& origin, const KineVec4& displacement,
                       const KineVec4& halfExtent, BpCastCallBack& cb)
{
    return Walk(origin, displacement, &halfExtent, cb);
}

void AabbTree::QueryBox(const KineVec4& c, const KineVec4& e, KineList<KineProxy>& out)
{
    int32_t count = 0;
    if (root)
        g_queryStack[count++] = root;
    while (count > 0) {
        AabbNode* n = g_queryStack[--count];
        bool overlap = true;
        for (int k = 0; k < 3; ++k)
            if (!(c[k] - e[k] <= n->max[k] && n->min[k] <= c[k] + e[k]))
                overlap = false;
        if (!overlap)
            continue;
        if (n->user) {
            out.Append(static_cast<KineProxy*>(n));
            continue;
        }
        for (AabbNode* child : n->child) {
            if (count < kQueryStack)
                g_queryStack[count++] = child;
            else
                KineGetStats().queryStackRefusals++;
        }
    }
}

void AabbTree::DebugDraw()
{
    AabbNode* stack[kCastStack];
    int32_t count = 0;
    if (root)
        stack[count++] = root;
    while (count > 0) {
        AabbNode* n = stack[--count];
        if (n->user)
            continue;
        for (AabbNode* child : n->child)
            if (count < kCastStack)
                stack[count++] = child;
    }
}

bool AabbTree::Validate() const
{
    if (!root)
        return true;
    if (root->parent)
        return false;
    static AabbNode* stack[kDestroyStack];
    int32_t count = 0;
    stack[count++] = root;
    while (count > 0) {
        AabbNode* n = stack[--count];
        if (n->user)
            continue;
        for (AabbNode* child : n->child) {
            if (!child || child->parent != n)
                return false;
            if (count < kDestroyStack)
                stack[count++] = child;
        }
        AabbNode u = *n;
        Union(&u);
        if (!SameBox(&u, n))
            return false;
    }
    return true;
}

TreeSap::TreeSap(int32_t capacity, BpCallBack* cb)
    : BroadPhase(cb), tree(cb), sap(capacity, cb)
{
}

TreeSap::~TreeSap() {}

KineProxy* TreeSap::AddProxy(Entity* user, const KineVec4& min, const KineVec4& max)
{
    KineProxy* sapProxy = sap.AddProxy(user, min, max);
    if (!sapProxy)
        return nullptr;
    TreeSapProxy* handle = new TreeSapProxy;
    handle->user = user;
    handle->sap = (SapProxy*)sapProxy;
    handle->leaf = static_cast<AabbNode*>(tree.AddProxy(user, min, max));
    return handle;
}

void TreeSap::RemoveProxy(KineProxy** handle)
{
    if (!handle || !*handle)
        return;
    TreeSapProxy* h = (TreeSapProxy*)*handle;
    KineProxy* sapProxy = h->sap;
    sap.RemoveProxy(&sapProxy);
    KineProxy* leaf = h->leaf;
    tree.RemoveProxy(&leaf);
    delete h;
    *handle = nullptr;
}

void TreeSap::UpdateProxy(KineProxy* handle, const KineVec4& min, const KineVec4& max)
{
    TreeSapProxy* h = (TreeSapProxy*)handle;
    if (!h || !h->sap)
        return;
    AabbNode* leaf = h->leaf;
    bool inside = true;
    for (int k = 0; k < 3; ++k)
        if (!(leaf->min[k] < min[k] && max[k] < leaf->max[k]))
            inside = false;
    if (inside)
        return;
    KineVec4 fatMin = min, fatMax = max;
    for (int k = 0; k < 3; ++k) {
        fatMin[k] -= KINE_FAT_MARGIN;
        fatMax[k] += KINE_FAT_MARGIN;
    }
    fatMin.w = fatMax.w = 1.0f;
    sap.Move(h->sap, fatMin, fatMax);
    tree.UpdateProxy(leaf, fatMin, fatMax);
}

void TreeSap::GetProxyBounds(KineProxy* handle, KineVec4& min, KineVec4& max)
{
    TreeSapProxy* h = (TreeSapProxy*)handle;
    tree.GetProxyBounds(h ? h->leaf : nullptr, min, max);
}

bool TreeSap::CastRay(const KineVec4& origin, const KineVec4& displacement, BpCastCallBack& cb)
{
    return tree.CastRay(origin, displacement, cb);
}

bool TreeSap::CastBox(const KineVec4& origin, const KineVec4& displacement,
                      const KineVec4& halfExtent, BpCastCallBack& cb)
{
    return tree.CastBox(origin, displacement, halfExtent, cb);
}

void TreeSap::QueryBox(const KineVec4& centre, const KineVec4& halfExtent,
                       KineList<KineProxy>& out)
{
    tree.QueryBox(centre, halfExtent, out);
}

void TreeSap::RefreshProxy(KineProxy* handle)
{
    TreeSapProxy* h = (TreeSapProxy*)handle;
    if (h)
        sap.RefreshProxy(h->sap);
}

void TreeSap::CollectAllProxies(KineList<KineProxy>& out) { sap.CollectAllProxies(out); }

void TreeSap::DebugDraw() { sap.DebugDraw(); }
