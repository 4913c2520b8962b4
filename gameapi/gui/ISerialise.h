#pragma once

#include <cstdint>

// An object that copies itself and registers its properties for the class
// system; items of an ISerialiseList link to the next item.
class ISerialise {
public:
    virtual ~ISerialise() = default;

    ISerialise* next = nullptr;
};

// A list that owns its items. Its destructor (supplied by the platform's glue)
// deletes every item once, in list order, and clears the header.
class ISerialiseList {
public:
    ISerialiseList() = default;
    ISerialiseList(const ISerialiseList&) = delete;
    ISerialiseList& operator=(const ISerialiseList&) = delete;
    virtual ~ISerialiseList();

    ISerialise* first = nullptr;
    ISerialise* last = nullptr;
    uint32_t count = 0;
};
