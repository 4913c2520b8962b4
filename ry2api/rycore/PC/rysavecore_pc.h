#pragma once

// The platform save core: a slot is a folder under the user's profile
// folder, an item one file of an 8,232-byte header, an optional extra block
// and the item's data (prefix and payload).

#include "ry2api/rycore/rysavecore.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace RySaveSystem {

constexpr uint32_t RY_SAVE_HEADER_VERSION = 1;
constexpr uint32_t RY_SAVE_HEADER_BYTES = 8232;
constexpr uint32_t RY_SAVE_TEXT_UNITS = 1024;

class RySaveCore_pc : public RySaveCore {
public:
    ~RySaveCore_pc() override;
    void ReadItem(const RySaveCommand& command) override;
    void WriteItem(const RySaveCommand& command) override;
    void DeleteItem(const RySaveCommand& command) override;
    void EraseSlot(const RySaveCommand& command) override;
    void ScanSlots(const RySaveCommand& command) override;
    void ScanFiles() override;

    // The slot whose items go once its first file-set-0 file is rewritten
    // (a replace request), -1 none.
    int32_t replacedSlot = -1;
};

} // namespace RySaveSystem

using RySaveSystem::RySaveCore_pc;

// The POSIX path of a profile, slot or item path; false when the file layer
// refuses it.
bool RySavePosixPath(const std::string& gamePath, std::string& out);
// The profile folder as a game path ending in '\' ("" when the user folder
// cannot be had); created when missing unless the settings forbid writing.
std::string RySaveProfileFolder();
// Opens a file of the profile (a game path) with an fopen mode; when that
// fails, makes the profile's folder chain and tries once more. Null when
// neither opens it.
FILE* RySaveOpenProfileFile(const std::string& gamePath, const char* mode);
// The slot's folder, "<profile>SavedGames\Slot<n+1>".
std::string RySaveSlotFolder(int32_t slot);
// The item file of a file set's index in a slot.
std::string RySaveItemPath(int32_t slot, const RySaveFileSet& set, int32_t fileIndex);
// Validates a slot from its first file-set-0 file: the slot's date and value
// are stored; true when the value's check word matches.
bool RySaveValidateSlot(RySaveCore* core, int32_t slot);
// Checks an item file's 8,232-byte header against the file's size; the
// offset of its data (behind the extra block) when they agree.
bool RySaveItemDataStart(const uint8_t* header, uint64_t fileSize, uint64_t* start);
// The same read as RySaveReadAt over a whole file image in memory.
bool RySaveItemRead(const uint8_t* image, size_t size, uint32_t dataOffset, uint8_t* out, uint32_t count);
// Reads size bytes at a data offset of an item file (the header checked and
// the extra block skipped); false when the file or its data are short.
bool RySaveReadAt(const std::string& path, uint32_t dataOffset, uint8_t* out, uint32_t size);
