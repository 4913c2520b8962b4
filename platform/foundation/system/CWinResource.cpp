/*
 * Lists the resources of a 32-bit PE image and finds their bytes. Open maps the file and passes
 * the mapping to ReadResources, where a Walker reads the headers, then descends the type, name and
 * language levels of the directory and appends one entry per leaf. FindResource searches that
 * list, and GetResourceData turns an entry into a pointer into the image. The list and those
 * pointers depend on the image, so Close drops the list, the base and the mapping together.
 */
#include "platform/foundation/system/CWinResource.h"

#include <cstring>
#include <string>

// ---- CWinResourceID ----

CWinResourceID::CWinResourceID() = default;

// The pointer may be a small number in disguise, so it goes to Set as a plain value and is not
// read here.
CWinResourceID::CWinResourceID(const char16_t* id)
{
    Set(reinterpret_cast<uintptr_t>(id), true);
}

CWinResourceID::CWinResourceID(const char* id)
{
    Set(reinterpret_cast<uintptr_t>(id), false);
}

CWinResourceID::CWinResourceID(const CWinResourceID& other) : name_(other.name_), number_(other.number_) {}

CWinResourceID& CWinResourceID::operator=(const CWinResourceID& other)
{
    name_ = other.name_;
    number_ = other.number_;
    return *this;
}

CWinResourceID::~CWinResourceID() = default;

void CWinResourceID::Set(uintptr_t value, bool wide)
{
    // Values below 0x10000 are numbers and are never dereferenced: a pointer value of 16 becomes
    // number 16.
    if (value < 0x10000) {
        SetNumber(uint32_t(value));
        return;
    }
    if (wide)
        name_ = CString(reinterpret_cast<const UniChar*>(value), -1);
    else
        name_ = CString(reinterpret_cast<const char*>(value), -1, GetDefaultStringEncoding());
    number_ = 0;
}

void CWinResourceID::SetNumber(uint32_t number)
{
    // An empty name is what marks the identifier as a number, so the old name has to go.
    name_ = CString();
    number_ = number;
}

// An empty string leaves the identifier as number 0, since IsNumber looks only at the name.
void CWinResourceID::SetName(const CString& name)
{
    name_ = name;
    number_ = 0;
}

bool CWinResourceID::operator==(const CWinResourceID& other) const
{
    // The kinds are compared first, so the name "5" does not equal the number 5.
    if (IsNumber() != other.IsNumber())
        return false;
    if (IsNumber())
        return number_ == other.number_;
    return name_.EqualsNoCase(other.name_);
}

CString CWinResourceID::ToString() const
{
    if (IsName())
        return name_;
    CString text;
    text.Format("%d", int(number_));
    return text;
}

const void* CWinResourceID::GetWin32Pointer(bool wide) const
{
    if (IsNumber())
        return reinterpret_cast<const void*>(uintptr_t(number_ & 0xFFFF));
    if (wide)
        return name_.GetUnicode();
    return name_.GetCString(GetDefaultStringEncoding());
}

// ---- CWinResourceInfo ----

CWinResourceInfo::CWinResourceInfo() = default;
CWinResourceInfo::CWinResourceInfo(const CWinResourceInfo& other) = default;
CWinResourceInfo& CWinResourceInfo::operator=(const CWinResourceInfo& other) = default;
CWinResourceInfo::~CWinResourceInfo() = default;

// ---- CWinResourceFile ----

namespace {

// An image that declares more sections than this is refused.
constexpr int kMaxSections = 96;
// The levels are type, name and language, in that order.
constexpr int kMaxDepth = 3;
// Bounds the walk of a hostile directory whose entries are many or shared.
constexpr uint64_t kMaxResources = 1u << 20;

// Where a section lies in memory and in the file; ToOffset uses it to translate between the two.
struct Section {
    uint32_t virtualAddress;
    uint32_t size;
    uint32_t rawPointer;
    uint32_t rawSize;
};

// Reads a PE image held in memory. ReadHeaders must succeed before ReadDirectory, which needs the
// section list and the directory's RVA from it. U16 and U32 do not check bounds, so every read has
// to be covered by an earlier Has.
class Walker {
public:
    Walker(const uint8_t* image, uint64_t size, std::vector<CWinResourceInfo>& out)
        : b_(image), size_(size), out_(out)
    {
    }

    // Subtracts instead of adding, so that a huge length cannot wrap: at 10 with length 2^64 - 1
    // the sum would be 9 and pass.
    bool Has(uint64_t at, uint64_t length) const { return at <= size_ && length <= size_ - at; }
    // Built byte by byte as little-endian, whatever the host's byte order or the alignment: 4D 5A
    // gives 0x5A4D.
    uint16_t U16(uint64_t at) const { return uint16_t(b_[at] | (b_[at + 1] << 8)); }
    uint32_t U32(uint64_t at) const
    {
        return uint32_t(b_[at]) | (uint32_t(b_[at + 1]) << 8) | (uint32_t(b_[at + 2]) << 16) |
               (uint32_t(b_[at + 3]) << 24);
    }

    OSErr ReadHeaders()
    {
        // The DOS header is 64 bytes and starts with "MZ"; its last four bytes hold the offset of
        // the "PE" signature.
        if (!Has(0, 64) || U16(0) != 0x5A4D)
            return CWinResourceFile::kNotResourceFile;
        const uint64_t pe = U32(60);
        // 24 bytes cover the signature and the COFF header, which makes the reads at pe + 6 and pe
        // + 20 valid.
        if (!Has(pe, 24) || U32(pe) != 0x4550)
            return CWinResourceFile::kNotResourceFile;
        const uint32_t sectionCount = U16(pe + 6);
        const uint32_t optionalSize = U16(pe + 20);
        if (!Has(pe + 24, 2))
            return CWinResourceFile::kNotResourceFile;
        const uint16_t magic = U16(pe + 24);
        // PE32+ lays out its optional header differently, so the offsets below would not fit; it
        // gets an error of its own.
        if (magic == 0x20B)
            return CWinResourceFile::kImage64Bit;
        // The resource directory is data directory 2 of the PE32 optional header.
        if (magic != 0x10B || optionalSize < 112 + 8 || !Has(pe + 136, 4))
            return CWinResourceFile::kNotResourceFile;
        // The number of data directories the header declares; with fewer than 3 there is no entry
        // 2 to read.
        const uint32_t numberOfRvas = Has(pe + 24 + 92, 4) ? U32(pe + 24 + 92) : 0;
        if (numberOfRvas < 3)
            return CWinResourceFile::kNotResourceFile;
        // 136 is 24 bytes of signature and COFF header, 96 of PE32 fields, and two 8-byte
        // directory entries before this one.
        resourceRva_ = U32(pe + 136);
        if (sectionCount > kMaxSections)
            return CWinResourceFile::kNotResourceFile;
        // The section table follows the optional header, whose size is the one the file declares.
        const uint64_t table = pe + 24 + optionalSize;
        if (!Has(table, uint64_t(sectionCount) * 40))
            return CWinResourceFile::kNotResourceFile;
        for (uint32_t i = 0; i < sectionCount; ++i) {
            const uint64_t s = table + uint64_t(i) * 40;
            sections_.push_back({U32(s + 12), U32(s + 8), U32(s + 20), U32(s + 16)});
        }
        return noErr;
    }

    // File offset of an RVA, through the first section that holds it.
    bool ToOffset(uint32_t rva, uint64_t& offset) const
    {
        for (const Section& s : sections_) {
            // A virtual size of 0 falls back to the size of the raw data.
            const uint64_t size = s.size ? s.size : s.rawSize;
            // The end is summed in 64 bits, so a section near the top of the address space does
            // not wrap.
            if (rva >= s.virtualAddress && uint64_t(rva) < uint64_t(s.virtualAddress) + size) {
                // RVA 0x3010 in a section at 0x3000 with raw data at 0x800 gives 0x810. The result
                // may lie past the end of the file, so callers check it with Has.
                offset = uint64_t(rva) - s.virtualAddress + s.rawPointer;
                return true;
            }
        }
        return false;
    }

    OSErr ReadDirectory()
    {
        // An RVA of 0 means the image has no resources; that is reported as an error, not as an
        // empty list.
        if (resourceRva_ == 0 || !ToOffset(resourceRva_, root_))
            return CWinResourceFile::kNotResourceFile;
        // One set of slots serves the whole walk: each level overwrites its own, so at a language
        // leaf they hold the full path.
        CWinResourceID ids[3];
        return WalkDirectory(root_, 1, ids);
    }

private:
    OSErr WalkDirectory(uint64_t directory, int level, CWinResourceID* ids)
    {
        if (!Has(directory, 16))
            return CWinResourceFile::kNotResourceFile;
        // Named and numbered entries are counted separately but stored in one run of 8-byte
        // records after the 16-byte header.
        const uint64_t count = uint64_t(U16(directory + 12)) + U16(directory + 14);
        if (!Has(directory + 16, count * 8))
            return CWinResourceFile::kNotResourceFile;
        for (uint64_t i = 0; i < count; ++i) {
            // The first malformed entry ends the whole walk.
            const OSErr err = WalkEntry(directory + 16 + i * 8, level, ids);
            if (err != noErr)
                return err;
        }
        return noErr;
    }

    // Handles one 8-byte entry: its first half identifies it, its second leads to a subdirectory
    // or to a data entry. The caller has already checked that the 8 bytes are there.
    OSErr WalkEntry(uint64_t entry, int level, CWinResourceID* ids)
    {
        const uint32_t nameField = U32(entry);
        const uint32_t dataField = U32(entry + 4);
        if (level <= 3) {
            CWinResourceID& slot = ids[level - 1];
            // The high bit marks a name; the other 31 bits are its offset from the root directory,
            // where a 16-bit length precedes the UTF-16 units.
            if (nameField & 0x80000000u) {
                const uint64_t at = root_ + (nameField & 0x7FFFFFFFu);
                if (!Has(at, 2))
                    return CWinResourceFile::kNotResourceFile;
                const uint64_t units = U16(at);
                if (!Has(at + 2, units * 2))
                    return CWinResourceFile::kNotResourceFile;
                std::u16string name;
                for (uint64_t u = 0; u < units; ++u)
                    name.push_back(char16_t(U16(at + 2 + u * 2)));
                if (name.empty())
                    slot.SetNumber(0);
                else
                    slot.SetName(CString(reinterpret_cast<const UniChar*>(name.data()), int(name.size())));
            } else {
                slot.SetNumber(nameField);
            }
        }
        // Here the high bit marks a subdirectory, whose offset also counts from the root and not
        // from the current directory.
        if (dataField & 0x80000000u) {
            // Nothing lies below the language level; a deeper tree (or one that
            // loops back on itself) is not followed.
            if (level >= kMaxDepth)
                return noErr;
            return WalkDirectory(root_ + (dataField & 0x7FFFFFFFu), level + 1, ids);
        }
        const uint64_t dataEntry = root_ + dataField;
        if (!Has(dataEntry, 8))
            return CWinResourceFile::kNotResourceFile;
        // Checked before adding, so the list stops at kMaxResources entries and a further one
        // makes the file fail.
        if (out_.size() >= kMaxResources)
            return CWinResourceFile::kNotResourceFile;
        // Unlike the offsets above, this is an RVA, so it has to go through the section list.
        const uint32_t rva = U32(dataEntry);
        const uint32_t length = U32(dataEntry + 4);
        CWinResourceInfo info;
        info.SetType(ids[0]);
        info.SetName(ids[1]);
        info.SetLanguage(ids[2]);
        uint64_t offset = 0;
        // Data that lies in no section, or runs past the file, has no bytes to give.
        if (ToOffset(rva, offset) && offset <= UINT32_MAX && Has(offset, length)) {
            // The cast loses nothing, as the condition keeps the offset within 32 bits.
            info.SetOffset(uint32_t(offset));
            info.SetSize(length);
        } else {
            info.SetSize(length);
            // The entry is still listed with its identifiers and size, but GetResourceData returns
            // null for it.
            info.SetHasData(false);
        }
        out_.push_back(info);
        return noErr;
    }

    const uint8_t* b_;
    uint64_t size_;
    // The caller's list; a failed walk leaves it partly filled, and ReadResources then clears it.
    std::vector<CWinResourceInfo>& out_;
    std::vector<Section> sections_;
    uint32_t resourceRva_ = 0;
    // File offset of the top directory, the base for names, subdirectories and data entries.
    uint64_t root_ = 0;
};

} // namespace

CWinResourceFile::CWinResourceFile() : map_(true) {}

CWinResourceFile::~CWinResourceFile()
{
    Close();
}

OSErr CWinResourceFile::Open(const CFile& file)
{
    Close();
    OSErr err = map_.Open(file, 2);
    if (err != noErr)
        return err;
    CFile sized(file);
    // The mapped pointer carries no length, so the size is fetched separately; it is the limit for
    // every bounds check.
    const SInt64 forkSize = sized.GetForkSize(1);
    // Tested while still signed, because a negative value would become a huge limit once cast to
    // uint64_t.
    if (forkSize <= 0) {
        Close();
        return kNotResourceFile;
    }
    const void* mapped = map_.Map(0, 0, 0, 2);
    if (!mapped) {
        Close();
        return memFullErr;
    }
    err = ReadResources(static_cast<const uint8_t*>(mapped), uint64_t(forkSize));
    if (err != noErr) {
        Close();
        return err;
    }
    base_ = static_cast<const uint8_t*>(mapped);
    return noErr;
}

// The image is not copied: base_ keeps pointing into it, so a caller that passes its own memory
// must keep it alive while resource data is in use.
OSErr CWinResourceFile::ReadResources(const uint8_t* image, uint64_t size)
{
    resources_.clear();
    Walker walker(image, size, resources_);
    OSErr err = walker.ReadHeaders();
    if (err == noErr)
        err = walker.ReadDirectory();
    if (err != noErr) {
        // Drops entries gathered before the error, so a refused image leaves no partial list.
        resources_.clear();
        return err;
    }
    base_ = image;
    size_ = size;
    return noErr;
}

// Leaves out untouched when nothing matches.
bool CWinResourceFile::FindResource(const CWinResourceID& type, const CWinResourceID& name,
                                    CWinResourceInfo& out) const
{
    for (const CWinResourceInfo& info : resources_)
        if (info.GetType() == type && info.GetName() == name) {
            out = info;
            return true;
        }
    return false;
}

const void* CWinResourceFile::GetResourceData(const CWinResourceInfo& info) const
{
    // The entry comes from the caller and may belong to another file, so its range is checked
    // against this image. The sum is in 64 bits because two 32-bit values can exceed 32.
    if (!base_ || !info.HasData() || uint64_t(info.GetOffset()) + info.GetSize() > size_)
        return nullptr;
    return base_ + info.GetOffset();
}

// Pointers from GetResourceData into the mapping must not be used after this.
void CWinResourceFile::Close()
{
    map_.Close();
    base_ = nullptr;
    size_ = 0;
    resources_.clear();
}

// A name is returned as it is, and a number as its label in the table or else in decimal: 16 gives
// "RT_VERSION", 15 gives "15".
CString CWinResourceFile::GetTypeName(const CWinResourceID& type)
{
    if (type.IsName())
        return type.GetNameString();
    static const char* const kNames[] = {
        nullptr,           "RT_CURSOR",     "RT_BITMAP",       "RT_ICON",         "RT_MENU",
        "RT_DIALOG",       "RT_STRING",     "RT_FONTDIR",      "RT_FONT",         "RT_ACCELERATOR",
        "RT_RCDATA",       "RT_MESSAGETABLE", "RT_GROUP_CURSOR", "RT_GROUP_ICON", nullptr,
        nullptr,           "RT_VERSION",    "RT_DLGINCLUDE",   nullptr,           "RT_PLUGPLAY",
        "RT_VXD",          "RT_ANICURSOR",  "RT_ANIICON",      "RT_HTML",
    };
    const uint32_t n = type.GetNumber();
    // The range test comes first, since numbers read from a file can lie far beyond the table.
    if (n < sizeof kNames / sizeof kNames[0] && kNames[n])
        return CString(kNames[n]);
    return type.ToString();
}
