// The character system's editor files over arbitrary bytes: each input read
// as a character definition, an animation set and a project, through the
// real classes of the character system, then unloaded and dropped.
#include "tools/fuzz/FuzzDataRoot.h"

#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/charsys/CharSysRequests.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/editor/EditorFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The classes and file types, defined once in the global registry, as the
// game's start-up defines them; a project's members are looked for below an
// empty data root.
bool Classes()
{
    static const bool ready = [] {
        FuzzDataRoot("/tmp/fuzz_char_files_XXXXXX");
        EdClassRegistry* registry = &gEdClassRegistry;
        if (!registry->initialised) {
            EdClassRegistry_Init(registry, 256, 32, 32, 16, 16);
            EdClassRegistry_AddBuiltinTypes(registry);
        }
        Paths_SetCharacterFolder("chars\\");
        CharSys_CreateGlobals();
        CharSys_DefineClasses(registry);
        return EdClassRegistry_FindClass(registry, "CharSys Project") != nullptr;
    }();
    return ready;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20) || !Classes())
        return 0;
    for (const char* path : {"chars\\fuzz\\fuzz.cd", "chars\\fuzz\\fuzz.as", "chars\\fuzz.apj"}) {
        EditorFile* file = EditorFile_CreateForPath(path);
        if (!file)
            std::abort(); // the type is registered: a file of it is always made
        // The reader gets its own copy, as it would a file's bytes.
        std::vector<uint8_t> bytes(data, data + size);
        if (file->LoadFromMemory(bytes.data(), uint32_t(bytes.size()), nullptr, 0))
            file->Unload(nullptr, 0);
        delete file;
        CharSys_DestroyAllObjects();
    }
    return 0;
}
