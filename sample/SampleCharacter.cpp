#include "sample/SampleCharacter.h"

#include "game/support/PermData.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/charsys/CharSysFiles.h"
#include "gameapi/charsys/CharSysRequests.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/editor/EditorFile.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/rypath.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"
#include "sample/writers/RyAnimWriter.h"
#include "sample/writers/RyPakWriter.h"
#include "sample/writers/RySceneWriter.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace sample {
namespace {

constexpr uint32_t kPaletteGreen = 0xFF50A050u;
constexpr int16_t kAnimationFrames = 30;

// The character system's classes and file types, in the characters' folder.
EdClassRegistry* CharacterClasses()
{
    EdClassRegistry* registry = &gEdClassRegistry;
    if (!registry->initialised) {
        RyMemInit();
        EdClassRegistry_Init(registry, 256, 32, 32, 16, 16);
        EdClassRegistry_AddBuiltinTypes(registry);
    }
    if (!EdClassRegistry_FindClass(registry, "CharSys Project")) {
        Paths_SetCharacterFolder(kCharacterFolder);
        CharSys_CreateGlobals();
        CharSys_DefineClasses(registry);
    }
    return EdClassRegistry_FindClass(registry, "CharSys Project") ? registry : nullptr;
}

EditorFileType* ProjectType()
{
    for (EditorFileType* t = gEditorFileTypes.first; t; t = t->next)
        if (t->extension && std::strcmp(t->extension, "apj") == 0)
            return t;
    return nullptr;
}

// The path without the characters' folder (a file's name in its type).
const char* InFolder(const char* path) { return path + std::strlen(kCharacterFolder); }

// A new object of the class, made in the owner by the class's helper.
void* MakeObject(const char* className, void* owner, const void* params = nullptr)
{
    CharSysHelper* helper = CharSys_Helper(className);
    if (!helper)
        return nullptr;
    void* previous = CharSys_SetCreationOwner(owner);
    void* object = helper->CreateObject(params, 0, 0, 0, nullptr);
    CharSys_SetCreationOwner(previous);
    return object;
}

char* Text(const char* text) { return RyStrDup(0, text, "sample"); }

// The object's stream as its file holds it.
bool ObjectStream(EdClassRegistry* registry, const char* className, void* object, const EdStreamOwner& owner,
                  std::string* out)
{
    ClassObjectList list;
    const EdFoundObject item{EdClassRegistry_FindClass(registry, className), object, 0};
    if (!item.classRecord || !object || !ClassObjectList_Add(&list, &item))
        return false;
    std::vector<uint8_t> memory(1 << 16);
    const uint32_t handle = RyFileMemOpen(memory.data(), static_cast<uint32_t>(memory.size()), 1);
    if (!handle)
        return false;
    int64_t size = -1;
    {
        EdFileOutputStream stream(handle);
        EdSerialiseContext context;
        context.stream = &stream;
        if (EdObjectStream_Write(registry, &list, &owner, &context) && !stream.Failed())
            size = RyFileGetPos(handle);
    }
    RyFileClose(handle);
    if (size <= 0)
        return false;
    out->assign(reinterpret_cast<const char*>(memory.data()), static_cast<size_t>(size));
    return true;
}

// A project file holding one project; with the walker, the project lists
// its definition and animation-set files and those are filled and written
// too. Nothing of the objects stays.
bool WriteProject(EdClassRegistry* registry, const char* path, bool withWalker, std::vector<SampleFile>* files)
{
    EditorFileParams params;
    params.type = ProjectType();
    params.fileName = Text(InFolder(path));
    if (!params.type)
        return false;
    bool ok = false;
    {
        CharSysProjectFile written(&params);
        written.registry = registry;
        auto* project = static_cast<CharSysProject*>(MakeObject("CharSys Project", &written));
        if (project) {
            written.projects.push_back(project);
            ok = true;
            CharDefFile* definitionFile = nullptr;
            CharAnimSetFile* setFile = nullptr;
            if (withWalker) {
                EditorFileParams definitionParams, setParams;
                definitionParams.fileName = Text(InFolder(kWalkerDefinition));
                setParams.fileName = Text(InFolder(kWalkerAnimSet));
                definitionFile = static_cast<CharDefFile*>(MakeObject("CharDef File", project, &definitionParams));
                setFile = static_cast<CharAnimSetFile*>(MakeObject("AnimSet File", project, &setParams));
                ok = definitionFile && setFile;
            }
            std::string bytes;
            ok = ok && ObjectStream(registry, "CharSys Project", project, written.GetStreamOwner(), &bytes);
            if (ok)
                files->push_back({path, bytes});
            if (ok && withWalker) {
                // The definition: its model and its one animation-set reference.
                auto* definition = static_cast<CharDefinition*>(MakeObject("Character Definition", definitionFile));
                auto* reference = definition ? static_cast<CharAnimSetRef*>(
                                                   MakeObject("Character Anim Set Reference", definition))
                                             : nullptr;
                ok = reference != nullptr;
                if (ok) {
                    reference->name = Text("walker");
                    definition->modelFile = Text(kWalkerModel);
                    ok = ObjectStream(registry, "Character Definition", definition, definitionFile->GetStreamOwner(),
                                      &bytes);
                }
                if (ok)
                    files->push_back({kWalkerDefinition, bytes});
                // The set: one uncompressed entry per animation, each its whole length.
                auto* set = ok ? static_cast<CharAnimSet*>(MakeObject("Character Anim Set", setFile)) : nullptr;
                ok = set != nullptr;
                for (const SampleAnimation& a : kWalkerAnimations) {
                    auto* entry = ok ? static_cast<CharAnimEntry*>(MakeObject("Character Anim Entry", set)) : nullptr;
                    ok = entry != nullptr;
                    if (!ok)
                        break;
                    entry->action = Text(a.action);
                    entry->animFile = Text(a.name);
                    entry->entryFrame = 0;
                    entry->exitFrame = kAnimationFrames - 1;
                }
                if (ok) {
                    set->compressionMode = 0;
                    ok = ObjectStream(registry, "Character Anim Set", set, setFile->GetStreamOwner(), &bytes);
                }
                if (ok)
                    files->push_back({kWalkerAnimSet, bytes});
            }
        }
        CharSys_DestroyAllObjects();
    }
    return ok;
}

std::string Suffix(int32_t kind)
{
    char suffix[40] = {};
    return RyFileGetPlatformExt(suffix, int32_t(sizeof suffix), kind, -1) ? suffix : "";
}

// The model: a box standing on the origin, on a skeleton of one joint. The
// box is the scene's one special, which the skeleton's one layer draws as
// the joint's rigid part.
std::string ModelScene()
{
    ry::test::SceneGeometry g;
    const float centre[3] = {0.0f, 0.9f, 0.0f}, half[3] = {0.3f, 0.9f, 0.3f};
    g.meshes.push_back(ry::test::BoxMesh(centre, half, kPaletteGreen));
    g.materials = {0};
    g.materialCount = 1;
    ry::test::SceneFile f;
    ry::test::SceneSpecial body;
    std::copy(centre, centre + 3, body.position);
    std::copy(half, half + 3, body.halfExtent);
    g.Apply(f, {body}, true);
    // The layer: joint 0's rigid part is special 0; no skinned part.
    const std::string layer = ry::test::StreamBytes()
                                  .count(1)
                                  .u32(0x77)
                                  .count(1)
                                  .u32(0)
                                  .u32(0xFFFFFFFFu)
                                  .null()
                                  .u32(0xFFFFFFFFu)
                                  .s;
    f.skeletons = ry::test::StreamBytes().count(1).bytes(ry::test::Skeleton(4, 1, false, layer)).s;
    return f.Bytes();
}

// An animation of the set's length moving the joint by a constant offset,
// in the loaded form (its size word, then the record).
std::string Animation(float x, float y)
{
    TestAnimSpec spec;
    spec.flags = RY_ANIM_FLAG_F32_CONSTANTS;
    spec.frameCount = kAnimationFrames;
    spec.f32Constants = {x, y};
    TestAnimJoint joint;
    joint.mask = RY_ANIM_MASK_TRANSLATION;
    joint.c[0] = {16};
    joint.c[1] = {17};
    spec.joints.push_back(joint);
    TestAnimWriter w(spec);
    std::string bytes;
    const uint32_t size = static_cast<uint32_t>(w.bytes.size() + 4);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>(size >> (8 * i)));
    bytes.append(reinterpret_cast<const char*>(w.bytes.data()), w.bytes.size());
    return bytes;
}

// The set's pack: each animation under its name with the platform suffix,
// in lower case as the loader asks for it.
std::string AnimationPack()
{
    const float offsets[][2] = {{0.0f, 0.0f}, {0.1f, 0.0f}, {0.0f, 0.5f}};
    std::vector<std::pair<std::string, std::string>> entries;
    size_t i = 0;
    for (const SampleAnimation& a : kWalkerAnimations) {
        std::string name = std::string(a.name) + Suffix(0);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        entries.emplace_back(name, Animation(offsets[i][0], offsets[i][1]));
        ++i;
    }
    return ry::test::PakFile(entries);
}

} // namespace

std::string SampleCharacter_ModelPath() { return std::string(kCharacterFolder) + kWalkerModel + Suffix(2); }

bool SampleCharacter_Files(std::vector<SampleFile>* files, std::string* error)
{
    EdClassRegistry* registry = CharacterClasses();
    if (!registry) {
        if (error)
            *error = "the character system's classes could not be made";
        return false;
    }
    // The projects the game loads, by its own names; the walker's is one of them.
    char paths[kPermProjectsMax][kPermProjectPathBytes];
    const int32_t count = PermData_ProjectPaths(1, kCharacterFolder, paths);
    for (int32_t i = 0; i < count; ++i)
        if (!WriteProject(registry, paths[i], std::strcmp(paths[i], kWalkerProject) == 0, files)) {
            if (error)
                *error = std::string("cannot make ") + paths[i];
            return false;
        }
    files->push_back({SampleCharacter_ModelPath(), ModelScene()});
    files->push_back({kWalkerAnimPack, AnimationPack()});
    return true;
}

} // namespace sample
