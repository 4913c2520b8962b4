/*
 * Runs the two-player split as a phase machine and turns the line that divides the screen. Update
 * calls StepPhase, which copies the followed points into the views, settles the phase and runs its
 * steps; Update then moves splitBlend. Phase 0 asks for a reset, 1 waits, 2 is split, and 3 and 4
 * run the split-out steps. In phase 2 the view cameras give a merged camera, that gives a screen
 * point per view, and the points give the divider's wanted angle. Merged camera and divider live
 * in the global gSplitScreenSteps, whose line.rest must be set before a reset.
 */
#include "gameapi/splitview/VirtualSplitScreen.h"

#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The step is a two-player one: an adaptor per player 0 and 1.
constexpr int32_t kPhaseAdaptors = 2;
// Angles are held in 16 bits, so 0x4000 is a quarter turn and overflow wraps like the angle
// itself.
constexpr float kUnitsPerTurn = 65536.0f;
constexpr float kTwoPi = 6.28318531f;
// In screen units, where the screen runs from 0 to 1: a line this long through the centre passes
// the edges at any angle, so it is clipped later.
constexpr float kDividerHalfLength = 3.0f;
// Frame time in which the divider covers half of its remaining turn.
constexpr float kDividerHalfLife = 0.6f;

void SetPoint(float* v, float x, float y, float z, float w)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = w;
}

// 16-bit angle of (x, y); the axes give the quarter turns exactly.
int16_t Angle16(float x, float y)
{
    if (x == 0.0f && y == 0.0f) return 0;
    if (y == 0.0f) return int16_t(x > 0.0f ? 0 : 0x8000);
    if (x == 0.0f) return int16_t(y > 0.0f ? 0x4000 : 0xC000);
    return int16_t(int32_t(std::lround(std::atan2(y, x) * kUnitsPerTurn / kTwoPi)) & 0xFFFF);
}

// Folds an angle difference into -32768..32767, the short way round: 28672 - (-28672) = 57344
// becomes -8192, an eighth of a turn back instead of seven eighths forward.
int32_t Wrap16(int32_t a)
{
    return int16_t(uint16_t(a & 0xFFFF));
}

void Rotate2(float* v, const float* centre, int32_t units)
{
    const float r = float(units) * kTwoPi / kUnitsPerTurn;
    const float c = std::cos(r), s = std::sin(r);
    const float x = v[0] - centre[0], y = v[1] - centre[1];
    v[0] = centre[0] + c * x - s * y;
    v[1] = centre[1] + s * x + c * y;
}

// Needs four floats, since z and w are overwritten with 0 and 1. A zero vector keeps x and y at 0
// rather than dividing by zero.
void Normalise2(float* v)
{
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (len > 0.0f) {
        v[0] /= len;
        v[1] /= len;
    }
    v[2] = 0.0f;
    v[3] = 1.0f;
}

SplitScreenView* SlotView(VirtualSplitScreen* s, int32_t slot)
{
    return VirtualSplitScreen_GetSlotView(s, slot);
}

SplitScreenCameraAdaptor* SlotAdaptor(VirtualSplitScreen* s, SplitScreenCameraAdaptor* const* adaptors, int32_t slot)
{
    const int32_t player = VirtualSplitScreen_GetSlotPlayer(s, slot);
    return adaptors && player >= 0 && player < kPhaseAdaptors ? adaptors[player] : nullptr;
}

// Every view's player object is present (the first present one is told).
bool AllPresent(VirtualSplitScreen* s, SplitScreenCameraAdaptor* const* adaptors)
{
    bool all = true, told = false;
    for (int32_t slot = 0; slot < 2; ++slot) {
        SplitScreenCameraAdaptor* a = SlotAdaptor(s, adaptors, slot);
        // A missing adaptor counts as absent, so a null table never makes every player present.
        if (!a || !a->ObjectPresent()) {
            all = false;
            continue;
        }
        if (!told) {
            a->NotifyPresent();
            told = true;
        }
    }
    return all;
}

// The routines of the split code the phases run, in their fixed order.
void SplitOutSteps(VirtualSplitScreen* s, const float* dt, SplitScreenCameraAdaptor* const* adaptors)
{
    VirtualSplitScreen_MoveSplitLine(s, dt);          // split-out step
    VirtualSplitScreen_ClipSplitLine(s);              // the moved line against the screen edges
    VirtualSplitScreen_UpdateViewCentres(s, dt);      // view placement
    VirtualSplitScreen_UpdateBlend(s, dt);            // split-weight step
    VirtualSplitScreen_UpdateViewOffsets(s, adaptors, kPhaseAdaptors); // camera targets and view blending
}

// The screen centre, saved vectors, divider counters, target and sub-state
// as a re-entered split starts them.
void ResetDivider(VirtualSplitScreen* s)
{
    SplitScreenSteps& m = gSplitScreenSteps;
    // endsStored is left as it is, so a split restarted from phase 4 turns on from the divider's
    // present angle.
    std::memcpy(m.line.anchor, m.line.rest, sizeof m.line.anchor);
    SetPoint(s->direction, 0.0f, 0.0f, 0.0f, 1.0f);
    SetPoint(s->lastStep, 0.0f, 0.0f, 0.0f, 1.0f);
    m.phaseTimer = m.stepFactor = 0.0f;
    s->transitionSlot = -1;
    s->flags[1] = 0;
}

// Each view's point of interest is the point its camera follows.
void GatherViews(VirtualSplitScreen* s)
{
    for (int32_t slot = 0; slot < 2; ++slot)
        if (SplitScreenView* v = SlotView(s, slot))
            SetPoint(v->projectedTarget, v->target[0], v->target[1], v->target[2], 1.0f);
}

} // namespace

void VirtualSplitScreen_ResetPhase(VirtualSplitScreen* s)
{
    s->transitionState = 0;
    ResetDivider(s);
    // The next UpdateDivider then adopts the wanted line outright and picks the views' sides
    // again.
    gSplitScreenSteps.endsStored = 0;
    s->flags[0] = 0;
    s->thresholdTimer = s->timerB = s->separation = 0.0f;
    s->threshold = 0.94f;
    for (int32_t slot = 0; slot < 2; ++slot)
        if (SplitScreenView* v = SlotView(s, slot))
            v->splitWeight = 0.0f;
    // Ends in the waiting phase. splitBlend is not cleared here, so Update can fade it out over
    // the following frames.
    s->transitionState = 1;
}

void VirtualSplitScreen_BuildMergedCamera(VirtualSplitScreen* s)
{
    SplitScreenSteps& m = gSplitScreenSteps;
    // w doubles as the built mark: it is 0 in cleared state and 1 from then on. Without two active
    // slots the last eye and target are kept.
    if (m.mergedEye[3] == 0.0f) { // never built: the start values
        SetPoint(m.mergedEye, 0.0f, 20.0f, 0.0f, 1.0f);
        SetPoint(m.mergedTarget, 0.0f, -1.0f, 0.0f, 1.0f);
    }
    SplitScreenView* a = s && s->activeSlots == 2 ? SlotView(s, 0) : nullptr;
    SplitScreenView* b = s && s->activeSlots == 2 ? SlotView(s, 1) : nullptr;
    if (a && b)
        for (int i = 0; i < 3; ++i) {
            m.mergedEye[i] = 0.5f * (a->position[i] + b->position[i]);
            m.mergedTarget[i] = 0.5f * (a->target[i] + b->target[i]);
        }
    float d[3] = {m.mergedTarget[0] - m.mergedEye[0], m.mergedTarget[1] - m.mergedEye[1],
                  m.mergedTarget[2] - m.mergedEye[2]};
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (len > 0.0f)
        for (float& c : d) c /= len;
    // Yaw about y from +z towards +x; pitch about x, up is negative.
    const int32_t yaw = Angle16(d[2], d[0]);
    // The start values look straight down: d is (0, -1, 0), so the pitch is 0x4000 and the yaw 0.
    const int32_t pitch = Angle16(std::sqrt(d[0] * d[0] + d[2] * d[2]), -d[1]);
    // Copying the frame camera brings its lens along; only the placement is replaced below. The
    // matrices are updated last because ComputeAnchors projects through viewProj.
    m.mergedCamera = ryFrameState.currentCamera;
    float* w = m.mergedCamera.world;
    RyMtxSetRotateX(w, pitch);
    RyMtxRotateY(w, yaw);
    w[12] = m.mergedEye[0];
    w[13] = m.mergedEye[1];
    w[14] = m.mergedEye[2];
    w[15] = 1.0f;
    RyCameraUpdateMatrices(&m.mergedCamera);
}

// Gives each view its point on the 0 to 1 screen in drawnPoint. Without a fixed layout it reads
// projectedTarget, so StepPhase gathers the views first.
void VirtualSplitScreen_ComputeAnchors(VirtualSplitScreen* s)
{
    VirtualSplitScreen_BuildMergedCamera(s);
    SplitScreenView* views[2] = {SlotView(s, 0), SlotView(s, 1)};
    if (!views[0] || !views[1]) return;
    // Layout 1 puts the points side by side, layout 2 one above the other. Unflipped layout 1
    // gives slot 0 (0.25, 0.5) and slot 1 (0.75, 0.5); the flip swaps them.
    if (s->fixedLayout == 1 || s->fixedLayout == 2) {
        const bool flipped = s->slots[0].byte != 0;
        const float lo = flipped ? 0.75f : 0.25f, hi = flipped ? 0.25f : 0.75f;
        const bool across = s->fixedLayout == 1;
        SetPoint(views[0]->drawnPoint, across ? lo : 0.5f, across ? 0.5f : lo, 0.0f, 1.0f);
        SetPoint(views[1]->drawnPoint, across ? hi : 0.5f, across ? 0.5f : hi, 0.0f, 1.0f);
        return;
    }
    for (SplitScreenView* v : views) {
        float p[4] = {v->projectedTarget[0], v->projectedTarget[1], v->projectedTarget[2], 1.0f};
        float c[4];
        RyVecMtxMul4(c, p, gSplitScreenSteps.mergedCamera.viewProj);
        // A point with w at or below 0 is not divided; its w is kept in drawnPoint[3].
        if (c[3] > 0.0f)
            for (int i = 0; i < 3; ++i) c[i] /= c[3];
        // Clip x and y of -1..1 become 0..1 with y growing downwards, so clip y = 1 lands on 0,
        // the top edge.
        SetPoint(v->drawnPoint, (c[0] + 1.0f) * 0.5f, (1.0f - c[1]) * 0.5f, 0.0f, c[3]);
    }
}

void VirtualSplitScreen_UpdateDivider(VirtualSplitScreen* s, float frameTime, int32_t snap)
{
    SplitScreenSteps& m = gSplitScreenSteps;
    SplitLine& line = m.line;
    VirtualSplitScreen_ComputeAnchors(s);
    SplitScreenView* a = SlotView(s, 0);
    SplitScreenView* b = SlotView(s, 1);
    if (!a || !b) return;
    // n = normalise(d x (0, 0, 1)).
    float n[4] = {a->drawnPoint[1] - b->drawnPoint[1], -(a->drawnPoint[0] - b->drawnPoint[0]), 0.0f, 1.0f};
    // n runs along the divider, at right angles to the line joining the points: (0.25, 0.5) and
    // (0.75, 0.5) give (0, 1), a vertical divider.
    Normalise2(n);
    float np[3], nq[3];
    for (int i = 0; i < 2; ++i) {
        np[i] = line.anchor[i] - kDividerHalfLength * n[i];
        nq[i] = line.anchor[i] + kDividerHalfLength * n[i];
    }
    np[2] = nq[2] = 0.0f;
    // First call after a full reset: the stored line becomes the wanted one, so the step below is
    // 0 and nothing turns.
    if (!m.endsStored) {
        std::memcpy(line.p, np, sizeof np);
        std::memcpy(line.q, nq, sizeof nq);
        m.endsStored = 1;
        float side[4] = {-(nq[1] - np[1]), nq[0] - np[0], 0.0f, 1.0f};
        Normalise2(side);
        const float off[2] = {a->drawnPoint[0] - line.anchor[0], a->drawnPoint[1] - line.anchor[1]};
        // The sign makes slot 0's normal point to the side its own point is on; slot 1 gets the
        // opposite. The sides are chosen only here and afterwards turn with the divider, so the
        // views do not swap when the players cross.
        const float sign = side[0] * off[0] + side[1] * off[1] >= 0.0f ? 1.0f : -1.0f;
        SetPoint(a->sideNormal, sign * side[0], sign * side[1], 0.0f, 1.0f);
        SetPoint(b->sideNormal, -sign * side[0], -sign * side[1], 0.0f, 1.0f);
    }
    const int32_t wanted = Angle16(nq[0] - np[0], nq[1] - np[1]);
    const int32_t stored = Angle16(line.q[0] - line.p[0], line.q[1] - line.p[1]);
    int32_t step = Wrap16(wanted - stored);
    if (!snap) {
        float degrees = float(step) * 360.0f / kUnitsPerTurn;
        degrees = std::fmod(degrees + 540.0f, 360.0f) - 180.0f;
        // Independent of frame rate: 0.6 gives 0.5, and two steps of 0.3 also leave half the turn.
        // With 90 degrees to go, 0.6 turns it by 45; a frame time of 0 turns nothing.
        m.dividerSmoothing = 1.0f - 1.0f / std::exp2(frameTime / kDividerHalfLife);
        m.dividerStep = degrees * m.dividerSmoothing;
        // Back to whole angle units, so the ends here and the normals below turn by exactly the
        // same step and stay at right angles.
        step = int32_t(std::lround(m.dividerStep * kUnitsPerTurn / 360.0f));
        Rotate2(line.p, line.rest, step);
        Rotate2(line.q, line.rest, step);
    } else {
        std::memcpy(line.p, np, sizeof np);
        std::memcpy(line.q, nq, sizeof nq);
        m.dividerStep = float(step) * 360.0f / kUnitsPerTurn;
    }
    m.dividerAngle = int16_t(Angle16(line.q[0] - line.p[0], line.q[1] - line.p[1]));
    // The published ends start as the unclipped line, so clipping has to come after this call.
    SetPoint(line.ends[0], line.p[0], line.p[1], 0.0f, 1.0f);
    SetPoint(line.ends[1], line.q[0], line.q[1], 0.0f, 1.0f);
    static const float kOrigin[2] = {0.0f, 0.0f};
    for (SplitScreenView* v : {a, b}) {
        Rotate2(v->sideNormal, kOrigin, step);
        Normalise2(v->sideNormal);
        // At most one of the two amounts is above 0: a normal with y = -0.7 gives downAmount 0.7
        // and upAmount 0.
        v->downAmount = std::clamp(-v->sideNormal[1], 0.0f, 1.0f);
        v->upAmount = std::clamp(v->sideNormal[1], 0.0f, 1.0f);
    }
}

// The phase is settled before the switch, so a split starts its steps in the same call. hold
// blocks only the changes out of phases 1 and 4 made up here; phases 2 and 3 can still end while
// held.
void VirtualSplitScreen_StepPhase(VirtualSplitScreen* s, int32_t hold, const float* frameTime, void*,
                                  SplitScreenCameraAdaptor* const* adaptors)
{
    const float dt = frameTime ? *frameTime : 0.0f;
    int32_t& phase = s->transitionState;
    GatherViews(s);
    if (phase == 1 && (s->separation >= s->threshold || s->fixedLayout != 0) && !hold) {
        phase = 2;
    } else if (phase == 4 && !hold) {
        if (s->timerB <= 0.0f) {
            phase = 0;
        } else if (s->flags[1] == 4) {
            // Also clears flags[1], so the request is used up by this one restart.
            ResetDivider(s);
            phase = 2;
        }
    }
    // Overrides a phase change made just above: a split started in this call goes straight back to
    // 1.
    if (s->activeSlots != 2 || AllPresent(s, adaptors)) {
        VirtualSplitScreen_ResetPhase(s);
        return;
    }
    switch (phase) {
    case 2:
        VirtualSplitScreen_UpdateThreshold(s, dt);          // timer step
        VirtualSplitScreen_UpdateBlend(s, frameTime);       // split-weight step
        VirtualSplitScreen_UpdateDivider(s, dt, 0);
        VirtualSplitScreen_ClipSplitLine(s);                // the turned line against the screen edges
        VirtualSplitScreen_UpdateViewCentres(s, frameTime); // view placement
        VirtualSplitScreen_UpdateViewOffsets(s, adaptors, kPhaseAdaptors); // camera targets, view blending
        // The split holds while its timer runs or its blend has not eased
        // back to 0 (the players close together again).
        if (s->timerB <= 0.0f && s->blend <= 0.0f) phase = 0;
        break;
    case 3:
        SplitOutSteps(s, frameTime, adaptors);
        if (gSplitScreenSteps.phaseTimer <= 0.0f) phase = 0;
        break;
    case 4:
        // No exit here: phase 4 is left through the checks above the switch or by a reset.
        SplitOutSteps(s, frameTime, adaptors);
        break;
    case 0:
        VirtualSplitScreen_ResetPhase(s);
        break;
    default:
        break;
    }
}

void VirtualSplitScreen_Update(VirtualSplitScreen* s, const float* frameTime, int32_t, int32_t suppress, int32_t hold,
                               void* focus, SplitScreenCameraAdaptor* const* adaptors)
{
    // In other modes nothing is touched, so splitBlend keeps its last value.
    if (!s || !(s->mode == 1 || (s->mode == 2 && s->activeSlots != 0)))
        return;
    VirtualSplitScreen_StepPhase(s, hold, frameTime, focus, adaptors);
    const float t = frameTime ? *frameTime : 0.0f;
    // Uses the phase just settled. A rise from 0 to the limit of 0.5 takes 0.5 of frame time and
    // the fall 0.25: with t = 0.2, 0.5 drops to 0.1.
    s->splitBlend += s->transitionState > 1 ? t : -2.0f * t;
    // Suppressing drops the blend to 0 at once while the phases run on, so afterwards it rises
    // from 0 again.
    s->splitBlend = suppress || s->mode == kSplitModeNoSplit ? 0.0f : std::clamp(s->splitBlend, 0.0f, 0.5f);
}
