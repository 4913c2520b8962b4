/*
 * Turns a keyword script into a FileList, one line at a time: the first word selects a setting to
 * store or an add function to call. SKIPPATH and ALIGN affect only the INCLUDE lines after them,
 * so the order of lines matters. The add functions check their input first and return 0 with the
 * list untouched when they refuse it. Every string kept is a copy owned by the list, so the
 * parser's word buffers can be reused at once.
 */
#include "game/basics/FileListScript.h"

#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

namespace {

// Null stays null, which keeps "not given" apart from an empty string. The + 1 takes the
// terminator along.
FileListString Copy(const char* text)
{
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    FileListString s(new char[n]);
    std::memcpy(s.get(), text, n);
    return s;
}

// New types go in at the front, so walking from the back meets the oldest first.
bool Listed(const std::list<FileListType>& types, const char* name)
{
    for (auto it = types.rbegin(); it != types.rend(); ++it)
        if (RyStrICmp(it->name.get(), name) == 0)
            return true;
    return false;
}

size_t Length(const FileListString& s) { return s ? std::strlen(s.get()) : 0; }

// The name an entry is stored under: its own, or the file name less its skip path.
const char* StoredName(const FileListEntry& e)
{
    if (e.storeAs)
        return e.storeAs.get();
    const size_t skip = Length(e.skipPath), n = std::strlen(e.fileName.get());
    return e.fileName.get() + (skip < n ? skip : n);
}

// The line's next word, copied whole (the parser's word never passes its buffer).
bool NextWord(RyParser* parser, char (&word)[RY_PAR_BUFFER_BYTES + 1])
{
    // The array is taken by reference, so sizeof gives the whole buffer and not the size of a
    // pointer.
    return RyParReadWord(parser, word, sizeof word);
}

} // namespace

void FileList_InitEntry(FileListEntry* entry, const char* fileName, const char* storeAs, const char* skipPath,
                        uint32_t alignment)
{
    entry->fileName = Copy(fileName);
    entry->storeAs = Copy(storeAs);
    entry->skipPath = Copy(skipPath);
    entry->alignment = alignment;
}

int32_t FileList_AddIgnoredType(FileList* list, const char* type)
{
    if (!type || Listed(list->ignoredTypes, type))
        return 0;
    list->ignoredTypes.push_front(FileListType{Copy(type), 0});
    return 1;
}

int32_t FileList_AddAlignedType(FileList* list, const char* type, uint32_t alignment)
{
    // The alignment is unsigned, so a script's -1 arrives as 4294967295 and fails the upper limit.
    if (!type || alignment > kFileListMaxAlignment || Listed(list->alignedTypes, type))
        return 0;
    list->alignedTypes.push_front(FileListType{Copy(type), alignment});
    return 1;
}

int32_t FileList_AddInclude(FileList* list, const char* fileName, const char* skipPath, uint32_t alignment)
{
    // A name no longer than the prefix it loses would store nothing (and the
    // stored name is read past the prefix).
    if (!fileName || std::strlen(fileName) <= (skipPath ? std::strlen(skipPath) : 0) ||
        alignment > kFileListMaxAlignment)
        return 0;
    // Only the file name is compared, so a file added earlier under another stored name also
    // blocks a plain include.
    for (auto it = list->includes.rbegin(); it != list->includes.rend(); ++it)
        if (RyStrICmp(it->fileName.get(), fileName) == 0)
            return 0;
    FileListEntry entry;
    FileList_InitEntry(&entry, fileName, nullptr, skipPath, alignment);
    // The entry's strings have a single owner, so it has to be moved into the list.
    list->includes.push_front(std::move(entry));
    return 1;
}

int32_t FileList_AddIncludeAs(FileList* list, const char* fileName, const char* storeAs, uint32_t alignment)
{
    if (!fileName || !storeAs || !storeAs[0] || alignment > kFileListMaxAlignment)
        return 0;
    // Both names must match to count as a duplicate: one file may be stored under several names,
    // and two files may share one.
    for (auto it = list->includes.rbegin(); it != list->includes.rend(); ++it)
        if (RyStrICmp(it->fileName.get(), fileName) == 0 && RyStrICmp(StoredName(*it), storeAs) == 0)
            return 0;
    FileListEntry entry;
    FileList_InitEntry(&entry, fileName, storeAs, nullptr, alignment);
    list->includes.push_front(std::move(entry));
    return 1;
}

void FileList_ReadLines(FileList* list, RyParser* parser)
{
    // INCLUDEAS needs two words at once, and the keyword must stay intact while the branches
    // compare it.
    char first[RY_PAR_BUFFER_BYTES + 1], a[RY_PAR_BUFFER_BYTES + 1], b[RY_PAR_BUFFER_BYTES + 1];
    auto is = [&](const char* word) { return RyStrICmp(first, word) == 0; };
    while (RyParNextLine(parser) > 0) {
        // A line without a word is skipped; one with an unknown keyword matches no branch and
        // changes nothing.
        if (!NextWord(parser, first))
            continue;
        if (is("-IM") || is("IGNOREMISSING")) {
            list->ignoreMissing = 1;
        } else if (is("-ID") || is("DUPEOPTION_SKIP")) {
            list->dupeMode = kFileListDupeSkip;
        } else if (is("-R") || is("REVERSEFILEORDER")) {
            list->reverseOrder = 1;
        } else if (is("-D") || is("DUPEOPTION_REFRESH")) {
            list->dupeMode = kFileListDupeRefresh;
        } else if (is("DUPEOPTION_IGNORE")) {
            list->dupeMode = kFileListDupeIgnore;
        } else if (is("DUPEOPTION_REPLACE")) {
            list->dupeMode = kFileListDupeReplace;
        } else if (is("IGNORETYPE")) {
            if (NextWord(parser, a))
                FileList_AddIgnoredType(list, a);
        } else if (is("ALIGNTYPE")) {
            if (NextWord(parser, a))
                FileList_AddAlignedType(list, a, uint32_t(RyParGetInt(parser)));
        } else if (is("SKIPPATH")) {
            // SKIPPATH alone clears the prefix. Entries already added keep their own copy of the
            // old one.
            list->skipPath = NextWord(parser, a) ? Copy(a) : nullptr;
        } else if (is("ALIGN")) {
            const int32_t n = RyParGetInt(parser);
            // ALIGN 16 is stored as 256. The upper limit is tested when an INCLUDE uses the value.
            list->alignment = n < kFileListMinDefaultAlignment ? kFileListMinDefaultAlignment : n;
        } else if (is("INCLUDE")) {
            if (NextWord(parser, a))
                FileList_AddInclude(list, a, list->skipPath.get(), uint32_t(list->alignment));
        } else if (is("INCLUDEAS")) {
            // The words are read in line order: file, stored name, then the entry's own alignment,
            // which is used instead of the ALIGN default.
            if (NextWord(parser, a) && NextWord(parser, b))
                FileList_AddIncludeAs(list, a, b, uint32_t(RyParGetInt(parser)));
        }
    }
}

// The result tells only whether the script opened; refused or unknown lines do not change it.
int32_t FileList_ReadScript(FileList* list, const char* path)
{
    RyParser* parser = list && path ? RyParOpenFile(path) : nullptr;
    if (!parser)
        return 0;
    FileList_ReadLines(list, parser);
    RyParCloseFile(parser);
    return 1;
}
