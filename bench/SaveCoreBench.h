#pragma once
// A save core over a private profile folder with one file kind of a fixed
// item size; its save and load commands run on the caller's thread, so a
// benchmark times the writes and reads themselves.

#include "ry2api/rycore/PC/rysavecore_pc.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

struct SaveCoreBench {
    std::filesystem::path home = std::filesystem::temp_directory_path() / ("rysavebench" + std::to_string(::getpid()));
    std::unique_ptr<RySaveCore_pc> core = std::make_unique<RySaveCore_pc>();
    std::vector<uint8_t> memory;

    SaveCoreBench(const char* kind, uint32_t bytes) : memory(bytes + 12 + 64)
    {
        std::filesystem::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        RyUserDataSetIdentity("SaveBench", "Bench Game", 1);
        const RySaveFileSet kinds[2] = {{0, 1, kind, 0, bytes, bytes, 1}, {}};
        RySaveCoreSetKinds(core.get(), &kinds[0], nullptr);
        core->ComputeSizes();
        uintptr_t cursor = reinterpret_cast<uintptr_t>(memory.data());
        core->ReserveMemory(&cursor);
        core->selectedSlot = 0;
    }
    ~SaveCoreBench()
    {
        std::error_code error;
        std::filesystem::remove_all(home, error);
    }

    // The command the last request queued, run here.
    void RunQueued()
    {
        const uint32_t read = RySave.readIndex;
        RySaveRunCommand(core.get(), RySave.ring[read]);
        RySave.readIndex = (read + 1) % 4;
    }
    // False once the core reports an error.
    bool Save(const uint8_t* data)
    {
        RySaveClearErrors();
        if (!RySaveRequestSave(core.get(), data, 0, 0))
            return false;
        RunQueued();
        return RySave.error.load() == 0;
    }
    bool Load(uint8_t* into)
    {
        RySaveClearErrors();
        if (!RySaveRequestLoad(core.get(), into, 0, 0))
            return false;
        RunQueued();
        return RySave.error.load() == 0;
    }
};
