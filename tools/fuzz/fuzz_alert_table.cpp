// Alert tables ('Err#') as the alert functions read them from the resource chain.
#include "host/rsrc/ResourceFile.h"
#include "platform/media/ui/ResourceAlert.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Wraps the input as resource 128 of a resource file built in memory, adds that file to the chain
// and asks for entries by index.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    host::rsrc::ResetResourceChain();
    host::rsrc::ResourceWriter writer;
    writer.Add(host::rsrc::MakeType("Err#"), 128, std::vector<uint8_t>(data, data + size));
    int error = 0;
    auto file = host::rsrc::ResourceFile::Parse(writer.Build(), &error);
    if (file == nullptr || host::rsrc::AddResourceFile(std::move(file)) <= 0)
        return 0;
    AlertTableEntry entry{};
    // Starts below zero, and 0x7FFF, the largest SInt16, follows the loop, so short tables are
    // asked for entries they do not hold.
    for (SInt16 index = -1; index <= 8; ++index)
        ReadAlertEntry(128, index, &entry);
    ReadAlertEntry(128, 0x7FFF, &entry);
    host::rsrc::ResetResourceChain();
    return 0;
}
