#include "game/chartypes/CharDefLooks.h"

#include "gameapi/charsys/CharMaterials.h"
#include "gameapi/charsys/CharSysClasses.h"

// A donor's mapping of a slot carries its replacement materials once the
// donor's tables are built.
const CharMaterialMapping* CharDef_MaterialMapping(const CharDefinition* d, int32_t slot)
{
    for (CharMaterialMapping* m = d ? d->materials.first : nullptr; m; m = m->next)
        if (m->material == slot) {
            CharDef_EnsureMaterialTables(const_cast<CharDefinition*>(d));
            return m;
        }
    return nullptr;
}

const CharAttachment* CharDef_AttachmentAt(const CharDefinition* d, int32_t point)
{
    for (CharAttachment* a = d ? d->attachments.first : nullptr; a; a = a->next)
        if (a->index == point)
            return a;
    return nullptr;
}
