/*
 * Gives the character system's objects to the editor's class registry: how they are made, owned,
 * released, saved and described as named properties. The helpers in kHelpers track the live
 * objects they made, and creators hang a new component on the owner set by
 * CharSys_SetCreationOwner or on the object being read from a stream. The DefineClass functions
 * register a class once, after the classes it embeds or lists. Once objects are read, the
 * AfterStream hooks fix paths, bind animation sets and fill index tables. Table lengths and names
 * come from gCharSysGlobals, which therefore has to exist before definitions are registered or
 * made.
 */
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/charsys/AnimCache.h"

#include "gameapi/charsys/CharAnimTriggers.h"
#include "gameapi/charsys/CharMaterials.h"
#include "gameapi/charsys/CharSysEngine.h"
#include "gameapi/charsys/CharSysFiles.h"
#include "gameapi/charsys/CharSysRequests.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/editor/EditorFile.h"

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/rycore/ryfile/rypath.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// Null before CharSys_CreateGlobals and again after CharSys_DestroyGlobals; the readers here test
// it or go through a count function that gives 0 without it.
CharSysGlobals* gCharSysGlobals = nullptr;
const char* const kCharLegacyFigureFolder = "figures\\";
CharSysLookupFn gCharSysCharacterLookup = nullptr;

// The object goes back through the helper of its own class, so that class's bookkeeping stays
// right. The value is cleared in any case, which makes a second call on it do nothing.
void CharSys_DestroyClassObject(EdClassObjectValue& value)
{
    if (value.object && value.classRecord && value.classRecord->helper)
        value.classRecord->helper->DestroyObject(value.object, 0, 0, 0);
    value = EdClassObjectValue{};
}

// Null text gives an empty string, whatever the length. The platform suffix table is built here on
// first need, because the stripping below works from it.
std::string CharSys_WithoutPlatformExt(const char* text, size_t length)
{
    std::string stripped(text ? text : "", text ? length : 0);
    if (RyFilePlatformExtCount == 0)
        RyFileBuildPlatformExtTable();
    // The suffix is cut in place by moving the terminator, which the string object does not
    // notice; the resize after it brings the stored length in line.
    RyFileStripPlatformExt(stripped.data(), stripped.c_str());
    stripped.resize(std::strlen(stripped.c_str()));
    return stripped;
}

namespace {

constexpr const char* kTag = "CharSys";

// Copies at most cap - 1 characters and always ends the copy with a zero, so a cap of 64 keeps 63
// characters; a cap of 0 or less means no limit. Null comes back for null text as well as for
// failed memory. The copy belongs to the caller and goes back through FreeText.
char* Dup(const char* text, int32_t cap)
{
    if (!text)
        return nullptr;
    size_t length = std::strlen(text);
    if (cap > 0 && length > size_t(cap - 1))
        length = size_t(cap - 1);
    char* copy = static_cast<char*>(RyMemAlloc(0, uint32_t(length + 1), 1, kTag));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

// Takes the pointer by reference and nulls it, so a field can be freed twice or assigned anew
// straight afterwards.
void FreeText(char*& text)
{
    if (text)
        RyMemFree(0, text);
    text = nullptr;
}


// A heap-string field cut to its declared size.
class CharStringRef : public EdStringRef {
public:
    CharStringRef(EdClassRegistry* registry, const char* name, uint32_t offset, int32_t cap, uint32_t flags)
        : EdStringRef(registry, name, offset, flags), cap_(cap)
    {
        // The declared size is the text's capacity, not the size of the pointer stored in the
        // object.
        size = cap;
    }
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override
    {
        // The smaller of the caller's limit and the capacity counts: limit 32 with capacity 64
        // reads 32, and limit 0 reads up to 64.
        return EdStringRef::GetValue(object, typeId, destination, limit > 0 ? std::min(limit, cap_) : cap_);
    }
    // The leading colons reach the free function above; without them the call would find this
    // member again.
    char* Dup(const char* text) override { return ::Dup(text, cap_); }

private:
    int32_t cap_;
};

// An entry's action name: its text, or once resolved and freed, the name of
// its action number.
class CharEntryActionRef : public CharStringRef {
public:
    CharEntryActionRef(EdClassRegistry* registry, uint32_t offset)
        : CharStringRef(registry, "Action", offset, 64, 0x40000080)
    {
    }
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override
    {
        // The number is turned into a name only when the entry has no text of its own, its number
        // is not 0xFFFF and the game has given an actionName hook. In all other cases, and when
        // there is no room to write to, the plain string reading answers.
        const auto* e = static_cast<const CharAnimEntry*>(object);
        const char* name = e && !e->action && e->actionNumber != 0xFFFF && gCharSysGlobals &&
                                   gCharSysGlobals->actionName
                               ? gCharSysGlobals->actionName(e->actionNumber)
                               : nullptr;
        if (!name || !destination || limit <= 0)
            return CharStringRef::GetValue(object, typeId, destination, limit);
        return RyStrNCpy(static_cast<char*>(destination), name, std::min(limit, 64));
    }
};

// A file name kept without the platform suffix of any platform, so one
// definition serves every platform's data.
class CharSysResourceFileNameRef : public CharStringRef {
public:
    using CharStringRef::CharStringRef;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override
    {
        if (!source)
            return CharStringRef::SetValue(object, typeId, nullptr, limit);
        // The source need not end within limit, so its length is measured with strnlen before
        // stripping. The stripped text is then passed on with limit 0, since it ends in a zero and
        // already has the right length.
        const char* text = static_cast<const char*>(source);
        const std::string stripped =
            CharSys_WithoutPlatformExt(text, limit > 0 ? strnlen(text, size_t(limit)) : std::strlen(text));
        return CharStringRef::SetValue(object, typeId, stripped.c_str(), 0);
    }
};

// A reference's name: the bound file's, else the one it waits for. Writing
// lets the bound file go and binds by the new name.
class CharAnimSetRefEdRef : public EdRef {
public:
    explicit CharAnimSetRefEdRef(EdClassRegistry* registry)
        : EdRef(registry, "String", "Name", 0x80000001u, 64, 0x60800002)
    {
    }
    // No field of the reference holds the shown name by itself, since it may come from the bound
    // file, so there is no address to hand out and access goes through GetValue and SetValue.
    void* GetDataPtr(void*) const override { return nullptr; }
    int32_t GetValue(void* object, int32_t, void* destination, int32_t limit) const override
    {
        auto* r = static_cast<CharAnimSetRef*>(object);
        if (!r)
            return CopyText(nullptr, destination, limit);
        // The pointer is converted by way of the file's own class, so that the step to its
        // EditorFile base is adjusted correctly; a null file stays null and the stored name is
        // used.
        const auto* file = static_cast<const EditorFile*>(static_cast<CharAnimSetFile*>(r->animSetFile));
        return CopyText(file ? file->GetName() : r->name, destination, limit);
    }
    int32_t SetValue(void* object, int32_t, const void* source, int32_t) override
    {
        auto* r = static_cast<CharAnimSetRef*>(object);
        if (!r)
            return 0;
        // The order matters: the old file is let go first, then the name is replaced, and only
        // then can binding look for a file by the new name.
        CharAnimSetRef_Unbind(r);
        FreeText(r->name);
        r->name = Dup(static_cast<const char*>(source), 64);
        CharAnimSetRef_Bind(r);
        return 1;
    }
};

// An index field shown as a name of one of the configuration's tables:
// writing stores the index of the first equal name (case-insensitive) or -1;
// reading gives the name, or the fallback text for an index out of range.
class CharSysNameIndexRef : public EdRef {
public:
    using Table = std::vector<std::string> CharSysGlobals::*;
    // The table is kept as a pointer to a member, not as an address, so a property may be
    // registered before the globals exist and follows them when they are made again. The fallback
    // text is kept as a pointer and must outlive the property; string literals do.
    CharSysNameIndexRef(EdClassRegistry* registry, const char* name, uint32_t offset, Table table,
                        const char* fallback = "", uint32_t flags = 0x20000002)
        : EdRef(registry, "String", name, offset, 64, flags), table_(table), fallback_(fallback)
    {
    }
    int32_t GetValue(void* object, int32_t, void* destination, int32_t limit) const override
    {
        const int32_t* index = Field(object);
        if (!index)
            return CopyText(nullptr, destination, limit);
        const std::vector<std::string>* names = Names();
        // Tests for a negative index before the conversion to size_t, as -1 would otherwise turn
        // into a huge number.
        const bool inRange = names && *index >= 0 && size_t(*index) < names->size();
        return CopyText(inRange ? (*names)[size_t(*index)].c_str() : fallback_, destination, limit);
    }
    // The index is set to -1 before the search, so an unknown name, a null source or missing
    // globals all leave "none" behind rather than the old value. With the attachment points of
    // CharSysConfig_SetGameTables, writing "head" stores 2, since "Hat" is 0 and "Hair" is 1. The
    // call reports success even when no name matched.
    int32_t SetValue(void* object, int32_t, const void* source, int32_t) override
    {
        int32_t* index = Field(object);
        if (!index)
            return 0;
        *index = -1;
        const std::vector<std::string>* names = Names();
        if (names && source)
            for (size_t i = 0; i < names->size(); ++i)
                if (RyStrICmp((*names)[i].c_str(), static_cast<const char*>(source)) == 0) {
                    *index = int32_t(i);
                    break;
                }
        return 1;
    }

private:
    int32_t* Field(void* object) const
    {
        return object ? reinterpret_cast<int32_t*>(static_cast<char*>(object) + memberOffset) : nullptr;
    }
    const std::vector<std::string>* Names() const { return gCharSysGlobals ? &(gCharSysGlobals->*table_) : nullptr; }
    Table table_;
    const char* fallback_;
};

// One bit of an entry's flag word, chosen by the property number held in
// the field word (0x80000000 plus the number); other numbers move nothing.
class CharAnimEntryRef : public EdRef {
public:
    // The property has no address in the entry: the offset word carries its number instead, so
    // "Cycle" with number 2 is stored as 0x80000002.
    CharAnimEntryRef(EdClassRegistry* registry, const char* name, uint32_t number)
        : EdRef(registry, "Char", name, 0x80000000u + number, 1, 0)
    {
    }
    void* GetDataPtr(void*) const override { return nullptr; }
    // Gives one byte, 1 or 0. A number that Bit does not know returns 0 and leaves the destination
    // untouched.
    int32_t GetValue(void* object, int32_t, void* destination, int32_t) const override
    {
        const uint32_t bit = Bit();
        if (!object || !destination || !bit)
            return 0;
        *static_cast<uint8_t*>(destination) =
            (CharAnimEntry_GetFlagWord(static_cast<CharAnimEntry*>(object)) & bit) ? 1 : 0;
        return 1;
    }
    int32_t SetValue(void* object, int32_t, const void* source, int32_t) override
    {
        const uint32_t bit = Bit();
        if (!object || !source || !bit)
            return 0;
        auto* entry = static_cast<CharAnimEntry*>(object);
        // Reads the whole word, changes one bit and writes it back, so the action number, the
        // cycle count and the other flags in the same word keep their values.
        uint32_t word = CharAnimEntry_GetFlagWord(entry);
        word = *static_cast<const uint8_t*>(source) ? (word | bit) : (word & ~bit);
        CharAnimEntry_SetFlagWord(entry, word);
        return 1;
    }

private:
    // Masks off the top bit to get the property number back, so 0x80000005 selects case 5, the bit
    // for resetting layers. The numbers are property numbers, not bit positions. An unlisted
    // number gives 0, which both accessors treat as no such property.
    uint32_t Bit() const
    {
        switch (memberOffset & 0x7FFFFFFFu) {
        case 1: return kCharEntrySpeedMultiplyBit;
        case 2: return kCharEntryCycleBit;
        case 4: return kCharEntryMatchCyclesBit;
        case 5: return kCharEntryResetLayersBit;
        case 13: return kCharEntryResetAttachmentsBit;
        case 14: return kCharEntryDecompressOnLoadBit;
        default: return 0;
        }
    }
};

// A definition's layer mask for one layer context; -1 is "Default Layers".
class CharDefLayerFlagIdRef : public EdRef {
public:
    // The base is built before label_, so it gets no name at first and the pointer is set in the
    // body. The text is copied because the caller formats it in a buffer that is reused for the
    // next context.
    CharDefLayerFlagIdRef(EdClassRegistry* registry, const std::string& name, int32_t context)
        : EdRef(registry, "Int", nullptr, 0, 4, 0x10000), label_(name), context_(context)
    {
        this->name = label_.c_str();
    }
    void* GetDataPtr(void* object) const override
    {
        auto* d = static_cast<CharDefinition*>(object);
        if (!d)
            return nullptr;
        if (context_ == -1)
            return &d->defaultLayers;
        // A definition made before the configuration grew has no mask here.
        if (context_ < 0 || size_t(context_) >= d->contextLayers.size())
            return nullptr;
        return &d->contextLayers[size_t(context_)];
    }

private:
    std::string label_;
    int32_t context_;
};

// Set for the length of one creation through CharSys_SetCreationOwner; null means the object is
// being read from a stream, which NewEntry also relies on.
void* gCreationOwner = nullptr;

// The object currently being read is the owner of a new component.
void* CreationOwner()
{
    return gCreationOwner ? gCreationOwner : EdObjectStream_CurrentOwner();
}


// Clamps before narrowing, since a plain cast would wrap: frame 40000 becomes 32767 and not a
// negative frame.
int16_t FrameOf(float value)
{
    return int16_t(std::clamp(EdFloatToInt32(value), -32768, 32767));
}

// The converter takes the float's bit pattern. Passing the value itself would convert 0.5 to the
// integer 0.
uint16_t HalfOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return uint16_t(RyFloatToHalf(bits));
}

// Frees the four texts only; the animation references and the game data are let go by
// ReleaseEntry.
void FreeEntryStrings(CharAnimEntry* e)
{
    FreeText(e->action);
    FreeText(e->subAction);
    FreeText(e->animFile);
    FreeText(e->blendShapeAnimFile);
}

// Lets go of what the attachment holds but not of the struct itself, because
// CharTriggerAttachmentData embeds one by value.
void FreeAttachment(CharAttachment* a)
{
    FreeText(a->resourceFile);
    FreeText(a->objectName);
    a->model.Release();
    a->previousModel.Release();
}

bool HasText(const char* text)
{
    return text && *text;
}

} // namespace

// What a definition's owner writes of its parts: the empty sound definitions
// resolving adds, unplaced attachments and half-filled mappings stay out.
bool CharAttachment_IsSaved(const CharAttachment* a)
{
    // An embedded attachment is saved whatever its index, because it belongs to another object's
    // data. One in a definition's list needs an attachment point, and a type other than 2.
    return a->embedding || (a->index != -1 && a->type != 2);
}

bool CharSFXDef_IsSaved(const CharSFX* s)
{
    return s->sample != -1 && HasText(s->sfxName);
}

bool CharMaterialMapping_IsSaved(const CharMaterialMapping* m)
{
    // Needs both halves: a slot without a texture, or a texture without a slot, is not written.
    return m->material != -1 && HasText(m->textureFile);
}

bool CharAttachmentAnim_IsSaved(const CharAttachmentAnim* a)
{
    // A resolved first index is enough. Without one the name is compared with the configured
    // attachment points, so an animation that has not been resolved yet is still written if its
    // name is known. A file is needed too, either the animation or the blend shape one.
    bool placed = a->first != -1;
    if (!placed && HasText(a->attachmentName) && gCharSysGlobals)
        for (const std::string& point : gCharSysGlobals->attachmentPoints)
            placed = placed || RyStrICmp(point.c_str(), a->attachmentName) == 0;
    return placed && (HasText(a->animFile) || HasText(a->blendShapeAnimFile));
}

namespace {

// ---- per-class helpers ---------------------------------------------------------

template <class T>
class ObjectHelper : public CharSysHelper {
public:
    using Creator = T* (*)(void* owner, const void* parameters, uint32_t flags);
    using Releaser = void (*)(T* object);
    using OwnerFn = void* (*)(T* object);
    using SavedFn = bool (*)(const T* object);

    // The class-specific parts come in as plain functions: without an owner function objects
    // report no parent, and without a saved function all of them are written. Unlisted classes
    // still track their objects for destruction but show none when counted or walked.
    ObjectHelper(Creator create, Releaser release, OwnerFn owner, bool listed = true, SavedFn saved = nullptr)
        : create_(create), release_(release), owner_(owner), listed_(listed), saved_(saved)
    {
    }
    // Without a saved function the answer is yes even for null; with one, a null object is not
    // saved.
    int ShouldSave(void* object, const EdSerialiseContext*) override
    {
        return !saved_ || (object && saved_(static_cast<const T*>(object)));
    }
    // The owner comes from CreationOwner and not from the arguments, so the caller has to set it
    // first unless a stream is being read. A creator that fails returns null and nothing is
    // tracked.
    void* CreateObject(const void* parameters, int32_t, uint32_t flags, uint32_t, const EdCreationContext*) override
    {
        T* object = create_(CreationOwner(), parameters, flags);
        if (object)
            Track(object);
        return object;
    }
    int32_t CountObjects(void* argument) override { return listed_ ? CharSysHelper::CountObjects(argument) : 0; }
    void* NextObject(void* current, void* argument) override
    {
        return listed_ ? CharSysHelper::NextObject(current, argument) : nullptr;
    }

protected:
    void* OwnerOf(void* object) override { return owner_ ? owner_(static_cast<T*>(object)) : nullptr; }
    void Release(void* object) override { release_(static_cast<T*>(object)); }

private:
    Creator create_;
    Releaser release_;
    OwnerFn owner_;
    bool listed_;
    SavedFn saved_;
};

// Attachments fix their paths once read.
class AttachmentHelper : public ObjectHelper<CharAttachment> {
public:
    using ObjectHelper<CharAttachment>::ObjectHelper;
    // Skipped when the stream failed, as the object may then be only half read. A null stream
    // counts as success.
    void AfterStream(void* object, EdStream* stream) override
    {
        if (object && (!stream || !stream->Failed()))
            CharAttachment_FixPaths(static_cast<CharAttachment*>(object));
    }
};


// Attachment animations count as their entry's list when an entry is given.
class AttachmentAnimHelper : public ObjectHelper<CharAttachmentAnim> {
public:
    using ObjectHelper<CharAttachmentAnim>::ObjectHelper;
    // The argument is taken as an entry without a check, so callers may pass only an entry or null
    // here.
    int32_t CountObjects(void* argument) override
    {
        return argument ? static_cast<CharAnimEntry*>(argument)->attachmentAnims.count
                        : ObjectHelper<CharAttachmentAnim>::CountObjects(nullptr);
    }
};

// Animation-set references walk their definition's list when one is given.
class SetRefHelper : public ObjectHelper<CharAnimSetRef> {
public:
    using ObjectHelper<CharAnimSetRef>::ObjectHelper;
    // With a definition given, the walk follows the list links and starts from a null current.
    // Without one it goes through all tracked references.
    void* NextObject(void* current, void* argument) override
    {
        if (!argument)
            return ObjectHelper<CharAnimSetRef>::NextObject(current, nullptr);
        return current ? static_cast<CharAnimSetRef*>(current)->next
                       : static_cast<CharDefinition*>(argument)->animSets.first;
    }
};

// Creators and releasers.

CharDefinition* NewDefinition(void* owner, const void*, uint32_t)
{
    CharDefinition* d = new (std::nothrow) CharDefinition;
    if (!d)
        return nullptr;
    d->owner = owner;
    // The tables are sized once, here. If the configuration grows later, the bounds checks in
    // FillTable and CharDefLayerFlagIdRef keep old definitions within the length they were made
    // with. Without globals the counts are 0 and the tables are empty.
    d->actions.assign(size_t(CharSys_ActionCount()), int16_t(-1));
    // The tables take the lengths the configuration gives now.
    d->contextLayers.assign(size_t(CharSys_LayerContextCount()), 0);
    d->materialTable.assign(size_t(CharSys_MaterialSlotCount()), nullptr);
    d->attachmentTable.assign(size_t(CharSys_AttachmentPointCount()), nullptr);
    d->sfxTable.assign(size_t(CharSys_SoundCount()), nullptr);
    return d;
}

void ReleaseSetRef(CharAnimSetRef* r);
void ReleaseMaterial(CharMaterialMapping* m);
void ReleaseAttachment(CharAttachment* a);
void ReleaseSfx(CharSFX* s);
void ReleaseEntry(CharAnimEntry* e);
void ReleaseTrigger(CharAnimTrigger* t);
void ReleaseRange(CharTriggerRange* r);
void ReleaseAttachmentAnim(CharAttachmentAnim* a);

CharSysHelper* HelperOf(const char* name)
{
    return CharSys_Helper(name);
}

// Children are destroyed through their helpers, so each leaves its helper's list.
template <class T>
void DestroyThrough(const char* className, T* node, void (*release)(T*))
{
    // Asks Tracks first because DestroyObject does nothing for an object it does not know. A node
    // made without its helper would then stay in its owner's list, and the callers, which loop
    // until that list is empty, would not end.
    if (CharSysHelper* h = HelperOf(className); h && h->Tracks(node))
        h->DestroyObject(node, 0, 0, 0);
    else
        release(node);
}

// Each loop takes the first part until the list is empty, which works because the release
// functions unlink the part from its owner. The definition's own data, model name and model
// reference follow once the parts are gone.
void ReleaseDefinition(CharDefinition* d)
{
    while (d->animSets.first)
        DestroyThrough("Character Anim Set Reference", d->animSets.first, ReleaseSetRef);
    while (d->materials.first)
        DestroyThrough("Character Material Mapping", d->materials.first, ReleaseMaterial);
    while (d->attachments.first)
        DestroyThrough("Character Attachment", d->attachments.first, ReleaseAttachment);
    while (d->sfx.first)
        DestroyThrough("Character SFX", d->sfx.first, ReleaseSfx);
    CharSys_DestroyClassObject(d->appData);
    FreeText(d->modelFile);
    d->model.Release();
    delete d;
}

CharAnimSet* NewSet(void* owner, const void*, uint32_t)
{
    CharAnimSet* s = new (std::nothrow) CharAnimSet;
    if (s)
        s->owner = owner;
    return s;
}

// Entries go before the set, since each one still reaches the set through its owner pointer to
// unlink itself.
void ReleaseSet(CharAnimSet* s)
{
    while (s->entries.first)
        DestroyThrough("Character Anim Entry", s->entries.first, ReleaseEntry);
    delete s;
}

// Makes a component and appends it to the owner's list that the member pointer selects. A
// component without an owner is refused with null. The owner arrives untyped and is taken to be
// the class that holds the list, so the creator decides which owner is right.
template <class T, class O>
T* NewChild(void* owner, CharList<T> O::*list)
{
    if (!owner)
        return nullptr;
    T* t = new (std::nothrow) T;
    if (!t)
        return nullptr;
    t->owner = static_cast<O*>(owner);
    (static_cast<O*>(owner)->*list).Append(t);
    return t;
}

// Clearing the owner after the removal makes a second call harmless, and a component that never
// had an owner passes through untouched.
template <class T, class O>
void Unlink(T* t, CharList<T> O::*list)
{
    if (t->owner)
        (t->owner->*list).Remove(t);
    t->owner = nullptr;
}

CharAnimSetRef* NewSetRef(void* owner, const void*, uint32_t)
{
    return NewChild(owner, &CharDefinition::animSets);
}
// Lets the bound file go while the reference is still in its definition's list with its name in
// place, and only then takes it apart.
void ReleaseSetRef(CharAnimSetRef* r)
{
    CharAnimSetRef_Unbind(r);
    Unlink(r, &CharDefinition::animSets);
    FreeText(r->name);
    r->handle.Release();
    delete r;
}

CharMaterialMapping* NewMaterial(void* owner, const void*, uint32_t)
{
    return NewChild(owner, &CharDefinition::materials);
}
// Unloading with keep 0 drops the replacement materials and both texture references, the kept one
// included.
void ReleaseMaterial(CharMaterialMapping* m)
{
    Unlink(m, &CharDefinition::materials);
    FreeText(m->textureFile);
    m->textureFile = nullptr;
    CharMaterialMapping_Unload(m, 0);
    delete m;
}

CharAttachment* NewAttachment(void* owner, const void*, uint32_t)
{
    return NewChild(owner, &CharDefinition::attachments);
}
void ReleaseAttachment(CharAttachment* a)
{
    Unlink(a, &CharDefinition::attachments);
    FreeAttachment(a);
    delete a;
}

CharSFX* NewSfx(void* owner, const void*, uint32_t)
{
    return NewChild(owner, &CharDefinition::sfx);
}
void ReleaseSfx(CharSFX* s)
{
    Unlink(s, &CharDefinition::sfx);
    FreeText(s->sfxName);
    s->sampleRef.Release();
    delete s;
}

// Creation flag: the entry is made without its "Game Data" object (the
// stream brings one).
constexpr uint32_t kCharEntryNoGameData = 0x40;

// Fills the new entry from the configured defaults, then from the creation parameters if given,
// and last makes its game data.
CharAnimEntry* NewEntry(void* owner, const void* parameters, uint32_t flags)
{
    CharAnimEntry* e = NewChild(owner, &CharAnimSet::entries);
    if (!e)
        return nullptr;
    // Default values stand ready for the case without globals; the object must live as long as the
    // reference below uses it.
    const CharSysGlobals defaults;
    const CharSysGlobals& g = gCharSysGlobals ? *gCharSysGlobals : defaults;
    e->framesPerSecond = g.defaultFramesPerSecond;
    // Both blend times are stored as 16-bit half floats, matching the "Half" properties registered
    // for them.
    e->blendIn = HalfOf(g.defaultBlendIn);
    e->blendOut = HalfOf(g.defaultBlendOut);
    e->actions.assign(size_t(CharSys_ActionCount()), int16_t(-1));
    if (const auto* p = static_cast<const CharAnimEntryParams*>(parameters)) {
        // The parameters carry one file name, and it fills three fields: sub action, animation
        // file and blend shape file.
        e->action = Dup(p->action, 64);
        e->subAction = Dup(p->animFile, 64);
        e->animFile = Dup(p->animFile, 64);
        e->blendShapeAnimFile = Dup(p->animFile, 64);
    }
    EdClassRecord* dataClass = gCharSysGlobals ? gCharSysGlobals->entryGameDataClass : nullptr;
    // An entry read from a stream (no creation owner set) gets its data from
    // the stream, as flag 0x40 asks; making one here would be overwritten.
    const bool streamed = gCreationOwner == nullptr;
    if (dataClass && dataClass->helper && !(flags & kCharEntryNoGameData) && !streamed) {
        // The entry is the container of its game data.
        void* previous = CharSys_SetCreationOwner(e);
        // The data object is made with the entry as creation owner. The previous owner is put back
        // at once, so that a creation going on further out still sees its own.
        void* data = EdClass_CreateObject(&gEdClassRegistry, dataClass->helper, nullptr, 0, 0, 2, 0, nullptr);
        CharSys_SetCreationOwner(previous);
        if (data)
            e->gameData = EdClassObjectValue{dataClass, data, nullptr};
    }
    return e;
}
// The entry leaves its set first, then its triggers and attachment animations go through their
// helpers. The game data is destroyed by its own class before the texts and animation references
// are let go.
void ReleaseEntry(CharAnimEntry* e)
{
    Unlink(e, &CharAnimSet::entries);
    while (e->triggers.first)
        DestroyThrough("Character Anim Trigger", e->triggers.first, ReleaseTrigger);
    while (e->attachmentAnims.first)
        DestroyThrough("Character Attachment Anim", e->attachmentAnims.first, ReleaseAttachmentAnim);
    CharSys_DestroyClassObject(e->gameData);
    FreeEntryStrings(e);
    e->animation.Release();
    e->blendShape.Release();
    delete e;
}

CharAnimTrigger* NewTrigger(void* owner, const void* parameters, uint32_t)
{
    CharAnimTrigger* t = NewChild(owner, &CharAnimEntry::triggers);
    if (t && parameters)
        t->triggerType = Dup(static_cast<const CharAnimTriggerParams*>(parameters)->triggerType, 64);
    return t;
}
// The ranges, the two class objects and the type text all belong to the trigger and go with it.
void ReleaseTrigger(CharAnimTrigger* t)
{
    Unlink(t, &CharAnimEntry::triggers);
    while (t->ranges.first)
        DestroyThrough("Character Anim Trigger Range", t->ranges.first, ReleaseRange);
    CharSys_DestroyClassObject(t->gameConditions);
    CharSys_DestroyClassObject(t->triggerData);
    FreeText(t->triggerType);
    delete t;
}

// Does not use NewChild, since a range may have to go into the middle of the list. The frames
// arrive as floats and are clamped to 16 bits; missing parameters give the default range.
CharTriggerRange* NewRange(void* owner, const void* parameters, uint32_t flags)
{
    if (!owner)
        return nullptr;
    CharAnimTrigger* trigger = static_cast<CharAnimTrigger*>(owner);
    CharTriggerRange* r = new (std::nothrow) CharTriggerRange;
    if (!r)
        return nullptr;
    const CharTriggerRangeParams defaults;
    const CharTriggerRangeParams& p = parameters ? *static_cast<const CharTriggerRangeParams*>(parameters) : defaults;
    r->startFrame = FrameOf(p.startFrame);
    r->endFrame = FrameOf(p.endFrame);
    r->owner = trigger;
    CharTriggerRange* at = nullptr;
    // Walks past all ranges that start earlier, so the new one goes before the first that starts
    // at the same frame or later. Between starts 5 and 10, a new 10 lands directly before the old
    // 10. The walk relies on the list being in order already. Without the flag the position stays
    // null, just as when the walk runs off the end.
    if (flags & kCharRangeOrdered)
        for (at = trigger->ranges.first; at && at->startFrame < r->startFrame; at = at->next) {
        }
    trigger->ranges.InsertBefore(r, at);
    return r;
}
void ReleaseRange(CharTriggerRange* r)
{
    Unlink(r, &CharAnimTrigger::ranges);
    delete r;
}

CharAttachmentAnim* NewAttachmentAnim(void* owner, const void*, uint32_t)
{
    return NewChild(owner, &CharAnimEntry::attachmentAnims);
}
void ReleaseAttachmentAnim(CharAttachmentAnim* a)
{
    Unlink(a, &CharAnimEntry::attachmentAnims);
    FreeText(a->attachmentName);
    FreeText(a->animFile);
    FreeText(a->blendShapeAnimFile);
    a->animation.Release();
    a->blendShape.Release();
    delete a;
}

// The owner is ignored here and in the other trigger data creators, because a trigger holds its
// data as a class object value and not in a list.
CharTriggerSfxObject* NewSfxData(void*, const void*, uint32_t)
{
    CharTriggerSfxObject* d = new (std::nothrow) CharTriggerSfxObject;
    if (!d)
        return nullptr;
    d->locatorMask = 1;
    d->mode = 0;
    // Index -1 means no sound of the character's table, which the "Character SFX Id" property
    // shows as "None".
    d->soundIndex = -1;
    d->flags = 1;
    return d;
}
void ReleaseSfxData(CharTriggerSfxObject* d)
{
    FreeText(d->name);
    d->sample.Release();
    delete d;
}

CharTriggerPtlData* NewPtlData(void*, const void*, uint32_t)
{
    return new (std::nothrow) CharTriggerPtlData;
}
void ReleasePtlData(CharTriggerPtlData* d)
{
    FreeText(d->name);
    delete d;
}

CharTriggerVfxData* NewVfxData(void*, const void*, uint32_t)
{
    return new (std::nothrow) CharTriggerVfxData;
}
void ReleaseVfxData(CharTriggerVfxData* d)
{
    FreeText(d->name);
    delete d;
}

CharTriggerLayersData* NewLayersData(void*, const void*, uint32_t)
{
    return new (std::nothrow) CharTriggerLayersData;
}
void ReleaseLayersData(CharTriggerLayersData* d)
{
    delete d;
}

CharTriggerAttachmentData* NewAttachmentData(void*, const void*, uint32_t)
{
    return new (std::nothrow) CharTriggerAttachmentData;
}
// The attachment is part of this object, so only its contents are let go before the whole is
// deleted.
void ReleaseAttachmentData(CharTriggerAttachmentData* d)
{
    FreeAttachment(&d->attachment);
    delete d;
}

// Ties a class name to the helper that serves it; the rows are in kHelpers.
struct NamedHelper {
    const char* name;
    CharSysHelper* helper;
};

// A definition read whole, its lists with it, binds and fills its tables.
class DefinitionHelper : public ObjectHelper<CharDefinition> {
public:
    using ObjectHelper<CharDefinition>::ObjectHelper;
    void AfterStream(void* object, EdStream* stream) override
    {
        if (object && (!stream || !stream->Failed()))
            CharDef_Resolve(static_cast<CharDefinition*>(object));
    }
};

// Reports no parent: a definition is a top-level object, even though it notes its creator in
// owner.
DefinitionHelper gDefinitionHelper(NewDefinition, ReleaseDefinition,
                                                [](CharDefinition*) -> void* { return nullptr; });
// A set read whole resolves its entries: action numbers, trigger types and
// the per-point attachment animations.
class SetHelper : public ObjectHelper<CharAnimSet> {
public:
    using ObjectHelper<CharAnimSet>::ObjectHelper;
    void AfterStream(void* object, EdStream* stream) override
    {
        if (object && (!stream || !stream->Failed()))
            CharAnimSet_PostLoad(static_cast<CharAnimSet*>(object), 0);
    }
};
SetHelper gSetHelper(NewSet, ReleaseSet, [](CharAnimSet*) -> void* { return nullptr; });
SetRefHelper gSetRefHelper(NewSetRef, ReleaseSetRef,
                                           [](CharAnimSetRef* r) -> void* { return r->owner; });
ObjectHelper<CharMaterialMapping> gMaterialHelper(NewMaterial, ReleaseMaterial,
                                                  [](CharMaterialMapping* m) -> void* { return m->owner; }, true,
                                                  CharMaterialMapping_IsSaved);
AttachmentHelper gAttachmentHelper(NewAttachment, ReleaseAttachment,
                                   [](CharAttachment* a) -> void* { return a->owner; }, true, CharAttachment_IsSaved);
ObjectHelper<CharSFX> gSfxHelper(NewSfx, ReleaseSfx, [](CharSFX* s) -> void* { return s->owner; }, true,
                                 CharSFXDef_IsSaved);
ObjectHelper<CharAnimEntry> gEntryHelper(NewEntry, ReleaseEntry, [](CharAnimEntry* e) -> void* { return e->owner; });
ObjectHelper<CharAnimTrigger> gTriggerHelper(NewTrigger, ReleaseTrigger,
                                             [](CharAnimTrigger* t) -> void* { return t->owner; });
ObjectHelper<CharTriggerRange> gRangeHelper(NewRange, ReleaseRange,
                                            [](CharTriggerRange* r) -> void* { return r->owner; });
AttachmentAnimHelper gAttachmentAnimHelper(NewAttachmentAnim, ReleaseAttachmentAnim,
                                           [](CharAttachmentAnim* a) -> void* { return a->owner; }, true,
                                           CharAttachmentAnim_IsSaved);
// Trigger data travel inside their triggers and are not listed on their own.
ObjectHelper<CharTriggerSfxObject> gSfxDataHelper(NewSfxData, ReleaseSfxData, nullptr, false);
// The false at the end keeps these out of counting and walking; the helper still tracks them, so
// their triggers can destroy them through it.
ObjectHelper<CharTriggerPtlData> gPtlDataHelper(NewPtlData, ReleasePtlData, nullptr, false);
ObjectHelper<CharTriggerVfxData> gVfxDataHelper(NewVfxData, ReleaseVfxData, nullptr, false);
ObjectHelper<CharTriggerLayersData> gLayersDataHelper(NewLayersData, ReleaseLayersData, nullptr, false);
ObjectHelper<CharTriggerAttachmentData> gAttachmentDataHelper(NewAttachmentData, ReleaseAttachmentData, nullptr,
                                                              false);

// ---- file helpers ------------------------------------------------------------------

EditorFileType* FileTypeNamed(const char* name)
{
    // Gives null for a type that is not registered yet, which is also how RegisterFileType tells
    // whether to add it.
    for (EditorFileType* t = gEditorFileTypes.first; t; t = t->next)
        if (t->typeName && std::strcmp(t->typeName, name) == 0)
            return t;
    return nullptr;
}

// A file from the given parameters, or from the type's defaults (no name,
// add mode 0) when none are given.
// Parameters read from a stream name the file but not its type.
template <class F>
F* NewFile(const void* parameters, const char* typeName)
{
    // Parameters that name their type are used as they are. Otherwise a new set is put together
    // from the type of the given name, the add mode and a copy of the file name, so the caller's
    // parameters are not changed.
    const auto* given = static_cast<const EditorFileParams*>(parameters);
    if (given && given->type)
        return new (std::nothrow) F(given);
    EditorFileParams defaults;
    defaults.type = FileTypeNamed(typeName);
    defaults.addMode = given ? given->addMode : 0;
    if (given && given->fileName)
        defaults.fileName = RyStrDup(0, given->fileName, "EditorFileParams");
    return new (std::nothrow) F(&defaults);
}

// Removes the first match and keeps the order of the rest; an item that is not in the list is
// ignored.
template <class T>
void EraseOne(std::vector<T*>& list, const T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

// Definition and animation-set files belong to the project they are made in:
// each kind has its type and its list in the project.
template <class F>
struct ProjectFileKind;
template <>
struct ProjectFileKind<CharDefFile> {
    // The type name and the project list are the only differences between the two kinds, which
    // lets one creator and one releaser serve both.
    static const char* Type() { return kCharDefFileType; }
    static std::vector<CharDefFile*>& List(CharSysProject* p) { return p->definitionFiles; }
};
template <>
struct ProjectFileKind<CharAnimSetFile> {
    static const char* Type() { return kCharAnimSetFileType; }
    static std::vector<CharAnimSetFile*>& List(CharSysProject* p) { return p->animSetFiles; }
};
template <class F>
F* NewProjectMember(void* owner, const void* parameters, uint32_t)
{
    F* f = NewFile<F>(parameters, ProjectFileKind<F>::Type());
    // Without an owner the file is still made but joins no project, and its project pointer is not
    // set here.
    if (f && owner) {
        f->project = static_cast<CharSysProject*>(owner);
        ProjectFileKind<F>::List(f->project).push_back(f);
    }
    return f;
}
template <class F>
void ReleaseProjectMember(F* f)
{
    // The file takes itself off the project's list before it is deleted; DestroyEach counts on
    // this to come to an end.
    if (f->project)
        EraseOne(ProjectFileKind<F>::List(f->project), f);
    delete f;
}
constexpr auto NewDefFile = NewProjectMember<CharDefFile>;
constexpr auto ReleaseDefFile = ReleaseProjectMember<CharDefFile>;
constexpr auto NewSetFile = NewProjectMember<CharAnimSetFile>;
constexpr auto ReleaseSetFile = ReleaseProjectMember<CharAnimSetFile>;
// A project's file objects are saved with their directory and title; read
// back, they make their paths again.
template <class F>
class ProjectFileHelper : public ObjectHelper<F> {
public:
    using ObjectHelper<F>::ObjectHelper;
    void AfterStream(void* object, EdStream*) override
    {
        if (object)
            static_cast<F*>(object)->RebuildFromParts();
    }
};
ProjectFileHelper<CharDefFile> gDefFileHelper(NewDefFile, ReleaseDefFile,
                                              [](CharDefFile* f) -> void* { return f->project; });
ProjectFileHelper<CharAnimSetFile> gSetFileHelper(NewSetFile, ReleaseSetFile,
                                                  [](CharAnimSetFile* f) -> void* { return f->project; });

// A project is made in the project file being read (the stream's owner); the
// file adopts it with the context it is read for.
CharSysProject* NewProject(void* owner, const void*, uint32_t)
{
    auto* p = new (std::nothrow) CharSysProject;
    // The stream's owner arrives untyped and is first taken as the common file base. The dynamic
    // cast then leaves the owner null when that file is not a project file.
    if (p && owner)
        p->owner = dynamic_cast<CharSysProjectFile*>(static_cast<CharSysObjectFile*>(owner));
    return p;
}
// Destroys each object of the list (the last first): through the helper that
// made it, else directly.
template <class T>
void DestroyEach(std::vector<T*>& list, ObjectHelper<T>& helper, void (*release)(T*))
{
    // Looks at the list afresh on each round, because the release function itself removes the
    // object from it. A release that left the object in place would keep the loop running forever.
    while (!list.empty()) {
        T* object = list.back();
        if (helper.Tracks(object))
            helper.DestroyObject(object, 0, 0, nullptr);
        else
            release(object);
    }
}
// Its animation-set files go before its definition files: a set file going
// rebinds references the definitions still hold.
void ReleaseProject(CharSysProject* p)
{
    // The project leaves its file's list first, which is what lets ReleaseProjectFile empty that
    // list through DestroyEach.
    if (p->owner)
        EraseOne(p->owner->projects, p);
    DestroyEach(p->animSetFiles, gSetFileHelper, ReleaseSetFile);
    DestroyEach(p->definitionFiles, gDefFileHelper, ReleaseDefFile);
    delete p;
}
ObjectHelper<CharSysProject> gProjectHelper(NewProject, ReleaseProject,
                                            [](CharSysProject* p) -> void* { return p->owner; });

CharSysProjectFile* NewProjectFile(void*, const void* parameters, uint32_t)
{
    // Parameters without a type get the project file type, looked up by name, so that type should
    // be registered before such a file is made.
    return NewFile<CharSysProjectFile>(parameters, kCharProjectFileType);
}
void ReleaseProjectFile(CharSysProjectFile* f)
{
    // Its projects first, each with its files.
    DestroyEach(f->projects, gProjectHelper, ReleaseProject);
    delete f;
}
ObjectHelper<CharSysProjectFile> gProjectFileHelper(NewProjectFile, ReleaseProjectFile,
                                                    [](CharSysProjectFile*) -> void* { return nullptr; });

// Files made for a path by the file machinery; their owner deletes them.
template <class F>
EditorFile* MakeFile(const EditorFileParams* params)
{
    // Files made here are not tracked by a helper, unlike those made through CreateObject, so
    // destroying all objects does not reach them.
    return new (std::nothrow) F(params);
}

// Each type once, in the character system's folder ("charsys\\" while the
// game has set none).
void RegisterFileType(const char* typeName, const char* extension, EditorFileFactory factory)
{
    // The folder is read at registration, so a game that wants its own has to set it before the
    // file classes are defined.
    const char* folder = Paths_GetCharacterFolder();
    if (!FileTypeNamed(typeName))
        FileTypes_Register(typeName, extension, factory, folder && *folder ? folder : "charsys\\");
}

// The names are the keys that Begin, DestroyThrough and CharSys_Helper look up, so they must match
// the registered class names exactly. A class without a row is registered without a helper. The
// order of the rows is the order in which CharSys_DestroyAllObjects empties the helpers.
const NamedHelper kHelpers[] = {
    {"Character Definition", &gDefinitionHelper},
    {"Character Anim Set", &gSetHelper},
    {"Character Anim Set Reference", &gSetRefHelper},
    {"Character Material Mapping", &gMaterialHelper},
    {"Character Attachment", &gAttachmentHelper},
    {"Character SFX", &gSfxHelper},
    {"Character Anim Entry", &gEntryHelper},
    {"Character Anim Trigger", &gTriggerHelper},
    {"Character Anim Trigger Range", &gRangeHelper},
    {"Character Attachment Anim", &gAttachmentAnimHelper},
    {"Animation Trigger SFX Data", &gSfxDataHelper},
    {"Animation Trigger PTL Data", &gPtlDataHelper},
    {"Animation Trigger VFX Data", &gVfxDataHelper},
    {"Animation Trigger Layers Data", &gLayersDataHelper},
    {"CharAnimTriggerAttachmentData", &gAttachmentDataHelper},
    // Projects before their files: a project takes its files with it.
    {"Anim Project Files", &gProjectFileHelper},
    {"CharSys Project", &gProjectHelper},
    {"CharDef File", &gDefFileHelper},
    {"AnimSet File", &gSetFileHelper},
};

// ---- registration ----------------------------------------------------------------

struct Definer {
    // Begin fills both pointers. The methods below add to the record and may be used only after
    // Begin has returned true.
    EdClassRegistry* registry;
    EdClassRecord* record;

    void Add(EdRef* ref) { EdClass_AddProperty(record, ref); }
    void Field(const char* type, const char* name, uint32_t offset, int32_t size, uint32_t flags = 0)
    {
        Add(new EdRef(registry, type, name, offset, size, flags));
    }
    // Holds an object of a class chosen at run time, so no size is given; the stored value carries
    // its own class record.
    void Object(const char* name, uint32_t offset) { Add(new EdRef(registry, "ClassObject", name, offset, 0, 0)); }
    void Text(const char* name, uint32_t offset, int32_t cap, uint32_t flags)
    {
        Add(new CharStringRef(registry, name, offset, cap, flags));
    }
    void FileName(const char* name, uint32_t offset, int32_t cap, uint32_t flags)
    {
        Add(new CharSysResourceFileNameRef(registry, name, offset, cap, flags));
    }
    // An embedded object of another class, when that class exists.
    void Embed(const char* className, const char* name, uint32_t offset, uint32_t flags = 0)
    {
        // An unknown class name is passed over without an error, so the embedded class has to be
        // defined earlier or the property will be missing from the record.
        if (EdClassRegistry_FindClassIndex(registry, className) >= 0)
            Add(new EdRef(registry, className, name, offset, 0, flags));
    }
    // Lists another class as a component of this one. As with Embed, a class that is not
    // registered yet is left out silently.
    void Child(const char* className, const char* label, uint32_t flag = 0)
    {
        if (EdClassRecord* child = EdClassRegistry_FindClass(registry, className))
            EdClassRegistry_AddChildClass(record, child, label, flag);
    }
};

// Registers a class once per registry; false when it is already there or
// cannot be added.
bool Begin(Definer* d, EdClassRegistry* registry, const char* name, uint32_t flags, bool menu, float version)
{
    // The false for a class already present lets several definers ask for the same shared part, as
    // both the entry and the definition do with "Terrain Params", without adding its properties
    // twice.
    d->registry = registry;
    d->record = EdClassRegistry_FindClass(registry, name);
    if (d->record)
        return false;
    // Null for plain parameter classes, which have no row in kHelpers; they are described here but
    // not created through a helper.
    CharSysHelper* helper = CharSys_Helper(name);
    d->record = EdClassRegistry_AddClass(registry, name, helper, flags, nullptr, menu ? "Animation Editor" : nullptr,
                                         version);
    if (!d->record)
        return false;
    // The helper learns its class record here, so it points to the record of the registry that was
    // defined last.
    if (helper)
        helper->classRecord = d->record;
    return true;
}

void DefineTerrainParams(EdClassRegistry* registry)
{
    Definer d;
    if (!Begin(&d, registry, "Terrain Params", 0, false, 1.0f))
        return;
    // The probe exists only to measure member offsets, so the properties follow the struct when
    // its layout changes. The other definers use one in the same way.
    const CharTerrainParams probe;
    d.Field("Float", "Radius", EdMemberOffset(probe, probe.radius), 4);
    d.Field("Float", "Y Scale", EdMemberOffset(probe, probe.yScale), 4);
    d.Field("RyVec", "Offset", EdMemberOffset(probe, probe.offset), 12);
}

void DefineAttachment(EdClassRegistry* registry)
{
    Definer d;
    if (!Begin(&d, registry, "Character Attachment", 0x20020, true, 1.11f))
        return;
    const CharAttachment probe;
    // Both names reach the one attachment point.
    for (const char* label : {"Attachment Name", "Name"})
        d.Add(new CharSysNameIndexRef(registry, label, EdMemberOffset(probe, probe.index),
                                      &CharSysGlobals::attachmentPoints));
    d.Field("Int", "Attachment Type", EdMemberOffset(probe, probe.type), 4, 0x10000);
    d.Field("Int", "Locator", EdMemberOffset(probe, probe.locator), 4, 0x80);
    d.Field("Int", "Layer", EdMemberOffset(probe, probe.layer), 4);
    d.Field("Mtx", "Offset Matrix", EdMemberOffset(probe, probe.offset), 64);
    // Three names of the one file name: the last one written wins.
    d.FileName("Resource File", EdMemberOffset(probe, probe.resourceFile), 128, 0x60000000);
    d.FileName("Scene File", EdMemberOffset(probe, probe.resourceFile), 128, 0x50010000);
    d.Text("Object Name", EdMemberOffset(probe, probe.objectName), 64, 0x40000000);
    d.Field("Char", "Disable Collision", EdMemberOffset(probe, probe.disableCollision), 1);
    d.FileName("Model File", EdMemberOffset(probe, probe.resourceFile), 128, 0x40010000);
}

// Registers the classes a character definition is made of. It has to run before the definition's
// own class, whose embedded and child entries look them up by name.
void DefineDefinitionParts(EdClassRegistry* registry)
{
    DefineTerrainParams(registry);
    {
        Definer d;
        if (Begin(&d, registry, "Character Anim Set Reference", 0x20160, true, 1.0f)) {
            const CharAnimSetRef probe;
            d.Add(new CharAnimSetRefEdRef(registry));
            // Needs "AnimSet File" to be registered already; otherwise the reference class is made
            // without this property, and as a class is defined once only, it is not added later.
            d.Embed("AnimSet File", "Animation Set", EdMemberOffset(probe, probe.animSetFile), 0x50004000);
        }
    }
    {
        Definer d;
        if (Begin(&d, registry, "Character Anim Set Reference Params", 0x50020020, false, 1.0f)) {
            // This layout exists only to give the parameter class its offsets, so code that passes
            // such parameters has to use the same members in the same order.
            struct Params {
                char* animSet;
                char* fileName;
                uint8_t autoAdd;
            } probe{};
            d.Text("Anim Set", EdMemberOffset(probe, probe.animSet), 64, 0x40000000);
            d.Text("Anim Set File Name", EdMemberOffset(probe, probe.fileName), 64, 0x40000000);
            d.Field("Char", "Auto Add Anims?", EdMemberOffset(probe, probe.autoAdd), 1);
        }
    }
    {
        Definer d;
        if (Begin(&d, registry, "Character Material Mapping", 0x20020, true, 1.1f)) {
            const CharMaterialMapping probe;
            // The name and the number below are two views of one index. With the game's tables,
            // writing "Hands" as the name stores 3, which the second property then reads as a
            // number.
            d.Add(new CharSysNameIndexRef(registry, "Material Name", EdMemberOffset(probe, probe.material),
                                          &CharSysGlobals::materialSlots));
            d.Field("Int", "Material", EdMemberOffset(probe, probe.material), 4, 0x30000080);
            d.FileName("Texture File", EdMemberOffset(probe, probe.textureFile), 64, 0x40810000);
        }
    }
    DefineAttachment(registry);
    {
        Definer d;
        if (Begin(&d, registry, "Character SFX", 0x20020, true, 1.11f)) {
            const CharSFX probe;
            d.Add(new CharSysNameIndexRef(registry, "Char SFX Name", EdMemberOffset(probe, probe.sample),
                                          &CharSysGlobals::sounds));
            d.Text("SFX Name", EdMemberOffset(probe, probe.sfxName), 64, 0x40010000);
        }
    }
}

// Registers the parts of an animation entry from the inside out: ranges before the trigger that
// lists them, then trigger and attachment animation before the entry.
void DefineEntryParts(EdClassRegistry* registry)
{
    DefineTerrainParams(registry);
    CharSys_AnimTriggerDataClass(registry);
    {
        Definer d;
        if (Begin(&d, registry, "Character Anim Trigger Range", 0x40020020, false, 1.0f)) {
            const CharTriggerRange probe;
            // The stored range uses 16-bit frames, while the parameter class below takes floats,
            // which NewRange converts.
            d.Field("Short", "Start Frame", EdMemberOffset(probe, probe.startFrame), 2);
            d.Field("Short", "End Frame", EdMemberOffset(probe, probe.endFrame), 2);
        }
    }
    {
        Definer d;
        if (Begin(&d, registry, "CharAnimTriggerRangeParams", 0x50020020, false, 1.0f)) {
            const CharTriggerRangeParams probe;
            d.Field("Float", "Start Frame", EdMemberOffset(probe, probe.startFrame), 4);
            d.Field("Float", "End Frame", EdMemberOffset(probe, probe.endFrame), 4);
        }
    }
    {
        Definer d;
        if (Begin(&d, registry, "CharAnimTriggerParams", 0x50020020, false, 1.0f)) {
            const CharAnimTriggerParams probe;
            d.Text("Trigger Type", EdMemberOffset(probe, probe.triggerType), 64, 0x40000002);
        }
    }
    {
        Definer d;
        if (Begin(&d, registry, "Character Anim Trigger", 0x20020, false, 1.0f)) {
            const CharAnimTrigger probe;
            d.Text("Trigger Type", EdMemberOffset(probe, probe.triggerType), 64, 0x40810080);
            d.Object("Game Conditions", EdMemberOffset(probe, probe.gameConditions));
            d.Object("Trigger Data", EdMemberOffset(probe, probe.triggerData));
            d.Field("Char", "Trigger Blending In?", EdMemberOffset(probe, probe.blendingIn), 1);
            d.Field("Char", "Trigger Blending Out?", EdMemberOffset(probe, probe.blendingOut), 1);
            d.Child("Character Anim Trigger Range", "Ranges");
        }
    }
    {
        Definer d;
        if (Begin(&d, registry, "Character Attachment Anim", 0x20020, true, 1.0f)) {
            const CharAttachmentAnim probe;
            d.Text("Attachment Name", EdMemberOffset(probe, probe.attachmentName), 64, 0x20000002);
            d.Text("Anim File", EdMemberOffset(probe, probe.animFile), 64, 0x40010000);
            d.Text("Blend Shape Anim File", EdMemberOffset(probe, probe.blendShapeAnimFile), 64, 0x40010000);
            // The three sizes are neighbours in one array, and the entry class below registers the
            // same three under the same names.
            d.Field("Int", "RUV Anim Uncompressed Size", EdMemberOffset(probe, probe.uncompressedSizes[0]), 4, 0x20800000);
            d.Field("Int", "Wii Anim Uncompressed Size", EdMemberOffset(probe, probe.uncompressedSizes[1]), 4, 0x20800000);
            d.Field("Int", "BSA Uncompressed Size", EdMemberOffset(probe, probe.uncompressedSizes[2]), 4, 0x20800000);
        }
    }
    {
        Definer d;
        if (Begin(&d, registry, "Character Anim Entry Params", 0x50020020, false, 1.0f)) {
            const CharAnimEntryParams probe;
            d.Text("Action", EdMemberOffset(probe, probe.action), 64, 0x40000080);
            d.FileName("Anim File", EdMemberOffset(probe, probe.animFile), 64, 0x40000000);
        }
    }
    {
        Definer d;
        if (Begin(&d, registry, "Character Anim Entry", 0x20020, true, 1.0f)) {
            const CharAnimEntry probe;
            // Uses its own reference class so that the action can still be read by name after its
            // text has been freed and only the number is left.
            d.Add(new CharEntryActionRef(registry, EdMemberOffset(probe, probe.action)));
            d.Text("Sub Action", EdMemberOffset(probe, probe.subAction), 64, 0x40000080);
            d.FileName("Anim File", EdMemberOffset(probe, probe.animFile), 64, 0x40010000);
            d.FileName("Blend Shape Anim File", EdMemberOffset(probe, probe.blendShapeAnimFile), 64, 0x40010000);
            d.Field("Char", "Frame Rate (FPS)", EdMemberOffset(probe, probe.framesPerSecond), 1);
            d.Field("Half", "Blend In Time (Secs)", EdMemberOffset(probe, probe.blendIn), 2);
            d.Field("Half", "Blend Out Time (Secs)", EdMemberOffset(probe, probe.blendOut), 2);
            d.Field("Short", "Entry Frame", EdMemberOffset(probe, probe.entryFrame), 2, 0x20000000);
            d.Field("Short", "Exit Frame", EdMemberOffset(probe, probe.exitFrame), 2, 0x20000000);
            // The last argument is the property number that CharAnimEntryRef::Bit turns into a
            // flag bit, not an offset or a bit position. A number without a case there would read
            // and write nothing.
            d.Add(new CharAnimEntryRef(registry, "Cycle", 2));
            d.Add(new CharAnimEntryRef(registry, "Match Cycles", 4));
            d.Add(new CharAnimEntryRef(registry, "Speed Multiply", 1));
            d.Add(new CharAnimEntryRef(registry, "Reset Layers on Exit", 5));
            d.Add(new CharAnimEntryRef(registry, "Reset Attachments on Exit", 13));
            d.Add(new CharAnimEntryRef(registry, "Decompress On Load", 14));
            d.Embed("Terrain Params", "Terrain Params", EdMemberOffset(probe, probe.terrain), 0x20000000);
            d.Field("Char", "Cycle Count", EdMemberOffset(probe, probe.cycleCount), 1);
            d.Object("Game Data", EdMemberOffset(probe, probe.gameData));
            d.Field("Int", "RUV Anim Uncompressed Size", EdMemberOffset(probe, probe.uncompressedSizes[0]), 4, 0x20800000);
            d.Field("Int", "Wii Anim Uncompressed Size", EdMemberOffset(probe, probe.uncompressedSizes[1]), 4, 0x20800000);
            d.Field("Int", "BSA Uncompressed Size", EdMemberOffset(probe, probe.uncompressedSizes[2]), 4, 0x20800000);
            d.Child("Character Anim Trigger", "Triggers");
            d.Child("Character Attachment Anim", "Attachment Anims", 8);
        }
    }
}

// Shared base of the sound, effect and particle trigger data. Each of their definers calls this
// first, and from the second call on Begin stops it.
void DefineLocatorData(EdClassRegistry* registry)
{
    CharSys_AnimTriggerDataClass(registry);
    Definer d;
    if (!Begin(&d, registry, "Animation Trigger Locator Data", 0x20020, false, 1.0f))
        return;
    const CharTriggerLocatorData probe;
    // The base data sits at the start of the struct, hence the fixed offset 0.
    d.Embed("Animation Trigger Data", "Base Trigger Data", 0, 0x20000000);
    d.Field("Int64", "Locators", EdMemberOffset(probe, probe.locators), 8);
    d.Field("Char", "Trigger At Root", EdMemberOffset(probe, probe.atRoot), 1);
}

void DefineFileClasses(EdClassRegistry* registry)
{
    // The base file class comes first, because the file classes below embed it by name.
    EditorObjectFile_DefineClass(registry);
    {
        Definer d;
        if (Begin(&d, registry, "AnimSet File", 0x20020, true, 1.0f)) {
            // The file objects have virtual functions: every property sits at
            // its member, never at the object's start.
            const CharAnimSetFile probe(nullptr);
            d.Embed("EditorObjectFile", "Base Editor File", 0);
            d.Field("Char", "Automatically Load", EdMemberOffset(probe, probe.autoLoad), 1, 0x10000000);
        }
    }
    {
        Definer d;
        if (Begin(&d, registry, "CharDef File", 0x20020, true, 1.0f))
            d.Embed("EditorObjectFile", "Base Editor File", 0);
    }
    {
        Definer d;
        if (Begin(&d, registry, "CharSys Project", 0x20020, true, 1.0f)) {
            const CharSysProject probe;
            d.Field("Int", "Object Attributes", EdMemberOffset(probe, probe.attributes), 4, 0x20000001);
            // Both file classes are registered above, so the lookups succeed; the project has to
            // stay after them.
            d.Child("AnimSet File", "Anim Set Files");
            d.Child("CharDef File", "Char Def Files");
        }
    }
    // Gives the file machinery a factory for each extension. This also makes the type names
    // available to NewFile, which looks them up when its parameters carry none.
    RegisterFileType(kCharDefFileType, "cd", MakeFile<CharDefFile>);
    RegisterFileType(kCharAnimSetFileType, "as", MakeFile<CharAnimSetFile>);
    RegisterFileType(kCharProjectFileType, "apj", MakeFile<CharSysProjectFile>);
    EditorFileParams_DefineClass(registry);
    // The three classes differ in name only and wrap the common file parameters, so their base
    // class is defined just before.
    for (const char* params : {"CharAnimSet File Params", "CharDef File Params", "CharSysProject File Params"}) {
        Definer d;
        if (Begin(&d, registry, params, 0x50000020, false, 1.0f))
            d.Embed("EditorFileParams", "Base File Params", 0);
    }
}

} // namespace

// ---- the shared helper -------------------------------------------------------------

void* CharSys_SetCreationOwner(void* owner)
{
    // Hands back the previous owner so that the caller can restore it, which lets creations nest:
    // NewEntry sets the entry, makes its data and puts the old owner back.
    void* previous = gCreationOwner;
    gCreationOwner = owner;
    return previous;
}

int32_t CharSysHelper::CountObjects(void*)
{
    return int32_t(live_.size());
}

// Null starts the walk, and the last object or an unknown one ends it. As the position is found
// again by pointer on each step, destroying the current object before asking for the next one also
// ends the walk early.
void* CharSysHelper::NextObject(void* current, void*)
{
    if (!current)
        return live_.empty() ? nullptr : live_.front();
    for (size_t i = 0; i + 1 < live_.size(); ++i)
        if (live_[i] == current)
            return live_[i + 1];
    return nullptr;
}

void* CharSysHelper::GetParentObject(void* object)
{
    return object ? OwnerOf(object) : nullptr;
}

// Objects this helper does not track, null included, are ignored, so a second call for the same
// object does nothing. The entry leaves the list before Release runs, because releasing may
// destroy further objects and must not find this one again.
void CharSysHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    auto it = std::find(live_.begin(), live_.end(), object);
    if (!object || it == live_.end())
        return;
    live_.erase(it);
    Release(object);
}

// Keeps each object in the list once; a double entry would have it released twice by DestroyAll.
void CharSysHelper::Track(void* object)
{
    if (object && !Tracks(object))
        live_.push_back(object);
}

bool CharSysHelper::Tracks(const void* object) const
{
    return std::find(live_.begin(), live_.end(), object) != live_.end();
}

// Takes the last object on each round and reads the list anew, since one release may change it.
// The loop ends because DestroyObject removes a tracked object before it releases it.
void CharSysHelper::DestroyAll()
{
    // Owners first take their children with them.
    while (!live_.empty())
        DestroyObject(live_.back(), 0, 0, 0);
}

// The comparison is exact, including case. Null comes back for an unknown or missing name, and the
// callers here allow for that.
CharSysHelper* CharSys_Helper(const char* className)
{
    if (!className)
        return nullptr;
    for (const NamedHelper& h : kHelpers)
        if (std::strcmp(h.name, className) == 0)
            return h.helper;
    return nullptr;
}

// By the time the component helpers have their turn, the parts of destroyed definitions and sets
// have already left them, so only objects without such an owner remain to be destroyed there.
void CharSys_DestroyAllObjects()
{
    // Top-level objects first, so their components go with them.
    for (const NamedHelper& h : kHelpers)
        h.helper->DestroyAll();
}

// ---- globals -----------------------------------------------------------------------

void CharSys_CreateGlobals()
{
    // The compressed animations unpack into the process's one cache; the
    // game gives it its arena at each level start.
    if (!gAnimCache)
        gAnimCache = AnimCache_Create(1);
    // The cache above is made before this test, so it is there even when the globals already
    // exist. A repeated call changes nothing else.
    if (gCharSysGlobals)
        return;
    gCharSysGlobals = new (std::nothrow) CharSysGlobals;
    if (!gCharSysGlobals)
        return;
    // Characters draw and sample through the engine from start-up on.
    CharSysEngine_Install();
    // One checksum per packed-file kind.
    static const char* const kPakKinds[kCharAnimSetIntProperties] = {"RUV AN3", "WII AN3", "CBS", "RAN"};
    // Builds names such as "RUV AN3 Pak File Checksum", which CharacterAnimSet_DefineClass then
    // uses as property names. The array above needs one kind for each count, as a missing one
    // would be a null pointer.
    for (int i = 0; i < kCharAnimSetIntProperties; ++i)
        std::snprintf(gCharSysGlobals->animSetIntNames[i], sizeof gCharSysGlobals->animSetIntNames[i],
                      "%s Pak File Checksum", kPakKinds[i]);
}

// Positions in these lists are the indices the objects store, so a new name belongs at the end:
// putting one before "Hands" would turn slot 3 into another material. Calling this again replaces
// the lists instead of extending them.
void CharSysConfig_SetGameTables(CharSysConfig* config)
{
    if (!config)
        return;
    config->actionCount = 878;
    config->materialSlots = {"None", "Body",  "Arms", "Hands", "Head",         "Legs",          "Pants",     "Back",
                             "Hat",  "Hair",  "Cape", "Beard", "Left Glasses", "Right Glasses", "Head Back", "Skirt"};
    config->attachmentPoints = {"Hat", "Hair", "Head", "Face", "Object", "Object2", "Object3", "Object4", "Object5"};
    config->sounds.clear();
    // Makes "CHARSFX 0" to "CHARSFX 31", so the number in the name equals the index in the list.
    for (int i = 0; i < 32; ++i)
        config->sounds.push_back("CHARSFX " + std::to_string(i));
    config->layerContexts = {"Cutscene", "Dead"};
}

// Like the counts below, gives 0 without globals, so tables made at that time are empty and loops
// over them do not run.
int32_t CharSys_MaterialSlotCount()
{
    return gCharSysGlobals ? int32_t(gCharSysGlobals->materialSlots.size()) : 0;
}

int32_t CharSys_AttachmentPointCount()
{
    return gCharSysGlobals ? int32_t(gCharSysGlobals->attachmentPoints.size()) : 0;
}

int32_t CharSys_SoundCount()
{
    return gCharSysGlobals ? int32_t(gCharSysGlobals->sounds.size()) : 0;
}

// Sets how many layer masks a new definition gets and how many "Layers" properties its class
// shows, so the contexts must be configured before both.
int32_t CharSys_LayerContextCount()
{
    return gCharSysGlobals ? int32_t(gCharSysGlobals->layerContexts.size()) : 0;
}

// ---- entry flag word and definition tables --------------------------------------------

uint32_t CharAnimEntry_GetFlagWord(const CharAnimEntry* e)
{
    if (!e)
        return 0;
    // Packs the entry into 32 bits: the action number in bits 0 to 15, one bit per flag from 16 to
    // 22, the kept flag in 23 and the cycle count from 24 up. Action 5 with cycle set and a count
    // of 2 gives 0x02020005.
    uint32_t word = e->actionNumber;
    // The order of this list decides the bit positions and has to match the list in
    // CharAnimEntry_SetFlagWord and the kCharEntry bit constants.
    const uint8_t bits[] = {e->loaded, e->cycle, e->matchCycles, e->speedMultiply, e->resetLayersOnExit,
                            e->resetAttachmentsOnExit, e->decompressOnLoad};
    for (int i = 0; i < 7; ++i)
        if (bits[i])
            word |= 1u << (16 + i);
    if (e->keptFlag)
        word |= 1u << 23;
    return word | uint32_t(e->cycleCount) << 24;
}

// The exact reverse of CharAnimEntry_GetFlagWord: each packed field is overwritten, so a caller
// that wants to change one bit has to start from the entry's current word. Flags come out as 0 or
// 1.
void CharAnimEntry_SetFlagWord(CharAnimEntry* e, uint32_t word)
{
    if (!e)
        return;
    e->actionNumber = uint16_t(word & 0xFFFF);
    uint8_t* bits[] = {&e->loaded, &e->cycle, &e->matchCycles, &e->speedMultiply, &e->resetLayersOnExit,
                       &e->resetAttachmentsOnExit, &e->decompressOnLoad};
    for (int i = 0; i < 7; ++i)
        *bits[i] = (word >> (16 + i)) & 1;
    e->keptFlag = (word >> 23) & 1;
    e->cycleCount = uint8_t(word >> 24);
}

namespace {

// Stores each listed object in the slot of its index; later ones win and an
// index outside the table (-1 among them) leaves the object out.
template <class T, class IndexFn>
void FillTable(std::vector<T*>& table, const CharList<T>& list, IndexFn index)
{
    // Clears the table first, so objects that have left the list since the last fill do not stay
    // behind. The table keeps its length.
    std::fill(table.begin(), table.end(), nullptr);
    for (T* n = list.first; n; n = n->next) {
        const int32_t i = index(n);
        if (i >= 0 && size_t(i) < table.size())
            table[size_t(i)] = n;
    }
}

} // namespace

// Brings the definition from what was read to what is used at run time: set references bound,
// attachment paths moved, tables filled by index. It can run again, because binding starts from
// the references in the list and the tables are rebuilt from the lists.
void CharDef_Resolve(CharDefinition* d)
{
    if (!d)
        return;
    for (CharAnimSetRef* r = d->animSets.first; r; r = r->next)
        CharAnimSetRef_Bind(r);
    FillTable(d->materialTable, d->materials, [](CharMaterialMapping* m) { return m->material; });
    for (CharAttachment* a = d->attachments.first; a; a = a->next)
        CharAttachment_FixPaths(a);
    // Runs after the path loop, though only the index matters here: two attachments on one point
    // leave the later one in the table.
    FillTable(d->attachmentTable, d->attachments, [](CharAttachment* a) { return a->index; });
    FillTable(d->sfxTable, d->sfx, [](CharSFX* s) { return s->sample; });
    // No sound number is left without a definition.
    for (size_t i = 0; i < d->sfxTable.size(); ++i) {
        // Definitions added by an earlier run are in the list and have just been placed by
        // FillTable, so a second run does not add them again.
        if (d->sfxTable[i])
            continue;
        CharSFX* s = NewSfx(d, nullptr, 0);
        // Out of memory ends the filling; the remaining sound numbers then keep a null entry.
        if (!s)
            break;
        s->sample = int32_t(i);
        // NewSfx is called directly and not through CreateObject, so the helper has to be told
        // here; the owner and the list were taken care of by NewSfx.
        gSfxHelper.Track(s);
        d->sfxTable[i] = s;
    }
    // The game's data learns of its loaded definition.
    if (d->appData.object && gCharSysGlobals && gCharSysGlobals->appDataLoaded)
        gCharSysGlobals->appDataLoaded(d->appData.object, d->appData.classRecord, d);
}

// Deletes the tables and hooks only. Live objects and the animation cache are not touched, and the
// count functions give 0 from here on.
void CharSys_DestroyGlobals()
{
    delete gCharSysGlobals;
    gCharSysGlobals = nullptr;
}

// A negative count is read as 0, since callers convert the result to an unsigned vector length.
int32_t CharSys_ActionCount()
{
    return gCharSysGlobals ? std::max(0, gCharSysGlobals->actionCount) : 0;
}

// ---- fix-ups and trigger parameters ------------------------------------------------

void CharAttachment_FixPaths(CharAttachment* a)
{
    // Puts "chars\" in front of a path that begins with the old figure folder. The result no
    // longer begins with that folder, so the calls after reading and again from CharDef_Resolve
    // change it only once.
    if (!a || !a->resourceFile || !a->resourceFile[0])
        return;
    const size_t prefix = std::strlen(kCharLegacyFigureFolder);
    if (RyStrNICmp(a->resourceFile, kCharLegacyFigureFolder, int32_t(prefix)) != 0)
        return;
    // Seven more bytes: six for "chars\" and one for the closing zero. "figures\hat.x" has 13
    // characters, so 20 bytes are taken for the 19 characters of "chars\figures\hat.x" and the
    // zero.
    const size_t length = std::strlen(a->resourceFile) + 7;
    char* moved = static_cast<char*>(RyMemAlloc(0, uint32_t(length), 1, kTag));
    if (!moved)
        return;
    std::snprintf(moved, length, "chars\\%s", a->resourceFile);
    // The old text is freed only after the new one has been written, because it is the source of
    // the copy.
    FreeText(a->resourceFile);
    a->resourceFile = moved;
    // Marks the definition as changed, since its data now differ from what was read. An attachment
    // embedded in trigger data may have no owner, so the pointer is tested.
    if (a->owner)
        a->owner->changed |= kCharDefChanged;
}

// Picks the definition and then gives it its id in two passes, so the order of the arguments does
// not matter: "id=7" before "name=bob" still sets 7 on bob's definition. The first two parameters
// are not used, and nothing happens while enabled is 0.
void CharSys_ApplyTriggerParams(void*, void*, CharDefinition* definition, char** arguments, int32_t count,
                                int32_t enabled)
{
    if (!enabled || !arguments)
        return;
    for (int32_t i = 0; i < count; ++i) {
        const char* a = arguments[i];
        if (!a)
            continue;
        const char* name = nullptr;
        if (RyStrNICmp(a, "character=", 10) == 0)
            name = a + 10;
        else if (RyStrNICmp(a, "name=", 5) == 0)
            name = a + 5;
        // A name that is not found, or a missing lookup hook, leaves the definition as it was; of
        // several names that are found, the last one counts.
        if (name && gCharSysCharacterLookup)
            if (CharDefinition* found = gCharSysCharacterLookup(name))
                definition = found;
    }
    if (!definition)
        return;
    // Reads decimal digits up to the first other character, so "id=12x" sets 12 and "id=" without
    // a number sets 0. A later id replaces an earlier one.
    for (int32_t i = 0; i < count; ++i)
        if (arguments[i] && RyStrNICmp(arguments[i], "id=", 3) == 0)
            definition->gameId = int32_t(std::strtol(arguments[i] + 3, nullptr, 10));
}

// ---- base classes ------------------------------------------------------------------

namespace {

// Returns the class if it is already registered, so the definers that embed a base can each ask
// for it without regard to who came first. Null is returned for a null registry.
EdClassRecord* BaseClass(EdClassRegistry* registry, const char* name)
{
    if (!registry)
        return nullptr;
    if (EdClassRecord* existing = EdClassRegistry_FindClass(registry, name))
        return existing;
    // The bases share one helper that makes nothing of its own.
    static EdClassInterface* helper = new EdClassInterface;
    return EdClassRegistry_AddClass(registry, name, helper, 0x20020, nullptr, nullptr, 1.0f);
}

} // namespace

EdClassRecord* CharSys_AnimTriggerContextDataClass(EdClassRegistry* registry)
{
    return BaseClass(registry, "Animation Trigger Context Data");
}

// Recognises sound data by the helper of its class, as the stored object is untyped and the cast
// is right only for objects gSfxDataHelper makes. Other trigger data and empty triggers give null,
// so callers have to test the result.
CharTriggerSfxObject* CharAnimTrigger_SfxData(const CharAnimTrigger* trigger)
{
    if (!trigger || !trigger->triggerData.object || !trigger->triggerData.classRecord)
        return nullptr;
    if (trigger->triggerData.classRecord->helper != static_cast<EdClassInterface*>(&gSfxDataHelper))
        return nullptr;
    return static_cast<CharTriggerSfxObject*>(trigger->triggerData.object);
}

EdClassRecord* CharSys_AnimTriggerDataClass(EdClassRegistry* registry)
{
    return BaseClass(registry, "Animation Trigger Data");
}

EdClassRecord* CharSys_CharacterAnimAppDataClass(EdClassRegistry* registry)
{
    return BaseClass(registry, "Character Anim App Data");
}

EdClassRecord* CharSys_CharacterDefinitionAppDataClass(EdClassRegistry* registry)
{
    return BaseClass(registry, "Character Definition App Data");
}

// ---- the start-up definitions --------------------------------------------------------

void AnimProjectFiles_DefineClass(EdClassRegistry* registry)
{
    // Also registers "EditorObjectFile", which the embedding below looks up, and the file types
    // that projects are opened with.
    DefineFileClasses(registry);
    Definer d;
    if (Begin(&d, registry, "Anim Project Files", 0x20, true, 1.0f))
        d.Embed("EditorObjectFile", "Base Editor File", 0);
}

// Creates the globals first, because the checksum property names below are taken from them.
// Calling this before CharacterDefinition_DefineClass also means the globals are there when that
// one reads the layer contexts.
void CharacterAnimSet_DefineClass(EdClassRegistry* registry)
{
    CharSys_CreateGlobals();
    DefineEntryParts(registry);
    Definer d;
    if (!Begin(&d, registry, "Character Anim Set", 0x20020, true, 1.0f))
        return;
    const CharAnimSet probe;
    d.Field("Int", "Object Attributes", EdMemberOffset(probe, probe.attributes), 4, 0x20000001);
    d.Field("Int", "Compression Mode", EdMemberOffset(probe, probe.compressionMode), 4, 0x800000);
    // One property per checksum, named by the globals; the plain text serves only if the globals
    // could not be allocated.
    for (int i = 0; i < kCharAnimSetIntProperties; ++i)
        d.Field("Int", gCharSysGlobals ? gCharSysGlobals->animSetIntNames[i] : "Anim Set Value",
                EdMemberOffset(probe, probe.ints[i]), 4, 0x20000000);
    d.Child("Character Anim Entry", "Animations");
}

// Does not create the globals itself. If they are missing, the class is registered without the
// properties for each layer context, and a later call does not add them.
void CharacterDefinition_DefineClass(EdClassRegistry* registry)
{
    DefineDefinitionParts(registry);
    Definer d;
    if (!Begin(&d, registry, "Character Definition", 0x20020, true, 1.4f))
        return;
    const CharDefinition probe;
    d.Field("Int", "Object Attributes", EdMemberOffset(probe, probe.attributes), 4, 0x20000001);
    d.FileName("Model File", EdMemberOffset(probe, probe.modelFile), 64, 0x40010000);
    d.Field("RyVec", "TBR Scale", EdMemberOffset(probe, probe.tbrScale), 12, 0x20000000);
    d.Embed("Terrain Params", "Terrain Params", EdMemberOffset(probe, probe.terrain), 0x20000000);
    d.Field("Float", "Default Alpha", EdMemberOffset(probe, probe.defaultAlpha), 4);
    d.Field("Char", "Default Disable Shadow", EdMemberOffset(probe, probe.defaultDisableShadow), 1);
    // Builds the flag list that gives each context its own bit: "Cutscene" has 1 and "Dead" has 2.
    // It stops at 64 contexts, the width of the mask, and ends with an empty entry.
    if (gCharSysGlobals) {
        auto& flags = gCharSysGlobals->layerContextFlags;
        flags.clear();
        for (int32_t c = 0; c < CharSys_LayerContextCount() && c < 64; ++c)
            flags.push_back({gCharSysGlobals->layerContexts[size_t(c)], uint64_t(1) << c});
        flags.push_back({});
    }
    d.Field("Int", "Use Default Layers", EdMemberOffset(probe, probe.useDefaultLayers), 4, 0x10000);
    d.Field("Int", "Default Layers", EdMemberOffset(probe, probe.defaultLayers), 4, 0x10000);
    // Adds one mask property per context, such as "Dead Layers". Each goes through the context's
    // position and not an offset, because the masks lie in a vector whose storage is separate from
    // the definition. The index is valid as the count is 0 without globals.
    for (int32_t c = 0; c < CharSys_LayerContextCount(); ++c) {
        char label[96];
        std::snprintf(label, sizeof label, "%s Layers", gCharSysGlobals->layerContexts[size_t(c)].c_str());
        d.Add(new CharDefLayerFlagIdRef(registry, label, c));
    }
    static const char* const kJoints[] = {"Evaluated Joints (1)", "Evaluated Joints (2)", "Evaluated Joints (3)",
                                          "Evaluated Joints (4)"};
    // Four neighbouring 64-bit words, shown as four properties because each takes one word.
    for (int i = 0; i < 4; ++i)
        d.Field("Int64", kJoints[i], EdMemberOffset(probe, probe.evaluatedJoints[i]), 8, 0x10000);
    d.Object("App Data", EdMemberOffset(probe, probe.appData));
    d.Child("Character Anim Set Reference", "Animation Sets");
    // The parts listed here match the lists ReleaseDefinition empties, and each class was
    // registered by DefineDefinitionParts above.
    d.Child("Character Material Mapping", "Material Mapping", 8);
    d.Child("Character Attachment", "Attachment", 8);
    d.Child("Character SFX", "SFX", 8);
}

void AnimTriggerLayersData_DefineClass(EdClassRegistry* registry)
{
    CharSys_AnimTriggerDataClass(registry);
    Definer d;
    if (!Begin(&d, registry, "Animation Trigger Layers Data", 0x20020, false, 1.0f))
        return;
    const CharTriggerLayersData probe;
    // The base class is registered at the top of this function, since Embed would otherwise drop
    // the property without notice.
    d.Embed("Animation Trigger Data", "Base Trigger Data", 0, 0x20000000);
    d.Field("Int", "Turn Layers On", EdMemberOffset(probe, probe.layersOn), 4);
    d.Field("Int", "Turn Layers Off", EdMemberOffset(probe, probe.layersOff), 4);
}

// Defines the locator data before its own class, which embeds it. The helper gets this class's
// record in Begin, and CharAnimTrigger_SfxData later recognises the data by that helper.
void AnimTriggerSFXData_DefineClass(EdClassRegistry* registry)
{
    DefineLocatorData(registry);
    Definer d;
    if (!Begin(&d, registry, "Animation Trigger SFX Data", 0x20020, true, 1.0f))
        return;
    const CharTriggerSfxObject probe;
    d.Embed("Animation Trigger Locator Data", "Base Trigger Data", 0);
    d.Field("Int", "SFX Trigger Mode", EdMemberOffset(probe, probe.mode), 4, 0x10000);
    d.Text("SFX Name", EdMemberOffset(probe, probe.name), 64, 0x40010000);
    // Stores a position in the configured sound list, and an index out of range reads as "None".
    d.Add(new CharSysNameIndexRef(registry, "Character SFX Id", EdMemberOffset(probe, probe.soundIndex),
                                  &CharSysGlobals::sounds, "None", 0x10000));
    d.Field("Mtx", "SFX Offset", EdMemberOffset(probe, probe.offset), 64);
    d.Field("Float", "SFX Chance (%)", EdMemberOffset(probe, probe.chance), 4);
    d.Field("Float", "SFX Volume (%)", EdMemberOffset(probe, probe.volume), 4);
    // Both this property and "Flags" below reach the same word, so writing one replaces what the
    // other shows.
    d.Field("Int", "Output Type", EdMemberOffset(probe, probe.flags), 4, 0x30000000);
    d.Field("Int", "Flags", EdMemberOffset(probe, probe.flags), 4);
}

// Built like the sound data, but the base is a named member here, so its offset is measured
// instead of being fixed at 0.
void AnimTriggerVFXData_DefineClass(EdClassRegistry* registry)
{
    DefineLocatorData(registry);
    Definer d;
    if (!Begin(&d, registry, "Animation Trigger VFX Data", 0x20020, true, 1.0f))
        return;
    const CharTriggerVfxData probe;
    d.Embed("Animation Trigger Locator Data", "Base Trigger Data", EdMemberOffset(probe, probe.base));
    d.Text("VFX Name", EdMemberOffset(probe, probe.name), 64, 0x40010000);
    d.Field("Mtx", "VFX Offset", EdMemberOffset(probe, probe.offset), 64);
    d.Field("Int", "Flags", EdMemberOffset(probe, probe.flags), 4);
}

// The same layout idea as the VFX data with a particle rate added; it relies on the locator data
// class defined in its first line.
void AnimTriggerPTLData_DefineClass(EdClassRegistry* registry)
{
    DefineLocatorData(registry);
    Definer d;
    if (!Begin(&d, registry, "Animation Trigger PTL Data", 0x20020, true, 1.0f))
        return;
    const CharTriggerPtlData probe;
    d.Embed("Animation Trigger Locator Data", "Base Trigger Data", EdMemberOffset(probe, probe.base));
    d.Text("PTL Name", EdMemberOffset(probe, probe.name), 64, 0x40010000);
    d.Field("Mtx", "PTL Offset", EdMemberOffset(probe, probe.offset), 64);
    d.Field("Int", "Flags", EdMemberOffset(probe, probe.flags), 4);
    d.Field("Int", "Particle Rate (per second)", EdMemberOffset(probe, probe.rate), 4);
}

// Needs both the trigger data base and the attachment class, which it embeds by name, so both are
// defined first. Each call returns at once if the definition classes were registered earlier.
void CharAnimTriggerAttachmentData_DefineClass(EdClassRegistry* registry)
{
    CharSys_AnimTriggerDataClass(registry);
    DefineAttachment(registry);
    Definer d;
    if (!Begin(&d, registry, "CharAnimTriggerAttachmentData", 0x20020, false, 1.0f))
        return;
    const CharTriggerAttachmentData probe;
    d.Embed("Animation Trigger Data", "Base Trigger Data", 0, 0x20000000);
    d.Field("Int", "Mode", EdMemberOffset(probe, probe.mode), 4, 0x10000);
    d.Field("Int", "Attachment Name", EdMemberOffset(probe, probe.attachmentName), 4);
    // The attachment is held by value inside the trigger data, which is why ReleaseAttachmentData
    // frees its contents and not the attachment itself.
    d.Embed("Character Attachment", "Attachment", EdMemberOffset(probe, probe.attachment));
}
