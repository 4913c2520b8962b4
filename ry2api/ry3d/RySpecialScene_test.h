/*
 * The constructor links the scene by pointer to arrays inside the same object, so the object has
 * to stay at its address while the scene is in use; a copy would still point into its source. The
 * levels can be reached both through scene.display and through the display record, and the two
 * views share the storage in parts and flagBytes.
 */
#pragma once

// A hand-built scene with four specials, two detail levels each, three
// materials and a display record, for tests of the special accessors and of
// their users.

#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenequery.h"
#include "ry2api/ry3d/rysceneposts.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cstdint>
#include <vector>

namespace ry::test {

// A scene with four specials, two levels each, and a display record.
struct SpecialScene {
    RyGScene scene;
    RySceneDisplay display{};
    RySpecial specials[4] = {};
    uint8_t flagBytes[4] = {};
    std::vector<RyDisplayLevel> levels{8};
    RySceneLevel runLevels[8] = {};
    uint32_t parts[8][2] = {};
    float thresholds[4][3] = {{25.0f, 10.0f, 0.0f}, {0.0f}, {1.0f, 2.0f}, {0.0f}};
    RYMTL materials[3] = {};
    RYMTL* partTable[3];
    RyMaterialSet set;

    SpecialScene()
    {
        // The names cover a pair that differs in case alone, a missing name and one with a byte
        // above 0x7F.
        const char* names[4] = {"DOOR_A", "door_a", nullptr, "caf\xC9"};
        for (int i = 0; i < 4; ++i) {
            RySpecial& s = specials[i];
            s.namePtr = names[i];
            s.instance = i;
            // Special i owns levels 2i and 2i + 1, so special 3 takes 6 and 7, the last two.
            s.firstLevel = uint32_t(2 * i);
            s.levelDistances.data = thresholds[i];
            s.levelDistances.count = i == 0 ? 3 : i == 2 ? 2 : 1;
            for (int r = 0; r < 4; ++r)
                s.matrix.m[r][r] = s.matrixA.m[r][r] = 1.0f;
            // The x translation is i in one matrix and 10 + i in the other, which tells a test
            // which of them was read.
            s.matrix.m[3][0] = float(i);
            s.matrixA.m[3][0] = float(10 + i);
        }
        for (int k = 0; k < 8; ++k) {
            // Both entries index the three-entry partTable; levels 2 and 5 get {2, 2}, the same
            // part twice.
            parts[k][0] = uint32_t(k % 3);
            parts[k][1] = 2;
            levels[k].partIndices.data = parts[k];
            levels[k].partIndices.count = 2;
            runLevels[k].partIndices = parts[k];
        }
        scene.display.levels.data = levels.data();
        scene.display.levels.count = 8;
        scene.display.byteTableB.data = flagBytes;
        scene.display.byteTableB.count = 4;
        display.specialCount = 4;
        display.specials = specials;
        display.levelCount = 8;
        display.levels = runLevels;
        display.specialFlags = flagBytes;
        for (int i = 0; i < 3; ++i)
            partTable[i] = &materials[i];
        display.materials = partTable;
        set.declaredCount = 3;
        scene.materials = &set;
        scene.displayRecord = &display;
    }
};

} // namespace ry::test
