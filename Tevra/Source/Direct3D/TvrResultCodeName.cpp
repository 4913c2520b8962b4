/*
 * Turns a Direct3D result code into text by searching a constant table, and falls back to the
 * code's hex digits when no entry matches. It keeps no mutable state, so calls need no order.
 */
#include "Tevra/Source/Direct3D/TvrResultCodeName.h"

namespace Tevra {

namespace {

struct NamedCode {
    uint32_t value;
    const char* name;
};

const NamedCode kResultCodes[] = {
    {0, "D3D_OK"},
    {0x887600AA, "DDERR_NO3D - unimplemented API call?"},
    {0x8876017C, "D3DERR_OUTOFVIDEOMEMORY"},
    {0x88760818, "D3DERR_WRONGTEXTUREFORMAT"},
    {0x88760819, "D3DERR_UNSUPPORTEDCOLOROPERATION"},
    {0x8876081A, "D3DERR_UNSUPPORTEDCOLORARG"},
    {0x8876081B, "D3DERR_UNSUPPORTEDALPHAOPERATION"},
    {0x8876081C, "D3DERR_UNSUPPORTEDALPHAARG"},
    {0x8876081D, "D3DERR_TOOMANYOPERATIONS"},
    {0x8876081E, "D3DERR_CONFLICTINGTEXTUREFILTER"},
    {0x8876081F, "D3DERR_UNSUPPORTEDFACTORVALUE"},
    {0x88760821, "D3DERR_CONFLICTINGRENDERSTATE"},
    {0x88760822, "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
    {0x88760826, "D3DERR_CONFLICTINGTEXTUREPALETTE"},
    {0x88760827, "D3DERR_DRIVERINTERNALERROR"},
    {0x88760866, "D3DERR_NOTFOUND"},
    {0x88760867, "D3DERR_MOREDATA"},
    {0x88760868, "D3DERR_DEVICELOST"},
    {0x88760869, "D3DERR_DEVICENOTRESET"},
    {0x8876086A, "D3DERR_NOTAVAILABLE"},
    {0x8876086B, "D3DERR_INVALIDDEVICE"},
    {0x8876086C, "D3DERR_INVALIDCALL"},
    {0x8876086D, "D3DERR_DRIVERINVALIDCALL"},
};

} // namespace

CString TvrResultCodeName(int32_t result)
{
    // The table holds unsigned values while failure codes arrive as negative int32_t, so the cast
    // makes them comparable: -2005530516 becomes 0x8876086C and finds D3DERR_INVALIDCALL.
    for (const NamedCode& code : kResultCodes)
        if (code.value == uint32_t(result))
            return CString(code.name);
    CString text;
    text.Format("Unknown error 0x%X", unsigned(uint32_t(result)));
    return text;
}

} // namespace Tevra
