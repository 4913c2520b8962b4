/*
 * Checks the broad-phase implementations against answers worked out by testing every box. A
 * recording callback keeps the set of pairs currently reported as overlapping, and a cast callback
 * shrinks a hit fraction from a table the test fills in beforehand. Randomised tests draw boxes
 * and motion from fixed seeds, then compare reported pairs, query results and cast fractions with
 * loops over the boxes. Smaller tests pin down touching faces, capacity, margins, tie order and
 * very deep trees. Handles are given back before the broad phase goes out of scope, and the
 * callback is declared first so that it outlives it.
 */
#include "physics/BroadPhase.h"
#include "physics/KineCast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using Pair = std::pair<Entity*, Entity*>;

// Orders the pair by address, so a report of (a, b) and one of (b, a) land on the same set entry
// whichever way round the broad phase names them.
Pair Key(Entity* a, Entity* b) { return a < b ? Pair{a, b} : Pair{b, a}; }

// Keeps the set of reported pairs and fails on an inconsistent report.
class RecordingCallBack : public BpCallBack {
public:
    // The set insert yields false when the pair is already present, so a second begin without an
    // end between fails here, at the report itself, and not in some later comparison.
    void PairBegin(Entity* a, Entity* b) override
    {
        begins++;
        EXPECT_NE(a, b);
        EXPECT_TRUE(pairs.insert(Key(a, b)).second) << "pair began twice";
    }
    void PairEnd(Entity* a, Entity* b) override
    {
        ends++;
        EXPECT_EQ(pairs.erase(Key(a, b)), 1u) << "pair ended without beginning";
    }
    std::set<Pair> pairs;
    int begins = 0;
    int ends = 0;
};

// Distinct fake users; the broad phase never looks inside them.
Entity* User(int i) { return reinterpret_cast<Entity*>(static_cast<uintptr_t>(0x1000 + 16 * i)); }

// The intervals are closed: boxes separate only when one's minimum is strictly above the other's
// maximum. With a ending at x = 1 and b starting at x = 1 the result is true, the same rule the
// sweep has to follow for pairs to match.
bool Overlap(const KineVec4& amin, const KineVec4& amax, const KineVec4& bmin,
             const KineVec4& bmax)
{
    for (int k = 0; k < 3; ++k)
        if (amin[k] > bmax[k] || bmin[k] > amax[k])
            return false;
    return true;
}

struct Box {
    KineVec4 min, max;
};

// Each axis gets a centre within the world range and a half extent of at least 0.05, so a box is
// never flat or inverted. A size of 1.5 gives edges up to about 3 long. Boxes may stick out past
// the world range by their half extent.
Box RandomBox(std::mt19937& rng, float world, float size)
{
    std::uniform_real_distribution<float> pos(-world, world), ext(0.05f, size);
    Box b;
    for (int k = 0; k < 3; ++k) {
        float c = pos(rng), e = ext(rng);
        b.min[k] = c - e;
        b.max[k] = c + e;
    }
    b.min.w = b.max.w = 1.0f;
    return b;
}

// Random boxes added to a broad phase; their handles go to handles.
std::vector<Box> AddRandomBoxes(BroadPhase& bp, std::vector<KineProxy*>& handles, unsigned seed,
                                int count, float world, float size)
{
    // Has its own generator, so the boxes depend only on the seed and not on how many numbers the
    // calling test has already drawn. Index i in the returned boxes, in handles and in User(i) all
    // mean the same proxy.
    std::mt19937 rng(seed);
    std::vector<Box> boxes;
    for (int i = 0; i < count; ++i) {
        boxes.push_back(RandomBox(rng, world, size));
        handles.push_back(bp.AddProxy(User(i), boxes.back().min, boxes.back().max));
    }
    return boxes;
}

// Computes the expected pairs from the boxes the broad phase has stored, not from the boxes the
// test passed in. That matters for TreeSap, whose stored box can be larger than the one given, so
// two entities may rightly be a pair while their own boxes are apart. Every handle in the map must
// be live.
template <class BP>
std::set<Pair> BruteForce(BP& bp, const std::map<Entity*, KineProxy*>& proxies)
{
    std::set<Pair> out;
    for (auto i = proxies.begin(); i != proxies.end(); ++i) {
        KineVec4 amin, amax;
        bp.GetProxyBounds(i->second, amin, amax);
        for (auto j = std::next(i); j != proxies.end(); ++j) {
            KineVec4 bmin, bmax;
            bp.GetProxyBounds(j->second, bmin, bmax);
            if (Overlap(amin, amax, bmin, bmax))
                out.insert(Key(i->first, j->first));
        }
    }
    return out;
}

// Walks one pair of boxes through touching, standing still, jumping past each other, refreshing
// and removal, checking the reports after each step.
TEST(SweepAndPrune, EdgeCases)
{
    RecordingCallBack cb;
    SweepAndPrune sap(16, &cb);
    Box a = {KineVec(0, 0, 0), KineVec(1, 1, 1)};
    Box b = {KineVec(1, 0, 0), KineVec(2, 1, 1)};  // touches a on a face
    KineProxy* pa = sap.AddProxy(User(0), a.min, a.max);
    KineProxy* pb = sap.AddProxy(User(1), b.min, b.max);
    EXPECT_EQ(cb.pairs.size(), 1u) << "touching boxes overlap";
    EXPECT_TRUE(sap.Validate());

    // Begins and ends are summed because an end followed by a new begin would leave the pair set
    // looking untouched.
    int before = cb.begins + cb.ends;
    sap.UpdateProxy(pb, b.min, b.max);
    EXPECT_EQ(cb.begins + cb.ends, before) << "an unchanged box reports nothing";

    // Jump past a on x while overlapping on y and z: begins... ends within the update.
    sap.UpdateProxy(pb, KineVec(5, 0, 0), KineVec(6, 1, 1));
    EXPECT_TRUE(cb.pairs.empty());
    sap.UpdateProxy(pb, KineVec(-6, 0, 0), KineVec(-5, 1, 1));
    EXPECT_TRUE(cb.pairs.empty());
    // One begin came from the touching insertion. The second comes from the jump from x = 5..6 to
    // -6..-5, where the box sweeps across a at 0..1 while y and z still overlap, so the pair
    // begins and ends inside a single update.
    EXPECT_GE(cb.begins, 2);
    EXPECT_EQ(cb.begins, cb.ends);
    EXPECT_TRUE(sap.Validate());

    // Refreshing reports every pair ending and beginning again.
    sap.UpdateProxy(pb, KineVec(0.5f, 0.5f, 0.5f), KineVec(1.5f, 1.5f, 1.5f));
    int b0 = cb.begins, e0 = cb.ends;
    // The ends must be reported before the begins: the pair is already in the set, so a begin
    // arriving first would fail in the recorder.
    sap.RefreshProxy(pa);
    EXPECT_EQ(cb.begins - b0, 1);
    EXPECT_EQ(cb.ends - e0, 1);
    EXPECT_EQ(cb.pairs.size(), 1u);

    sap.RemoveProxy(&pb);
    EXPECT_EQ(pb, nullptr);
    EXPECT_TRUE(cb.pairs.empty());
    sap.RemoveProxy(&pa);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(sap.Axis(k).count, 0);
}

// With room for two proxies the third add has to return null, count one refusal and leave the two
// accepted proxies working.
TEST(SweepAndPrune, RefusesProxiesPastItsCapacity)
{
    // The statistics are shared between tests, so they are cleared before an exact count is
    // expected.
    KineResetStats();
    RecordingCallBack cb;
    SweepAndPrune sap(2, &cb);
    KineProxy* p[3];
    for (int i = 0; i < 3; ++i)
        p[i] = sap.AddProxy(User(i), KineVec(0, 0, 0), KineVec(1, 1, 1));
    EXPECT_EQ(p[2], nullptr);
    EXPECT_EQ(KineGetStats().proxyRefusals, 1u);
    // All three boxes are identical, so a refused proxy that had been partly inserted would show
    // up as extra pairs. Only the pair of the first two may exist.
    EXPECT_EQ(cb.pairs.size(), 1u);
    sap.RemoveProxy(&p[0]);
    sap.RemoveProxy(&p[1]);
}

// Random boxes under random motion, removals and re-insertions; after every
// operation the reported pairs equal the brute-force overlaps of the stored boxes.
template <class BP>
void RunAgainstBruteForce(BP& bp, RecordingCallBack& cb, unsigned seed, int count, bool fat)
{
    // One generator drives the whole run, so a failing round can be repeated from its seed. The
    // fat flag adds the check that the stored box still encloses the real one.
    std::mt19937 rng(seed);
    std::map<Entity*, KineProxy*> proxies;
    std::vector<Box> boxes(count);
    for (int i = 0; i < count; ++i) {
        boxes[i] = RandomBox(rng, 10.0f, 1.5f);
        proxies[User(i)] = bp.AddProxy(User(i), boxes[i].min, boxes[i].max);
    }
    ASSERT_EQ(cb.pairs, BruteForce(bp, proxies));
    std::uniform_int_distribution<int> pick(0, count - 1);
    std::uniform_real_distribution<float> step(-0.3f, 0.3f);
    std::uniform_int_distribution<int> op(0, 9);
    for (int round = 0; round < 2000; ++round) {
        int i = pick(rng);
        Entity* u = User(i);
        int kind = op(rng);
        // About one pick in ten removes a present proxy. An absent one is added again whatever the
        // operation drawn, one in ten jumps, and the remaining eight drift by at most 0.3 per
        // axis.
        if (kind == 0 && proxies.count(u)) {
            bp.RemoveProxy(&proxies[u]);
            // The entry goes as well as the proxy, since count(u) is what tells the later rounds
            // whether the user is present and the brute force reads the bounds of every entry left
            // in the map.
            proxies.erase(u);
        } else if (!proxies.count(u)) {
            boxes[i] = RandomBox(rng, 10.0f, 1.5f);
            proxies[u] = bp.AddProxy(u, boxes[i].min, boxes[i].max);
        } else if (kind == 1) {
            // Shuffle: jump far away.
            boxes[i] = RandomBox(rng, 10.0f, 1.5f);
            bp.UpdateProxy(proxies[u], boxes[i].min, boxes[i].max);
        } else {
            float dx = step(rng), dy = step(rng), dz = step(rng);
            Box& b = boxes[i];
            b.min = KineVec(b.min.x + dx, b.min.y + dy, b.min.z + dz);
            b.max = KineVec(b.max.x + dx, b.max.y + dy, b.max.z + dz);
            bp.UpdateProxy(proxies[u], b.min, b.max);
        }
        // Compared after every operation, so a wrong report is caught in the round that caused it,
        // before a later move can cancel it out.
        ASSERT_EQ(cb.pairs, BruteForce(bp, proxies)) << "round " << round;
        if (fat && proxies.count(u)) {
            KineVec4 min, max;
            bp.GetProxyBounds(proxies[u], min, max);
            for (int k = 0; k < 3; ++k) {
                EXPECT_LE(min[k], boxes[i].min[k]);
                EXPECT_GE(max[k], boxes[i].max[k]);
            }
        }
    }
    // Bound by reference, so RemoveProxy is given the address of the handle held in the map and
    // not of a copy.
    for (auto& [u, p] : proxies)
        bp.RemoveProxy(&p);
    // Removing a proxy must also end the pairs it is part of; any pair left here was never ended.
    EXPECT_TRUE(cb.pairs.empty());
}

TEST(SweepAndPrune, MatchesBruteForceUnderMotion)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        RecordingCallBack cb;
        SweepAndPrune sap(128, &cb);
        RunAgainstBruteForce(sap, cb, seed, 60, false);
        EXPECT_TRUE(sap.Validate());
    }
}

TEST(TreeSap, PairsMatchBruteForceOverItsFatBoxes)
{
    for (unsigned seed : {4u, 5u}) {
        RecordingCallBack cb;
        TreeSap bp(128, &cb);
        RunAgainstBruteForce(bp, cb, seed, 60, true);
        EXPECT_TRUE(bp.sap.Validate());
        EXPECT_TRUE(bp.tree.Validate());
    }
}

// Follows one proxy through the rule for its stored box: exact when added, grown by
// KINE_FAT_MARGIN when an update reaches or crosses a face, and kept while updates stay strictly
// inside.
TEST(TreeSap, FatBoxRule)
{
    RecordingCallBack cb;
    TreeSap bp(8, &cb);
    KineProxy* p = bp.AddProxy(User(0), KineVec(0, 0, 0), KineVec(1, 1, 1));
    KineVec4 min, max;
    bp.GetProxyBounds(p, min, max);
    EXPECT_EQ(min.x, 0.0f);  // exact at insertion
    // Leaving the box stores the fat box.
    bp.UpdateProxy(p, KineVec(0.5f, 0, 0), KineVec(1.5f, 1, 1));
    bp.GetProxyBounds(p, min, max);
    // The update starts at x = 0.5 and the margin is 0.01, so the stored box runs from 0.49 to
    // 1.51.
    EXPECT_FLOAT_EQ(min.x, 0.49f);
    EXPECT_FLOAT_EQ(max.x, 1.51f);
    // Strictly inside: nothing changes.
    bp.UpdateProxy(p, KineVec(0.5f, 0.001f, 0.001f), KineVec(1.5f, 0.999f, 0.999f));
    KineVec4 min2, max2;
    bp.GetProxyBounds(p, min2, max2);
    EXPECT_EQ(min2.x, min.x);
    // Touching the fat box's face moves it.
    bp.UpdateProxy(p, KineVec(min.x, 0, 0), KineVec(1.5f, 1, 1));
    bp.GetProxyBounds(p, min2, max2);
    // The update started exactly at the stored face, about 0.49. Equality does not count as
    // inside, so a new fat box is stored from about 0.48.
    EXPECT_NE(min2.x, min.x);
    bp.RemoveProxy(&p);
}

TEST(AabbTree, ReportsNoPairsAndKeepsUnions)
{
    RecordingCallBack cb;
    AabbTree tree(&cb);
    std::mt19937 rng(9);
    std::vector<KineProxy*> leaves;
    KineProxy* first = tree.AddProxy(User(0), KineVec(0, 0, 0), KineVec(1, 1, 1));
    // A lone leaf is itself the root, with no internal node above it.
    EXPECT_EQ(tree.root, first);
    KineProxy* second = tree.AddProxy(User(1), KineVec(2, 0, 0), KineVec(3, 1, 1));
    ASSERT_NE(tree.root, nullptr);
    // Two leaves need an internal node as root. It has no user, which is what marks it as
    // internal, and its box is the union of x = 0..1 and 2..3.
    EXPECT_EQ(tree.root->user, nullptr);
    EXPECT_EQ(tree.root->min.x, 0.0f);
    EXPECT_EQ(tree.root->max.x, 3.0f);
    tree.RemoveProxy(&first);
    // Removing one of two leaves also removes their parent: the sibling moves up to be the root
    // and its parent link must be cleared.
    EXPECT_EQ(tree.root, second);
    EXPECT_EQ(tree.root->parent, nullptr);
    leaves.push_back(second);
    for (int i = 2; i < 200; ++i) {
        Box b = RandomBox(rng, 20, 2);
        leaves.push_back(tree.AddProxy(User(i), b.min, b.max));
    }
    for (int i = 0; i < 500; ++i) {
        Box b = RandomBox(rng, 20, 2);
        // 199 leaves are updated in turn, so 500 updates move each of them at least twice. The
        // tree is validated after every one, since a stale union higher up could be hidden by a
        // later reinsertion.
        tree.UpdateProxy(leaves[(size_t)i % leaves.size()], b.min, b.max);
        ASSERT_TRUE(tree.Validate());
    }
    EXPECT_EQ(cb.begins + cb.ends, 0);
    for (KineProxy*& l : leaves)
        tree.RemoveProxy(&l);
    EXPECT_EQ(tree.root, nullptr);
}

// Offers candidates to a fixed hit fraction per user: the cast keeps the nearest.
class NearestCallBack : public BpCastCallBack {
public:
    // Records every offer, hit or not, so tests can check which leaves the walk reached. The
    // fraction only ever shrinks, and a user without an entry leaves it as it was, which makes
    // that user a miss.
    float Test(Entity* e) override
    {
        offered.push_back(e);
        auto it = hitAt.find(e);
        if (it != hitAt.end() && it->second < fraction)
            fraction = it->second;
        return fraction;
    }
    void ResetCollector() override { fraction = 1.0f; }
    float GetFraction() override { return fraction; }
    std::map<Entity*, float> hitAt;
    std::vector<Entity*> offered;
    float fraction = 1.0f;
};

TEST(AabbTree, RayCastFindsTheNearestBoxLikeBruteForce)
{
    RecordingCallBack cb;
    TreeSap bp(512, &cb);
    std::mt19937 rng(21);
    std::vector<KineProxy*> handles;
    // These boxes are never updated after being added, so the stored boxes are still exactly the
    // ones returned here and can serve directly as the reference.
    std::vector<Box> boxes = AddRandomBoxes(bp, handles, 22, 300, 30, 1.0f);
    std::uniform_real_distribution<float> pos(-35, 35);
    for (int r = 0; r < 300; ++r) {
        // The compiler may evaluate the three draws in any order, so the rays can differ between
        // builds. The expected result is computed from the same origin and displacement, so the
        // comparison holds either way.
        KineVec4 o = KineVec(pos(rng), pos(rng), pos(rng));
        KineVec4 d = KineVec(pos(rng) * 2, pos(rng) * 2, pos(rng) * 2);
        if (r % 10 == 0)
            d.y = 0.0f;  // a zero component on one axis
        NearestCallBack hit;
        float best = 1.0f;
        for (size_t i = 0; i < boxes.size(); ++i) {
            float t = KineSegmentEntry(o, d, boxes[i].min, boxes[i].max);
            if (t >= 0.0f && t <= 1.0f) {
                hit.hitAt[User((int)i)] = t;
                best = std::min(best, t);
            }
        }
        bool result = bp.CastRay(o, d, hit);
        // Exact equality is right here: the callback hands back the very floats stored in hitAt,
        // and best is the smallest of them.
        EXPECT_EQ(hit.fraction, best);
        // The fraction starts at 1, so a box entered only at t = 1 does not shrink it and the cast
        // counts as having hit nothing.
        EXPECT_EQ(result, best < 1.0f);
        // Every candidate offered is one the segment enters.
        for (Entity* e : hit.offered)
            EXPECT_TRUE(hit.hitAt.count(e));
    }
    for (KineProxy*& h : handles)
        bp.RemoveProxy(&h);
}

// Boxes drifting a little every frame stay inside their tree boxes for a
// while; queries and casts still test each proxy's own (fat) box, so they
// find exactly what brute force over those boxes finds.
TEST(TreeSap, CastsAndQueriesUnderSmallMotionMatchTheProxyBoxes)
{
    RecordingCallBack cb;
    TreeSap bp(512, &cb);
    std::vector<KineProxy*> handles;
    std::vector<Box> boxes = AddRandomBoxes(bp, handles, 51, 300, 25, 1.0f);
    std::mt19937 rng(52);
    // A step of up to 0.03 often leaves the fat margin of 0.01 but stays well within the tree
    // margin of 0.1. Over 40 frames this mixes updates that change only the proxy box with ones
    // that reinsert the leaf.
    std::uniform_real_distribution<float> step(-0.03f, 0.03f), pos(-30, 30);
    for (int frame = 0; frame < 40; ++frame) {
        for (size_t i = 0; i < boxes.size(); ++i) {
            float d[3] = {step(rng), step(rng), step(rng)};
            for (int k = 0; k < 3; ++k) {
                boxes[i].min[k] += d[k];
                boxes[i].max[k] += d[k];
            }
            bp.UpdateProxy(handles[i], boxes[i].min, boxes[i].max);
        }
        ASSERT_TRUE(bp.tree.Validate()) << "frame " << frame;
        // Read back after all the updates of the frame, because casts and queries test the stored
        // boxes and these differ from the ones the test moves.
        std::vector<Box> stored(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            bp.GetProxyBounds(handles[i], stored[i].min, stored[i].max);
        for (int q = 0; q < 5; ++q) {
            Box query = RandomBox(rng, 25, 4.0f);
            KineVec4 c, e;
            for (int k = 0; k < 3; ++k) {
                // QueryBox takes a centre and half extents, so the corners are converted: a span
                // of 2..6 becomes centre 4 and half extent 2.
                c[k] = (query.min[k] + query.max[k]) / 2;
                e[k] = (query.max[k] - query.min[k]) / 2;
            }
            KineLocalList<KineProxy, 1024> found;
            bp.QueryBox(c, e, found);
            std::set<Entity*> got, want;
            for (int i = 0; i < found.count; ++i)
                got.insert(found.array[i]->user);
            for (size_t i = 0; i < stored.size(); ++i)
                if (Overlap(stored[i].min, stored[i].max, query.min, query.max))
                    want.insert(User((int)i));
            EXPECT_EQ(got, want) << "frame " << frame;

            KineVec4 o = KineVec(pos(rng), pos(rng), pos(rng));
            KineVec4 d = KineVec(pos(rng), pos(rng), pos(rng));
            NearestCallBack hit;
            float best = 1.0f;
            for (size_t i = 0; i < stored.size(); ++i) {
                float t = KineSegmentEntry(o, d, stored[i].min, stored[i].max);
                if (t >= 0.0f && t <= 1.0f) {
                    hit.hitAt[User((int)i)] = t;
                    best = std::min(best, t);
                }
            }
            bp.CastRay(o, d, hit);
            EXPECT_EQ(hit.fraction, best) << "frame " << frame;
            // Passing the test on the larger tree box is not enough: a leaf may be offered only if
            // the ray enters its proxy box.
            for (Entity* u : hit.offered)
                EXPECT_TRUE(hit.hitAt.count(u)) << "offered a proxy the ray misses";
        }
    }
    for (KineProxy*& h : handles)
        bp.RemoveProxy(&h);
    EXPECT_TRUE(cb.pairs.empty());
}

// A fat-box move that stays within the leaf's tree box changes only the
// leaf's proxy box; one that leaves it reinserts the leaf with a new tree box.
TEST(TreeSap, TreeBoxAbsorbsSmallMoves)
{
    RecordingCallBack cb;
    TreeSap bp(8, &cb);
    KineProxy* p = bp.AddProxy(User(0), KineVec(0, 0, 0), KineVec(1, 1, 1));
    KineProxy* q = bp.AddProxy(User(1), KineVec(5, 0, 0), KineVec(6, 1, 1));
    // Handles from a TreeSap point to its TreeSapProxy, which leads to the leaf. The tree box is
    // not available through GetProxyBounds, which gives the fat box.
    AabbNode* leaf = static_cast<TreeSapProxy*>(p)->leaf;
    AabbNode* root = bp.tree.root;
    EXPECT_FLOAT_EQ(leaf->min.x, -KINE_TREE_MARGIN);
    EXPECT_FLOAT_EQ(root->max.x, 6.0f + KINE_TREE_MARGIN);
    // Copied by value, because root points to the live node and would show any change on both
    // sides of the comparison.
    KineVec4 rootMin = root->min, rootMax = root->max;
    // Leaves its fat box (exact at insertion) but not its tree box.
    float move = KINE_TREE_MARGIN / 4;
    bp.UpdateProxy(p, KineVec(move, 0, 0), KineVec(1 + move, 1, 1));
    KineVec4 min, max;
    bp.GetProxyBounds(p, min, max);
    // The move is 0.025, so the fat box runs over x = 0.015..1.035. That is still inside the tree
    // box of -0.1..1.1, so the leaf's min and the root must stay as they were.
    EXPECT_FLOAT_EQ(min.x, move - KINE_FAT_MARGIN);
    EXPECT_FLOAT_EQ(leaf->min.x, -KINE_TREE_MARGIN);
    EXPECT_EQ(bp.tree.root, root);
    EXPECT_EQ(root->min.x, rootMin.x);
    EXPECT_EQ(root->max.x, rootMax.x);
    // Far out of it: the tree box follows.
    bp.UpdateProxy(p, KineVec(2, 0, 0), KineVec(3, 1, 1));
    bp.GetProxyBounds(p, min, max);
    EXPECT_FLOAT_EQ(min.x, 2 - KINE_FAT_MARGIN);
    // Both margins add up after a reinsertion: 2 - 0.01 - 0.1 = 1.89. The other leaf's tree box
    // starts at 4.9, so the root's minimum is this same value.
    EXPECT_FLOAT_EQ(leaf->min.x, 2 - KINE_FAT_MARGIN - KINE_TREE_MARGIN);
    EXPECT_TRUE(bp.tree.Validate());
    EXPECT_FLOAT_EQ(bp.tree.root->min.x, 2 - KINE_FAT_MARGIN - KINE_TREE_MARGIN);
    EXPECT_EQ(cb.begins, 0);
    bp.RemoveProxy(&p);
    bp.RemoveProxy(&q);
}

// Each case is one branch of the slab test against the unit box. From x = -1 with displacement 2
// the segment reaches x = 0 at t = 0.5. With no displacement on an axis the origin alone decides:
// y = 1.5 misses, y = 1.0 on the face still hits. The numbers divide exactly, so equality can be
// tested.
TEST(AabbTree, SegmentEntryCases)
{
    KineVec4 min = KineVec(0, 0, 0), max = KineVec(1, 1, 1);
    struct Case {
        KineVec4 o, d;
        float expected;
    } cases[] = {
        {KineVec(0.5f, 0.5f, 0.5f), KineVec(1, 0, 0), 0.0f},    // starts inside
        {KineVec(-1, 0.5f, 0.5f), KineVec(2, 0, 0), 0.5f},      // zero displacement on y and z
        {KineVec(-1, 1.5f, 0.5f), KineVec(2, 0, 0), FLT_MAX},   // outside the y slab
        {KineVec(-1, 1.0f, 0.5f), KineVec(2, 0, 0), 0.5f},      // on the slab's face
        {KineVec(2, 2, 2), KineVec(1, 1, 1), FLT_MAX},          // moving away
    };
    for (const Case& c : cases)
        EXPECT_EQ(KineSegmentEntry(c.o, c.d, min, max), c.expected);
}

// Fixes the order in which leaves with the same entry fraction are offered, which a callback that
// depends on order would notice.
TEST(AabbTree, EqualEntryWalksChildOneFirst)
{
    RecordingCallBack cb;
    AabbTree tree(&cb);
    // The second leaf becomes child 0 of the new root, the first child 1.
    KineProxy* a = tree.AddProxy(User(0), KineVec(0, 0, 0), KineVec(1, 1, 1));
    KineProxy* b = tree.AddProxy(User(1), KineVec(0, 0, 0), KineVec(1, 1, 1));
    // Confirms the layout the rest relies on; were the children the other way round, the order
    // checked below would say nothing about child one.
    ASSERT_EQ(tree.root->child[1], a);
    NearestCallBack hit;  // no hits: every entered leaf is offered
    // Both leaves are entered at fraction 0 because the ray starts inside them. With no hit the
    // fraction stays at 1, so nothing is cut off and the cast returns false.
    EXPECT_FALSE(tree.CastRay(KineVec(0.5f, 0.5f, 0.5f), KineVec(1, 0, 0), hit));
    ASSERT_EQ(hit.offered.size(), 2u);
    EXPECT_EQ(hit.offered[0], User(0));
    EXPECT_EQ(hit.offered[1], User(1));
    tree.RemoveProxy(&a);
    tree.RemoveProxy(&b);
}

TEST(TreeSap, QueryBoxMatchesBruteForce)
{
    RecordingCallBack cb;
    TreeSap bp(256, &cb);
    std::mt19937 rng(33);
    std::vector<KineProxy*> handles;
    std::vector<Box> boxes = AddRandomBoxes(bp, handles, 34, 200, 20, 1.5f);
    for (int q = 0; q < 50; ++q) {
        Box query = RandomBox(rng, 20, 5.0f);
        KineVec4 c, e;
        for (int k = 0; k < 3; ++k) {
            c[k] = (query.min[k] + query.max[k]) / 2;
            e[k] = (query.max[k] - query.min[k]) / 2;
        }
        KineLocalList<KineProxy, 1024> found;
        bp.QueryBox(c, e, found);
        // Sets are compared because the order in which the tree finds the proxies is not part of
        // the result.
        std::set<Entity*> got, want;
        for (int i = 0; i < found.count; ++i)
            got.insert(found.array[i]->user);
        for (size_t i = 0; i < boxes.size(); ++i)
            if (Overlap(boxes[i].min, boxes[i].max, query.min, query.max))
                want.insert(User((int)i));
        EXPECT_EQ(got, want);
    }
    KineLocalList<KineProxy, 1024> all;
    bp.CollectAllProxies(all);
    EXPECT_EQ(all.count, 200);
    for (KineProxy*& h : handles)
        bp.RemoveProxy(&h);
}

}  // namespace

namespace {

// Counts the internal nodes on the longest path down. Null or a lone leaf gives 0, two leaves give
// 1, and a chain of n leaves gives n - 1.
int Depth(const AabbNode* n)
{
    if (!n || n->user)
        return 0;
    int a = Depth(n->child[0]), b = Depth(n->child[1]);
    return 1 + (a > b ? a : b);
}

// Boxes inserted in order along a line make a chain; a walk past the fixed
// stacks refuses the excess instead of writing past them.
TEST(AabbTree, DeepTreeWalksStayWithinTheirStacks)
{
    KineResetStats();
    RecordingCallBack cb;
    AabbTree tree(&cb);
    std::vector<KineProxy*> leaves;
    for (int i = 0; i < 1500; ++i) {
        // The gap between neighbours grows with i, as (2i + 1) * 0.01, which drives the insertion
        // into a chain instead of a balanced tree. The last box starts near x = 22470, within
        // reach of the casts and the query below.
        float x = (float)i * (float)i * 0.01f;
        leaves.push_back(tree.AddProxy(User(i), KineVec(x, 0, 0), KineVec(x + 0.5f, 1, 1)));
    }
    NearestCallBack hit;
    tree.CastRay(KineVec(-1, 0.5f, 0.5f), KineVec(30000, 0, 0), hit);
    KineLocalList<KineProxy, 2048> found;
    tree.QueryBox(KineVec(0, 0.5f, 0.5f), KineVec(30000, 1, 1), found);
    // Guards the purpose of the test: if insertion ever produced a shallower tree, the walks would
    // no longer be deep enough to overflow and the checks after this would prove nothing.
    ASSERT_GT(Depth(tree.root), 256);
    EXPECT_EQ(KineGetStats().castStackRefusals, 0u) << "walked from the shallow end";
    // From the far end every level leaves its leaf on the far stack.
    NearestCallBack back;
    tree.CastRay(KineVec(30000, 0.5f, 0.5f), KineVec(-30001, 0, 0), back);
    EXPECT_GT(KineGetStats().castStackRefusals, 0u);
    // Refusing to push a node drops only that part of the walk; the rest goes on and still offers
    // leaves.
    EXPECT_FALSE(back.offered.empty());
    EXPECT_FALSE(hit.offered.empty());
    EXPECT_GT(found.count, 0);
    for (KineProxy*& l : leaves)
        tree.RemoveProxy(&l);
}

}  // namespace
