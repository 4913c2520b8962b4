/*
 * Builds the data-files section of the report by walking a folder tree and printing a checksum
 * beside each file name. AddDataFiles picks the root, DescribeDataFiles frames the text, and
 * ListFolderWithChecksums calls itself for subfolders and ChecksumDataFork for the rest. Each fork
 * is read whole into one global buffer that grows on demand and stays until ReleaseChecksumBuffer,
 * so sums must be taken one at a time.
 */
#include "platform/shell/CReportGenerator.h"

#include "host/fs/Catalog.h"
#include "platform/shell/CMacGame.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <new>

namespace {

constexpr UInt64 kChecksumBufferSize = 1048576;
constexpr OSStatus kFileNotUsable = -43;

// The read buffer every checksum of a report shares.
UInt8* g_checksumBuffer = nullptr;
UInt64 g_checksumBufferSize = 0;

CString FourSpaces(SInt32 times)
{
    CString text;
    for (SInt32 i = 0; i < times; ++i)
        text += CString("    ");
    return text;
}

} // namespace

void AllocateChecksumBuffer()
{
    // Releasing first keeps a repeated call from leaking, and brings a grown buffer back to the
    // starting size.
    ReleaseChecksumBuffer();
    g_checksumBuffer = new (std::nothrow) UInt8[kChecksumBufferSize];
    // The size must follow the pointer: 0 after a failed allocation makes ChecksumDataFork try to
    // allocate for itself.
    g_checksumBufferSize = g_checksumBuffer ? kChecksumBufferSize : 0;
}

void ReleaseChecksumBuffer()
{
    delete[] g_checksumBuffer;
    g_checksumBuffer = nullptr;
    g_checksumBufferSize = 0;
}

UInt64 GetChecksumBufferSize()
{
    return g_checksumBufferSize;
}

// For "abc" the low half is 97+98+99 = 294 (0x126) and the high half is 97+195+294 = 586 (0x24A),
// giving 0x024A0126. Zero bytes of input give 0.
UInt32 ComputeReportChecksum(const void* bytes, UInt64 length)
{
    // zlib's sums seeded with 0 start a at 0, not at Adler-32's 1.
    uLong sum = 0;
    const Bytef* p = static_cast<const Bytef*>(bytes);
    while (length > 0) {
        // adler32 takes a 32-bit count, so longer input goes in pieces of at most 1 GiB. Carrying
        // the sum over gives the same result as a single pass.
        const uInt piece = uInt(std::min<UInt64>(length, 1u << 30));
        sum = adler32(sum, p, piece);
        p += piece;
        length -= piece;
    }
    return UInt32(sum);
}

OSStatus ChecksumDataFork(CFile& file, UInt32& checksum)
{
    // Cleared before the first return, so failures leave 0. An empty fork also gives 0 but with
    // status 0, so only the status tells them apart.
    checksum = 0;
    FSRef ref;
    OSErr err = file.GetFSRef(ref);
    if (err != 0)
        return err;
    // Only plain files are read: a pipe or device would block or never end,
    // and a link to a folder is not followed.
    struct stat info;
    // stat looks through links, so a link to a folder or to nothing is refused here while a link
    // to a plain file passes.
    if (stat(ref.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return kFileNotUsable;

    // A link to a file is read through its target.
    struct stat linkInfo;
    if (lstat(ref.path.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
        FSRef target;
        bool wasAlias = false;
        if (host::fs::ResolveAlias(ref, target, wasAlias) != 0)
            return kFileNotUsable;
        ref = target;
    }

    SInt16 refNum = -1;
    err = host::fs::OpenFork(ref, host::fs::kDataForkName, host::fs::fsRdPerm, refNum);
    if (err != 0)
        return err;
    SInt64 length = 0;
    OSStatus status = host::fs::GetForkSize(refNum, length);
    if (status == 0 && length > 0) {
        if (UInt64(length) > g_checksumBufferSize) {
            // The new block is obtained before the old one is freed, so a failed allocation keeps
            // the smaller buffer usable.
            UInt8* grown = new (std::nothrow) UInt8[size_t(length)];
            if (grown) {
                delete[] g_checksumBuffer;
                g_checksumBuffer = grown;
                g_checksumBufferSize = UInt64(length);
            }
        }
        // A buffer that could not grow leaves the checksum at 0 rather than
        // reading past its end.
        if (g_checksumBuffer && UInt64(length) <= g_checksumBufferSize) {
            UInt64 actual = 0;
            status = host::fs::ReadFork(refNum, host::fs::fsFromStart, 0, UInt64(length), g_checksumBuffer, &actual);
            if (status == 0)
                checksum = ComputeReportChecksum(g_checksumBuffer, actual);
        }
    }
    host::fs::CloseFork(refNum);
    return status;
}

UInt32 GetFileChecksum(CFile& file)
{
    UInt32 checksum = 0;
    if (ChecksumDataFork(file, checksum) != 0)
        return 0;
    return checksum;
}

CString ListFolderWithChecksums(const CFile& folder, SInt32 depth, UInt32 prefixLength)
{
    const CString path = folder.GetPath(kCFURLHFSPathStyle);
    // A prefix of 0 marks the outermost call. Its path length is handed down, so subfolders print
    // relative to the root.
    if (prefixLength == 0)
        prefixLength = path.GetLength();

    CString text;
    if (depth >= 1 && path.GetLength() >= prefixLength)
        text += CString(path, prefixLength);
    text += CString("\n");

    FSRef ref;
    std::vector<host::fs::DirEntry> entries;
    if (folder.GetFSRef(ref) == 0)
        host::fs::ListFolder(ref, entries);
    for (const host::fs::DirEntry& entry : entries) {
        text += FourSpaces(depth);
        CFile item(entry.ref);
        // Aliases take the file branch, so a link back to a parent cannot make the recursion
        // endless.
        if (entry.isFolder && !entry.isAlias) {
            text += ListFolderWithChecksums(item, depth + 1, prefixLength);
        } else {
            UInt32 checksum = 0;
            const OSStatus status = ChecksumDataFork(item, checksum);
            text += status == 0 ? FormatChecksumText(checksum) : CString("--------");
            text += CString("    ") + StringFromUTF8(entry.name) + CString("\n");
        }
        PumpReportEvents();
    }

    // The closing mark lines up with the folder's own heading, which the caller indented by depth
    // - 1.
    if (depth >= 2)
        text += FourSpaces(depth - 1);
    if (depth >= 1)
        text += CString("----");
    text += CString("\n");
    return text;
}

CFile GetDataFilesRoot(SInt32 diab)
{
    CFile root = CFile::GetApplicationBundle();
    if (diab == 0)
        root = root.GetParent();
    return root;
}

CString DescribeDataFiles(const CString& productName, const CFile& root)
{
    CString text = productName + CString(" Data Files:\n");
    text += root.GetPath(kCFURLHFSPathStyle) + CString("\n");
    text += ReportDividerLine();
    text += ListFolderWithChecksums(root, 0, 0) + CString("\n");
    text += ReportSectionEndLine();
    return text;
}

void CReportGenerator::AddDataFiles()
{
    CMacGame* game = CMacGame::GetInstance();
    // Without a game instance the value is 1, which selects the bundle itself rather than its
    // parent.
    const SInt32 diab = game ? game->GetIntProperty(FourCharCodeOf("diab")) : 1;
    fText += DescribeDataFiles(fProductName, GetDataFilesRoot(diab));
}
