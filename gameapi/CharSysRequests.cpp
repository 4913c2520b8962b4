/*
 * Turns character records into loader requests, building file paths from their names and platform
 * suffixes. A definition's request fans out to its animation sets (when binding), model,
 * materials, attachments, sounds and application data; a set's request goes on to its entries with
 * their triggers and layers. Definitions and sets count their requests, and only a call that finds
 * the count at zero passes anything on. The character folder and the sound name table are state
 * shared by these functions, so they must be set before the requests that read them.
 */
#include "gameapi/CharSysRequests.h"

#include "gameapi/ResourceLoader.h"
#include "gameapi/ResourceRefAccessors.h"
#include "gameapi/Resources.h"
#include "gameapi/SfxSampleTable.h"
#include "gameapi/SoundInterface.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfilerequest.h"
#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"
#include "ry2api/rycore/ryfile/rypath.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <cstring>

namespace charreq {

namespace {

char gCharacterFolder[RES_NAME_BYTES];
// The table is kept by pointer, so the caller's array has to stay alive until another one is set.
const char* const* gSoundNames;
int32_t gSoundNameCount;

// The running platform's index; its animations use format 0 (primary) and 2 (secondary).
constexpr int32_t kPlatformIndex = 4;
// Indexed by platform; -1 means there is no such animation there, and RequestAnim returns at once
// for it. Index 4 gives 0 here and 2 below, so sub-paks end in "_an3_ps3.pak" and "_cbs.pak".
constexpr int32_t kPrimaryFormat[8] = {-1, -1, -1, -1, 0, 0, 0, 1};
constexpr int32_t kSecondaryFormat[8] = {-1, -1, -1, 2, 2, 2, 2, 2};
const char* const kFormatSubPak[CHAR_ANIM_FORMATS] = {"_an3_ps3.pak", "_an3_wii.pak", "_cbs.pak", "_ran.pak"};
const char* const kKindPart[3] = {"", "_IMP", "_DEF"};

// A formatted path; false when it does not fit (nothing is requested then).
template <typename... Args>
bool Format(char (&out)[RES_NAME_BYTES], const char* format, Args... args)
{
    const int n = std::snprintf(out, sizeof out, format, args...);
    // snprintf returns the length without the terminator, so a result equal to the buffer size has
    // already lost its last character and counts as not fitting.
    return n >= 0 && n < int(sizeof out);
}

// Ignores case. A null name equals only another null, so null and an empty string count as
// different.
bool SameName(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    return RyStrICmp(a, b) == 0;
}

// Returns null both for null text and for a failed allocation; the caller owns the copy and
// releases it with Free.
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

// True when inner is outer or lies inside it (null is the loader's current context).
bool Within(ResContext* inner, ResContext* outer)
{
    // Two null contexts match only while the loader has a current context. Without one the walk up
    // the parents has nothing to start from and the result is false.
    ResContext* current = gResourceLoader ? gResourceLoader->current : nullptr;
    if (!inner)
        inner = current;
    if (!outer)
        outer = current;
    for (ResContext* c = inner; c; c = c->parent)
        if (c == outer)
            return true;
    return false;
}

bool Pending()
{
    return gResourceLoader && gResourceLoader->pendingCount > 0;
}

// One animation of an entry or layer: the name with the set's kind part and
// the platform suffix, in the set's pak or the format's sub-pak.
void RequestAnim(const char* name, int32_t format, int32_t suffixKind, const uint32_t* parameters, uint32_t flagWord,
                 CharAnimSet* set, ResContext* context, ResourceRef* handle)
{
    // The format is checked here because it indexes both the parameters and the sub-pak names
    // below.
    if (!name || !*name || format < 0 || !set->file || !set->file->relativeDirectory)
        return;
    // Without a title the pak name is just the directory followed by the extension or the sub-pak
    // ending.
    const char* title = set->file->title ? set->file->title : "";
    char base[RES_NAME_BYTES], pak[RES_NAME_BYTES], suffix[40], path[RES_NAME_BYTES], subPak[RES_NAME_BYTES];
    if (!Format(base, "%s%s", gCharacterFolder, set->file->relativeDirectory))
        return;
    bool present = false;
    // A .pac file wins over a .pak file of the same title; the .pak is looked for only when the
    // .pac is missing.
    if (Format(pak, "%s%s.pac", base, title) && RyFilePathExists(pak)) {
        present = true;
    } else if (Format(pak, "%s%s.pak", base, title)) {
        present = RyFilePathExists(pak) != 0;
    }
    if (!RyFileGetPlatformExt(suffix, 33, suffixKind, -1))
        return;
    // A kind outside 0 to 2 is treated as plain, which also keeps the index into kKindPart in
    // range.
    const int32_t kind = set->kind >= 0 && set->kind < 3 ? set->kind : 0;
    // For folder "charsys\", directory "anims\hero\", name "run" and kind 1, this gives
    // "charsys\anims\hero\run_IMP" plus the platform suffix.
    if (!Format(path, "%s%s%s%s", base, name, kKindPart[kind], suffix))
        return;
    // A pak found on disk serves both formats; otherwise each format names its own sub-pak, whose
    // existence is not checked here.
    if (present)
        std::memcpy(subPak, pak, sizeof subPak);
    else if (!Format(subPak, "%s%s%s", base, title, kFormatSubPak[format]))
        return;
    // Plain sets pass 0 whatever the entry holds; only kinds 1 and 2 use the parameter of the
    // format.
    const uint32_t parameter = kind != 0 ? parameters[format] : 0;
    const AnimResourceInfo info(path, subPak, 1, kind, parameter, (flagWord & CHAR_ENTRY_ADDITIVE) ? 1 : 0);
    ResourceLoader_Request(handle, gResourceLoader, &info, context, 0);
}

} // namespace

void Paths_SetCharacterFolder(const char* folder)
{
    // Null clears the folder, and a name too long for the buffer is cut to fit.
    std::snprintf(gCharacterFolder, sizeof gCharacterFolder, "%s", folder ? folder : "");
}

const char* Paths_GetCharacterFolder()
{
    return gCharacterFolder;
}

void CharSys_SetSoundNames(const char* const* names, int32_t count)
{
    gSoundNames = names;
    gSoundNameCount = names ? count : 0;
}

CharAttachment::~CharAttachment()
{
    // Both names are freed here, so they must be null or come from Copy; a literal must not be
    // stored in them directly.
    Free(modelName);
    Free(secondName);
}

// Sets are tried in list order and the first match wins, even if a later set's context is nearer
// to the requested one. Without a match the result is null, which CharAnimSet_RequestResources
// ignores.
CharAnimSet* CharAnimSetRef_SetFor(const CharAnimSetRef* reference, ResContext* context)
{
    if (!reference)
        return nullptr;
    for (CharAnimSet* set : reference->sets)
        if (set && Within(context, set->context))
            return set;
    return nullptr;
}

void CharDef_RequestResources(CharDef* d, int bind, ResContext* context)
{
    if (!d)
        return;
    if (!context)
        context = d->defaultContext;
    // Later calls only raise the count, so their bind and context arguments have no effect once
    // the first call has been made.
    if (d->requestCount == 0) {
        if (bind) {
            d->boundContext = context;
            // One reference can hold a set per context; only the set that fits this context is
            // requested.
            for (CharAnimSetRef* reference : d->animSets)
                CharAnimSet_RequestResources(CharAnimSetRef_SetFor(reference, context), context);
            d->bound = 1;
        }
        CharDef_RequestModel(d, context);
        for (CharAttachment* a : d->attachments)
            CharAttachment_UpdateResourceRequest(a, context);
        for (CharSFXDef* s : d->sounds)
            CharSFXDef_RequestSample(s, context);
        if (d->hasApplicationData && d->applicationData)
            d->applicationData->Request(context);
    }
    ++d->requestCount;
}

void CharDef_RequestModel(CharDef* d, ResContext* context)
{
    if (!d)
        return;
    char suffix[40], path[RES_NAME_BYTES];
    // The character folder is put in front here, while attachment names are used as they are and
    // must carry their own folder.
    if (d->modelName && *d->modelName && RyFileGetPlatformExt(suffix, 21, 2, -1) &&
        Format(path, "%s%s%s", gCharacterFolder, d->modelName, suffix)) {
        const CharacterResourceInfo info(path);
        ResourceLoader_Request(&d->model, gResourceLoader, &info, context, 1);
    }
    // Materials are requested even when the definition has no model name or its path does not fit.
    for (CharRequestObject* m : d->materials)
        if (m)
            m->Request(context);
}

void CharAnimSet_RequestResources(CharAnimSet* set, ResContext* context)
{
    if (!set)
        return;
    if (!context)
        context = set->defaultContext;
    // A set shared by several definitions passes its entries on once; the further requests are
    // only counted.
    if (set->requestCount == 0)
        for (CharAnimEntry* entry : set->entries)
            CharAnimEntry_RequestResources(entry, set, context);
    ++set->requestCount;
}

void CharAnimEntry_RequestResources(CharAnimEntry* entry, CharAnimSet* set, ResContext* context)
{
    if (!entry || (entry->flags & CHAR_ENTRY_NEVER_REQUEST))
        return;
    CharAnimEntry_RequestAnims(entry, set, context);
    CharTriggerList_Request(entry->triggers, context);
    for (CharAnimLayer* layer : entry->layers)
        CharAnimLayer_RequestAnims(layer, set, entry, context);
    if (entry->extra)
        entry->extra->Request(context);
    // Marks that the request pass went over the entry, not that an animation was found: it is set
    // even when the names were empty.
    entry->flagWord |= CHAR_ENTRY_REQUESTED;
}

void CharAnimEntry_RequestAnims(CharAnimEntry* entry, CharAnimSet* set, ResContext* context)
{
    if (!entry || !set)
        return;
    RequestAnim(entry->primaryName, kPrimaryFormat[kPlatformIndex], 0, entry->parameters, entry->flagWord, set, context,
                &entry->primary);
    RequestAnim(entry->secondaryName, kSecondaryFormat[kPlatformIndex], 1, entry->parameters, entry->flagWord, set,
                context, &entry->secondary);
}

void CharAnimLayer_RequestAnims(CharAnimLayer* layer, CharAnimSet* set, CharAnimEntry* entry, ResContext* context)
{
    if (!layer || !set || !entry)
        return;
    // A layer has its own names and parameters but no flag word, so whether it is additive comes
    // from its entry.
    RequestAnim(layer->primaryName, kPrimaryFormat[kPlatformIndex], 0, layer->parameters, entry->flagWord, set, context,
                &layer->primary);
    RequestAnim(layer->secondaryName, kSecondaryFormat[kPlatformIndex], 1, layer->parameters, entry->flagWord, set,
                context, &layer->secondary);
}

void CharAttachment_UpdateResourceRequest(CharAttachment* a, ResContext* context)
{
    if (!a || !a->modelName || !*a->modelName)
        return;
    char suffix[40], path[RES_NAME_BYTES];
    // The state picks both the suffix and the resource type, so the two must agree. Any other
    // state requests nothing.
    if (a->state == CHAR_ATTACH_SCENE) {
        if (RyFileGetPlatformExt(suffix, 21, 3, -1) && Format(path, "%s%s", a->modelName, suffix)) {
            const SceneResourceInfo info(path);
            ResourceLoader_Request(&a->model, gResourceLoader, &info, context, 1);
        }
    } else if (a->state == CHAR_ATTACH_MODEL) {
        if (RyFileGetPlatformExt(suffix, 21, 2, -1) && Format(path, "%s%s", a->modelName, suffix)) {
            const CharacterResourceInfo info(path);
            ResourceLoader_Request(&a->model, gResourceLoader, &info, context, 1);
        }
    }
}

void CharAttachment_SetModel(CharAttachment* a, const char* modelName, const char* secondName, int32_t mode)
{
    if (!a)
        return;
    // Resolved before the comparison below, since the state stores the resolved mode; comparing
    // CHAR_ATTACH_BY_NAMES itself would make an unchanged model look new.
    if (mode == CHAR_ATTACH_BY_NAMES)
        mode = secondName ? CHAR_ATTACH_SCENE : CHAR_ATTACH_MODEL;
    if (mode == a->state && SameName(modelName, a->modelName) && SameName(secondName, a->secondName))
        return;
    // Copied before the old names are freed, because the caller may pass the attachment's own
    // strings, for example to change just the mode.
    char* model = Copy(modelName);
    char* second = Copy(secondName);
    Free(a->modelName);
    Free(a->secondName);
    a->modelName = model;
    a->secondName = second;
    a->state = mode;
    CharDef* owner = a->owner;
    // Nothing has been requested for the owner yet, so recording the names is enough; the
    // definition's first request will read them.
    if (!owner || owner->requestCount < 1)
        return;
    // Only an empty slot is filled: after two changes in a row it still holds the model from
    // before the first one.
    if (!a->previousModel.resource)
        a->previousModel.Assign(&a->model); // the old model stays loaded
    a->model.Release();
    if (Pending())
        RyPakStreamReset();
    // Uses the owner's default context, not the one its own request may have been given.
    CharAttachment_UpdateResourceRequest(a, owner->defaultContext);
    // Tested again because the request just made can itself have left something pending.
    if (Pending())
        RyPakStreamReset();
}

void CharAttachmentTable_SetModel(std::vector<CharAttachment*>& table, int32_t index, const char* modelName,
                                  const char* secondName, int32_t mode)
{
    if (index >= 0 && size_t(index) < table.size() && table[size_t(index)])
        CharAttachment_SetModel(table[size_t(index)], modelName, secondName, mode);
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
    // Flags of 0x8000 give 1 and 0x7FFF gives 0.
    return (sound->samples[index].flags >> 15) & 1;
}

} // namespace

void CharAnimTriggerSFXData_RequestSample(CharAnimTriggerSFXData* t, ResContext* context)
{
    // A sample number other than 0 means the trigger already has its sound, so its name is not
    // looked at.
    if (!t || t->sample != 0 || !t->sampleName || !*t->sampleName)
        return;
    const SFXResourceInfo info(t->sampleName);
    ResourceLoader_Request(&t->handle, gResourceLoader, &info, context, 1);
    // Read after the request because the sample id is taken from the handle that the request
    // fills.
    t->priority = SamplePriorityFlag(&t->handle);
}

void CharSFXDef_RequestSample(CharSFXDef* s, ResContext* context)
{
    if (!s)
        return;
    const char* name = s->sampleName;
    // A name of its own comes before the index. With a table of two names, indices 0 and 1 are
    // looked up, while -1, 2 or a null table entry request nothing.
    if (!name || !*name) {
        if (!gSoundNames || s->sampleIndex < 0 || s->sampleIndex >= gSoundNameCount)
            return;
        name = gSoundNames[s->sampleIndex];
        if (!name || !*name)
            return;
    }
    const SFXResourceInfo info(name);
    ResourceLoader_Request(&s->sample, gResourceLoader, &info, context, 1);
    s->priority = SamplePriorityFlag(&s->sample);
}

void CharTriggerList_Request(const std::vector<CharRequestObject*>& triggers, ResContext* context)
{
    for (CharRequestObject* t : triggers)
        if (t)
            t->Request(context);
}

} // namespace charreq
