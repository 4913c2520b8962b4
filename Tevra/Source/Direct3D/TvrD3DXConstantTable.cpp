#include "Tevra/Source/Direct3D/TvrD3DXConstantTable.h"

#include "Tevra/Source/Direct3D/TvrCGUtilities.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrShaderReader.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Tevra {

TvrD3DXConstantTable::TvrD3DXConstantTable() = default;

TvrD3DXConstantTable::~TvrD3DXConstantTable()
{
    for (auto& entry : constants_) {
        delete[] entry.second->Name;
        delete entry.second;
        delete[] entry.first;
    }
}

HRESULT TvrD3DXConstantTable::GetDesc(D3DXCONSTANTTABLE_DESC* desc)
{
    if (!desc)
        return D3DXERR_INVALIDDATA;
    *desc = desc_;
    return D3D_OK;
}

HRESULT TvrD3DXConstantTable::GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* desc, UINT* count)
{
    if (!desc)
        return D3DXERR_INVALIDDATA;
    auto found = constants_.find(constant);
    if (found == constants_.end())
        return D3DXERR_INVALIDDATA;
    *desc = *found->second;
    if (count)
        *count = 1;
    return D3D_OK;
}

D3DXHANDLE TvrD3DXConstantTable::GetConstant(D3DXHANDLE, UINT index)
{
    return index < handles_.size() ? handles_[index] : nullptr;
}

D3DXHANDLE TvrD3DXConstantTable::GetConstantByName(D3DXHANDLE, LPCSTR name)
{
    if (!name)
        return nullptr;
    for (const auto& entry : constants_)
        if (entry.second->Name && std::strcmp(entry.second->Name, name) == 0)
            return entry.first;
    return nullptr;
}

HRESULT TvrD3DXConstantTable::Upload(IDirect3DDevice9* device, D3DXHANDLE constant, const float* data, UINT count,
                                     bool perConstant)
{
    if (!device || !data)
        return D3DERR_INVALIDCALL;
    D3DXCONSTANT_DESC desc{};
    if (GetConstantDesc(constant, &desc, nullptr) != D3D_OK)
        return D3D_OK;
    // perConstant: count is a multiplier of the constant's own register count.
    const UINT registers = perConstant ? desc.RegisterCount * count : count;
    if (pixelShader_)
        device->SetPixelShaderConstantF(desc.RegisterIndex, data, registers);
    else
        device->SetVertexShaderConstantF(desc.RegisterIndex, data, registers);
    return D3D_OK;
}

HRESULT TvrD3DXConstantTable::SetVector(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vector)
{
    return Upload(device, constant, vector ? &vector->x : nullptr, 1, true);
}

HRESULT TvrD3DXConstantTable::SetVectorArray(IDirect3DDevice9* device, D3DXHANDLE constant,
                                             const D3DXVECTOR4* vectors, UINT count)
{
    return Upload(device, constant, vectors ? &vectors->x : nullptr, count, false);
}

HRESULT TvrD3DXConstantTable::SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix)
{
    return Upload(device, constant, matrix ? &matrix->m[0][0] : nullptr, 1, true);
}

HRESULT TvrD3DXConstantTable::SetMatrixArray(IDirect3DDevice9* device, D3DXHANDLE constant,
                                             const D3DXMATRIX* matrices, UINT count)
{
    return Upload(device, constant, matrices ? &matrices->m[0][0] : nullptr, count, true);
}

void TvrD3DXConstantTable::AddConstant(char* handle, D3DXCONSTANT_DESC* desc)
{
    if (!desc) {
        delete[] handle;
        return;
    }
    auto inserted = constants_.emplace(handle, desc);
    if (!inserted.second) {
        // Handles are addresses of fresh copies, so this cannot happen.
        delete[] desc->Name;
        delete desc;
        delete[] handle;
        return;
    }
    handles_.push_back(handle);
}

void TvrD3DXConstantTable::SetDesc(const D3DXCONSTANTTABLE_DESC* desc)
{
    if (desc)
        desc_ = *desc;
}

namespace {

char* CopyName(const char* name, size_t length)
{
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length);
    copy[length] = 0;
    return copy;
}

uint32_t Load32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Load16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// True when [offset, offset + size) lies inside a block of length bytes.
bool Inside(uint32_t offset, uint32_t size, uint32_t length)
{
    return offset <= length && size <= length - offset;
}

// A zero-terminated text at offset inside the block; null when it runs off.
const char* TextAt(const uint8_t* block, uint32_t length, uint32_t offset, size_t* textLength)
{
    if (offset >= length)
        return nullptr;
    const void* end = std::memchr(block + offset, 0, length - offset);
    if (!end)
        return nullptr;
    *textLength = size_t(static_cast<const uint8_t*>(end) - (block + offset));
    return reinterpret_cast<const char*>(block + offset);
}

constexpr uint32_t kCTAB = 0x42415443;
constexpr uint32_t kHeaderBytes = 28;
constexpr uint32_t kConstantInfoBytes = 20;
constexpr uint32_t kTypeInfoBytes = 16;

// Reads a constant-table block (the comment's data after its code) into the
// table; false, with the table unchanged, when any field lies outside it.
bool ReadConstantTableBlock(TvrD3DXConstantTable* table, const uint32_t* words, size_t wordCount, bool pixel)
{
    if (wordCount > 0x7FFF)
        return false;
    const uint32_t length = uint32_t(wordCount * 4);
    std::unique_ptr<uint8_t[]> block(new uint8_t[length ? length : 1]);
    std::memcpy(block.get(), words, length);
    const uint8_t* b = block.get();
    if (length < kHeaderBytes)
        return false;
    const uint32_t creatorOffset = Load32(b + 4);
    const uint32_t version = Load32(b + 8);
    const uint32_t count = Load32(b + 12);
    const uint32_t infoOffset = Load32(b + 16);
    size_t creatorLength = 0;
    const char* creator = creatorOffset ? TextAt(b, length, creatorOffset, &creatorLength) : nullptr;
    if (creatorOffset && !creator)
        return false;
    if (count > length / kConstantInfoBytes || !Inside(infoOffset, count * kConstantInfoBytes, length))
        return false;

    struct Entry {
        const char* name;
        size_t nameLength;
        D3DXCONSTANT_DESC desc;
    };
    std::vector<Entry> entries;
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* info = b + infoOffset + i * kConstantInfoBytes;
        Entry entry{};
        entry.name = TextAt(b, length, Load32(info), &entry.nameLength);
        const uint32_t typeOffset = Load32(info + 12);
        const uint32_t defaultOffset = Load32(info + 16);
        if (!entry.name || !Inside(typeOffset, kTypeInfoBytes, length))
            return false;
        const uint8_t* type = b + typeOffset;
        D3DXCONSTANT_DESC& d = entry.desc;
        d.RegisterSet = Load16(info + 4);
        d.RegisterIndex = Load16(info + 6);
        d.RegisterCount = Load16(info + 8);
        d.Class = Load16(type);
        d.Type = Load16(type + 2);
        d.Rows = Load16(type + 4);
        d.Columns = Load16(type + 6);
        d.Elements = Load16(type + 8);
        d.StructMembers = Load16(type + 10);
        const uint32_t memberOffset = Load32(type + 12);
        // Struct member records are 8 bytes each (name, type-info offsets).
        if (d.StructMembers && !Inside(memberOffset, d.StructMembers * 8u, length))
            return false;
        if (defaultOffset) {
            const uint64_t bytes = uint64_t(d.Rows) * d.Columns * 4 * d.Elements;
            if (bytes > length || !Inside(defaultOffset, uint32_t(bytes), length))
                return false;
            d.Bytes = uint32_t(bytes);
            d.DefaultValue = b + defaultOffset;
        }
        entries.push_back(entry);
    }

    for (const Entry& entry : entries) {
        D3DXCONSTANT_DESC* d = TvrAddConstantDesc(table, entry.name, entry.nameLength);
        const char* name = d->Name;
        *d = entry.desc;
        d->Name = name;
    }
    const D3DXCONSTANTTABLE_DESC desc{creator, version, count};
    table->SetDesc(&desc);
    table->SetPixelShader(pixel ? 1 : 0);
    table->KeepBlock(std::move(block));
    return true;
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// The decimal digits from at (before end), saturating; 0 without digits.
uint32_t ParseNumber(const std::string& text, size_t at, size_t end)
{
    uint64_t value = 0;
    for (; at < end && at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min<uint64_t>(value * 10 + uint64_t(text[at] - '0'), 0xFFFFFFFFu);
    return uint32_t(value);
}

// The register listing of hand-written program text.
void ReadRegisterListing(TvrD3DXConstantTable* table, const char* text)
{
    const std::string t(text);
    const bool pixel = t.find("!!ARBfp1.0") != std::string::npos;
    size_t at = t.find("# Registers:");
    if (at == std::string::npos)
        return;
    at = t.find("Size", at);
    if (at == std::string::npos || at + 10 > t.size())
        return;
    at = t.find('#', at + 10);
    if (at == std::string::npos)
        return;
    size_t cursor = t.find_first_of(" \t", at);
    const size_t end = t.find("#\n", at);
    if (cursor == std::string::npos || end == std::string::npos)
        return;

    UINT rows = 0;
    auto skipBlanks = [&](size_t p) {
        while (p < t.size() && IsSpace(t[p]))
            ++p;
        return p;
    };
    // A row that cannot be read ends the listing; the rows before it stay.
    while (cursor < end) {
        size_t p = skipBlanks(cursor);
        const size_t nameEnd = t.find(' ', p);
        if (nameEnd == std::string::npos)
            break;
        const std::string name = t.substr(p, nameEnd - p);
        p = skipBlanks(nameEnd);
        if (p >= t.size())
            break;
        const char file = t[p];
        const size_t numberEnd = t.find(' ', p);
        if (numberEnd == std::string::npos)
            break;
        const uint32_t number = ParseNumber(t, p + 1, numberEnd);
        p = skipBlanks(numberEnd);
        const uint32_t count = ParseNumber(t, p, t.size()) & 0xFF;
        const size_t next = t.find(' ', p);

        D3DXCONSTANT_DESC* d = TvrAddConstantDesc(table, name.data(), name.size());
        d->Class = D3DXPC_VECTOR;
        d->Rows = 1;
        d->Columns = 1;
        d->Bytes = 16;
        switch (file) {
        case 'B': case 'b': d->RegisterSet = D3DXRS_BOOL; d->Type = D3DXPT_BOOL; break;
        case 'C': case 'c': d->RegisterSet = D3DXRS_FLOAT4; d->Type = D3DXPT_FLOAT; break;
        case 'I': case 'i': d->RegisterSet = D3DXRS_INT4; d->Type = D3DXPT_INT; break;
        case 'S': case 's': d->RegisterSet = D3DXRS_SAMPLER; d->Type = D3DXPT_SAMPLER; break;
        default: break;
        }
        if (d->Type != 0) {
            d->RegisterIndex = number & 0xFF;
            d->RegisterCount = count;
        }
        ++rows;
        if (next == std::string::npos)
            break;
        cursor = next;
    }
    const D3DXCONSTANTTABLE_DESC desc{nullptr, 0, rows};
    table->SetDesc(&desc);
    table->SetPixelShader(pixel ? 1 : 0);
}

} // namespace

D3DXCONSTANT_DESC* TvrAddConstantDesc(TvrD3DXConstantTable* table, const char* name, size_t nameLength)
{
    auto* desc = new D3DXCONSTANT_DESC{};
    desc->Name = CopyName(name, nameLength);
    table->AddConstant(CopyName(name, nameLength), desc);
    return desc;
}

HRESULT TvrGetShaderConstantTable(const DWORD* function, size_t maxBytes, ID3DXConstantTable** result)
{
    if (!function || !result || maxBytes < 4)
        return D3DXERR_INVALIDDATA;
    *result = nullptr;
    auto* table = new TvrD3DXConstantTable();
    const uint32_t first = function[0];
    if (TvrIsShaderVersion(first) || TvrIsPreshaderVersion(first)) {
        // Only within the program as its structure measures it: a comment
        // read token by token must not reach past the end token.
        const size_t limit = TvrShaderTokenCount(function, maxBytes);
        bool found = false;
        for (size_t pos = 1; pos < limit;) {
            const uint32_t token = function[pos++];
            if ((token & 0xFFFF) == kTvrShaderEndToken)
                break;
            if ((token & 0xFFFF) != kTvrShaderCommentOpcode)
                continue;
            const size_t words = (token >> 16) & 0x7FFF;
            if (words > limit - pos)
                break;
            if (words >= 1 && function[pos] == kCTAB) {
                found = true;
                if (!ReadConstantTableBlock(table, function + pos + 1, words - 1, TvrIsPixelShaderVersion(first))) {
                    delete table;
                    return D3DXERR_INVALIDDATA;
                }
                break;
            }
            pos += words;
        }
        if (!found) {
            delete table;
            return D3DERR_NOTAVAILABLE;
        }
    } else {
        const char* text = reinterpret_cast<const char*>(function);
        std::string bounded;
        if (maxBytes != kTvrShaderNoLength) {
            bounded.assign(text, strnlen(text, maxBytes));
            text = bounded.c_str();
        }
        if (std::strstr(text, "cgc version")) {
            TvrCGUtilities utilities(text);
            utilities.BuildConstantTable(table);
        } else {
            ReadRegisterListing(table, text);
        }
    }
    table->AddRef();
    *result = table;
    return D3D_OK;
}

HRESULT D3DXGetShaderConstantTable(const DWORD* function, ID3DXConstantTable** table)
{
    return TvrGetShaderConstantTable(function, kTvrShaderNoLength, table);
}

} // namespace Tevra
