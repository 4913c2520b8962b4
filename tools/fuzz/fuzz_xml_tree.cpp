// The XML tree reader: parse, then walk every node's text and attributes.
#include "platform/foundation/settings/CCFXMLTree.h"

#include <cstddef>
#include <cstdint>

namespace {

void Visit(const CCFXMLTree& node, UInt32, void*)
{
    node.GetText(true);
    node.GetAttribute(CString("name"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CCFXMLTree tree;
    if (tree.Parse(data, size) == 0 && tree.IsValid()) tree.ForEachChild(Visit, true, nullptr);
    return 0;
}
