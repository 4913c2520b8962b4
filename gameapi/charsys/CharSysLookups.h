#pragma once

// The per-context look-ups the character loading makes: the object of a
// file (or the project of a project file) serving a resource context, a
// loaded definition or animation-set file by name and loading project, and
// the definition serving the context of a definition resource. An object
// serves a context when its own context (none: the loader's current global
// one) is that context or one of its ancestors.

#include "gameapi/charsys/CharSysFiles.h"

class ResourceRef;

inline CharDefinition* CharSys_FindEntryForContext(const CharDefFile* object, const ResContext* context)
{
    return CharDefFile_FindDefinition(object, context);
}
inline CharSysProject* CharSys_FindProjectEntryForContext(const CharSysProjectFile* object, const ResContext* context)
{
    return CharSysProjectFile_FindProject(object, context);
}
// The first registered file of the name (case-insensitive), in list order;
// with an owner, only a file that project loaded. Null when none.
CharAnimSetFile* CharAnimSetFile_FindByName(const char* name, const CharSysProject* owner);
CharDefFile* CharDefFile_FindByName(const char* name, const CharSysProject* owner);
// The first definition of a definition resource's file serving the
// resource's own context; null for another kind of resource, an unloaded
// one or a file without definitions.
CharDefinition* CharDefResource_FindEntryForContext(const ResourceRef* handle);
