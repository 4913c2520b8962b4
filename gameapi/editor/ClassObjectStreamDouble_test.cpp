// A recording stand-in for the class-object code's stream side: an object's
// members are one Int written and read through the stream.
#include "gameapi/editor/ClassObjectStream.h"

#include "gameapi/editor/EdStream.h"

#include <cstring>
#include <string>
#include <vector>

namespace ed::test {
std::vector<std::string> gClassObjectCalls;
int32_t gClassObjectValue = 0;
} // namespace ed::test

bool ClassObject_SerialiseMembers(EdClassRegistry*, EdClassRecord* record, void* object, EdStream* stream)
{
    ed::test::gClassObjectCalls.push_back(std::string("write ") + record->name);
    int32_t value;
    std::memcpy(&value, object, sizeof value);
    stream->Write(&value, 4, 1);
    return !stream->Failed();
}

void* ClassObject_CreateAndRead(EdClassRegistry*, EdClassRecord* record, EdStream* stream)
{
    ed::test::gClassObjectCalls.push_back(std::string("read ") + record->name);
    stream->Read(&ed::test::gClassObjectValue, 4, 1);
    return &ed::test::gClassObjectValue;
}

const char* ClassObject_MapStreamClassName(EdStream*, const char* name)
{
    ed::test::gClassObjectCalls.push_back(std::string("map ") + name);
    return name;
}
