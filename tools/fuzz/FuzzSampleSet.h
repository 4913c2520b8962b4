#pragma once
// The sample data set written once by its own writer into the fuzz data root,
// with the game's permanent level lists read from it, for fuzz targets that
// run the game's loaders over the set with one file replaced by the input.

#include "tools/fuzz/FuzzDataRoot.h"

#include "game/front-end/LevelExtraKeywords.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/levels/LevelSteps.h"
#include "game/levels/LevelTable.h"
#include "game/levels/WorldLoad.h"
#include "game/app/KuboGameFramework.h"
#include "game/progress/LevelProgress.h"
#include "game/levels/AreaTable.h"
#include "game/basics/PermBuffer.h"
#include "game/progress/ProgressStore.h"
#include "game/progress/SaveData.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/editor/ClassEditor.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "ry2api/rycore/rystring.h"
#include "sample/SampleData.h"

#include <cstdio>
#include <string>
#include <vector>

struct FuzzSampleSet {
    std::string root;
    std::vector<sample::SampleFile> files; // the set's own bytes, by game path
};

// Writes the set once into the fuzz data root and keeps its bytes.
inline const FuzzSampleSet& FuzzSampleSet_Files()
{
    static FuzzSampleSet set = [] {
        FuzzSampleSet s;
        s.root = FuzzDataRoot("/tmp/fuzz_sample_XXXXXX");
        std::string error;
        if (!sample::SampleData_Write(s.root, &error)) {
            std::fprintf(stderr, "sample set: %s\n", error.c_str());
            return s;
        }
        for (const std::string& path : sample::SampleData_Paths()) {
            std::string bytes;
            if (std::FILE* f = std::fopen(sample::SampleData_DiskPath(s.root, path).c_str(), "rb")) {
                char buffer[4096];
                for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
                    bytes.append(buffer, n);
                std::fclose(f);
            }
            s.files.push_back({path, bytes});
        }
        return s;
    }();
    return set;
}

// The indices of the set's files whose game path starts with the prefix
// (case-insensitive).
inline std::vector<size_t> FuzzSampleSet_Under(const char* prefix)
{
    std::vector<size_t> out;
    const FuzzSampleSet& s = FuzzSampleSet_Files();
    for (size_t i = 0; i < s.files.size(); ++i)
        if (RyStrNICmp(s.files[i].path.c_str(), prefix, RyStrLen(prefix)) == 0)
            out.push_back(i);
    return out;
}

// Configures the permanent data a level load reads once, as the game's start-up
// does: the level and area lists from the set, the game's hooks, every gizmo
// type the game registers, the save data with its progress store, and the two
// world records with their level buffers. The sample level's index (-1 none).
inline int32_t FuzzSampleSet_Level()
{
    static const int32_t level = [] {
        if (FuzzSampleSet_Files().files.empty())
            return -1;
        static std::vector<uint8_t> perm(64u << 20);
        GameFramework& frame = gKuboGameFramework;
        gGameFramework = &gKuboGameFramework;
        frame.frame.memoryStart = frame.frame.memoryCurrent = perm.data();
        frame.frame.memoryEnd = perm.data() + perm.size();
        SaveData_Allocate(PermBuffer_Cursor(), *PermBuffer_End());
        KuboProgress_InitStore(PermBuffer_Cursor(), PermBuffer_End());
        LevelExtraKeywords_Install();
        Levels_ConfigureList();
        Areas_ConfigureList();
        Game_InstallHooks();
        RegisterGizmoTypes(PermBuffer_Cursor(), PermBuffer_End(), GameGizmoTypes_Table(), kGizmoErrorTextSize);
        WorldInfo_InitOnce();
        static std::vector<uint8_t> buffers[2] = {std::vector<uint8_t>(16u << 20), std::vector<uint8_t>(16u << 20)};
        WorldInfo* worlds[2] = {WorldInfo_A(), WorldInfo_B()};
        for (int i = 0; i < 2; ++i) {
            worlds[i]->bufferStart = worlds[i]->bufferCursor = buffers[i].data();
            worlds[i]->bufferEnd = buffers[i].data() + buffers[i].size();
        }
        for (int32_t i = 0; i < gLevelCount; ++i)
            if (RyStrICmp(gLevels[i].name, "sample") == 0)
                return i;
        return -1;
    }();
    return level;
}

// The editor classes the game's start-up defines for what a level's editor
// data holds (placeables, lights and the AI's graph, spawners and paths),
// with the class editor reading its section, so that a load reads them as
// the game does. Once a process.
inline void FuzzSampleSet_DefineEditorClasses()
{
    static const bool defined = [] {
        gClassEditor.Init();
        EdClassRegistry* registry = &gEdClassRegistry;
        if (!registry->initialised)
            return false;
        Placeable_DefineClass(registry);
        RTLLight_DefineClass(registry);
        PostEffect_DefineClass(registry);
        AI_DefineClasses();
        ClassEditor_StartEditors(nullptr);
        return true;
    }();
    (void)defined;
}

// The index of the level of that name in the level list, -1 none.
inline int32_t FuzzSampleSet_LevelNamed(const char* name)
{
    for (int32_t i = 0; i < gLevelCount; ++i)
        if (RyStrICmp(gLevels[i].name, name) == 0)
            return i;
    return -1;
}

// Loads the level through the game's load job (then started and its played
// state saved, when asked) and unloads it again. The area's record, which
// the game keeps for the run, goes too: each input is a run of its own.
inline void FuzzSampleSet_LoadAndUnload(int32_t level, bool startAndSave = false)
{
    gRequestedLevel = level;
    Level_LoadJob();
    if (startAndSave && gLoadingWorld && gLoadingWorld->loaded) {
        Level_PostLevelStarted();
        LevelProgress_Save(gLoadingWorld, 0);
    }
    WorldInfo_UnloadAll(1);
    gRequestedLevel = -1;
    for (int32_t i = 0; i < gAreaCount; ++i)
        AreaProgress_Free(&gAreas[i]);
}

// Writes one file of the set (by its index in the set) with the given bytes,
// or back with its own when data is null.
inline void FuzzSampleSet_Replace(size_t index, const uint8_t* data, size_t size)
{
    const FuzzSampleSet& s = FuzzSampleSet_Files();
    const sample::SampleFile& f = s.files[index];
    const std::string disk = sample::SampleData_DiskPath(s.root, f.path).string();
    if (data)
        FuzzDataRootWrite(disk, data, size);
    else
        FuzzDataRootWrite(disk, reinterpret_cast<const uint8_t*>(f.bytes.data()), f.bytes.size());
}
