/*
 * Objects of editor classes are moved between memory and a chunked stream that holds a type list,
 * a class list and then lists of objects. Reading first builds native descriptions of the saved
 * classes, then creates each object and matches its saved members by name to the running class,
 * converting or dropping values that differ. Writing works the other way round: it collects the
 * classes in use, numbers them, and writes the lists with those numbers. The context carries the
 * stream, filters and first error through all calls, and the stream's version selects the layout.
 * Each opened chunk must be closed on every path, since closing is what steps over unread data.
 */
#include "gameapi/editor/EdObjectStream.h"

#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/editor/StubHelper.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Holds the saved version of the class whose object data is being read. Object_ReadBody sets it
// around the data alone and restores the outer value afterwards, so nested component objects do
// not disturb their owner. AfterStream already sees the restored value.
float EdStreamSavedClassVersion = 0.0f;

namespace {

// Depths 0 to 32 are accepted; embedded objects and object lists count against the same depth.
constexpr int kMaxDepth = 32;
constexpr int kNameBytes = 128;
// The largest single value that travels through a stack buffer. Strings are always limited to it.
constexpr int kValueBytes = 256;

// The classes of a stream as it describes them: read into native records,
// never pointed at the file's bytes.
struct SavedMember {
    // For a member flagged ED_REF_CLASS this indexes the stream's class list, otherwise the
    // stream's type list. It is never an index into the running registry.
    int32_t typeIndex;
    std::string name;
    uint32_t memberOffset;
    // The size of last resort, used when neither the running nor the saved type gives a fixed one.
    int32_t size;
    uint32_t flags;
};

struct SavedComponent {
    std::string name;
    int32_t ordinal;
};

struct SavedClass {
    std::string name;
    // Stays at 1 for streams whose class chunk carries no "Version" chunk.
    float version = 1.0f;
    // An index into the saved classes, or -1 for a class without a usable parameter class.
    int32_t parameterOrdinal = -1;
    std::vector<SavedMember> members;
    std::vector<SavedComponent> components;
};

// Ordinals and pointers into these vectors are used during the whole read, so neither vector may
// change once the class list is complete.
struct SavedStream {
    std::vector<EdTypeListEntry> types;
    std::vector<SavedClass> classes;
};

// Set just while Object_ReadBody creates an object, so that creation code can ask for the owner
// through EdObjectStream_CurrentOwner. The previous value is put back afterwards, which keeps
// nested creations correct.
void* gCurrentOwner = nullptr;

// The first message is kept, as later ones are mostly consequences of it. The stream is marked
// failed each time, and that is what ends the loops of the callers, which test Failed().
void SetError(EdSerialiseContext* context, const char* text)
{
    if (context && !context->error[0])
        RyStrCpyS(context->error, sizeof context->error, text);
    if (context && context->stream)
        context->stream->MarkFailed();
}

int32_t Version(const EdSerialiseContext* context) { return context->stream->version; }

// Bytes left in the innermost chunk, or a large number for streams that do
// not know.
int64_t BytesLeft(EdStream* stream)
{
    // Other stream kinds report INT64_MAX, so CountFits accepts every count for them.
    if (auto* file = dynamic_cast<EdFileInputStream*>(stream))
        return file->Remaining();
    return INT64_MAX;
}

// Checks a count from the stream before it drives a loop or an allocation: 1000 entries of at
// least 20 bytes need 20000 bytes left. The product is formed in 64 bits, so a large count cannot
// wrap around and pass.
bool CountFits(EdStream* stream, uint32_t count, int32_t minimumBytes)
{
    return static_cast<int64_t>(count) * minimumBytes <= BytesLeft(stream);
}

uint32_t ReadU32(EdStream* stream)
{
    uint32_t value = 0;
    stream->Read(&value, 4, 1);
    return value;
}

int16_t ReadI16(EdStream* stream)
{
    int16_t value = 0;
    stream->Read(&value, 2, 1);
    return value;
}

void WriteU32(EdStream* stream, uint32_t value) { stream->Write(&value, 4, 1); }
void WriteI16(EdStream* stream, int16_t value) { stream->Write(&value, 2, 1); }

// Embedded classes are not entered, because ObjectData_MatchMembers handles an embedded member as
// one entry and matches its contents against its own saved class.
EdRef* FindMember(const EdClassRecord* record, const char* name)
{
    if (!record)
        return nullptr;
    for (EdRef* ref = record->firstProperty; ref; ref = ref->next)
        if (ref->name && RyStrICmp(ref->name, name) == 0)
            return ref;
    return nullptr;
}

EdClassQuery QueryOf(const EdSerialiseContext* context)
{
    return EdClassQuery{context->layerFilter, context->pathFilter, context->classFilter};
}

// Each pair of bits in the context flags switches off the child entries that carry the matching
// entry bit. With flags 0x2000 an entry flag of 3 is excluded, while an entry flag of 1 is kept.
// The class list, the class collection and the component lists must all apply this same test, or
// the stream would describe other components than it holds.
bool ComponentExcluded(const EdChildClassEntry* entry, uint32_t flags)
{
    if ((flags & 0x300) && (entry->flag & 1))
        return true;
    if ((flags & 0x3000) && (entry->flag & 2))
        return true;
    if ((flags & 0xC000) && (entry->flag & 4))
        return true;
    return false;
}

// Reads or writes one value element through the type's serialiser; strings
// go through the property so heap-string fields keep their ownership.
bool MoveElement(EdRef* ref, const EdFieldType* type, void* object, int32_t index, EdStream* stream)
{
    if (type->id == ED_TYPE_STRING) {
        char text[kValueBytes] = {};
        if (stream->IsWriting()) {
            ref->GetValue(object, ED_TYPE_STRING, text, sizeof text);
            text[sizeof text - 1] = '\0';
            stream->WriteString(text);
        } else {
            stream->ReadString(text, sizeof text);
            // A failed read leaves the property as it was.
            if (!stream->Failed())
                ref->SetValue(object, ED_TYPE_STRING, text, sizeof text);
        }
        return !stream->Failed();
    }
    const int32_t element = ref->ElementSize();
    if (element <= 0 || !type->serialise)
        return false;
    // Values go through the property, as the schema reader sets them: a keyed
    // property has no data of its own at its location, and one without a
    // location would otherwise write nothing and leave the stream short.
    if (element <= kValueBytes) {
        // An index of -1 stands for a property that is no array.
        const int32_t at = (ref->flags & ED_REF_ARRAY) ? index : -1;
        alignas(16) uint8_t value[kValueBytes] = {};
        if (stream->IsWriting()) {
            ref->GetElement(object, type->id, at, value);
            return type->serialise(value, element, 0, stream);
        }
        if (!type->serialise(value, element, 0, stream) || stream->Failed())
            return false;
        ref->SetElement(object, type->id, at, value);
        return true;
    }
    // Elements above 256 bytes do not fit the buffer and are serialised in place, which needs a
    // real data address.
    char* data = static_cast<char*>(ref->GetDataPtr(object));
    if (!data)
        return false;
    return type->serialise(data + static_cast<size_t>(index) * element, element, 0, stream);
}

// Moves the stream past one element without storing it. The type's serialiser is run into a
// scratch buffer where possible, because the bytes an element takes in the stream need not equal
// its size in memory.
bool DropElement(const EdFieldType* type, int32_t element, EdStream* stream)
{
    if (type->id == ED_TYPE_STRING) {
        // A string is stored as its length followed by its characters. Skip takes a signed count,
        // hence the clamp.
        const uint32_t length = ReadU32(stream);
        stream->Skip(1, static_cast<int32_t>(length > INT32_MAX ? INT32_MAX : length));
        return !stream->Failed();
    }
    if (element <= 0 || element > kValueBytes || !type->serialise)
        return stream->Skip(element, 1), !stream->Failed();
    alignas(16) uint8_t scratch[kValueBytes] = {};
    return type->serialise(scratch, element, 0, stream);
}

bool ObjectList_Read(EdClassRegistry* registry, const SavedStream* saved, const EdStreamOwner* owner,
                     ClassObjectList* list, EdSerialiseContext* context, int depth);
bool ObjectData_ReadWithSchema(EdClassRegistry* registry, EdClassRecord* record, void* object,
                               EdSerialiseContext* context, const SavedClass* savedClass, const SavedStream* saved,
                               int depth);
bool ObjectData_Move(EdClassRegistry* registry, EdClassRecord* record, void* object, EdSerialiseContext* context,
                     int depth, bool membersOnly);

// ---- components ---------------------------------------------------------------

void CollectOwned(EdClassRecord* child, void* owner, const EdSerialiseContext* context,
                  std::vector<void*>* objects)
{
    EdClassInterface* helper = child ? child->helper : nullptr;
    if (!helper)
        return;
    void* object = nullptr;
    // The bound ends the walk after a million objects in case a helper's enumeration runs in a
    // circle.
    int guard = 0;
    while ((object = helper->NextObject(object, nullptr)) != nullptr && guard++ < 1000000) {
        if (helper->GetParentObject(object) == owner && ShouldSaveObject(child, object, context))
            objects->push_back(object);
    }
}

bool ObjectList_Write(EdClassRegistry* registry, EdClassRecord* record, const std::vector<void*>& objects,
                      EdSerialiseContext* context, int depth);

bool Components_Serialise(EdClassRegistry* registry, EdClassRecord* record, void* object,
                          EdSerialiseContext* context, const SavedClass* savedClass, const SavedStream* saved,
                          int depth)
{
    EdStream* stream = context->stream;
    // A null record means the object is being dropped. Its component lists then stay unread, and
    // closing the object's chunk steps over them.
    if ((context->streamFlags & ED_STREAM_NO_COMPONENTS) || !record)
        return true;
    if (stream->IsReading()) {
        // With a saved class the number of lists to try comes from the stream, not from the
        // running class, which may have gained or lost components since. The writer leaves out
        // empty lists, so fewer lists than entries can follow; ObjectList_Read then returns false
        // without failing the stream, and its result is not an error here.
        const int32_t entries = savedClass ? static_cast<int32_t>(savedClass->components.size())
                                           : record->childCount;
        EdStreamOwner owner{record, object, 0};
        for (int32_t i = 0; i < entries && !stream->Failed(); ++i) {
            if (Version(context) < 17) {
                if (!stream->BeginChunk("Component"))
                    continue;
                // The null list keeps component objects out of the caller's list, which receives
                // just the top-level objects.
                ObjectList_Read(registry, saved, &owner, nullptr, context, depth + 1);
                stream->EndChunk();
            } else {
                ObjectList_Read(registry, saved, &owner, nullptr, context, depth + 1);
            }
        }
        return !stream->Failed();
    }
    // Lists are written in child order, and an owner without objects of a child class writes no
    // list for it, as ObjectList_Write returns early on an empty vector.
    for (EdChildClassEntry* entry = record->firstChild; entry; entry = entry->next) {
        if (!entry->childClass || !ClassPassesFilters(entry->childClass, context) ||
            ComponentExcluded(entry, context->flags))
            continue;
        std::vector<void*> objects;
        CollectOwned(entry->childClass, object, context, &objects);
        ObjectList_Write(registry, entry->childClass, objects, context, depth + 1);
    }
    return !stream->Failed();
}

// ---- objects without a saved class ----------------------------------------------

bool Members_Move(EdClassRegistry* registry, EdClassRecord* record, void* object, EdSerialiseContext* context,
                  int depth)
{
    EdStream* stream = context->stream;
    if (depth > kMaxDepth) {
        SetError(context, "objects nest too deep");
        return false;
    }
    // One loop serves both directions. No member names are stored or checked, so this path works
    // only if the stream was written with the same saved members in the same order as the running
    // class.
    for (EdRef* ref = record ? record->firstProperty : nullptr; ref && !stream->Failed(); ref = ref->next) {
        if (!ref->IsSaved())
            continue;
        if (ref->flags & ED_REF_CLASS) {
            EdClassRecord* inner = EdClassRegistry_GetClass(registry, ref->typeIndex);
            void* embedded = ref->GetDataPtr(object);
            if (!inner || !embedded)
                continue;
            // Below version 19 an embedded object is its bare members. From 19 on it is moved like
            // a full object, components included.
            ObjectData_Move(registry, inner, embedded, context, depth + 1, Version(context) < 19);
            continue;
        }
        const EdFieldType* type = EdClassRegistry_GetType(registry, ref->typeIndex);
        if (!type)
            continue;
        const int32_t count = ref->GetCount();
        int32_t stored = count;
        // From version 16 an array is preceded by its element count, so that reader and writer may
        // disagree on the length. Older streams are read as holding a single element.
        if (Version(context) >= 16 && (ref->flags & ED_REF_ARRAY)) {
            if (stream->IsWriting()) {
                WriteI16(stream, static_cast<int16_t>(count));
            } else {
                stored = ReadI16(stream);
                if (stored < 0) {
                    SetError(context, "negative element count");
                    return false;
                }
            }
        } else if (stream->IsReading()) {
            stored = 1;
        }
        // With 5 stored elements and room for 3, elements 3 and 4 are read and dropped so that the
        // next member starts at the right place. With 2 stored, the third keeps its present value.
        for (int32_t i = 0; i < stored && !stream->Failed(); ++i) {
            if (i < count)
                MoveElement(ref, type, object, i, stream);
            else
                DropElement(type, ref->ElementSize(), stream);
        }
    }
    return !stream->Failed();
}

bool ObjectData_Move(EdClassRegistry* registry, EdClassRecord* record, void* object, EdSerialiseContext* context,
                     int depth, bool membersOnly)
{
    EdStream* stream = context->stream;
    if (membersOnly)
        return Members_Move(registry, record, object, context, depth);
    // From version 17 the surrounding object chunk already bounds the data, so the inner "Object"
    // chunk is left out.
    const bool wrapped = Version(context) < 17;
    if (wrapped && !stream->BeginChunk("Object"))
        return false;
    // The results can be ignored here: a failure is kept in the stream, and the chunk has to be
    // closed either way.
    Members_Move(registry, record, object, context, depth);
    Components_Serialise(registry, record, object, context, nullptr, nullptr, depth);
    if (wrapped)
        stream->EndChunk();
    return !stream->Failed();
}

// ---- objects read through their saved class -------------------------------------

void MarkNewer(EdClassRegistry* registry, EdClassRecord* record, void* object)
{
    (void)registry;
    // Sets attribute bit 2 on the object and then on each owner up the parent chain, so the mark
    // can also be seen from the outermost object. The bound stops the walk if parents form a
    // circle.
    for (int guard = 0; record && object && guard < kMaxDepth; ++guard) {
        EdObject_SetAttributes(record, object, EdObject_GetAttributes(record, object) | 2);
        EdClassInterface* helper = record->helper;
        if (!helper)
            break;
        void* parent = helper->GetParentObject(object);
        EdClassRecord* parentClass = helper->GetOwnerClass();
        if (!parent || !parentClass)
            break;
        object = parent;
        record = parentClass;
    }
}

// Saved members in saved order, each matched by name (through the aliases)
// to a member of the running class; those without one are skipped by their
// saved size. A null record or object reads and drops everything.
bool ObjectData_MatchMembers(EdClassRegistry* registry, EdClassRecord* record, void* object,
                             EdSerialiseContext* context, const SavedClass* savedClass, const SavedStream* saved,
                             int depth)
{
    EdStream* stream = context->stream;
    if (depth > kMaxDepth) {
        SetError(context, "objects nest too deep");
        return false;
    }
    for (const SavedMember& member : savedClass->members) {
        if (stream->Failed())
            break;
        if (member.flags & ED_REF_NOT_SAVED)
            continue;
        const char* name = EdClassRegistry_ResolveAlias(registry, member.name.c_str());
        // Without an object no running member is looked up, so every member below takes the
        // dropping path while the stream still advances.
        EdRef* running = object ? FindMember(record, name) : nullptr;
        if (member.flags & ED_REF_CLASS) {
            // Without the saved class the length of the member is unknown, so reading cannot go on
            // behind it.
            if (member.typeIndex < 0 || member.typeIndex >= static_cast<int32_t>(saved->classes.size())) {
                SetError(context, "embedded member names a class outside the class list");
                return false;
            }
            const SavedClass* innerSaved = &saved->classes[static_cast<size_t>(member.typeIndex)];
            EdClassRecord* inner = nullptr;
            void* embedded = nullptr;
            // The running class may embed another class under this name than the saved one. That
            // is allowed, as the contents are again matched name by name. If the running member is
            // no longer class-typed, both pointers stay null and the contents are dropped.
            if (running && (running->flags & ED_REF_CLASS)) {
                inner = EdClassRegistry_GetClass(registry, running->typeIndex);
                embedded = inner ? running->GetDataPtr(object) : nullptr;
            }
            if (Version(context) >= 19)
                ObjectData_ReadWithSchema(registry, inner, embedded, context, innerSaved, saved, depth + 1);
            else
                ObjectData_MatchMembers(registry, inner, embedded, context, innerSaved, saved, depth + 1);
            continue;
        }
        if (member.typeIndex < 0 || member.typeIndex >= static_cast<int32_t>(saved->types.size())) {
            SetError(context, "member names a type outside the type list");
            return false;
        }
        const EdTypeListEntry& savedType = saved->types[static_cast<size_t>(member.typeIndex)];
        // Type numbers differ between the stream and the program, so the type is found again by
        // name.
        const int32_t typeId = EdClassRegistry_FindType(registry, savedType.name);
        const EdFieldType* type = EdClassRegistry_GetType(registry, typeId);
        // The running type's size is preferred, then the size in the saved type list. A negative
        // size marks a type of variable size, for which the member's own saved size is taken.
        int32_t element = type ? type->size : savedType.size;
        if (element < 0)
            element = member.size;
        int32_t stored = 1;
        if (Version(context) >= 16 && (member.flags & ED_REF_ARRAY)) {
            stored = ReadI16(stream);
            if (stored < 0) {
                SetError(context, "negative element count");
                return false;
            }
        }
        if (!type) {
            // A type the program lacks: raw bytes of its saved size.
            if (element <= 0 && stored > 0) {
                SetError(context, "member of an unknown variable-size type");
                return false;
            }
            stream->Skip(element, stored);
            continue;
        }
        const bool store = running && !(running->flags & ED_REF_CLASS);
        for (int32_t i = 0; i < stored && !stream->Failed(); ++i) {
            // Values without a running counterpart, and non-string values that do not fit the
            // buffer, are consumed and not stored.
            if (!store || (type->id != ED_TYPE_STRING && (element <= 0 || element > kValueBytes))) {
                DropElement(type, element, stream);
                continue;
            }
            alignas(16) uint8_t value[kValueBytes] = {};
            if (type->id == ED_TYPE_STRING) {
                stream->ReadString(reinterpret_cast<char*>(value), sizeof value);
            } else if (type->serialise) {
                type->serialise(value, element, 0, stream);
            }
            // This test comes after the read on purpose: elements beyond the running array must
            // still be consumed.
            if (stream->Failed() || i >= running->GetCount())
                continue;
            const void* source = value;
            alignas(16) uint8_t converted[kValueBytes] = {};
            // A member whose type has changed, say from an integer to a float, is converted. If
            // there is no conversion, the value is dropped and the property keeps what it had.
            if (running->typeIndex != type->id) {
                if (!EdType_Convert(registry, type->id, value, running->typeIndex, converted))
                    continue;
                source = converted;
            }
            if (running->typeIndex == ED_TYPE_STRING)
                running->SetValue(object, ED_TYPE_STRING, source, kValueBytes);
            else
                running->SetElement(object, running->typeIndex, (running->flags & ED_REF_ARRAY) ? i : -1, source);
        }
    }
    return !stream->Failed();
}

bool ObjectData_ReadWithSchema(EdClassRegistry* registry, EdClassRecord* record, void* object,
                               EdSerialiseContext* context, const SavedClass* savedClass, const SavedStream* saved,
                               int depth)
{
    EdStream* stream = context->stream;
    const bool wrapped = Version(context) < 17;
    if (wrapped && !stream->BeginChunk("Object"))
        return false;
    ObjectData_MatchMembers(registry, record, object, context, savedClass, saved, depth);
    if (!stream->Failed())
        Components_Serialise(registry, record, object, context, savedClass, saved, depth);
    if (wrapped)
        stream->EndChunk();
    // The mark has to follow the data, because the attributes are themselves a member that the
    // data may just have overwritten.
    if (object && record && savedClass->version > record->version)
        MarkNewer(registry, record, object);
    return !stream->Failed();
}

// ---- one object and one list ----------------------------------------------------

bool MaskSkips(uint8_t mask)
{
    // A zero mask places no restriction. The byte is sign-extended first, so 0x04 stays 4, but
    // 0x80 becomes 0xFFFFFF80 and can also meet platform bits above the lowest eight.
    return mask != 0 && !(static_cast<int32_t>(static_cast<int8_t>(mask)) & ED_PLATFORM_MASK);
}

// The object's data into a new object (or into the existing one), then its
// announcement; the enclosing chunk is the caller's.
void* Object_ReadBody(EdClassRegistry* registry, EdClassRecord* record, void* owner, EdSerialiseContext* context,
                      const SavedClass* savedClass, const SavedStream* saved, int depth, void* existing,
                      const void* templateObject)
{
    EdStream* stream = context->stream;
    void* object = existing;
    const uint32_t flags = context->flags | 6;
    // A record passed in here must have a helper, which the callers check beforehand. With a null
    // record nothing is created and the data is merely passed over.
    if (!object && record) {
        void* previousOwner = gCurrentOwner;
        gCurrentOwner = owner;
        object = EdClass_CreateObject(registry, record->helper, templateObject, 0, 0, flags, 0, context->creation);
        gCurrentOwner = previousOwner;
    }

    // The data is read with a copy of the context, so the added flags reach nested objects but not
    // the caller. The copy starts without an error; afterwards its error and its count of skipped
    // objects are carried back by hand.
    EdSerialiseContext inner = *context;
    inner.flags = flags;
    inner.error[0] = '\0';
    if (savedClass) {
        const float previousVersion = EdStreamSavedClassVersion;
        EdStreamSavedClassVersion = savedClass->version;
        // If creation failed, the record is passed as null too, and the saved class still tells
        // how to get past the data.
        ObjectData_ReadWithSchema(registry, object ? record : nullptr, object, &inner, savedClass, saved, depth);
        EdStreamSavedClassVersion = previousVersion;
    } else if (object) {
        ObjectData_Move(registry, record, object, &inner, depth, false);
    }
    context->skippedObjects = inner.skippedObjects;
    if (inner.error[0])
        SetError(context, inner.error);

    if (object) {
        // The helper finishes the object before the create event goes out, so receivers meet it
        // with its data loaded. An existing object that was merely updated is not announced again.
        record->helper->AfterStream(object, stream);
        if (!existing && !(context->flags & ED_CONTEXT_NO_ANNOUNCE) && gGameFramework)
            gGameFramework->SendCreateEvent(object, EdClassRegistry_IndexOf(registry, record), 0, 0, 0,
                                            context->flags | 4, 0,
                                            const_cast<EdCreationContext*>(context->creation));
    }
    return object;
}

constexpr uint32_t kAttributeNamed = 1u << 25;  // the object is an existing one, named
constexpr uint32_t kClassTemplated = 1u << 26;  // a named existing object is the template

// Streams below version 12: from version 6 an "Object" chunk; the mask as a
// word (version 6) or a byte (7 and later); objects named instead of made.
void* Object_ReadOld(EdClassRegistry* registry, EdClassRecord* record, void* owner, EdSerialiseContext* context,
                     const SavedClass* savedClass, const SavedStream* saved, int depth)
{
    EdStream* stream = context->stream;
    const int32_t version = Version(context);
    const bool wrapped = version >= 6;
    if (wrapped && !stream->BeginChunk("Object")) {
        SetError(context, "object chunk missing");
        return nullptr;
    }
    auto close = [&] {
        if (wrapped)
            stream->EndChunk();
    };
    const uint32_t attributes = ReadU32(stream);
    uint8_t mask = 0;
    // The mask is taken from the low byte of the word or, if that is zero, from the top byte. The
    // words 0x00000004 and 0x04000000 both give 4.
    if (version == 6) {
        const uint32_t word = ReadU32(stream);
        mask = (word & 0xFF) ? uint8_t(word) : uint8_t(word >> 24);
    } else if (version >= 7) {
        stream->Read(&mask, 1, 1);
    }
    if (stream->Failed()) {
        close();
        return nullptr;
    }
    // A mask other than zero can occur here only from version 6 on, where the object has a chunk
    // of its own. Closing that chunk passes over everything not yet read.
    if (MaskSkips(mask)) {
        ++context->skippedObjects;
        close();
        return nullptr;
    }
    void* existing = nullptr;
    const void* templateObject = nullptr;
    char name[257] = {};
    if (attributes & kAttributeNamed) {
        stream->ReadString(name, sizeof name);
        existing = EdClass_FindObjectByName(record, name, nullptr, nullptr);
        if (!existing) {
            // Its data still has to be passed over.
            Object_ReadBody(registry, nullptr, owner, context, savedClass, saved, depth, nullptr, nullptr);
            close();
            return nullptr;
        }
    } else if (record->classFlags & kClassTemplated) {
        // The name is read even if no such object exists, since it is part of the stream in any
        // case. The template is then null.
        stream->ReadString(name, sizeof name);
        templateObject = EdClass_FindObjectByName(record, name, nullptr, nullptr);
    }
    void* object = stream->Failed() ? nullptr
                                    : Object_ReadBody(registry, record, owner, context, savedClass, saved, depth,
                                                      existing, templateObject);
    close();
    return object;
}

void* Object_Read(EdClassRegistry* registry, EdClassRecord* record, void* owner, EdSerialiseContext* context,
                  const SavedClass* savedClass, const SavedStream* saved, int depth)
{
    EdStream* stream = context->stream;
    const int32_t version = Version(context);
    if (version < 12)
        return Object_ReadOld(registry, record, owner, context, savedClass, saved, depth);
    if (!stream->BeginChunk(version >= 17 ? "MOBJ" : "Object")) {
        SetError(context, "object chunk missing");
        return nullptr;
    }
    ReadU32(stream); // attributes, set again by the object's own data
    uint8_t mask = 0;
    stream->Read(&mask, 1, 1);
    if (stream->Failed()) {
        stream->EndChunk();
        return nullptr;
    }
    if (MaskSkips(mask)) {
        // A skipped object is counted and yields null, but it is no error and the list goes on.
        ++context->skippedObjects;
        stream->EndChunk();
        return nullptr;
    }
    // The parameter object: read when both the stream's parameter class and
    // the running class's pass, then handed to the creation. A chunk that is
    // not read is stepped over.
    const void* parameters = nullptr;
    // The parameter chunk is optional; without it the object is created with null parameters.
    if (stream->BeginChunk(version >= 17 ? "PRM" : "Params")) {
        const SavedClass* savedParameters = nullptr;
        EdClassRecord* parameterClass = record ? record->parameterClass : nullptr;
        // With a saved class, the parameter class is the one the stream names, looked up in the
        // running registry. If that name is not known there, the chunk is stepped over.
        if (savedClass) {
            const int32_t ordinal = savedClass->parameterOrdinal;
            savedParameters = saved && ordinal >= 0 && ordinal < static_cast<int32_t>(saved->classes.size())
                                  ? &saved->classes[static_cast<size_t>(ordinal)]
                                  : nullptr;
            parameterClass = savedParameters ? EdClassRegistry_FindClass(registry, EdClassRegistry_ResolveAlias(
                                                                                       registry, savedParameters->name.c_str()))
                                             : nullptr;
        }
        // The filter is asked about the class found above, while the data goes into the running
        // class's own parameter object.
        if (parameterClass && ClassPassesFilters(parameterClass, context) && record->parameterClass &&
            record->parameterObject) {
            EdSerialiseContext inner = *context;
            inner.error[0] = '\0';
            if (savedParameters)
                ObjectData_ReadWithSchema(registry, record->parameterClass, record->parameterObject, &inner,
                                          savedParameters, saved, depth + 1);
            else
                ObjectData_Move(registry, record->parameterClass, record->parameterObject, &inner, depth + 1, false);
            if (inner.error[0])
                SetError(context, inner.error);
            if (record->helper)
                record->helper->AfterStream(record->parameterObject, nullptr);
            // The class has one parameter object, which is overwritten for each object read.
            // Object_ReadBody uses it for creation before it reads the components, which could
            // overwrite it again.
            parameters = record->parameterObject;
        }
        stream->EndChunk();
    }
    void* object = Object_ReadBody(registry, record, owner, context, savedClass, saved, depth, nullptr, parameters);
    stream->EndChunk();
    return object;
}

bool ObjectList_Read(EdClassRegistry* registry, const SavedStream* saved, const EdStreamOwner* owner,
                     ClassObjectList* list, EdSerialiseContext* context, int depth)
{
    EdStream* stream = context->stream;
    const int32_t version = Version(context);
    if (depth > kMaxDepth) {
        SetError(context, "object lists nest too deep");
        return false;
    }
    // False without a failed stream means that no list follows. Each caller decides whether that
    // is an error.
    if (!stream->BeginChunk(version >= 17 ? "OLST" : "ObjectList"))
        return false;
    const SavedClass* savedClass = nullptr;
    char name[kNameBytes] = {};
    if (version >= 17) {
        // With a class list the ordinal counts the stream's own classes. Without one it is an
        // index into the running registry, which holds only while both sides register their
        // classes in the same order.
        const int16_t ordinal = ReadI16(stream);
        if (saved) {
            if (ordinal < 0 || ordinal >= static_cast<int32_t>(saved->classes.size())) {
                SetError(context, "object list names a class outside the class list");
                stream->EndChunk();
                return false;
            }
            savedClass = &saved->classes[static_cast<size_t>(ordinal)];
            RyStrCpyS(name, sizeof name, savedClass->name.c_str());
        } else {
            EdClassRecord* direct = EdClassRegistry_GetClass(registry, ordinal);
            if (!direct) {
                SetError(context, "object list names an unknown class");
                stream->EndChunk();
                return false;
            }
            RyStrCpyS(name, sizeof name, direct->name);
        }
    } else {
        stream->ReadString(name, sizeof name);
        if (saved) {
            for (const SavedClass& entry : saved->classes)
                if (RyStrICmp(entry.name.c_str(), name) == 0) {
                    savedClass = &entry;
                    break;
                }
        }
    }
    EdClassRecord* record = EdClassRegistry_FindClass(registry, EdClassRegistry_ResolveAlias(registry, name));
    // A list of a class the program lacks, or one without a helper, is passed over as a whole and
    // counts as success.
    if (!record || !record->helper || stream->Failed()) {
        stream->EndChunk();
        return !stream->Failed();
    }
    // Older streams use a 32-bit word, of which the low 16 bits count. Both forms are signed, so
    // 0x8000 becomes -32768 and is rejected.
    int32_t count = version >= 17 ? ReadI16(stream) : static_cast<int16_t>(ReadU32(stream) & 0xFFFF);
    if (count < 0 || !CountFits(stream, static_cast<uint32_t>(count), 13)) {
        SetError(context, "object count exceeds the bytes left");
        stream->EndChunk();
        return false;
    }
    // Objects of this class are not created from a stream; the list is stepped over.
    if (count > 0 && RyStrICmp(record->name, "aiscript") == 0) {
        stream->EndChunk();
        return true;
    }
    for (int32_t i = 0; i < count && !stream->Failed(); ++i) {
        void* object = Object_Read(registry, record, owner ? owner->owner : nullptr, context, savedClass, saved,
                                   depth);
        if (object && list) {
            EdFoundObject item{record, object, 0};
            ClassObjectList_Add(list, &item);
        }
    }
    stream->EndChunk();
    return !stream->Failed();
}

// The attributes and the platform mask stand in front of the data, so that a reader can skip the
// object before creating anything. The chunk tags are fixed and are the ones Object_Read expects
// from version 17 on.
void Object_Write(EdClassRegistry* registry, EdClassRecord* record, void* object, EdSerialiseContext* context,
                  int depth)
{
    EdStream* stream = context->stream;
    stream->BeginChunk("MOBJ");
    WriteU32(stream, EdObject_GetAttributes(record, object));
    // A class without a mask member writes zero, which the reader takes as no restriction.
    uint8_t mask = 0;
    EdFoundMember member{};
    if (EdClass_FindFlaggedMember(record, &member, object, ED_REF_PLATFORM_MASK, 1) && member.object)
        member.property->GetValue(member.object, ED_TYPE_CHAR, &mask, 1);
    stream->Write(&mask, 1, 1);
    EdClassRecord* parameterClass = record->parameterClass;
    if (parameterClass && record->parameterObject && ClassPassesFilters(parameterClass, context)) {
        // The parameter object is shared by the class, so it must be filled from this object
        // directly before it is written.
        if (record->helper)
            record->helper->FillParameters(object, record->parameterObject, 0);
        stream->BeginChunk("PRM");
        ObjectData_Move(registry, parameterClass, record->parameterObject, context, depth + 1, false);
        stream->EndChunk();
    }
    ObjectData_Move(registry, record, object, context, depth, false);
    stream->EndChunk();
}

bool ObjectList_Write(EdClassRegistry* registry, EdClassRecord* record, const std::vector<void*>& objects,
                      EdSerialiseContext* context, int depth)
{
    if (objects.empty() || !record)
        return true;
    if (depth > kMaxDepth) {
        SetError(context, "object lists nest too deep");
        return false;
    }
    const int32_t index = EdClassRegistry_IndexOf(registry, record);
    // With a remap table the registry index is turned into the position in the written class list:
    // if remap[12] is 3, a list of class 12 is written with ordinal 3. A class without a position
    // has -1 and its list is left out.
    int32_t ordinal = index;
    if (context->remap)
        ordinal = index >= 0 && index < context->remapCount ? context->remap[index] : -1;
    if (ordinal < 0 || ordinal >= 65535)
        return true;
    EdStream* stream = context->stream;
    // The count is stored as a signed 16-bit value, so a list ends after 32767 objects.
    const size_t count = objects.size() > 32767 ? 32767 : objects.size();
    stream->BeginChunk("OLST");
    WriteI16(stream, static_cast<int16_t>(ordinal));
    WriteI16(stream, static_cast<int16_t>(count));
    for (size_t i = 0; i < count; ++i)
        Object_Write(registry, record, objects[i], context, depth);
    stream->EndChunk();
    return !stream->Failed();
}

// ---- the class list --------------------------------------------------------------

bool ReadDescriptors(EdStream* stream, SavedClass* savedClass, EdSerialiseContext* context)
{
    const uint32_t count = ReadU32(stream);
    // The minimum size of a descriptor depends on the version: 16 bytes in version 0, 20
    // afterwards.
    if (stream->Failed() || !CountFits(stream, count, stream->version != 0 ? 20 : 16)) {
        SetError(context, "member count exceeds the bytes left");
        return false;
    }
    for (uint32_t i = 0; i < count && !stream->Failed(); ++i) {
        EdRefDescriptor descriptor;
        if (!EdRef_ReadDescriptor(&descriptor, stream))
            break;
        savedClass->members.push_back(SavedMember{descriptor.typeIndex, descriptor.name, descriptor.memberOffset,
                                                  descriptor.size, descriptor.flags});
    }
    return !stream->Failed();
}

bool ReadComponents(EdStream* stream, SavedClass* savedClass, const SavedStream* saved, uint32_t classCount,
                    EdSerialiseContext* context, bool byName)
{
    const uint32_t count = ReadU32(stream);
    if (stream->Failed() || !CountFits(stream, count, 8)) {
        SetError(context, "component count exceeds the bytes left");
        return false;
    }
    for (uint32_t i = 0; i < count && !stream->Failed(); ++i) {
        char name[kNameBytes] = {};
        // Old streams name the class of a component and may name one that comes later in the list.
        // Label and class name are kept in one string, parted by a line feed, and the negative
        // ordinal marks the entry as open until ClassList_Serialise resolves it.
        if (byName) {
            char className[kNameBytes] = {};
            stream->ReadString(name, sizeof name);
            stream->ReadString(className, sizeof className);
            // Resolved against the class list once it is complete.
            savedClass->components.push_back(SavedComponent{name, -1 - static_cast<int32_t>(i)});
            savedClass->components.back().name = std::string(name) + '\n' + className;
            continue;
        }
        if (!stream->BeginChunk("Component"))
            break;
        stream->ReadString(name, sizeof name);
        const uint32_t ordinal = ReadU32(stream);
        stream->EndChunk();
        // The check uses the announced number of classes, as later ones have not been read yet.
        // Entries out of range are dropped, so every ordinal kept can be used as an index once the
        // list is complete.
        if (ordinal < classCount)
            savedClass->components.push_back(SavedComponent{name, static_cast<int32_t>(ordinal)});
    }
    (void)saved;
    return !stream->Failed();
}

// One saved "Class" chunk's contents in the layout of the stream's version;
// count is the number of classes the list holds.
void Class_Serialise(SavedClass* savedClass, const SavedStream* saved, uint32_t count, EdSerialiseContext* context)
{
    EdStream* stream = context->stream;
    const int32_t version = Version(context);
    char name[kNameBytes] = {};
    stream->ReadString(name, sizeof name);
    savedClass->name = name;
    if (version == 0)
        ReadU32(stream);
    // These versions store two descriptor tables, which end up one after the other in the same
    // member list.
    if (version <= 2) {
        ReadDescriptors(stream, savedClass, context);
        ReadDescriptors(stream, savedClass, context);
    } else if (version <= 7) {
        ReadDescriptors(stream, savedClass, context);
    } else if (version <= 11) {
        if (stream->BeginChunk("Types")) {
            ReadDescriptors(stream, savedClass, context);
            stream->EndChunk();
        }
        if (stream->BeginChunk("Components")) {
            ReadComponents(stream, savedClass, saved, count, context, true);
            stream->EndChunk();
        }
    } else {
        const char* tag;
        // A null tag accepts whichever chunk comes next, so the parts may stand in any order or be
        // absent. Closing the chunk steps over tags not handled here.
        while (!stream->Failed() && (tag = stream->BeginChunk(nullptr)) != nullptr) {
            if (RyStrICmp(tag, "Version") == 0) {
                const uint32_t bits = ReadU32(stream);
                std::memcpy(&savedClass->version, &bits, 4);
            } else if (RyStrICmp(tag, "Types") == 0) {
                ReadDescriptors(stream, savedClass, context);
            } else if (RyStrICmp(tag, "Params") == 0) {
                const uint32_t ordinal = ReadU32(stream);
                savedClass->parameterOrdinal = ordinal < count ? static_cast<int32_t>(ordinal) : -1;
            } else if (RyStrICmp(tag, "Components") == 0) {
                ReadComponents(stream, savedClass, saved, count, context, false);
            }
            stream->EndChunk();
        }
    }
}

// Reading: the stream's "ClassList" chunk into the saved classes.
bool ClassList_Serialise(EdClassRegistry* registry, SavedStream* saved, EdSerialiseContext* context)
{
    EdStream* stream = context->stream;
    // A missing class list is no error. The saved classes then stay empty, and from version 4 on
    // the objects are read by the layout of the running classes.
    if (!stream->BeginChunk("ClassList"))
        return !stream->Failed();
    const uint32_t count = ReadU32(stream);
    if (stream->Failed() || count > static_cast<uint32_t>(registry->classCapacity) ||
        !CountFits(stream, count, 12)) {
        SetError(context, "class count exceeds the class table or the bytes left");
        stream->EndChunk();
        return false;
    }
    saved->classes.reserve(count);
    for (uint32_t c = 0; c < count && !stream->Failed(); ++c) {
        if (!stream->BeginChunk("Class"))
            break;
        SavedClass savedClass;
        Class_Serialise(&savedClass, saved, count, context);
        stream->EndChunk();
        saved->classes.push_back(std::move(savedClass));
    }
    // Components of old streams name their class: find its ordinal.
    for (SavedClass& savedClass : saved->classes) {
        std::vector<SavedComponent> kept;
        for (SavedComponent& component : savedClass.components) {
            if (component.ordinal >= 0) {
                kept.push_back(component);
                continue;
            }
            // An entry "lid\nChest" is split into the label "lid" and the class name "Chest". If
            // no saved class has that name, the component is dropped.
            const size_t cut = component.name.find('\n');
            const std::string className = component.name.substr(cut + 1);
            const char* resolved = EdClassRegistry_ResolveAlias(registry, className.c_str());
            for (size_t i = 0; i < saved->classes.size(); ++i)
                if (RyStrICmp(saved->classes[i].name.c_str(), resolved) == 0) {
                    kept.push_back(SavedComponent{component.name.substr(0, cut), static_cast<int32_t>(i)});
                    break;
                }
        }
        savedClass.components = std::move(kept);
    }
    // The state is taken before the chunk is closed, so the result speaks for the contents.
    const bool ok = !stream->Failed();
    stream->EndChunk();
    return ok;
}

// Writing: one "Class" chunk of a running class.
void Class_Serialise(EdClassRegistry* registry, EdClassRecord* record, EdSerialiseContext* context)
{
    EdStream* stream = context->stream;
    stream->BeginChunk("Class");
    stream->WriteString(record->name);
    stream->BeginChunk("Version");
    uint32_t bits;
    std::memcpy(&bits, &record->version, 4);
    WriteU32(stream, bits);
    stream->EndChunk();
    stream->BeginChunk("Types");
    // The number of members is written in front of them, so they are counted first. Both loops
    // must use the same test, or the reader would lose its place.
    uint32_t members = 0;
    for (EdRef* ref = record->firstProperty; ref; ref = ref->next)
        members += ref->IsSaved() ? 1 : 0;
    WriteU32(stream, members);
    for (EdRef* ref = record->firstProperty; ref; ref = ref->next)
        if (ref->IsSaved())
            EdRef_WriteDescriptor(ref, stream, context->remap, context->remapCount);
    stream->EndChunk();
    if (EdClassRecord* parameters = record->parameterClass; parameters && ClassPassesFilters(parameters, context)) {
        const int32_t index = EdClassRegistry_IndexOf(registry, parameters);
        // The same translation as in ObjectList_Write. A parameter class that is not in the
        // written list gets no "Params" chunk, and the reader keeps -1.
        const int32_t ordinal = !context->remap ? index
                                : index >= 0 && index < context->remapCount ? context->remap[index]
                                                                            : -1;
        if (ordinal >= 0) {
            stream->BeginChunk("Params");
            WriteU32(stream, static_cast<uint32_t>(ordinal));
            stream->EndChunk();
        }
    }
    if (record->childCount > 0) {
        // The entries are collected before anything is written because their count comes first.
        // This loop needs the context's remap table, which EdObjectStream_Write sets. A child
        // class that no written object uses has no position there and is not described.
        std::vector<EdChildClassEntry*> entries;
        for (EdChildClassEntry* entry = record->firstChild; entry; entry = entry->next) {
            const int32_t index = EdClassRegistry_IndexOf(registry, entry->childClass);
            if (entry->childClass && ClassPassesFilters(entry->childClass, context) &&
                !ComponentExcluded(entry, context->flags) && index >= 0 && index < context->remapCount &&
                context->remap[index] >= 0)
                entries.push_back(entry);
        }
        stream->BeginChunk("Components");
        WriteU32(stream, static_cast<uint32_t>(entries.size()));
        for (EdChildClassEntry* entry : entries) {
            stream->BeginChunk("Component");
            stream->WriteString(entry->label);
            WriteU32(stream, static_cast<uint32_t>(
                                 context->remap[EdClassRegistry_IndexOf(registry, entry->childClass)]));
            stream->EndChunk();
        }
        stream->EndChunk();
    }
    stream->EndChunk();
}

// Depth first: the class, the classes of its embedded members and of its
// component objects, each once, in first-use order.
void Class_CollectUsed(EdClassRegistry* registry, EdClassRecord* record, void* object,
                       std::vector<EdClassRecord*>* classes, const EdSerialiseContext* context, int depth)
{
    if (!record || depth > kMaxDepth)
        return;
    // A known class is not listed twice, but the walk below still goes on, because another object
    // of the same class may own components of classes not met yet.
    bool known = false;
    for (EdClassRecord* entry : *classes)
        known = known || entry == record;
    if (!known)
        classes->push_back(record);
    for (EdRef* ref = record->firstProperty; ref; ref = ref->next) {
        if (!ref->IsSaved() || !(ref->flags & ED_REF_CLASS))
            continue;
        EdClassRecord* inner = EdClassRegistry_GetClass(registry, ref->typeIndex);
        // Embedded classes are listed even without an object, since the member descriptor of the
        // outer class refers to them.
        Class_CollectUsed(registry, inner, object ? ref->GetDataPtr(object) : nullptr, classes, context, depth + 1);
    }
    // FillParameters has to run first, so that the walk sees the parameter object as it belongs to
    // this object. If it returns zero, the parameter class is not collected from here.
    if (EdClassRecord* parameters = record->parameterClass; parameters && record->parameterObject && object &&
                                                           ClassPassesFilters(parameters, context) && record->helper &&
                                                           record->helper->FillParameters(object, record->parameterObject, 0))
        Class_CollectUsed(registry, parameters, record->parameterObject, classes, context, depth + 1);
    for (EdChildClassEntry* entry = record->firstChild; entry; entry = entry->next) {
        if (!entry->childClass || !ClassPassesFilters(entry->childClass, context) ||
            ComponentExcluded(entry, context->flags))
            continue;
        std::vector<void*> owned;
        CollectOwned(entry->childClass, object, context, &owned);
        for (void* child : owned)
            Class_CollectUsed(registry, entry->childClass, child, classes, context, depth + 1);
    }
}

// The list's objects to write, grouped by class in first-appearance order
// (listClasses and objects in step), and every class they use.
void Classes_Collect(EdClassRegistry* registry, ClassObjectList* list, std::vector<EdClassRecord*>* listClasses,
                     std::vector<std::vector<void*>>* objects, std::vector<EdClassRecord*>* used,
                     const EdSerialiseContext* context)
{
    for (ClassItem* item = list->first; item; item = item->next) {
        EdClassRecord* record = item->classRecord;
        if (!record || !ClassPassesFilters(record, context) || !ShouldSaveObject(record, item->object, context))
            continue;
        // Finds the group of the class, or opens a new one. A list A1, B1, A2 gives the classes A
        // and B with the groups A1, A2 and B1, so each class is written as a single list.
        size_t at = 0;
        while (at < listClasses->size() && (*listClasses)[at] != record)
            ++at;
        if (at == listClasses->size()) {
            listClasses->push_back(record);
            objects->emplace_back();
        }
        (*objects)[at].push_back(item->object);
        Class_CollectUsed(registry, record, item->object, used, context, 0);
    }
}

// Writing: the "ClassList" chunk of the classes in stream order.
void ClassList_Serialise(EdClassRegistry* registry, const std::vector<EdClassRecord*>& classes,
                         EdSerialiseContext* context)
{
    EdStream* stream = context->stream;
    stream->BeginChunk("ClassList");
    WriteU32(stream, static_cast<uint32_t>(classes.size()));
    // The position of a class in this vector is the ordinal used everywhere else in the stream, so
    // the remap table must be built from the same vector.
    for (EdClassRecord* record : classes)
        Class_Serialise(registry, record, context);
    stream->EndChunk();
}

// Stub classes for the saved classes the running registry lacks: every
// class registered first, then the members laid out, so a stub may embed a
// later stub.
void Stubs_CreateForMissing(EdClassRegistry* registry, const SavedStream& saved)
{
    // Must run after the class list is read and before any object list, since ObjectList_Read
    // passes over classes it cannot find in the registry.
    std::vector<std::pair<const SavedClass*, StubHelper*>> made;
    for (const SavedClass& savedClass : saved.classes) {
        const char* name = EdClassRegistry_ResolveAlias(registry, savedClass.name.c_str());
        if (EdClassRegistry_FindClass(registry, name) || registry->classCount >= registry->classCapacity)
            continue;
        // A helper that received no class record could not be registered and is deleted again. The
        // others are added to the list that EdStubs_All returns and stay alive after this call.
        auto* helper = new StubHelper(registry, savedClass.name.c_str(), 0);
        if (!helper->classRecord) {
            delete helper;
            continue;
        }
        EdStubs_All().push_back(helper);
        made.emplace_back(&savedClass, helper);
    }
    const auto classCount = static_cast<int32_t>(saved.classes.size());
    const auto typeCount = static_cast<int32_t>(saved.types.size());
    for (auto& [savedClass, helper] : made) {
        for (const SavedMember& member : savedClass->members) {
            if (member.flags & ED_REF_CLASS) {
                if (member.typeIndex >= 0 && member.typeIndex < classCount)
                    helper->AddEmbeddedMember(
                        EdClassRegistry_FindClass(
                            registry, EdClassRegistry_ResolveAlias(
                                          registry, saved.classes[static_cast<size_t>(member.typeIndex)].name.c_str())),
                        member.name.c_str(), member.flags);
                continue;
            }
            if (member.typeIndex < 0 || member.typeIndex >= typeCount)
                continue;
            // Types are carried over by name. A member whose type the program lacks gets no place
            // in the stub.
            const int32_t typeId =
                EdClassRegistry_FindType(registry, saved.types[static_cast<size_t>(member.typeIndex)].name);
            if (typeId >= 0)
                helper->AddValueMember(typeId, member.name.c_str(), member.memberOffset, member.size, member.flags);
        }
        for (const SavedComponent& component : savedClass->components) {
            const char* childName =
                EdClassRegistry_ResolveAlias(registry, saved.classes[static_cast<size_t>(component.ordinal)].name.c_str());
            helper->AddComponent(EdClassRegistry_FindClass(registry, childName), component.name.c_str());
        }
    }
}

} // namespace

void* EdObjectStream_CurrentOwner() { return gCurrentOwner; }

// The attributes are the first member with flag 1, embedded objects included. The result is 0 when
// there is no object or no such member.
uint32_t EdObject_GetAttributes(const EdClassRecord* record, void* object)
{
    EdFoundMember member{};
    uint32_t value = 0;
    if (object && EdClass_FindFlaggedMember(record, &member, object, 1, 1) && member.object)
        member.property->GetValue(member.object, ED_TYPE_INT, &value, 4);
    return value;
}

void EdObject_SetAttributes(const EdClassRecord* record, void* object, uint32_t value)
{
    EdFoundMember member{};
    if (object && EdClass_FindFlaggedMember(record, &member, object, 1, 1) && member.object)
        member.property->SetValue(member.object, ED_TYPE_INT, &value, 4);
}

bool ClassPassesFilters(const EdClassRecord* record, const EdSerialiseContext* context)
{
    if (!record || !context)
        return false;
    const EdClassQuery query = QueryOf(context);
    // The helper is asked first, as it may answer differently from the general test.
    if (record->helper)
        return record->helper->MatchesFilter(&query) != 0;
    return EdClass_MatchesFilter(record, &query) != 0;
}

bool ShouldSaveObject(const EdClassRecord* record, void* object, const EdSerialiseContext* context)
{
    if (!record || !object || !context)
        return false;
    // A class with a helper is asked through the helper's query test, which
    // every helper inherits: hidden objects, the level file, class and object.
    if (EdClassInterface* helper = record->helper; helper && helper->classRecord == record) {
        const EdObjectQuery query{context->sceneSlotFilter, context->classFilter, context->objectFilter};
        return helper->MatchesQuery(object, &query) && helper->ShouldSave(object, context) != 0;
    }
    // This and the following tests apply to records without a helper, or whose helper belongs to
    // another record.
    if (EdObject_GetAttributes(record, object) & 0x10000000)
        return false;
    // A filter of -1 accepts every slot. For any other filter, an object without a slot member
    // keeps slot -1 and is left out.
    if (context->sceneSlotFilter != -1) {
        int32_t slot = -1;
        EdFoundMember member{};
        if ((record->classFlags & ED_CLASS_LIST_A) &&
            EdClass_FindFlaggedMember(record, &member, object, ED_REF_SCENE_SLOT, 1) && member.object) {
            int8_t value = -1;
            member.property->GetValue(member.object, ED_TYPE_CHAR, &value, 1);
            slot = value;
        }
        if (slot != context->sceneSlotFilter)
            return false;
    }
    if (context->classFilter && context->classFilter != record)
        return false;
    if (context->objectFilter && context->objectFilter != object)
        return false;
    return !record->helper || record->helper->ShouldSave(object, context) != 0;
}

// Moves one object without a class list, so both sides need the same class layout. The direction
// follows from the stream.
bool ObjectData_Serialise(EdClassRegistry* registry, EdClassRecord* record, void* object,
                          EdSerialiseContext* context)
{
    if (!registry || !record || !object || !context || !context->stream)
        return false;
    return ObjectData_Move(registry, record, object, context, 0, false);
}

// Like ObjectData_Serialise, but without the enclosing chunk and without the object's own
// component lists.
bool ObjectMembers_Serialise(EdClassRegistry* registry, EdClassRecord* record, void* object,
                             EdSerialiseContext* context)
{
    if (!registry || !record || !object || !context || !context->stream)
        return false;
    return Members_Move(registry, record, object, context, 0);
}

bool EdObjectStream_Read(EdClassRegistry* registry, ClassObjectList* list, const EdStreamOwner* owner,
                         EdSerialiseContext* context)
{
    if (!registry || !context || !context->stream || !context->stream->IsReading())
        return false;
    EdStream* stream = context->stream;
    SavedStream saved;
    // Room for one type more than the registry can hold lets a list that is too long be told from
    // one that just fits.
    EdTypeListEntry* types = new EdTypeListEntry[static_cast<size_t>(registry->typeCapacity) + 1];
    const int32_t typeCount = EdClassRegistry_ReadTypeList(stream, types, registry->typeCapacity + 1);
    if (typeCount > registry->typeCapacity) {
        delete[] types;
        SetError(context, "type count exceeds the type table");
        return false;
    }
    saved.types.assign(types, types + (typeCount > 0 ? typeCount : 0));
    delete[] types;
    if (stream->Failed()) {
        SetError(context, "malformed type list");
        return false;
    }
    if (!ClassList_Serialise(registry, &saved, context))
        return false;
    if (context->streamFlags & ED_STREAM_MAKE_STUBS)
        Stubs_CreateForMissing(registry, saved);
    // A null schema makes the functions below read by the running class's layout instead of by
    // saved members.
    const SavedStream* schema = saved.classes.empty() ? nullptr : &saved;
    if (Version(context) < 4) {
        // One list per saved class, in class-list order, without class names.
        if (saved.classes.empty()) {
            SetError(context, "object lists missing");
            return false;
        }
        for (const SavedClass& savedClass : saved.classes) {
            if (stream->Failed())
                break;
            if (!stream->BeginChunk("ObjectList")) {
                SetError(context, "object list missing");
                return false;
            }
            const uint32_t count = ReadU32(stream);
            EdClassRecord* record =
                EdClassRegistry_FindClass(registry, EdClassRegistry_ResolveAlias(registry, savedClass.name.c_str()));
            // At this version an object has no chunk and starts with its four attribute bytes,
            // hence the minimum of 4. If one of these conditions fails, the list is left unread
            // and closing its chunk passes over it.
            if (!stream->Failed() && CountFits(stream, count, 4) && record && record->helper) {
                for (uint32_t i = 0; i < count && !stream->Failed(); ++i) {
                    void* object = Object_ReadOld(registry, record, owner ? owner->owner : nullptr, context,
                                                  &savedClass, schema, 0);
                    if (object && list) {
                        EdFoundObject item{record, object, 0};
                        ClassObjectList_Add(list, &item);
                    }
                }
            }
            stream->EndChunk(); // a class the program lacks is passed over whole
        }
        return !stream->Failed() && !context->error[0];
    }
    const uint32_t lists = ReadU32(stream);
    if (stream->Failed() || !CountFits(stream, lists, 10)) {
        SetError(context, "list count exceeds the bytes left");
        return false;
    }
    for (uint32_t i = 0; i < lists && !stream->Failed(); ++i) {
        // The stream has announced this number of lists, so here a missing one is an error, unlike
        // with component lists.
        if (!ObjectList_Read(registry, schema, owner, list, context, 0) && !stream->Failed()) {
            SetError(context, "object list missing");
            break;
        }
    }
    // An error text already present on entry also makes the result false, so the caller should
    // pass a context with an empty error.
    return !stream->Failed() && !context->error[0];
}

bool EdObjectStream_Write(EdClassRegistry* registry, ClassObjectList* list, const EdStreamOwner* owner,
                          EdSerialiseContext* context)
{
    (void)owner;
    if (!registry || !list || !context || !context->stream || !context->stream->IsWriting())
        return false;
    EdStream* stream = context->stream;
    std::vector<EdClassRecord*> listClasses;
    std::vector<std::vector<void*>> objects;
    std::vector<EdClassRecord*> used;
    // Everything is collected before the first byte is written, because the class list with its
    // ordinals stands in front of the objects that refer to it.
    Classes_Collect(registry, list, &listClasses, &objects, &used, context);
    // Maps a registry index to a stream ordinal, with -1 for classes not written. If the classes
    // used are numbers 7 and 2 in that order, remap[7] is 0 and remap[2] is 1.
    std::vector<int32_t> remap(static_cast<size_t>(registry->classCount > 0 ? registry->classCount : 0), -1);
    for (size_t i = 0; i < used.size(); ++i) {
        const int32_t index = EdClassRegistry_IndexOf(registry, used[i]);
        if (index >= 0 && index < static_cast<int32_t>(remap.size()))
            remap[static_cast<size_t>(index)] = static_cast<int32_t>(i);
    }
    int32_t* savedRemap = context->remap;
    const int32_t savedRemapCount = context->remapCount;
    context->remap = remap.data();
    context->remapCount = static_cast<int32_t>(remap.size());

    EdClassRegistry_WriteTypeList(registry, stream);
    ClassList_Serialise(registry, used, context);
    WriteU32(stream, static_cast<uint32_t>(listClasses.size()));
    for (size_t i = 0; i < listClasses.size(); ++i)
        ObjectList_Write(registry, listClasses[i], objects[i], context, 0);

    // The table is a local vector, so the context must not keep pointing at it after the return.
    context->remap = savedRemap;
    context->remapCount = savedRemapCount;
    return !stream->Failed();
}

bool ClassObjectList::LoadFromStream(EdClassRegistry* registry, const EdStreamOwner* owner,
                                     EdSerialiseContext* context)
{
    if (!context || !context->stream)
        return false;
    if (context->stream->IsReading())
        return EdObjectStream_Read(registry, this, owner, context);
    return EdObjectStream_Write(registry, this, owner, context);
}

bool ClassEditor_SerialiseAll(EdClassRegistry* registry, EdSerialiseContext* context)
{
    if (!registry || !context || !context->stream)
        return false;
    ClassObjectList list;
    EdStreamOwner owner{};
    // The list is a mere collector here. Its destructor frees the items, and the objects that were
    // created live on.
    if (context->stream->IsReading())
        return EdObjectStream_Read(registry, &list, &owner, context);
    for (int32_t c = 0; c < registry->classCount; ++c) {
        EdClassRecord* record = &registry->classes[c];
        EdClassInterface* helper = record->helper;
        if (!helper || !ClassPassesFilters(record, context))
            continue;
        void* object = nullptr;
        while ((object = helper->NextObject(object, nullptr)) != nullptr) {
            // Component objects travel inside their owners.
            if (record->ownerClass && helper->GetParentObject(object))
                continue;
            EdFoundObject item{record, object, 0};
            // Only the class filters and the owner have been looked at so far. Whether the object
            // itself is to be saved is decided later in Classes_Collect.
            ClassObjectList_Add(&list, &item);
        }
    }
    return EdObjectStream_Write(registry, &list, &owner, context);
}
