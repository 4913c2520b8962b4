/*
 * Shares game resources by reference count. A request describes the wanted resource in an info
 * object; the loader looks for a match in a context and its parents, and otherwise takes a free
 * slot and creates the resource there. The first reference starts Load, which either finishes at
 * once or submits file requests whose results are collected in AllRequestsDone, and both ways end
 * in SetLoaded, even when there is no data. Dropping the last reference runs Unload, whose closing
 * FinishUnload deletes the object, and the slot goes back to the free list. State is 1 while
 * loading, 3 when loaded, 2 while unloading and 0 just before deletion.
 */
#include "gameapi/levels/ResourceLoader.h"

#include "gameapi/charsys/CharDefTables.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/charsys/CharSysEngine.h"
#include "gameapi/charsys/CharSysFiles.h"
#include "gameapi/charsys/CharSysRequests.h"
#include "gameapi/editor/EditorFile.h"
#include "gameapi/editor/EditorFileRequest.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/levels/LevelEditorData.h"
#include "gameapi/lights/MaterialBuild.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/levels/Resources.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "physics/KineSceneFile.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"
#include "ry2api/rycore/ryfile/rypakfile.h"
#include "ry2api/rycore/ryfile/rypath.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/rythread_gen.h"

#include <cstring>

namespace {

// Stored in the flags of each newly filled slot; it wraps from 65535 to 0, so it is no unique key
// over a long run.
uint16_t gSerial = 0;

} // namespace

// While this holds, dropping a last reference recycles the slot but skips the resource's Unload.
bool ResourceLoader_Quitting() { return (gGameFramework && gGameFramework->quit == 1) || RyQuitRequested.load() != 0; }

namespace {

// Gives paths one spelling, so that equal files get equal hashes: "Levels/Hub.GSC" becomes
// "levels\hub.gsc". The output needs RES_NAME_BYTES bytes; longer input is cut to fit with its
// terminator, and null gives an empty string.
void Fold(char* out, const char* in)
{
    out[0] = '\0';
    if (!in)
        return;
    int i = 0;
    for (; in[i] && i < RES_NAME_BYTES - 1; ++i) {
        // Taken as unsigned, since the accented capitals from 0xC0 up would be negative in a
        // signed char and miss the range test below.
        auto c = static_cast<uint8_t>(in[i]);
        if (c == '/')
            c = '\\';
        else if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF))
            c = static_cast<uint8_t>(c + 32);
        out[i] = static_cast<char>(c);
    }
    out[i] = '\0';
}

// Null becomes an allocated empty string, so a copied name can be handed to Free like any other.
char* Dup(const char* text) { return RyStrDup(0, text ? text : "", "Resource"); }

void Free(char* text)
{
    if (text)
        RyMemFree(0, text);
}

// The list keeps untyped ends, so one template serves slots and contexts alike. The node must not
// be on another list, because its links are overwritten without being looked at.
template <typename Node>
void ListAppend(ResourceLoaderList* list, Node* node)
{
    node->next = nullptr;
    node->prev = static_cast<Node*>(list->last);
    if (list->last)
        static_cast<Node*>(list->last)->next = node;
    else
        list->first = node;
    list->last = node;
    ++list->count;
}

// The node must be on this very list: nothing checks it, and a wrong list would get a wrong count
// and perhaps wrong ends. The links are cleared so the node can be appended elsewhere.
template <typename Node>
void ListUnlink(ResourceLoaderList* list, Node* node)
{
    if (node->prev)
        node->prev->next = node->next;
    else
        list->first = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        list->last = node->prev;
    node->next = node->prev = nullptr;
    --list->count;
}

// Adds signed changes to both counts under the loader's lock, so a reader holding the lock sees
// them move together. SetLoaded passes -1 and 1, FinishUnload 1 and -1.
void Counts(int32_t pending, int32_t loaded)
{
    ResourceLoader* loader = gResourceLoader;
    if (!loader)
        return;
    RyCriticalSectionEnter(loader->lock, 1);
    loader->pendingCount += pending;
    loader->loadedCount += loaded;
    RyCriticalSectionLeave(loader->lock);
}

Resource* ResourceOf(ResourceSlot* entry) { return entry ? static_cast<Resource*>(entry->resource) : nullptr; }

} // namespace

void ResourceEntry_TakeReference(ResourceSlot* entry)
{
    Resource* resource = ResourceOf(entry);
    // The state is set before Load because a load that finishes at once sets it to 3 inside the
    // call. The count rises afterwards, so SetLoaded called from within Load still sees 0 and
    // takes no hold of its own.
    if (entry->referenceCount == 0 && resource) {
        resource->state = 1;
        resource->Load();
    }
    ++entry->referenceCount;
}

void ResourceEntry_DropReference(ResourceSlot* entry)
{
    // A slot at count 0 is ignored, so a drop made while the last reference is being unloaded
    // cannot unload a second time.
    if (!entry || entry->referenceCount == 0)
        return;
    if (--entry->referenceCount > 0)
        return;
    // Unload runs while the slot is still filled in, because the resource reads its context
    // through the slot. FinishUnload deletes the object, so the pointer is dead after this block.
    if (Resource* resource = ResourceOf(entry)) {
        if (!ResourceLoader_Quitting()) {
            resource->state = 2;
            resource->Unload();
        }
    }
    // The type picks the context list the slot was put on, so this has to come before the type is
    // reset to -1 below.
    auto* context = static_cast<ResContext*>(entry->information);
    if (context && entry->resourceId >= 0 && entry->resourceId < kResContextLists)
        ListUnlink(&context->lists[entry->resourceId], entry);
    entry->resource = nullptr;
    entry->information = nullptr;
    entry->resourceId = -1;
    entry->referenceCount = 0;
    entry->flags = 0;
    // Appended at the end while requests take from the front, so a freed slot is reused after
    // those already waiting.
    if (gResourceLoader)
        ListAppend(&gResourceLoader->freeSlots, entry);
}

namespace {

// The type alone picks the class, and several constructors cast the info to their own info struct
// on the strength of it. An info must therefore be built as the struct its type names: RES_ANIM
// has to come with an AnimResourceInfo.
Resource* CreateResource(ResourceSlot* entry, const ResourceInfo* info)
{
    switch (info->type) {
    case RES_LED:
        return new LEDResource(entry, info);
    case RES_SCENE:
        return new SceneResource(entry, info);
    case RES_CHARACTER:
        return new CharacterResource(entry, info);
    case RES_ANIM:
        return new AnimResource(entry, info);
    case RES_SFX:
        return new SFXResource(entry, info);
    case RES_PAKFILE:
        return new PakFileResource(entry, info);
    case RES_TEXTURE:
        return new TextureResource(entry, info);
    case RES_MATERIAL:
        return new MaterialResource(entry, info);
    case RES_CHARSYS_PROJECT:
        return new CharSysProjectResource(entry, info);
    case RES_CHARDEF:
        return new CharDefResource(entry, info);
    case RES_CHARANIMSET:
        return new CharAnimSetResource(entry, info);
    default:
        // Types past the table make no resource.
        return nullptr;
    }
}

// A downcast guarded by the type; level, scene, sound and pak infos have no sub pak part and give
// null.
const SubPakFileResourceInfo* SubPakInfo(const ResourceInfo* info)
{
    switch (info->type) {
    case RES_CHARACTER:
    case RES_ANIM:
    case RES_TEXTURE:
    case RES_MATERIAL:
    case RES_CHARSYS_PROJECT:
    case RES_CHARDEF:
    case RES_CHARANIMSET:
        return static_cast<const SubPakFileResourceInfo*>(info);
    default:
        return nullptr;
    }
}

} // namespace

// ---- infos ----------------------------------------------------------------------

FileResourceInfo::FileResourceInfo(int32_t type_, const char* path)
{
    type = type_;
    Fold(name, path);
    // Hashed after folding, so slashes and case make no difference. An empty name gets 0 without
    // being hashed.
    nameHash = name[0] ? RyStrHash(name) : 0;
}

SubPakFileResourceInfo::SubPakFileResourceInfo(int32_t type_, const char* path, const char* subPak, uint8_t match)
    : FileResourceInfo(type_, path), matchSubPak(match)
{
    Fold(subPakPath, subPak);
    subPakHash = subPakPath[0] ? RyStrHash(subPakPath) : 0;
    if (subPakPath[0]) {
        char directory[RES_NAME_BYTES * 2] = {};
        RyPathGetDir(directory, subPakPath);
        const size_t n = std::strlen(directory);
        // Tests that the directory is a prefix: a match further along in the name does not count.
        // What follows the prefix is the name inside the sub pak; for a file outside that
        // directory nothing is written to relativeName.
        if (n > 0 && RyStrIStr(name, directory) == name)
            RyStrCpyS(relativeName, sizeof relativeName, name + n);
    }
}

LEDResourceInfo::LEDResourceInfo(const char* path, const uint32_t p[4]) : FileResourceInfo(RES_LED, path)
{
    if (p)
        std::memcpy(parameters, p, sizeof parameters);
}

SceneResourceInfo::SceneResourceInfo(const char* path, const uint32_t p[4]) : FileResourceInfo(RES_SCENE, path)
{
    if (p)
        std::memcpy(parameters, p, sizeof parameters);
}

AnimResourceInfo::AnimResourceInfo(const char* path, const char* subPak, uint8_t match, int32_t kind_,
                                   uint32_t parameter_, uint8_t additive_)
    : SubPakFileResourceInfo(RES_ANIM, path, subPak, match), kind(kind_), parameter(parameter_), additive(additive_)
{
}

MaterialResourceInfo::MaterialResourceInfo(const char* path, uint32_t first, uint32_t second)
    : SubPakFileResourceInfo(RES_MATERIAL, path, nullptr, 0)
{
    words[0] = first;
    words[1] = second;
}

SFXResourceInfo::SFXResourceInfo(const char* sampleName)
{
    type = RES_SFX;
    // A sample name is copied as given, without the folding that paths get.
    RyStrCpyS(name, sizeof name, sampleName ? sampleName : "");
    nameHash = RyStrHash(name);
}

// ---- resources --------------------------------------------------------------------

Resource::Resource(ResourceSlot* entry_, int32_t type_) : entry(entry_), type(type_)
{
    // Counted as pending from creation, before any load has begun.
    if (gResourceLoader)
        ++gResourceLoader->pendingCount;
}

Resource::~Resource()
{
    // Takes the object off the count it stands in. After FinishUnload the state is 0 and the
    // object has been moved back to pending, so it comes off there.
    if (gResourceLoader) {
        if (state == 3)
            --gResourceLoader->loadedCount;
        else
            --gResourceLoader->pendingCount;
    }
    // Waiters left at this point are freed without being told.
    for (WaiterNode* node = firstWaiter; node;) {
        WaiterNode* next = node->next;
        delete node;
        node = next;
    }
}

ResContext* Resource::Context() const { return entry ? static_cast<ResContext*>(entry->information) : nullptr; }

bool Resource::AddWaiter(Resource* waiter)
{
    // Added at the end, so waiters are told in the order they came. Adding the same one twice
    // makes two nodes and two calls.
    auto* node = new WaiterNode{nullptr, lastWaiter, waiter};
    if (lastWaiter)
        lastWaiter->next = node;
    else
        firstWaiter = node;
    lastWaiter = node;
    ++waiterCount;
    return true;
}

// Goes on after a match, so a waiter that was added more than once is removed completely. The next
// node is read before the current one is deleted.
void Resource::RemoveWaiter(Resource* waiter)
{
    for (WaiterNode* node = firstWaiter; node;) {
        WaiterNode* next = node->next;
        if (node->waiter == waiter) {
            if (node->prev)
                node->prev->next = node->next;
            else
                firstWaiter = node->next;
            if (node->next)
                node->next->prev = node->prev;
            else
                lastWaiter = node->prev;
            --waiterCount;
            delete node;
        }
        node = next;
    }
}

void Resource::SetLoaded()
{
    // Set before the waiters run, so they find this resource loaded. The list is detached first as
    // well: a waiter added during the calls starts a new list and does not change the walk below.
    state = 3;
    WaiterNode* node = firstWaiter;
    firstWaiter = lastWaiter = nullptr;
    waiterCount = 0;
    // A waiter may drop the last reference to this resource (a dependency it
    // cannot use): the resource is held until every waiter has been told.
    ResourceSlot* held = node && entry && entry->referenceCount > 0 ? entry : nullptr;
    // With one reference the count goes to 2 here, a waiter's drop brings it to 1, and the drop at
    // the end brings it to 0 and unloads. Without the hold, the object would be deleted in the
    // middle of the loop.
    if (held)
        ++held->referenceCount;
    while (node) {
        WaiterNode* next = node->next;
        if (node->waiter)
            node->waiter->DependencyLoaded(this);
        delete node;
        node = next;
    }
    // The flag makes the move from pending to loaded happen once, even if this runs again.
    if (!counted)
        Counts(-1, 1);
    counted = true;
    if (held)
        ResourceEntry_DropReference(held); // may unload and delete this
}

// Has to be the last thing an Unload does, since it deletes the object. For a loaded resource the
// counts go loaded - 1 and pending + 1 here, then pending - 1 in the destructor, which leaves both
// without it.
void Resource::FinishUnload()
{
    state = 0;
    // A resource released before its load ended was never counted as loaded.
    if (counted)
        Counts(1, -1);
    counted = false;
    delete this;
}

FileResource::FileResource(ResourceSlot* entry_, const ResourceInfo* info)
    : Resource(entry_, info->type), path(Dup(info->name)), pathHash(info->nameHash)
{
}

FileResource::~FileResource() { Free(path); }

// Compares hashes and not the names themselves. ResourceLoader_Find relies on this test alone.
bool FileResource::MatchesHash(const ResourceInfo* info) const
{
    return info->type == type && info->nameHash == pathHash;
}

bool FileResource::MatchesName(const ResourceInfo* info) const
{
    return info->type == type && RyStrICmp(info->name, GetName()) == 0;
}

// Builds a file request from the current path and submits it. A null return means no completion
// will follow, so the caller has to call SetLoaded itself when nothing else is outstanding. The
// extra argument must be null or an AnimResource pointer, as it is cast back from void without a
// check.
RyFileRequest* FileResource::Submit(int32_t kind, bool twoPart, const void* extra)
{
    RyFileRequestParams params;
    params.path = path;
    // Null for resources without a sub pak part, which are then requested by their plain path even
    // if twoPart is set.
    const auto* sub = dynamic_cast<const SubPakFileResource*>(this);
    if (twoPart && sub && sub->subPakPath) {
        params.subPak = sub->subPakPath;
        params.relative = sub->relativeName;
    }
    // The two context words travel with the request; AnimResource later looks at the same words to
    // decide who frees its block.
    if (ResContext* context = Context()) {
        params.words[0] = context->words[0];
        params.words[1] = context->words[1];
    }
    if (const auto* anim = static_cast<const AnimResource*>(extra)) {
        params.animKind = anim->kind;
        params.animParameter = anim->parameter;
        params.additive = anim->additive;
    }
    RyFileRequest* request = RyFileRequest_Create(kind, &params, this);
    if (request)
        RyFileRequestSubmit(request);
    return request;
}

SubPakFileResource::SubPakFileResource(ResourceSlot* entry_, const ResourceInfo* info) : FileResource(entry_, info)
{
    if (const SubPakFileResourceInfo* sub = SubPakInfo(info)) {
        // The strings are allocated just when a sub pak was named, so a non-null subPakPath is
        // what the load code tests to see whether the file lies in one.
        if (sub->subPakPath[0]) {
            subPakPath = Dup(sub->subPakPath);
            relativeName = Dup(sub->relativeName);
        }
        subPakHash = sub->subPakHash;
    }
}

SubPakFileResource::~SubPakFileResource()
{
    Free(subPakPath);
    Free(relativeName);
}

// Reports the sub pak's path when there is one. The name comparison below therefore uses the
// file's own path directly.
const char* SubPakFileResource::GetName() const
{
    if (subPakPath)
        return subPakPath;
    return path ? path : "";
}

bool SubPakFileResource::MatchesHash(const ResourceInfo* info) const
{
    if (info->type != type || info->nameHash != pathHash)
        return false;
    const SubPakFileResourceInfo* sub = SubPakInfo(info);
    // Unless the request insists on its sub pak, the same file already loaded from a different one
    // will do.
    return !sub || !sub->matchSubPak || sub->subPakHash == subPakHash;
}

bool SubPakFileResource::MatchesName(const ResourceInfo* info) const
{
    if (info->type != type || RyStrICmp(info->name, path ? path : "") != 0)
        return false;
    const SubPakFileResourceInfo* sub = SubPakInfo(info);
    if (!sub || !sub->matchSubPak)
        return true;
    // Two resources without a sub pak match, one with and one without do not, and two with one
    // need equal paths.
    const bool mine = subPakPath && subPakPath[0];
    const bool theirs = sub->subPakPath[0] != 0;
    if (!mine && !theirs)
        return true;
    return mine && theirs && RyStrICmp(subPakPath, sub->subPakPath) == 0;
}

LEDResource::LEDResource(ResourceSlot* entry_, const ResourceInfo* info) : FileResource(entry_, info)
{
    // The info must be an LEDResourceInfo, which CreateResource chooses by type.
    std::memcpy(parameters, static_cast<const LEDResourceInfo*>(info)->parameters, sizeof parameters);
}

void LEDResource::Load()
{
    // The second word is the source's slot and the fourth the load flags;
    // the words that named a context record and a container in a 32-bit
    // build cannot hold addresses here: the load uses a local record and
    // the global container.
    LevelEditorDataSource source;
    LevelEditorFiles_LoadPerClass(path, &source);
    source.path = path;
    source.slot = int32_t(parameters[1]);
    sceneSlot = LevelEditorData_Load(&gLevelEditor, &source, nullptr, nullptr, parameters[3], 0, nullptr);
    LevelEditorFiles_Free(&source);
    // The level data was loaded in this call, so the resource is already in state 3 when Load
    // returns.
    SetLoaded();
}

void LEDResource::Unload()
{
    if (sceneSlot >= 0)
        SceneTable_RemoveScene(&gLevelEditor, sceneSlot, nullptr);
    sceneSlot = -1;
    FinishUnload();
}

SceneResource::SceneResource(ResourceSlot* entry_, const ResourceInfo* info) : FileResource(entry_, info)
{
    std::memcpy(parameters, static_cast<const SceneResourceInfo*>(info)->parameters, sizeof parameters);
}

void SceneResource::Load()
{
    // The builder's default scene is borrowed from the editor's slot table instead of being
    // loaded. The flag set here makes Unload leave both slot and scene alone. If no slot has that
    // path, the resource still counts as loaded, with slot -1 and no scene.
    if (RyStrIStr(path, "levels\\builder\\builderdefault\\builderdefault")) {
        builderDefault = 1;
        sceneSlot = -1;
        for (int32_t i = 0; i < kSceneSlotCount; ++i)
            if (RyStrICmp(gLevelEditor.slots[i].path, "levels\\builder\\builderdefault\\builderdefault.gsc") == 0) {
                sceneSlot = i;
                scene = gLevelEditor.slots[i].scene;
                break;
            }
        SetLoaded();
        return;
    }
    request = Submit(RY_FILE_REQUEST_GSCENE, false);
    // No request means no AllRequestsDone, and waiters would wait for good if this were not
    // reported as loaded.
    if (!request)
        SetLoaded();
}

void SceneResource::AllRequestsDone()
{
    // The result is fetched before the request that carries it is deleted. Null means the load
    // brought no scene, and then no table slot is taken.
    scene = static_cast<RYSCENE*>(RyFileRequest_Result(request));
    RyFileRequest_Delete(request);
    request = nullptr;
    if (scene) {
        SceneAddRequest add;
        add.path = path;
        add.scene = scene;
        add.flags = parameters[0];
        add.parameter = parameters[1];
        sceneSlot = SceneTable_AddScene(&gLevelEditor, &add);
    }
    SetLoaded();
}

void SceneResource::Unload()
{
    if (request) {
        // Released before its load was served.
        RyFileRequest_Delete(request);
        request = nullptr;
    }
    // The character engine drops its references before the scene is released, and this runs for
    // the borrowed builder scene too.
    if (scene)
        CharSysEngine_ForgetScene(reinterpret_cast<RyGScene*>(scene));
    if (!builderDefault) {
        // Taken out of the scene table before the release, so the table does not keep a pointer to
        // a released scene.
        if (sceneSlot >= 0)
            SceneTable_RemoveScene(&gLevelEditor, sceneSlot, nullptr);
        if (scene)
            RyGHGSceneRelease(scene);
    }
    sceneSlot = -1;
    scene = nullptr;
    FinishUnload();
}

void CharacterResource::Load()
{
    // The model may come from a sub pak. The separate physics request is made just for a model
    // outside one, so a character has one or two requests under way.
    modelRequest = Submit(RY_FILE_REQUEST_GHG, true);
    if (!subPakPath) {
        // The physics block lies beside the model, named without its platform extension.
        char physicsPath[RY_REQUEST_PATH];
        // Submit reads the path member, so it is pointed at the local buffer for one call. It must
        // be put back before this function returns: the buffer dies then, and the destructor frees
        // whatever path holds.
        char* modelPath = path;
        if (path && CharResource_PhysicsBlockPath(path, physicsPath, int32_t(sizeof physicsPath)))
            path = physicsPath;
        physicsRequest = Submit(RY_FILE_REQUEST_KINE_BLOCK, false);
        path = modelPath;
    }
    // One request is enough to bring AllRequestsDone, so loading ends here just when both are
    // missing.
    if (!modelRequest && !physicsRequest)
        SetLoaded();
}

void CharacterResource::AllRequestsDone()
{
    // Either request may be absent, so both are tested. The loaded size is the sum over those that
    // exist: 300 bytes of model and 50 of physics give 350.
    if (modelRequest) {
        character = RyFileRequest_Result(modelRequest);
        loadedSize += RyFileRequest_LoadedSize(modelRequest);
        RyFileRequest_Delete(modelRequest);
        modelRequest = nullptr;
    }
    if (physicsRequest) {
        physics = RyFileRequest_Result(physicsRequest);
        loadedSize += RyFileRequest_LoadedSize(physicsRequest);
        RyFileRequest_Delete(physicsRequest);
        physicsRequest = nullptr;
    }
    SetLoaded();
}

void CharacterResource::Unload()
{
    if (modelRequest) {
        // Released before its load was served.
        RyFileRequest_Delete(modelRequest);
        modelRequest = nullptr;
    }
    if (physicsRequest) {
        // Released before its load was served.
        RyFileRequest_Delete(physicsRequest);
        physicsRequest = nullptr;
    }
    // The engine forgets the model before it is released, as in SceneResource::Unload.
    if (character) {
        CharSysEngine_ForgetScene(static_cast<RyGScene*>(character));
        RyGHGSceneRelease(static_cast<RYSCENE*>(character));
    }
    character = nullptr;
    if (physics)
        KineSceneFileDestroy(static_cast<KineSceneFile*>(physics));
    physics = nullptr;
    loadedSize = 0;
    FinishUnload();
}

AnimResource::AnimResource(ResourceSlot* entry_, const ResourceInfo* info) : SubPakFileResource(entry_, info)
{
    const auto* anim = static_cast<const AnimResourceInfo*>(info);
    kind = anim->kind;
    parameter = anim->parameter;
    additive = anim->additive;
}

// The cast comes before the type is known, but the anim fields are read after the base class has
// confirmed the type; keep that order. The parameter is not compared, so a request differing just
// there shares this animation.
bool AnimResource::MatchesHash(const ResourceInfo* info) const
{
    const auto* anim = static_cast<const AnimResourceInfo*>(info);
    return SubPakFileResource::MatchesHash(info) && anim->kind == kind && anim->additive == additive;
}

bool AnimResource::MatchesName(const ResourceInfo* info) const
{
    const auto* anim = static_cast<const AnimResourceInfo*>(info);
    return SubPakFileResource::MatchesName(info) && anim->kind == kind && anim->additive == additive;
}

void AnimResource::Load()
{
    // Passes itself as the extra argument, which adds kind, parameter and additive to the request.
    request = Submit(RY_FILE_REQUEST_ANIM, true, this);
    if (!request)
        SetLoaded();
}

void AnimResource::AllRequestsDone()
{
    animation = RyFileRequest_Result(request);
    const ResContext* context = Context();
    // The block is this resource's to free unless the context has both of its words set. With just
    // one set, or with no context, it counts as a heap block and Unload frees it.
    heapBlock = animation && (!context || !context->words[0] || !context->words[1]);
    loadedSize += RyFileRequest_LoadedSize(request);
    RyFileRequest_Delete(request);
    request = nullptr;
    SetLoaded();
}

void AnimResource::Unload()
{
    if (request) {
        // Released before its load was served.
        RyFileRequest_Delete(request);
        request = nullptr;
    }
    if (heapBlock && animation)
        RyMemFree(0, animation);
    animation = nullptr;
    heapBlock = false;
    tableWord = 0;
    loadedSize = 0;
    FinishUnload();
}


SFXResource::SFXResource(ResourceSlot* entry_, const ResourceInfo* info)
    : Resource(entry_, info->type), sampleName(Dup(info->name)), nameHash(info->nameHash)
{
}

SFXResource::~SFXResource() { Free(sampleName); }

bool SFXResource::MatchesHash(const ResourceInfo* info) const
{
    return info->type == type && info->nameHash == nameHash;
}

bool SFXResource::MatchesName(const ResourceInfo* info) const
{
    return info->type == type && RyStrICmp(info->name, GetName()) == 0;
}

void SFXResource::Load()
{
    // A missing or empty name gives -1 without a lookup. There is no file to wait for, so the load
    // ends in this call.
    sampleIndex = sampleName && sampleName[0] ? Sfx_FindSampleIndex(gSoundSystem, sampleName) : -1;
    SetLoaded();
}

void SFXResource::Unload()
{
    sampleIndex = -1;
    FinishUnload();
}

void PakFileResource::Load()
{
    // The pak's request is made here and submitted with it, so the resource
    // does not wait for a submission no one makes.
    request = Submit(RY_FILE_REQUEST_PAK, false);
    if (!request)
        SetLoaded();
}

void PakFileResource::AllRequestsDone()
{
    // The request drops its reference when deleted; the resource keeps its own.
    if (auto* loaded = static_cast<RYPAKFILE*>(RyFileRequest_Result(request))) {
        // The assignment adds a reference to the pak, and the local pointer is then dropped
        // without giving it back, so pak carries that reference on. It has to be taken before the
        // request is deleted, or the pak could go with the request.
        RyRefCounted* own = nullptr;
        RyRefPtrAssign(&own, loaded);
        pak = loaded;
    }
    loadedSize += RyFileRequest_LoadedSize(request);
    RyFileRequest_Delete(request);
    request = nullptr;
    SetLoaded();
}

void PakFileResource::Unload()
{
    if (request) {
        // Released before its load was served.
        RyFileRequest_Delete(request);
        request = nullptr;
    }
    // Gives back the reference kept by AllRequestsDone, through a local because the release takes
    // the address of a typed pointer.
    auto* own = static_cast<RYPAKFILE*>(pak);
    RyPakRelease(&own);
    pak = nullptr;
    loadedSize = 0;
    FinishUnload();
}

void TextureResource::Load()
{
    request = Submit(RY_FILE_REQUEST_TEXTURE, true);
    if (!request)
        SetLoaded();
}

void TextureResource::AllRequestsDone()
{
    // From here the texture belongs to this resource, which destroys it in Unload. Null is kept as
    // it is and still ends in SetLoaded.
    texture = static_cast<RyTexture*>(RyFileRequest_Result(request));
    loadedSize += RyFileRequest_LoadedSize(request);
    RyFileRequest_Delete(request);
    request = nullptr;
    SetLoaded();
}

void TextureResource::Unload()
{
    if (request) {
        // Released before its load was served.
        RyFileRequest_Delete(request);
        request = nullptr;
    }
    if (texture)
        RyTexDestroy(texture);
    texture = nullptr;
    loadedSize = 0;
    FinishUnload();
}

MaterialResource::MaterialResource(ResourceSlot* entry_, const ResourceInfo* info) : SubPakFileResource(entry_, info)
{
    std::memcpy(words, static_cast<const MaterialResourceInfo*>(info)->words, sizeof words);
}

void MaterialResource::Load()
{
    // Built from the two words in the info, without a file request, so it is loaded when Load
    // returns.
    material = MaterialBuild(words[0], words[1]);
    SetLoaded();
}

void MaterialResource::Unload()
{
    if (material)
        RyMtlRelease(material);
    material = nullptr;
    FinishUnload();
}

// ---- the loader -------------------------------------------------------------------

void ResourceLoader_Find(ResourceRef* out, ResContext* context, const ResourceInfo* info, int searchParents)
{
    if (!out)
        return;
    // Overwritten without a release, so a caller must hand in a reference that holds nothing;
    // ResourceLoader_Request releases it beforehand.
    out->resource = nullptr;
    if (!info || info->type < 0)
        return;
    // Goes from the given context outwards, so a match in the nearest context wins over one in a
    // parent.
    for (ResContext* c = context; c; c = searchParents ? c->parent : nullptr) {
        // Types from kResContextLists up have no list to search. Requests for them find nothing
        // and take a new slot each time.
        if (info->type < kResContextLists) {
            for (auto* entry = static_cast<ResourceSlot*>(c->lists[info->type].first); entry; entry = entry->next) {
                Resource* resource = ResourceOf(entry);
                if (resource && resource->MatchesHash(info)) {
                    // The reference is taken for the caller, who has to drop it through the
                    // returned slot.
                    ResourceEntry_TakeReference(entry);
                    out->resource = entry;
                    return;
                }
            }
        }
        if (!searchParents)
            break;
    }
}

// Leaves out empty when there is no loader, info, context or free slot, so callers have to test
// it. The reference that out held before is given up in any case.
void ResourceLoader_Request(ResourceRef* out, ResourceLoader* loader, const ResourceInfo* info, ResContext* context,
                            int searchParents)
{
    if (!out)
        return;
    out->Release();
    out->resource = nullptr;
    if (!loader || !info)
        return;
    // Without a context of its own, the request goes to the loader's current one.
    if (!context)
        context = loader->current;
    if (!context)
        return;
    ResourceLoader_Find(out, context, info, searchParents);
    if (out->resource)
        return;
    auto* entry = static_cast<ResourceSlot*>(loader->freeSlots.first);
    if (!entry)
        return;
    // The order matters from here on. The slot needs its context before the resource is created
    // and loaded, since the resource reads it through the slot, and it is on the context's list
    // before Load runs, which may make further requests. The count of 0 is what makes
    // TakeReference start the load.
    ListUnlink(&loader->freeSlots, entry);
    entry->information = context;
    entry->flags = gSerial++;
    entry->resourceId = info->type;
    entry->referenceCount = 0;
    entry->resource = CreateResource(entry, info);
    if (info->type >= 0 && info->type < kResContextLists)
        ListAppend(&context->lists[info->type], entry);
    ResourceEntry_TakeReference(entry);
    // Filled after the load has started, so code that runs inside Load finds out still empty.
    out->resource = entry;
}

void ResourceLoader_RequestNow(ResourceRef* out, ResourceLoader* loader, const ResourceInfo* info,
                               ResContext* context)
{
    // Searches the parents too, then pushes on whatever is still pending, not just this resource.
    ResourceLoader_Request(out, loader, info, context, 1);
    ResourceLoader_FinishPending(loader);
}

void ResourceLoader_FinishPending(ResourceLoader* loader)
{
    if (!loader)
        return;
    // The count is copied and the lock left before the reset, because Counts needs the same lock
    // whenever a load ends.
    RyCriticalSectionEnter(loader->lock, 1);
    const int32_t pending = loader->pendingCount;
    RyCriticalSectionLeave(loader->lock);
    if (pending > 0)
        RyPakStreamReset();
}

// Frees the context itself and nothing in it. Slots on its lists and child contexts still point to
// it, so they have to be dropped first: a later DropReference would unlink its slot through freed
// memory.
void ResourceLoader_FreeContext(ResourceLoader* loader, ResContext** context)
{
    if (!loader || !context || !*context)
        return;
    ResContext* c = *context;
    ListUnlink(&loader->contexts, c);
    if (c->parent)
        --c->parent->childCount;
    // The current context falls back to the parent, or to null when a root context goes.
    if (loader->current == c)
        loader->current = c->parent;
    Free(c->name);
    RyMemFree(0, c);
    *context = nullptr;
}

void ResContext_VisitScenes(const ResContext* context, void (*visit)(RyGScene* scene, void* arg), void* arg)
{
    if (!context || !visit)
        return;
    // Scenes and character models are both passed on; parent contexts are not visited. The slot's
    // next link is read after the call, so visit must not drop a slot's last reference, which
    // would move that slot to the free list in mid-walk.
    for (const int32_t type : {RES_SCENE, RES_CHARACTER})
        for (auto* slot = static_cast<ResourceSlot*>(context->lists[type].first); slot; slot = slot->next) {
            auto* resource = static_cast<Resource*>(slot->resource);
            // A resource still loading or being unloaded is passed over, since its scene pointer
            // is not settled.
            if (!resource || resource->state != 3)
                continue;
            void* scene = type == RES_SCENE ? static_cast<void*>(static_cast<SceneResource*>(resource)->scene)
                                            : static_cast<CharacterResource*>(resource)->character;
            if (scene)
                visit(static_cast<RyGScene*>(scene), arg);
        }
}


CharSysProjectResourceInfo::CharSysProjectResourceInfo(const char* projectName)
    : SubPakFileResourceInfo(RES_CHARSYS_PROJECT, projectName, nullptr, 0)
{
}

CharSysProjectResource::~CharSysProjectResource()
{
    // After a normal Unload both fields are cleared and nothing happens here. Otherwise the
    // request must leave the queue before it is deleted, or the queue would keep a dead pointer.
    if (request) {
        RyFileRequestQueueRemove(&RyRequestQueue, request);
        delete request;
    }
    if (owned)
        delete projectFile;
}

void CharSysProjectResource::Load()
{
    const char* filePath = path ? path : "";
    // An editor file that already exists for this path is shared and stays with its owner. The
    // owned flag is set just for a file created here, and it decides who deletes the object.
    projectFile = EditorFile_FindByPath(filePath);
    owned = 0;
    if (!projectFile) {
        projectFile = EditorFile_CreateForPath(filePath);
        owned = projectFile ? 1 : 0;
    }
    if (!projectFile) {
        SetLoaded();
        return;
    }
    // These requests go through the request queue and are freed with delete, unlike those made by
    // Submit.
    request = subPakPath ? new EditorFileRequest(subPakPath, relativeName, projectFile, Context(), this)
                         : new EditorFileRequest(filePath, projectFile, Context(), this);
    if (!request) {
        SetLoaded();
        return;
    }
    RyFileRequestSubmit(&RyRequestQueue, request);
}

void CharSysProjectResource::AllRequestsDone()
{
    delete request;
    request = nullptr;
    // Whether the file is loaded is asked for this context. On failure the file is dropped and the
    // resource still ends as loaded, so those that depend on it must test projectFile and not just
    // the state.
    if (projectFile && !projectFile->IsLoaded(Context())) {
        if (owned)
            delete projectFile;
        owned = 0;
        projectFile = nullptr;
    }
    SetLoaded();
}

void CharSysProjectResource::Unload()
{
    if (request) {
        // Released before its load was served.
        RyFileRequestQueueRemove(&RyRequestQueue, request);
        delete request;
        request = nullptr;
    }
    if (projectFile) {
        // Takes away this context's data; a shared file object stays for its owner, while one
        // created here is deleted.
        projectFile->Unload(Context(), 0);
        if (owned)
            delete projectFile;
    }
    projectFile = nullptr;
    owned = 0;
    FinishUnload();
}

// ---- character definition and animation-set files ------------------------------------

CharSysFileResourceInfo::CharSysFileResourceInfo(int32_t type_, const char* path, const char* project,
                                                 const char* subPak)
    : SubPakFileResourceInfo(type_, path, subPak, 0)
{
    // The project name is kept as given; it is folded when Load builds the project's own info. The
    // 0 passed to the base means that a differing sub pak does not prevent a match.
    RyStrCpyS(projectName, sizeof projectName, project ? project : "");
    projectHash = RyStrHash(projectName);
}

CharDefResourceInfo::CharDefResourceInfo(const char* path, const char* project, uint8_t requestSets_,
                                         const char* subPak)
    : CharSysFileResourceInfo(RES_CHARDEF, path, project, subPak), requestSets(requestSets_)
{
}

CharAnimSetResourceInfo::CharAnimSetResourceInfo(const char* path, const char* project, const char* subPak)
    : CharSysFileResourceInfo(RES_CHARANIMSET, path, project, subPak)
{
}

namespace {

// Null for a null info or another type, so callers can use it as a type check and a cast in one.
const CharSysFileResourceInfo* CharSysInfo(const ResourceInfo* info)
{
    return info && (info->type == RES_CHARDEF || info->type == RES_CHARANIMSET)
               ? static_cast<const CharSysFileResourceInfo*>(info)
               : nullptr;
}

} // namespace

CharSysFileResource::CharSysFileResource(ResourceSlot* entry_, const ResourceInfo* info)
    : SubPakFileResource(entry_, info)
{
    if (const CharSysFileResourceInfo* own = CharSysInfo(info)) {
        projectName = Dup(own->projectName);
        projectHash = own->projectHash;
    }
}

CharSysFileResource::~CharSysFileResource()
{
    if (request) {
        RyFileRequestQueueRemove(&RyRequestQueue, request);
        delete request;
    }
    // While the project is loading, its waiter list may still point here, and its SetLoaded would
    // call a dead object. The entry is removed before the handle is released, because the release
    // may delete the project.
    if (Resource* project = ResourceOf(static_cast<ResourceSlot*>(projectHandle.resource)))
        project->RemoveWaiter(this);
    projectHandle.Release();
    Free(projectName);
}

bool CharSysFileResource::MatchesHash(const ResourceInfo* info) const
{
    const CharSysFileResourceInfo* own = CharSysInfo(info);
    // The same file requested for two projects makes two resources.
    return own && SubPakFileResource::MatchesHash(info) && own->projectHash == projectHash;
}

bool CharSysFileResource::MatchesName(const ResourceInfo* info) const
{
    const CharSysFileResourceInfo* own = CharSysInfo(info);
    return own && SubPakFileResource::MatchesName(info) && RyStrICmp(own->projectName, projectName ? projectName : "") == 0;
}

// Loads in two steps: first the project is requested and held through projectHandle, then, once
// that is loaded, DependencyLoaded looks up this file in it and requests the file.
void CharSysFileResource::Load()
{
    const CharSysProjectResourceInfo info(projectName);
    ResourceLoader_Request(&projectHandle, gResourceLoader, &info, Context(), 1);
    Resource* project = ResourceOf(static_cast<ResourceSlot*>(projectHandle.resource));
    if (!project) {
        // No entry was free for the project: loaded without data.
        SetLoaded();
        return;
    }
    // The project may have been loaded earlier or within the request above. It would then notify
    // nobody again, so the second step is started directly.
    if (project->state == 3)
        DependencyLoaded(project);
    else
        project->AddWaiter(this);
}

void CharSysFileResource::DependencyLoaded(Resource*)
{
    // A repeated notification must not start a second request or disturb a finished load.
    if (state == 3 || request || file)
        return;
    auto* project = dynamic_cast<CharSysProjectResource*>(ResourceOf(static_cast<ResourceSlot*>(projectHandle.resource)));
    EditorFile* found = nullptr;
    if (project && project->type == RES_CHARSYS_PROJECT && project->projectFile) {
        // The project may have been found in a parent context, so its data is looked up under the
        // project's own context and not this resource's.
        const auto* projectContext = project->entry ? static_cast<ResContext*>(project->entry->information) : nullptr;
        const CharSysProject* object =
            CharSysProjectFile_FindProject(dynamic_cast<const CharSysProjectFile*>(project->projectFile), projectContext);
        found = CharSysFile_FindInProject(FileTypeName(), object, path);
    }
    if (!found) {
        // This may be the project's last reference, dropped while its SetLoaded is still calling
        // waiters; the hold taken there covers this case. The resource then ends as loaded without
        // a file.
        projectHandle.Release();
        SetLoaded();
        return;
    }
    // The file belongs to the project. This class unloads its data for the context but does not
    // delete the object.
    file = found;
    request = subPakPath ? new EditorFileRequest(subPakPath, relativeName, file, Context(), this)
                         : new EditorFileRequest(path, file, Context(), this);
    RyFileRequestSubmit(&RyRequestQueue, request);
}

void CharSysFileResource::AllRequestsDone()
{
    delete request;
    request = nullptr;
    // A file that failed to load is let go together with the project, which is no longer needed.
    if (file && !file->IsLoaded(Context())) {
        file = nullptr;
        projectHandle.Release();
    }
    // Runs before SetLoaded, so the further requests it makes have been issued by the time waiters
    // are told.
    if (file)
        FileLoaded();
    SetLoaded();
}

void CharSysFileResource::Unload()
{
    if (request) {
        // Released before its load was served.
        RyFileRequestQueueRemove(&RyRequestQueue, request);
        delete request;
        request = nullptr;
    }
    // If the project is still loading, this resource is on its waiter list and must come off
    // before it is deleted.
    if (Resource* project = ResourceOf(static_cast<ResourceSlot*>(projectHandle.resource)))
        project->RemoveWaiter(this);
    if (file) {
        // FileUnloading looks things up in the file's data, so it comes before the data is
        // unloaded. The project is released after both, because the file object came from it.
        FileUnloading();
        file->Unload(Context(), 0);
    }
    file = nullptr;
    projectHandle.Release();
    FinishUnload();
}

CharDefResource::CharDefResource(ResourceSlot* entry_, const ResourceInfo* info) : CharSysFileResource(entry_, info)
{
    // Decides whether the definition's animation sets are requested along with it.
    if (info->type == RES_CHARDEF)
        requestSets = static_cast<const CharDefResourceInfo*>(info)->requestSets;
}

// A definition with its sets and the same one without them are separate resources. The type is
// confirmed before the cast reads requestSets.
bool CharDefResource::MatchesHash(const ResourceInfo* info) const
{
    return CharSysFileResource::MatchesHash(info) && info->type == RES_CHARDEF &&
           static_cast<const CharDefResourceInfo*>(info)->requestSets == requestSets;
}

bool CharDefResource::MatchesName(const ResourceInfo* info) const
{
    return CharSysFileResource::MatchesName(info) && info->type == RES_CHARDEF &&
           static_cast<const CharDefResourceInfo*>(info)->requestSets == requestSets;
}

const char* CharDefResource::FileTypeName() const { return kCharDefFileType; }

void CharDefResource::FileLoaded()
{
    if (!requestSets)
        return;
    // Looks up the definition for this context; a file of another class or without a definition
    // here leaves nothing to request.
    CharDefinition* definition = CharDefFile_FindDefinition(dynamic_cast<CharDefFile*>(file), Context());
    if (!definition)
        return;
    definition->currentContext = Context();
    // Each reference keeps its own handle to the set it requested, and FileUnloading releases
    // them. This resource does not wait for the sets and may be loaded before they are.
    for (CharAnimSetRef* reference = definition->animSets.first; reference; reference = reference->next)
        CharAnimSetRef_RequestResource(reference, Context());
}

// Undoes FileLoaded under the same requestSets condition, so a resource that requested no sets
// does not release handles it did not fill.
void CharDefResource::FileUnloading()
{
    if (!requestSets)
        return;
    CharDefinition* definition = CharDefFile_FindDefinition(dynamic_cast<CharDefFile*>(file), Context());
    if (!definition)
        return;
    definition->currentContext = nullptr;
    for (CharAnimSetRef* reference = definition->animSets.first; reference; reference = reference->next)
        reference->handle.Release();
}

// Picks the kind of file that DependencyLoaded looks for in the project.
const char* CharAnimSetResource::FileTypeName() const { return kCharAnimSetFileType; }
