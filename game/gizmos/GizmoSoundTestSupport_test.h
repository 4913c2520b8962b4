#pragma once

// The framework's sound thing for gizmo fixtures, which derive from the gizmo
// fixture and so cannot derive from the sound tests: a sound scope started in
// the fixture's SetUp and stopped in its TearDown.

#include "gameapi/sound/SfxTestSupport_test.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace gizmo_test {

class SoundRig {
public:
    // Call from the fixture's SetUp (it asserts).
    void Start(std::initializer_list<const char*> names)
    {
        scope_.emplace(std::vector<std::string>(names.begin(), names.end()));
        ASSERT_TRUE(scope_->ok());
    }
    // Call from the fixture's TearDown.
    void Stop() { scope_.reset(); }
    int32_t Index(const char* name) const { return scope_->Index(name); }
    // The voices in use playing the named sample.
    int32_t Voices(const char* name) const { return scope_->Voices(name); }

private:
    std::optional<ry::test::SoundScope> scope_;
};

} // namespace gizmo_test
