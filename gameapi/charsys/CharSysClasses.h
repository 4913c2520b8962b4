#pragma once

// The character system's editor classes: character definitions with their
// animation-set references, material mappings, attachments and sounds;
// animation sets with their entries, triggers, trigger ranges and attachment
// animations; the trigger data classes; and the character-system files. The
// helpers create each object with its defaults inside the object being read
// (the owner) and keep every live object, so the class system can enumerate
// them with their owners.

#include "gameapi/charsys/CharInst.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/levels/ResourceRef.h"

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

// ---- globals ---------------------------------------------------------------

constexpr int kCharAnimSetIntProperties = 4;

// The game's action lookup: an action number, negative for an unknown name.
using CharSysActionLookupFn = int32_t (*)(const char* actionName);
// Its reverse: the name of an action number, null for none.
using CharSysActionNameFn = const char* (*)(int32_t action);
struct CharDefinition;
// The game's hook for a resolved definition carrying an "App Data" object:
// the object's first operation (it binds the definition to its game data).
using CharSysAppDataLoadedFn = void (*)(void* appData, EdClassRecord* appDataClass, CharDefinition* definition);

// The process-wide configuration the game fills before any character class
// is defined; read-only afterwards except for the layer-blend distance.
struct CharSysGlobals {
    int32_t actionCount = -1;
    uint8_t defaultFramesPerSecond = 30;
    float defaultBlendIn = 0.2f;
    float defaultBlendOut = 0.2f;
    // Camera distance under which blend-shape buffers reach drawing.
    float layerBlendDistance = FLT_MAX;
    CharSysActionLookupFn actionLookup = nullptr;
    CharSysActionNameFn actionName = nullptr;
    CharSysAppDataLoadedFn appDataLoaded = nullptr;
    std::vector<std::string> materialSlots;
    std::vector<std::string> attachmentPoints;
    std::vector<std::string> sounds;
    std::vector<std::string> layerContexts;
    // Class of each new entry's "Game Data" (none: no object) and of the
    // definitions' "App Data".
    EdClassRecord* entryGameDataClass = nullptr;
    EdClassRecord* definitionGameDataClass = nullptr;
    // Names of the set's four packed-file checksum properties.
    char animSetIntNames[kCharAnimSetIntProperties][32] = {};
    // The editor's names of the "Use Default Layers" bits: one per layer
    // context (its name and 1 << its index), then an empty entry.
    struct LayerContextFlag {
        std::string name;
        uint64_t mask = 0;
    };
    std::vector<LayerContextFlag> layerContextFlags;
};
using CharSysConfig = CharSysGlobals;
// The game's tables: 16 material slots, 9 attachment points, the sounds
// "CHARSFX 0" to "CHARSFX 31", the layer contexts "Cutscene" and "Dead",
// 878 actions.
void CharSysConfig_SetGameTables(CharSysConfig* config);
// The number of names of a table (0 without the configuration).
int32_t CharSys_MaterialSlotCount();
int32_t CharSys_AttachmentPointCount();
int32_t CharSys_SoundCount();
int32_t CharSys_LayerContextCount();
// Null until CharSys_CreateGlobals.
extern CharSysGlobals* gCharSysGlobals;
// Makes the global block when it does not exist yet (declared with the
// start-up services in EdClassDefinitions.h).
void CharSys_CreateGlobals();
// Frees it (tests and shutdown).
void CharSys_DestroyGlobals();
// The global action count (0 without the block).
int32_t CharSys_ActionCount();

// The folder prefix of attachment resources saved by older tools.
extern const char* const kCharLegacyFigureFolder;

// The first `length` characters of the text without a trailing platform
// suffix of any platform (compared without case).
std::string CharSys_WithoutPlatformExt(const char* text, size_t length);

// Destroys a class-typed value's object through its class and empties it.
void CharSys_DestroyClassObject(EdClassObjectValue& value);

// ---- records ---------------------------------------------------------------

template <class T>
struct CharList {
    T* first = nullptr;
    T* last = nullptr;
    int32_t count = 0;

    void Append(T* node) { InsertBefore(node, nullptr); }
    // Before `at`, or at the tail without it.
    void InsertBefore(T* node, T* at)
    {
        node->next = at;
        node->prev = at ? at->prev : last;
        if (node->prev)
            node->prev->next = node;
        else
            first = node;
        if (at)
            at->prev = node;
        else
            last = node;
        ++count;
    }
    bool Holds(const T* node) const
    {
        for (T* n = first; n; n = n->next)
            if (n == node)
                return true;
        return false;
    }
    void Remove(T* node)
    {
        if (!Holds(node))
            return;
        if (node->prev)
            node->prev->next = node->next;
        else
            first = node->next;
        if (node->next)
            node->next->prev = node->prev;
        else
            last = node->prev;
        node->next = node->prev = nullptr;
        --count;
    }
};

struct ResContext;
class CharAnimSetFile;
class CharDefFile;
struct CharAnimTrigger;
struct CharAnimEntry;
struct CharAnimSet;
struct CharDefinition;

struct CharTriggerRange {
    CharTriggerRange* next = nullptr;
    CharTriggerRange* prev = nullptr;
    int16_t startFrame = 1;
    int16_t endFrame = 2;
    CharAnimTrigger* owner = nullptr;
};

struct CharTriggerRangeParams {
    float startFrame = 1.0f;
    float endFrame = 2.0f;
};

struct CharAnimTrigger {
    CharAnimTrigger* next = nullptr;
    CharAnimTrigger* prev = nullptr;
    char* triggerType = nullptr;
    EdClassObjectValue gameConditions = {};
    EdClassObjectValue triggerData = {};
    uint8_t blendingIn = 1;
    uint8_t blendingOut = 1;
    CharList<CharTriggerRange> ranges;
    CharAnimEntry* owner = nullptr;
    // The registered type of triggerType, found when the entry is resolved.
    struct CharAnimTriggerType* type = nullptr;
};

struct CharAnimTriggerParams {
    char* triggerType = nullptr;
};

struct CharAttachmentAnim {
    CharAttachmentAnim* next = nullptr;
    CharAttachmentAnim* prev = nullptr;
    int32_t first = -1;
    char* attachmentName = nullptr;
    char* animFile = nullptr;
    char* blendShapeAnimFile = nullptr;
    int32_t uncompressedSizes[3] = {};
    CharAnimEntry* owner = nullptr;
    // The layer's loaded animation and blend-shape animation.
    ResourceRef animation;
    ResourceRef blendShape;
};

struct CharAnimEntry {
    CharAnimEntry* next = nullptr;
    CharAnimEntry* prev = nullptr;
    char* action = nullptr;
    char* subAction = nullptr;
    char* animFile = nullptr;
    char* blendShapeAnimFile = nullptr;
    uint16_t actionNumber = 0xFFFF; // the resolved game action; 0xFFFF: none
    uint8_t framesPerSecond = 30;
    uint16_t blendIn = 0;  // half floats
    uint16_t blendOut = 0;
    int16_t entryFrame = 1;
    int16_t exitFrame = 0;
    // The entry's switches, one byte each (bits 17-22 of the flag word).
    uint8_t cycle = 1;
    uint8_t matchCycles = 0;
    uint8_t speedMultiply = 0;
    uint8_t resetLayersOnExit = 0;
    uint8_t resetAttachmentsOnExit = 0;
    uint8_t decompressOnLoad = 0; // also the additive bit of the entry's animation requests
    // Set once the entry's resources were requested: they are never asked for again.
    uint8_t loaded = 0;
    uint8_t keptFlag = 0; // bit 23 of the flag word, kept as read
    uint8_t indices[2] = {255, 255};
    uint8_t mode = 2; // 7 bits
    CharTerrainParams terrain;
    uint8_t cycleCount = 1;
    EdClassObjectValue gameData = {};
    int32_t uncompressedSizes[3] = {};
    std::vector<int16_t> actions; // per-action table
    CharList<CharAnimTrigger> triggers;
    CharList<CharAttachmentAnim> attachmentAnims;
    CharAnimSet* owner = nullptr;
    ResourceRef animation;  // the "Anim File"
    ResourceRef blendShape; // the "Blend Shape Anim File"
    // The attachment animation of each attachment point, filled when resolved.
    std::vector<CharAttachmentAnim*> attachmentAnimTable;
};

// The entry's 32-bit flag word: the action number in the low 16 bits, the
// loaded flag at bit 16, the six switches at bits 17 to 22, bit 23 kept and
// "Cycle Count" in the top byte. Setting it writes every part back.
constexpr uint32_t kCharEntryLoadedBit = 1u << 16;
constexpr uint32_t kCharEntryCycleBit = 1u << 17;
constexpr uint32_t kCharEntryMatchCyclesBit = 1u << 18;
constexpr uint32_t kCharEntrySpeedMultiplyBit = 1u << 19;
constexpr uint32_t kCharEntryResetLayersBit = 1u << 20;
constexpr uint32_t kCharEntryResetAttachmentsBit = 1u << 21;
constexpr uint32_t kCharEntryDecompressOnLoadBit = 1u << 22;
uint32_t CharAnimEntry_GetFlagWord(const CharAnimEntry* entry);
void CharAnimEntry_SetFlagWord(CharAnimEntry* entry, uint32_t word);

struct CharAnimEntryParams {
    char* action = nullptr;
    char* animFile = nullptr;
};

struct CharAnimSet {
    uint32_t attributes = 0;
    int32_t compressionMode = 0; // 0 none, 1 implode, 2 deflate: names its animations "", "_IMP", "_DEF"
    int32_t ints[kCharAnimSetIntProperties] = {}; // pak checksums: "RUV AN3", "WII AN3", "CBS", "RAN"
    CharList<CharAnimEntry> entries;
    void* owner = nullptr;
    // The file the set was read from, the context it was made in (null: the
    // loader's current one) and the requests made for it.
    CharAnimSetFile* file = nullptr;
    ResContext* context = nullptr;
    int32_t requestCount = 0;
};

struct CharAnimSetRef {
    CharAnimSetRef* next = nullptr;
    CharAnimSetRef* prev = nullptr;
    char* name = nullptr;
    void* animSetFile = nullptr; // the bound CharAnimSetFile, null while unbound
    CharDefinition* owner = nullptr;
    ResourceRef handle; // the bound file's resource
};

struct CharAttachment {
    CharAttachment* next = nullptr;
    CharAttachment* prev = nullptr;
    CharDefinition* owner = nullptr;
    int32_t index = -1; // the attachment point
    int32_t type = 2;
    int32_t locator = -1;
    int32_t layer = -1;
    float offset[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    char* resourceFile = nullptr; // "Resource File", "Scene File" and "Model File" alike
    char* objectName = nullptr;
    uint8_t disableCollision = 0;
    // The loaded model or scene of resourceFile, and the one in use before
    // the last change, kept until its owner lets it go.
    ResourceRef model;
    ResourceRef previousModel;
    // The trigger data that embeds this definition; null in a definition's list.
    struct CharTriggerAttachmentData* embedding = nullptr;
};

struct CharSFX {
    CharSFX* next = nullptr;
    CharSFX* prev = nullptr;
    CharDefinition* owner = nullptr;
    int32_t sample = -1; // the character sound number
    char* sfxName = nullptr;
    ResourceRef sampleRef;
    uint8_t looping = 0; // the requested sample is a looping one
};

struct CharMaterialMapping {
    CharMaterialMapping* next = nullptr;
    CharMaterialMapping* prev = nullptr;
    CharDefinition* owner = nullptr;
    int32_t material = -1; // the material slot
    char* textureFile = nullptr;
    // The requested texture and the two replacement materials built from the
    // model's materials of the slot.
    ResourceRef texture;
    struct RYMTL* replacement = nullptr;
    struct RYMTL* replacement2 = nullptr;
    // Holds the texture loaded across an unload that keeps it.
    ResourceRef keptTexture;
};

// Bit 0 of a definition's change flags: edited since it was loaded.
constexpr uint32_t kCharDefChanged = 1;

struct CharDefinition {
    uint32_t attributes = 0;
    char* modelFile = nullptr;
    float tbrScale[3] = {};
    CharTerrainParams terrain;
    float defaultAlpha = 1.0f;
    uint8_t defaultDisableShadow = 0;
    int32_t useDefaultLayers = -1;
    int32_t defaultLayers = 1;
    // 256 joints to evaluate, word 1 first.
    uint64_t evaluatedJoints[4] = {~0ull, ~0ull, ~0ull, ~0ull};
    // One mask per layer context, sized at creation from the configuration.
    std::vector<int32_t> contextLayers;
    EdClassObjectValue appData = {};
    CharList<CharAnimSetRef> animSets;
    CharList<CharMaterialMapping> materials;
    CharList<CharAttachment> attachments;
    CharList<CharSFX> sfx;
    // Lookup tables filled by CharDef_Resolve, one slot per material slot,
    // attachment point and character sound.
    std::vector<CharMaterialMapping*> materialTable;
    std::vector<CharAttachment*> attachmentTable;
    std::vector<CharSFX*> sfxTable;
    std::vector<int16_t> actions; // per-action table
    std::vector<int16_t> variants; // variants per action, beside the per-action table (empty until built)
    uint32_t changed = 0;
    int32_t gameId = 0;
    void* owner = nullptr;
    // Requests: the context the definition was made in (null: the loader's
    // current one), the context its animation sets were requested for, the
    // context its resource loaded it for, the requests made and whether its
    // sets were requested; the loaded model.
    ResContext* context = nullptr;
    ResContext* boundContext = nullptr;
    ResContext* currentContext = nullptr;
    int32_t requestCount = 0;
    uint8_t bound = 0;
    ResourceRef model;
    // The action tables over the animation sets of one context: every entry,
    // then per action its first entry (0xFFFF: none) and its variant count.
    std::vector<CharAnimEntry*> entryTable;
    std::vector<uint16_t> firstEntry;
    std::vector<uint16_t> variantCount;
    // The material replacement tables by slot, built on first draw.
    struct RYMTL* replacementTable[16] = {};
    struct RYMTL* replacementTable2[16] = {};
    uint8_t materialTablesBuilt = 0;
    // The instances of the definition.
    struct CharInst* instanceFirst = nullptr;
    struct CharInst* instanceLast = nullptr;
    int32_t instanceCount = 0;
};

using CharDef = CharDefinition;
using CharAttachmentDef = CharAttachment;
using CharMaterialMappingDef = CharMaterialMapping;

// After loading: rebuilds the material, attachment and sound tables from
// the lists (later entries win, index -1 left out), makes an empty sound
// definition for every sound number still without one, and hands the
// definition to its "App Data" object.
void CharDef_Resolve(CharDefinition* definition);

// Trigger data: the locator part the effect triggers share, and the four
// kinds the system defines.
struct CharTriggerLocatorData {
    uint64_t locators = 1;
    uint8_t atRoot = 0;
};

struct CharTriggerSfxObject : CharTriggerSfxData {
    char* name = nullptr;
    uint8_t looping = 0; // the requested sample is a looping one
};

struct CharTriggerPtlData {
    CharTriggerLocatorData base;
    char* name = nullptr;
    int32_t particleType = -1;
    float offset[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    uint32_t flags = 1;
    int32_t rate = 0;
};

struct CharTriggerVfxData {
    CharTriggerLocatorData base;
    char* name = nullptr;
    int32_t effect = -1; // the effect definition the name resolves to
    float offset[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    uint32_t flags = 1;
};

struct CharTriggerLayersData {
    uint32_t layersOn = 0;
    uint32_t layersOff = 0;
};

struct CharTriggerAttachmentData {
    CharTriggerAttachmentData() { attachment.embedding = this; }
    CharTriggerAttachmentData(const CharTriggerAttachmentData&) = delete;
    CharTriggerAttachmentData& operator=(const CharTriggerAttachmentData&) = delete;
    int32_t mode = 0;
    int32_t attachmentName = 0;
    CharAttachment attachment;
};

// ---- helpers ---------------------------------------------------------------

// Creation flag: a range goes before the first range not starting earlier.
constexpr uint32_t kCharRangeOrdered = 0x400;

// One helper per class: it creates, destroys and lists the live objects.
class CharSysHelper : public EdClassInterface {
public:
    int32_t CountObjects(void* argument) override;
    void* NextObject(void* current, void* argument) override;
    void* GetParentObject(void* object) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;

    // Takes an object under the helper's care.
    void Track(void* object);
    bool Tracks(const void* object) const;
    // Deletes every live object (tests).
    void DestroyAll();

protected:
    virtual void* OwnerOf(void* object) = 0;
    // Unlinks the object from its owner and frees it.
    virtual void Release(void* object) = 0;
    std::vector<void*> live_;
};

// Whether a part is written with its definition or entry.
bool CharAttachment_IsSaved(const CharAttachment* attachment);
bool CharSFXDef_IsSaved(const CharSFX* sound);
bool CharMaterialMapping_IsSaved(const CharMaterialMapping* mapping);
bool CharAttachmentAnim_IsSaved(const CharAttachmentAnim* animation);

// The owner new components are made in outside a stream read (null: the
// object being read); returns the previous one.
void* CharSys_SetCreationOwner(void* owner);

// The helpers of the classes, by class name; null for an unknown name.
CharSysHelper* CharSys_Helper(const char* className);
// Destroys every object of every character-system class.
void CharSys_DestroyAllObjects();

// Runs the post-load fix-up of an attachment: a resource path beginning with
// the legacy figure folder moves under "chars\" and the owner is marked changed.
void CharAttachment_FixPaths(CharAttachment* attachment);

// Applies "character=" / "name=" and "id=" arguments to a definition (the
// looked-up character's definition replaces it).
using CharSysLookupFn = CharDefinition* (*)(const char* name);
extern CharSysLookupFn gCharSysCharacterLookup;
void CharSys_ApplyTriggerParams(void* context, void* unused, CharDefinition* definition, char** arguments,
                                int32_t count, int32_t enabled);

// The trigger's data when it is the built-in sound data (the one trigger data
// that requests anything); null otherwise.
CharTriggerSfxObject* CharAnimTrigger_SfxData(const CharAnimTrigger* trigger);

// The base classes the game's data classes extend, registered on the first call.
EdClassRecord* CharSys_AnimTriggerContextDataClass(EdClassRegistry* registry);
EdClassRecord* CharSys_AnimTriggerDataClass(EdClassRegistry* registry);
EdClassRecord* CharSys_CharacterAnimAppDataClass(EdClassRegistry* registry);
EdClassRecord* CharSys_CharacterDefinitionAppDataClass(EdClassRegistry* registry);
