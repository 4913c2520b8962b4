#include "gameapi/gui/GUIDrawObject.h"

#include "ry2api/rycore/rystringbank.h"

#include <strings.h>

std::vector<GUIDrawObject*> gGUIPages;

namespace {

// Depth first with a bound, so a tree that contains itself cannot hang the search.
GUIDrawObject* Find(GUIDrawObject* object, const char* name, int depth)
{
    if (!object || depth > 64)
        return nullptr;
    if (strcasecmp(object->name.c_str(), name) == 0)
        return object;
    for (GUIDrawObject* child : object->children)
        if (GUIDrawObject* found = Find(child, name, depth + 1))
            return found;
    return nullptr;
}

} // namespace

GUIDrawObject* GUI_FindDrawObject(const char* name)
{
    if (!name)
        return nullptr;
    for (GUIDrawObject* page : gGUIPages)
        if (GUIDrawObject* found = Find(page, name, 0))
            return found;
    return nullptr;
}

void GUIText_SetKey(GUIText* object, const char* key)
{
    if (!object)
        return;
    object->key = key ? key : "";
    object->entry = RyStringBankFind(object->key.c_str(), nullptr);
}
