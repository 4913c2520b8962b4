#pragma once

// The GUI's tree parser: the factory that turns each block keyword of a GUI
// file into its object, and makes copies of objects by their type name when
// library objects are instanced.

#include "gameapi/gui/ISerialise.h"
#include "gameapi/gui/TreeParser.h"

// The parent of the GUI's shared objects (asset lists, project properties,
// default light), which files read into but never own.
ISerialise* GUIParser_SharedOwner();

class GUIParser : public TreeParser {
public:
    // With a keyword, the object it stands for (null for list blocks); without
    // one, a copy of `copy` (null for types that cannot be copied).
    ISerialise* CreateObject(const GUIFixedString* keyword, const ISerialise* copy) override;

    // A new object of the keyword's class; null when the keyword has none.
    // Shared objects (parent `GUIParser_SharedOwner()`) stay the GUI's.
    static ISerialise* Create(const char* keyword);
    // A copy of the object, children included; null when its type has no copy.
    static ISerialise* Copy(const ISerialise* object);

    // The list emptied, then given a copy of each member of `from` that has one.
    static void CopyList(ISerialiseList* to, const ISerialiseList& from);

    // Deletes every object of the last load that no list took (those without a
    // parent); objects a caller keeps must be given a parent first.
    void DeleteUnclaimedObjects();
};
