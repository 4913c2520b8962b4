// Stud joins: the glue joints that hold clicked pieces, the join graph over
// them, the piece state changes and the ways a join is broken.

#include "game/locomote/GizmoLocomote.h"
#include "game/specials/KuboSpecial.h"
#include "game/sound/GameSfx.h"
#include "game/locomote/LocomoteBodies.h"

#include "game/characters/CharacterGizmoTarget.h"
#include "game/controls/GamePads.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "physics/Joint.h"
#include "physics/KineScene.h"

#include <cmath>
#include <cstring>

namespace {

// Keeps the graph of glue joints between construction parts and the piece states that follow from
// it. Joins are added when a piece clicks onto a stud and dropped when it is knocked, hit or
// released, while GizmoLocomote_RebuildJoins brings states, solve flags and masks in line with the
// joins that are left. The central question is whether a part reaches a base plate through the
// joins: an assembly that does not is glued and switched on as a loose body.
// LocomotePiece_SetState calls the rebuild and the rebuild reads and writes piece states, so the
// order of joins, state writes and rebuilds matters.
constexpr int32_t kClickSound = 270;
// The search for a base plate gives up once its list holds more than this many parts, so a search
// looks at 25 parts at most, the starting one included. A part further along the chain than that
// counts as not tied to a base.
constexpr int32_t kMaxVisited = 24;
constexpr int32_t kMaxNeighbours = 8;
constexpr float kTouch = 0.04f;

// Shared scratch list, cleared whenever GizmoLocomote_FindBaseJoin is called without a list of its
// own. Starting a second such search while one is still running would wipe the first one's record
// of visited parts, so the recursion has to pass the list along.
std::vector<LocomotePart*> gVisited; // the depth-first search's parts

bool Holds(const KuboStudJoin* j, const Entity* body)
{
    return j->joint && (j->joint->bodyA == body || j->joint->bodyB == body);
}

bool Between(const KuboStudJoin* j, const Entity* a, const Entity* b)
{
    return j->joint && ((j->joint->bodyA == a && j->joint->bodyB == b) || (j->joint->bodyA == b && j->joint->bodyB == a));
}

const Entity* OtherBody(const KuboStudJoin* j, const Entity* body)
{
    // Must be called with a join that holds the body; for a body on neither side it would simply
    // return bodyA. Callers check Holds first, which also rules out a null joint.
    return j->joint->bodyA == body ? j->joint->bodyB : j->joint->bodyA;
}

KineScene* SceneOf(WorldInfo* level) { return level ? level->physicsScene : nullptr; }


void SwitchOn(LocomotePiece* p)
{
    if (!p->special)
        return;
    // A body that is already simulated needs no switching on, so this acts on pieces whose body is
    // missing or at rest.
    Entity* body = LocomotePart_Body(p);
    if (body && LocomoteBody_Simulated(body))
        return;
    p->special->EnableObject(1);
}

void ClickFeedback(bool rumble)
{
    GameSfx_Play(kClickSound, nullptr, 0);
    if (rumble)
        GamePad_RumbleAllPlayers(0.1f, 0.1f, 0);
}

void CapturePose(LocomotePiece* p)
{
    Entity* body = LocomotePart_Body(p);
    if (body)
        LocomoteBody_Pose(body, p->bodyPose);
}

void EnableJoinsBetween(GizmoLocomote* g, const Entity* a, const Entity* b)
{
    // Two parts can share more than one join, so the loop goes on after the first match and
    // enables each join of the pair.
    for (const auto& j : g->joins)
        if (Between(j.get(), a, b))
            j->joint->solve = 1;
}

bool TiedToBase(GizmoLocomote* g, LocomotePart* p) { return GizmoLocomote_FindBaseJoin(g, p, nullptr) != nullptr; }

// Shared worker of the two removal functions: with pair set it drops the joins linking a and b,
// otherwise those that touch a, and b is ignored. Pointers to the removed joins, such as one
// returned by GizmoLocomote_AddStudJoin, are dead afterwards, and no caller may be iterating
// g->joins at the time.
void RemoveWhere(GizmoLocomote* g, WorldInfo* level, const Entity* a, const Entity* b, bool pair)
{
    KineScene* scene = SceneOf(level);
    auto& joins = g->joins;
    for (size_t i = 0; i < joins.size();) {
        KuboStudJoin* j = joins[i].get();
        if (pair ? Between(j, a, b) : Holds(j, a)) {
            // The scene has to let go of the joint before the delete below, since RemoveJoint
            // still needs the object. Without a level there is no scene to tell and the joint is
            // just deleted.
            if (scene && j->joint->active)
                scene->RemoveJoint(j->joint);
            delete j->joint; // back to the physics pool, inside its critical section
            joins.erase(joins.begin() + static_cast<std::ptrdiff_t>(i));
            // The erase moved the next join into slot i, so the index stays put; advancing here
            // would skip that join.
            continue;
        }
        ++i;
    }
}

template <class F> void ForEachLocomote(WorldInfo* level, F f)
{
    // A negative type id means there is no manager to ask for, so the walk is skipped without
    // touching the level.
    GizmoManager* m = gGizmoLocomoteType >= 0 ? GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gGizmoLocomoteType)
                                              : nullptr;
    if (!m)
        return;
    for (GizmoBase* g = m->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* l = dynamic_cast<GizmoLocomote*>(g))
            f(l);
}
} // namespace

bool GizmoLocomote_IsBasePlate(GizmoLocomote* g, const LocomotePart* part)
{
    if (!g || !part)
        return false;
    for (const auto& p : g->plates)
        if (p.get() == part)
            return true;
    for (const auto& p : g->extraPlates)
        if (p.get() == part)
            return true;
    return false;
}

// Maps a physics body back to its part, trying pieces first, then plates, then the extra plates if
// asked. The neighbour search passes false for withExtra, so a join to an extra plate resolves to
// null there.
LocomotePart* GizmoLocomote_PartOfBody(GizmoLocomote* g, const Entity* body, bool withExtra)
{
    if (!g)
        return nullptr;
    for (const auto& p : g->pieces)
        if (LocomotePart_Body(p.get()) == body)
            return p.get();
    for (const auto& p : g->plates)
        if (LocomotePart_Body(p.get()) == body)
            return p.get();
    if (withExtra)
        for (const auto& p : g->extraPlates)
            if (LocomotePart_Body(p.get()) == body)
                return p.get();
    return nullptr;
}

// Creates the joint, adds it to the level's scene and stores it in g->joins, which owns the
// returned join; the pointer survives growth of the list but not removal of the join. The anchor
// must be a full 16-float world matrix. The order of a and b matters: the resting plate is
// recorded when the plate is b and the piece is a.
KuboStudJoin* GizmoLocomote_AddStudJoin(GizmoLocomote* g, LocomotePart* a, LocomotePart* b, const float* anchor,
                                        WorldInfo* level)
{
    Gizmo_AssertGameThread();
    if (!g || !a || !b || !anchor)
        return nullptr;
    Entity* bodyA = LocomotePart_Body(a);
    Entity* bodyB = LocomotePart_Body(b);
    // The joint comes from the physics pool, which takes its own critical section.
    auto* joint = new GlueJoint(bodyA, bodyB);
    KineMatrix frame;
    std::memcpy(frame.Data(), anchor, 16 * sizeof(float));
    // Both sides get the same world frame, so the joint holds the bodies in the relative pose they
    // have at this moment. The parts must therefore be in their final place before the call.
    joint->SetWorldFrames(frame, frame);
    joint->solve = 0; // a new glue joint starts disabled
    joint->collideConnected = 0;
    if (KineScene* scene = SceneOf(level))
        scene->AddJoint(joint, 0);
    auto join = std::make_unique<KuboStudJoin>(joint);
    // The new join is not in g->joins yet, so the tie test and the search below see the graph as
    // it was before this call.
    const bool tied = TiedToBase(g, a) || TiedToBase(g, b);
    for (const auto& j : g->joins)
        if (Between(j.get(), bodyA, bodyB)) {
            j->joint->solve = tied ? 1 : 0;
            break;
        }
    if (GizmoLocomote_IsBasePlate(g, b) && a->partKind == kLocoPartPiece)
        static_cast<LocomotePiece*>(a)->restingPlate = b;
    g->joins.push_back(std::move(join));
    return g->joins.back().get();
}

void GizmoLocomote_RemovePieceJoins(GizmoLocomote* g, LocomotePart* part, WorldInfo* level)
{
    if (g && part)
        RemoveWhere(g, level, LocomotePart_Body(part), nullptr, false);
}

void GizmoLocomote_RemoveJoinBetween(GizmoLocomote* g, LocomotePart* a, LocomotePart* b, WorldInfo* level)
{
    if (g && a && b)
        RemoveWhere(g, level, LocomotePart_Body(a), LocomotePart_Body(b), true);
}

// Counts joins rather than distinct parts, so a neighbour held by two joins is listed twice. The
// count stops at max, and out may be null when just the number matters. A join whose other body
// belongs to no piece or plate still counts and leaves a null entry, even with piecesOnly, so
// callers must test the entries.
int32_t GizmoLocomote_GetJoinedNeighbours(GizmoLocomote* g, LocomotePart* part, LocomotePart** out, int32_t max,
                                          int32_t piecesOnly)
{
    if (!g || !part)
        return 0;
    const Entity* body = LocomotePart_Body(part);
    int32_t n = 0;
    for (const auto& j : g->joins) {
        if (n >= max)
            break;
        if (!Holds(j.get(), body))
            continue;
        LocomotePart* other = GizmoLocomote_PartOfBody(g, OtherBody(j.get(), body), false);
        if (piecesOnly && other && other->partKind != kLocoPartPiece)
            continue;
        if (out)
            out[n] = other;
        ++n;
    }
    return n;
}

// Depth-first search over the joins for a way to a base plate. The result is the join that touches
// the plate, which may belong to another piece further down the chain: for a stack plate, A, B,
// asking about B returns the join between A and the plate. Pass null to start a search; a list is
// passed on by the recursion and stops it from circling in closed loops of pieces.
KuboStudJoin* GizmoLocomote_FindBaseJoin(GizmoLocomote* g, LocomotePart* part, std::vector<LocomotePart*>* visited)
{
    if (!g || !part)
        return nullptr;
    if (!visited) {
        gVisited.clear();
        gVisited.push_back(part);
        visited = &gVisited;
    } else {
        if (static_cast<int32_t>(visited->size()) > kMaxVisited)
            return nullptr;
        for (LocomotePart* v : *visited)
            if (v == part)
                return nullptr;
        visited->push_back(part);
    }
    const Entity* body = LocomotePart_Body(part);
    // Direct joins to a plate are tested before any neighbour is entered, so a piece sitting on a
    // plate is answered without recursion.
    for (const auto& plate : g->plates) {
        const Entity* plateBody = LocomotePart_Body(plate.get());
        for (const auto& j : g->joins)
            if (Between(j.get(), body, plateBody))
                return j.get();
    }
    if (g->plates.empty() || !LocomotePart_Body(g->plates[0].get()))
        return nullptr;
    LocomotePart* neighbours[kMaxNeighbours];
    const int32_t n = GizmoLocomote_GetJoinedNeighbours(g, part, neighbours, kMaxNeighbours, 0);
    // Null entries stand for joined bodies outside pieces and plates and cannot be followed.
    for (int32_t i = 0; i < n; ++i)
        if (neighbours[i])
            if (KuboStudJoin* j = GizmoLocomote_FindBaseJoin(g, neighbours[i], visited))
                return j;
    return nullptr;
}

void GizmoLocomote_SplitNeighbours(GizmoLocomote*, LocomotePart* part, int32_t count, LocomotePart** neighbours,
                                   int32_t* belowCount, LocomotePart** below, int32_t* aboveCount,
                                   LocomotePart** above)
{
    *belowCount = *aboveCount = 0;
    float m[16];
    LocomotePart_Matrix(part, m);
    for (int32_t i = 0; i < count; ++i) {
        if (!neighbours[i])
            continue;
        float n[16];
        LocomotePart_Matrix(neighbours[i], n);
        // The offset between the two positions is projected on the part's own up axis, the second
        // matrix row, so below and above follow the part when it is tilted. For an upright part at
        // height 2 and a neighbour at height 1.5 the result is -0.5, which means below. A
        // neighbour at exactly the same height lands in neither list.
        const float d[3] = {n[12] - m[12], n[13] - m[13], n[14] - m[14]};
        const float height = d[0] * m[4] + d[1] * m[5] + d[2] * m[6];
        if (height < 0.0f && *belowCount < kMaxNeighbours)
            below[(*belowCount)++] = neighbours[i];
        else if (height > 0.0f && *aboveCount < kMaxNeighbours)
            above[(*aboveCount)++] = neighbours[i];
    }
}

// Answers for pieces alone and looks at direct joins only: a piece resting on another piece gets
// null even if that one stands on a plate. Extra plates come back from the neighbour search as
// null entries, so the result is one of g->plates.
LocomotePart* GizmoLocomote_FindSupportingBasePlate(GizmoLocomote* g, LocomotePart* part)
{
    if (!g || !part || part->partKind != kLocoPartPiece || GizmoLocomote_IsBasePlate(g, part))
        return nullptr;
    LocomotePart* neighbours[kMaxNeighbours];
    LocomotePart *below[kMaxNeighbours], *above[kMaxNeighbours];
    int32_t nb = 0, na = 0;
    const int32_t n = GizmoLocomote_GetJoinedNeighbours(g, part, neighbours, kMaxNeighbours, 0);
    GizmoLocomote_SplitNeighbours(g, part, n, neighbours, &nb, below, &na, above);
    for (int32_t i = 0; i < nb; ++i)
        if (GizmoLocomote_IsBasePlate(g, below[i]))
            return below[i];
    return nullptr;
}

// Rebuilds both masks from nothing, one bit per joined part by its index in the owner's list.
// Joins to pieces 0 and 3 and to plate 1 give a pieceMask of 0x0009 and a plateMask of 0x0002. A
// piece without an owner ends with both masks at zero.
void LocomotePiece_UpdateJoinMasks(LocomotePiece* p)
{
    if (!p)
        return;
    p->pieceMask = p->plateMask = 0;
    GizmoLocomote* g = p->owner;
    if (!g)
        return;
    const Entity* body = LocomotePart_Body(p);
    for (const auto& j : g->joins) {
        if (!Holds(j.get(), body))
            continue;
        const Entity* other = OtherBody(j.get(), body);
        bool found = false;
        for (int32_t n = 0; n < g->PieceCount() && !found; ++n)
            if (LocomotePart_Body(g->Piece(n)) == other) {
                // Set even when the index has no bit in the mask, so a match among the pieces also
                // ends the search before the plates are tried.
                found = true;
                if (n < 16)
                    p->pieceMask = static_cast<uint16_t>(p->pieceMask | (1u << n));
            }
        for (size_t n = 0; n < g->plates.size() && !found; ++n)
            if (LocomotePart_Body(g->plates[n].get()) == other) {
                found = true;
                if (n < 8)
                    p->plateMask = static_cast<uint16_t>(p->plateMask | (1u << n));
            }
    }
}

// Brings the construction in line with its joins in fixed passes: add missing joins of clicked
// pieces, let unjoined ones float, refresh bounds, glue assemblies that have no base, free lone
// pieces, then recompute the masks. The later passes count on the joins made by the first, and the
// masks come last because they mirror the finished graph. States are written straight to the
// pieces here, because LocomotePiece_SetState can call back into this function.
void GizmoLocomote_RebuildJoins(GizmoLocomote* g, LocomotePiece*, WorldInfo* level)
{
    Gizmo_AssertGameThread();
    if (!g)
        return;
    // Looks at the live list, so a join added earlier in this same rebuild already counts and a
    // pair touching at several studs gets one joint.
    auto joined = [&](LocomotePart* a, LocomotePart* b) {
        const Entity *ba = LocomotePart_Body(a), *bb = LocomotePart_Body(b);
        for (const auto& j : g->joins)
            if (Between(j.get(), ba, bb))
                return true;
        return false;
    };
    // Keeps the part's axes and replaces the translation row with the given point.
    auto anchorAt = [](LocomotePart* part, const float* point, float* anchor) {
        LocomotePart_Matrix(part, anchor);
        anchor[12] = point[0];
        anchor[13] = point[1];
        anchor[14] = point[2];
        anchor[15] = 1.0f;
    };
    // Clicked pieces join what touches them, below and above.
    for (const auto& up : g->pieces) {
        LocomotePiece* p = up.get();
        if (p->state != kLocoClicked)
            continue;
        LocomotePart* parts[kMaxNeighbours];
        LocomoteStud studs[kMaxNeighbours];
        const int32_t n = GizmoLocomote_FindTouchingStuds(g, p, parts, studs, kMaxNeighbours);
        for (int32_t i = 0; i < n; ++i) {
            if (parts[i] == p || joined(p, parts[i]))
                continue;
            float anchor[16];
            const float point[3] = {studs[i].x, studs[i].y, studs[i].z};
            anchorAt(parts[i], point, anchor);
            GizmoLocomote_AddStudJoin(g, p, parts[i], anchor, level);
        }
        LocomotePart* abovePart[kMaxNeighbours];
        const LocomoteStud* aboveStud[kMaxNeighbours];
        int32_t na = 0;
        for (size_t t = 0; t < p->studsA.size() && t < kLocoMaxStuds && na < kMaxNeighbours; ++t) {
            bool done = false;
            // The first piece that matches this stud wins: the break leaves just the stud loop,
            // and the done flag makes the remaining pieces pass without a test. Each stud thus
            // adds at most one entry, and the outer loop stops at eight.
            for (const auto& oq : g->pieces) {
                if (done || oq.get() == p)
                    continue;
                for (size_t s = 0; s < oq->studsB.size() && s < kLocoMaxStuds; ++s)
                    if (GizmoLocomote_MatchStud(kTouch, p, p->studsA[t].get(), oq.get(), oq->studsB[s].get(), nullptr)) {
                        abovePart[na] = oq.get();
                        aboveStud[na++] = oq->studsB[s].get();
                        done = true;
                        break;
                    }
            }
        }
        for (int32_t i = 0; i < na; ++i) {
            if (joined(p, abovePart[i]))
                continue;
            float anchor[16];
            const float point[3] = {aboveStud[i]->x, aboveStud[i]->y, aboveStud[i]->z};
            anchorAt(abovePart[i], point, anchor);
            GizmoLocomote_AddStudJoin(g, p, abovePart[i], anchor, level);
        }
    }
    // Clicked pieces that lost everything float again.
    for (const auto& p : g->pieces)
        if (p->state == kLocoClicked && GizmoLocomote_GetJoinedNeighbours(g, p.get(), nullptr, kMaxNeighbours, 0) == 0)
            p->state = kLocoLevitate;
    // Moving pieces get fresh bounds.
    for (const auto& p : g->pieces)
        if (p->state != kLocoIdle && p->state != kLocoClicked && p->state != kLocoGlued &&
            p->state != kLocoCorrected && p->special)
            p->special->UpdateEngineObject();
    // Assemblies without a base plate are glued and simulated.
    for (const auto& up : g->pieces) {
        LocomotePiece* p = up.get();
        // Assemblies that reach a base plate keep their states and solve flags in this pass.
        if (TiedToBase(g, p))
            continue;
        LocomotePart* neighbours[kMaxNeighbours];
        const int32_t n = GizmoLocomote_GetJoinedNeighbours(g, p, neighbours, kMaxNeighbours, 0);
        if (n > 0) {
            if (p->state == kLocoIdle || p->state == kLocoClicked) {
                p->state = kLocoGlued;
                SwitchOn(p);
                // New joints start with solve off, so a loose assembly would fall apart without
                // this step. Each newly glued piece enables its joins to its direct neighbours,
                // and together they cover the assembly.
                for (int32_t i = 0; i < n; ++i)
                    if (neighbours[i])
                        EnableJoinsBetween(g, LocomotePart_Body(p), LocomotePart_Body(neighbours[i]));
            }
        } else if (p->state == kLocoGlued) {
            p->state = kLocoIdle;
            SwitchOn(p);
        }
    }
    // Glued pieces with no joined neighbour left come loose; every piece's join masks are refreshed.
    for (const auto& p : g->pieces)
        if (p->state == kLocoGlued && GizmoLocomote_GetJoinedNeighbours(g, p.get(), nullptr, kMaxNeighbours, 0) == 0)
            p->state = kLocoIdle;
    for (const auto& p : g->pieces)
        LocomotePiece_UpdateJoinMasks(p.get());
}

// Runs the side effects of leaving the old state and entering the new one, then stores the state,
// resets its timer and records the body's pose. The state on return may differ from the one asked
// for, because a rebuild at the end can change it again.
void LocomotePiece_SetState(LocomotePiece* p, uint32_t state, WorldInfo* level)
{
    if (!p)
        return;
    const uint32_t old = p->state;
    GizmoLocomote* g = p->owner;
    if (state == kLocoClicked)
        ClickFeedback(true);
    Entity* body = LocomotePart_Body(p);
    if (old == kLocoRespawnWait && state != kLocoRespawnWait && body)
        LocomoteBody_Wake(body);
    // Leaving a joined state for idle or levitate counts as coming loose, and so does going from
    // clicked to glued. It gives the click feedback, drops clickTarget2 and switches the object
    // on.
    const bool loosened = ((old == kLocoClicked || old == kLocoGlued) && (state == kLocoIdle || state == kLocoLevitate)) ||
                          (old == kLocoClicked && state == kLocoGlued);
    if (old == kLocoGlued && state == kLocoGlued) {
        p->state = state;
        p->stateTimer = 0.0f;
        CapturePose(p);
        return;
    }
    if (loosened) {
        ClickFeedback(true);
        p->clickTarget2 = nullptr;
    }
    switch (state) {
    case kLocoIdle:
        if (old == kLocoRespawnWait && p->special)
            p->special->SetVisible(1);
        // Idle pieces go back to physics just when the construction is visible; the scene check
        // keeps a body from being added twice.
        if (old != kLocoIdle && g && (g->flags & kGizmoVisible)) {
            if (p->special)
                p->special->SetSimulated(1);
            if (body && !LocomoteBody_InScene(body))
                LocomoteBody_AddToScene(level, body);
        }
        break;
    case kLocoClicked:
        ClickFeedback(false);
        // p->state still holds the old state during this rebuild, so a piece coming from
        // kLocoClicking gets no joins of its own from it. That is why GizmoLocomote_ClickPieceAt
        // adds the join before it asks for kLocoClicked. Anything the rebuild writes to this
        // piece's state is replaced below.
        GizmoLocomote_RebuildJoins(g, p, level);
        break;
    case kLocoCorrected:
        if (p->special) {
            p->special->SetAnimFlag29(1);
            p->special->SetMatrix(p->placeMatrix);
            p->special->EnableObject(0);
        }
        break;
    case kLocoRespawn:
        if (p->special) {
            p->special->SetVisible(1);
            p->special->SetEngineField176(1);
        }
        break;
    case kLocoPlugged:
        if (g && !(g->options & LOCO_PLUGGED_STAY_ACTIVE) && p->special)
            p->special->SetSimulated(0);
        break;
    default:
        break;
    }
    if (loosened)
        SwitchOn(p);
    p->state = state;
    p->stateTimer = 0.0f;
    // These rebuilds come after the state is stored because they read it: the piece no longer
    // counts as clicked and looks for no new joins. An idle piece that still has joins but no way
    // to a base plate leaves here as kLocoGlued.
    if (old == kLocoClicked && g) {
        if (state == kLocoLevitate) {
            GizmoLocomote_RebuildJoins(g, p, level);
            if (p->state == kLocoIdle)
                GizmoLocomote_RebuildJoins(g, p, level);
        } else if (state == kLocoIdle) {
            GizmoLocomote_RebuildJoins(g, p, level);
        }
    }
    CapturePose(p);
}

// Stores the two points the click has to bring together: clickPoint is the target stud in world
// space, clickStud the piece's stud in its own local space. Both must be set before the state
// change at the end.
void LocomotePiece_BeginClicking(GizmoLocomote*, LocomotePiece* p, const LocomoteStud* pieceStud,
                                 LocomotePart* target, const LocomoteStud* targetStud, WorldInfo* level)
{
    if (!p || !pieceStud || !target || !targetStud)
        return;
    float m[16];
    LocomotePart_Matrix(target, m);
    LocomoteStud_World(targetStud, m, p->clickPoint);
    p->clickPoint[3] = 1.0f;
    p->clickStud[0] = pieceStud->x;
    p->clickStud[1] = pieceStud->y;
    p->clickStud[2] = pieceStud->z;
    p->clickStud[3] = 1.0f;
    LocomotePiece_SetState(p, kLocoClicking, level);
}

// Puts a resting piece at the given matrix and clicks it onto whatever stud it finds there. It
// needs a special and a base plate as resting plate. When no target is found the piece stays at
// the matrix, and when the click is not done yet it stays in kLocoClicking.
void GizmoLocomote_ClickPieceAt(GizmoLocomote* g, WorldInfo* level, LocomotePiece* p, const float* matrix)
{
    if (!g || !p || !matrix || !p->restingPlate || !GizmoLocomote_IsBasePlate(g, p->restingPlate) || !p->special)
        return;
    p->special->SetAnimFlag29(1);
    // The target search is given no matrix, so the piece has to stand at its new place before the
    // search runs.
    p->special->SetMatrix(matrix);
    LocomotePart* target = nullptr;
    const LocomoteStud *pieceStud = nullptr, *targetStud = nullptr;
    if (!GizmoLocomote_FindClickTarget(g, p, &target, &pieceStud, &targetStud, nullptr) || !target)
        return;
    LocomotePiece_BeginClicking(g, p, pieceStud, target, targetStud, level);
    p->status &= ~LOCOPIECE_FROM_BELOW;
    p->clickTarget = p->clickTarget2 = target;
    if (!GizmoLocomote_IsClickDone(g, p))
        return;
    // Turned by the held yaw in the construction frame, then moved so the studs coincide.
    float frame[16], turn[16], m[16];
    GizmoLocomote_GetConstructionFrame(g, frame);
    Gizmo_MatrixFromAngles(turn, 0, p->levitate.heldYaw, 0);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            m[r * 4 + c] = turn[r * 4 + 0] * frame[0 * 4 + c] + turn[r * 4 + 1] * frame[1 * 4 + c] +
                           turn[r * 4 + 2] * frame[2 * 4 + c];
    m[3] = m[7] = m[11] = 0.0f;
    float stud[3];
    for (int32_t c = 0; c < 3; ++c)
        stud[c] = p->clickStud[0] * m[c] + p->clickStud[1] * m[4 + c] + p->clickStud[2] * m[8 + c];
    // Solves for the position that puts the turned stud on the click point. With no rotation, a
    // stud at (0.5, 0, 0.5) and a click point of (10, 2, 3) give a position of (9.5, 2, 2.5).
    for (int32_t c = 0; c < 3; ++c)
        m[12 + c] = p->clickPoint[c] - stud[c];
    m[15] = 1.0f;
    p->special->SetMatrix(m);
    // The plate test is needed beside the tie test, because a plate with nothing joined to it yet
    // has no base join to find.
    if ((GizmoLocomote_IsBasePlate(g, target) || TiedToBase(g, target)))
        p->special->EnableObject(0);
    float anchor[16];
    LocomotePart_Matrix(target, anchor);
    anchor[12] = p->clickPoint[0];
    anchor[13] = p->clickPoint[1];
    anchor[14] = p->clickPoint[2];
    GizmoLocomote_AddStudJoin(g, p, target, anchor, level);
    LocomotePiece_SetState(p, kLocoClicked, level);
}

void GizmoLocomote_KnockLoosePiece(GizmoLocomote* g, KuboSpecial* special, WorldInfo* level)
{
    if (!g || !special)
        return;
    // One piece that is levitating or has the lowest frame flag set blocks knocking for the whole
    // construction.
    for (const auto& p : g->pieces)
        if ((p->frameFlags & 1) || p->state == kLocoLevitate)
            return;
    for (const auto& p : g->pieces)
        if (p->special == special && p->state == kLocoGlued) {
            // The joins go first, so that the rebuild finds the piece alone and leaves it idle;
            // with joins left it would be glued again. The explicit rebuild is needed because
            // LocomotePiece_SetState rebuilds just for pieces that were clicked.
            GizmoLocomote_RemovePieceJoins(g, p.get(), level);
            LocomotePiece_SetState(p.get(), kLocoIdle, level);
            GizmoLocomote_RebuildJoins(g, p.get(), level);
        }
}

void GizmoLocomote_OnCollision(KuboSpecial* special, WorldInfo* level)
{
    ForEachLocomote(level, [&](GizmoLocomote* g) { GizmoLocomote_KnockLoosePiece(g, special, level); });
}

// Breaks the hit piece out of its joins and pushes it along the bolt's direction. Clicked, glued
// and idle pieces react; in any other state the hit is ignored and the joins stay.
void GizmoLocomote_OnBoltHit(GizmoLocomote* g, KuboSpecial* special, WorldInfo* level, const LocomoteBoltHit* hit)
{
    if (!g || !special || !hit || hit->gizmo != g)
        return;
    LocomotePiece* p = g->Piece(hit->part);
    if (!p || p->special != special)
        return;
    Entity* body = LocomotePart_Body(p);
    const float* d = hit->direction;
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Normalises the direction and scales the push with the mass, so light and heavy pieces gain
    // similar speed. For a mass of 2 and a direction of (0, 0, 4) the scale is 0.05 and the push
    // 0.2, which the factor 450 turns into an impulse of 90. A zero direction divides by 1 and
    // gives no push.
    const float scale = (body ? LocomoteBody_Mass(body) * 0.1f : 1.0f) / (length > 0.0f ? length : 1.0f);
    float push[3] = {d[0] * scale, d[1] * scale, d[2] * scale};
    float factor = 0.0f;
    if (p->state == kLocoClicked || p->state == kLocoGlued) {
        GizmoLocomote_RemovePieceJoins(g, p, level);
        LocomotePiece_SetState(p, kLocoIdle, level);
        GizmoLocomote_RebuildJoins(g, p, level);
        factor = 450.0f;
    } else if (p->state == kLocoIdle) {
        GizmoLocomote_RemovePieceJoins(g, p, level);
        GizmoLocomote_RebuildJoins(g, p, level);
        factor = 500.0f;
    } else {
        return;
    }
    for (float& c : push)
        c *= factor;
    if (body)
        LocomoteBody_ApplyImpulse(body, push, hit->point);
}

void GizmoLocomote_OnBoltHitAll(KuboSpecial* special, WorldInfo* level, const LocomoteBoltHit* hit)
{
    ForEachLocomote(level, [&](GizmoLocomote* g) { GizmoLocomote_OnBoltHit(g, special, level, hit); });
}

// Acts when flag is zero and removes the joins alone: piece states and join masks stay as they are
// until the next rebuild.
void GizmoLocomote_ReleaseObject(KuboSpecial* special, int32_t flag, WorldInfo* level)
{
    if (flag != 0 || !special)
        return;
    ForEachLocomote(level, [&](GizmoLocomote* g) {
        for (const auto& p : g->pieces)
            if (p->special == special)
                GizmoLocomote_RemovePieceJoins(g, p.get(), level);
    });
}
