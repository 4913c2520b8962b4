#pragma once

// Character-system files for tests: objects made through their helpers, an
// object's stream as its file holds it, and the hero project written into a
// data folder ("charsys\heroes.apj" listing "hero.cd" and "anims\hero.as").

#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/charsys/CharSysFiles.h"
#include "gameapi/charsys/CharSysRequests.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/editor/EditorFile.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace charsys::test {

// Takes down what a character-system test set up: the objects, the character folder, the file types, the
// classes' properties and the globals.
inline void TakeDownCharacterSystem(EdClassRegistry* registry)
{
    CharSys_DestroyAllObjects();
    Paths_SetCharacterFolder(nullptr);
    FileTypes_Clear();
    for (int32_t i = 0; i < registry->classCount; ++i)
        ed::test::DeleteProperties(EdClassRegistry_GetClass(registry, i));
    CharSys_DestroyGlobals();
}

inline std::vector<uint8_t> StreamOf(EdClassRegistry* registry, const char* className, void* object,
                                     const EdStreamOwner& owner)
{
    ClassObjectList list;
    const EdFoundObject item{EdClassRegistry_FindClass(registry, className), object, 0};
    ClassObjectList_Add(&list, &item);
    ed::test::MemoryFile out(1 << 16);
    EdFileOutputStream stream(out.handle());
    EdSerialiseContext context;
    context.stream = &stream;
    EXPECT_TRUE(EdObjectStream_Write(registry, &list, &owner, &context)) << context.error;
    return out.Written();
}

// A new object of the class, made in the owner.
inline void* MakeObject(const char* className, void* owner, const void* params = nullptr)
{
    void* previous = CharSys_SetCreationOwner(owner);
    void* object = CharSys_Helper(className)->CreateObject(params, 0, 0, 0, nullptr);
    CharSys_SetCreationOwner(previous);
    return object;
}

// The project and its two files written below the data root; the callbacks
// fill the definition (after its reference "hero") and the set before they
// are written. Nothing of the written objects stays.
inline void WriteHeroProject(EdClassRegistry* registry, const ry::test::FileLayerRoot& root,
                             const std::function<void(CharDefinition*)>& fillDefinition,
                             const std::function<void(CharAnimSet*)>& fillSet)
{
    EditorFileType* projectType = nullptr;
    for (EditorFileType* t = gEditorFileTypes.first; t; t = t->next)
        if (std::strcmp(t->extension, "apj") == 0)
            projectType = t;
    ASSERT_NE(projectType, nullptr);
    auto write = [&](const char* gamePath, const char* className, void* object, CharSysObjectFile* file) {
        const std::vector<uint8_t> bytes = StreamOf(registry, className, object, file->GetStreamOwner());
        root.Write(gamePath, std::string(bytes.begin(), bytes.end()));
    };
    EditorFileParams params;
    params.type = projectType;
    params.fileName = RyStrDup(0, "heroes.apj", "test");
    CharSysProjectFile written(&params);
    auto* project = static_cast<CharSysProject*>(MakeObject("CharSys Project", &written));
    ASSERT_NE(project, nullptr);
    written.projects.push_back(project);
    EditorFileParams definitionParams, setParams;
    definitionParams.fileName = RyStrDup(0, "hero.cd", "test");
    setParams.fileName = RyStrDup(0, "anims\\hero.as", "test");
    auto* definitionFile = static_cast<CharDefFile*>(MakeObject("CharDef File", project, &definitionParams));
    auto* setFile = static_cast<CharAnimSetFile*>(MakeObject("AnimSet File", project, &setParams));
    ASSERT_TRUE(definitionFile && setFile);
    write("charsys/heroes.apj", "CharSys Project", project, &written);

    auto* definition = static_cast<CharDefinition*>(MakeObject("Character Definition", definitionFile));
    ASSERT_NE(definition, nullptr);
    auto* reference = static_cast<CharAnimSetRef*>(MakeObject("Character Anim Set Reference", definition));
    ASSERT_NE(reference, nullptr);
    reference->name = RyStrDup(0, "hero", "test");
    if (fillDefinition)
        fillDefinition(definition);
    write("charsys/hero.cd", "Character Definition", definition, definitionFile);
    auto* set = static_cast<CharAnimSet*>(MakeObject("Character Anim Set", setFile));
    ASSERT_NE(set, nullptr);
    if (fillSet)
        fillSet(set);
    write("charsys/anims/hero.as", "Character Anim Set", set, setFile);
    CharSys_DestroyAllObjects();
}

} // namespace charsys::test
