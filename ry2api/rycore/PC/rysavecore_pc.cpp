/*
 * Stores saved games as item files, one folder per slot below the user's profile folder, and
 * reads, checks, deletes and scans them. Each item is a fixed header, optional extra data and then
 * the save data, and the command operations act on the selected slot. Paths are built in the
 * game's form and turned into POSIX paths just before each file call. Writes go from the staging
 * buffer to disk and reads go back into it. The outcome is kept in the present and damaged slot
 * masks, and failures are raised as error bits with an event.
 */
#include "ry2api/rycore/PC/rysavecore_pc.h"

#include "host/fs/ReplaceFile.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryinithardware.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/rysettings.h"

#include "Pellum/GamePath.h"
#include "host/fs/Volumes.h"
#include "Pellum/Win32Time.h"
#include "platform/foundation/strings/CString.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The bits are added to those already pending and stored before the event goes out, so a listener
// finds them set.
void SendError(uint32_t bits)
{
    RySave.error.fetch_or(bits, std::memory_order_acq_rel);
    RyApiEventSend(RY_EVENT_SAVE_ERROR, &RyApiEventListeners.shared);
}

// Callers shift by selectedSlot and build paths from it, so this check has to come first.
bool SlotSelected(const RySaveCore* core)
{
    return core->selectedSlot >= 0 && core->selectedSlot < RY_SAVE_SLOTS;
}

bool Posix(const std::string& gamePath, std::string& out)
{
    return RySavePosixPath(gamePath, out);
}

bool MakeFolders(const std::string& gamePath)
{
    std::string posix;
    if (!Posix(gamePath, posix))
        return false;
    std::error_code error;
    std::filesystem::create_directories(posix, error);
    // The folder's presence decides, not the result of creating it, so a folder that already
    // exists counts as success.
    return std::filesystem::is_directory(posix, error);
}

bool StatPath(const std::string& gamePath, struct stat* st)
{
    std::string posix;
    return Posix(gamePath, posix) && ::stat(posix.c_str(), st) == 0;
}

// Reads little-endian whatever the host order: bytes 01 02 00 00 give 513. Put32 is the inverse.
uint32_t Load32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// UTF-8 into a zero-filled field of UTF-16 units (a byte that does not
// start a well-formed sequence is taken as Latin-1); the last unit stays zero.
void PutText16(uint8_t* field, const char* text)
{
    std::memset(field, 0, RySaveSystem::RY_SAVE_TEXT_UNITS * 2);
    std::u16string units;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p) {
        char32_t c = *p;
        // The number of continuation bytes that the lead byte asks for, with 0 for ASCII and for
        // bytes that cannot start a sequence.
        int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
        if (c >= 0x80 && extra) {
            // Keeps the payload bits of the lead byte. For C3 A9 that is 3, and the loop makes it
            // 3 * 64 + 0x29 = 0xE9.
            char32_t v = c & (0x3Fu >> extra);
            int i = 1;
            // The text's terminator is not a continuation byte, so a sequence cut off at the end
            // stops here and is not read past.
            for (; i <= extra && (p[i] & 0xC0) == 0x80; ++i)
                v = v << 6 | (p[i] & 0x3Fu);
            // On any failure c keeps the lead byte and p moves on by one, so the following bytes
            // are examined afresh.
            if (i > extra && v <= 0x10FFFF && !(v >= 0xD800 && v < 0xE000)) {
                c = v;
                p += extra;
            }
        }
        ++p;
        // Characters beyond 16 bits become a surrogate pair: U+1F600 gives D83D and DE00.
        if (c >= 0x10000) {
            units += char16_t(0xD800 + ((c - 0x10000) >> 10));
            units += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units += char16_t(c);
        }
    }
    const size_t n = std::min<size_t>(units.size(), RySaveSystem::RY_SAVE_TEXT_UNITS - 1);
    for (size_t i = 0; i < n; ++i) {
        // Low byte first, in line with the other header fields.
        field[2 * i] = uint8_t(units[i]);
        field[2 * i + 1] = uint8_t(units[i] >> 8);
    }
}

// Base "Save", index 2 and title "X Y" give "Save3.X_YSaveGameData". The set's number is not part
// of the name, so sets need different base names to keep their files apart.
std::string ItemName(const RySaveFileSet& set, int32_t fileIndex)
{
    std::string name = set.baseName ? set.baseName : "";
    name += std::to_string(fileIndex + 1);
    name += '.';
    name += RyUserDataTitle();
    name += "SaveGameData";
    for (char& ch : name)
        if (ch == ' ')
            ch = '_';
    return name;
}

void BuildHeader(std::vector<uint8_t>& header, const std::string& itemName)
{
    header.assign(RySaveSystem::RY_SAVE_HEADER_BYTES, 0);
    std::memcpy(header.data(), "HMGR", 4);
    Put32(header.data() + 4, RySaveSystem::RY_SAVE_HEADER_VERSION);
    Put32(header.data() + 8, RySaveSystem::RY_SAVE_HEADER_BYTES);
    // Must equal the number of extra bytes that WriteItem puts after the header, since readers
    // find the data by it. Without extra data both are zero.
    Put32(header.data() + 20, RySave.extraData ? RySave.extraSize : 0);
    std::memcpy(header.data() + 24, RyBuildId, 16);
    PutText16(header.data() + 40, RyTitlePointer ? RyTitlePointer : "TitleNotSet");
    PutText16(header.data() + 2088, itemName.c_str());
    char date[128] = {};
    char time[128] = {};
    // The buffers are zeroed and one byte is held back, so the text stays terminated even if a
    // call fails.
    GetDateFormatA(0, DATE_SHORTDATE, nullptr, nullptr, date, sizeof date - 1);
    GetTimeFormatA(0, 0, nullptr, nullptr, time, sizeof time - 1);
    PutText16(header.data() + 6184, (std::string(date) + " " + time).c_str());
}

// The file is written under a temporary name, flushed and renamed over the
// old one, so a failed write never loses what was stored.
bool ReplaceFile(const std::string& posix, const std::vector<const std::vector<uint8_t>*>& parts,
                 const uint8_t* tail, size_t tailSize)
{
    // The runs only point at the caller's buffers and are written in this order: header, extra
    // data, save data.
    std::vector<host::fs::ByteRun> runs;
    for (const std::vector<uint8_t>* part : parts)
        runs.push_back({part->data(), part->size()});
    runs.push_back({tail, tailSize});
    return host::fs::ReplaceFile(posix, runs);
}

bool RemoveItem(const std::string& gamePath)
{
    std::string posix;
    if (!Posix(gamePath, posix))
        return false;
    return ::unlink(posix.c_str()) == 0;
}

// Only a regular file counts, so a folder that happens to bear an item's name is never unlinked.
bool ItemExists(const std::string& gamePath)
{
    struct stat st;
    return StatPath(gamePath, &st) && S_ISREG(st.st_mode);
}

// Whole seconds of the slot's first file-set-0 file, -1 when it is missing.
int64_t SlotTime(RySaveCore* core, int32_t slot)
{
    const RySaveFileSet& set = core->fileSets[0];
    struct stat st;
    if (!set.valid || !StatPath(RySaveItemPath(slot, set, 0), &st) || !S_ISREG(st.st_mode))
        return -1;
    return int64_t(st.st_mtim.tv_sec);
}

// Every item file of the slot but the one named (keptSet null: none kept).
void RemoveSlotItems(RySaveCore* core, int32_t slot, const RySaveFileSet* keptSet, int32_t keptIndex)
{
    for (const RySaveFileSet& set : core->fileSets) {
        if (!set.valid)
            continue;
        const uint32_t count = set.fileCount < 32 ? set.fileCount : 32;
        for (uint32_t i = 0; i < count; ++i) {
            // Both the set and the index must match, as each set numbers its files from zero.
            if (keptSet && set.number == keptSet->number && int32_t(i) == keptIndex)
                continue;
            const std::string path = RySaveItemPath(slot, set, int32_t(i));
            if (ItemExists(path))
                RemoveItem(path);
        }
    }
}

} // namespace

// Takes either a path without a colon, resolved whole, or a volume path with further levels.
// "Disk:Users:name:Documents:Game\Slot1" is split after the last colon, and "/Game/Slot1" is added
// to the resolved front part. An empty path fails, which is how callers notice a missing profile
// folder.
bool RySavePosixPath(const std::string& gamePath, std::string& out)
{
    out.clear();
    const size_t volume = gamePath.rfind(':');
    if (volume == std::string::npos)
        return !gamePath.empty() && Pellum::ResolveGamePath(CString(gamePath.c_str()), out) && !out.empty();
    // The user folder comes as a volume path ("Disk:Users:name:Documents:"),
    // the names appended to it with '\' as its further levels, which need
    // not exist yet.
    std::string base;
    if (!Pellum::ResolveGamePath(CString(gamePath.substr(0, volume + 1).c_str()), base) || base.empty())
        return false;
    std::string tail;
    size_t start = volume + 1;
    // Runs one step past the end, so that the last name is added even without a closing separator.
    for (size_t i = start; i <= gamePath.size(); ++i) {
        if (i < gamePath.size() && gamePath[i] != '\\' && gamePath[i] != '/')
            continue;
        const std::string name = gamePath.substr(start, i - start);
        start = i + 1;
        // Doubled or trailing separators produce empty names, which are dropped.
        if (name.empty() || name == ".")
            continue;
        // Refused outright, so the added names cannot climb out of the resolved base folder.
        if (name == "..")
            return false;
        tail += '/';
        tail += name;
    }
    out = tail.empty() ? base : host::fs::MatchPathCase(base + tail);
    return !out.empty();
}

std::string RySaveProfileFolder()
{
    char folder[1024];
    RyUserDataPath(folder);
    if (!folder[0])
        return std::string();
    // Creating the folder is a side effect of asking for it, left out when the settings forbid
    // files. A failure shows up later, when a file there cannot be opened.
    if (!RyEngineSettings.noFile)
        MakeFolders(folder);
    return folder;
}

FILE* RySaveOpenProfileFile(const std::string& gamePath, const char* mode)
{
    std::string posix;
    if (!mode || !Posix(gamePath, posix))
        return nullptr;
    if (FILE* f = std::fopen(posix.c_str(), mode))
        return f;
    // The first open may have failed only because the folder was missing, so it is created and the
    // open tried once more.
    RySaveProfileFolder();
    return std::fopen(posix.c_str(), mode);
}

std::string RySaveSlotFolder(int32_t slot)
{
    const std::string profile = RySaveProfileFolder();
    if (profile.empty())
        return profile;
    // Holds the longest case: 1023 characters of folder, 10 for "SavedGames", 5 for "\Slot", 11
    // for the number and the terminator make 1050.
    char text[1100];
    // Slot 0 is stored as "Slot1". "SavedGames" is appended directly, so the profile path must end
    // in a separator.
    std::snprintf(text, sizeof text, "%s\\Slot%d", (profile + "SavedGames").c_str(), int(slot + 1));
    return text;
}

std::string RySaveItemPath(int32_t slot, const RySaveFileSet& set, int32_t fileIndex)
{
    const std::string folder = RySaveSlotFolder(slot);
    if (folder.empty())
        return folder;
    return folder + "\\" + ItemName(set, fileIndex);
}

// Finds where the save data begins: header size plus the extra size stored at offset 20, so 100
// extra bytes put it 100 past the header. The caller must supply a full header's worth of bytes.
// On failure start is left untouched.
bool RySaveItemDataStart(const uint8_t* header, uint64_t fileSize, uint64_t* start)
{
    // A header of a later version may lay its data out otherwise: the item is not this build's to read.
    if (!header || fileSize < RySaveSystem::RY_SAVE_HEADER_BYTES || std::memcmp(header, "HMGR", 4) != 0 ||
        Load32(header + 4) > RySaveSystem::RY_SAVE_HEADER_VERSION ||
        Load32(header + 8) != RySaveSystem::RY_SAVE_HEADER_BYTES)
        return false;
    // Added in 64 bits, so a huge stored size cannot wrap round and pass the check below.
    const uint64_t data = uint64_t(RySaveSystem::RY_SAVE_HEADER_BYTES) + Load32(header + 20);
    if (data > fileSize)
        return false;
    *start = data;
    return true;
}

bool RySaveItemRead(const uint8_t* image, size_t size, uint32_t dataOffset, uint8_t* out, uint32_t count)
{
    uint64_t start = 0;
    // The sum is taken in 64 bits, so a large offset or count fails here and does not wrap. A
    // count of zero needs no output buffer.
    if (!image || !RySaveItemDataStart(image, size, &start) || start + dataOffset + count > size)
        return false;
    if (count)
        std::memcpy(out, image + start + dataOffset, count);
    return true;
}

// The file counterpart of RySaveItemRead, with offsets counted from the start of the save data. If
// it returns false after a short read, out may be partly overwritten.
bool RySaveReadAt(const std::string& path, uint32_t dataOffset, uint8_t* out, uint32_t size)
{
    std::string posix;
    if (!Posix(path, posix))
        return false;
    FILE* f = std::fopen(posix.c_str(), "rb");
    if (!f)
        return false;
    bool ok = false;
    uint8_t header[RySaveSystem::RY_SAVE_HEADER_BYTES];
    struct stat st;
    uint64_t start = 0;
    if (::fstat(fileno(f), &st) == 0 && std::fread(header, 1, sizeof header, f) == sizeof header &&
        RySaveItemDataStart(header, uint64_t(st.st_size), &start)) {
        start += dataOffset;
        // The range is checked against the real file size first, so a truncated item fails before
        // out is touched.
        if (start + size <= uint64_t(st.st_size) && ::fseeko(f, off_t(start), SEEK_SET) == 0)
            ok = size == 0 || std::fread(out, 1, size, f) == size;
    }
    std::fclose(f);
    return ok;
}

// Besides judging the slot it refreshes the slot's date and value. The date is set before any data
// is read, so a damaged slot shows one too.
bool RySaveValidateSlot(RySaveCore* core, int32_t slot)
{
    if (!core || slot < 0 || slot >= RY_SAVE_SLOTS || !core->fileSets[0].valid)
        return false;
    const std::string path = RySaveItemPath(slot, core->fileSets[0], 0);
    struct stat st;
    if (!StatPath(path, &st) || !S_ISREG(st.st_mode))
        return false;
    struct tm local = {};
    const time_t seconds = st.st_mtim.tv_sec;
    localtime_r(&seconds, &local);
    // Months count from 0 and years from 1900 in tm, so month 0 of year 100 is stored as 1 and
    // 2000.
    core->slotDates[slot] = {uint32_t(local.tm_sec), uint32_t(local.tm_min), uint32_t(local.tm_hour),
                             uint32_t(local.tm_mday), uint32_t(local.tm_mon + 1), uint32_t(local.tm_year + 1900)};
    uint8_t value[4];
    uint8_t check[4];
    // The data begins with a float and a check word computed from it.
    if (!RySaveReadAt(path, 0, value, 4) || !RySaveReadAt(path, 4, check, 4))
        return false;
    float v;
    std::memcpy(&v, value, 4);
    core->slotValues[slot] = v;
    // An item cut short in its data would fail when loaded: the slot is damaged, not offered.
    const uint32_t size = core->fileSets[0].writeSize;
    uint8_t last;
    // Reading just the last byte proves that the file holds all its data. Up to 8 bytes are
    // already covered by the two reads above.
    if (size > 8 && !RySaveReadAt(path, size - 1, &last, 1))
        return false;
    return Load32(check) == RySaveCheckWord(v);
}

namespace RySaveSystem {

RySaveCore_pc::~RySaveCore_pc()
{
    // The thread calls this object's operations: it ends first.
    RySaveCoreStop(this);
}

void RySaveCore_pc::ReadItem(const RySaveCommand& c)
{
    const RySaveFileSet* set = c.fileSet;
    bool ok = false;
    if (SlotSelected(this) && set && staging && c.fileIndex >= 0 &&
        uint64_t(RY_SAVE_PREFIX_BYTES) + set->readSize <= largestWriteSize) {
        const std::string path = RySaveItemPath(selectedSlot, *set, c.fileIndex);
        // Loads the data after the prefix and the four bytes at offset 8, each to the same offset
        // in staging.
        ok = RySaveReadAt(path, RY_SAVE_PREFIX_BYTES, staging + RY_SAVE_PREFIX_BYTES, set->readSize) &&
             RySaveReadAt(path, 8, staging + 8, 4);
    }
    if (ok)
        return;
    if (SlotSelected(this))
        slotDamaged |= 1u << selectedSlot;
    // What the staging buffer held must not pass as the loaded data.
    SendError(RY_SAVE_ERROR_HASH);
}

// Order matters here: folder, new file, removal of the replaced items, then the slot's time and
// validation. Nothing old is deleted until the new file is in place.
void RySaveCore_pc::WriteItem(const RySaveCommand& c)
{
    const RySaveFileSet* set = c.fileSet;
    std::string posix;
    // A replaced slot whose new save failed keeps its old items: it is offered again when they still hold.
    const auto failed = [&] {
        if (SlotSelected(this) && replacedSlot == selectedSlot) {
            replacedSlot = -1;
            if (RySaveValidateSlot(this, selectedSlot))
                slotPresent |= 1u << selectedSlot;
        }
        SendError(RY_SAVE_ERROR_FAILED);
    };
    // The folder is created only after the cheap checks pass. The size check keeps the write from
    // reading beyond the staging buffer.
    if (!SlotSelected(this) || !set || !staging || c.fileIndex < 0 || set->writeSize > largestWriteSize ||
        !MakeFolders(RySaveSlotFolder(selectedSlot)) ||
        !Posix(RySaveItemPath(selectedSlot, *set, c.fileIndex), posix)) {
        failed();
        return;
    }
    std::vector<uint8_t> header;
    BuildHeader(header, ItemName(*set, c.fileIndex));
    std::vector<uint8_t> extra;
    if (RySave.extraData && RySave.extraSize)
        extra.assign(static_cast<const uint8_t*>(RySave.extraData),
                     static_cast<const uint8_t*>(RySave.extraData) + RySave.extraSize);
    if (!ReplaceFile(posix, {&header, &extra}, staging, set->writeSize)) {
        failed();
        return;
    }
    // The new save is whole: what the replaced slot held besides it goes now.
    if (replacedSlot == selectedSlot && set->number == 0 && c.fileIndex == 0) {
        replacedSlot = -1;
        RemoveSlotItems(this, selectedSlot, set, c.fileIndex);
    }
    if (set->number != 0) {
        // The slot's first file-set-0 file carries the slot's time.
        std::string first;
        // Null times mean now. Without this, saving only another set's file would not make the
        // slot the most recent in ScanSlots.
        if (!fileSets[0].valid || !Posix(RySaveItemPath(selectedSlot, fileSets[0], 0), first) ||
            ::utimensat(AT_FDCWD, first.c_str(), nullptr, 0) != 0)
            SendError(RY_SAVE_ERROR_FAILED);
    }
    // Called for the date and value it refreshes; its verdict is not used.
    RySaveValidateSlot(this, selectedSlot);
    slotPresent |= 1u << selectedSlot;
}

void RySaveCore_pc::DeleteItem(const RySaveCommand& c)
{
    if (!SlotSelected(this) || !c.fileSet || c.fileIndex < 0)
        return;
    const std::string path = RySaveItemPath(selectedSlot, *c.fileSet, c.fileIndex);
    if (ItemExists(path))
        RemoveItem(path);
    // The masks have 32 bits, so a higher index has no bit to clear. The bit is cleared even if
    // the file was already gone.
    if (c.fileIndex < 32)
        filePresent[c.fileSet->number & 1] &= ~(1u << c.fileIndex);
}

void RySaveCore_pc::EraseSlot(const RySaveCommand& c)
{
    if (!SlotSelected(this))
        return;
    // A replace waits for the new save: a kill before it is whole loses nothing.
    if (c.word1 == 1) {
        // Only notes the slot. WriteItem removes the old items later, or validates them again if
        // the write fails.
        replacedSlot = selectedSlot;
        return;
    }
    // A plain erase cancels a pending replace, so a later write does not act on it.
    if (replacedSlot == selectedSlot)
        replacedSlot = -1;
    RemoveSlotItems(this, selectedSlot, nullptr, -1);
}

void RySaveCore_pc::ScanSlots(const RySaveCommand&)
{
    slotPresent = slotDamaged = 0;
    int32_t newest = -1;
    int64_t newestTime = 0;
    for (int32_t slot = 0; slot < RY_SAVE_SLOTS; ++slot) {
        struct stat st;
        if (!StatPath(RySaveSlotFolder(slot), &st) || !S_ISDIR(st.st_mode))
            continue;
        // The folder alone makes a slot present. If its first item does not validate, the slot is
        // marked damaged as well and cannot be the most recent.
        slotPresent |= 1u << slot;
        if (!RySaveValidateSlot(this, slot)) {
            slotDamaged |= 1u << slot;
            continue;
        }
        // Whole seconds, as the file-time comparison counts them; the first wins ties.
        const int64_t t = SlotTime(this, slot);
        // Times of 100, 200 and 200 in slots 0 to 2 choose slot 1.
        if (newest < 0 || t > newestTime) {
            newest = slot;
            newestTime = t;
        }
    }
    // If no slot validates, the earlier choice stays.
    if (newest >= 0)
        mostRecentSlot = newest;
}

void RySaveCore_pc::ScanFiles()
{
    for (RySaveFileSet& set : fileSets) {
        const uint32_t n = set.number & 1;
        if (!set.valid)
            continue;
        // Cleared before the slot check, so with no slot selected every valid set reports no
        // files.
        filePresent[n] = 0;
        if (!SlotSelected(this))
            continue;
        // Capped so that the shift below stays within the mask.
        const uint32_t count = set.fileCount < RY_SAVE_MAX_SCANNED_FILES ? set.fileCount : RY_SAVE_MAX_SCANNED_FILES;
        for (uint32_t i = 0; i < count; ++i)
            if (ItemExists(RySaveItemPath(selectedSlot, set, int32_t(i))))
                filePresent[n] |= 1u << i;
    }
}

} // namespace RySaveSystem
