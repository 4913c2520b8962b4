#pragma once

// A square cloth sheet for tests and benchmarks: n x n particles `spacing`
// apart in a horizontal plane, centred over x = z = 0, two triangles a square.

#include "physics/Cloth.h"
#include "physics/ComplexGeom.h"

#include <cstdint>
#include <vector>

namespace kinetest {

struct ClothSheet {
    std::vector<float> positions;
    std::vector<uint16_t> faces;
    KineDynamicMeshDesc desc;
    Cloth* cloth = nullptr;

    ClothSheet(int n, float spacing, float height)
    {
        const float half = 0.5f * spacing * float(n - 1);
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                positions.push_back(float(x) * spacing - half);
                positions.push_back(height);
                positions.push_back(float(z) * spacing - half);
            }
        auto at = [n](int x, int z) { return (uint16_t)(z * n + x); };
        for (int z = 0; z + 1 < n; ++z)
            for (int x = 0; x + 1 < n; ++x) {
                faces.insert(faces.end(), {at(x, z), at(x + 1, z), at(x + 1, z + 1)});
                faces.insert(faces.end(), {at(x, z), at(x + 1, z + 1), at(x, z + 1)});
            }
        desc.vertexCount = n * n;
        desc.positions = positions.data();
        desc.faceCount = (int32_t)(faces.size() / 3);
        desc.faces = faces.data();
        cloth = new Cloth;
        cloth->SetGeom(new DynamicMesh(&desc));
    }
};

}  // namespace kinetest
