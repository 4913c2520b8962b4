/*
 * Keeps boxes in a binary tree that answers ray casts, box casts and overlap queries, and pairs it
 * in TreeSap with a sweep-and-prune structure. A node with a user is a leaf; one without has two
 * children and the union of their boxes. A leaf carries its proxy box and a tree box that may be
 * larger: the tree box steers the descent, the proxy box decides the result. Inserting and
 * removing a leaf refit the boxes above it. TreeSap sends box changes to both structures and casts
 * and queries to the tree alone.
 */
#include "physics/BroadPhase.h"
#include "physics/KineCast.h"

#include <cfloat>

namespace {

constexpr int32_t kCastStack = 256;
constexpr int32_t kQueryStack = 1024;
constexpr int32_t kDestroyStack = 2048;

inline float Abs(float v) { return v < 0.0f ? -v : v; }

// Copies the outermost bounds of both children, which must be set. No arithmetic is involved, so
// repeating it gives bit-identical values, and SameBox and Validate can compare exactly.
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

// A shared face does not count as contained, unlike in Within.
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

// Twice the distance between the two centres, summed over the axes; as the costs are only
// compared, nothing is halved. On one axis, a leaf 0..2 and a node 4..8 give |2 - 12| = 10 for
// centres 5 apart.
float Cost(const AabbNode* leaf, const AabbNode* node)
{
    float c = 0.0f;
    for (int k = 0; k < 3; ++k)
        c += Abs((leaf->min[k] + leaf->max[k]) - (node->min[k] + node->max[k]));
    return c;
}

// Growing the box by the half extents of the moving box reduces a box cast to a cast of its
// centre: a box 0..10 and a half extent of 2 become a point against -2..12.
float Entry(const KineVec4& boxMin, const KineVec4& boxMax, const KineVec4& origin,
            const KineVec4& displacement, const KineVec4* grow)
{
    if (!grow)
        return KineSegmentEntry(origin, displacement, boxMin, boxMax);
    KineVec4 min = boxMin, max = boxMax;
    for (int k = 0; k < 3; ++k) {
        min[k] -= (*grow)[k];
        max[k] += (*grow)[k];
    }
    return KineSegmentEntry(origin, displacement, min, max);
}

// Touching boxes overlap. The comparisons are negated as a whole, so a NaN coordinate gives false.
bool OverlapsQuery(const KineVec4& min, const KineVec4& max, const KineVec4& c, const KineVec4& e)
{
    for (int k = 0; k < 3; ++k)
        if (!(c[k] - e[k] <= max[k] && min[k] <= c[k] + e[k]))
            return false;
    return true;
}

// The leaf's tree box: its proxy box grown by the margin.
void SetLeafBox(AabbNode* leaf, const KineVec4& min, const KineVec4& max, float margin)
{
    leaf->boxMin = min;
    leaf->boxMax = max;
    leaf->boxMin.w = leaf->boxMax.w = 1.0f;
    leaf->min = leaf->boxMin;
    leaf->max = leaf->boxMax;
    // A margin of 0.5 turns a proxy box 1..2 into a tree box 0.5..2.5; without a margin the two
    // are equal.
    if (margin > 0.0f)
        for (int k = 0; k < 3; ++k) {
            leaf->min[k] -= margin;
            leaf->max[k] += margin;
        }
}

// Shared faces are allowed, so a leaf without a margin lies within its own tree box.
bool Within(const KineVec4& min, const KineVec4& max, const AabbNode* n)
{
    for (int k = 0; k < 3; ++k)
        if (!(n->min[k] <= min[k] && max[k] <= n->max[k]))
            return false;
    return true;
}

// A node still to visit and where the cast enters it, kept so it can be compared again with a
// limit that has dropped since.
struct WalkEntry {
    AabbNode* node;
    float t;
};

struct WalkStack {
    WalkEntry items[kCastStack];
    int32_t count = 0;

    void Push(AabbNode* n, float t)
    {
        // A full stack refuses the node and counts the refusal; the walk goes on without that
        // subtree.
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
            // The children are read before their parent is deleted.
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

// Splits a leaf chosen by centre distance: a new inner node takes its place and holds both. The
// search begins at start, or at the root when that is null. The spare, if given, becomes the inner
// node, or is deleted when the tree is empty, so the caller gives it up either way.
void AabbTree::InsertLeaf(AabbNode* leaf, AabbNode* start, AabbNode* spare)
{
    if (!root) {
        root = leaf;
        leaf->parent = nullptr;
        delete spare;
        return;
    }
    AabbNode* n = start ? start : root;
    while (!n->user) {
        // Goes to the child whose centre is closer; a tie goes to the second.
        float c0 = Cost(leaf, n->child[0]);
        float c1 = Cost(leaf, n->child[1]);
        n = c0 < c1 ? n->child[0] : n->child[1];
    }
    AabbNode* p = spare ? spare : new AabbNode;
    p->user = nullptr;
    p->parent = n->parent;
    p->child[0] = leaf;
    p->child[1] = n;
    // The link from above is redirected while n still knows its old parent; n->parent changes only
    // afterwards.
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
        // The parent's box already covered everything but the new leaf. With the grown node
        // strictly inside it, its union is unchanged, and so are those further up.
        if (StrictlyContains(parent, node))
            break;
        Union(parent);
        node = parent;
    }
}

// Unlinks the leaf without freeing it and puts its sibling in the place of their parent. That
// parent goes to the caller through kept, or is deleted when kept is null. Returns the node where
// refitting stopped, a starting point for reinsertion, or null when the tree is now empty; in that
// case kept is not written, so it must be null beforehand.
AabbNode* AabbTree::RemoveLeaf(AabbNode* leaf, AabbNode** kept)
{
    auto release = [kept](AabbNode* n) {
        if (kept)
            *kept = n;
        else
            delete n;
    };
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
        release(p);
        return root;
    }
    if (g->child[0] == p)
        g->child[0] = s;
    else
        g->child[1] = s;
    s->parent = g;
    release(p);
    AabbNode* node = g;
    for (;;) {
        Union(node);
        // A parent equal to the shrunken node was already the union of it and its other child, so
        // the boxes above still hold.
        if (!node->parent || SameBox(node->parent, node))
            return node;
        node = node->parent;
    }
}

// The user must not be null: it is what marks a node as a leaf, and the walks would otherwise
// follow this node's null children.
KineProxy* AabbTree::AddProxy(Entity* user, const KineVec4& min, const KineVec4& max)
{
    AabbNode* leaf = new AabbNode;
    leaf->user = user;
    leaf->parent = nullptr;
    leaf->child[0] = leaf->child[1] = nullptr;
    SetLeafBox(leaf, min, max, looseMargin);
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
    // With a margin of 0.5, a box 0..1 has a tree box -0.5..1.5. Moving to 0.3..1.3 rewrites only
    // the proxy box; moving to 0.8..1.8 reinserts the leaf.
    if (looseMargin > 0.0f && Within(min, max, leaf)) {
        // Still inside its tree box: the tree's boxes hold as they are.
        leaf->boxMin = min;
        leaf->boxMax = max;
        leaf->boxMin.w = leaf->boxMax.w = 1.0f;
        return;
    }
    // The old parent node becomes the new one: no pool traffic per move.
    AabbNode* spare = nullptr;
    // The search resumes where the removal stopped instead of at the root. For a lone leaf both
    // start and spare stay null, and the insertion makes it the root again.
    AabbNode* start = RemoveLeaf(leaf, &spare);
    SetLeafBox(leaf, min, max, looseMargin);
    InsertLeaf(leaf, start, spare);
}

void AabbTree::GetProxyBounds(KineProxy* handle, KineVec4& min, KineVec4& max)
{
    AabbNode* leaf = static_cast<AabbNode*>(handle);
    if (!leaf) {
        min = KineVec(0, 0, 0);
        max = KineVec(0, 0, 0);
        return;
    }
    // The proxy box as last given, without the margin.
    min = leaf->boxMin;
    max = leaf->boxMax;
    min.w = max.w = 1.0f;
}

// Walks depth first, nearer child first, and keeps the farther ones on a second stack until the
// near stack is empty. Early hits thus lower the limit before distant subtrees are opened. True
// when the limit ended below 1, so a result of exactly 1 is no hit.
bool AabbTree::Walk(const KineVec4& origin, const KineVec4& displacement, const KineVec4* grow,
                    BpCastCallBack& cb)
{
    float limit = 1.0f;
    if (!root)
        return false;
    // Shared by the casts of every tree, so cb.Test must not start another cast: it would empty
    // the stacks in use.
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
        // The limit may have dropped since the push: an entry stored at 0.6 is skipped after a hit
        // at 0.4.
        if (!(e.t < limit))
            continue;
        AabbNode* n = e.node;
        if (n->user) {
            float t = Entry(n->boxMin, n->boxMax, origin, displacement, grow);
            // Whatever Test returns replaces the limit, even a larger value, so a callback that
            // finds no closer hit has to return the limit it already holds.
            if (t <= limit)
                limit = cb.Test(n->user);
            continue;
        }
        const AabbNode* c0 = n->child[0];
        const AabbNode* c1 = n->child[1];
        float t0 = Entry(c0->min, c0->max, origin, displacement, grow);
        float t1 = Entry(c1->min, c1->max, origin, displacement, grow);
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

// Appends to the list without clearing it. The order follows the stack, not distance.
void AabbTree::QueryBox(const KineVec4& c, const KineVec4& e, KineList<KineProxy>& out)
{
    int32_t count = 0;
    if (root)
        g_queryStack[count++] = root;
    while (count > 0) {
        AabbNode* n = g_queryStack[--count];
        if (!OverlapsQuery(n->min, n->max, c, e))
            continue;
        if (n->user) {
            // The tree box may reach the query only through its margin, so the proxy box is tested
            // as well.
            if (OverlapsQuery(n->boxMin, n->boxMax, c, e))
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

// Checks that parent links match child links, that proxy boxes lie within their tree boxes, and
// that inner boxes are exactly the union of their children. An empty tree is valid.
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
        if (n->user) {
            if (!Within(n->boxMin, n->boxMax, n))
                return false;
            continue;
        }
        for (AabbNode* child : n->child) {
            if (!child || child->parent != n)
                return false;
            if (count < kDestroyStack)
                stack[count++] = child;
        }
        // The union is computed on a copy, so the tree itself is not altered.
        AabbNode u = *n;
        Union(&u);
        if (!SameBox(&u, n))
            return false;
    }
    return true;
}

// Allocation and release both take the size from here, so they agree; a capacity of zero or less
// counts as one.
static int32_t HandleArrayBytes(int32_t capacity)
{
    return KineClassSize((int32_t)sizeof(TreeSapProxy*) * (capacity > 0 ? capacity : 1));
}

TreeSap::TreeSap(int32_t capacity, BpCallBack* cb)
    : BroadPhase(cb), tree(cb), sap(capacity, cb)
{
    // Leaves receive the margin when their box is set, so it has to be in place before the first
    // proxy is added.
    tree.looseMargin = KINE_TREE_MARGIN;
    // Sized by what the sweep and prune reports as its capacity, not by the argument, so both hold
    // the same number.
    handles.capacity = sap.proxyCapacity;
    handles.array = (TreeSapProxy**)KineAlloc(HandleArrayBytes(sap.proxyCapacity));
}

// A scene destroyed with entities still in it: their handles and proxies have
// no other owner left, so they go back to the pool here (the tree frees its nodes).
TreeSap::~TreeSap()
{
    // No pair reports: whoever listens is going away too.
    for (int32_t i = 0; i < handles.count; ++i) {
        delete handles.array[i]->sap;
        delete handles.array[i];
    }
    KineFree(handles.array, HandleArrayBytes(sap.proxyCapacity));
}

KineProxy* TreeSap::AddProxy(Entity* user, const KineVec4& min, const KineVec4& max)
{
    // Goes first because it can refuse; at this point nothing has been added to the tree that
    // would need undoing.
    KineProxy* sapProxy = sap.AddProxy(user, min, max);
    if (!sapProxy)
        return nullptr;
    TreeSapProxy* handle = new TreeSapProxy;
    handle->user = user;
    handle->sap = (SapProxy*)sapProxy;
    handle->leaf = static_cast<AabbNode*>(tree.AddProxy(user, min, max));
    handles.Append(handle); // never full: the sweep and prune refuses first
    return handle;
}

void TreeSap::RemoveProxy(KineProxy** handle)
{
    if (!handle || !*handle)
        return;
    TreeSapProxy* h = (TreeSapProxy*)*handle;
    // A copy is passed because the call takes the address of a pointer to clear; the handle is
    // still needed below.
    KineProxy* sapProxy = h->sap;
    sap.RemoveProxy(&sapProxy);
    KineProxy* leaf = h->leaf;
    tree.RemoveProxy(&leaf);
    for (int32_t i = 0; i < handles.count; ++i)
        if (handles.array[i] == h) {
            // The last handle fills the gap, so order is not kept: removing index 1 of 5 moves
            // index 4 there.
            handles.array[i] = handles.array[--handles.count];
            break;
        }
    delete h;
    *handle = nullptr;
}

void TreeSap::UpdateProxy(KineProxy* handle, const KineVec4& min, const KineVec4& max)
{
    TreeSapProxy* h = (TreeSapProxy*)handle;
    if (!h || !h->sap)
        return;
    // The sweep-and-prune proxy holds the same box as the leaf.
    const SapProxy* s = h->sap;
    bool inside = true;
    // Strict: a new box that touches a face of the stored one already counts as having left it.
    for (int k = 0; k < 3; ++k)
        if (!(s->lo[k] < min[k] && max[k] < s->hi[k]))
            inside = false;
    if (inside)
        return;
    // The stored box is larger than the real one, so small moves that follow end at the check
    // above and touch neither structure.
    KineVec4 fatMin = min, fatMax = max;
    for (int k = 0; k < 3; ++k) {
        fatMin[k] -= KINE_FAT_MARGIN;
        fatMax[k] += KINE_FAT_MARGIN;
    }
    fatMin.w = fatMax.w = 1.0f;
    sap.Move(h->sap, fatMin, fatMax);
    // The tree adds its own margin to this box, so the sweep and prune can move while the leaf
    // keeps its place in the tree.
    tree.UpdateProxy(h->leaf, fatMin, fatMax);
}

void TreeSap::GetProxyBounds(KineProxy* handle, KineVec4& min, KineVec4& max)
{
    TreeSapProxy* h = (TreeSapProxy*)handle;
    // After a move this is the box with the fat margin, not the one the caller passed. A null
    // handle gives a zero box.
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
    // The list receives the tree's leaves, not the handles that AddProxy returned.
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
