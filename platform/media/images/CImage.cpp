#include "platform/media/images/CImage.h"

#include "platform/foundation/system/Pending.h"

CImage::CImage(int, int, short, bool)
{
}

CImage::~CImage()
{
}

void CImage::SetPixels(int, int, int, int, const void*)
{
    PENDING("CImage::SetPixels");
}
