#include "CoreBindings/Core/CBValueTransform.h"

#include "CoreBindings/Core/CBDebug.h"

void CBValueTransform::Release()
{
    CBAssert(mRefCount >= 1);
    // A count already at 0 is not taken below it (the object would be
    // destroyed twice).
    if (mRefCount == 0)
        return;
    mRefCount--;
    if (mRefCount == 0)
        delete this;
}
