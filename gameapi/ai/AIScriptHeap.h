#pragma once

// The script system's records and texts on the engine heap, each unit under
// its own tag.

#include "ry2api/rycore/rymemorymanager.h"

#include <cstring>

template <const char* Tag>
struct AIScriptHeap {
    template <class T>
    static T* Make()
    {
        return static_cast<T*>(RyMemAlloc(0, sizeof(T), alignof(T), Tag));
    }
    template <class T>
    static T* MakeZeroed()
    {
        T* p = Make<T>();
        if (p)
            std::memset(static_cast<void*>(p), 0, sizeof(T));
        return p;
    }
    static char* Dup(const char* text) { return text ? RyStrDup(0, text, Tag) : nullptr; }
    static void Free(void* p)
    {
        if (p)
            RyMemFree(0, p);
    }
};
