#pragma once
// A temporary data root for fuzz targets whose readers open game paths: the
// engine's file layer set up once over a new folder below /tmp.

#include "Pellum/GamePath.h"
#include "host/fs/Volumes.h"
#include "platform/foundation/files/CMacFilePath.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfiledevice.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// The root's folder; `pattern` is a mkdtemp pattern such as "/tmp/fuzz_XXXXXX",
// made below $TMPDIR instead of /tmp when that is set.
inline const std::string& FuzzDataRoot(const char* pattern)
{
    static std::string root = [pattern] {
        std::string buffer = pattern;
        const char* tmp = std::getenv("TMPDIR");
        if (tmp && *tmp && buffer.rfind("/tmp/", 0) == 0)
            buffer = tmp + buffer.substr(4);
        const char* made = mkdtemp(buffer.data());
        std::string r = made ? made : "/tmp";
        // The folder and what the target wrote there go when the process ends.
        static std::string madeFolder = made ? r : std::string();
        std::atexit([] {
            std::error_code ignored;
            if (!madeFolder.empty())
                std::filesystem::remove_all(madeFolder, ignored);
        });
        RyMemInit();
        RyThreadInitMain();
        CMacFilePath::ResetConfiguration();
        CMacFilePath::SetTranslateByDefault(true);
        CMacFilePath::SetRootFolder(CString(host::fs::POSIXToHFS(r).c_str(), -1, kCFStringEncodingUTF8), true, 0);
        Pellum::FlushGamePathCache();
        RyFileSystemInit(RY_DEVICE_HOST);
        RyFileSetCurrentDevice(&RyFileHostDevice);
        RyFileSetRootDir(nullptr);
        return r;
    }();
    return root;
}

// Writes the bytes as a file below the root.
inline void FuzzDataRootWrite(const std::string& path, const uint8_t* data, size_t size)
{
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    Pellum::FlushGamePathCache();
}
