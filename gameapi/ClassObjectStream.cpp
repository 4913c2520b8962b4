// Owner: N2
#include "gameapi/ClassObjectStream.h"

#include "platform/foundation/system/Pending.h"

bool ClassObject_SerialiseMembers(EdClassRegistry* registry, EdClassRecord* record, void* object, EdStream* stream)
{
    (void)registry;
    (void)record;
    (void)object;
    (void)stream;
    PENDING("ClassObject_SerialiseMembers");
    return false;
}

void* ClassObject_CreateAndRead(EdClassRegistry* registry, EdClassRecord* record, EdStream* stream)
{
    (void)registry;
    (void)record;
    (void)stream;
    PENDING("ClassObject_CreateAndRead");
    return nullptr;
}

// The result is the caller's own pointer: it lives as long as the string passed in, and there is
// nothing extra to free.
const char* ClassObject_MapStreamClassName(EdStream* stream, const char* name)
{
    (void)stream;
    PENDING("ClassObject_MapStreamClassName");
    return name;
}
