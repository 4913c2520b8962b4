/*
 * Makes navigation links through the class helper and changes their flags. Creation fills in the
 * ends, the point bits, the type and the width, then turns the link round if it runs away from its
 * owner. Flag changes go through the two setters, which tell the graph after each change.
 */
#include "gameapi/ai/AINavLinks.h"

#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdClassRegistry.h"

#include <utility>

EdClassInterface* gAINavLinkHelper = nullptr;

namespace {

uint32_t WidthByte(float width)
{
    // Written as a negated test so that NaN also gives 0.
    if (!(width > 0.0f))
        return 0;
    // Clamped to stay within the low byte, clear of the point bits: 4.75 gives 4, 1000 gives 255.
    return width >= 255.0f ? 255u : uint32_t(width);
}

bool Point(const float* radius)
{
    return !radius || *radius < 0.01f;
}

} // namespace

AINavLinkObject* AINavLink_Create(int32_t kind, const float* end, const float* start, int32_t type, float width,
                                  uint32_t flags, const float* startRadius, const float* endRadius)
{
    if (!gAINavLinkHelper || !end || !start)
        return nullptr;
    const EdCreationContext context{1, -1, 0};
    auto* link = static_cast<AINavLinkObject*>(EdClass_CreateObject(
        &gEdClassRegistry, gAINavLinkHelper, &kind, kAINavLinkCreationKind, 0, 0, 0, &context));
    if (!link)
        return nullptr;
    for (int a = 0; a < 3; ++a) {
        link->start[a] = start[a];
        link->end[a] = end[a];
    }
    // The width is OR-ed in later, so its byte must be cleared here.
    link->flagWord &= ~(kAINavLinkZeroEnd | kAINavLinkZeroStart | 0xFFu);
    if (Point(endRadius))
        link->flagWord |= kAINavLinkZeroEnd;
    if (Point(startRadius))
        link->flagWord |= kAINavLinkZeroStart;
    link->SetType(type);
    link->flagWord |= WidthByte(width);
    link->linkFlags = 0;
    link->UpdateInGraph();
    // Goes through the setter, so the graph is updated a second time, now with the flags.
    AINavLink_SetFlags(link, flags);

    // A link runs towards its owner.
    float owner[3] = {};
    link->GetOwnerPosition(owner);
    float dot = 0.0f;
    for (int a = 0; a < 3; ++a)
        dot += (link->end[a] - link->start[a]) * (owner[a] - link->start[a]);
    // For a link from 0 to 10 with its owner at -5, the product is 10 * -5 = -50, so the ends
    // swap.
    if (dot < 0.0f) {
        for (int a = 0; a < 3; ++a)
            std::swap(link->start[a], link->end[a]);
        // Each point bit belongs to an end and must move with it.
        const uint32_t bits = link->flagWord & (kAINavLinkZeroEnd | kAINavLinkZeroStart);
        link->flagWord &= ~(kAINavLinkZeroEnd | kAINavLinkZeroStart);
        if (bits & kAINavLinkZeroEnd)
            link->flagWord |= kAINavLinkZeroStart;
        if (bits & kAINavLinkZeroStart)
            link->flagWord |= kAINavLinkZeroEnd;
    }
    return link;
}

void AINavLink_SetFlags(AINavLinkObject* link, uint32_t bits)
{
    if (!link)
        return;
    link->linkFlags |= bits;
    link->UpdateInGraph();
}

void AINavLink_ClearFlags(AINavLinkObject* link, uint32_t bits)
{
    if (!link)
        return;
    link->linkFlags &= ~bits;
    link->UpdateInGraph();
}
