#include "gameapi/charsys/CharSysFiles.h"

#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "ry2api/rycore/rystring.h"

const char* const kCharDefFileType = "Character Definition File";
const char* const kCharAnimSetFileType = "Animation Set File";
const char* const kCharProjectFileType = "Animation Project File";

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
