#pragma once

// A resource loader over a test arena for as long as the scope lives.

#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "ry2api/rycore/rythread_gen.h"

#include <cstdint>
#include <vector>

namespace chartypes::test {

struct LoaderScope {
    LoaderScope()
    {
        RyThreadInitMain();
        loader = ResLoader_Create(reinterpret_cast<intptr_t>(&cursor), reinterpret_cast<intptr_t>(&end), 6);
    }
    ~LoaderScope()
    {
        if (loader)
            ResLoader_Destroy();
    }
    LoaderScope(const LoaderScope&) = delete;
    LoaderScope& operator=(const LoaderScope&) = delete;

    std::vector<uint8_t> arena = std::vector<uint8_t>(64 * 1024);
    uint8_t* cursor = arena.data();
    uint8_t* end = arena.data() + arena.size();
    ResourceLoader* loader = nullptr;
};

} // namespace chartypes::test
