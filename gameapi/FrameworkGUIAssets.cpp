/*
 * Hands out two shared lists, each built when first asked for.
 */
#include "gameapi/FrameworkGUIAssets.h"

#include "gameapi/ISerialise.h"

ISerialiseList* FrameworkGUIFontAssets()
{
    static ISerialiseList fonts;
    return &fonts;
}

ISerialiseList* FrameworkGUIBitmapAssets()
{
    static ISerialiseList bitmaps;
    return &bitmaps;
}
