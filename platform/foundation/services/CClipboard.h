#pragma once

#include "platform/foundation/strings/CString.h"

#include <cstdint>

// Puts data of a given flavor on the system clipboard and reads text back.
class CClipboard {
public:
    CClipboard();

    // Empties the clipboard.
    void Clear();
    // Adds the flavor to what the clipboard holds; 0, or -50 for a null
    // pointer with a size.
    OSStatus PutFlavor(OSType flavor, UInt32 size, const void* bytes);
    // The Unicode flavor 'utxt' when it has bytes, else 'TEXT' in the default
    // encoding, else empty.
    CString GetText() const;

private:
    uint32_t scrap_;  // the clipboard's identity; there is one system clipboard
};
