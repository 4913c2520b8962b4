/*
 * Writes the members of an existing class object to an edit stream, or creates an object through
 * its class helper and reads its members from one. Both paths wrap the caller's stream in a fresh
 * context and leave the member work to ObjectData_Serialise.
 */
#include "gameapi/editor/ClassObjectStream.h"

#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EdStream.h"

bool ClassObjectStream_WriteMembers(EdClassRegistry* registry, EdClassRecord* record, void* object, EdStream* stream)
{
    if (!stream)
        return false;
    EdSerialiseContext context;
    context.stream = stream;
    return ObjectData_Serialise(registry, record, object, &context);
}

void* ClassObjectStream_CreateAndRead(EdClassRegistry* registry, EdClassRecord* record, EdStream* stream)
{
    if (!registry || !record || !record->helper || !stream)
        return nullptr;
    void* object = EdClass_CreateObject(registry, record->helper, nullptr, 0, 0, 6, 0, nullptr);
    if (!object)
        return nullptr;
    EdSerialiseContext context;
    context.stream = stream;
    context.flags = 6;
    ObjectData_Serialise(registry, record, object, &context);
    // The helper is told last, so that it sees the object after its members were streamed.
    record->helper->AfterStream(object, stream);
    return object;
}
