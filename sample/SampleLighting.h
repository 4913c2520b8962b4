#pragma once

// The sample level's lighting data: one editor stream holding the class
// editor's section with the level's real-time lights (a white point light
// above the floor and a soft fill), as the level load reads it into the
// level's lighting slot.

#include "gameapi/editor/EdClassRegistry.h"

#include <string>

namespace sample {

// The lights' classes in a registry of their own, so that writing (or a
// test's reading) leaves the program's registry and the light helper as
// they were.
class SampleLightClasses {
public:
    SampleLightClasses();
    ~SampleLightClasses();
    SampleLightClasses(const SampleLightClasses&) = delete;
    SampleLightClasses& operator=(const SampleLightClasses&) = delete;
    EdClassRegistry* Registry() { return &registry_; }
    EdClassRecord* Light() { return light_; }

private:
    EdClassRegistry registry_{};
    EdClassRecord* light_ = nullptr;
    EdClassRecord* savedRecord_ = nullptr;
    bool ok_ = false;
};

bool SampleLighting_Stream(std::string* out);

} // namespace sample
