// Constant tables of shader byte code: the constant-table comment read with
// every offset and size checked against the comment, then every entry asked for.
#include "Tevra/Source/Direct3D/TvrD3DXConstantTable.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t words = size / 4;
    std::unique_ptr<uint32_t[]> code(new uint32_t[words ? words : 1]);
    if (words)
        std::memcpy(code.get(), data, words * 4);
    Tevra::ID3DXConstantTable* table = nullptr;
    if (Tevra::TvrGetShaderConstantTable(reinterpret_cast<const DWORD*>(code.get()), words * 4, &table) != D3D_OK ||
        !table)
        return 0;
    Tevra::D3DXCONSTANTTABLE_DESC desc{};
    table->GetDesc(&desc);
    if (desc.Creator)
        (void)std::strlen(desc.Creator);
    for (UINT i = 0; Tevra::D3DXHANDLE handle = table->GetConstant(nullptr, i); ++i) {
        Tevra::D3DXCONSTANT_DESC constant{};
        if (table->GetConstantDesc(handle, &constant, nullptr) != D3D_OK)
            continue;
        table->GetConstantByName(nullptr, constant.Name);
        // The default value lies inside the kept block.
        if (constant.DefaultValue && constant.Bytes)
            (void)static_cast<const volatile uint8_t*>(constant.DefaultValue)[constant.Bytes - 1];
    }
    table->Release();
    return 0;
}
