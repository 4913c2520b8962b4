// Program text as shaders hand it over: compiler parameter lines, register
// listings and declaration lines read, and the fragment patch applied.
#include "Tevra/Source/Direct3D/TvrCGUtilities.h"
#include "Tevra/Source/Direct3D/TvrD3DXConstantTable.h"
#include "Tevra/Source/Direct3D/TvrDirect3DShader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // The text up to its first zero, as the readers take it, kept in whole words.
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    text.append(4, '\0');

    Tevra::TvrCGUtilities utilities(text.c_str());
    Tevra::TvrD3DXConstantTable table;
    utilities.BuildConstantTable(&table);
    for (uint32_t flags : {0x1u, 0x30003u, 0xFFFFu, 0x20000u})
        utilities.PatchFragmentProgram(flags);

    Tevra::ID3DXConstantTable* listing = nullptr;
    if (Tevra::TvrGetShaderConstantTable(reinterpret_cast<const DWORD*>(text.data()), text.size(), &listing) ==
            D3D_OK &&
        listing)
        listing->Release();

    Tevra::TvrShaderDeclarations declarations;
    Tevra::ParseShaderDeclarations(reinterpret_cast<const DWORD*>(text.data()), declarations, text.size());
    return 0;
}
