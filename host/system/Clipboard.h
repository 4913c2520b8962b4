#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The system clipboard, by flavor type ('utxt' UTF-16 text, 'TEXT' 8-bit text,
// any other four-character code). When SDL's video is running on a real
// display, text goes through SDL's clipboard as UTF-8; otherwise (headless)
// the flavors live in a store of this process.

namespace host::system {

constexpr uint32_t kFlavorUnicodeText = 0x75747874;  // 'utxt'
constexpr uint32_t kFlavorText = 0x54455854;         // 'TEXT'

void ClearClipboard();
// Adds or replaces one flavor; the others stay.
void PutClipboardFlavor(uint32_t flavor, const void* bytes, size_t size);
// The flavor's bytes; false when the clipboard does not hold it.
bool GetClipboardFlavor(uint32_t flavor, std::vector<uint8_t>& bytes);

} // namespace host::system
