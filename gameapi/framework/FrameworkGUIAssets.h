#pragma once

class ISerialiseList;

// The two global GUI asset lists the framework's shutdown empties.
ISerialiseList* FrameworkGUIFontAssets();
ISerialiseList* FrameworkGUIBitmapAssets();

