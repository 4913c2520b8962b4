#include "platform/foundation/system/CRefCounted.h"

CRefCounted::~CRefCounted() = default;

void CRefCounted::Dispose() {}

SInt32 CRefCounted::AddRef()
{
    return fCount.fetch_add(1, std::memory_order_seq_cst) + 1;
}

SInt32 CRefCounted::Release()
{
    // Only the value this subtraction produced decides, so exactly one caller
    // sees the count reach 0.
    SInt32 count = fCount.fetch_sub(1, std::memory_order_seq_cst) - 1;
    if (count > 0)
        return count;
    delete this;
    return 0;
}

SInt32 CRefCounted::GetRefCount() const
{
    return fCount.load(std::memory_order_seq_cst);
}
