/*
 * Keeps a process-wide map from view class identifier to its factory and base class; both lookups
 * walk it and take the first identifier that is equal without regard to case.
 */
#include "platform/foundation/services/ViewClasses.h"

#include <map>

namespace {

struct Entry {
    ViewClassFactory factory = nullptr;
    CString base;
};

struct Registry {
    std::map<CString, Entry> classes;  // ordered by the string ordering
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

OSStatus RegisterViewClass(CFStringRef baseClassID, CFStringRef classID, ViewClassFactory factory)
{
    const CString id(classID, false);
    Entry entry;
    entry.factory = factory;
    if (baseClassID)
        entry.base = CString(baseClassID, false);
    // Replaces the whole entry, so registering again without a base also drops the earlier base.
    TheRegistry().classes[id] = entry;
    return 0;
}

ViewClassFactory FindViewClassFactory(const CString& classID)
{
    // Walks the entries because the match ignores case, which a search by the map's own ordering
    // does not promise.
    for (const auto& [id, entry] : TheRegistry().classes)
        if (id.EqualsNoCase(classID))
            return entry.factory;
    return nullptr;
}

CString GetViewClassBase(const CString& classID)
{
    for (const auto& [id, entry] : TheRegistry().classes)
        if (id.EqualsNoCase(classID))
            return entry.base;
    return CString();
}

void ResetViewClasses()
{
    TheRegistry().classes.clear();
}
