#pragma once

#include "Tevra/Source/Direct3D/TvrDirect3DObject.h"

// The resource methods the emulation does not keep (private data, priority,
// preloading, the type), answered from a resource kind's fixed answers.
namespace Tevra {

template <class Interface, const TvrResourceAnswers& Answers>
class TvrFixedResourceMethods : public Interface {
public:
    HRESULT SetPrivateData(REFGUID, const void*, DWORD, DWORD) override { return Answers.privateData; }
    HRESULT GetPrivateData(REFGUID, void*, DWORD*) override { return Answers.privateData; }
    HRESULT FreePrivateData(REFGUID) override { return Answers.privateData; }
    DWORD SetPriority(DWORD) override { return Answers.priority; }
    DWORD GetPriority() override { return Answers.priority; }
    void PreLoad() override {}
    DWORD GetType() override { return Answers.type; }
};

} // namespace Tevra
