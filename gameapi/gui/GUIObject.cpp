/*
 * Ties GUI objects to event functions by name through one process-wide registry. Loading an object
 * resolves its function name there, and copying takes over the pointer already resolved. Events
 * then go straight through that pointer, so emptying the registry leaves resolved references
 * working. Functions must be registered before the objects naming them are read, because a name is
 * looked up only when it changes.
 */
#include "gameapi/gui/GUIObject.h"

#include "gameapi/gui/GUIKeyframes.h"
#include "gameapi/gui/PlayEngine.h"
#include "gameapi/gui/TreeParser.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

uint8_t gGUINameCaseSensitive = 0;

bool GUIName_Equals(const char* a, const char* b)
{
    return (gGUINameCaseSensitive ? strcmp(a, b) : RyStrICmp(a, b)) == 0;
}

namespace {

struct EventFunction {
    std::string name;
    GUIEventFunc function;
};

std::vector<EventFunction>& Registry()
{
    // Allocated on first use and never deleted, so it can be used during static construction and
    // shutdown.
    static auto* registry = new std::vector<EventFunction>;
    return *registry;
}

} // namespace

void GUIEventFunctions_Register(const char* name, GUIEventFunc function)
{
    Registry().push_back({name ? name : "", function});
}

GUIEventFunc GUIEventFunctions_Find(const char* name)
{
    for (const EventFunction& entry : Registry())
        if (entry.name == name)
            return entry.function;
    return nullptr;
}

void GUIEventFunctions_Clear()
{
    Registry().clear();
}

void GUIEventFunctions_Remove(const char* name)
{
    const std::string key = name ? name : "";
    std::vector<EventFunction>& r = Registry();
    r.erase(std::remove_if(r.begin(), r.end(), [&](const EventFunction& e) { return e.name == key; }), r.end());
}

GUIObject::GUIObject(const char* typeName) : ISerialise(typeName) {}

GUIObject::~GUIObject() = default; // the keyframe header deletes the tracks

void GUIObject::CopyKeyframes(const GUIObject& other)
{
    // The old tracks are deleted before the source is read, so the source must be another object.
    keyframes.DeleteAll();
    keyframes.currentFrame = 0.0f;
    keyframes.appliedFrame = -1.0f;
    for (ISerialise* track = other.keyframes.First(); track; track = ISerialiseList::Next(track))
        keyframes.Adopt(new GUISingleKeyframeList(*static_cast<GUISingleKeyframeList*>(track)));
}

void GUIObject::CopyFrom(const ISerialise& source)
{
    ISerialise::CopyFrom(source);
    const auto& other = static_cast<const GUIObject&>(source);
    CopyKeyframes(other);
    GUIFixedString_Assign(&eventFunction.name, other.eventFunction.name.Text());
    eventFunction.function = other.eventFunction.function;
}

void GUIObject::RegisterProperties(ISerialiser* s)
{
    s->BeginGroup("Basic", 0);
    s->BeginGroup("Basic", 0);
    s->String("Name", &name);
    s->BeginGroup("Events", 0);
    GUIEventFuncRef_Register(s, "OnGUIEventFunc", &eventFunction);
}

void GUIEventFuncRef_Register(ISerialiser* s, const char* property, GUIEventFuncRef* ref)
{
    GUIFixedStringN<32> before;
    GUIFixedString_Assign(&before, ref->name.Text());
    s->FixedString(property, &ref->name);
    // The serialiser may have overwritten the name in place, hence the saved copy. While names
    // compare without case, "OnOpen" turning into "onopen" keeps the old function. A changed name
    // that isn't registered leaves the function null.
    if (before.Length() == ref->name.Length() && GUIName_Equals(before.Text(), ref->name.Text()))
        return;
    ref->function = GUIEventFunctions_Find(ref->name.Text());
}

void GUIObject::Bind(ParseNode* node)
{
    GUIList_Bind(node, "SingleKeyframes", &keyframes, GUIList_Holds<GUISingleKeyframeList>);
}

int32_t GUIObject::HandleEvent(uint32_t code, void* data)
{
    if (code == kGUIEventDisplayFinished)
        PlayEngine::ReleaseFocus(this);
    if (!eventFunction.function)
        return 1;
    // A positive result counts as handled: 5 becomes 1, while 0 and -1 become 0.
    return eventFunction.function(this, code, data) > 0 ? 1 : 0;
}
