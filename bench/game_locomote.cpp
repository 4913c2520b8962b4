// Locomote constructions: the contact search of four constructions whose
// pieces are all levitated (40 sockets each against a 256-stud base plate),
// beside a plain nested distance loop over the same points; and the join
// rebuild of a 40-piece tower, beside the same glue joints made directly
// through the physics library.
#include "game/locomote/GizmoLocomote.h"

#include "game/specials/KuboSpecial.h"
#include "gameapi/kine/KineObjects.h"
#include "physics/Entity.h"
#include "physics/Joint.h"
#include "physics/KineTypes.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A part: a rigid scene object with a body of its own (going with the object), wrapped by the game's special.
struct Object {
    explicit Object(int32_t motion) : rigid(std::make_unique<RigidObject>(nullptr, RyHSpecial{}, 3))
    {
        rigid->body = new RigidBody(motion);
        special = std::make_unique<KuboSpecial>(rigid.get());
    }
    ~Object()
    {
        special->object = nullptr;
        rigid->special = nullptr;
    }
    float* matrix() { return rigid->matrix; }
    RigidBody* body() { return static_cast<RigidBody*>(rigid->body); }
    std::unique_ptr<RigidObject> rigid;
    std::unique_ptr<KuboSpecial> special;
};
float* Matrix(KuboSpecial* s) { return s->object->matrix; }

struct Scene {
    std::vector<std::unique_ptr<Object>> objects;
    std::vector<std::unique_ptr<GizmoLocomote>> gizmos;

    KuboSpecial* Add(float x, float y, float z, int32_t motion)
    {
        objects.push_back(std::make_unique<Object>(motion));
        Object* o = objects.back().get();
        float* m = o->matrix();
        m[12] = x;
        m[13] = y;
        m[14] = z;
        std::memcpy(o->body()->matrix.Data(), m, 16 * sizeof(float));
        return o->special.get();
    }
    static void Stud(std::vector<std::unique_ptr<LocomoteStud>>& list, float x, float y, float z, uint32_t kind)
    {
        list.push_back(std::make_unique<LocomoteStud>(LocomoteStud{x, y, z, kind}));
    }
    GizmoLocomote* Construction(float x)
    {
        gizmos.push_back(std::make_unique<GizmoLocomote>());
        GizmoLocomote* g = gizmos.back().get();
        g->plates.push_back(std::make_unique<LocomoteBasePlate>());
        LocomoteBasePlate* plate = g->plates.back().get();
        plate->partKind = kLocoPartPlate;
        plate->special = Add(x, 0, 0, MOTION_FIXED);
        for (int i = 0; i < 16; ++i)
            for (int k = 0; k < 16; ++k)
                Stud(plate->studs, -0.6f + 0.08f * i, 0.015f, -0.6f + 0.08f * k, 0);
        return g;
    }
    LocomotePiece* Piece(GizmoLocomote* g, float x, float y, float z, int32_t sockets)
    {
        g->pieces.push_back(std::make_unique<LocomotePiece>());
        LocomotePiece* p = g->pieces.back().get();
        p->owner = g;
        p->special = Add(x, y, z, MOTION_DYNAMIC);
        for (int s = 0; s < sockets; ++s)
            Stud(p->studsB, -0.3f + 0.08f * (s % 8), 0.015f, -0.2f + 0.08f * (s / 8), 1);
        return p;
    }
};

// Four constructions, two levitated pieces each, held just off the plate so
// that every socket is tried against every stud.
void BM_LocomoteFindClickTargets(benchmark::State& state)
{
    Scene scene;
    std::vector<std::pair<GizmoLocomote*, LocomotePiece*>> held;
    for (int c = 0; c < 4; ++c) {
        GizmoLocomote* g = scene.Construction(10.0f * c);
        for (int k = 0; k < 2; ++k) {
            LocomotePiece* p = scene.Piece(g, 10.0f * c + 0.5f * k, 0.3f, 0.0f, kLocoMaxStuds);
            p->state = kLocoLevitate;
            held.emplace_back(g, p);
        }
    }
    for (auto _ : state) {
        int32_t found = 0;
        for (auto& [g, p] : held) {
            LocomotePart* target = nullptr;
            const LocomoteStud *mine = nullptr, *theirs = nullptr;
            found += GizmoLocomote_FindClickTarget(g, p, &target, &mine, &theirs, nullptr);
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_LocomoteFindClickTargets);

// The memory and arithmetic floor: every socket in world space against every
// plate stud, a squared distance each.
void BM_LocomotePlainStudDistances(benchmark::State& state)
{
    Scene scene;
    std::vector<std::pair<GizmoLocomote*, LocomotePiece*>> held;
    for (int c = 0; c < 4; ++c) {
        GizmoLocomote* g = scene.Construction(10.0f * c);
        for (int k = 0; k < 2; ++k)
            held.emplace_back(g, scene.Piece(g, 10.0f * c + 0.5f * k, 0.3f, 0.0f, kLocoMaxStuds));
    }
    for (auto _ : state) {
        int32_t near = 0;
        for (auto& [g, p] : held) {
            const float* pm = Matrix(p->special);
            const float* bm = Matrix(g->plates[0]->special);
            for (const auto& s : p->studsB) {
                const float sx = pm[12] + s->x, sy = pm[13] + s->y, sz = pm[14] + s->z;
                for (const auto& t : g->plates[0]->studs) {
                    const float dx = sx - (bm[12] + t->x), dy = sy - (bm[13] + t->y), dz = sz - (bm[14] + t->z);
                    near += dx * dx + dy * dy + dz * dz < 0.04f * 0.04f;
                }
            }
        }
        benchmark::DoNotOptimize(near);
    }
}
BENCHMARK(BM_LocomotePlainStudDistances);

// A tower of 40 clicked unit pieces on a plate: every piece joins the one
// below (the first joins the plate), 40 joins made per rebuild.
GizmoLocomote* Tower(Scene& scene)
{
    GizmoLocomote* g = scene.Construction(0.0f);
    g->plates[0]->studs.clear();
    Scene::Stud(g->plates[0]->studs, 0, 1.015f, 0, 0);
    Matrix(g->plates[0]->special)[13] = -1.0f;
    for (int i = 0; i < 40; ++i) {
        LocomotePiece* p = scene.Piece(g, 0, static_cast<float>(i), 0, 0);
        Scene::Stud(p->studsA, 0, 1.015f, 0, 0);
        Scene::Stud(p->studsB, 0, 0.015f, 0, 1);
        p->state = kLocoClicked;
    }
    return g;
}

void BM_LocomoteRebuildJoins(benchmark::State& state)
{
    Scene scene;
    GizmoLocomote* g = Tower(scene);
    for (auto _ : state) {
        GizmoLocomote_RebuildJoins(g, nullptr, nullptr);
        benchmark::DoNotOptimize(g->joins.size());
        state.PauseTiming();
        for (auto& p : g->pieces) {
            GizmoLocomote_RemovePieceJoins(g, p.get(), nullptr);
            p->state = kLocoClicked;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LocomoteRebuildJoins);

void BM_LocomoteDirectGlueJoints(benchmark::State& state)
{
    Scene scene;
    GizmoLocomote* g = Tower(scene);
    std::vector<GlueJoint*> joints;
    joints.reserve(40);
    for (auto _ : state) {
        Entity* below = g->plates[0]->special->Body();
        for (auto& p : g->pieces) {
            Entity* body = p->special->Body();
            auto* joint = new GlueJoint(body, below);
            KineMatrix frame;
            std::memcpy(frame.Data(), Matrix(p->special), 16 * sizeof(float));
            joint->SetWorldFrames(frame, frame);
            joints.push_back(joint);
            below = body;
        }
        benchmark::DoNotOptimize(joints.data());
        state.PauseTiming();
        for (GlueJoint* j : joints)
            delete j;
        joints.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LocomoteDirectGlueJoints);

} // namespace
