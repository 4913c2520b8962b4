#pragma once

// A scene in memory whose display record holds the named objects, as the
// engine's object look-ups by name find them.

#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ry::test {

struct MemoryScene {
    explicit MemoryScene(std::vector<std::string> objectNames) : names(std::move(objectNames))
    {
        specials.resize(names.size());
        for (size_t i = 0; i < names.size(); ++i)
            specials[i].namePtr = names[i].c_str();
        display.specialCount = uint32_t(specials.size());
        display.specials = specials.data();
        scene.displayRecord = &display;
    }
    MemoryScene(const MemoryScene&) = delete;
    MemoryScene& operator=(const MemoryScene&) = delete;

    const RySpecial* Special(const char* name) const
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return &specials[i];
        return nullptr;
    }

    std::vector<std::string> names;
    std::vector<RySpecial> specials;
    RySceneDisplay display{};
    RyGScene scene;
};

} // namespace ry::test
