#pragma once

// Keyframe tracks: each animates one float property of its object along the
// object's frame; and the list binding every Bind reads its child lists with.

#include "gameapi/gui/ISerialise.h"

#include <cstdint>

class GUIDrawObject;

enum GUITransition : int32_t { kGUITransitionInterpolate = 0, kGUITransitionSnap = 1, kGUITransitionSine = 2 };

class GUISingleKeyframe : public ISerialise {
public:
    GUISingleKeyframe(uint32_t frame, uint32_t value, uint32_t transition);
    GUISingleKeyframe(const GUISingleKeyframe& other);
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;

    float frame = 0.0f;
    float frameValue = 0.0f;
    int32_t transition = kGUITransitionInterpolate; // negative: takes no part
};

class GUISingleKeyframeList : public ISerialise {
public:
    GUISingleKeyframeList();
    GUISingleKeyframeList(const GUISingleKeyframeList& other);
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    void Bind(ParseNode* node) override;

    ISerialiseList keyframes{this};
    float* target = nullptr;
    int32_t property = -1; // "Type"
    float baseValue = 0.0f;
};

// Fills the list from the block of that name found breadth first under the
// node (not inside another object's node); no block leaves the list as it was.
// Objects the list does not hold (another kind, or already taken) stay where
// they were read.
using GUIListAccepts = bool (*)(const ISerialise* object);
void GUIList_Bind(ParseNode* node, const char* blockName, ISerialiseList* list, GUIListAccepts accepts);

template <class T>
bool GUIList_Holds(const ISerialise* object)
{
    return dynamic_cast<const T*>(object) != nullptr;
}
// Writes the track's value at the frame into its target.
void GUIKeyframes_Apply(GUISingleKeyframeList* list, float frame);
// Applies the tracks of every visible object whose frame changed, depth first.
void GUIKeyframes_UpdateTree(GUIDrawObject* object);
// The sine the transitions ease with.
float GUIKeyframes_Sine(float angle);
