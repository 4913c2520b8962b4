#pragma once

// Building small GUI trees by hand in tests: names, and named children.

#include "gameapi/gui/GUIDrawObject.h"
#include "gameapi/gui/GUIString.h"

#include <cstring>

inline void GUITest_SetName(ISerialise* object, const char* text)
{
    GUIString_Assign(&object->name, text, uint32_t(strlen(text)));
}

template <class T>
T* GUITest_Add(GUIDrawObject* parent, T* child, const char* name)
{
    GUITest_SetName(child, name);
    parent->children.Adopt(child);
    return child;
}
