#include "sample/SampleBuilder.h"

#include "sample/SampleBuilderSet.h"

#include "game/gizmos/GizmoPlatform.h"

namespace sample {

void SampleBuilder_MemoryFiles(std::vector<SampleFile>* files)
{
    // The builder's character is the one the players start as; the walker
    // stays listed for a level played from it. The props and the plates
    // characters are the party's too, for a player to switch to.
    files->push_back({"levels\\BuilderMagic01\\BuilderMagic01_area.txt",
                      "character kubo_props player\ncharacter walker player\ncharacter kubo_bricks player\n"
                      "character kubo_plates player\n"});
    // The terrain's build area (its walls stand a plate and a half either side
    // of its middle and two plates from its front) holds the level's start at
    // the origin, in front of the camera that looks at the origin from the
    // front: the terrain's corner at x = -36 cells, its front 14 cells before
    // the origin.
    files->push_back({"levels\\BuilderMagic01\\BuilderMagic01.txt",
                      "character kubo_props\ncharacter walker\ncharacter kubo_bricks\ncharacter kubo_plates\n"
                      "builderterrain_start\npos_x -10.9728\npos_z 17.6784\nbuilderterrain_end\n"});
    files->push_back({"levels\\BuilderMagic01\\KuboSets.txt", "; none in the builder level\n"});
    // The terrain draws the ground; the scene holds the model a placed brick
    // draws, the platform's one-step column piece (its top at the origin,
    // two studs square), in the level's special names.
    constexpr float kStud = 0.0762f, kHalfStep = kPlatformStep * 0.5f;
    files->push_back({kBuilderScenePath, SampleBuilderSet_BoxSpecialsScene({{"boo_platform1",
                                                                             {0.0f, -kHalfStep, 0.0f},
                                                                             {kStud, kHalfStep, kStud},
                                                                             kBuilderBrickColour}})});
    // The builder's character moves as the walker does, a little smaller; it
    // places props and base plates and shapes the terrain.
    files->push_back({"chars\\kubo_props\\kubo_props.txt",
                      "tiptoe_speed 1\nwalk_speed 2\nrun_speed 4\njump_speed 3\nradius 0.25\nminy 0\nmaxy 0.8\n"
                      "blobshadow_size 0.5\nicon walker_icon\nbuilder_ability Props\nbuilder_ability BasePlate\n"
                      "builder_ability Terrain\n"});
    // The props character places props only: its triangle opens the palette.
    files->push_back({"chars\\kubo_bricks\\kubo_bricks.txt",
                      "tiptoe_speed 1\nwalk_speed 2\nrun_speed 4\njump_speed 3\nradius 0.25\nminy 0\nmaxy 0.8\n"
                      "blobshadow_size 0.5\nicon walker_icon\nbuilder_ability Props\n"});
    // The plates character places base plates only: its triangle opens the base-plate wheel.
    files->push_back({"chars\\kubo_plates\\kubo_plates.txt",
                      "tiptoe_speed 1\nwalk_speed 2\nrun_speed 4\njump_speed 3\nradius 0.25\nminy 0\nmaxy 0.8\n"
                      "blobshadow_size 0.5\nicon walker_icon\nbuilder_ability BasePlate\n"});
}

} // namespace sample
