// The file-list script over arbitrary text: every entry it keeps obeys the
// adders' rules.
#include "game/basics/FileListScript.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// Parses the input into a file list and aborts when the default alignment, an aligned type or an
// included file breaks a rule. The parser is closed before the checks, which use only the list.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    std::vector<uint8_t> text(data, data + size);
    RyParser* p = RyParOpenMem("files.txt", text.data(), static_cast<uint32_t>(text.size()));
    if (!p)
        return 0;
    FileList list;
    FileList_ReadLines(&list, p);
    RyParCloseFile(p);
    if (list.alignment != 0 && list.alignment < kFileListMinDefaultAlignment)
        std::abort();
    for (const FileListType& t : list.alignedTypes)
        if (!t.name || t.alignment > kFileListMaxAlignment)
            std::abort();
    for (const FileListEntry& e : list.includes) {
        if (!e.fileName || e.alignment > kFileListMaxAlignment)
            std::abort();
        // A storeAs name must not be empty. Without one, the file name must be longer than
        // skipPath: a five-character prefix needs at least six characters.
        if (e.storeAs ? !e.storeAs[0] : std::strlen(e.fileName.get()) <= (e.skipPath ? std::strlen(e.skipPath.get()) : 0))
            std::abort();
    }
    return 0;
}
