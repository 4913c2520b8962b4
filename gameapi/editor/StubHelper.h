#pragma once

// Stub classes: classes registered for saved classes the running program
// lacks, so that their objects load, keep their member values and are
// written back under the same class name.

#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdClassRegistry.h"

#include <cstdint>
#include <memory>
#include <vector>

class EdRefStub;
class StubHelper;

// A stub object: list link, class description, data block.
struct EdStubObject {
    EdStubObject* next;
    EdStubObject* prev;
    EdClassRecord* classRecord;
    uint8_t* data;
};

class EdStubObjectFactory : public EdObjectFactory {
public:
    explicit EdStubObjectFactory(StubHelper* helper) : m_helper(helper) {}
    // A stub object of the class with every embedded member made in place; null on failure.
    void* CreateObject(void* argument) override;
    void* Create(EdClassRecord* record);
    // Destroys the embedded members, frees the data block and the object (null: nothing).
    void Destroy(void* object);

private:
    StubHelper* m_helper;
};

class StubHelper : public EdClassInterface {
public:
    static constexpr int kEmbeddedMax = 32;

    // Registers the class (flags OR 0x40000, version 1.0) with its factory.
    StubHelper(EdClassRegistry* registry, const char* className, uint32_t flags);
    ~StubHelper() override;

    // Value members keep their saved offset when it lies past what is laid
    // out already; embedded members get a pointer-sized slot.
    bool AddValueMember(int32_t typeId, const char* name, uint32_t savedOffset, int32_t size, uint32_t flags);
    bool AddEmbeddedMember(EdClassRecord* memberClass, const char* name, uint32_t flags);
    // A component list of the class under an owned copy of the label.
    bool AddComponent(EdClassRecord* childClass, const char* label);

    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    int32_t CountObjects(void* argument) override;
    void* NextObject(void* current, void* argument) override;

    struct Embedded {
        uint32_t offset;
        EdClassRecord* classRecord;
    };

    char* className = nullptr;
    uint32_t dataSize = 0;
    Embedded embedded[kEmbeddedMax] = {};
    int32_t embeddedCount = 0;
    std::vector<std::unique_ptr<EdRefStub>> members;
    std::vector<EdStubObject*> objects;
    std::vector<char*> ownedNames; // member names and component labels
    EdStubObjectFactory factory{this};
    EdClassRegistry* registry;
};

// Every stub class made so far (freed with their objects by EdStubs_FreeAll).
std::vector<StubHelper*>& EdStubs_All();
void EdStubs_FreeAll();
