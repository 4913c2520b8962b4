// A recording stand-in for the class-object code's stream side: while a test
// records, an object's members are one Int written and read through the
// stream; otherwise the real code does the work.
#include "gameapi/editor/ClassObjectStream.h"

#include "gameapi/editor/EdStream.h"
#include "gameapi/scene/ClassObjectStreamCalls.h"

#include <cstring>
#include <string>
#include <vector>

namespace ed::test {
std::vector<std::string> gClassObjectCalls;
int32_t gClassObjectValue = 0;
bool gClassObjectRecording = false;
} // namespace ed::test

bool ClassObject_SerialiseMembers(EdClassRegistry* registry, EdClassRecord* record, void* object, EdStream* stream)
{
    if (!ed::test::gClassObjectRecording)
        return ClassObjectStream_WriteMembers(registry, record, object, stream);
    ed::test::gClassObjectCalls.push_back(std::string("write ") + record->name);
    int32_t value;
    std::memcpy(&value, object, sizeof value);
    stream->Write(&value, 4, 1);
    return !stream->Failed();
}

void* ClassObject_CreateAndRead(EdClassRegistry* registry, EdClassRecord* record, EdStream* stream)
{
    if (!ed::test::gClassObjectRecording)
        return ClassObjectStream_CreateAndRead(registry, record, stream);
    ed::test::gClassObjectCalls.push_back(std::string("read ") + record->name);
    stream->Read(&ed::test::gClassObjectValue, 4, 1);
    return &ed::test::gClassObjectValue;
}

const char* ClassObject_MapStreamClassName(EdStream*, const char* name)
{
    if (!ed::test::gClassObjectRecording)
        return name;
    ed::test::gClassObjectCalls.push_back(std::string("map ") + name);
    return name;
}
