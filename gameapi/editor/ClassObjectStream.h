#pragma once

// The class-object code's side of the edit streams: the members of an
// embedded class object and the stream's saved-class table.

#include "gameapi/editor/EdClassRegistry.h"

// The work behind ClassObject_SerialiseMembers and ClassObject_CreateAndRead:
// a test program standing in for those calls still reaches it.
bool ClassObjectStream_WriteMembers(EdClassRegistry* registry, EdClassRecord* record, void* object, EdStream* stream);
void* ClassObjectStream_CreateAndRead(EdClassRegistry* registry, EdClassRecord* record, EdStream* stream);
