#pragma once

// A rope that characters hold: the hand points a character holds it by, and
// the points the rope is drawn through from the hook, through the hands of
// the one or two holders and, for a hanging rope, on through its slack.

#include <cstdint>

class GizmoGrapple;
struct GrappleHanger;

constexpr int32_t kHeldRopePoints = 32; // the rope renderer's limit

// What a character's model offers to hold a rope with.
struct GrappleHands {
    int32_t locators = 0; // hand locators the model has: 0, 1 or 2
    float hand[2][3] = {};
    float centre[3] = {}; // held here on a rope without hand locators
    float eye[3] = {};    // and here on a bare hook
};

// The hand points (1 or 2 written): without a first hand locator the centre
// (rope) or the eye (bare hook); two hands nearer the hook first.
int32_t Grapple_HandPoints(const GizmoGrapple* grapple, const GrappleHands& hands, float (*out)[3]);

struct GrappleHeldRope {
    float start[3] = {};
    float points[kHeldRopePoints][3] = {};
    int32_t count = 0;
    int32_t ropeType = 0;
    bool lines = false; // a bare hook: straight lines, not a rope strip
};

// The rope of the holder (and of the lower holder when given) for this
// frame; false when nothing is drawn (the hook's grab just caught with its
// animation loaded, hanging at the top, the grapple still going out).
// whipRopeType is the holder's; animLoaded says whether its model has its
// current action animation.
bool Grapple_HeldRope(const GrappleHanger* holder, const GrappleHands& hands, const GrappleHands* lowerHands,
                      int32_t whipRopeType, bool snakeWhip, bool animLoaded, GrappleHeldRope* out);
