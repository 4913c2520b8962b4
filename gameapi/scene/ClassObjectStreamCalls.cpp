#include "gameapi/scene/ClassObjectStreamCalls.h"

#include "gameapi/editor/ClassObjectStream.h"

bool ClassObject_SerialiseMembers(EdClassRegistry* registry, EdClassRecord* record, void* object, EdStream* stream)
{
    return ClassObjectStream_WriteMembers(registry, record, object, stream);
}

void* ClassObject_CreateAndRead(EdClassRegistry* registry, EdClassRecord* record, EdStream* stream)
{
    return ClassObjectStream_CreateAndRead(registry, record, stream);
}

// Saved class names are kept as the stream wrote them; aliases map them to
// running classes afterwards.
const char* ClassObject_MapStreamClassName(EdStream* stream, const char* name)
{
    (void)stream;
    return name;
}
