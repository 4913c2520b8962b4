#include "sample/SampleBuilder.h"

#include "sample/writers/RySceneWriter.h"

namespace sample {

void SampleBuilder_MemoryFiles(std::vector<SampleFile>* files)
{
    // The builder's character is the one the players start as; the walker
    // stays listed for a level played from it.
    files->push_back({"levels\\builder\\builder_area.txt", "character kubo_props player\ncharacter walker player\n"});
    files->push_back({"levels\\builder\\builder.txt", "character kubo_props\ncharacter walker\n"});
    files->push_back({"levels\\builder\\KuboSets.txt", "; none in the builder level\n"});
    // An empty scene: the terrain draws the ground.
    files->push_back({kBuilderScenePath, ry::test::SceneFile().Bytes()});
    // The builder's character moves as the walker does, a little smaller; it
    // places props and base plates and shapes the terrain.
    files->push_back({"chars\\kubo_props\\kubo_props.txt",
                      "tiptoe_speed 1\nwalk_speed 2\nrun_speed 4\njump_speed 3\nradius 0.25\nminy 0\nmaxy 0.8\n"
                      "blobshadow_size 0.5\nicon walker_icon\nbuilder_ability Props\nbuilder_ability BasePlate\n"
                      "builder_ability Terrain\n"});
}

} // namespace sample
