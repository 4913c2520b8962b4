#pragma once

// The compile call of shader object creation, in the shape of the D3DX
// compile: generated shader text to ARB program text in a D3DX buffer, with
// the constant table read from that text.

#include <cstdint>

namespace Tevra {
class ID3DXBuffer;
class ID3DXConstantTable;
} // namespace Tevra

constexpr int32_t RY_D3DXERR_INVALIDDATA = int32_t(0x88760B59u);

// 0 on success or D3DXERR_INVALIDDATA. `source` is read up to its terminating
// zero (`length`, `defines`, `include`, `flags` and `errors` are not used; no
// error text is returned). A profile beginning with "ps" compiles for the
// fragment stage, any other for the vertex stage. On success `code` receives
// a new buffer with the program text and its terminating zero, and
// `constants`, when not null, a new constant table. Compiles are serialised;
// the caller's OpenGL context is current again on return.
int32_t RyCompileShaderCg(const char* source, uint32_t length, const void* defines, void* include, const char* entry,
                          const char* profile, uint32_t flags, Tevra::ID3DXBuffer** code, Tevra::ID3DXBuffer** errors,
                          Tevra::ID3DXConstantTable** constants);

// A new constant table read from program text; D3DXERR_INVALIDDATA when
// either argument is null.
int32_t RyConstantTableFromProgram(const char* text, Tevra::ID3DXConstantTable** table);

// The compiler's version text, for build stamps of cached programs.
const char* RyShaderCompilerVersion();
