#pragma once

// The AI library's two operations on navigation links for the game: making a
// link between two points and changing its link flags. The link objects come
// from the AI library's navigation link class.

#include <cstdint>

class EdClassInterface;

// Bits of a link's flag word (the low byte is the link's width).
constexpr uint32_t kAINavLinkZeroEnd = 1u << 12;
constexpr uint32_t kAINavLinkZeroStart = 1u << 13;
// The creation kind of a link made here.
constexpr int32_t kAINavLinkCreationKind = 6;

// What an object of the navigation link class gives these operations.
class AINavLinkObject {
public:
    virtual ~AINavLinkObject() = default;
    virtual void SetType(int32_t type) = 0;
    // The position of the placeable that owns the link.
    virtual void GetOwnerPosition(float* out) = 0;
    // The owning graph's link update, after the flags changed.
    virtual void UpdateInGraph() = 0;

    float start[3] = {};
    float end[3] = {};
    uint32_t linkFlags = 0;
    uint32_t flagWord = 0;
};

// The navigation link class's helper (set when the AI library registers its
// classes; its objects are AINavLinkObject). Null: no link can be made.
extern EdClassInterface* gAINavLinkHelper;

// A link from start to end of the given type, width and flags; a radius
// below 0.01 (or none) marks its end as a point. A link whose direction
// points away from its owner is stored reversed. Null when none was made.
AINavLinkObject* AINavLink_Create(int32_t kind, const float* end, const float* start, int32_t type, float width,
                                  uint32_t flags, const float* startRadius, const float* endRadius);
void AINavLink_SetFlags(AINavLinkObject* link, uint32_t bits);
void AINavLink_ClearFlags(AINavLinkObject* link, uint32_t bits);
