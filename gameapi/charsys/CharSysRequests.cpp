/*
 * Turns the file names kept in character definitions, animation sets, triggers and attachments
 * into resource infos and hands them to the global resource loader. A definition or set sends its
 * requests when its count is zero and afterwards only counts, while an animation entry is guarded
 * by its own loaded flag. Paths are put together at the moment of the request, so the character
 * folder, projects path and sound names have to be set beforehand. Names that are missing or paths
 * that do not fit are passed over without an error. Changing an attachment's model on a definition
 * already requested sends a new request at once.
 */
#include "gameapi/charsys/CharSysRequests.h"

#include "gameapi/charsys/CharMaterials.h"
#include "gameapi/charsys/CharSysFiles.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceRefAccessors.h"
#include "gameapi/levels/Resources.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfilerequest.h"
#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"
#include "ry2api/rycore/ryfile/rypath.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <cstring>

namespace {

// Joined directly to the names that follow, with no separator added, so the folder must end in its
// own.
char gCharacterFolder[RES_NAME_BYTES];
char gAnimProjectsPath[RES_NAME_BYTES];
// Only the pointer is kept, so the caller's array and its strings must outlive every later sample
// request.
const char* const* gSoundNames;
int32_t gSoundNameCount;

// The running platform's index; its animations use format 0 (primary) and 2 (secondary).
constexpr int32_t kPlatformIndex = 4;
// Indexed by platform. An entry of -1 means no such animation there: RequestAnim returns on a
// negative format.
constexpr int32_t kPrimaryFormat[8] = {-1, -1, -1, -1, 0, 0, 0, 1};
constexpr int32_t kSecondaryFormat[8] = {-1, -1, -1, 2, 2, 2, 2, 2};
// Indexed by format and used when the set has no pak of its own. At platform index 4 the primary
// animation takes "_an3_ps3.pak" and the secondary one "_cbs.pak".
const char* const kFormatSubPak[CHAR_ANIM_FORMATS] = {"_an3_ps3.pak", "_an3_wii.pak", "_cbs.pak", "_ran.pak"};
const char* const kKindPart[3] = {"", "_IMP", "_DEF"};

// A formatted path; false when it does not fit (nothing is requested then).
template <typename... Args>
bool Format(char (&out)[RES_NAME_BYTES], const char* format, Args... args)
{
    const int n = std::snprintf(out, sizeof out, format, args...);
    // snprintf returns the length the full text needs without its terminator, so a result equal to
    // the buffer size has already been cut and is refused too.
    return n >= 0 && n < int(sizeof out);
}

bool SameName(const char* a, const char* b)
{
    // Two nulls are the same name, but null and an empty string are not.
    if (!a || !b)
        return a == b;
    return RyStrICmp(a, b) == 0;
}

// The copy is owned by the caller and given back through Free. Null comes back for null text and
// also when the allocation fails.
char* Copy(const char* text)
{
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(RyMemAllocUnaligned(0, uint32_t(n), "CharAttachment"));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

void Free(char*& text)
{
    if (text)
        RyMemFree(0, text);
    text = nullptr;
}

bool Pending()
{
    return gResourceLoader && gResourceLoader->pendingCount > 0;
}

// One animation of an entry or layer: the name with the set's kind part and
// the platform suffix, in the set's pak or the format's sub-pak.
// The per-format parameter: the uncompressed size of that format's data.
uint32_t ParameterOf(const int32_t (&sizes)[3], int32_t format)
{
    // There are four sub-pak formats but only three sizes, so format 3 gives 0 instead of reading
    // past the array.
    return format >= 0 && format < 3 ? uint32_t(sizes[format]) : 0;
}

// With folder "chars\", directory "hero\", title "hero", name "walk" and compression mode 1, the
// animation path is "chars\hero\walk_IMP" plus the platform suffix. The pak is
// "chars\hero\hero.pac" or "hero.pak" beside it if one exists, otherwise for format 0
// "chars\hero\hero_an3_ps3.pak".
void RequestAnim(const char* name, int32_t format, int32_t suffixKind, const int32_t (&sizes)[3], uint8_t additive,
                 CharAnimSet* set, ResContext* context, ResourceRef* handle)
{
    if (!name || !*name || format < 0 || !set->file || !set->file->relativeDir)
        return;
    const char* title = set->file->title ? set->file->title : "";
    char base[RES_NAME_BYTES], pak[RES_NAME_BYTES], suffix[40], path[RES_NAME_BYTES], subPak[RES_NAME_BYTES];
    if (!Format(base, "%s%s", gCharacterFolder, set->file->relativeDir))
        return;
    bool present = false;
    // The .pac file wins when both exist. The buffer is reused for the .pak attempt, so its
    // content counts only when present is true.
    if (Format(pak, "%s%s.pac", base, title) && RyFilePathExists(pak)) {
        present = true;
    } else if (Format(pak, "%s%s.pak", base, title)) {
        present = RyFilePathExists(pak) != 0;
    }
    if (!RyFileGetPlatformExt(suffix, 33, suffixKind, -1))
        return;
    // A mode outside 0 to 2 is treated as 0, which keeps the index into kKindPart valid.
    const int32_t kind = set->compressionMode >= 0 && set->compressionMode < 3 ? set->compressionMode : 0;
    if (!Format(path, "%s%s%s%s", base, name, kKindPart[kind], suffix))
        return;
    if (present)
        std::memcpy(subPak, pak, sizeof subPak);
    else if (!Format(subPak, "%s%s%s", base, title, kFormatSubPak[format]))
        return;
    // Kind 0 passes no size. Otherwise the format picks it: sizes {100, 200, 300} with format 2
    // give 300.
    const uint32_t parameter = kind != 0 ? ParameterOf(sizes, format) : 0;
    const AnimResourceInfo info(path, subPak, 1, kind, parameter, additive ? 1 : 0);
    ResourceLoader_Request(handle, gResourceLoader, &info, context, 0);
}

} // namespace

void Paths_SetCharacterFolder(const char* folder)
{
    // A null folder becomes an empty one, and a folder too long for the buffer is cut, unlike the
    // request paths, which are refused.
    std::snprintf(gCharacterFolder, sizeof gCharacterFolder, "%s", folder ? folder : "");
}

const char* Paths_GetCharacterFolder()
{
    return gCharacterFolder;
}

void Paths_SetAnimProjectsPath(const char* path)
{
    std::snprintf(gAnimProjectsPath, sizeof gAnimProjectsPath, "%s", path ? path : "");
}

const char* Paths_GetAnimProjectsPath()
{
    return gAnimProjectsPath;
}

void CharSys_SetSoundNames(const char* const* names, int32_t count)
{
    gSoundNames = names;
    gSoundNameCount = names ? count : 0;
}

CharAnimSet* CharAnimSetRef_SetFor(const CharAnimSetRef* reference, ResContext* context)
{
    if (!reference)
        return nullptr;
    return CharAnimSetFile_FindSet(static_cast<const CharAnimSetFile*>(reference->animSetFile), context);
}

// Needs the whole chain from file to project to the project's owner with a full path; a gap
// anywhere means no request. The reference's own name serves only when the file has no full path.
void CharAnimSetRef_RequestResource(CharAnimSetRef* reference, ResContext* context)
{
    if (!reference)
        return;
    const auto* file = static_cast<const CharAnimSetFile*>(reference->animSetFile);
    if (!file || !file->project || !file->project->owner || !file->project->owner->fullPath)
        return;
    const char* fileName = file->fullPath ? file->fullPath : reference->name;
    if (!fileName || !*fileName)
        return;
    const CharAnimSetResourceInfo info(fileName, file->project->owner->fullPath, gAnimProjectsPath);
    ResourceLoader_Request(&reference->handle, gResourceLoader, &info, context, 1);
}

// Only the call that finds the count at zero uses bind and its context; later calls just raise the
// count. A null context falls back to the definition's own.
void CharDef_RequestResources(CharDefinition* d, int bind, ResContext* context)
{
    if (!d)
        return;
    if (!context)
        context = d->context;
    if (d->requestCount == 0) {
        if (bind) {
            d->boundContext = context;
            for (CharAnimSetRef* reference = d->animSets.first; reference; reference = reference->next)
                if (CharAnimSet* set = CharAnimSetRef_SetFor(reference, context)) {
                    // Two references that lead to the same set raise its count twice, but its
                    // entries are requested only for the first. They use the definition's context
                    // here, not the set's.
                    if (set->requestCount == 0)
                        for (CharAnimEntry* entry = set->entries.first; entry; entry = entry->next)
                            CharAnimEntry_RequestResources(entry, set, context);
                    ++set->requestCount;
                }
            d->bound = 1;
        }
        CharDef_RequestModel(d, context);
        for (CharAttachment* a = d->attachments.first; a; a = a->next)
            CharAttachment_UpdateResourceRequest(a, context);
        for (CharSFX* s = d->sfx.first; s; s = s->next)
            CharSFXDef_RequestSample(s, context);
        // The game's definition data (its character-list entry) has nothing to load.
    }
    ++d->requestCount;
}

// The materials' textures are requested even when there is no model file or its path does not fit.
void CharDef_RequestModel(CharDefinition* d, ResContext* context)
{
    if (!d)
        return;
    char suffix[40], path[RES_NAME_BYTES];
    if (d->modelFile && *d->modelFile && RyFileGetPlatformExt(suffix, 21, 2, -1) &&
        Format(path, "%s%s%s", gCharacterFolder, d->modelFile, suffix)) {
        const CharacterResourceInfo info(path);
        ResourceLoader_Request(&d->model, gResourceLoader, &info, context, 1);
    }
    for (CharMaterialMapping* m = d->materials.first; m; m = m->next)
        CharMaterialMapping_RequestTexture(m, context);
}

// Entries already marked loaded are skipped one by one, even when the set's own count is still
// zero.
void CharAnimSet_RequestResources(CharAnimSet* set, ResContext* context)
{
    if (!set)
        return;
    if (!context)
        context = set->context;
    if (set->requestCount == 0)
        for (CharAnimEntry* entry = set->entries.first; entry; entry = entry->next)
            CharAnimEntry_RequestResources(entry, set, context);
    ++set->requestCount;
}

void CharAnimEntry_RequestResources(CharAnimEntry* entry, CharAnimSet* set, ResContext* context)
{
    // The loaded flag doubles as "never request": an entry is requested once.
    if (!entry || entry->loaded)
        return;
    CharAnimEntry_RequestAnims(entry, set, context);
    CharTriggerList_Request(&entry->triggers, context);
    for (CharAttachmentAnim* layer = entry->attachmentAnims.first; layer; layer = layer->next)
        CharAnimLayer_RequestAnims(layer, set, entry, context);
    // The game's per-animation values have nothing to load.
    entry->loaded = 1;
}

// Both animations read the same size array at different places: the primary one at index 0, the
// blend shape one at index 2. The two also ask for different suffix kinds, 0 and 1.
void CharAnimEntry_RequestAnims(CharAnimEntry* entry, CharAnimSet* set, ResContext* context)
{
    if (!entry || !set)
        return;
    RequestAnim(entry->animFile, kPrimaryFormat[kPlatformIndex], 0, entry->uncompressedSizes, entry->decompressOnLoad,
                set, context, &entry->animation);
    RequestAnim(entry->blendShapeAnimFile, kSecondaryFormat[kPlatformIndex], 1, entry->uncompressedSizes,
                entry->decompressOnLoad, set, context, &entry->blendShape);
}

// A layer brings its own files and sizes, but whether to decompress on load is taken from the
// entry it belongs to.
void CharAnimLayer_RequestAnims(CharAttachmentAnim* layer, CharAnimSet* set, CharAnimEntry* entry,
                                ResContext* context)
{
    if (!layer || !set || !entry)
        return;
    RequestAnim(layer->animFile, kPrimaryFormat[kPlatformIndex], 0, layer->uncompressedSizes, entry->decompressOnLoad,
                set, context, &layer->animation);
    RequestAnim(layer->blendShapeAnimFile, kSecondaryFormat[kPlatformIndex], 1, layer->uncompressedSizes,
                entry->decompressOnLoad, set, context, &layer->blendShape);
}

// The character folder is not put in front here, so resourceFile must already hold it, unlike a
// definition's modelFile. Types other than scene and model request nothing.
void CharAttachment_UpdateResourceRequest(CharAttachment* a, ResContext* context)
{
    if (!a || !a->resourceFile || !*a->resourceFile)
        return;
    char suffix[40], path[RES_NAME_BYTES];
    if (a->type == CHAR_ATTACH_SCENE) {
        if (RyFileGetPlatformExt(suffix, 21, 3, -1) && Format(path, "%s%s", a->resourceFile, suffix)) {
            const SceneResourceInfo info(path);
            ResourceLoader_Request(&a->model, gResourceLoader, &info, context, 1);
        }
    } else if (a->type == CHAR_ATTACH_MODEL) {
        if (RyFileGetPlatformExt(suffix, 21, 2, -1) && Format(path, "%s%s", a->resourceFile, suffix)) {
            const CharacterResourceInfo info(path);
            ResourceLoader_Request(&a->model, gResourceLoader, &info, context, 1);
        }
    }
}

void CharAttachment_SetModel(CharAttachment* a, const char* modelName, const char* secondName, int32_t mode)
{
    if (!a)
        return;
    // The names decide the type: with a second name it is an object in a scene, without one a
    // model.
    if (mode == CHAR_ATTACH_BY_NAMES)
        mode = secondName ? CHAR_ATTACH_SCENE : CHAR_ATTACH_MODEL;
    if (mode == a->type && SameName(modelName, a->resourceFile) && SameName(secondName, a->objectName))
        return;
    // Both copies are made before the old strings are freed, because the caller may pass the
    // attachment's own strings along with a new mode.
    char* model = Copy(modelName);
    char* second = Copy(secondName);
    Free(a->resourceFile);
    Free(a->objectName);
    a->resourceFile = model;
    a->objectName = second;
    a->type = mode;
    CharDefinition* owner = a->owner;
    // While the definition has not been requested, storing the names is enough: its first request
    // will pick them up.
    if (!owner || owner->requestCount < 1)
        return;
    // Only the first replaced model is kept. Going from A to B to C while previousModel is still
    // set leaves A there and releases B.
    if (!a->previousModel.resource)
        a->previousModel.Assign(&a->model); // the old model stays loaded
    a->model.Release();
    if (Pending())
        RyPakStreamReset();
    CharAttachment_UpdateResourceRequest(a, owner->context);
    // The pending count is read again because the new request may have raised it.
    if (Pending())
        RyPakStreamReset();
}

void CharAttachmentTable_SetModel(CharDefinition* owner, int32_t index, const char* modelName, const char* secondName,
                                  int32_t mode)
{
    if (!owner || index < 0)
        return;
    CharAttachment* a = owner->attachments.first;
    // The index counts from zero along the list; one past the end leaves a null and nothing is
    // changed.
    for (int32_t i = 0; a && i < index; ++i)
        a = a->next;
    if (a)
        CharAttachment_SetModel(a, modelName, secondName, mode);
}

namespace {

// Bit 15 of the sample record's flags, for a sound handle whose sample the
// sound system's table holds; else 0.
uint8_t SamplePriorityFlag(const ResourceRef* handle)
{
    const int32_t index = SoundRef_GetSampleId(handle);
    const SoundInterface* sound = gSoundSystem;
    if (index < 0 || !sound || !sound->samples || index >= sound->sampleCount)
        return 0;
    // Flags of 0x8000 give 1 and 0x7FFF gives 0. The index was checked against the table above, as
    // the handle may name no sample in it.
    return (sound->samples[index].flags >> 15) & 1;
}

} // namespace

void CharAnimTriggerSFXData_RequestSample(CharTriggerSfxObject* t, ResContext* context)
{
    // Only a named sample is requested; the other mode plays the character's own sound.
    if (!t || t->mode != kCharSfxGlobal || !t->name || !*t->name)
        return;
    const SFXResourceInfo info(t->name);
    ResourceLoader_Request(&t->sample, gResourceLoader, &info, context, 1);
    // Read after the request, so that the flag is looked up through the handle just requested.
    t->looping = SamplePriorityFlag(&t->sample);
}

void CharSFXDef_RequestSample(CharSFX* s, ResContext* context)
{
    if (!s)
        return;
    // The name stored in the entry wins; the sample number is used only without one. With 10 sound
    // names, number 9 is the last accepted. Each early return leaves the looping flag as it was.
    const char* name = s->sfxName;
    if (!name || !*name) {
        if (!gSoundNames || s->sample < 0 || s->sample >= gSoundNameCount)
            return;
        name = gSoundNames[s->sample];
        if (!name || !*name)
            return;
    }
    const SFXResourceInfo info(name);
    ResourceLoader_Request(&s->sampleRef, gResourceLoader, &info, context, 1);
    s->looping = SamplePriorityFlag(&s->sampleRef);
}

void CharTriggerList_Request(CharList<CharAnimTrigger>* triggers, ResContext* context)
{
    if (!triggers)
        return;
    // Of the trigger data only the sound data loads anything: its sample.
    for (CharAnimTrigger* t = triggers->first; t; t = t->next)
        if (CharTriggerSfxObject* sfx = CharAnimTrigger_SfxData(t))
            CharAnimTriggerSFXData_RequestSample(sfx, context);
}
