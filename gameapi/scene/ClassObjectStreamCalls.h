#pragma once

// The edit streams' calls into the class-object code.

#include "gameapi/editor/EdClassRegistry.h"

// Writes the members of an object of the class.
bool ClassObject_SerialiseMembers(EdClassRegistry* registry, EdClassRecord* record, void* object, EdStream* stream);
// Creates an object of the class through its helper and reads its members; null on failure.
void* ClassObject_CreateAndRead(EdClassRegistry* registry, EdClassRecord* record, EdStream* stream);
// A class name as the stream stored it, mapped through the stream's class table.
const char* ClassObject_MapStreamClassName(EdStream* stream, const char* name);
