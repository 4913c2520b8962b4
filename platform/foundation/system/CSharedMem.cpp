/*
 * Shares one malloc'ed block among handles through a separately allocated owner count. Copying and
 * assigning add an owner, while Allocate, assignment and destruction give one up through Release,
 * which frees block and count with the last owner.
 */
#include "platform/foundation/system/CSharedMem.h"

#include <cstdlib>
#include <new>

CSharedMem::CSharedMem(uint32_t size)
{
    if (size != 0)
        Allocate(size);
}

CSharedMem::CSharedMem(const CSharedMem& other) : shared_(other.shared_), size_(other.size_)
{
    // Relaxed order is enough: the source handle already owns the block, so the count cannot reach
    // 0 meanwhile.
    if (shared_)
        shared_->owners.fetch_add(1, std::memory_order_relaxed);
}

CSharedMem& CSharedMem::operator=(const CSharedMem& other)
{
    if (this == &other || shared_ == other.shared_)
        return *this;
    if (other.shared_)
        other.shared_->owners.fetch_add(1, std::memory_order_relaxed);
    Release();
    shared_ = other.shared_;
    size_ = other.size_;
    return *this;
}

CSharedMem::~CSharedMem()
{
    Release();
}

bool CSharedMem::Allocate(uint32_t size)
{
    Release();
    if (size == 0)
        return true;
    void* block = std::malloc(size);
    if (!block)
        return false;
    shared_ = new (std::nothrow) Shared{{1}, block};
    if (!shared_) {
        // No Shared record owns the block yet, so it must be freed here.
        std::free(block);
        return false;
    }
    size_ = size;
    return true;
}

void CSharedMem::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last owner. The
    // acquire-release order makes the other owners' writes to the block complete before it is
    // freed.
    if (shared_ && shared_->owners.fetch_sub(1, std::memory_order_acq_rel) <= 1) {
        std::free(shared_->block);
        delete shared_;
    }
    shared_ = nullptr;
    size_ = 0;
}
