#pragma once

// Icon and character scene files for the game's own scene loads: each is a
// small drawable scene (one box mesh on one material) whose named objects
// each draw the box, written below the data root where the icon loader
// looks for it.

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "sample/writers/RySceneWriter.h"

#include <cstring>
#include <string>
#include <vector>

namespace chartypes::test {

// The file bytes of a scene holding the named objects.
inline std::string IconSceneBytes(const std::vector<std::string>& objects)
{
    ry::test::SceneGeometry g;
    const float centre[3] = {0.0f, 0.0f, 0.0f}, half[3] = {0.5f, 0.5f, 0.5f};
    g.meshes.push_back(ry::test::BoxMesh(centre, half, 0xFF806040u));
    g.materials = {0};
    g.materialCount = 1;
    ry::test::SceneFile f;
    g.Apply(f, {});
    ry::test::SceneNames names;
    std::vector<ry::test::SceneSpecial> specials;
    for (const std::string& n : objects) {
        ry::test::SceneSpecial sp;
        sp.name = names.Add(n);
        std::memcpy(sp.halfExtent, half, sizeof half);
        specials.push_back(sp);
    }
    f.names = names.Chunk();
    using ry::test::DisplayCommand;
    const std::vector<DisplayCommand> commands = {
        {ry::test::kDisplayMaterial, 0}, {ry::test::kDisplayMatrix, 0}, {ry::test::kDisplayMesh, 0}};
    ry::test::DisplayLevel level;
    level.materials = {0};
    level.items = {2};
    f.display = ry::test::DisplayChunk(commands, {level}, specials, {ry::test::PackedIdentity()});
    return f.Bytes();
}

// Writes the scene the load of the game path ("....gsc") opens, below the live
// data root: this platform's file of it ends "_ruv.gsc".
inline void WriteIconScene(const std::string& gamePath, const std::vector<std::string>& objects)
{
    const std::string stem = gamePath.substr(0, gamePath.size() - 4);
    ry::test::TestFileWrite(stem + "_ruv.gsc", IconSceneBytes(objects));
}

} // namespace chartypes::test
