#include "sample/SampleCharacter.h"

#include "game/app/PermData.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/GameAnimClasses.h"
#include "gameapi/editor/EdClassManager.h"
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
#include <array>
#include <cctype>
#include <cstring>
#include <iterator>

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
    // The game's per-animation data, which the shoot entries carry.
    if (!EdClassRegistry_FindClass(registry, "GAMEANIMDATA"))
        GAMEANIMDATAHelper_Register(registry);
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

// One character's files and look: a box of its colour and size, and an
// animation per set entry moving its joint by the offset given.
struct CharacterFiles {
    const char* name;
    const char* definition;
    const char* animSet;
    const char* pack;
    const char* model;
    const SampleAnimation* animations;
    size_t animationCount;
    const float (*offsets)[2];
    uint32_t colour;
    float half[3];
    // A vehicle's body is centred on its origin, the place of its physics body's middle; others stand on it.
    bool centred = false;
    // The model's hand locator, when it has one.
    const float* hand = nullptr;
};

// The walker's punches jab forward, the third the furthest; its cast leans forward; holding a
// mirror it leans over it.
constexpr float kWalkerOffsets[][2] = {{0.0f, 0.0f}, {0.1f, 0.0f}, {0.0f, 0.5f}, {0.3f, 0.0f},
                                       {0.3f, 0.0f}, {0.4f, 0.0f}, {0.2f, 0.1f}, {0.1f, -0.1f},
                                       {0.1f, -0.1f}, {0.1f, -0.1f}};
// The prowler's attack lunges forward, its hit rocks back, its death sinks,
// its jump tucks up.
constexpr float kProwlerOffsets[][2] = {{0.0f, 0.0f}, {0.1f, 0.0f},  {0.3f, 0.0f},
                                        {-0.2f, 0.0f}, {0.0f, -0.4f}, {0.0f, 0.2f}};
// The caster's cast rises, its hit rocks back, its death sinks, its reel
// leans far back and its daze slumps.
constexpr float kCasterOffsets[][2] = {{0.0f, 0.0f},  {0.1f, 0.0f},  {0.1f, 0.2f},  {-0.2f, 0.0f},
                                       {0.0f, -0.6f}, {-0.3f, 0.0f}, {0.0f, -0.2f}};
constexpr uint32_t kPaletteViolet = 0xFF8C3CB4u;
constexpr uint32_t kPaletteNavy = 0xFF3050C8u;
constexpr uint32_t kPaletteRed = 0xFFC83228u;
// The cart stands still or rolls: its look does not move.
constexpr float kCartOffsets[][2] = {{0.0f, 0.0f}, {0.0f, 0.0f}};

const CharacterFiles kCharacters[] = {
    {"walker", kWalkerDefinition, kWalkerAnimSet, kWalkerAnimPack, kWalkerModel, kWalkerAnimations,
     std::size(kWalkerAnimations), kWalkerOffsets, kPaletteGreen, {0.3f, 0.9f, 0.3f}, false, kWalkerHand},
    {"prowler", kProwlerDefinition, kProwlerAnimSet, kProwlerAnimPack, kProwlerModel, kProwlerAnimations,
     std::size(kProwlerAnimations), kProwlerOffsets, kPaletteViolet, {0.4f, 0.5f, 0.4f}},
    {"caster", kCasterDefinition, kCasterAnimSet, kCasterAnimPack, kCasterModel, kCasterAnimations,
     std::size(kCasterAnimations), kCasterOffsets, kPaletteNavy, {0.3f, 0.7f, 0.3f}},
    {"cart", kCartDefinition, kCartAnimSet, kCartAnimPack, kCartModel, kCartAnimations, std::size(kCartAnimations),
     kCartOffsets, kPaletteRed, {0.6f, 0.3f, 1.0f}, true},
    {"kubo_props", kBuilderCharDefinition, kBuilderCharAnimSet, kBuilderCharAnimPack, kBuilderCharModel,
     kWalkerAnimations, std::size(kWalkerAnimations), kWalkerOffsets, kBuilderCharColour, {0.25f, 0.6f, 0.25f}},
    {"kubo_bricks", kBuilderPropsDefinition, kBuilderPropsAnimSet, kBuilderPropsAnimPack, kBuilderPropsModel,
     kWalkerAnimations, std::size(kWalkerAnimations), kWalkerOffsets, kBuilderPropsColour, {0.25f, 0.6f, 0.25f}},
    {"kubo_plates", kBuilderPlatesDefinition, kBuilderPlatesAnimSet, kBuilderPlatesAnimPack, kBuilderPlatesModel,
     kWalkerAnimations, std::size(kWalkerAnimations), kWalkerOffsets, kBuilderPlatesColour, {0.25f, 0.6f, 0.25f}},
};
static_assert(std::size(kWalkerOffsets) == std::size(kWalkerAnimations));
static_assert(std::size(kProwlerOffsets) == std::size(kProwlerAnimations));
static_assert(std::size(kCartOffsets) == std::size(kCartAnimations));
static_assert(std::size(kCasterOffsets) == std::size(kCasterAnimations));

// A "shoot" entry's game data: the key frame that releases its bolt.
bool GiveShootKeyFrame(EdClassRegistry* registry, CharAnimEntry* entry)
{
    EdClassRecord* dataClass = EdClassRegistry_FindClass(registry, "GAMEANIMDATA");
    if (!dataClass || !dataClass->helper)
        return false;
    if (!entry->gameData.object) {
        void* previous = CharSys_SetCreationOwner(entry);
        void* data = EdClass_CreateObject(registry, dataClass->helper, nullptr, 0, 0, 2, 0, nullptr);
        CharSys_SetCreationOwner(previous);
        if (!data)
            return false;
        entry->gameData = EdClassObjectValue{dataClass, data, nullptr};
    }
    static_cast<GameAnimData*>(entry->gameData.object)->keyFrames[0] = uint8_t(kShootReleaseFrame);
    return true;
}

// A character's definition (its model and its one animation-set reference)
// and its set (one uncompressed entry per animation, each its whole length),
// made in the project's file objects and streamed.
bool WriteCharacter(EdClassRegistry* registry, const CharacterFiles& ch, CharDefFile* definitionFile,
                    CharAnimSetFile* setFile, std::vector<SampleFile>* files)
{
    std::string bytes;
    auto* definition = static_cast<CharDefinition*>(MakeObject("Character Definition", definitionFile));
    auto* reference =
        definition ? static_cast<CharAnimSetRef*>(MakeObject("Character Anim Set Reference", definition)) : nullptr;
    if (!reference)
        return false;
    reference->name = Text(ch.name);
    definition->modelFile = Text(ch.model);
    if (!ObjectStream(registry, "Character Definition", definition, definitionFile->GetStreamOwner(), &bytes))
        return false;
    files->push_back({ch.definition, bytes});
    auto* set = static_cast<CharAnimSet*>(MakeObject("Character Anim Set", setFile));
    if (!set)
        return false;
    for (size_t i = 0; i < ch.animationCount; ++i) {
        auto* entry = static_cast<CharAnimEntry*>(MakeObject("Character Anim Entry", set));
        if (!entry)
            return false;
        entry->action = Text(ch.animations[i].action);
        entry->animFile = Text(ch.animations[i].name);
        entry->entryFrame = 0;
        entry->exitFrame = kAnimationFrames - 1;
        if (std::strcmp(ch.animations[i].action, "shoot") == 0 && !GiveShootKeyFrame(registry, entry))
            return false;
        // A stun is played once; its stunned loop follows.
        if (std::strcmp(ch.animations[i].action, "stun") == 0)
            entry->cycle = 0;
    }
    set->compressionMode = 0;
    if (!ObjectStream(registry, "Character Anim Set", set, setFile->GetStreamOwner(), &bytes))
        return false;
    files->push_back({ch.animSet, bytes});
    return true;
}

// A project file holding one project; with the characters, the project
// lists each one's definition and animation-set files and those are filled
// and written too. Nothing of the objects stays.
bool WriteProject(EdClassRegistry* registry, const char* path, bool withCharacters, std::vector<SampleFile>* files)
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
            std::vector<std::pair<CharDefFile*, CharAnimSetFile*>> made;
            for (const CharacterFiles& ch : kCharacters) {
                if (!withCharacters || !ok)
                    break;
                EditorFileParams definitionParams, setParams;
                definitionParams.fileName = Text(InFolder(ch.definition));
                setParams.fileName = Text(InFolder(ch.animSet));
                auto* definitionFile = static_cast<CharDefFile*>(MakeObject("CharDef File", project, &definitionParams));
                auto* setFile = static_cast<CharAnimSetFile*>(MakeObject("AnimSet File", project, &setParams));
                ok = definitionFile && setFile;
                made.emplace_back(definitionFile, setFile);
            }
            std::string bytes;
            ok = ok && ObjectStream(registry, "CharSys Project", project, written.GetStreamOwner(), &bytes);
            if (ok)
                files->push_back({path, bytes});
            for (size_t i = 0; ok && i < made.size(); ++i)
                ok = WriteCharacter(registry, kCharacters[i], made[i].first, made[i].second, files);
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

// A model: a box standing on the origin (or centred on it), on a skeleton of one joint. The
// box is the scene's one special, which the skeleton's one layer draws as
// the joint's rigid part.
std::string ModelScene(const CharacterFiles& ch)
{
    ry::test::SceneGeometry g;
    const float* half = ch.half;
    const float centre[3] = {0.0f, ch.centred ? 0.0f : half[1], 0.0f};
    g.meshes.push_back(ry::test::BoxMesh(centre, half, ch.colour));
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
    // The skeleton's box is the body's: what its stencil shadow is cast from.
    const std::array<float, 6> box = {centre[0] - half[0], centre[1] - half[1], centre[2] - half[2],
                                      centre[0] + half[0], centre[1] + half[1], centre[2] + half[2]};
    const std::array<float, 3> hand = ch.hand ? std::array<float, 3>{ch.hand[0], ch.hand[1], ch.hand[2]}
                                              : std::array<float, 3>{};
    f.skeletons = ry::test::StreamBytes()
                      .count(1)
                      .bytes(ry::test::Skeleton(4, 1, false, layer, ch.hand ? 1 : 0, 0.0f, ch.hand ? &hand : nullptr,
                                                &box))
                      .s;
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

// A set's pack: each animation under its name with the platform suffix,
// in lower case as the loader asks for it.
std::string AnimationPack(const CharacterFiles& ch)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (size_t i = 0; i < ch.animationCount; ++i) {
        std::string name = std::string(ch.animations[i].name) + Suffix(0);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        entries.emplace_back(name, Animation(ch.offsets[i][0], ch.offsets[i][1]));
    }
    return ry::test::PakFile(entries);
}

} // namespace

std::string SampleCharacter_ModelPath(const char* model) { return std::string(kCharacterFolder) + model + Suffix(2); }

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
    for (const CharacterFiles& ch : kCharacters) {
        files->push_back({SampleCharacter_ModelPath(ch.model), ModelScene(ch)});
        files->push_back({ch.pack, AnimationPack(ch)});
    }
    return true;
}

} // namespace sample
