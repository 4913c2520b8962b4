/*
 * Solves motion constraints, held as rows in one block, by projected Gauss-Seidel sweeps. Rows are
 * taken with AllocRows, filled through KineRowLinear or KineRowAngular, turned into effective
 * masses and right-hand sides by Prepare, and then swept by Iterate, which relies on Prepare
 * having replaced null states by the world state. Rows influence each other only through the force
 * and torque accumulators of the body states, which hold sums already multiplied by inverse mass
 * and inertia. Cloth records sit in a linked list beside the rows; PrepareCloth calls Prepare
 * itself, so it covers both.
 */
#include "physics/KineSolver.h"

#include "physics/Cloth.h"
#include "physics/Entity.h"
#include "physics/KineAlloc.h"
#include "physics/KineBodyState.h"
#include "physics/KineEngine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

KineSolver* KineSolver::instance = nullptr;

namespace {

constexpr int32_t kRowBytes = (int32_t)sizeof(KineSolverRow) * KINE_SOLVER_ROW_CAPACITY;

inline float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The inverse-mass groups of one side; false when the side is the world.
bool SideGroups(KineBodyState*& state, const float* linear, const float* angular, KineVec4& linGroup,
                KineVec4& angGroup)
{
    linGroup = KineVec(0, 0, 0, 0);
    angGroup = KineVec(0, 0, 0, 0);
    KineBodyState& world = KineWorldState();
    // The state is a reference into the row, so a missing side is rewritten to the world here and
    // later code can dereference it without a null test. Its zero groups make it immovable.
    if (!state || state == &world || !state->worldInverseInertia) {
        state = &world;
        return false;
    }
    linGroup = KineVec(linear[0] * state->inverseMass, linear[1] * state->inverseMass,
                       linear[2] * state->inverseMass, state->inverseMass);
    KineVec4 a = KineVec(angular[0], angular[1], angular[2], 1.0f);
    RyVecMtxRotate(angGroup.Data(), a.Data(), state->worldInverseInertia->Data());
    angGroup.w = 1.0f;
    return true;
}

}  // namespace

void KineSolver::Create()
{
    if (instance)
        return;
    KineSolver* s = KineNewRecord<KineSolver>();
    std::memset(&s->cloths, 0, sizeof(s->cloths));
    s->cloths.capacity = 128;
    s->rowCount = 0;
    s->rowCapacity = KINE_SOLVER_ROW_CAPACITY;
    s->rows = (KineSolverRow*)KineAlloc(kRowBytes);
    // Without a block the capacity becomes 0, which sends AllocRows to its scratch rows and lets a
    // later ReserveRows try again.
    if (s->rows)
        std::memset((void*)s->rows, 0, (size_t)kRowBytes);
    else
        s->rowCapacity = 0;
    s->clothConstraints = nullptr;
    instance = s;
}

void KineSolver::Destroy()
{
    KineSolver* s = instance;
    if (!s)
        return;
    instance = nullptr;
    while (KineClothConstraint* c = s->clothConstraints) {
        s->clothConstraints = c->next;
        // A record that is its cloth's own solverRecord is only unlinked, because the cloth still
        // points at it; the others are freed. The test reads c->cloth, so a listed record's cloth
        // must still exist.
        if (!c->cloth || c->cloth->solverRecord != c)
            KineDeleteRecord(c);
        else
            c->next = c->prev = nullptr;
    }
    if (s->rows)
        KineFree(s->rows, (int32_t)sizeof(KineSolverRow) * s->rowCapacity);
    KineDeleteRecord(s);
}

bool KineSolver::ReserveRows(int32_t count)
{
    if (count <= rowCapacity)
        return true;
    // Grown by half again at least, so that a growing island seldom reallocates.
    int64_t grown = std::max<int64_t>(count, (int64_t)rowCapacity + rowCapacity / 2);
    // Computed in 64 bits because KineAlloc takes an int32_t size. With capacity 2867 and a count
    // of 3000, grown is max(3000, 2867 + 1433) = 4300 rows.
    int64_t bytes = grown * (int64_t)sizeof(KineSolverRow);
    if (bytes > INT32_MAX)
        return false;
    auto* block = (KineSolverRow*)KineAlloc((int32_t)bytes);
    if (!block)
        return false;
    std::memset((void*)block, 0, (size_t)bytes);
    // The old block goes only after the new one is in hand, so a failed call leaves rows, capacity
    // and count as they were. KineFree needs the old size, hence rowCapacity changes afterwards.
    if (rows)
        KineFree(rows, (int32_t)sizeof(KineSolverRow) * rowCapacity);
    rows = block;
    rowCapacity = (int32_t)grown;
    rowCount = 0;
    return true;
}

KineSolverRow* KineSolver::AllocRows(int32_t n)
{
    static KineSolverRow spare[8];
    if (!rows || rowCapacity < n) {
        // No block (or a request larger than it): scratch rows that nobody reads.
        std::memset((void*)spare, 0, sizeof(spare));
        return spare;
    }
    // With capacity 2867 and rowCount 2865, a request for 3 rows does not fit: the start of the
    // block is returned and rowCount stays 2865.
    if (rowCount + n <= rowCapacity) {
        KineSolverRow* r = &rows[rowCount];
        rowCount += n;
        return r;
    }
    return rows;
}

void KineSolver::Prepare(float h)
{
    KineBodyState& world = KineWorldState();
    // Iterate reads the world's accumulators like those of a body but never writes them, so they
    // must start at zero.
    world.force = KineVec(0, 0, 0, 0);
    world.torque = KineVec(0, 0, 0, 0);
    for (int32_t i = 0; i < rowCount; ++i) {
        KineSolverRow& r = rows[i];
        // Warm start: the force already stored in the row is applied to the accumulators before
        // the first sweep. Both sides must pass through SideGroups before the velocities below are
        // read.
        if (SideGroups(r.stateA, r.linearA, r.angularA, r.invMassLinearA, r.invInertiaAngularA)) {
            RyVecMulAdd(r.stateA->force.Data(), r.stateA->force.Data(), r.invMassLinearA.Data(),
                        r.force);
            RyVecMulAdd(r.stateA->torque.Data(), r.stateA->torque.Data(),
                        r.invInertiaAngularA.Data(), r.force);
        }
        if (SideGroups(r.stateB, r.linearB, r.angularB, r.invMassLinearB, r.invInertiaAngularB)) {
            RyVecMulAdd(r.stateB->force.Data(), r.stateB->force.Data(), r.invMassLinearB.Data(),
                        r.force);
            RyVecMulAdd(r.stateB->torque.Data(), r.stateB->torque.Data(),
                        r.invInertiaAngularB.Data(), r.force);
        }
        float jv = Dot3(r.linearA, r.stateA->velocity.Data()) +
                   Dot3(r.angularA, r.stateA->angularVelocity.Data()) +
                   Dot3(r.linearB, r.stateB->velocity.Data()) +
                   Dot3(r.angularB, r.stateB->angularVelocity.Data());
        r.velocityTerm = h != 0.0f ? jv / h : 0.0f;
        float k = r.softness + Dot3(r.linearA, r.invMassLinearA.Data()) +
                  Dot3(r.angularA, r.invInertiaAngularA.Data()) +
                  Dot3(r.linearB, r.invMassLinearB.Data()) +
                  Dot3(r.angularB, r.invInertiaAngularB.Data());
        // The sum is zero when neither side can move and there is no softness; 1 then avoids the
        // division. A unit linear row between a body of inverse mass 0.5 and the world gives 1 /
        // 0.5 = 2.
        r.effectiveMass = k != 0.0f ? 1.0f / k : 1.0f;
        // Here h is the inverse time step, as PrepareCloth passes it. With target 0.1, h = 60 and
        // a relative velocity of 1, the result is (6 - 1) * 60 = 300.
        r.rhs = (r.target * h - jv) * h;
    }
}

void KineSolver::Iterate()
{
    KineBodyState* world = &KineWorldState();
    for (int32_t i = 0; i < rowCount; ++i) {
        KineSolverRow& r = rows[i];
        // A row with an owner takes its bounds from the owner's current force, renewed in each
        // sweep: friction 0.5 and an owner force of -10 give the range -5 to 5.
        if (r.owner) {
            float bound = std::fabs(r.friction * r.owner->force);
            r.upperBound = bound;
            r.lowerBound = -bound;
        }
        KineBodyState* a = r.stateA;
        KineBodyState* b = r.stateB;
        float ja = Dot3(r.linearA, a->force.Data()) + Dot3(r.angularA, a->torque.Data()) +
                   Dot3(r.linearB, b->force.Data()) + Dot3(r.angularB, b->torque.Data());
        // The total force is clamped, not the change, so a later sweep can take back what an
        // earlier one added. The lower bound is applied last and wins if the bounds cross.
        float candidate = std::fmin(r.upperBound, r.force + r.effectiveMass * (r.rhs - ja));
        float f = std::fmax(r.lowerBound, candidate);
        float delta = f - r.force;
        r.force = f;
        // Only the change is added, and at once, so the next rows of the same sweep already see
        // it.
        if (a != world) {
            RyVecMulAdd(a->force.Data(), a->force.Data(), r.invMassLinearA.Data(), delta);
            RyVecMulAdd(a->torque.Data(), a->torque.Data(), r.invInertiaAngularA.Data(), delta);
        }
        if (b != world) {
            RyVecMulAdd(b->force.Data(), b->force.Data(), r.invMassLinearB.Data(), delta);
            RyVecMulAdd(b->torque.Data(), b->torque.Data(), r.invInertiaAngularB.Data(), delta);
        }
    }
}

void KineSolver::AddCloth(Cloth* cloth)
{
    // Duplicates are looked for before the capacity, so adding a listed cloth again to a full list
    // is not counted as a refusal.
    for (int32_t i = 0; i < cloths.count; ++i)
        if (cloths.items[i] == cloth)
            return;
    if (cloths.count >= 128) {
        KineGetStats().listRefusals++;
        return;
    }
    cloths.items[cloths.count++] = cloth;
}

void KineSolver::PrepareCloth(float invDt)
{
    // Records that were not filled again since the last preparation.
    for (KineClothConstraint* c = clothConstraints; c;) {
        // Read before the record may be freed, as unlinking also clears its links.
        KineClothConstraint* next = c->next;
        if (c->stale) {
            KineListUnlink(clothConstraints, c);
            c->body = nullptr;
            KineDeleteRecord(c);
        }
        c = next;
    }
    for (int32_t i = 0; i < cloths.count; ++i) {
        KineClothConstraint* c = cloths.items[i]->solverRecord;
        if (!c || !c->p0)
            continue;
        KineListPush(clothConstraints, c);
        KineVec4 centre = KineVec(0, 0, 0);
        // The anchor is the origin without a body, the state's position if the body has a state,
        // and otherwise the position row of its matrix.
        if (c->body)
            centre = c->body->state ? c->body->state->position : c->body->matrix.row[3];
        KineVec4 v;
        RyVecSub(v.Data(), centre.Data(), c->p0->position.Data());
        float d = RyVecLength(v.Data());
        // A particle 2 units from the anchor gets a bias of 0.6. At distance 0 the direction stays
        // zero and the division is skipped.
        c->bias = 0.3f * d;
        if (d != 0.0f)
            RyVecScale(v.Data(), v.Data(), 1.0f / d);
        c->direction = KineVec(v.x, v.y, v.z, 1.0f);
        c->negDirection = KineVec(-v.x, -v.y, -v.z, 1.0f);
        c->angularTerm = KineVec(0, 0, 0, 1.0f);
    }
    // Runs even when no cloth is listed, since the rows need it too.
    Prepare(invDt);
    if (clothConstraints)
        PrepareClothConstraints(invDt);
    for (int32_t i = 0; i < cloths.count; ++i)
        PrepareClothLinks(cloths.items[i], invDt);
}

void KineSolver::DropClothRecords(const Cloth* cloth)
{
    for (KineClothConstraint* c = clothConstraints; c;) {
        KineClothConstraint* next = c->next;
        // The cloth's own attachment record is spared; only its other records are freed.
        if (c->cloth == cloth && c != cloth->solverRecord) {
            KineListUnlink(clothConstraints, c);
            c->body = nullptr;
            KineDeleteRecord(c);
        }
        c = next;
    }
}

void KineSolver::DetachClothRecord(KineClothConstraint* record)
{
    if (!record)
        return;
    // The list is searched first, so a record that is not in it is left untouched.
    for (KineClothConstraint* c = clothConstraints; c; c = c->next)
        if (c == record) {
            KineListUnlink(clothConstraints, record);
            return;
        }
}

namespace {

// Resets owner, friction and softness, so a caller that wants them sets them after filling the
// row. stateA and stateB are not touched and must be set by the caller as well.
void RowParameters(KineSolverRow& r, float lower, float upper, float target, float force)
{
    r.lowerBound = lower;
    r.upperBound = upper;
    r.effectiveMass = 1.0f;
    r.friction = 0.0f;
    r.target = target;
    r.force = force;
    r.owner = nullptr;
    r.softness = 0.0f;
}

}  // namespace

// A positive force pushes A along dir and B against it. The cross products are ordered so that the
// row measures the velocity of A's point minus that of B's along dir: with dir = (0, 1, 0) and
// both arms (1, 0, 0), the angular parts are (0, 0, 1) and (0, 0, -1) and a shared spin cancels.
void KineRowLinear(KineSolverRow& r, const KineVec4& dir, const KineVec4& rA, const KineVec4& rB,
                   float lower, float upper, float target, float force)
{
    KineVec4 t;
    for (int k = 0; k < 3; ++k) {
        r.linearA[k] = dir[k];
        r.linearB[k] = -dir[k];
    }
    RyVecCross(t.Data(), rA.Data(), dir.Data());
    r.angularA[0] = t.x, r.angularA[1] = t.y, r.angularA[2] = t.z;
    RyVecCross(t.Data(), dir.Data(), rB.Data());
    r.angularB[0] = t.x, r.angularB[1] = t.y, r.angularB[2] = t.z;
    RowParameters(r, lower, upper, target, force);
}

// With equal axes the row measures the spin of B minus that of A about the axis, the opposite sign
// to the linear row.
void KineRowAngular(KineSolverRow& r, const KineVec4& axisA, const KineVec4& axisB, float lower,
                    float upper, float target, float force)
{
    for (int k = 0; k < 3; ++k) {
        r.linearA[k] = 0.0f;
        r.linearB[k] = 0.0f;
        r.angularA[k] = -axisA[k];
        r.angularB[k] = axisB[k];
    }
    RowParameters(r, lower, upper, target, force);
}
