#pragma once

// The game's calls on the GUI thing: page collections it loads for its own
// screens and the GUI objects it keeps by name.

class PageCollection;
class GUIDrawObject;

// Loads a GUI page-collection file through the GUI thing and fixes up its
// instances; null without a GUI thing or when the file gives nothing.
PageCollection* GameGui_LoadPageCollection(const char* path);
// The GUI group "DontDraw", looked up once the GUI is there (null: none).
extern GUIDrawObject* gGuiDontDrawGroup;
