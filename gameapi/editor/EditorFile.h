#pragma once

// Editor data files: the kinds of file the editors write (a type name, an
// extension and a folder), the files themselves with their paths relative to
// their type's folder, and their loading, unloading and reloading for a
// resource context. The files that hold editable class objects read and
// destroy those objects through an object stream.

#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/editor/EdObjectStream.h"

#include <cstdint>
#include <vector>

class EditorFile;
struct EditorFileType;
struct EdClassRecord;

struct EditorFileParams {
    EditorFileParams() = default;
    EditorFileParams(const EditorFileParams&) = delete;
    EditorFileParams& operator=(const EditorFileParams&) = delete;
    virtual ~EditorFileParams();

    EditorFileType* type = nullptr;
    char* fileName = nullptr; // heap string: the path relative to the type's folder
    int32_t addMode = 0;
};

using EditorFileFactory = EditorFile* (*)(const EditorFileParams* params);

// Register the file classes once per registry: "EditorFileParams" ("Add Mode",
// "File Name"), "EditorFile" ("FilePath", "FileName": the directory and title
// relative to the type's folder) and "EditorObjectFile" (embedding "EditorFile");
// texts are cut to 127 characters. Their records, or null when one cannot be added.
EdClassRecord* EditorFileParams_DefineClass(EdClassRegistry* registry);
EdClassRecord* EditorObjectFile_DefineClass(EdClassRegistry* registry);

template <typename T>
struct EditorFileListHead {
    T* first = nullptr;
    T* last = nullptr;
    int32_t count = 0;
};

struct EditorFileType {
    EditorFileType* next = nullptr;
    EditorFileType* prev = nullptr;
    char* typeName = nullptr;
    char* extension = nullptr; // without the dot
    EditorFileFactory factory = nullptr;
    char* folder = nullptr;
    char* filter = nullptr;    // "%s (*.%s)|*.%s"
    EditorFileListHead<EditorFile> files;
};

// Every registered type, in registration order.
extern EditorFileListHead<EditorFileType> gEditorFileTypes;
// Registers a type (copies of the texts); null when memory ran out.
EditorFileType* FileTypes_Register(const char* typeName, const char* extension, EditorFileFactory factory,
                                   const char* folder);
inline EditorFileType* EditorFileType_Register(const char* typeName, const char* extension,
                                               EditorFileFactory factory, const char* folder)
{
    return FileTypes_Register(typeName, extension, factory, folder);
}
// Frees every type; their files must be gone.
void FileTypes_Clear();

enum EditorFileStatus : int32_t {
    EDFILE_NO_PATH = 0,
    EDFILE_NOT_UNDER_FOLDER = 1,
    EDFILE_NO_TITLE = 2,
    EDFILE_WRONG_EXTENSION = 3,
    EDFILE_VALID = 4,
};

// Load flags.
constexpr uint32_t EDFILE_FLAG_RELOAD = 4;
constexpr uint32_t EDFILE_FLAGS_REQUEST = 0x7E;

class EditorFile {
public:
    explicit EditorFile(const EditorFileParams* params);
    EditorFile(const EditorFile&) = delete;
    EditorFile& operator=(const EditorFile&) = delete;
    virtual ~EditorFile();

    virtual const char* GetName() const;
    virtual bool IsLoaded(void* context) = 0;
    virtual bool HasMarkedObject(void* context) = 0;
    virtual void SetPath(const char* fullPath);
    virtual int Load(void* context, uint32_t flags);
    virtual int LoadFromMemory(const void* buffer, uint32_t size, void* context, uint32_t flags);
    virtual int Unload(void* context, uint32_t flags);
    virtual int Reload(void* context, uint32_t flags);
    virtual int CanLoadFile(void* context);
    virtual int LoadFile(void* context, uint32_t flags);
    virtual int CanLoad(void* context);
    virtual int LoadContent(const void* buffer, uint32_t size, void* context, uint32_t flags) = 0;
    virtual int CanUnload(void* context);
    virtual int UnloadContent(void* context, uint32_t flags) = 0;
    virtual EdClassRecord* GetContent() = 0;

    // Rebuilds the paths from the relative directory and title (after an edit).
    void RebuildFromParts();

    EditorFile* next = nullptr; // in the type's list
    EditorFile* prev = nullptr;
    EditorFile* nextAll = nullptr; // in the list of every file
    EditorFile* prevAll = nullptr;
    EditorFileType* type = nullptr;
    int32_t status = EDFILE_NO_PATH;
    char* fullPath = nullptr;
    char* relativeName = nullptr;
    char* relativeDir = nullptr;
    char* title = nullptr;

protected:
    void ParseName();
    // Formats one report line into its buffer; it goes nowhere else.
    template <typename... Args>
    void Report(const char* format, Args... args);
};

// Every editor file, in creation order.
struct EditorFileAllList {
    EditorFile* first = nullptr;
    EditorFile* last = nullptr;
    int32_t count = 0;
};
extern EditorFileAllList gEditorFiles;

// The last report line any editor file formatted (its 256-character buffer).
const char* EditorFile_LastReport();

// The registered file of the path's type whose full path equals the path
// (case-insensitive); null without an extension or when none matches.
EditorFile* EditorFile_FindByPath(const char* path);
// A file of the type the path's extension selects, made by the type's factory.
EditorFile* EditorFile_CreateForPath(const char* path);

// The owner of the objects a file's stream reads.
struct EdFileObjects {
    EdClassRecord* classRecord = nullptr;
    void* object = nullptr;
};

// An editor file whose content is editable class objects, read from its
// object stream per context and destroyed by their classes' helpers.
class EditorObjectFile : public EditorFile {
public:
    using EditorFile::EditorFile;
    ~EditorObjectFile() override;

    bool IsLoaded(void* context) override;
    bool HasMarkedObject(void* context) override;
    int LoadContent(const void* buffer, uint32_t size, void* context, uint32_t flags) override;
    int UnloadContent(void* context, uint32_t flags) override;
    EdClassRecord* GetContent() override { return nullptr; }

    virtual EdStreamOwner GetStreamOwner();
    virtual void StreamLoaded(uint32_t flags, ClassObjectList* objects);
    // The file's objects of a context (null when it has none).
    virtual ClassObjectList* GetObjects(void* context);

    // The registry whose classes the stream names (the global one by default).
    EdClassRegistry* registry = nullptr;

private:
    struct ContextObjects {
        void* context;
        ClassObjectList* objects;
    };
    std::vector<ContextObjects> loaded_;
};
