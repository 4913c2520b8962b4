#include "gameapi/gui/GUIText.h"

#include "platform/foundation/system/Pending.h"
#include "ry2api/rycore/rystringbank.h"

#include <cstring>

namespace GameGUI {

GUIText::GUIText(const char* name) : GUIDrawObject("text")
{
    if (name)
        GUIString_Assign(&this->name, name, uint32_t(strlen(name)));
}

GUIText::GUIText(const GUIText& other) : GUIDrawObject(CopyShell{}, "text")
{
    CopyFrom(other);
}

void GUIText::CopyFrom(const ISerialise& source)
{
    GUIDrawObject::CopyFrom(source);
    GUIText_SetKey(this, static_cast<const GUIText&>(source).key.c_str());
}

} // namespace GameGUI

void GUIText_SetKey(GUIText* object, const char* key)
{
    if (!object)
        return;
    object->key = key ? key : "";
    object->entry = RyStringBankFind(object->key.c_str(), nullptr);
}

void GUIText_LoadButtonFont(GameGUI::GUIFont*)
{
    PENDING("GUIText_LoadButtonFont");
}
