#pragma once

// Resource infos (what an owner asks for) and the resource classes of the
// loader's eleven types.

#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceRef.h"
#include "ry2api/rycore/ryfile/ryfilerequest.h"

#include <cstdint>

struct RYMTL;
struct RYSCENE;
struct RyFileRequest;
struct RyTexture;

constexpr int RES_NAME_BYTES = 128;

class ResourceInfo {
public:
    virtual const char* GetName() const = 0;
    virtual ~ResourceInfo() = default;

    int32_t type = -1;
    char name[RES_NAME_BYTES] = {};
    uint32_t nameHash = 0;
};

// The path folded: '/' to '\', capitals (with the Latin-1 ones) to lower case.
class FileResourceInfo : public ResourceInfo {
public:
    FileResourceInfo(int32_t type, const char* path);
    const char* GetName() const override { return name; }
};

class SubPakFileResourceInfo : public FileResourceInfo {
public:
    SubPakFileResourceInfo(int32_t type, const char* path, const char* subPak, uint8_t matchSubPak);
    char subPakPath[RES_NAME_BYTES] = {};
    uint32_t subPakHash = 0;
    char relativeName[RES_NAME_BYTES] = {};
    uint8_t matchSubPak = 0;
};

class LEDResourceInfo : public FileResourceInfo {
public:
    LEDResourceInfo(const char* path, const uint32_t parameters[4]);
    uint32_t parameters[4] = {};
};

class SceneResourceInfo : public FileResourceInfo {
public:
    SceneResourceInfo(const char* path, const uint32_t parameters[4] = nullptr);
    uint32_t parameters[4] = {};
};

class TextureResourceInfo : public SubPakFileResourceInfo {
public:
    TextureResourceInfo(const char* path, const char* subPak = nullptr, uint8_t match = 0)
        : SubPakFileResourceInfo(RES_TEXTURE, path, subPak, match) {}
};

class CharacterResourceInfo : public SubPakFileResourceInfo {
public:
    CharacterResourceInfo(const char* path, const char* subPak = nullptr, uint8_t match = 0)
        : SubPakFileResourceInfo(RES_CHARACTER, path, subPak, match) {}
};

class AnimResourceInfo : public SubPakFileResourceInfo {
public:
    AnimResourceInfo(const char* path, const char* subPak, uint8_t match, int32_t kind, uint32_t parameter,
                     uint8_t additive);
    int32_t kind = 0;
    uint32_t parameter = 0;
    uint8_t additive = 0;
};

// The material's info: two parameter words where an animation's kind and parameter sit.
class MaterialResourceInfo : public SubPakFileResourceInfo {
public:
    MaterialResourceInfo(const char* path, uint32_t first, uint32_t second);
    uint32_t words[2] = {};
};

// A sample name, kept as given.
class SFXResourceInfo : public ResourceInfo {
public:
    explicit SFXResourceInfo(const char* sampleName);
    const char* GetName() const override { return name; }
};

class Resource {
public:
    Resource(ResourceSlot* entry, int32_t type);
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    virtual const char* GetName() const { return ""; }
    virtual const char* GetRelativeName() const { return ""; }
    virtual uint32_t GetLoadedSize() const { return 0; }
    virtual bool MatchesHash(const ResourceInfo* info) const = 0;
    virtual bool MatchesName(const ResourceInfo* info) const = 0;
    virtual void Load() = 0;
    // Releases the data and destroys the resource.
    virtual void Unload() = 0;
    virtual void DependencyLoaded(Resource* resource) { (void)resource; }

    // The end of every load, failed or not.
    void SetLoaded();
    // Registers a resource to be told when this one has loaded.
    bool AddWaiter(Resource* waiter);
    // Forgets a waiter (one going away before this resource has loaded).
    void RemoveWaiter(Resource* waiter);

    struct WaiterNode {
        WaiterNode* next;
        WaiterNode* prev;
        Resource* waiter;
    };

    int32_t state = 0; // 0 idle, 1 load requested, 2 unload requested, 3 loaded
    ResourceSlot* entry;
    int32_t type;
    WaiterNode* firstWaiter = nullptr;
    WaiterNode* lastWaiter = nullptr;
    int32_t waiterCount = 0;

    bool counted = false; // SetLoaded moved it from the pending to the loaded count

protected:
    // The unload's common end: the counts moved back, then the object deleted.
    void FinishUnload();
    ResContext* Context() const;
};

class FileResource : public Resource, public RyFileNotifier {
public:
    FileResource(ResourceSlot* entry, const ResourceInfo* info);
    ~FileResource() override;
    const char* GetName() const override { return path ? path : ""; }
    bool MatchesHash(const ResourceInfo* info) const override;
    bool MatchesName(const ResourceInfo* info) const override;
    virtual void RequestDone(RyFileRequest* request) { (void)request; }
    virtual void AllRequestsDone() {}
    void OnRequestDone(RyFileRequest* request) override { RequestDone(request); }
    void OnAllDone() override { AllRequestsDone(); }

    char* path = nullptr;
    uint32_t pathHash = 0;

protected:
    // A request of the kind for this resource, submitted; false when none could be made.
    RyFileRequest* Submit(int32_t kind, bool twoPart, const void* extra = nullptr);
};

class SubPakFileResource : public FileResource {
public:
    SubPakFileResource(ResourceSlot* entry, const ResourceInfo* info);
    ~SubPakFileResource() override;
    const char* GetName() const override;
    const char* GetRelativeName() const override { return relativeName ? relativeName : ""; }
    bool MatchesHash(const ResourceInfo* info) const override;
    bool MatchesName(const ResourceInfo* info) const override;

    char* subPakPath = nullptr;
    uint32_t subPakHash = 0;
    char* relativeName = nullptr;
};

class LEDResource : public FileResource {
public:
    LEDResource(ResourceSlot* entry, const ResourceInfo* info);
    bool MatchesHash(const ResourceInfo*) const override { return false; }
    bool MatchesName(const ResourceInfo*) const override { return false; }
    void Load() override;
    void Unload() override;
    int32_t sceneSlot = -1;
    uint32_t parameters[4] = {};
};

class SceneResource : public FileResource {
public:
    SceneResource(ResourceSlot* entry, const ResourceInfo* info);
    void Load() override;
    void Unload() override;
    void AllRequestsDone() override;
    RYSCENE* scene = nullptr;
    int32_t sceneSlot = -1;
    uint32_t parameters[4] = {};
    RyFileRequest* request = nullptr;
    uint8_t builderDefault = 0;
};

class CharacterResource : public SubPakFileResource {
public:
    using SubPakFileResource::SubPakFileResource;
    uint32_t GetLoadedSize() const override { return loadedSize; }
    void Load() override;
    void Unload() override;
    void AllRequestsDone() override;
    void* character = nullptr;
    void* physics = nullptr; // the character's physics block, destroyed at unload
    uint32_t loadedSize = 0;
    RyFileRequest* modelRequest = nullptr;
    RyFileRequest* physicsRequest = nullptr;
};

class AnimResource : public SubPakFileResource {
public:
    AnimResource(ResourceSlot* entry, const ResourceInfo* info);
    uint32_t GetLoadedSize() const override { return loadedSize; }
    bool MatchesHash(const ResourceInfo* info) const override;
    bool MatchesName(const ResourceInfo* info) const override;
    void Load() override;
    void Unload() override;
    void AllRequestsDone() override;
    int32_t kind = 0;
    uint32_t parameter = 0;
    uint8_t additive = 0;
    void* animation = nullptr;
    bool heapBlock = false; // made without an arena: the block is freed at unload
    uint32_t tableWord = 0;
    uint32_t loadedSize = 0;
    RyFileRequest* request = nullptr;
};

class SFXResource : public Resource {
public:
    SFXResource(ResourceSlot* entry, const ResourceInfo* info);
    ~SFXResource() override;
    const char* GetName() const override { return sampleName ? sampleName : ""; }
    bool MatchesHash(const ResourceInfo* info) const override;
    bool MatchesName(const ResourceInfo* info) const override;
    void Load() override;
    void Unload() override;
    char* sampleName = nullptr;
    uint32_t nameHash = 0;
    int32_t sampleIndex = -1;
};

class PakFileResource : public FileResource {
public:
    using FileResource::FileResource;
    uint32_t GetLoadedSize() const override { return loadedSize; }
    void Load() override;
    void Unload() override;
    void AllRequestsDone() override;
    void* pak = nullptr; // a counted RYPAKFILE, the resource's own reference
    uint32_t loadedSize = 0;
    RyFileRequest* request = nullptr;
};

class TextureResource : public SubPakFileResource {
public:
    using SubPakFileResource::SubPakFileResource;
    uint32_t GetLoadedSize() const override { return loadedSize; }
    void Load() override;
    void Unload() override;
    void AllRequestsDone() override;
    RyTexture* texture = nullptr; // the loaded texture, null when none
    uint32_t loadedSize = 0;
    RyFileRequest* request = nullptr;
};

// The character system's project file (an editor data file) loaded for its
// context through an editor-file request.
class CharSysProjectResourceInfo : public SubPakFileResourceInfo {
public:
    explicit CharSysProjectResourceInfo(const char* projectName);
};

class EditorFile;
class EditorFileRequest;

class CharSysProjectResource : public SubPakFileResource {
public:
    using SubPakFileResource::SubPakFileResource;
    ~CharSysProjectResource() override;
    void Load() override;
    void Unload() override;
    void AllRequestsDone() override;
    EditorFile* projectFile = nullptr;
    uint8_t owned = 0; // the file was created by this resource
    EditorFileRequest* request = nullptr;
};

// A character definition or animation-set file: its path, the project it
// belongs to (by name) and the sub-pak it is read from.
class CharSysFileResourceInfo : public SubPakFileResourceInfo {
public:
    CharSysFileResourceInfo(int32_t type, const char* path, const char* projectName, const char* subPak);
    static constexpr int kProjectNameBytes = 131;
    char projectName[kProjectNameBytes] = {};
    uint32_t projectHash = 0;
};

class CharDefResourceInfo : public CharSysFileResourceInfo {
public:
    // With requestSets the definition's animation sets are requested once it has loaded.
    CharDefResourceInfo(const char* path, const char* projectName, uint8_t requestSets, const char* subPak = nullptr);
    uint8_t requestSets = 0;
};

class CharAnimSetResourceInfo : public CharSysFileResourceInfo {
public:
    CharAnimSetResourceInfo(const char* path, const char* projectName, const char* subPak = nullptr);
};

// A definition or animation-set file loaded for its context once the project
// that lists it has loaded: the project is requested first, and the file is
// read when the project resource reports it loaded.
class CharSysFileResource : public SubPakFileResource {
public:
    CharSysFileResource(ResourceSlot* entry, const ResourceInfo* info);
    ~CharSysFileResource() override;
    bool MatchesHash(const ResourceInfo* info) const override;
    bool MatchesName(const ResourceInfo* info) const override;
    void Load() override;
    void Unload() override;
    void DependencyLoaded(Resource* resource) override;
    void AllRequestsDone() override;

    EditorFile* file = nullptr;
    char* projectName = nullptr;
    uint32_t projectHash = 0;
    ResourceRef projectHandle;
    EditorFileRequest* request = nullptr;

protected:
    // The editor file type the file is looked up in.
    virtual const char* FileTypeName() const = 0;
    // After the file has loaded, before the resource reports itself loaded.
    virtual void FileLoaded() {}
    // Before the file is unloaded.
    virtual void FileUnloading() {}
};

class CharDefResource : public CharSysFileResource {
public:
    CharDefResource(ResourceSlot* entry, const ResourceInfo* info);
    bool MatchesHash(const ResourceInfo* info) const override;
    bool MatchesName(const ResourceInfo* info) const override;
    uint8_t requestSets = 0;

protected:
    const char* FileTypeName() const override;
    void FileLoaded() override;
    void FileUnloading() override;
};

class CharAnimSetResource : public CharSysFileResource {
public:
    using CharSysFileResource::CharSysFileResource;

protected:
    const char* FileTypeName() const override;
};

class MaterialResource : public SubPakFileResource {
public:
    MaterialResource(ResourceSlot* entry, const ResourceInfo* info);
    void Load() override;
    void Unload() override;
    uint32_t words[2] = {};
    RYMTL* material = nullptr;
};
