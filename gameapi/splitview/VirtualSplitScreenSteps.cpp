/*
 * Steps a two-way split screen: from the separation it works out how far the screen is split,
 * moves the dividing line and the view centres, and passes the outcome to engine views 1 and 2.
 * The functions share the VirtualSplitScreen they are given and the global gSplitScreenSteps,
 * which holds the timers and the line. The threshold feeds the blend, the blend sets the weights
 * the view offsets read, and the line's move sets the step factor that the view centres reuse.
 * Clipping fills in the line's ends, which the engine views then use as their mask.
 */
#include "gameapi/splitview/VirtualSplitScreen.h"

#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/ry3d/ryviewsplit.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

// There is one set of timers and one line for the program, so two VirtualSplitScreen objects
// stepped in turn would advance the same state.
SplitScreenSteps gSplitScreenSteps = {};

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.57079633f;

// The upper bound wins if lo is above hi, so callers with a variable upper bound raise it to at
// least lo first.
float Clamp(float v, float lo, float hi)
{
    return std::min(std::max(v, lo), hi);
}

SplitScreenView* SlotView(VirtualSplitScreen* s, int32_t slot)
{
    return VirtualSplitScreen_GetSlotView(s, slot);
}

// Line P + t (Q - P) against the segment A + u (B - A), in x and y; false
// when they are parallel.
bool Intersect(const float* p, const float* q, const float* a, const float* b, float* t, float* u)
{
    const float rx = q[0] - p[0], ry = q[1] - p[1];
    const float sx = b[0] - a[0], sy = b[1] - a[1];
    // The cross product of the two directions. It is also 0 when P and Q coincide, so a line that
    // has no length yet gives no crossing instead of a division by 0. t and u stay unwritten in
    // that case.
    const float den = rx * sy - ry * sx;
    if (den == 0.0f) return false;
    const float wx = a[0] - p[0], wy = a[1] - p[1];
    *t = (wx * sy - wy * sx) / den;
    *u = (wx * ry - wy * rx) / den;
    return true;
}

// Moves both ends and the anchor by the same step, so the line slides without turning or changing
// length.
void AddStep(SplitLine& line, const float* step)
{
    for (int a = 0; a < 3; ++a) {
        line.p[a] += step[a];
        line.q[a] += step[a];
        line.anchor[a] += step[a];
    }
}

} // namespace

// Eases the threshold from 0.94 down to 0.9 as the timer runs from 0 to 1.75, then keeps it below
// the separation while it is still above 0.9. A negative dt that takes the timer below 0 starts
// the easing again from 0.94.
void VirtualSplitScreen_UpdateThreshold(VirtualSplitScreen* s, float dt)
{
    float& T = s->thresholdTimer;
    float& H = s->threshold;
    T += dt;
    if (T < 0.0f) {
        T = 0.0f;
        H = 0.94f;
    } else {
        T = std::min(T, 1.75f);
        H = 0.94f - 0.04f * std::min(1.0f, T / 1.75f);
    }
    if (H >= s->separation) {
        if (H > 0.9f) {
            H = 0.99f * s->separation;
            // Solves the easing formula for the timer, so the next call carries on from the
            // lowered threshold instead of jumping back. With a separation of 0.92 the threshold
            // becomes 0.9108 and the timer 1.75 * 0.0292 / 0.04, about 1.28.
            T = 1.75f * Clamp((0.94f - H) / 0.04f, 0.0f, 1.0f);
        } else {
            H = 0.9f;
            T = 1.75f;
        }
    }
}

// Maps the separation to 0..1 with a sine S-curve that starts at the threshold and ends 1.1 above
// it. For a threshold of 0.9, a separation of 1.45 gives x = 0.5 and a blend of 0.5, and 2.0 or
// more gives 1.
float VirtualSplitScreen_BlendTarget(float separation, float threshold)
{
    const float x = (separation - threshold) / 1.1f;
    if (x < 0.0f) return 0.0f;
    if (x > 1.0f) return 1.0f;
    return 0.5f * (1.0f + RySinRadians((x - 0.5f) * kPi));
}

// Moves the blend towards its target and derives the two views' split weights from it. Outside a
// split or join both views get the blend itself; during one, the transition slot's view and the
// other view are weighted separately. If either slot has no view, the blend is still updated but
// no weight is.
void VirtualSplitScreen_UpdateBlend(VirtualSplitScreen* s, const float* dtp)
{
    SplitScreenSteps& m = gSplitScreenSteps;
    const float dt = dtp ? *dtp : 0.0f;
    float g = VirtualSplitScreen_BlendTarget(s->separation, s->threshold);
    // The share of the remaining gap closed this frame. The gap halves every 0.1125 of dt whatever
    // the frame rate; a dt of 0 gives 0 and leaves the blend where it is.
    m.smoothing = 1.0f - 1.0f / std::exp2(dt / 0.1125f);
    if (s->forcedSplit == 1 || s->forcedSplit == 2) g = 1.0f;
    float& B = s->blend;
    // While joining, the blend takes its target at once, because the timed weights below do the
    // easing and run towards or down to a settled value.
    if (s->transitionState != kSplitStateJoining) {
        const float diff = g - B;
        B += m.smoothing * diff;
        // Exponential smoothing approaches 0 without landing on it, so the last 0.01 is dropped to
        // let the split end exactly.
        if (g == 0.0f && std::fabs(diff) < 0.01f) B = 0.0f;
    } else {
        B = g;
    }

    SplitScreenView* v0 = SlotView(s, 0);
    SplitScreenView* v1 = SlotView(s, 1);
    if (!v0 || !v1) return;
    const int32_t state = s->transitionState;
    if (state != kSplitStateSplitting && state != kSplitStateJoining) {
        v0->splitWeight = v1->splitWeight = B;
        return;
    }
    const int32_t ts = s->transitionSlot == 1 ? 1 : 0;
    SplitScreenView* own = ts == 0 ? v0 : v1;
    SplitScreenView* other = ts == 0 ? v1 : v0;
    const SplitScreenView* source = SlotView(s, s->joinSource);
    // Read before any weight is written, since joinSource may name one of the two views changed
    // below.
    const float sourceWeight = source ? source->splitWeight : 0.0f;
    // Here the timer counts down, so u goes from 1 to 0 and the cosine term from 0 to 1, easing
    // the other view's weight from the source weight to the blend. A duration of 0 or less gives u
    // = 0, which is the end value at once.
    if (state == kSplitStateJoining && !s->flags[0]) {
        m.weightTimer = Clamp(m.weightTimer - dt, 0.0f, std::max(s->leaveDuration, 0.0f));
        const float u = s->leaveDuration > 0.0f ? m.weightTimer / s->leaveDuration : 0.0f;
        float w = sourceWeight - (sourceWeight - B) * (1.0f + RyCosRadians(kPi * u)) * 0.5f;
        w = std::min(std::max(w, B), 1.0f);
        m.transitionWeight = w;
        other->splitWeight = w;
        // The transition slot's view stays fully split until flags[1] reaches 2, then follows the
        // blend.
        own->splitWeight = s->flags[1] < 2 ? 1.0f : B;
        return;
    }
    float w;
    if (state == kSplitStateSplitting) {
        m.weightTimer = Clamp(m.weightTimer + dt, 0.0f, 3.5f);
        // Starts slowly and speeds up: halfway, at 1.75 of 3.5, the weight is 1 - cos(45 degrees),
        // about 0.29.
        w = 1.0f - RyCosRadians(m.weightTimer / 3.5f * kHalfPi);
    } else {
        m.weightTimer = Clamp(m.weightTimer + dt, 0.0f, std::max(s->joinDuration, 0.0f));
        // The sine starts fast and settles gently at 1. Without a positive duration u is 1, so the
        // join finishes in one call.
        const float u = s->joinDuration > 0.0f ? m.weightTimer / s->joinDuration : 1.0f;
        w = sourceWeight + (1.0f - sourceWeight) * RySinRadians(u * kHalfPi);
    }
    m.transitionWeight = Clamp(w, 0.0f, 1.0f);
    own->splitWeight = 1.0f;
    other->splitWeight = m.transitionWeight;
}

// Slides the line according to flags[1]. In phase 1 it speeds up along s->direction, in phase 3 it
// travels to its rest position and switches to phase 4 on arrival, and in other phases it stands
// still.
void VirtualSplitScreen_MoveSplitLine(VirtualSplitScreen* s, const float* dtp)
{
    SplitScreenSteps& m = gSplitScreenSteps;
    SplitLine& line = m.line;
    const float dt = dtp ? *dtp : 0.0f;
    float step[3];
    if (s->flags[1] == 1) {
        // Returning before the timer is touched keeps the acceleration at its start until the line
        // crosses the screen.
        if (!s->lineClipped) return;
        m.phaseTimer = Clamp(m.phaseTimer + dt, 0.0f, 1.0f);
        m.stepFactor = 1.25f * (1.0f - RyCosRadians(m.phaseTimer * kHalfPi));
        for (int a = 0; a < 3; ++a) step[a] = m.stepFactor * dt * s->direction[a];
    } else if (s->flags[1] == 3) {
        // Phase 3 runs the phase timer down, so the factor rises from wherever phase 1 left it: a
        // timer of 1 gives 0 and a timer of 0 gives the full 1.25.
        m.phaseTimer = Clamp(m.phaseTimer - dt, 0.0f, 1.0f);
        m.stepFactor = 1.25f * RySinRadians((1.0f - m.phaseTimer) * kHalfPi);
        float dir[3] = {line.rest[0] - line.start[0], line.rest[1] - line.start[1], line.rest[2] - line.start[2]};
        const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        // A zero-length path gives a zero direction instead of a division by 0.
        for (float& d : dir) d = len > 0.0f ? d / len : 0.0f;
        for (int a = 0; a < 3; ++a) step[a] = m.stepFactor * dt * dir[a];
        const float left[3] = {line.rest[0] - line.anchor[0], line.rest[1] - line.anchor[1],
                               line.rest[2] - line.anchor[2]};
        const float stepLen = std::sqrt(step[0] * step[0] + step[1] * step[1] + step[2] * step[2]);
        const float leftLen = std::sqrt(left[0] * left[0] + left[1] * left[1] + left[2] * left[2]);
        // A step that would reach or pass the rest position is cut to the distance left, so the
        // line cannot overshoot and swing back.
        if (stepLen >= leftLen) {
            std::memcpy(step, left, sizeof step);
            s->flags[1] = 4;
        }
    } else {
        return;
    }
    std::memcpy(s->lastStep, step, sizeof step);
    AddStep(line, step);
    // Adding the remaining distance can round to a neighbouring value, so the anchor is set to the
    // exact rest position.
    if (s->flags[1] == 4) std::memcpy(line.anchor, line.rest, 3 * sizeof(float));
}

// Cuts the segment P to Q at the borders of the unit square and stores the two crossings in
// line.ends. Anything but two crossings returns 0 and leaves the previous ends in place, so
// lineClipped must be checked before they are used.
uint8_t VirtualSplitScreen_ClipSplitLine(VirtualSplitScreen* s)
{
    SplitLine& line = gSplitScreenSteps.line;
    // The corners go round the square, so each one and the next form an edge.
    static const float corners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    float ts[4];
    int n = 0;
    for (int e = 0; e < 4; ++e) {
        float t, u;
        if (!Intersect(line.p, line.q, corners[e], corners[(e + 1) % 4], &t, &u)) continue;
        // Both bounds are inclusive, so a corner counts on both edges that meet there. A diagonal
        // through two corners therefore gives four hits and is rejected.
        if (t < 0.0f || t > 1.0f || u < 0.0f || u > 1.0f) continue;
        ts[n++] = t;
    }
    s->lineClipped = 0;
    if (n != 2) return 0;
    // Sorting by t puts the crossing nearer P in ends[0], whichever edge found it first.
    if (ts[1] < ts[0]) std::swap(ts[0], ts[1]);
    for (int i = 0; i < 2; ++i) {
        line.ends[i][0] = line.p[0] + ts[i] * (line.q[0] - line.p[0]);
        line.ends[i][1] = line.p[1] + ts[i] * (line.q[1] - line.p[1]);
        line.ends[i][2] = 0.0f;
        line.ends[i][3] = 1.0f;
    }
    s->lineClipped = 1;
    return 1;
}

// In phase 1 the transition slot's centre travels with the line while the other is pinned to its
// base; in other phases both return to base. It reuses the stepFactor left by
// VirtualSplitScreen_MoveSplitLine, so that must run first with the same dt.
void VirtualSplitScreen_UpdateViewCentres(VirtualSplitScreen* s, const float* dtp)
{
    SplitScreenView* v0 = SlotView(s, 0);
    SplitScreenView* v1 = SlotView(s, 1);
    if (!v0 || !v1) return;
    const float dt = dtp ? *dtp : 0.0f;
    const int32_t ts = s->transitionSlot == 1 ? 1 : 0;
    SplitScreenView* own = ts == 0 ? v0 : v1;
    SplitScreenView* other = ts == 0 ? v1 : v0;
    if (s->flags[1] == 1) {
        if (s->lineClipped) {
            own->centre[0] += gSplitScreenSteps.stepFactor * dt * s->direction[0];
            own->centre[1] += gSplitScreenSteps.stepFactor * dt * s->direction[1];
        }
        other->centre[0] = other->baseCentre[0];
        other->centre[1] = other->baseCentre[1];
        return;
    }
    for (SplitScreenView* v : {v0, v1}) {
        v->centre[0] = v->baseCentre[0];
        v->centre[1] = v->baseCentre[1];
    }
}

// Works out where each active slot's camera target should appear on screen, between where it
// projects now and the view's desired centre. Slots without a view, an adaptor or a camera are
// skipped and keep their old points.
void VirtualSplitScreen_UpdateViewOffsets(VirtualSplitScreen* s, SplitScreenCameraAdaptor* const* adaptors,
                                          int32_t adaptorCount)
{
    RyViewportSet(0.0f, 0.0f, 1.0f, 1.0f, 1);
    const bool splitting = s->transitionState == kSplitStateSplitting;
    const bool joining = s->transitionState == kSplitStateJoining;
    for (int32_t slot = 0; slot < s->activeSlots && slot < kSplitSlots; ++slot) {
        SplitScreenView* v = SlotView(s, slot);
        const int32_t player = VirtualSplitScreen_GetSlotPlayer(s, slot);
        if (!v || !adaptors || player < 0 || player >= adaptorCount || !adaptors[player]) continue;
        SplitScreenCameraAdaptor* a = adaptors[player];
        if (!a->HasCamera()) continue;
        // In the early phases of a join the transition slot's view keeps its stored position and
        // target and aims for secondCentre.
        const bool held = joining && slot == s->transitionSlot && s->flags[1] < 2;
        float target[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        a->GetTarget(target);
        // Set again after the call so that the target is projected as a point whatever the adaptor
        // wrote there.
        target[3] = 1.0f;
        if (!splitting && !held) {
            a->GetPosition(v->position);
            std::memcpy(v->target, target, 3 * sizeof(float));
        }
        const float weight = std::min(1.0f, v->splitWeight);
        float matrix[16];
        a->GetMatrix(matrix);
        float projected[4];
        RyVecMtxMul4(projected, target, matrix);
        // A target almost level with the eye has w near 0, so the divide is skipped to avoid huge
        // or infinite coordinates.
        if (std::fabs(projected[3]) > 1e-5f)
            for (int i = 0; i < 3; ++i) projected[i] /= projected[3];
        const float sx = 0.5f * projected[0] + 0.5f;
        // Clip space has y pointing up and the screen has it pointing down: a clip y of 1 becomes
        // 0, the top edge.
        const float sy = 0.5f - 0.5f * projected[1];
        const float* desired = splitting || held ? v->secondCentre : v->centre;
        float* out = joining && slot != s->transitionSlot ? v->transitionPoint : v->drawnPoint;
        // Weight 0 leaves the target where it projects and weight 1 puts it on the desired centre.
        // From 0.5 to a centre of 0.25 at weight 0.5 gives 0.375.
        out[0] = sx + (desired[0] - sx) * weight;
        out[1] = sy + (desired[1] - sy) * weight;
        out[2] = 0.0f;
        out[3] = 1.0f;
    }
}

// Places the views in screen units from 0 to 1. Layout 1 is one full view with three small ones,
// layout 2 is two full-screen views on top of each other, and other values give four quarters.
void VirtualSplitScreen_SetupLayout(VirtualSplitScreen* s, int32_t layout)
{
    struct Placement {
        float cx, cy, w, h, scale;
    };
    Placement p[4];
    s->layout = layout;
    if (layout == 1) {
        p[0] = {0.5f, 0.5f, 1.0f, 1.0f, 1.0f};
        p[1] = {0.15f, 0.15f, 0.3f, 0.3f, 1.9f};
        p[2] = {0.125f, 0.625f, 0.25f, 0.25f, 0.4f};
        p[3] = {0.875f, 0.125f, 0.25f, 0.25f, 0.4f};
    } else if (layout == 2) {
        p[0] = {0.5f, 0.5f, 1.0f, 1.0f, 1.0f};
        p[1] = {0.5f, 0.5f, 1.0f, 1.0f, 1.0f};
        p[2] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
        p[3] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    } else {
        p[0] = {0.25f, 0.25f, 0.5f, 0.5f, 1.0f};
        p[1] = {0.75f, 0.25f, 0.5f, 0.5f, 1.0f};
        p[2] = {0.25f, 0.75f, 0.5f, 0.5f, 1.0f};
        p[3] = {0.75f, 0.75f, 0.5f, 0.5f, 1.0f};
    }
    for (int i = 0; i < kSplitViews; ++i) {
        SplitScreenView& v = s->views[i];
        v.baseCentre[0] = v.centre[0] = v.secondCentre[0] = p[i].cx;
        v.baseCentre[1] = v.centre[1] = v.secondCentre[1] = p[i].cy;
        v.size[0] = p[i].w;
        v.size[1] = p[i].h;
        v.scale = p[i].scale;
        // The view's screen rectangle: top left and bottom right.
        v.screenPoints[0][0] = p[i].cx - 0.5f * p[i].w;
        v.screenPoints[0][1] = p[i].cy - 0.5f * p[i].h;
        v.screenPoints[1][0] = p[i].cx + 0.5f * p[i].w;
        v.screenPoints[1][1] = p[i].cy + 0.5f * p[i].h;
        v.screenPoints[0][3] = v.screenPoints[1][3] = 1.0f;
        v.camera = ryFrameState.currentCamera;
    }
}

// The flag belongs to the function and not to s, so only the first object passed in is set up.
void VirtualSplitScreen_InitOnce(VirtualSplitScreen* s)
{
    static bool done = false;
    if (done) return;
    done = true;
    s->viewCount = 2;
    VirtualSplitScreen_SetupLayout(s, 2);
    // The divider turns about the middle of the screen and comes back to it.
    SplitLine& line = gSplitScreenSteps.line;
    const float middle[4] = {0.5f, 0.5f, 0.0f, 1.0f};
    std::memcpy(line.rest, middle, sizeof line.rest);
    std::memcpy(line.anchor, middle, sizeof line.anchor);
}

// ---- engine views ------------------------------------------------------------

namespace {

static_assert(std::is_same_v<SplitScreenPassCallback, RyViewPassCallback>);

void GiveCallbacks(RYVIEW& v, const SplitScreenPassCallback* callbacks)
{
    for (int i = 0; i < RY_VIEW_PASSES; ++i) {
        v.callbacks[i] = callbacks ? callbacks[i] : nullptr;
        v.userWords[i] = 0;
    }
}

// Wipes the mask as well as the callbacks, so a divider from an earlier frame cannot linger on a
// view that is no longer split.
void ClearView(RYVIEW& v)
{
    v.enabled = 0;
    GiveCallbacks(v, nullptr);
    v.clipEnabled = 0;
    v.points.count = 0;
}

} // namespace

// Mode 1 splits regardless of players, mode 2 needs one active slot and mode 0 needs two. Other
// modes, a null pointer or singleView give 0.
int32_t VirtualSplitScreen_WantsSplitViews(const VirtualSplitScreen* s)
{
    if (!s || s->singleView)
        return 0;
    return s->mode == 1 || (s->mode == 2 && s->activeSlots >= 1) || (s->mode == 0 && s->activeSlots >= 2);
}

// Gives slots 0 and 1 engine views 1 and 2. Slots that are inactive or have no view leave theirs
// cleared and disabled, and an unclipped line leaves a view without a mask.
void VirtualSplitScreen_SetupSplitViews(VirtualSplitScreen* s, const SplitScreenPassCallback* callbacks)
{
    if (!s)
        return;
    const SplitLine& line = gSplitScreenSteps.line;
    for (int32_t k = 0; k < 2; ++k) {
        RYVIEW& v = ryViewTable[1 + k];
        ClearView(v);
        if (k >= s->activeSlots)
            continue;
        SplitScreenView* view = VirtualSplitScreen_GetSlotView(s, k);
        if (!view)
            continue;
        v.enabled = 1;
        view->engineView = uint8_t(1 + k);
        // The split line's clipped ends in clip space, taken so that the
        // view keeps its own side: the side its normal points to.
        if (s->lineClipped) {
            float ends[2][2];
            for (int e = 0; e < 2; ++e) {
                ends[e][0] = 2.0f * line.ends[e][0] - 1.0f;
                ends[e][1] = 1.0f - 2.0f * line.ends[e][1];
            }
            // A direction is scaled and flipped like a point but takes no offset.
            const float towards[2] = {2.0f * view->sideNormal[0], -2.0f * view->sideNormal[1]};
            const float along[2] = {ends[1][0] - ends[0][0], ends[1][1] - ends[0][1]};
            // The cross product of the line and the normal. For a line from top to bottom, along
            // is (0, -2); a normal to the right gives towards (2, 0) and side 4, so the ends stay
            // in order, while a normal to the left gives -4 and swaps them.
            const float side = -along[1] * towards[0] + along[0] * towards[1];
            // Without a normal yet the second view takes the other side.
            const bool swap = side != 0.0f ? side < 0.0f : k == 1;
            const float* a = ends[swap ? 1 : 0];
            const float* b = ends[swap ? 0 : 1];
            RyViewSetSplitLine(&v, a[0], a[1], b[0], b[1]);
        }
        // The view takes its camera once a frame: after the line, so the
        // line's plane is carried into the camera's view and world spaces
        // that culling reads.
        RyViewSetCamera(&v, &view->camera);
        GiveCallbacks(v, callbacks);
    }
}

// Sets view 0 to clear the screen, then enables either the split views or view 1 alone. Views 1
// and 2 are cleared first, so going from two views to one turns view 2 off. A null s takes the
// single-view path.
void VirtualSplitScreen_SelectViews(VirtualSplitScreen* s, uint32_t clearColour,
                                    const SplitScreenPassCallback* callbacks)
{
    RYVIEW& main = ryViewTable[0];
    main.enabled = 1;
    main.clearFlags = 0xB00;
    main.clearColour = clearColour;
    main.clearDepth = 1.0f;
    ClearView(ryViewTable[1]);
    ClearView(ryViewTable[2]);
    if (VirtualSplitScreen_WantsSplitViews(s)) {
        VirtualSplitScreen_SetupSplitViews(s, callbacks);
        return;
    }
    ryViewTable[1].enabled = 1;
    GiveCallbacks(ryViewTable[1], callbacks);
}
