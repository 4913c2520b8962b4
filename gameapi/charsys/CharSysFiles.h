#pragma once

// The character system's editor files: animation projects, character
// definition files and animation-set files, and the projects that list the
// definition and animation-set files. The records hold what the resource
// loader reads of them; the objects they list are filled by their streams.

#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EditorFile.h"

#include <cstdint>
#include <vector>

struct ResContext;
struct CharDefinition;
struct CharAnimSet;
struct CharAnimSetRef;
class CharDefFile;
class CharAnimSetFile;
class CharSysProjectFile;

// The names of the three file types.
extern const char* const kCharDefFileType;     // "Character Definition File"
extern const char* const kCharAnimSetFileType; // "Animation Set File"
extern const char* const kCharProjectFileType; // "Animation Project File"

struct CharSysProject {
    virtual ~CharSysProject() = default;
    CharSysProjectFile* owner = nullptr;
    int32_t attributes = 0;
    ResContext* context = nullptr; // null: the loader's current one
    std::vector<CharDefFile*> definitionFiles;
    std::vector<CharAnimSetFile*> animSetFiles;
};

// The file operations the three kinds share: the stream reads into the file
// itself, the file adopts the objects of its kind with the context they were
// read for, and a context's objects are those made for it or for any context
// enclosing it.
class CharSysObjectFile : public EditorObjectFile {
public:
    CharSysObjectFile(const EditorFileParams* params, const char* fileClass, const char* objectClass);

    EdClassRecord* GetContent() override;
    EdStreamOwner GetStreamOwner() override;
    int LoadContent(const void* buffer, uint32_t size, void* context, uint32_t flags) override;
    void StreamLoaded(uint32_t flags, ClassObjectList* objects) override;
    int UnloadContent(void* context, uint32_t flags) override;
    // Null when no object serves the context.
    ClassObjectList* GetObjects(void* context) override;

protected:
    // The file's own list of its objects, and each object's context.
    virtual std::vector<void*> Objects() const = 0;
    virtual const ResContext* ContextOf(const void* object) const = 0;
    virtual void Adopt(void* object, ResContext* context) = 0;
    virtual void Forget(void* object) = 0;

private:
    EdClassRecord* Class(const char* name) const;
    const char* fileClass_;
    const char* objectClass_;
    ResContext* loading_ = nullptr;
    bool reading_ = false; // the framework's own per-context list while a stream is read or unloaded
    ClassObjectList collected_;
};

class CharDefFile : public CharSysObjectFile {
public:
    explicit CharDefFile(const EditorFileParams* params);
    CharSysProject* project = nullptr;
    std::vector<CharDefinition*> definitions;

protected:
    std::vector<void*> Objects() const override;
    const ResContext* ContextOf(const void* object) const override;
    void Adopt(void* object, ResContext* context) override;
    void Forget(void* object) override;
};

class CharAnimSetFile : public CharSysObjectFile {
public:
    explicit CharAnimSetFile(const EditorFileParams* params);
    // Rebinds every reference bound to the file, which no longer accepts them.
    ~CharAnimSetFile() override;
    CharSysProject* project = nullptr;
    uint8_t destroying = 0; // set while the file goes away: binding skips it
    uint8_t autoLoad = 1;
    std::vector<CharAnimSet*> sets;
    std::vector<CharAnimSetRef*> boundReferences;
    std::vector<CharDefinition*> users;

protected:
    std::vector<void*> Objects() const override;
    const ResContext* ContextOf(const void* object) const override;
    void Adopt(void* object, ResContext* context) override;
    void Forget(void* object) override;
};

class CharSysProjectFile : public CharSysObjectFile {
public:
    explicit CharSysProjectFile(const EditorFileParams* params);
    // Projects still listed lose their file.
    ~CharSysProjectFile() override;
    std::vector<CharSysProject*> projects;

protected:
    std::vector<void*> Objects() const override;
    const ResContext* ContextOf(const void* object) const override;
    void Adopt(void* object, ResContext* context) override;
    void Forget(void* object) override;
};

// True when the object's context (null: the loader's current one) is the
// context or one of its ancestors, so the object serves that context.
bool CharSys_ServesContext(const ResContext* objectContext, const ResContext* context);

// The first project of the file serving the context; null when none.
CharSysProject* CharSysProjectFile_FindProject(const CharSysProjectFile* file, const ResContext* context);
// The first definition of the file serving the context; null when none.
CharDefinition* CharDefFile_FindDefinition(const CharDefFile* file, const ResContext* context);
// The first set of the file serving the context; null when none.
CharAnimSet* CharAnimSetFile_FindSet(const CharAnimSetFile* file, const ResContext* context);

// The file of the named type (kCharDefFileType or kCharAnimSetFileType) that
// belongs to the project and whose full path is the path (case-insensitive).
EditorFile* CharSysFile_FindInProject(const char* typeName, const CharSysProject* project, const char* path);
// The project of a definition or animation-set file (null for other files).
CharSysProject* CharSysFile_Project(EditorFile* file);

// The definition file whose list holds the definition; null when none.
CharDefFile* CharDef_ContainerFile(const CharDefinition* definition);

// Binds (or rebinds) a reference by its name: the first registered
// animation-set file of that name (case-insensitive) that is not going away
// and, for a definition in a project, belongs to that project. Unmatched, it
// stays unbound and keeps the name. A bound reference first lets its file go,
// keeping the file's name.
void CharAnimSetRef_Bind(CharAnimSetRef* reference);
// Lets the bound file go without keeping its name (destruction).
void CharAnimSetRef_Unbind(CharAnimSetRef* reference);
