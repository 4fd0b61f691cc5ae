// Writes small scene files for the scene fuzzer: every table filled, lightmaps, portals,
// each instance kind, long include lists.
#include <cstdio>
#include <string>

#include "tests/support/scene_fixture.h"

namespace {

// Replaces an old file of the same name. One that cannot be opened is skipped without a message,
// so DIR must exist before the run: nothing here creates it.
void Write(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir + "/" + name;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    fixture::Object room;
    room.name = "room";
    room.parent = "Scene Root";
    room.lightmap = "C:\\maps\\lm_room.tga";
    // One entry with each texture name set, and one with a count of zero.
    room.entries = {{.texture = "tex_wall.tga", .twoSided = 1, .env = "env.tga", .illum = "il.tga", .count = 3},
                    {.texture = "None", .count = 0, .material = 2}};
    fixture::Object glass;
    glass.name = "glass";
    fixture::Object vismesh;
    vismesh.name = "vismesh";
    fixture::Light light;
    // The same instance twice, then an object: the list holds a duplicate and names from two
    // tables.
    light.includes = {"instance candle", "instance candle", "room"};
    // The candle's nine position floats and twelve rotation floats make three keys each, in
    // triples and quadruples. Its second rotation keeps unit length: 0.6 and 0.8 give 0.36 + 0.64
    // = 1.
    fixture::Scene full{
        .objects = {room, glass, vismesh, fixture::Object{}},
        .portals = {fixture::Portal{.owner = "room", .target = "chair"}},
        .cameras = {fixture::StraightPath(5), fixture::StraightPath(2), fixture::StraightPath(0)},
        .instances = {{.name = "instance candle", .kind = 3, .startDelay = 2,
                       .positions = {0, 0, 0, 1, 1, 1, 2, 2, 2},
                       .rotations = {0, 0, 0, 1, 0, 0, 0.6f, 0.8f, 0, 0, 0, 1}},
                      {.name = "animmodel fire", .kind = 4},
                      {.name = "emit snow", .kind = 2},
                      {.name = "door", .kind = 1}},
        .lights = {light}};
    Write(dir, "full.bss", fixture::Encode(full));
    Write(dir, "one_object.bss", fixture::Encode({}));
    // Only these two tables are emptied by hand; the others keep the fixture's defaults.
    fixture::Scene empty{.objects = {}, .cameras = {}};
    Write(dir, "empty_tables.bss", fixture::Encode(empty));
    return 0;
}
