#pragma once

#include "host/events/EventLoop.h"

#include <vector>

// An ordered list of event types, duplicates allowed.
class CCarbonEventSpecList {
public:
    using EventTypeSpec = host::events::EventTypeSpec;

    CCarbonEventSpecList() = default;
    CCarbonEventSpecList(UInt32 eventClass, UInt32 eventKind);
    // A table ended by an entry of class 0; the end entry is not kept.
    explicit CCarbonEventSpecList(const EventTypeSpec* table);
    virtual ~CCarbonEventSpecList() = default;

    UInt32 Count() const { return UInt32(fSpecs.size()); }
    // Null when the list is empty.
    const EventTypeSpec* GetList() const { return fSpecs.empty() ? nullptr : fSpecs.data(); }

    void Append(const CCarbonEventSpecList& other);
    void Append(UInt32 eventClass, UInt32 eventKind);
    void AppendArray(const EventTypeSpec* table);
    // The first entry equal in class and kind; nothing when none is.
    void Remove(const EventTypeSpec& spec);
    void Remove(UInt32 eventClass, UInt32 eventKind);
    // For each entry of the other list in order, its first match here.
    void RemoveAll(const CCarbonEventSpecList& other);

private:
    std::vector<EventTypeSpec> fSpecs;
};
