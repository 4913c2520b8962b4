#pragma once

// What the game hands the framework once at start-up: its things scene, its
// button-name alias hook and the still renderer that keeps the screen drawn
// while the permanent data loads.

#include <cstdint>

struct RyGScene;

// The things scene of the framework's globals, and the name it was loaded under.
void Framework_SetThingsScene(RyGScene* scene);
void Framework_SetThingsSceneRef(RyGScene* scene, const char* name);
RyGScene* Framework_GetThingsScene();
// Empty until a name is given; longer names are cut to 63 characters.
const char* Framework_GetThingsSceneName();

// Writes the glyph name of a pad-button action word into out, or leaves out
// unchanged when the word names no button.
using FrameworkButtonNameHook = void (*)(const char* action, char* out);
// Installs the hook GUI text uses for button names; null restores the default.
void Framework_SetButtonNameHook(FrameworkButtonNameHook hook);
FrameworkButtonNameHook Framework_GetButtonNameHook();
// Runs the installed hook (the default writes nothing).
void Framework_MapButtonName(const char* action, char* out);

// The still renderer: its draw state lives in the permanent buffer.
constexpr uint32_t kStillRenderStateBytes = 256;
struct StillRenderer {
    uint8_t* state = nullptr;
    uint8_t ready = 0;
};
extern StillRenderer gStillRenderer;
// Takes the renderer's state block (16-aligned, zeroed) from [*cursor, end)
// and marks it ready; without room nothing is taken and it stays not ready.
// A second call on a ready renderer changes nothing.
void StillRender_Init(StillRenderer* renderer, uint8_t** cursor, uint8_t* end);

// The character-system projects the permanent load reads.
struct ResContext;
// Registers the archive the project files are read from: the character
// system's animation projects pack (Paths_SetAnimProjectsPath).
void Framework_SetProjectArchive(const char* path);
// Loads a project file into the context as a character-system project
// resource and keeps it in the framework's project list; 1 when it loaded.
int32_t Framework_LoadProjectInto(ResContext* context, const char* path);
// Finishes the project loads of a context: the queued file requests are
// processed, so the projects are loaded on return.
void Framework_FinishProjects(ResContext* context);
// The framework's project list: one reference per loaded project; 0 for a
// null handle or a full list.
class ResourceRef;
constexpr int32_t kFrameworkProjectCapacity = 16;
int32_t Framework_ProjectListAdd(const ResourceRef* project);
int32_t Framework_ProjectCount();
const ResourceRef* Framework_Project(int32_t index);
// Drops every reference of the list.
void Framework_ReleaseProjects();

// The framework's split-screen state (null until one is made).
struct VirtualSplitScreen;
void Framework_SetSplitScreen(VirtualSplitScreen* state);
VirtualSplitScreen* Framework_GetSplitScreen();
// Switches the state to mode 2, once per process; false when it did nothing.
bool Framework_SetSplitScreenMode2(VirtualSplitScreen* state);
// Test support: lets the next call switch again.
void Framework_ForgetSplitScreenMode2();
