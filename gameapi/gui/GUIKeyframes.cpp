/*
 * Animates float properties: a track writes one value through its target pointer, blended from the
 * keys on either side of the object's current frame. GUIKeyframes_UpdateTree walks the visible
 * objects and calls GUIKeyframes_Apply for the tracks of those whose frame changed. GUIList_Bind
 * moves objects read by the parser into lists, and a track's Bind uses it to collect its keys.
 * Keys must stand in ascending frame order, because the search stops at the first one at or after
 * the frame.
 */
#include "gameapi/gui/GUIKeyframes.h"

#include "gameapi/gui/GUIDrawObject.h"
#include "gameapi/gui/TreeParser.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

const char* const kTransitions[] = {"Interpolate", "Snap", "Sine", nullptr};

// The record a node is judged by: its object's type, else its own name.
const GUITypeRecord* NodeType(const ParseNode* node)
{
    return node->object ? node->object->type : node->name;
}

} // namespace

// Frame and value arrive as raw float bits, not as numbers: 0x41200000 gives frame 10.0.
GUISingleKeyframe::GUISingleKeyframe(uint32_t a, uint32_t b, uint32_t c)
    : ISerialise("SingleKeyframe"), frame(std::bit_cast<float>(a)), frameValue(std::bit_cast<float>(b)),
      transition(int32_t(c))
{
    GUIString_Assign(&name, "", 0);
}

GUISingleKeyframe::GUISingleKeyframe(const GUISingleKeyframe& other) : ISerialise()
{
    CopyFrom(other);
}

void GUISingleKeyframe::CopyFrom(const ISerialise& source)
{
    ISerialise::CopyFrom(source);
    const auto& other = static_cast<const GUISingleKeyframe&>(source);
    frame = other.frame;
    frameValue = other.frameValue;
    transition = other.transition;
}

void GUISingleKeyframe::RegisterProperties(ISerialiser* s)
{
    s->BeginGroup("Basic", 0);
    s->Float("Frame", &frame);
    s->Float("FrameValue", &frameValue);
    s->Enum("TransitionType", &transition, kTransitions);
}

GUISingleKeyframeList::GUISingleKeyframeList() : ISerialise("KeyframeList") {}

GUISingleKeyframeList::GUISingleKeyframeList(const GUISingleKeyframeList& other) : ISerialise()
{
    CopyFrom(other);
}

void GUISingleKeyframeList::CopyFrom(const ISerialise& source)
{
    ISerialise::CopyFrom(source);
    const auto& other = static_cast<const GUISingleKeyframeList&>(source);
    target = other.target; // still the source's until the copier rebinds it
    property = other.property;
    baseValue = other.baseValue;
    keyframes.DeleteAll();
    for (ISerialise* key = other.keyframes.First(); key; key = ISerialiseList::Next(key))
        keyframes.Adopt(new GUISingleKeyframe(*static_cast<GUISingleKeyframe*>(key)));
}

void GUISingleKeyframeList::RegisterProperties(ISerialiser* s)
{
    s->Int("Type", &property);
}

void GUISingleKeyframeList::Bind(ParseNode* node)
{
    GUIList_Bind(node, "Keyframes", &keyframes, GUIList_Holds<GUISingleKeyframe>);
}

void GUIList_Bind(ParseNode* node, const char* blockName, ISerialiseList* list, GUIListAccepts accepts)
{
    if (!TreeParser_TreeLoaded() || !node)
        return;
    const GUITypeRecord* wanted = GUITypeTable_Intern(blockName);
    // Breadth first through a ring of 256 pending nodes.
    constexpr uint32_t kRing = 256;
    ParseNode* ring[kRing];
    // head and tail only grow; their difference is the number of waiting nodes, and the modulo
    // picks the slot.
    uint32_t head = 0, tail = 0;
    ring[tail++ % kRing] = node;
    ParseNode* found = nullptr;
    while (head != tail && !found) {
        ParseNode* current = ring[head++ % kRing];
        for (ParseNode* child = current->children.First(); child; child = CSListHeader<ParseNode>::Next(child)) {
            if (NodeType(child) == wanted) {
                found = child;
                break;
            }
            // Another object's lists are its own.
            if (!child->object) {
                // With 256 nodes waiting, the rest of this node's children are not searched.
                if (tail - head >= kRing)
                    break;
                ring[tail++ % kRing] = child;
            }
        }
    }
    if (!found)
        return;
    list->DeleteAll();
    for (ParseNode* child = found->children.First(); child; child = CSListHeader<ParseNode>::Next(child))
        if (child->object && !child->object->parent && accepts(child->object))
            list->Adopt(child->object); // the list owns it; the node only records it
}

float GUIKeyframes_Sine(float angle)
{
    return std::sin(angle);
}

void GUIKeyframes_Apply(GUISingleKeyframeList* list, float f)
{
    if (!list->target)
        return;
    GUISingleKeyframe* previous = nullptr;
    GUISingleKeyframe* next = nullptr;
    for (ISerialise* item = list->keyframes.First(); item; item = ISerialiseList::Next(item)) {
        auto* key = static_cast<GUISingleKeyframe*>(item);
        if (key->transition < 0)
            continue;
        // A frame equal to a key's makes that key the next one, so t reaches exactly 1 there; the
        // snap case relies on this. With keys at 10 and 20, frame 20 gives previous 10, next 20
        // and t 1.
        if (f <= key->frame) {
            next = key;
            break;
        }
        previous = key;
    }
    if (!previous && !next)
        return;
    float a, b, t;
    if (!previous) {
        a = list->baseValue;
        b = next->frameValue;
        // Before the first key the value runs from baseValue at frame 0: frame 5 towards a key at
        // 20 gives t 0.25. The zero test avoids dividing by a key frame of 0.
        t = f * next->frame == 0.0f ? 0.0f : f / next->frame;
    } else if (!next) {
        *list->target = previous->frameValue;
        return;
    } else {
        a = previous->frameValue;
        b = next->frameValue;
        // previous->frame is below f and next->frame is not, so the divisor is above zero.
        t = (f - previous->frame) / (next->frame - previous->frame);
    }
    float value;
    switch (next->transition) {
    case kGUITransitionInterpolate:
        value = a + t * (b - a);
        break;
    case kGUITransitionSnap:
        value = t == 1.0f ? b : a;
        break;
    case kGUITransitionSine: {
        constexpr float kPi = 3.14159265f;
        // Eases in and out: t 0, 0.5 and 1 give s 0, 0.5 and 1, with flat ends. The clamp takes
        // off rounding errors.
        float s = std::clamp((GUIKeyframes_Sine(kPi * t - kPi / 2) + 1.0f) / 2.0f, 0.0f, 1.0f);
        value = a + s * (b - a);
        break;
    }
    default:
        return;
    }
    *list->target = value;
}

void GUIKeyframes_UpdateTree(GUIDrawObject* object)
{
    // A hidden object also keeps its subtree out of the update. Its appliedFrame stays old, so the
    // tracks catch up once it is visible again.
    if (!object->IsVisible())
        return;
    GUISingleKeyframeListHeader& header = object->keyframes;
    if (header.currentFrame != header.appliedFrame) {
        for (ISerialise* track = header.First(); track; track = ISerialiseList::Next(track))
            GUIKeyframes_Apply(static_cast<GUISingleKeyframeList*>(track), header.currentFrame);
        header.appliedFrame = header.currentFrame;
    }
    for (ISerialise* child = object->children.First(); child; child = ISerialiseList::Next(child))
        GUIKeyframes_UpdateTree(static_cast<GUIDrawObject*>(child));
}
