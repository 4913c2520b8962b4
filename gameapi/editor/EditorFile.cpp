/*
 * Keeps the editor's files in linked lists, one for each file type and one over all files, and
 * takes a file through path parsing, loading and unloading. ParseName splits a path below its
 * type's folder into directory and title, and the status it leaves decides whether a load from
 * disk may start. Load reads the whole file into a buffer and passes it to LoadContent, which for
 * class objects fills one object list per context. Results are reported as text in a single shared
 * buffer, so a message lasts only until the next one is written.
 */
#include "gameapi/editor/EditorFile.h"

#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/editor/EdStream.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/rypath.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>
#include <string>

EditorFileListHead<EditorFileType> gEditorFileTypes;
EditorFileAllList gEditorFiles;

namespace {

char g_report[256];

// Null is copied as an empty string, so callers need not check the source. The copy belongs to the
// caller and goes back through Free.
char* Dup(const char* text)
{
    return RyStrDup(0, text ? text : "", "EditorFile");
}

// Takes the pointer by reference and nulls it, so freeing a field twice is harmless and the field
// can be tested for null afterwards.
void Free(char*& text)
{
    if (text)
        RyMemFree(0, text);
    text = nullptr;
}

char* Format2(const char* a, const char* b)
{
    const std::string s = std::string(a ? a : "") + (b ? b : "");
    return Dup(s.c_str());
}

// The characters after the last '.', or null.
const char* Extension(const char* path)
{
    // The last dot of the whole string counts, so "a.b\c" yields "b\c"; ParseName therefore passes
    // in only the part from the last backslash on. A trailing dot yields an empty string, not
    // null.
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    return dot ? dot + 1 : nullptr;
}

bool StartsWithFolder(const char* path, const char* folder)
{
    // The match has to begin at the first character; the folder's name turning up further inside
    // the path does not count.
    return path && folder && RyStrIStr(path, folder) == path;
}

// The first registered match wins, so of two types sharing an extension only the earlier one is
// found.
EditorFileType* TypeOfExtension(const char* extension)
{
    for (EditorFileType* t = gEditorFileTypes.first; t; t = t->next)
        if (RyStrICmp(t->extension, extension) == 0)
            return t;
    return nullptr;
}

template <typename... Args>
void Line(const char* format, Args... args)
{
    RyStrFormat(g_report, format, args...);
}

} // namespace

const char* EditorFile_LastReport()
{
    return g_report;
}

EditorFileParams::~EditorFileParams()
{
    // The params own their name; an EditorFile built from them makes its own path string and keeps
    // no pointer to this one.
    Free(fileName);
}

namespace {

// A heap string cut to its 128-byte field.
class EditorFileTextRef : public EdStringRef {
public:
    EditorFileTextRef(EdClassRegistry* registry, const char* name, uint32_t offset, uint32_t flags)
        : EdStringRef(registry, name, offset, flags)
    {
        size = 128;
    }
    char* Dup(const char* text) override
    {
        // Null stays null here, unlike in the free function Dup, which turns it into an empty
        // string.
        if (!text)
            return nullptr;
        // 127 characters leave room for the terminator: a text of 200 characters keeps its first
        // 127. strnlen also stops looking there, however long the text is.
        const std::string cut(text, strnlen(text, 127));
        return RyStrDup(0, cut.c_str(), "EditorFile");
    }
};

EdClassRecord* AddFileClass(EdClassRegistry* registry, const char* name)
{
    return EdClassRegistry_AddClass(registry, name, nullptr, 0x40000020, nullptr, nullptr, 1.0f);
}

} // namespace

// A repeated call returns the record already in the registry, so the properties are added just
// once.
EdClassRecord* EditorFileParams_DefineClass(EdClassRegistry* registry)
{
    if (!registry)
        return nullptr;
    if (EdClassRecord* record = EdClassRegistry_FindClass(registry, "EditorFileParams"))
        return record;
    EdClassRecord* record = AddFileClass(registry, "EditorFileParams");
    if (!record)
        return nullptr;
    // An object is needed only to measure how far its members lie from its start; its values are
    // not used.
    const EditorFileParams probe;
    EdClass_AddProperty(record, new EdRef(registry, "Int", "Add Mode", EdMemberOffset(probe, probe.addMode), 4,
                                          0x10000));
    EdClass_AddProperty(record, new EditorFileTextRef(registry, "File Name", EdMemberOffset(probe, probe.fileName),
                                                      0x40010000));
    return record;
}

// Defines two classes. EditorFile carries the path properties, and EditorObjectFile takes it in as
// a property at offset 0, which relies on the EditorFile part lying at the start of the object.
EdClassRecord* EditorObjectFile_DefineClass(EdClassRegistry* registry)
{
    if (!registry)
        return nullptr;
    if (EdClassRecord* record = EdClassRegistry_FindClass(registry, "EditorObjectFile"))
        return record;
    EdClassRecord* file = EdClassRegistry_FindClass(registry, "EditorFile");
    // The base class can be registered already while the derived one is not, so it gets a lookup
    // of its own.
    if (!file) {
        file = AddFileClass(registry, "EditorFile");
        if (!file)
            return nullptr;
        // The type's folder is not saved: the path is the directory and
        // title relative to it, the extension the type's.
        const EditorObjectFile probe(nullptr);
        // The probe is a real file object: it joins gEditorFiles when built, and its destructor
        // takes it out again at the end of this block.
        EdClass_AddProperty(file, new EditorFileTextRef(registry, "FilePath", EdMemberOffset(probe, probe.relativeDir),
                                                        0x60010000));
        EdClass_AddProperty(file, new EditorFileTextRef(registry, "FileName", EdMemberOffset(probe, probe.title),
                                                        0x60010002));
    }
    EdClassRecord* record = AddFileClass(registry, "EditorObjectFile");
    if (record)
        EdClass_AddProperty(record, new EdRef(registry, "EditorFile", "Base Editor File", 0, 0, 0));
    return record;
}

// The strings are copied, so the arguments may be temporaries. The list owns the new type, and the
// returned pointer is good until FileTypes_Clear.
EditorFileType* FileTypes_Register(const char* typeName, const char* extension, EditorFileFactory factory,
                                   const char* folder)
{
    auto* t = new (std::nothrow) EditorFileType();
    if (!t)
        return nullptr;
    t->typeName = Dup(typeName);
    t->extension = Dup(extension);
    t->factory = factory;
    t->folder = Dup(folder);
    // A type "Map" with extension "map" gets the filter "Map (*.map)|*.map", the description and
    // the pattern parted by a bar.
    const std::string filter = std::string(t->typeName) + " (*." + t->extension + ")|*." + t->extension;
    t->filter = Dup(filter.c_str());
    t->prev = gEditorFileTypes.last;
    if (gEditorFileTypes.last)
        gEditorFileTypes.last->next = t;
    else
        gEditorFileTypes.first = t;
    gEditorFileTypes.last = t;
    ++gEditorFileTypes.count;
    return t;
}

// Files hold a plain pointer to their type and follow it in their destructor, so they have to be
// destroyed before the types are cleared.
void FileTypes_Clear()
{
    for (EditorFileType* t = gEditorFileTypes.first; t;) {
        EditorFileType* next = t->next;
        Free(t->typeName);
        Free(t->extension);
        Free(t->folder);
        Free(t->filter);
        delete t;
        t = next;
    }
    gEditorFileTypes = {};
}

template <typename... Args>
void EditorFile::Report(const char* format, Args... args)
{
    Line(format, args...);
}

// Appends the file to its type's list and to the list of all files. With null params or no type it
// joins the second list only.
EditorFile::EditorFile(const EditorFileParams* params) : type(params ? params->type : nullptr)
{
    if (type) {
        prev = type->files.last;
        if (type->files.last)
            type->files.last->next = this;
        else
            type->files.first = this;
        type->files.last = this;
        ++type->files.count;
    }
    prevAll = gEditorFiles.last;
    if (gEditorFiles.last)
        gEditorFiles.last->nextAll = this;
    else
        gEditorFiles.first = this;
    gEditorFiles.last = this;
    ++gEditorFiles.count;
    // The name in the params is relative to the type's folder: "data\" and "maps\a.map" give
    // "data\maps\a.map". With no name the path stays null and ParseName sets EDFILE_NO_PATH.
    if (params && params->fileName) {
        fullPath = Format2(type ? type->folder : "", params->fileName);
    }
    ParseName();
}

EditorFile::~EditorFile()
{
    Free(fullPath);
    Free(relativeName);
    Free(relativeDir);
    Free(title);
    // Unlinking has two cases on each side: a neighbour is joined to the one beyond, and where
    // there is none the list's own first or last moves.
    if (type) {
        if (prev)
            prev->next = next;
        else
            type->files.first = next;
        if (next)
            next->prev = prev;
        else
            type->files.last = prev;
        --type->files.count;
    }
    if (prevAll)
        prevAll->nextAll = nextAll;
    else
        gEditorFiles.first = nextAll;
    if (nextAll)
        nextAll->prevAll = prevAll;
    else
        gEditorFiles.last = prevAll;
    --gEditorFiles.count;
}

const char* EditorFile::GetName() const
{
    return title ? title : "";
}

// Derives the relative name, directory, title and status from fullPath. The old parts are freed
// first, so an early return leaves those not reached as null and no stale part can be read with
// the new status.
void EditorFile::ParseName()
{
    Free(relativeName);
    Free(relativeDir);
    Free(title);
    if (!fullPath) {
        status = EDFILE_NO_PATH;
        return;
    }
    const char* folder = type ? type->folder : "";
    if (!StartsWithFolder(fullPath, folder)) {
        status = EDFILE_NOT_UNDER_FOLDER;
        return;
    }
    // With folder "data\", the path "data\maps\a.map" leaves "maps\a.map".
    relativeName = Dup(fullPath + std::strlen(folder));
    // One buffer of the relative name's length plus terminator serves both path calls, which rests
    // on neither of them writing more than it was given.
    std::string buffer(std::strlen(relativeName) + 1, '\0');
    RyPathGetDir(buffer.data(), relativeName);
    relativeDir = Dup(buffer.c_str());
    // The directory is wiped first so that none of it can show up in the title.
    std::fill(buffer.begin(), buffer.end(), '\0');
    RyPathGetBaseName(buffer.data(), relativeName);
    title = Dup(buffer.c_str());
    if (!title[0]) {
        status = EDFILE_NO_TITLE;
        return;
    }
    // Looking from the last backslash on keeps a dot in a folder name from passing for an
    // extension: "v1.2\level" has none.
    const char* slash = std::strrchr(relativeName, '\\');
    const char* extension = Extension(slash ? slash : relativeName);
    // A name without an extension is completed, not refused: "maps\a" becomes "maps\a.map" for a
    // type with extension "map", and fullPath is rebuilt so that the two agree.
    if (!extension) {
        const std::string withExtension = std::string(relativeName) + "." + (type ? type->extension : "");
        Free(relativeName);
        relativeName = Dup(withExtension.c_str());
        Free(fullPath);
        fullPath = Format2(folder, relativeName);
        status = EDFILE_VALID;
        return;
    }
    // A file without a type has no extension to match and ends as EDFILE_WRONG_EXTENSION.
    status = type && RyStrICmp(extension, type->extension) == 0 ? EDFILE_VALID : EDFILE_WRONG_EXTENSION;
}

void EditorFile::SetPath(const char* path)
{
    // A path that differs only in case counts as the same, so the old spelling stays. This return
    // also covers a caller passing fullPath itself, which would otherwise be freed before it is
    // copied.
    if (fullPath && path && RyStrICmp(fullPath, path) == 0)
        return;
    if (!fullPath && !path)
        return;
    Free(fullPath);
    if (path)
        fullPath = Dup(path);
    ParseName();
}

// Works the other way round from ParseName: relativeDir and title are taken as they are, and the
// relative name, full path and status are built from them.
void EditorFile::RebuildFromParts()
{
    Free(fullPath);
    Free(relativeName);
    const bool noDir = !relativeDir || !relativeDir[0];
    const bool noTitle = !title || !title[0];
    // With neither part there is nothing to build, and fullPath and relativeName stay null.
    if (noDir && noTitle) {
        status = EDFILE_NO_PATH;
        return;
    }
    // A std::string is built from relativeDir below, which must not be done from null.
    if (!relativeDir)
        relativeDir = Dup("");
    const char* folder = type ? type->folder : "";
    if (!noTitle) {
        // No separator is put between the two, so the directory has to end in one: "maps\", "a"
        // and extension "map" give "maps\a.map".
        const std::string name = std::string(relativeDir) + title + "." + (type ? type->extension : "");
        relativeName = Dup(name.c_str());
        status = EDFILE_VALID;
    } else {
        relativeName = Dup(relativeDir);
        status = EDFILE_NO_TITLE;
    }
    fullPath = Format2(folder, relativeName);
}

int EditorFile::Load(void* context, uint32_t flags)
{
    // The check runs first, so a file it refuses is not opened.
    if (!CanLoadFile(context) || !LoadFile(context, flags))
        return 0;
    Report("Successfully loaded %s \"%s\"", type ? type->typeName : "", GetName());
    return 1;
}

int EditorFile::LoadFromMemory(const void* buffer, uint32_t size, void* context, uint32_t flags)
{
    // CanLoad looks only at whether content is loaded. The path status plays no part, as the bytes
    // come from the caller, so a file without a path can be loaded this way.
    if (!CanLoad(context) || !LoadContent(buffer, size, context, flags))
        return 0;
    Report("Successfully loaded %s \"%s\"", type ? type->typeName : "", GetName());
    return 1;
}

int EditorFile::Unload(void* context, uint32_t flags)
{
    if (!CanUnload(context) || !UnloadContent(context, flags))
        return 0;
    Report("Successfully unloaded %s \"%s\"", type ? type->typeName : "", GetName());
    return 1;
}

// A file that is not loaded cannot be reloaded, since Unload refuses it and Load is then not
// tried. If Load fails after a successful Unload, the old content is already gone.
int EditorFile::Reload(void* context, uint32_t flags)
{
    if (!Unload(context, flags | EDFILE_FLAG_RELOAD) || !Load(context, flags | EDFILE_FLAG_RELOAD))
        return 0;
    Report("Successfully reloaded %s \"%s\"", type ? type->typeName : "", GetName());
    return 1;
}

int EditorFile::CanLoadFile(void* context)
{
    const char* typeName = type ? type->typeName : "";
    if (IsLoaded(context)) {
        Report("Can't load %s \"%s\", file is already loaded", typeName, GetName());
        return 0;
    }
    // The status comes from the last ParseName or RebuildFromParts; whether the file exists on
    // disk shows only when LoadFile opens it.
    switch (status) {
    case EDFILE_VALID:
        return 1;
    case EDFILE_NO_PATH:
        Report("Can't load %s, file name is empty", typeName);
        return 0;
    case EDFILE_NOT_UNDER_FOLDER:
        Report("Can't load %s, file name \"%s\" not relative to path \"%s\"", typeName, fullPath,
               type ? type->folder : "");
        return 0;
    case EDFILE_NO_TITLE:
        Report("Can't load %s, file name \"%s\" has file path but no file name", typeName, fullPath);
        return 0;
    case EDFILE_WRONG_EXTENSION:
        Report("Can't load %s, file name \"%s\" file extension doesn't match \".%s\"", typeName, fullPath,
               type ? type->extension : "");
        return 0;
    default:
        return 0;
    }
}

int EditorFile::LoadFile(void* context, uint32_t flags)
{
    const char* typeName = type ? type->typeName : "";
    const uint32_t handle = fullPath ? RyFileOpen(fullPath, 0) : 0;
    if (!handle) {
        Report("Failed to load %s \"%s\", couldn't open \"%s\" for reading", typeName, GetName(),
               fullPath ? fullPath : "");
        return 0;
    }
    int result = 0;
    const int64_t size = RyFileGetSize(handle);
    // An empty file is refused along with a failed size query. The upper bound has to be checked
    // while the size is still 64 bits wide, as the casts below would cut a larger value.
    if (size <= 0 || size > int64_t(RY_MEM_MAX_REQUEST)) {
        Report("Failed to load %s \"%s\", couldn't get \"%s\" file size", typeName, GetName(), fullPath);
    } else if (void* buffer = RyMemAllocUnaligned(0, uint32_t(size), "EditorFile")) {
        // A short read counts as a failure, so LoadContent does not get a partly filled buffer.
        if (RyFileRead(handle, buffer, int32_t(size)) != int32_t(size))
            Report("Failed to load %s \"%s\", couldn't read from \"%s\"", typeName, GetName(), fullPath);
        else
            result = LoadContent(buffer, uint32_t(size), context, flags);
        // The buffer ends here, so LoadContent has to copy whatever is to outlast the call.
        RyMemFree(0, buffer);
    } else {
        Report("Failed to load %s \"%s\", couldn't allocate file memory", typeName, GetName());
    }
    RyFileClose(handle);
    return result;
}

int EditorFile::CanLoad(void* context)
{
    if (IsLoaded(context)) {
        Report("Can't load %s \"%s\", file is already loaded", type ? type->typeName : "", GetName());
        return 0;
    }
    return 1;
}

int EditorFile::CanUnload(void* context)
{
    if (!IsLoaded(context)) {
        Report("Can't unload %s \"%s\", file is not loaded", type ? type->typeName : "", GetName());
        return 0;
    }
    return 1;
}

// The extension picks the type and only that type's files are searched, so a file whose path has
// another extension than its type is not found. No report is written.
EditorFile* EditorFile_FindByPath(const char* path)
{
    const char* extension = Extension(path);
    if (!extension)
        return nullptr;
    EditorFileType* t = TypeOfExtension(extension);
    if (!t)
        return nullptr;
    for (EditorFile* f = t->files.first; f; f = f->next)
        if (f->fullPath && RyStrICmp(f->fullPath, path) == 0)
            return f;
    return nullptr;
}

// Existing files are not looked up, so a caller who wants one file per path asks
// EditorFile_FindByPath first. A path without an extension gives null and leaves the previous
// report standing.
EditorFile* EditorFile_CreateForPath(const char* path)
{
    const char* extension = Extension(path);
    if (!extension)
        return nullptr;
    EditorFileType* t = TypeOfExtension(extension);
    if (!t) {
        Line("Can't create file \"%s\", failed to recognise file type", path);
        return nullptr;
    }
    if (!StartsWithFolder(path, t->folder)) {
        Line("Can't create %s, file name \"%s\" not relative to path \"%s\"", t->typeName, path, t->folder);
        return nullptr;
    }
    EditorFileParams params;
    params.type = t;
    // The EditorFile constructor puts the folder in front again, so it is cut off here:
    // "data\a.map" under "data\" passes on "a.map". The params free this copy on return.
    params.fileName = Dup(path + std::strlen(t->folder));
    EditorFile* file = t->factory ? t->factory(&params) : nullptr;
    if (file)
        Line("Successfully created %s \"%s\"", t->typeName, file->GetName());
    else
        Line("Failed to create %s \"%s\"", t->typeName, path);
    return file;
}

// ---- files of class objects ----

EditorObjectFile::~EditorObjectFile()
{
    // Only the lists are deleted here; the helpers' DestroyObject calls are made in UnloadContent.
    for (ContextObjects& c : loaded_)
        delete c.objects;
}

EdStreamOwner EditorObjectFile::GetStreamOwner()
{
    return {};
}

void EditorObjectFile::StreamLoaded(uint32_t, ClassObjectList*) {}

// Each context has at most one list, and a null context is a key like any other. The list stays
// owned by loaded_.
ClassObjectList* EditorObjectFile::GetObjects(void* context)
{
    for (ContextObjects& c : loaded_)
        if (c.context == context)
            return c.objects;
    return nullptr;
}

bool EditorObjectFile::IsLoaded(void* context)
{
    const ClassObjectList* list = GetObjects(context);
    // An empty list counts as not loaded: a stream without objects loads successfully, yet the
    // file can be loaded again and Unload refuses it.
    return list && list->count > 0;
}

bool EditorObjectFile::HasMarkedObject(void* context)
{
    const ClassObjectList* list = GetObjects(context);
    // Bit 0 of an object's attributes is the mark; the first object that has it settles the
    // answer.
    for (const ClassItem* item = list ? list->first : nullptr; item; item = item->next)
        if (EdObject_GetAttributes(item->classRecord, item->object) & 1u)
            return true;
    return false;
}

int EditorObjectFile::LoadContent(const void* buffer, uint32_t size, void* context, uint32_t flags)
{
    // The cast only suits the parameter type; the handle serves an input stream and the buffer
    // stays the caller's.
    const uint32_t handle = RyFileMemOpen(const_cast<void*>(buffer), size, 0);
    if (!handle) {
        Report("Failed to load %s \"%s\", couldn't create memory file", type && type->typeName ? type->typeName : "",
               GetName());
        return 0;
    }
    ClassObjectList* list = GetObjects(context);
    // A list left empty by an earlier load is reused, which keeps it at one entry per context.
    if (!list) {
        list = new (std::nothrow) ClassObjectList();
        if (!list) {
            RyFileClose(handle);
            return 0;
        }
        // The list is entered before it is filled, so that UnloadContent can find it if the stream
        // turns out damaged.
        loaded_.push_back({context, list});
    }
    bool read = false;
    {
        // The inner scope ends the stream before the handle it reads from is closed.
        EdFileInputStream stream(handle);
        EdSerialiseContext serialise;
        serialise.stream = &stream;
        serialise.flags = 0x140;
        serialise.streamFlags = 0;
        const EdStreamOwner owner = GetStreamOwner();
        read = list->LoadFromStream(registry ? registry : &gEdClassRegistry, &owner, &serialise);
    }
    RyFileClose(handle);
    // A damaged or cut stream loads nothing: what it held up to the damage goes.
    if (!read) {
        Report("Failed to load %s \"%s\", its object stream is damaged", type && type->typeName ? type->typeName : "",
               GetName());
        // This calls UnloadContent directly because Unload would replace the report just written,
        // and would refuse a list that got no objects.
        UnloadContent(context, flags);
        return 0;
    }
    StreamLoaded(flags, list);
    return 1;
}

int EditorObjectFile::UnloadContent(void* context, uint32_t)
{
    for (size_t i = 0; i < loaded_.size(); ++i) {
        if (loaded_[i].context != context)
            continue;
        ClassObjectList* list = loaded_[i].objects;
        // The objects go through their class helper while the list still holds them; items without
        // a record or helper are passed over. The loop reads item->next after the call, so
        // DestroyObject must leave the list item itself alone.
        for (ClassItem* item = list->first; item; item = item->next)
            if (item->classRecord && item->classRecord->helper)
                item->classRecord->helper->DestroyObject(item->object, 0, 0, 0);
        delete list;
        // Erasing moves the later entries down, so the index is no longer good for going on; with
        // one entry per context the search is over anyway.
        loaded_.erase(loaded_.begin() + long(i));
        return 1;
    }
    // A context with no list counts as unloaded already, which is a success.
    return 1;
}
