// Reads RECT apart from the drawing layer's headers, which declare their own
// geometry records.
#include "Tevra/Source/Direct3D/D3D9Types.h"
#include "platform/foundation/system/GeometryTypes.h"

void TvrRectFields(const RECT& rect, int32_t out[4])
{
    out[0] = rect.left;
    out[1] = rect.top;
    out[2] = rect.right;
    out[3] = rect.bottom;
}
