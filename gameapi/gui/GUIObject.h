#pragma once

// The named, event-handling GUI object: its event function, resolved by name
// through the GUI's function registry, and its keyframe tracks.

#include "gameapi/gui/GUIString.h"
#include "gameapi/gui/ISerialise.h"

#include <cstdint>

class GUIObject;

using GUIEventFunc = int32_t (*)(GUIObject* object, uint32_t code, void* data);

struct GUIEventFuncRef {
    GUIFixedStringN<32> name;
    GUIEventFunc function = nullptr;
};

class ISerialiser;
// Exchanges the reference's function name; a changed name is resolved again.
void GUIEventFuncRef_Register(ISerialiser* serialiser, const char* property, GUIEventFuncRef* ref);

// The GUI's event functions by name (compared with case); later registrations
// of one name are found after the first.
void GUIEventFunctions_Register(const char* name, GUIEventFunc function);
inline void GUIFunctionRegistry_Add(const char* name, GUIEventFunc function) { GUIEventFunctions_Register(name, function); }
GUIEventFunc GUIEventFunctions_Find(const char* name);
void GUIEventFunctions_Clear();
// Takes every registration of the name out.
void GUIEventFunctions_Remove(const char* name);

// While 0, GUI names compare without case.
extern uint8_t gGUINameCaseSensitive;
bool GUIName_Equals(const char* a, const char* b);

// An object's keyframe tracks with the frame they follow.
struct GUISingleKeyframeListHeader : ISerialiseList {
    using ISerialiseList::ISerialiseList;
    float currentFrame = 0.0f;
    float appliedFrame = -1.0f; // never applied
};

class GUIObject : public ISerialise {
public:
    ~GUIObject() override;
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    void Bind(ParseNode* node) override;
    // 1 handled or no function; code 34 first gives up the input focus.
    virtual int32_t HandleEvent(uint32_t code, void* data);

    GUIEventFuncRef eventFunction;
    GUISingleKeyframeListHeader keyframes{this};

protected:
    explicit GUIObject(const char* typeName);
    // The tracks again as copies of the other's, owned by this object.
    void CopyKeyframes(const GUIObject& other);
};
