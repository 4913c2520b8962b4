/*
 * Finds the character system's files by project, path, name or context, and keeps animation-set
 * references in step with the files they are bound to. Searches walk the global list of file types
 * and, under each matching type, its files. CharSysObjectFile carries the load and unload path:
 * StreamLoaded hands new objects of the file's class to Adopt, and UnloadContent hands them to
 * Forget before the base class unloads them. The three file classes supply the lists and casts
 * behind those calls. A binding lives in the reference and in two lists of the set file, which
 * have to change together.
 */
#include "gameapi/charsys/CharSysFiles.h"
#include "gameapi/charsys/CharSysLookups.h"

#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstring>

const char* const kCharDefFileType = "Character Definition File";
const char* const kCharAnimSetFileType = "Animation Set File";
const char* const kCharProjectFileType = "Animation Project File";

// Either side left null stands for the loader's current context. Without a loader, or without a
// current context, a null stays null and the answer is false. The relation runs one way: an object
// made for a root context serves a level below it, while one made for the level does not serve the
// root.
bool CharSys_ServesContext(const ResContext* objectContext, const ResContext* context)
{
    const ResContext* current = gResourceLoader ? gResourceLoader->current : nullptr;
    if (!objectContext)
        objectContext = current;
    if (!context)
        context = current;
    return objectContext && context && ResContext_IsWithin(objectContext, context) != 0;
}

CharSysProject* CharSysProjectFile_FindProject(const CharSysProjectFile* file, const ResContext* context)
{
    if (file)
        for (CharSysProject* project : file->projects)
            if (project && CharSys_ServesContext(project->context, context))
                return project;
    return nullptr;
}

CharDefinition* CharDefFile_FindDefinition(const CharDefFile* file, const ResContext* context)
{
    if (file)
        for (CharDefinition* definition : file->definitions)
            if (definition && CharSys_ServesContext(definition->context, context))
                return definition;
    return nullptr;
}

CharAnimSet* CharAnimSetFile_FindSet(const CharAnimSetFile* file, const ResContext* context)
{
    if (file)
        for (CharAnimSet* set : file->sets)
            if (set && CharSys_ServesContext(set->context, context))
                return set;
    return nullptr;
}

CharSysProject* CharSysFile_Project(EditorFile* file)
{
    if (auto* definitions = dynamic_cast<CharDefFile*>(file))
        return definitions->project;
    if (auto* sets = dynamic_cast<CharAnimSetFile*>(file))
        return sets->project;
    return nullptr;
}

// A null project is refused rather than compared, since files outside any project report null and
// would all match it. The walk goes on after a type without a hit, so a second type of the same
// name is searched too.
EditorFile* CharSysFile_FindInProject(const char* typeName, const CharSysProject* project, const char* path)
{
    if (!typeName || !project || !path)
        return nullptr;
    for (EditorFileType* type = gEditorFileTypes.first; type; type = type->next) {
        if (!type->typeName || RyStrICmp(type->typeName, typeName) != 0)
            continue;
        for (EditorFile* file = type->files.first; file; file = file->next)
            if (CharSysFile_Project(file) == project && file->fullPath && RyStrICmp(file->fullPath, path) == 0)
                return file;
    }
    return nullptr;
}

namespace {

// The test is a plain function pointer, so the lambdas passed in cannot capture. What they need
// travels through argument, which has to live until the call returns. Files of another class are
// dropped by the cast before accept sees them.
template <class File>
File* FindFileOfType(const char* typeName, bool (*accept)(File*, const void*), const void* argument)
{
    for (EditorFileType* type = gEditorFileTypes.first; type; type = type->next) {
        if (!type->typeName || RyStrICmp(type->typeName, typeName) != 0)
            continue;
        for (EditorFile* file = type->files.first; file; file = file->next)
            if (auto* f = dynamic_cast<File*>(file); f && accept(f, argument))
                return f;
    }
    return nullptr;
}

// Takes out one entry and leaves further equal ones in place; an item that is not listed changes
// nothing.
template <class T>
void EraseFirst(std::vector<T*>& list, const T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

// Removes the reference's node and the first node of its definition.
void Detach(CharAnimSetRef* r)
{
    auto* file = static_cast<CharAnimSetFile*>(r->animSetFile);
    if (!file)
        return;
    // users holds one entry for each bound reference, so a definition with two references to this
    // file is listed twice, and letting one go has to leave the other entry.
    EraseFirst(file->boundReferences, r);
    EraseFirst(file->users, r->owner);
    r->animSetFile = nullptr;
}

char* CopyName(const char* text)
{
    return text ? RyStrDup(0, text, "CharSys") : nullptr;
}

} // namespace

CharAnimSetFile::~CharAnimSetFile()
{
    // Set before the loop: CharAnimSetRef_Bind searches by the name this file has, and without the
    // mark it could bind a reference straight back to the file being destroyed.
    destroying = 1;
    // Copies: each rebinding edits the lists.
    const std::vector<CharAnimSetRef*> bound = boundReferences;
    for (CharAnimSetRef* r : bound)
        CharAnimSetRef_Bind(r);
}

// The registered definition files are searched for the pointer itself, so a definition that is not
// listed yet, or whose file is not registered, gives null.
CharDefFile* CharDef_ContainerFile(const CharDefinition* definition)
{
    if (!definition)
        return nullptr;
    return FindFileOfType<CharDefFile>(
        kCharDefFileType,
        [](CharDefFile* f, const void* d) {
            return std::find(f->definitions.begin(), f->definitions.end(), d) != f->definitions.end();
        },
        definition);
}

namespace {

struct NamedBy {
    const char* name;
    const CharSysProject* owner;
};

template <class File>
File* FindByName(const char* typeName, const char* name, const CharSysProject* owner)
{
    if (!name)
        return nullptr;
    const NamedBy want{name, owner};
    return FindFileOfType<File>(
        typeName,
        [](File* f, const void* argument) {
            const auto* w = static_cast<const NamedBy*>(argument);
            const char* own = f->GetName();
            return (!w->owner || f->project == w->owner) && own && RyStrICmp(own, w->name) == 0;
        },
        &want);
}

} // namespace

CharAnimSetFile* CharAnimSetFile_FindByName(const char* name, const CharSysProject* owner)
{
    return FindByName<CharAnimSetFile>(kCharAnimSetFileType, name, owner);
}

CharDefFile* CharDefFile_FindByName(const char* name, const CharSysProject* owner)
{
    return FindByName<CharDefFile>(kCharDefFileType, name, owner);
}

CharDefinition* CharDefResource_FindEntryForContext(const ResourceRef* handle)
{
    const auto* slot = handle ? static_cast<const ResourceSlot*>(handle->resource) : nullptr;
    // The id is checked before the static casts below, which rely on it: they turn the slot's
    // pointer into a CharDefResource with no check at run time.
    if (!slot || slot->resourceId != RES_CHARDEF || !slot->resource)
        return nullptr;
    const auto* resource = static_cast<const CharDefResource*>(static_cast<const Resource*>(slot->resource));
    const auto* file = dynamic_cast<const CharDefFile*>(resource->file);
    if (!file || file->definitions.empty())
        return nullptr;
    return CharDefFile_FindDefinition(file, static_cast<const ResContext*>(slot->information));
}

// The name is not restored: binding cleared it, so a later CharAnimSetRef_Bind does nothing until
// a name is set again.
void CharAnimSetRef_Unbind(CharAnimSetRef* reference)
{
    if (reference)
        Detach(reference);
}

void CharAnimSetRef_Bind(CharAnimSetRef* r)
{
    if (!r)
        return;
    if (auto* bound = static_cast<CharAnimSetFile*>(r->animSetFile)) {
        // While bound, the reference has no name of its own, so the file's is copied before Detach
        // drops the pointer to the file. If there is no copy, whatever name the reference holds is
        // kept.
        if (char* name = CopyName(bound->GetName())) {
            if (r->name)
                RyMemFree(0, r->name);
            r->name = name;
        }
        Detach(r);
    }
    if (!r->name)
        return;
    // A definition found in no file, or in a file without a project, leaves the project null, and
    // then a set file of any project will do.
    CharDefFile* container = CharDef_ContainerFile(r->owner);
    struct Want {
        const char* name;
        const CharSysProject* project;
    } want{r->name, container ? container->project : nullptr};
    CharAnimSetFile* file = FindFileOfType<CharAnimSetFile>(
        kCharAnimSetFileType,
        [](CharAnimSetFile* f, const void* argument) {
            const auto* w = static_cast<const Want*>(argument);
            return !f->destroying && (!w->project || f->project == w->project) && RyStrICmp(f->GetName(), w->name) == 0;
        },
        &want);
    if (!file)
        return;
    // Freed after the search, as want.name points to the same text. From here the file's name
    // counts: the reference carries null and takes the name the file has at the time it is bound
    // anew.
    RyMemFree(0, r->name);
    r->name = nullptr;
    r->animSetFile = file;
    file->boundReferences.push_back(r);
    file->users.push_back(r->owner);
}

// ---- the files' objects ----------------------------------------------------------

CharSysObjectFile::CharSysObjectFile(const EditorFileParams* params, const char* fileClass, const char* objectClass)
    : EditorObjectFile(params), fileClass_(fileClass), objectClass_(objectClass)
{
}

EdClassRecord* CharSysObjectFile::Class(const char* name) const
{
    return EdClassRegistry_FindClass(registry ? registry : &gEdClassRegistry, name);
}

EdClassRecord* CharSysObjectFile::GetContent() { return Class(fileClass_); }

EdStreamOwner CharSysObjectFile::GetStreamOwner()
{
    EdStreamOwner owner;
    owner.classRecord = GetContent();
    owner.owner = this;
    return owner;
}

int CharSysObjectFile::LoadContent(const void* buffer, uint32_t size, void* context, uint32_t flags)
{
    // StreamLoaded receives no context, so the one being loaded is left here for it, and reset
    // afterwards so that no later call picks up an old one.
    loading_ = static_cast<ResContext*>(context);
    reading_ = true;
    const int result = EditorObjectFile::LoadContent(buffer, size, context, flags);
    reading_ = false;
    loading_ = nullptr;
    return result;
}

void CharSysObjectFile::StreamLoaded(uint32_t, ClassObjectList* objects)
{
    const EdClassRecord* kind = Class(objectClass_);
    // Taken before the loop: objects the file listed earlier are passed over, so they are not
    // listed a second time.
    const std::vector<void*> held = Objects();
    for (const ClassItem* item = objects ? objects->first : nullptr; item; item = item->next)
        if (item->object && item->classRecord == kind &&
            std::find(held.begin(), held.end(), item->object) == held.end())
            Adopt(item->object, loading_);
}

int CharSysObjectFile::UnloadContent(void* context, uint32_t flags)
{
    reading_ = true;
    // Walks the objects read for this context, not those that merely serve it: unloading a level
    // must not drop objects that belong to the root above it. They leave the file's list before
    // the base class unloads them, so the list keeps no pointer to an object that is gone.
    if (const ClassObjectList* read = EditorObjectFile::GetObjects(context))
        for (const ClassItem* item = read->first; item; item = item->next)
            Forget(item->object);
    reading_ = false;
    return EditorObjectFile::UnloadContent(context, flags);
}

ClassObjectList* CharSysObjectFile::GetObjects(void* context)
{
    if (reading_)
        return EditorObjectFile::GetObjects(context);
    // The list is a member and is filled afresh here, so a result holds until the next such call.
    // With definitions made for a root, a level and its sibling, a request for the level collects
    // the first two, in the order the file lists them.
    collected_.Clear();
    EdClassRecord* kind = Class(objectClass_);
    for (void* object : Objects())
        if (object && CharSys_ServesContext(ContextOf(object), static_cast<const ResContext*>(context))) {
            const EdFoundObject item{kind, object, 0};
            ClassObjectList_Add(&collected_, &item);
        }
    return collected_.count ? &collected_ : nullptr;
}

namespace {

template <class T>
std::vector<void*> Pointers(const std::vector<T*>& list)
{
    return std::vector<void*>(list.begin(), list.end());
}

} // namespace

CharDefFile::CharDefFile(const EditorFileParams* params)
    : CharSysObjectFile(params, "CharDef File", "Character Definition")
{
}
std::vector<void*> CharDefFile::Objects() const { return Pointers(definitions); }
const ResContext* CharDefFile::ContextOf(const void* object) const
{
    return static_cast<const CharDefinition*>(object)->context;
}
void CharDefFile::Adopt(void* object, ResContext* context)
{
    auto* d = static_cast<CharDefinition*>(object);
    // A context the object already has is kept. A null one is filled in now, because it would
    // otherwise stand for whatever context the loader has current at each lookup.
    if (!d->context)
        d->context = context;
    definitions.push_back(d);
}
void CharDefFile::Forget(void* object) { EraseFirst(definitions, static_cast<CharDefinition*>(object)); }

CharAnimSetFile::CharAnimSetFile(const EditorFileParams* params)
    : CharSysObjectFile(params, "AnimSet File", "Character Anim Set")
{
}
std::vector<void*> CharAnimSetFile::Objects() const { return Pointers(sets); }
const ResContext* CharAnimSetFile::ContextOf(const void* object) const
{
    return static_cast<const CharAnimSet*>(object)->context;
}
void CharAnimSetFile::Adopt(void* object, ResContext* context)
{
    auto* s = static_cast<CharAnimSet*>(object);
    if (!s->context)
        s->context = context;
    s->file = this;
    sets.push_back(s);
}
void CharAnimSetFile::Forget(void* object) { EraseFirst(sets, static_cast<CharAnimSet*>(object)); }

CharSysProjectFile::CharSysProjectFile(const EditorFileParams* params)
    : CharSysObjectFile(params, "Anim Project Files", "CharSys Project")
{
}
// The projects are not deleted here, and one whose owner is another file by now keeps that owner.
CharSysProjectFile::~CharSysProjectFile()
{
    for (CharSysProject* p : projects)
        if (p->owner == this)
            p->owner = nullptr;
}
std::vector<void*> CharSysProjectFile::Objects() const { return Pointers(projects); }
const ResContext* CharSysProjectFile::ContextOf(const void* object) const
{
    return static_cast<const CharSysProject*>(object)->context;
}
void CharSysProjectFile::Adopt(void* object, ResContext* context)
{
    auto* p = static_cast<CharSysProject*>(object);
    if (!p->context)
        p->context = context;
    p->owner = this;
    projects.push_back(p);
}
void CharSysProjectFile::Forget(void* object) { EraseFirst(projects, static_cast<CharSysProject*>(object)); }
