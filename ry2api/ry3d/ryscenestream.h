#pragma once

// The generic array, block and object readers of the scene stream, shared by
// the chunk readers.

#include "ry2api/ry3d/ryscenefile.h"

#include <atomic>
#include <new>
#include <type_traits>

// Kinds of registered objects, in the low two bits of an object's tag; the
// rest of the tag names the element or object type.
enum : uint32_t { RY_SCENE_OBJ_OBJECT = 1, RY_SCENE_OBJ_ARRAY = 2, RY_SCENE_OBJ_BLOCK = 3 };

uint32_t RySceneNextTypeTag();
template <typename T>
uint32_t RySceneTypeTag()
{
    static const uint32_t tag = RySceneNextTypeTag();
    return tag;
}

inline bool RySceneFailed(const RySceneArchive* a) { return a->failed || a->archive.failed; }
void RySceneFail(RySceneArchive* a, const char* why);

// The registered object `index` when its tag is `tag`; false (load failed)
// otherwise. `size` receives its elements or bytes.
bool RySceneLookup(RySceneArchive* a, uint32_t index, uint32_t tag, void** object, uint32_t* size);

// New elements: default-constructed, or set by the element type's initialiser.
template <typename T>
void RySceneConstruct(T* element)
{
    new (element) T();
}
void RySceneConstruct(RYMTL* element);
void RySceneConstruct(RyLightmapRecord* element);

// Storage for `count` elements checked against the stream bytes left (each
// element takes at least `minBytes` of the stream).
template <typename T>
T* RySceneAllocElements(RySceneArchive* a, uint32_t count, uint32_t minBytes)
{
    if (RySceneFailed(a)) return nullptr;
    if (static_cast<uint64_t>(count) * minBytes > RySceneArchiveBytesLeft(a)) {
        RySceneFail(a, "array count past the end of the stream");
        return nullptr;
    }
    return static_cast<T*>(RySceneAlloc(a, static_cast<uint64_t>(count) * sizeof(T), 16));
}

// An array in the stream form: a reference word, then for a new array its
// elements through `read`. `discard` reads the elements into scratch storage
// and keeps none (the array takes a null object entry).
template <typename T, typename Reader>
bool RySceneArrayRead(RyArenaArray<T>* array, RySceneArchive* a, uint32_t minBytes, Reader read, bool discard = false)
{
    if (RySceneFailed(a)) return false;
    uint32_t r = RyArchiveReadU32(a);
    if (RySceneFailed(a)) return false;
    if (r == 0) {
        array->data = nullptr;
        return true;
    }
    const uint32_t tag = (RySceneTypeTag<T>() << 2) | RY_SCENE_OBJ_ARRAY;
    if (r & 0xC0000000u) {
        if ((r >> 30) != 2) RyArchiveReadU32(a);
        void* object = nullptr;
        uint32_t elements = 0;
        if (!RySceneLookup(a, r & 0x3FFFFFFFu, tag, &object, &elements)) return false;
        if (discard) return true;
        array->data = static_cast<T*>(object);
        // The shared storage bounds what this array may use of it.
        array->capacity = object ? elements : 0;
        if (array->count > array->capacity) array->count = array->capacity;
        return !RySceneFailed(a);
    }
    if (discard) {
        if (static_cast<uint64_t>(r) * minBytes > RySceneArchiveBytesLeft(a)) {
            RySceneFail(a, "array count past the end of the stream");
            return false;
        }
        if (!RyArchiveAddObject(a, nullptr, tag, 0)) return false;
        alignas(T) unsigned char scratch[sizeof(T)] = {};
        for (uint32_t i = 0; i < r && !RySceneFailed(a); ++i) {
            T* element = reinterpret_cast<T*>(scratch);
            RySceneConstruct(element);
            read(element);
        }
        return !RySceneFailed(a);
    }
    array->arena = a->arena;
    if (r != array->capacity || !array->data) {
        T* storage = RySceneAllocElements<T>(a, r, minBytes);
        if (!storage) return false;
        array->data = storage;
        array->capacity = r;
    } else if (static_cast<uint64_t>(r) * minBytes > RySceneArchiveBytesLeft(a)) {
        RySceneFail(a, "array count past the end of the stream");
        return false;
    }
    array->count = r;
    if (!RyArchiveAddObject(a, array->data, tag, r)) return false;
    for (uint32_t i = 0; i < r; ++i) RySceneConstruct(&array->data[i]);
    for (uint32_t i = 0; i < r && !RySceneFailed(a); ++i) read(&array->data[i]);
    return !RySceneFailed(a);
}

// A plain object behind a reference word: a new one is allocated, constructed,
// registered and read by `read`; a back reference shares an earlier one.
template <typename T, typename Reader>
bool RySceneObjectRead(T** field, RySceneArchive* a, Reader read)
{
    if (RySceneFailed(a)) return false;
    uint32_t r = RyArchiveReadU32(a);
    if (RySceneFailed(a)) return false;
    if (r == 0) {
        *field = nullptr;
        return true;
    }
    const uint32_t tag = (RySceneTypeTag<T>() << 2) | RY_SCENE_OBJ_OBJECT;
    if (r & 0xC0000000u) {
        if ((r >> 30) != 2) RyArchiveReadU32(a);
        void* object = nullptr;
        uint32_t size = 0;
        if (!RySceneLookup(a, r & 0x3FFFFFFFu, tag, &object, &size)) return false;
        *field = static_cast<T*>(object);
        return !RySceneFailed(a);
    }
    T* object = static_cast<T*>(RySceneAlloc(a, sizeof(T), alignof(T) < 4 ? 4 : alignof(T)));
    if (!object) return false;
    RySceneConstruct(object);
    if (!RyArchiveAddObject(a, object, tag, 1)) return false;
    *field = object;
    return read(object) && !RySceneFailed(a);
}

// Arrays of plain words and values.
void RySceneU32ArrayRead(RyArenaArray<uint32_t>* array, RySceneArchive* a);
void RySceneU8ArrayRead(RyArenaArray<uint8_t>* array, RySceneArchive* a);
void RySceneWords2ArrayRead(RyArenaArray<RyWords2>* array, RySceneArchive* a);
void RySceneWords3ArrayRead(RyArenaArray<RyWords3>* array, RySceneArchive* a);
void RySceneWords4ArrayRead(RyArenaArray<RyWords4>* array, RySceneArchive* a);
