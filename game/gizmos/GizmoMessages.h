#pragma once

// Named float messages shared by scripts, gizmos and flows: the global list
// (kept for the run) and each level's list (its message-gizmo manager's),
// and the message gizmos that show a message's output values to flows.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

struct RyParser;

constexpr uint8_t kMessageDefined = 1;
constexpr uint8_t kMessagePermanent = 2;
constexpr uint8_t kMessageKeepValue = 4;
// Marks the hub's builder-level messages.
constexpr uint32_t kMessageBuilderLevel = 0x40000;

class KUBOMessage : public CSListLink<KUBOMessage> {
public:
    KUBOMessage() = default;
    KUBOMessage(const KUBOMessage&) = delete;
    KUBOMessage& operator=(const KUBOMessage&) = delete;
    virtual ~KUBOMessage() = default;

    char name[32] = {};
    uintptr_t scope = 0; // 0 global; else the owner, compared as a raw key
    float value = 0.0f;
    int8_t outputs[8] = {};
    int8_t outputCount = 0;
    uint32_t flags = 0;
};

class GizmoAIMessageManager : public GizmoManager {
public:
    ~GizmoAIMessageManager() override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    bool Load(WorldInfo*, int32_t) override { return true; }
    void EndLoad(WorldInfo* level) override;
    void SaveGizmos(WorldInfo*, int32_t) override {}
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t angleX, uint16_t angleY,
                          uint16_t angleZ, int32_t arg) override;

    CSListHeader<KUBOMessage> messages;
};

class GizmoAIMessage : public GizmoBase {
public:
    int32_t GetNumOutputs() override;
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t index) override;
    void Reset(WorldInfo*) override {}

    KUBOMessage* message = nullptr;
};

// The "Message" type's registration; its index is kept in gMessageGizmoType.
void MessageGizmo_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
extern int32_t gMessageGizmoType;

class KUBOMessageSys {
public:
    KUBOMessageSys() = default;
    KUBOMessageSys(const KUBOMessageSys&) = delete;
    KUBOMessageSys& operator=(const KUBOMessageSys&) = delete;
    virtual ~KUBOMessageSys() = default;

    // The run's system, made on first use.
    static KUBOMessageSys* Get();
    static KUBOMessage* FindOrCreateMessage(KUBOMessageSys* sys, WorldInfo* level, const char* name, uintptr_t scope,
                                            KUBOMessage* existing);
    static KUBOMessage* SetMessageValue(KUBOMessageSys* sys, WorldInfo* level, const char* name, uintptr_t scope,
                                        float value, KUBOMessage* existing);
    // The bare name after the scope prefix, or null; the scope key goes to *scope.
    static const char* ParseScope(KUBOMessageSys* sys, WorldInfo* level, const char* name, uintptr_t* scope,
                                  uintptr_t ownerContext, uintptr_t scriptContext);
    // One definition from the rest of the parser's line; a level scopes it to
    // that level (null: global).
    static void DefineMessage(KUBOMessageSys* sys, WorldInfo* level, RyParser* parser);
    static void RemoveTransientMessages(KUBOMessageSys* sys);
    static void ResetAllValues();
    static void DeleteScope(KUBOMessageSys* sys, WorldInfo* level, uintptr_t scope);
    static void ResetScriptScopes(KUBOMessageSys* sys, WorldInfo* level);

    // The global list; never part of a level's gizmo system.
    GizmoAIMessageManager globals;
};

// The level's message manager (null without one).
GizmoAIMessageManager* KUBOMessageSys_LevelManager(WorldInfo* level);
// Gives the run's system back (tests).
void KUBOMessageSys_Destroy();
