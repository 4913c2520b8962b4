#pragma once

#include <atomic>
#include <cstdint>

// A handle to a heap block that several handles may share. Copying a handle
// shares the block and counts one more owner; the last owner frees it. The
// block's contents are not initialised.
class CSharedMem {
public:
    explicit CSharedMem(uint32_t size = 0);
    CSharedMem(const CSharedMem& other);
    CSharedMem& operator=(const CSharedMem& other);
    virtual ~CSharedMem();

    // Gives the handle a new block; a block it already holds is released first.
    // False when the memory cannot be had (the handle is then empty).
    bool Allocate(uint32_t size);
    void* GetPointer() const { return shared_ ? shared_->block : nullptr; }
    uint32_t GetSize() const { return shared_ ? size_ : 0; }

private:
    struct Shared {
        std::atomic<int32_t> owners;
        void* block;
    };

    void Release();

    Shared* shared_ = nullptr;
    uint32_t size_ = 0;
};
