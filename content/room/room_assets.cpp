// Builds the room, bakes its light and writes every file of it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "content/content.h"
#include "content/room/tracer.h"

namespace content {

namespace {

// The centre of the picture cropped to the thumbnail's shape and area-averaged down.
Image Thumbnail(const Image& src, int width, int height) {
    // Full width is tried first, and full height only when that would need more rows than the
    // source has. A 640 × 480 view cropped for 220 × 140 keeps all 640 columns and 407 rows,
    // starting at row 36.
    float aspect = float(width) / float(height);
    int cw = src.width, ch = int(float(src.width) / aspect);
    if (ch > src.height) ch = src.height, cw = int(float(src.height) * aspect);
    int ox = (src.width - cw) / 2, oy = (src.height - ch) / 2;
    Image out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Source blocks are half-open and share their borders, so neighbouring pixels do not
            // count a column twice: 640 columns into 220 gives 0..2, then 2..5. The max keeps at
            // least one source pixel when enlarging, so n is not zero in the division below.
            int x0 = ox + x * cw / width, x1 = std::max(x0 + 1, ox + (x + 1) * cw / width);
            int y0 = oy + y * ch / height, y1 = std::max(y0 + 1, oy + (y + 1) * ch / height);
            unsigned sum[4] = {0, 0, 0, 0}, n = 0;
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx, ++n)
                    for (int k = 0; k < 4; ++k) sum[k] += src.At(xx, yy)[k];
            for (int k = 0; k < 4; ++k) out.At(x, y)[k] = uint8_t(sum[k] / n);
        }
    return out;
}

}  // namespace

// Returns the last camera's 640 × 480 view, or an empty Image when the scene has no cameras. Both
// directories are only joined to file names here.
Image WriteRoomAssets(const std::filesystem::path& mainDir, const std::filesystem::path& previewDir) {
    using namespace room;
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    // Prints the time since the start, not the length of the stage. The flush makes progress
    // appear while a long bake is still running.
    auto stamp = [&](const char* what) {
        double s = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("room: %-28s %6.1f s\n", what, s);
        std::fflush(stdout);
    };
    RoomScene scene;
    BuildRoomObjects(scene);
    BuildModels(scene);
    PlaceInstances(scene);
    BuildFire(scene);
    BuildParticles(scene);
    BuildCameras(scene);
    SetUpLighting(scene);
    TextureStore store;
    PaintRoomTextures(store);
    stamp("geometry and textures");

    size_t texels = 0;
    for (RoomObject& o : scene.objects) {
        // Backdrops bring their own painted lightmap, so they are neither packed nor resized here,
        // but they are still written with the others below.
        if (!o.hasLightmap || o.backdrop) continue;
        // Packing has to come before the bake, which needs both the corner coordinates and an
        // image of the right size. The factor 0.8 shrinks a texel's side, so the default of 2.5
        // units becomes 2, about 1.56 times the texels per area.
        auto [w, h] = PackLightmap(o.mesh, o.texelSize * 0.8f, 512);
        o.lightmap = Image(w, h);
        texels += size_t(w) * h;
    }
    // hardware_concurrency may return 0 when the count is unknown.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    auto tracer = BuildTracer(scene, store);
    stamp("tracer");
    BakeLightmaps(scene, *tracer, threads);
    std::printf("room: %zu lightmap texels, %zu triangles, %u threads\n", texels, tracer->tris.size(), threads);
    stamp("lightmaps");

    WriteFile(mainDir / "Models" / "test.BSS", EncodeScene(scene));
    for (const Model& m : scene.models) WriteFile(mainDir / "Models" / (m.name + ".BSM"), EncodeModel(m));
    WriteFile(mainDir / "Models" / "fireplace_fire.BSA", EncodeAnimatedMesh(scene.fire));
    WriteFile(mainDir / "Models" / "fireplace_fire_anim.BSA", EncodeAnimation(scene.fire));
    for (const ParticleDefinition& d : scene.particles) WriteFile(mainDir / "Particles" / (d.name + ".bin"), EncodeParticles(d));
    for (const auto& [name, image] : store.images) WriteTga(mainDir / name, image, store.bits.at(name));
    for (const RoomObject& o : scene.objects)
        if (o.hasLightmap || o.backdrop) WriteTga(mainDir / "Textures" / o.lightmapName, o.lightmap, 24);
    stamp("files");

    Image room;
    for (size_t c = 0; c < scene.cameras.size(); ++c) {
        // front() needs each camera to hold at least one key.
        Image view = RenderView(scene, *tracer, store, scene.cameras[c].front(), 640, 480, threads);
        WritePng(previewDir / ("camera" + std::to_string(c) + ".png"), view);
        if (c + 1 == scene.cameras.size()) {
            // The whole room also at the sizes of the loading, settings and preview pictures.
            WritePng(previewDir / "loading.png", view);
            room = view;
            WritePng(previewDir / "settings.png", Thumbnail(view, 220, 140));
            WritePng(previewDir / "preview.png", Thumbnail(view, 154, 112));
        }
    }
    stamp("previews");

    // The same views with the room's own surfaces and the fire: what the saver's first frame
    // shows (its models appear a frame later, once their visibility queries come back, and
    // no particle has been spawned yet), to compare that frame with.
    RoomScene bare = scene;
    // The copy was taken after the bake, so its lightmaps keep the light computed with the full
    // scene; they are not baked again.
    bare.instances.erase(std::remove_if(bare.instances.begin(), bare.instances.end(),
                                        [](const Instance& in) { return in.kind == 3 || in.kind == 2; }),
                         bare.instances.end());
    bare.glows.clear();
    // The first tracer was built with the removed instances still in the scene, so the reduced
    // scene needs its own.
    auto bareTracer = BuildTracer(bare, store);
    for (size_t c = 0; c < bare.cameras.size(); ++c) {
        Image view = RenderView(bare, *bareTracer, store, bare.cameras[c].front(), 640, 480, threads);
        WritePng(previewDir / ("camera" + std::to_string(c) + "_room.png"), view);
    }
    stamp("room-only previews");
    return room;
}

}  // namespace content
