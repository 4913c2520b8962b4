/*
 * Returns pointers to the live font and bitmap asset lists, not copies.
 */
#include "gameapi/framework/FrameworkGUIAssets.h"

#include "gameapi/gui/GUIAsset.h"

ISerialiseList* FrameworkGUIFontAssets()
{
    return &GUI_Fonts().assets;
}

ISerialiseList* FrameworkGUIBitmapAssets()
{
    return &GUI_Bitmaps().assets;
}
