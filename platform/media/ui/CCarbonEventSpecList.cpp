/*
 * Keeps event types in a vector, in the order added and with duplicates; the constructors go
 * through the append methods, and each removal takes out at most one entry per type asked for.
 */
#include "platform/media/ui/CCarbonEventSpecList.h"

#include <algorithm>

CCarbonEventSpecList::CCarbonEventSpecList(UInt32 eventClass, UInt32 eventKind)
{
    Append(eventClass, eventKind);
}

CCarbonEventSpecList::CCarbonEventSpecList(const EventTypeSpec* table)
{
    AppendArray(table);
}

void CCarbonEventSpecList::Append(const CCarbonEventSpecList& other)
{
    if (&other == this) {
        // A vector must not insert from its own range, since growing it would invalidate the
        // source iterators; the copy lets a list be doubled.
        const std::vector<EventTypeSpec> copy = fSpecs;
        fSpecs.insert(fSpecs.end(), copy.begin(), copy.end());
        return;
    }
    fSpecs.insert(fSpecs.end(), other.fSpecs.begin(), other.fSpecs.end());
}

void CCarbonEventSpecList::Append(UInt32 eventClass, UInt32 eventKind)
{
    fSpecs.push_back(EventTypeSpec{eventClass, eventKind});
}

void CCarbonEventSpecList::AppendArray(const EventTypeSpec* table)
{
    if (!table)
        return;
    // Class 0 ends the table whatever its kind, so a table must contain such an entry.
    for (; table->eventClass != 0; ++table)
        fSpecs.push_back(*table);
}

void CCarbonEventSpecList::Remove(const EventTypeSpec& spec)
{
    Remove(spec.eventClass, spec.eventKind);
}

void CCarbonEventSpecList::Remove(UInt32 eventClass, UInt32 eventKind)
{
    auto it = std::find_if(fSpecs.begin(), fSpecs.end(), [&](const EventTypeSpec& s) {
        return s.eventClass == eventClass && s.eventKind == eventKind;
    });
    if (it != fSpecs.end())
        fSpecs.erase(it);
}

void CCarbonEventSpecList::RemoveAll(const CCarbonEventSpecList& other)
{
    const std::vector<EventTypeSpec> specs = other.fSpecs;  // other may be this list
    for (const EventTypeSpec& s : specs)
        Remove(s);
}
