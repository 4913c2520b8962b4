#pragma once

// The framework thing that owns the GUI at run time: the GUI files' page
// collections and the library of shared pages, the parser they are read
// with, the play engine's frames and draws, name searches, and the deferred
// deletes of collections.

#include "gameapi/framework/BaseThing.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/gui/GUI3DObjects.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIDrawObject.h"
#include "gameapi/gui/GUIParser.h"

#include <cstdint>
#include <mutex>
#include <vector>

class GUIParticle;

// The newest file version the GUI takes.
constexpr float kGUIMaxFileVersion = 44.0f;

// Held while GUI data is linked or walked: by the start-up task while it
// adds a file's collections and changes the display, and by the GUI thing's
// update and draw.
std::recursive_mutex& GUI_MemoryLock();

// The GUI project's switches and files, read from its "ProjectProperties"
// block; a changed "LibraryFile" loads that library.
class GUIProjectProperties : public ISerialise {
public:
    GUIProjectProperties();
    void RegisterProperties(ISerialiser* serialiser) override;

    LanguageSettings languages;
    PlatformSettings platforms;
    GUIFixedStringN<256> toolVersionFile;
    GUIFixedStringN<256> spare;
    GUIFixedStringN<256> particleTexture;
    GUIFixedStringN<256> particleTypeFile;
    GUIFixedStringN<256> translationCSVFile;
    GUIFixedStringN<256> libraryFile;
};

// On while an imposed state that pauses is current.
bool GUI_FrameworkPaused();

// A walk over a tree of draw objects: Visit sees each object, and the walk
// goes down into an object's children only while Continue answers true.
class IVisitor {
public:
    virtual void Visit(GUIDrawObject* object) = 0;
    virtual bool Continue() = 0;

protected:
    ~IVisitor() = default;
};
// Pre-order, depth first: a false Continue skips the object's children but
// not its later siblings.
void GUI_VisitTree(GUIDrawObject* object, IVisitor* visitor);

class alignas(16) GameGUIThing : public BaseThing {
public:
    GameGUIThing();
    ~GameGUIThing() override;
    const char* GetName() const override { return "GameGUI"; }
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    void Render(ThingRenderData* data, const int32_t* registration, int32_t parameter) override;

    static void* operator new(size_t size);
    static void operator delete(void* pointer);

    // The file's collections appended to the GUI (the last returned), or its
    // pages merged into one new collection; null when nothing was taken.
    PageCollection* LoadGUIFile(const char* path, bool intoNewCollection, bool reloadLibrary);
    // 1 loaded, -1 no library file, else the parser's result.
    int32_t LoadLibrary();
    // Points the instances of the collection's pages (or of every collection's) at their objects.
    void FixUpInstances(PageCollection* collection);
    // Library pages first, then every collection's pages; a later page root of
    // the name replaces a deeper match.
    GUIDrawObject* FindDrawObject(const char* name);
    // The GUI frame: deferred deletes, then the play engine's time events
    // (after the start-up skip counter has run out).
    // One GUI frame; the pad set is the framework's pad records (null for none).
    void UpdateFrame(float frameDelta, void* const* pads = nullptr, int32_t padCount = 0);
    // Delivers the due delayed events, draws the display slots and the fade
    // page (not once a pausing state's screen grab is complete), then lets go
    // of the emitters of GUI particles not drawn this frame.
    void RenderFrame();
    // A particle drawn this frame joins the particle list (once).
    void AddParticle(GUIParticle* particle);
    void RemoveParticle(GUIParticle* particle);
    // Text objects with a string-table key take the key's text from the loaded banks.
    void FixUpStringTableText();
    // The draw objects of a type name ("ClipPage": clips and pages; null:
    // all) under the root, or without one in every page of the GUI (the play
    // engine's roots first with includeExtra); the array, allocated only for
    // a positive count, is the caller's (RyMemFree).
    int32_t CollectDrawObjects(const char* typeName, GUIDrawObject*** out, GUIDrawObject* root, bool includeExtra);
    // Loads the assets GUI files registered since the last batch.
    void LoadPendingAssets();
    // An object that loaded GUI files and holds their collections.
    void AddUser(const void* user);
    // Deletes the collection once its countdown has run out, counted in updates.
    void DeferDelete(PageCollection* collection, int32_t countdown);
    // Takes a user's collection out of the GUI: with deferred non-zero it is
    // deleted after that many updates, else at once, and with flushAssets the
    // assets nothing uses any more are released.
    void RemoveUser(PageCollection* collection, int32_t deferred, bool flushAssets);
    // Every bitmap, font and scene no draw object uses goes to the release list.
    void ReleaseUnusedAssets();
    // The play engine's own fade and system pages take the event functions
    // the framework handed to the play engine (none until it has).
    void BindPageFunctions();

    static GameGUIThing* Instance();

    GUIParser parser;
    PageCollection library;
    ISerialiseList deferredDeletes;
    GUIProjectProperties projectProperties;
    GUIDefaultLight defaultLight;
    int32_t skipCounter = 0;
    uint32_t guiFlags = 1; // bit 0: the display slots are drawn
    float frameDelta = 0.0f;
    std::vector<GUIParticle*> particles;
    std::vector<const void*> users;
    // The play engine's own pages, shown as its fade root and system root:
    // fades and pop-ups borrow clips onto them.
    GUIPage systemPage;
    GUIPage fadePage;
};

// The play engine's overlay over the finished frame: the system page and the
// modal root under the default light and the GUI view (nothing while the
// start-up skip counter runs out).
void GUI_OverlayDraw();
// The render core's post-draw hook the GUI thing installs; nothing without a GUI thing.
void GUI_OverlayHook();

struct MenuState;
// The options menu's exit: its GUI object "OptionsMenu" is shown again.
void GUI_OptionsMenuExit(MenuState* state);

// The language (-1: the current one) and platform the GUI shows; platform 7
// is stored as this system's.
void PlayEngine_SetLanguagePlatform(int32_t language, int32_t platform);
