#include "gameapi/framework/FrameworkGUIAssets.h"

#include "gameapi/gui/ISerialise.h"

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
