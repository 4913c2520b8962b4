#pragma once

// Cutscene clip gizmos: clips of the level's cutscene list played in place,
// one at a time, looping or switched on request through a transition clip,
// with up to eight named frame events read by flows as outputs.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>
#include <vector>

struct CutsceneCommand {
    int32_t clip;
    float startFrame;
    int32_t mode; // 0 play once, 1 play and loop, 2 loop repeat
};

struct CutsceneEvent {
    char name[16];
    int32_t clip;
    uint32_t frame;
    uint32_t fired;
};

// Object flag bits of a playing cutscene.
constexpr uint32_t kCutsceneObjectDone = 1u << 1;
constexpr uint32_t kCutsceneObjectBit2 = 1u << 2;
constexpr uint32_t kCutsceneObjectFinished = 1u << 12;

class GizmoCutscene : public GizmoBase {
public:
    GizmoCutscene();
    ~GizmoCutscene() override;
    int32_t GetNumOutputs() override;
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    void SetPosition(const float* position) override;

    std::vector<void*> clips; // cutscene definitions, in table order
    void* playing = nullptr;  // the level cutscene now playing
    CutsceneCommand* current = nullptr;
    std::vector<CutsceneCommand*> queue; // oldest first
    CutsceneEvent events[8];
    uint32_t options = 3; // bit 0 world space, bit 1 loop, bit 2 random start
    CutsceneEvent* lastEvent = nullptr;
};

class GizmoCutsceneManager : public GizmoManager {
public:
    void Update(WorldInfo* level, float frameTime) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 2; }
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
};

extern int32_t gGizmoCutsceneType;

void GizCutscene_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
// The cutscene definition a clip's name pair resolves to: one of the table usable by clip gizmos (an object
// cutscene, one of the level's own or of none); null otherwise.
void* GizmoCutscene_FindDefinition(WorldInfo* level, const char* name, const char* levelName);
void GizmoCutscene_QueueClip(GizmoCutscene* gizmo, int32_t clip, int32_t transition, int32_t mode);
void GizmoCutscene_PlayFrom(GizmoCutscene* gizmo, int32_t clip, float frame, int32_t mode);
int32_t GizmoCutscene_FindClipByName(GizmoCutscene* gizmo, const char* text);
int32_t GizmoCutscene_UsesDefinition(GizmoManager* manager, void* definition);
// 1 when a gizmo lists a definition of the playing cutscene's definition name (any case).
int32_t GizmoCutscene_OwnsCutscene(GizmoManager* manager, void* cutscene);
// Bits 0 and 3 of the scene flags of every clip's level cutscene, set or cleared.
void GizmoCutscene_ShowScenes(GizmoCutscene* gizmo, int32_t on);
// The playing clip's object matrix and value, and its scale when above 0; 0 when none is set up.
int32_t GizmoCutscene_GetClipTransform(GizmoCutscene* gizmo, float* matrix, float* value, float* scale);
// The painting's names for the two above: a cutscene gizmo feeding a picture
// gives its playing clip's object matrix, focal length and near distance (only
// above 0), and is prepared by hiding its scenes (on = 0).
inline int32_t GizmoCutscene_GetPictureCamera(GizmoCutscene* gizmo, float* matrix, float* focal, float* nearZ)
{
    return GizmoCutscene_GetClipTransform(gizmo, matrix, focal, nearZ);
}
inline void GizmoCutscene_PrepareForPicture(GizmoCutscene* gizmo, int32_t on) { GizmoCutscene_ShowScenes(gizmo, on); }
void GizmoCutscene_Stop(GizmoCutscene* gizmo, WorldInfo* level);
void GizmoCutscene_Update(GizmoCutscene* gizmo, WorldInfo* level);
