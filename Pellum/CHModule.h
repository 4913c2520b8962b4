#pragma once

#include "Pellum/CHObject.h"
#include "platform/foundation/files/CFile.h"

#include <vector>

// A module: on this platform only the application bundle, the main module.
// Its handle object is named after the bundle folder's leaf name.
class CHModule : public CHObject {
public:
    CHModule(const CFile& file, const CString& name);
    ~CHModule() override;

    const CFile& GetFile() const { return fFile; }
    // Resource handles found through the module; empty for every module made here.
    std::vector<CHObject*>& GetResourceCache() { return fResourceCache; }

private:
    CFile fFile;
    std::vector<CHObject*> fResourceCache;
};

// Null name: the main module, made on first use and kept. Any other name: the
// module of exactly that name, 0 when there is none (never creates one).
HMODULE GetModuleHandleA(LPCSTR moduleName);
// The module's path in Windows style ('\' separators; the bundle's ends with
// one) in the default text encoding. At most size bytes are written: the
// path and a zero when it fits, else size bytes without a terminator. The
// result is the number of bytes of path written. A null module is the main
// module; a value that is no module gives 0 and an empty buffer.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

typedef HANDLE HRSRC;
// The resource of that name and type in the module: first among the resource
// handles it has handed out, then in its resource table. Modules made here
// have neither, so every lookup gives 0.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// The data size recorded for a resource handle; 0 for anything else (and no
// resource handle is ever made here).
DWORD SizeofResource(HMODULE module, HRSRC resource);
