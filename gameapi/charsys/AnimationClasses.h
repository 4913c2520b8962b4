#pragma once

// The editor classes of keyframe animation, current and legacy: their
// helpers, the property references of their numbered properties and the
// parameter records their objects are made from.

#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/framework/FrameworkEvent.h"

#include <cstdint>

class Animation;
class KeyframeTrack;
struct AnimationInstance;

// "Animation Keyframe Track Params 2.0" and the other track and list params.
struct KeyframeTrackParams {
    static constexpr int kNameBytes = 128;
    int32_t type;
    char propertyName[kNameBytes];
};

// "Animation 2.0 Params".
struct AnimationParams {
    static constexpr int kNameBytes = 128;
    char className[kNameBytes];
};

// "Animation Instance Params 2.0".
struct AnimationInstanceParams {
    static constexpr int kNameBytes = 128;
    char object[kNameBytes];
    char className[kNameBytes];
    char animationToPlay[kNameBytes];
};

// "Animation Params" (legacy).
struct LegacyAnimationParams {
    static constexpr int kNameBytes = 128;
    char objectName[kNameBytes];
    char className[kNameBytes];
};

// The parent that track, key and event helpers attach new objects to when
// they are created outside a stream read (a stream read's current owner
// otherwise); the previous parent comes back when the scope ends.
class AnimationCreationParent {
public:
    explicit AnimationCreationParent(void* parent);
    ~AnimationCreationParent();
    AnimationCreationParent(const AnimationCreationParent&) = delete;
    AnimationCreationParent& operator=(const AnimationCreationParent&) = delete;

private:
    void* m_previous;
};

// A class record by name after the registry's type aliases; null when unknown.
EdClassRecord* Animation_ResolveClass(const char* name);

// A property answered by number (location 0x80000000 + number). Streams
// reach the value through a copy the reference keeps.
class EdRefNumbered : public EdRef {
public:
    EdRefNumbered(EdClassRegistry* registry, const char* typeName, const char* name, uint32_t number, int32_t size,
                  uint32_t flags, void* widget = nullptr);
    void* GetDataPtr(void* object) const override;
    uint32_t Number() const { return memberOffset & 0x7FFFFFFFu; }

protected:
    alignas(16) mutable uint8_t m_copy[64] = {};
};

class EdRefAnimationObject : public EdRefNumbered {
public:
    using EdRefNumbered::EdRefNumbered;
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};

class EdRefLegacyAnimationObject : public EdRefNumbered {
public:
    using EdRefNumbered::EdRefNumbered;
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};

class EdRefAnimationInstance : public EdRefNumbered {
public:
    using EdRefNumbered::EdRefNumbered;
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};

class EdRefKeyframeList : public EdRefNumbered {
public:
    EdRefKeyframeList(EdClassRegistry* registry, const char* typeName, const char* name, uint32_t number,
                      int32_t size, uint32_t flags, bool legacy = false, void* widget = nullptr);
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;

private:
    bool m_legacy;
};

// Keys of current and legacy classes follow the same rules.
class EdRefKeyframe : public EdRefNumbered {
public:
    using EdRefNumbered::EdRefNumbered;
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};
using EdRefLegacyKeyframe = EdRefKeyframe;

class EdRefKeyframeEvent : public EdRefNumbered {
public:
    using EdRefNumbered::EdRefNumbered;
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};

// The helper of "Animation 2.0"; it keeps the class record the manager reports.
class AnimationHelper : public EdClassInterface {
public:
    int32_t CountObjects(void* argument) override;
    void* NextObject(void* current, void* argument) override;
    void* CreateObject(const void* parameters, int32_t mode, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    int FillParameters(void* object, void* parameters, uint32_t flags) override;
};

// The helper of "Animation Instance 2.0": objects are made and destroyed
// through the animation manager; it also follows object destruction and
// the resume event.
class AnimationInstanceHelper : public EdClassHelper, public IFrameworkEventListener {
public:
    AnimationInstanceHelper();
    ~AnimationInstanceHelper() override;
    int32_t CountObjects(void* argument) override;
    void* NextObject(void* current, void* argument) override;
    void* CreateObject(const void* parameters, int32_t mode, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    int FillParameters(void* object, void* parameters, uint32_t flags) override;
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;
    // Deletes the animations and instances a scene slot's data made.
    void UnloadScene(int32_t sceneSlot);
    // Registers with the running framework's listener list unless it is there.
    void Listen();
};

AnimationHelper* AnimationHelper_Get();
AnimationInstanceHelper* AnimationInstanceHelper_Get();
