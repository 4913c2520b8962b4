/*
 * Hands flavors to the system clipboard and reads text back. GetText tries Unicode text first and
 * plain text second, each through ReadFlavor, which copies the bytes into a CData.
 */
#include "platform/foundation/services/CClipboard.h"

#include "host/system/Clipboard.h"
#include "platform/foundation/strings/CData.h"

#include <cstring>
#include <vector>

namespace {

// Reads a flavor into a buffer grown to its size; false when it has no bytes.
bool ReadFlavor(OSType flavor, CData& buffer)
{
    std::vector<uint8_t> bytes;
    if (!host::system::GetClipboardFlavor(flavor, bytes) || bytes.empty())
        return false;
    if (!buffer.SetSize(UInt32(bytes.size())))
        return false;
    std::memcpy(buffer.GetPtr(), bytes.data(), bytes.size());
    return true;
}

} // namespace

CClipboard::CClipboard() : scrap_(0) {}

void CClipboard::Clear()
{
    host::system::ClearClipboard();
}

OSStatus CClipboard::PutFlavor(OSType flavor, UInt32 size, const void* bytes)
{
    // A null pointer is accepted for an empty flavor; one that claims to have bytes is refused
    // before the clipboard is touched.
    if (!bytes && size != 0)
        return -50;
    host::system::PutClipboardFlavor(flavor, bytes, size);
    return 0;
}

CString CClipboard::GetText() const
{
    CData buffer;
    // A UniChar takes two bytes, so 12 bytes give 6 characters. A single byte cannot form one, and
    // the plain text is tried instead.
    if (ReadFlavor(host::system::kFlavorUnicodeText, buffer) && buffer.GetSize() >= 2)
        return CString(static_cast<const UniChar*>(buffer.GetPtr()), int(buffer.GetSize() / 2));
    if (ReadFlavor(host::system::kFlavorText, buffer))
        return CString(static_cast<const char*>(buffer.GetPtr()), int(buffer.GetSize()), GetDefaultStringEncoding());
    return CString();
}
