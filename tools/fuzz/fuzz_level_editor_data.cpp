// Level-editor data streams read into the scene table: file information,
// the scene resource list and the editors' sections, in every stream version.
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/levels/LevelEditorData.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdStream.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Reads what its section holds as words, however many there are.
class WordsEditor : public BaseEditor {
public:
    const char* GetEditorName() override { return "Words"; }
    void LoadSection(void* r) override
    {
        auto* record = static_cast<LevelEditorLoadRecord*>(r);
        uint32_t word = 0;
        for (int i = 0; i < 64 && record->stream->Read(&word, 4, 1) == 4; ++i) {}
    }
};

WordsEditor gWords;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    static bool ready = false;
    if (!ready) {
        ready = true;
        RyMemInit();
        gLevelEditor.watchers.Append(&gWords);
    }
    std::vector<uint8_t> bytes(data, data + size);
    LevelEditorDataSource source;
    source.slot = 5; // a given slot: nothing is added to the table
    source.path = "levels\\fuzz\\fuzz.led";
    source.layers.push_back({uint32_t(bytes.size()), bytes.data()});
    FrameworkContextRecord record;
    record.sceneSlot = 5;
    LevelEditorData_Load(&gLevelEditor, &source, nullptr, &record, 0, 0, nullptr);
    return 0;
}
