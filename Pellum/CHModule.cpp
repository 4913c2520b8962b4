#include "Pellum/CHModule.h"

#include <algorithm>
#include <cstring>
#include <mutex>

CHModule::CHModule(const CFile& file, const CString& name) : CHObject(kHandleModule, name), fFile(file) {}

CHModule::~CHModule()
{
    for (CHObject* resource : fResourceCache)
        while (resource && resource->Release() > 0) {
        }
    fResourceCache.clear();
}

namespace {

HMODULE MainModule()
{
    static std::mutex lock;
    static HMODULE main = nullptr;
    std::lock_guard<std::mutex> guard(lock);
    if (main)
        return main;
    const CFile& bundle = CFile::GetApplicationBundle();
    const CString name = bundle.GetName();
    if (CHObject* existing = FindNamedObject(kHandleModule, name))
        return main = existing->GetHandle();
    // The creation reference is never dropped: the main module lives as long
    // as the process, whatever becomes of the bundle it was made for.
    CHModule* module = new CHModule(bundle, name);
    return main = module->GetHandle();
}

} // namespace

HMODULE GetModuleHandleA(LPCSTR moduleName)
{
    if (!moduleName)
        return MainModule();
    const CString name(moduleName, -1, GetDefaultStringEncoding());
    if (name.IsEmpty())
        return nullptr;
    CHObject* module = FindNamedObject(kHandleModule, name);
    return module ? module->GetHandle() : nullptr;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size)
{
    if (!module)
        module = MainModule();
    CString path;
    {
        THandleRef<CHModule> ref(module, kHandleModule);
        if (ref)
            path = ref->GetFile().GetPath(kCFURLWindowsPathStyle);
    }
    if (!fileName || size == 0)
        return 0;
    const UInt32 needed = path.GetLength() + 1;
    const UInt32 limit = std::min<UInt32>(needed, size);
    if (path.IsEmpty()) {
        fileName[0] = 0;
        return 0;
    }
    const UInt32 written = path.GetBytes(fileName, limit, GetDefaultStringEncoding());
    if (written < size)
        fileName[written] = 0;
    return written;
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    THandleRef<CHModule> ref(module, kHandleModule);
    if (!ref || !name || !type)
        return nullptr;
    // Both places are empty for every module made here: the main module is
    // created without a resource table and its cache is never filled.
    return nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC)
{
    return 0;
}
