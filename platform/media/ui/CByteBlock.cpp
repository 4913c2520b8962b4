/*
 * Manages a heap array together with its length; an empty block is a null pointer with size 0, and
 * copying one gives another empty block.
 */
#include "platform/media/ui/CByteBlock.h"

#include <cstring>
#include <utility>

CByteBlock::CByteBlock(SInt32 size, const void* source)
{
    if (size < 1)
        return;
    fData = new UInt8[size_t(size)];
    fSize = size;
    if (source)
        std::memcpy(fData, source, size_t(size));
    else
        std::memset(fData, 0, size_t(size));
}

CByteBlock::CByteBlock(const CByteBlock& other) : CByteBlock(other.fSize, other.fData)
{
}

CByteBlock& CByteBlock::operator=(const CByteBlock& other)
{
    if (this != &other) {
        // The copy is complete before this block changes, so a failed allocation leaves it intact.
        // After the swap, the temporary's destructor frees the old bytes.
        CByteBlock copy(other);
        std::swap(fData, copy.fData);
        std::swap(fSize, copy.fSize);
    }
    return *this;
}

CByteBlock::~CByteBlock()
{
    delete[] fData;
}
