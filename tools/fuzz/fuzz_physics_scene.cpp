// Physics scene files: parse, then instantiate bodies, joints and controllers.
#include "physics/Controller.h"
#include "physics/KineSceneBuild.h"
#include "physics/KineSceneFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    const char* error = nullptr;
    KineSceneFile* file = KineSceneFileParse(bytes.data(), bytes.size(), &error);
    if (!file) return 0;
    {
        KineSceneBuild build(file);
        build.BuildEntitiesAndJoints();
        build.BuildControllers();
        // The controllers are the caller's, with the bodies and joints they hold.
        for (uint32_t i = 0; i < build.controllerCount; ++i)
            delete build.controllers[i];
        build.Clear();
    }
    KineSceneFileDestroy(file);
    return 0;
}
