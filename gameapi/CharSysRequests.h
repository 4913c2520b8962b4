#pragma once

// The character system's resource requests: a loaded character definition
// turned into requests for its model, attachments, sounds, animation sets
// and the animations of every entry, with the path rules of animation paks.
// The records hold only the fields these requests read; the character
// system's own code fills them. They are the request side's views of the
// character system's objects and live in their own namespace beside the
// editor classes' records of the same names (CharSysClasses.h).

#include "gameapi/ResourceRef.h"

#include <cstdint>
#include <vector>

struct ResContext;

namespace charreq {

struct CharDef;

// A character object with a request of its own (material mappings, triggers,
// application data, an entry's extra object).
class CharRequestObject {
public:
    virtual ~CharRequestObject() = default;
    virtual void Request(ResContext* context) = 0;
};

constexpr uint32_t CHAR_ANIM_FORMATS = 4;
constexpr uint32_t CHAR_ENTRY_NEVER_REQUEST = 1u << 0; // of an entry's flags byte
constexpr uint32_t CHAR_ENTRY_REQUESTED = 1u << 16;    // of its flag word
constexpr uint32_t CHAR_ENTRY_ADDITIVE = 1u << 22;

struct CharAnimLayer {
    const char* primaryName = nullptr;
    const char* secondaryName = nullptr;
    uint32_t parameters[CHAR_ANIM_FORMATS] = {};
    ResourceRef primary;
    ResourceRef secondary;
};

struct CharAnimEntry {
    uint8_t flags = 0;
    const char* primaryName = nullptr;
    const char* secondaryName = nullptr;
    uint32_t flagWord = 0;
    uint32_t parameters[CHAR_ANIM_FORMATS] = {};
    ResourceRef primary;
    ResourceRef secondary;
    std::vector<CharRequestObject*> triggers;
    std::vector<CharAnimLayer*> layers;
    CharRequestObject* extra = nullptr;
};

// The file an animation set was read from.
struct CharAnimSetFileName {
    const char* relativeDirectory = nullptr;
    const char* title = nullptr;
};

struct CharAnimSet {
    const CharAnimSetFileName* file = nullptr;
    ResContext* context = nullptr; // the context the set object belongs to (null: the loader's current one)
    ResContext* defaultContext = nullptr;
    int32_t requestCount = 0;
    std::vector<CharAnimEntry*> entries;
    int32_t kind = 0; // 0 plain, 1 "_IMP", 2 "_DEF"
};

// A definition's reference to an animation set: the set's objects, one per context.
struct CharAnimSetRef {
    const char* fileName = nullptr;
    std::vector<CharAnimSet*> sets;
    ResourceRef handle;
};

enum : int32_t {
    CHAR_ATTACH_SCENE = 0,
    CHAR_ATTACH_MODEL = 1,
    CHAR_ATTACH_BY_NAMES = 2, // for CharAttachment_SetModel: model when there is no second name
};

struct CharAttachment {
    CharDef* owner = nullptr;
    int32_t state = CHAR_ATTACH_SCENE;
    char* modelName = nullptr; // heap copies
    char* secondName = nullptr;
    ResourceRef model;
    ResourceRef previousModel; // keeps the model in use before a change
    ~CharAttachment();
};

struct CharSFXDef {
    const char* sampleName = nullptr;
    int32_t sampleIndex = -1; // into the game's character sound names when there is no name
    ResourceRef sample;
    uint8_t priority = 0;
};

// A trigger that plays a sound: a sample named, unless it has one directly.
struct CharAnimTriggerSFXData {
    int32_t sample = 0; // the sample itself, 0 when none
    const char* sampleName = nullptr;
    ResourceRef handle;
    uint8_t priority = 0;
};

struct CharDef {
    ResContext* defaultContext = nullptr;
    ResContext* boundContext = nullptr;
    int32_t requestCount = 0;
    uint8_t bound = 0;
    const char* modelName = nullptr;
    ResourceRef model;
    std::vector<CharAnimSetRef*> animSets;
    std::vector<CharRequestObject*> materials;
    std::vector<CharAttachment*> attachments;
    std::vector<CharSFXDef*> sounds;
    CharRequestObject* applicationData = nullptr;
    uint8_t hasApplicationData = 0;
};

// The folder every character-system file lies under, ending in a separator.
void Paths_SetCharacterFolder(const char* folder);
const char* Paths_GetCharacterFolder();
// The game's table of character sound names (null entries for none).
void CharSys_SetSoundNames(const char* const* names, int32_t count);

void CharDef_RequestResources(CharDef* definition, int bind, ResContext* context);
void CharDef_RequestModel(CharDef* definition, ResContext* context);
void CharAnimSet_RequestResources(CharAnimSet* set, ResContext* context);
void CharAnimEntry_RequestResources(CharAnimEntry* entry, CharAnimSet* set, ResContext* context);
void CharAnimEntry_RequestAnims(CharAnimEntry* entry, CharAnimSet* set, ResContext* context);
void CharAnimLayer_RequestAnims(CharAnimLayer* layer, CharAnimSet* set, CharAnimEntry* entry, ResContext* context);
void CharAttachment_UpdateResourceRequest(CharAttachment* attachment, ResContext* context);
void CharAttachment_SetModel(CharAttachment* attachment, const char* modelName, const char* secondName, int32_t mode);
// The model of the table's attachment at the index, when there is one.
void CharAttachmentTable_SetModel(std::vector<CharAttachment*>& table, int32_t index, const char* modelName,
                                  const char* secondName, int32_t mode);
void CharSFXDef_RequestSample(CharSFXDef* sound, ResContext* context);
void CharAnimTriggerSFXData_RequestSample(CharAnimTriggerSFXData* trigger, ResContext* context);
void CharTriggerList_Request(const std::vector<CharRequestObject*>& triggers, ResContext* context);
// The set object of the reference for the context: the first whose context
// (null: the loader's current one) is the context or encloses it.
CharAnimSet* CharAnimSetRef_SetFor(const CharAnimSetRef* reference, ResContext* context);

} // namespace charreq
