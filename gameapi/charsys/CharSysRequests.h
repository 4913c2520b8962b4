#pragma once

// The character system's resource requests: a loaded character definition
// turned into requests for its model, attachments, sounds, animation sets
// and the animations of every entry, with the path rules of animation paks.
// They work on the character system's own records (CharSysClasses.h).

#include "gameapi/charsys/CharSysClasses.h"

#include <cstdint>

struct ResContext;

constexpr uint32_t CHAR_ANIM_FORMATS = 4;

// Attachment states, and the mode of CharAttachment_SetModel that picks one
// from the names.
enum : int32_t {
    CHAR_ATTACH_SCENE = 0,
    CHAR_ATTACH_MODEL = 1,
    CHAR_ATTACH_BY_NAMES = 2, // the model when there is no second name, else the scene
};

// The folder every character-system file lies under, ending in a separator.
void Paths_SetCharacterFolder(const char* folder);
const char* Paths_GetCharacterFolder();
// The pack the animation-set files are read from (empty: the files themselves).
void Paths_SetAnimProjectsPath(const char* path);
const char* Paths_GetAnimProjectsPath();
// The game's table of character sound names (null entries for none).
void CharSys_SetSoundNames(const char* const* names, int32_t count);

void CharDef_RequestResources(CharDefinition* definition, int bind, ResContext* context);
void CharDef_RequestModel(CharDefinition* definition, ResContext* context);
void CharAnimSet_RequestResources(CharAnimSet* set, ResContext* context);
void CharAnimEntry_RequestResources(CharAnimEntry* entry, CharAnimSet* set, ResContext* context);
void CharAnimEntry_RequestAnims(CharAnimEntry* entry, CharAnimSet* set, ResContext* context);
void CharAnimLayer_RequestAnims(CharAttachmentAnim* layer, CharAnimSet* set, CharAnimEntry* entry,
                                ResContext* context);
void CharAttachment_UpdateResourceRequest(CharAttachment* attachment, ResContext* context);
void CharAttachment_SetModel(CharAttachment* attachment, const char* modelName, const char* secondName, int32_t mode);
// The model of the definition's attachment at the index, when there is one.
void CharAttachmentTable_SetModel(CharDefinition* owner, int32_t index, const char* modelName, const char* secondName,
                                  int32_t mode);
void CharSFXDef_RequestSample(CharSFX* sound, ResContext* context);
void CharAnimTriggerSFXData_RequestSample(CharTriggerSfxObject* trigger, ResContext* context);
void CharTriggerList_Request(CharList<CharAnimTrigger>* triggers, ResContext* context);
// The set object of the reference for the context: the first set of its
// bound file whose context (null: the loader's current one) is the context
// or encloses it.
CharAnimSet* CharAnimSetRef_SetFor(const CharAnimSetRef* reference, ResContext* context);
// The reference's animation-set file as a resource of the context, when the
// reference is bound to a file of a project.
void CharAnimSetRef_RequestResource(CharAnimSetRef* reference, ResContext* context);
