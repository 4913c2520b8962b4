#pragma once

// Effect instance files: each file read into an effect set becomes a record
// of the set, numbered with the smallest number no other record uses.

#include <cstdint>

struct VfxInstance;

struct VfxInstanceRecord {
    VfxInstanceRecord* next;
    int32_t number;
    uint8_t flags[5];
    char fileName[256];
    VfxInstance* first; // the instances the file placed
    VfxInstance* last;
    float values[2];
    void* owners[2];
};

struct VfxRecordList {
    VfxInstanceRecord* first = nullptr;
    VfxInstanceRecord* last = nullptr;
};

struct VfxSet {
    VfxRecordList* records = nullptr; // null: the set takes no instance files
    VfxInstanceRecord* current = nullptr;
};

// Reads the file into a new record of the set and returns its number; -1
// without a record list. A file that cannot be opened still leaves its
// record.
int32_t VfxSet_AddInstanceFile(VfxSet* set, const char* fileName);
// Frees every record of the set.
void VfxSet_FreeInstanceRecords(VfxSet* set);
