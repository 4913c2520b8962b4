#pragma once

// Icon and character scene files for the game's own scene loads: each is a
// small drawable scene (one box mesh on one material) whose named objects
// each draw the box, written below the data root where the icon loader
// looks for it.

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "sample/writers/RySceneWriter.h"

#include <string>
#include <vector>

namespace chartypes::test {

// The file bytes of a scene holding the named objects.
inline std::string IconSceneBytes(const std::vector<std::string>& objects)
{
    const float centre[3] = {0.0f, 0.0f, 0.0f}, half[3] = {0.5f, 0.5f, 0.5f};
    return ry::test::NamedBoxesScene(objects, centre, half, 0xFF806040u);
}

// Writes the scene the load of the game path ("....gsc") opens, below the live
// data root: this platform's file of it ends "_ruv.gsc".
inline void WriteIconScene(const std::string& gamePath, const std::vector<std::string>& objects)
{
    const std::string stem = gamePath.substr(0, gamePath.size() - 4);
    ry::test::TestFileWrite(stem + "_ruv.gsc", IconSceneBytes(objects));
}

} // namespace chartypes::test
