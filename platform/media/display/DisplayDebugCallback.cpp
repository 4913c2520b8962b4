/*
 * Accepts any display as a choice without looking at its arguments.
 */
#include "platform/media/display/DisplayDebugCallback.h"

Boolean DisplayManagerDebugCallback(GDHandle, UInt32, void*)
{
    return true;
}
