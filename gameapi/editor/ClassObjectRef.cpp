/*
 * Saves, loads and prints references to editor objects by name instead of by address, and fetches
 * the n-th object of an intrusive list. Writing stores the class name and object name; reading
 * looks the class up in the global registry and then searches that class for the object, so both
 * must exist before the reference is read. Saving and printing share one name lookup but use
 * different fallback texts for a nameless object.
 */
#include "gameapi/editor/ClassObjectRef.h"

#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/editor/EdStream.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <cstring>

namespace {

// The object's name into buffer: through the reference's name member when it
// has one flagged as the name, else the class's name member.
bool ReadName(const ClassObjectRef* ref, char* buffer, int32_t size)
{
    // A name reference without the name flag is ignored, and the class's own name member is used
    // instead.
    if (ref->nameRef && (ref->nameRef->flags & ED_REF_NAME)) {
        ref->nameRef->GetValue(ref->object, ED_TYPE_STRING, buffer, size);
        // The last byte is forced to zero in case the value filled the buffer, so size must be at
        // least 1. True is returned even for an empty name, which is why callers also test the
        // first character.
        buffer[size - 1] = '\0';
        return true;
    }
    return EdClass_GetObjectName(ref->classRecord, ref->object, buffer, size);
}

} // namespace

bool ClassObjectRef_Serialise(ClassObjectRef* ref, EdStream* stream)
{
    if (!ref || !stream)
        return false;
    if (stream->IsWriting()) {
        // A reference with only a class or only an object counts as empty and is stored as the
        // single byte 0.
        const uint8_t present = ref->classRecord && ref->object ? 1 : 0;
        stream->Write(&present, 1, 1);
        if (!present)
            return !stream->Failed();
        char className[128];
        RyStrNCpy(className, ref->classRecord->name, sizeof className);
        stream->WriteString(className);
        ref->classRecord->written = 1;
        char name[256] = "None";
        if (!ReadName(ref, name, sizeof name) || !name[0])
            RyStrNCpy(name, "None", sizeof name);
        stream->WriteString(name);
        return !stream->Failed();
    }

    // Cleared before anything is read, so every early return below leaves the reference empty. The
    // name reference is kept.
    ref->classRecord = nullptr;
    ref->object = nullptr;
    uint8_t present = 0;
    stream->Read(&present, 1, 1);
    if (!present || stream->Failed())
        return !stream->Failed();
    char className[128];
    char name[256];
    // Both strings are consumed before the class is looked up; otherwise an unknown class would
    // leave the stream in the middle of this value.
    stream->ReadString(className, sizeof className);
    stream->ReadString(name, sizeof name);
    if (stream->Failed())
        return false;
    EdClassRecord* record = EdClassRegistry_FindClass(&gEdClassRegistry, className);
    // An unknown class is not a stream error: the result is true with an empty reference, so
    // loading can go on.
    if (!record || !record->helper)
        return true;
    if (void* object = EdClass_FindObjectByName(record, name, nullptr, nullptr)) {
        ref->classRecord = record;
        ref->object = object;
    }
    return true;
}

void ClassObjectRef_GetText(const ClassObjectRef* ref, char* text, int32_t size)
{
    if (!text || size <= 0)
        return;
    if (!ref || !ref->classRecord || !ref->object) {
        RyStrNCpy(text, "None", size);
        return;
    }
    char name[128] = "";
    if (!ReadName(ref, name, sizeof name) || !name[0])
        RyStrNCpy(name, "No_Name", sizeof name);
    std::snprintf(text, static_cast<size_t>(size), "%s.%s", ref->classRecord->name ? ref->classRecord->name : "",
                 name);
}

void* ObjectList_GetAt(const ObjectListHeader* list, int32_t n, uint32_t linkOffset)
{
    if (!list || n < 0 || n >= list->count)
        return nullptr;
    // Each object's link: {next, prev} object pointers at linkOffset.
    auto link = [linkOffset](void* object, int which) {
        void* target;
        // The link is copied bytewise, so the offset needs no particular alignment and the
        // object's type need not be known.
        std::memcpy(&target, static_cast<char*>(object) + linkOffset + which * sizeof(void*), sizeof target);
        return target;
    };
    void* object;
    // With 10 objects, n = 7 is past 5, so the walk starts at the last object and takes 10 - 7 - 1
    // = 2 steps back; n = 5 takes 5 steps from the first. A null link ends either walk early and
    // gives null.
    if (n > list->count / 2) {
        object = list->last;
        for (int32_t i = 0; object && i < list->count - n - 1; ++i)
            object = link(object, 1);
    } else {
        object = list->first;
        for (int32_t i = 0; object && i < n; ++i)
            object = link(object, 0);
    }
    return object;
}
