#pragma once

// Replacement materials of the character system: a copy of a model's
// material with another texture.

#include <cstdint>

struct RYMTL;

// A new material with the source's blend mode, flags and parameters whose
// texture is the given one (-1 keeps the source's), brought up to date by
// the render core; without a source the engine's default material with the
// texture. Null when the pool has no free record.
RYMTL* CharSys_MaterialCopy(const RYMTL* source, int32_t textureId);

struct CharDefinition;
struct CharMaterialMapping;
struct ResContext;
class ResourceRef;

// What the material tables need of the engine: a loaded texture's id (-1:
// not loaded) and the model's materials of one slot, in order, each with
// whether its flag bit 17 is set; the count. The engine glue installs them.
struct CharSysMaterialServices {
    int32_t (*textureId)(const ResourceRef* texture);
    int32_t (*slotMaterials)(const ResourceRef* model, int32_t slot, RYMTL** materials, uint8_t* bit17,
                             int32_t capacity);
};
const CharSysMaterialServices* CharSys_SetMaterialServices(const CharSysMaterialServices* services);

// Builds the mapping's two replacement materials when its texture and the
// model are loaded.
void CharMaterialMapping_Resolve(CharMaterialMapping* mapping);
// Releases the replacement materials and the texture; with keep the texture
// stays loaded through the mapping's second reference (taken once).
void CharMaterialMapping_Unload(CharMaterialMapping* mapping, int32_t keep);
// Resolves every mapping and fills both tables by slot (1 to 15).
void CharDef_BuildMaterialTables(CharDefinition* definition);
// Releases the replacements and the textures; the tables empty.
void CharDef_ReleaseMaterialTables(CharDefinition* definition);
// The tables, built on first use.
void CharDef_EnsureMaterialTables(CharDefinition* definition);
// The texture name of the slot's first mapping, or null.
const char* CharDef_GetMappingTexture(const CharDefinition* definition, int32_t slot);
// Changes the texture of the slot's first mapping at run time.
void CharDef_SetMappingTexture(CharDefinition* definition, int32_t slot, const char* textureName);
// The same two by the names the customiser uses: a material kind is a slot.
inline const char* CharDef_GetMaterial(const CharDefinition* definition, int32_t kind)
{
    return CharDef_GetMappingTexture(definition, kind);
}
inline void CharDef_SetMaterial(CharDefinition* definition, int32_t kind, const char* name)
{
    CharDef_SetMappingTexture(definition, kind, name);
}
// The mapping's texture: the texture folder, the name and the platform's
// texture suffix, with "/" turned into "\".
void CharMaterialMapping_RequestTexture(CharMaterialMapping* mapping, ResContext* context);
void CharMaterialMapping_ReleaseTexture(CharMaterialMapping* mapping);
// The folder mapping textures lie in, ending in a separator.
void Paths_SetTextureFolder(const char* folder);
