#pragma once

// Attachments of a character instance: a level object copy (kind 0) or a
// skinned model of its own (kind 1) on one attachment point, following a
// locator of the character's model and drawn with it.

#include "gameapi/charsys/CharInst.h"
#include "gameapi/charsys/CharSysClasses.h"

#include <cstdint>

// The level objects an object attachment copies; the game installs them.
struct CharSysObjectServices {
    void* (*instantiate)(const CharAttachment* definition, void* levelContainer);
    void (*start)(void* object, uint8_t noZoneCull);
    void (*setMatrix)(void* object, const float* matrix, float dt);
    void (*draw)(void* object, const float* matrix, uint8_t stale, int32_t lod, uint8_t shadowOff);
    void (*destroy)(void* object);
    // The object's level switch distances (up to `capacity`) and its bounding
    // box centre; the number of levels (0 without any).
    int32_t (*levels)(void* object, float* switchDistances, int32_t capacity, float* centre);
};
const CharSysObjectServices* CharSys_SetObjectServices(const CharSysObjectServices* services);

class CharAttachmentInst {
public:
    virtual ~CharAttachmentInst();
    CharAttachmentInst* next = nullptr;
    CharAttachmentInst* prev = nullptr;
    CharInst* owner = nullptr;
    int32_t kind = 0; // 0 object, 1 model
    int32_t point = -1;
    void* object = nullptr;
    const ResourceRef* model = nullptr;
    int32_t locator = -1;
    int32_t layer = -1;
    float offsetMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float worldMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t layerCount = 0;
    uint16_t layerIds[32] = {};
    float* jointMatrices = nullptr;
    int32_t jointCount = 0;
    float** blendShapeBuffers = nullptr;
    int32_t lod = 0;
    uint32_t layerMask = 0;
    uint8_t ownLighting = 0;
};

CharAttachmentInst* CharAttachmentInst_CreateObject(CharInst* instance, int32_t point, void* object, int32_t locator,
                                                    int32_t layer, const float* offset);
CharAttachmentInst* CharAttachmentInst_CreateModel(CharInst* instance, int32_t point, const ResourceRef* model,
                                                   int32_t locator, int32_t layer, const float* offset);
CharAttachmentInst* CharAttachmentInst_CreateFromDef(CharInst* instance, const CharAttachment* definition);
void CharInst_AddAttachment(CharInst* instance, CharAttachmentInst* attachment);
// Empties the point, deleting its attachment.
void CharInst_DetachPoint(CharInst* instance, int32_t point);
void CharInst_RebuildAttachments(CharInst* instance);
// The model file of the definition's attachment at a point (its table is
// filled when the definition is resolved); null for an empty point or one
// outside the table.
const char* CharDef_GetAttachment(const CharDefinition* definition, int32_t point);
// Sets that attachment's model and base name (a base name makes it a scene);
// nothing without an attachment at the point. Model instances show it once
// their attachments are rebuilt.
void CharDef_SetAttachment(CharDefinition* definition, int32_t point, const char* name, const char* baseName);
void CharInst_DeleteAttachments(CharInst* instance);
void CharInst_UpdateAttachmentMatrices(CharInst* instance, float dt);
void CharAttachmentInst_UpdateMatrix(CharAttachmentInst* attachment, float dt);
void CharAttachmentInst_UpdateLod(CharAttachmentInst* attachment);
void CharAttachmentInst_Evaluate(CharAttachmentInst* attachment);
// Draws unless its layer bit is clear in the mask.
void CharAttachmentInst_Draw(CharAttachmentInst* attachment, uint32_t layerMask, const float* world,
                             const uint8_t* ownLighting, uint8_t stale, uint8_t shadowOff);

// The locator's world matrix: offset x the locator's joint matrix (when the
// model has the locator and the pose exists) x the world matrix.
void CharInst_LocatorMatrix(const CharInst* instance, int32_t locator, const float* offset, const float* world,
                            float* out);
// out = a x b (row vectors); out may alias either.
void CharSys_MatrixMultiply(const float* a, const float* b, float* out);
