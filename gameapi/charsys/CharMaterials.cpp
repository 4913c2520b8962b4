/*
 * Makes copies of model materials that carry another texture, and keeps each character
 * definition's per-slot tables of them. Building resolves each mapping through the installed
 * services and then fills both tables by slot. Releasing drops the copies and the texture
 * references. A texture change at run time replaces the name, the loaded texture and the copies in
 * that order. The services have to be installed, and the model and textures loaded, before a
 * resolve has any effect, and the texture folder has to be set before a texture is requested.
 */
#include "gameapi/charsys/CharMaterials.h"

#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rymtlregister.h"
#include "ry2api/rycore/ryfile/rypath.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstring>
#include <string>

RYMTL* CharSys_MaterialCopy(const RYMTL* source, int32_t textureId)
{
    // Taking a record changes the pool, so the creation runs under the material lock; the copying
    // below works on a record that only this call holds.
    RyMtlLockEnter();
    RYMTL* m = RyMtlCreateDefault(1);
    RyMtlLockLeave();
    if (!m)
        return nullptr;
    if (source) {
        // The description and render state come from the source; what ties a
        // record to the pool, the display list and its shader references
        // stays the new record's own.
        m->desc = source->desc;
        m->layer = source->layer;
        m->stateA = source->stateA;
        m->stateB = source->stateB;
        m->stateC = source->stateC;
        std::memcpy(m->colour, source->colour, sizeof m->colour);
        m->colourScale = source->colourScale;
        m->colourMask = source->colourMask;
        m->textureId = source->textureId;
        m->kind = source->kind;
        m->kindSecond = source->kindSecond;
        m->passFlags = source->passFlags;
        m->drawFlags = source->drawFlags;
    }
    // The new texture goes into the first diffuse map and the copied textureId is cleared; -1
    // leaves both as they came from the source.
    if (textureId != -1) {
        m->desc.diffuseMapTID[0] = textureId;
        m->textureId = 0;
    }
    RyMtlUpdate(m);
    return m;
}

// ---- the definitions' material tables ------------------------------------------

namespace {

// gMaterials points here while no services are installed, so it is never null and callers only
// test the function pointers.
const CharSysMaterialServices kNoMaterials = {};
const CharSysMaterialServices* gMaterials = &kNoMaterials;
std::string gTextureFolder;

constexpr int32_t kSlots = 16;

// Nulling both pointers makes a second call do nothing. The definition's tables hold the same
// pointers, so CharDef_SetMappingTexture and CharDef_ReleaseMaterialTables refill them right
// after.
void ReleaseReplacements(CharMaterialMapping* m)
{
    if (m->replacement)
        RyMtlRelease(m->replacement);
    if (m->replacement2)
        RyMtlRelease(m->replacement2);
    m->replacement = m->replacement2 = nullptr;
}

void FillTables(CharDefinition* d)
{
    std::fill(std::begin(d->replacementTable), std::end(d->replacementTable), nullptr);
    std::fill(std::begin(d->replacementTable2), std::end(d->replacementTable2), nullptr);
    // When two mappings name one slot, the later one in the list ends up in the tables, while
    // MappingOf finds the first.
    for (CharMaterialMapping* m = d->materials.first; m; m = m->next)
        if (m->material >= 0 && m->material < kSlots) {
            d->replacementTable[m->material] = m->replacement;
            d->replacementTable2[m->material] = m->replacement2;
        }
}

CharMaterialMapping* MappingOf(const CharDefinition* d, int32_t slot)
{
    for (CharMaterialMapping* m = d ? d->materials.first : nullptr; m; m = m->next)
        if (m->material == slot)
            return m;
    return nullptr;
}

} // namespace

const CharSysMaterialServices* CharSys_SetMaterialServices(const CharSysMaterialServices* services)
{
    const CharSysMaterialServices* previous = gMaterials;
    gMaterials = services ? services : &kNoMaterials;
    return previous;
}

void Paths_SetTextureFolder(const char* folder) { gTextureFolder = folder ? folder : ""; }

void CharMaterialMapping_Resolve(CharMaterialMapping* m)
{
    // Leaves the mapping as it is until owner, services and model are there, so it can be called
    // early and again later.
    if (!m || !m->owner || !gMaterials->textureId || !gMaterials->slotMaterials || !m->owner->model.resource)
        return;
    const int32_t texture = gMaterials->textureId(&m->texture);
    if (texture < 0)
        return;
    RYMTL* materials[64];
    uint8_t bit17[64];
    const int32_t count =
        std::min(gMaterials->slotMaterials(&m->owner->model, m->material, materials, bit17, 64), 64);
    // Takes the first flagged and the first unflagged material of the slot and stops once both
    // copies exist. For flags 0, 1, 1 the second material gives replacement, the first gives
    // replacement2, and the third is not looked at.
    for (int32_t i = 0; i < count && !(m->replacement && m->replacement2); ++i) {
        if (bit17[i] && !m->replacement)
            m->replacement = CharSys_MaterialCopy(materials[i], texture);
        else if (!bit17[i] && !m->replacement2)
            m->replacement2 = CharSys_MaterialCopy(materials[i], texture);
    }
    // A slot with unflagged materials only still fills the first table, with a copy of its own so
    // that each pointer is released once.
    if (!m->replacement && m->replacement2)
        m->replacement = CharSys_MaterialCopy(m->replacement2, texture);
}

void CharDef_BuildMaterialTables(CharDefinition* d)
{
    if (!d)
        return;
    for (CharMaterialMapping* m = d->materials.first; m; m = m->next)
        CharMaterialMapping_Resolve(m);
    FillTables(d);
    d->materialTablesBuilt = 1;
}

void CharDef_EnsureMaterialTables(CharDefinition* d)
{
    if (d && !d->materialTablesBuilt)
        CharDef_BuildMaterialTables(d);
}

void CharDef_ReleaseMaterialTables(CharDefinition* d)
{
    if (!d)
        return;
    if (d->materialTablesBuilt) {
        for (CharMaterialMapping* m = d->materials.first; m; m = m->next)
            ReleaseReplacements(m);
        FillTables(d);
    }
    d->materialTablesBuilt = 0;
    for (CharMaterialMapping* m = d->materials.first; m; m = m->next)
        CharMaterialMapping_Unload(m, 0);
}

const char* CharDef_GetMappingTexture(const CharDefinition* d, int32_t slot)
{
    const CharMaterialMapping* m = MappingOf(d, slot);
    return m ? m->textureFile : nullptr;
}

void CharDef_SetMappingTexture(CharDefinition* d, int32_t slot, const char* name)
{
    CharMaterialMapping* m = MappingOf(d, slot);
    if (!m)
        return;
    // Nothing happens when both names are missing or equal apart from case, which spares a reload.
    if ((!name && !m->textureFile) || (name && m->textureFile && RyStrICmp(name, m->textureFile) == 0))
        return;
    if (m->textureFile)
        RyMemFree(0, m->textureFile);
    m->textureFile = name ? RyStrDup(0, name, "CharSys") : nullptr;
    // With no request on the definition only the name changes; no texture or copy is touched.
    if (d->requestCount <= 0)
        return;
    const bool built = d->materialTablesBuilt != 0;
    // The copies carry the old texture's id, so they go before the texture does and are made again
    // once the new one has loaded.
    if (built) {
        ReleaseReplacements(m);
        FillTables(d);
    }
    CharMaterialMapping_ReleaseTexture(m);
    // A change at run time draws at once: the queue is run before and after.
    ResourceLoader_FinishPending(gResourceLoader);
    CharMaterialMapping_RequestTexture(m, d->context);
    ResourceLoader_FinishPending(gResourceLoader);
    if (built) {
        CharMaterialMapping_Resolve(m);
        FillTables(d);
    }
}

void CharMaterialMapping_RequestTexture(CharMaterialMapping* m, ResContext* context)
{
    // Slot 0 never loads a texture, nor does a mapping left at -1.
    if (!m || !m->textureFile || !m->textureFile[0] || m->material < 1 || !gResourceLoader)
        return;
    char suffix[32] = "";
    RyFileGetPlatformExt(suffix, sizeof suffix, 4, -1);
    // Folder "chars/tex/" and name "hands/gloves" give "chars\tex\hands\gloves" followed by the
    // platform suffix.
    std::string path = gTextureFolder + m->textureFile + suffix;
    std::replace(path.begin(), path.end(), '/', '\\');
    const TextureResourceInfo info(path.c_str());
    ResourceLoader_Request(&m->texture, gResourceLoader, &info, context, 1);
}

void CharMaterialMapping_Unload(CharMaterialMapping* m, int32_t keep)
{
    if (!m)
        return;
    ReleaseReplacements(m);
    // With keep, the second reference is taken before the first is let go below, so the count does
    // not reach zero in between.
    if (!keep)
        m->keptTexture.Release();
    else if (!m->keptTexture.resource)
        m->keptTexture.Assign(&m->texture);
    m->texture.Release();
}

void CharMaterialMapping_ReleaseTexture(CharMaterialMapping* m)
{
    if (m)
        m->texture.Release();
}
