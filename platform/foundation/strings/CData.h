#pragma once

#include "host/cf/CFData.h"

// A growable byte buffer whose usable bytes start on a chosen alignment. The
// storage is one mutable data object whose length is always size + alignment;
// the spare bytes leave room to shift the usable start onto the alignment.
struct CData {
    explicit CData(UInt32 initialSize = 0, UInt32 alignment = 0);
    CData(const CData& other);
    CData& operator=(const CData& other);
    ~CData();

    UInt32 GetSize() const { return fSize; }
    UInt32 GetAlignment() const { return fAlignment; }
    // Aligned start plus offset; null when empty or the offset is not below the size.
    void* GetPtr(UInt32 offset = 0) const;

    // Resizes, keeping the leading bytes. With clear set, bytes gained beyond
    // a non-zero old size are zeroed. False when the storage cannot be had or
    // the size does not fit 32 bits (the buffer is then unchanged).
    bool SetSize(UInt32 newSize, bool clear = false);
    bool EnsureSize(UInt32 minimumSize, bool clear = false);
    // Grows by count and copies the source (when given) into the new bytes;
    // their address, or null when growing failed.
    void* Append(UInt32 count, const void* source = nullptr);
    void Assign(const CData& other);
    // Empties the buffer for good: size 0, storage released.
    void Reset();

    CFMutableDataRef GetCFData() const { return fData; }

private:
    UInt32 Shift() const;

    UInt32 fSize;
    CFMutableDataRef fData;
    UInt32 fAlignment;
};
