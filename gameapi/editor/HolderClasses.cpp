/*
 * Registers the two effect source classes with the editor and passes their keyed property reads
 * and writes on to the effect holder functions. One template builds both class records, which
 * differ in name, ref type, helper, rate label and last property. The key given to a property at
 * registration comes back as memberOffset when its value is read or written, and the ref's
 * subclass supplies the holder kind.
 */
#include "gameapi/editor/HolderClasses.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdClassInterface.h"

namespace {

constexpr uint32_t kHolderType = 1;
constexpr uint32_t kHolderRate = 2;
constexpr uint32_t kHolderState = 3;
constexpr uint32_t kHolderStateAtInit = 4;
constexpr uint32_t kHolderScale = 5;
constexpr uint32_t kHolderFixedEffect = 6;
constexpr uint32_t kRuntimeOnly = 0x10000000;

// The widget call receives no count, so the entry with the null name has to stay last.
const EdWidgetEntry kStates[] = {{"Active", 1, 0}, {"Inactive", 0, 0}, {nullptr, 0, 0}};

// The placeable base, then the class's own properties; the helper joins
// the placeable classes.
template <typename Ref, typename Helper>
void DefineHolder(EdClassRegistry* registry, const char* className, Helper* helper, const char* rateName,
                  bool particles)
{
    EdClassRecord* record =
        EdClassRegistry_AddClass(registry, className, helper, 0x8000000, nullptr, "Level Editor.Placeable", 1.0f);
    // On failure the helper's classRecord is left as it was.
    if (!record)
        return;
    helper->classRecord = record;
    // The base property is attached only if "Placeable" is already registered, so
    // Placeable_DefineClass has to run before either holder class is defined.
    if (EdClassRegistry_FindClassIndex(registry, "Placeable") >= 0)
        EdClass_AddProperty(record, new EdRef(registry, "Placeable", "Placeable", 0, 0, 0));
    EdClass_AddProperty(record, new Ref(registry, "String", "Type", kHolderType, 32, 0));
    EdClass_AddProperty(record, new Ref(registry, "Int", rateName, kHolderRate, 0, 0));
    EdClass_AddProperty(record,
                        new Ref(registry, "Int", "StateAtInit", kHolderStateAtInit, 0, 0, EdWidgetStub_IntEnum(kStates)));
    EdClass_AddProperty(record,
                        new Ref(registry, "Int", "State", kHolderState, 0, kRuntimeOnly, EdWidgetStub_IntEnum(kStates)));
    // The last property is where the classes part: particles get key 6, while parts get key 5,
    // flagged runtime-only like State.
    if (particles)
        EdClass_AddProperty(record, new Ref(registry, "Int", "Fixed Effect(Damage)", kHolderFixedEffect, 0, 0));
    else
        EdClass_AddProperty(record, new Ref(registry, "Float", "Scale", kHolderScale, 0, kRuntimeOnly));
    EdClassRegistry_AddPlaceableHelper(registry, helper);
    record->classFlags |= ED_CLASS_MANAGED;
}

} // namespace

int32_t EdRefHolder::GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const
{
    if (!object || !destination)
        return 0;
    return EffectHolder_GetKey(object, holderKind, memberOffset, typeId, destination, limit);
}

int32_t EdRefHolder::SetValue(void* object, int32_t typeId, const void* source, int32_t limit)
{
    if (!object || !source)
        return 0;
    return EffectHolder_SetKey(object, holderKind, memberOffset, typeId, source, limit);
}

PartsHelper* PartsHelper_Get()
{
    // The helper outlives any registry, and its address stays the same for every caller.
    static PartsHelper helper;
    return &helper;
}

ParticlesHelper* ParticlesHelper_Get()
{
    static ParticlesHelper helper;
    return &helper;
}

void PartsHolder_DefineClass(EdClassRegistry* registry)
{
    DefineHolder<EdRefPartsHolder>(registry, "PartsHolder", PartsHelper_Get(), "Parts Per Second", false);
}

void ParticlesHolder_DefineClass(EdClassRegistry* registry)
{
    DefineHolder<EdRefParticlesHolder>(registry, "ParticlesHolder", ParticlesHelper_Get(), "Particles Per Second",
                                       true);
}
