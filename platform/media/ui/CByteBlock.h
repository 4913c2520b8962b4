#pragma once

#include "host/cf/MacTypes.h"

// A small owned copy of some bytes.
class CByteBlock {
public:
    CByteBlock() = default;
    // Copies size bytes from the source when size is at least 1 and there is
    // a source; a negative size gives an empty block.
    CByteBlock(SInt32 size, const void* source);
    CByteBlock(const CByteBlock& other);
    CByteBlock& operator=(const CByteBlock& other);
    ~CByteBlock();

    UInt8* GetData() const { return fData; }
    SInt32 GetSize() const { return fSize; }

private:
    UInt8* fData = nullptr;
    SInt32 fSize = 0;
};
