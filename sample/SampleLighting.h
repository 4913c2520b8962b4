#pragma once

// The sample level's lighting data: one editor stream holding the class
// editor's section with the level's real-time lights (a white point light
// above the floor and a soft fill), as the level load reads it into the
// level's lighting slot.

#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/editor/EdClassSearch.h"

#include <string>
#include <vector>

namespace sample {

// The lights' classes in a registry of their own, so that writing (or a
// test's reading) leaves the program's registry and the helpers as they
// were. With the level's AI, the registry also holds the navigation graph's,
// the creature spawners' and the wander paths' classes.
class SampleLightClasses {
public:
    explicit SampleLightClasses(bool ai = false);
    ~SampleLightClasses();
    SampleLightClasses(const SampleLightClasses&) = delete;
    SampleLightClasses& operator=(const SampleLightClasses&) = delete;
    EdClassRegistry* Registry() { return &registry_; }
    EdClassRecord* Light() { return light_; }
    EdClassRecord* Find(const char* name) { return ok_ ? EdClassRegistry_FindClass(&registry_, name) : nullptr; }
    // Defines one more class through its helper, which is given back as it
    // was with the others; false when the registry was not made.
    bool Define(EdClassInterface* helper, void (*define)(EdClassRegistry*));

private:
    struct SavedHelper {
        EdClassInterface* helper;
        EdClassRecord* record;
        int32_t placeableNumber;
    };
    EdClassRegistry registry_{};
    EdClassRecord* light_ = nullptr;
    std::vector<SavedHelper> saved_;
    bool ok_ = false;
};

// The editor stream of the level's lights (the class editor's section),
// followed in the same section by the other objects given, which must be of
// the classes' registry.
bool SampleLighting_Stream(std::string* out);
bool SampleLighting_StreamWith(SampleLightClasses* classes, const std::vector<EdFoundObject>& objects, std::string* out);
// The same lights with the white lamp at the point given instead of over the floor's middle.
bool SampleLighting_StreamWithLampAt(const float* lamp, std::string* out);

} // namespace sample
