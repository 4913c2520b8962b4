#pragma once

// The engine's render targets with no device: each target is a dynamic target
// record and textures without device objects. The target pool starts empty;
// the texture table another test left stays when it has room for the textures
// the test needs, else the test gets a table of its own. The device, the pool
// and the table come back at the end.

#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/rydyntarget.h"
#include "ry2api/ry3d/ryrendertarget.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/RyTestSupport_test.h"

#include <cstdint>
#include <cstring>

namespace ry::test {

class DevicelessTargets {
public:
    // `texturesNeeded` free records must be there; an own table has `tableSlots`.
    DevicelessTargets(uint32_t texturesNeeded, uint32_t tableSlots) : tableSlots_(tableSlots)
    {
        EnsureMainThread();
        ryDevice = nullptr;
        ryDeviceRecord = RYDEVICE{};
        uint32_t free = 0;
        for (RyTexture* t = ryTexSystem.freeRecords; t; t = t->next)
            ++free;
        ownTable_ = !ryTexSystem.handles || free < texturesNeeded;
        if (ownTable_) {
            RyTexInit(tableSlots_);
            RyTexSetLevelMark(0);
        }
        std::memset(&ryDynTargets, 0, sizeof ryDynTargets);
    }
    ~DevicelessTargets()
    {
        if (ownTable_)
            for (uint32_t i = 0; i < tableSlots_; ++i)
                if (ryTexSystem.handles[i])
                    RyTexDestroy(ryTexSystem.handles[i]);
        RyTexReducePass();
        ryDynTargets = savedPool_;
        ryDevice = savedDevice_;
        ryDeviceRecord = savedRecord_;
    }
    DevicelessTargets(const DevicelessTargets&) = delete;
    DevicelessTargets& operator=(const DevicelessTargets&) = delete;

private:
    const uint32_t tableSlots_;
    Tevra::IDirect3DDevice9* const savedDevice_ = ryDevice;
    const RYDEVICE savedRecord_ = ryDeviceRecord;
    const RyDynTargetPool savedPool_ = ryDynTargets;
    bool ownTable_ = false;
};

} // namespace ry::test
