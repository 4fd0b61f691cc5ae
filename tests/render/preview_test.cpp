// The GL frame beside the content generator's ray-traced picture of the same view: the start
// of each camera path, rendered by the frame-capture tool at the picture's size.
#include <png.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

bool ReadPng(const std::filesystem::path& path, Picture& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.string().c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// Mean absolute difference per channel (red, green, blue), in 8-bit steps.
std::array<double, 3> MeanAbsoluteDifference(const Picture& a, const Picture& b) {
    std::array<double, 3> sum{};
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) sum[size_t(c)] += std::abs(int(a.rgba[i + size_t(c)]) - int(b.rgba[i + size_t(c)]));
    }
    const double n = double(a.rgba.size() / 4);
    return {sum[0] / n, sum[1] / n, sum[2] / n};
}

Picture Mirrored(const Picture& p) {
    Picture m = p;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < 4; ++c)
                m.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4 + size_t(c)] =
                    p.rgba[(size_t(y) * size_t(p.width) + size_t(p.width - 1 - x)) * 4 + size_t(c)];
    return m;
}

// Runs the capture tool for the first key of each camera path at `seconds` and compares the
// frame with the generator's render `cameraK<suffix>.png`, per channel in 8-bit steps.
void CompareWithPreviews(const char* seconds, const std::string& suffix, double bound,
                         const std::string& options = "") {
    const std::filesystem::path build = TV_BINARY_DIR;
    const std::filesystem::path tool = build / "tools" / "tindervale-shot";
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("preview-compare" + suffix + (options.empty() ? "" : "-options"));
    std::filesystem::create_directories(out);
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE("camera " + std::to_string(k));
        const std::filesystem::path shot = out / ("camera" + std::to_string(k) + ".png");
        const std::string command = tool.string() + " --camera " + std::to_string(k) + " --seconds " + seconds +
                                    " --size 640x480 " + options + " " + shot.string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        Picture frame, preview;
        ASSERT_TRUE(ReadPng(shot, frame));
        ASSERT_TRUE(ReadPng(std::filesystem::path(TV_ASSETS_DIR) / "preview" / ("camera" + std::to_string(k) + suffix + ".png"), preview));
        ASSERT_EQ(frame.width, preview.width);
        ASSERT_EQ(frame.height, preview.height);
        const auto d = MeanAbsoluteDifference(frame, preview);
        std::printf("camera %d%s: mean absolute difference %.2f %.2f %.2f\n", k, suffix.c_str(), d[0], d[1], d[2]);
        for (double channel : d) EXPECT_LE(channel, bound);
        // The bound tells a mirrored view apart.
        const auto m = MeanAbsoluteDifference(Mirrored(frame), preview);
        std::printf("camera %d%s mirrored: %.2f %.2f %.2f\n", k, suffix.c_str(), m[0], m[1], m[2]);
        EXPECT_GT(std::max({m[0], m[1], m[2]}), bound);
    }
}

// The first frame draws the room's own surfaces and the fire (the models wait a frame for
// their visibility queries, no particle has spawned); the reference is the render of the same.
// The fire's mipmapped flames come out a little dimmer than the tracer's, about 4 steps in the
// close view of the fireplace; a mirrored view, a missing lightmap pass or the wrong coordinate
// set are 20 and more.
TEST(PreviewComparison, FirstFrameMatchesTheRenderOfTheRoomAndFire) { CompareWithPreviews("0", "_room", 5.0); }

// The third frame of each flight (the first issues the queries that let the models show) against
// the render of the whole room. The bulbs' halos are there already (each lives one tick and is
// spawned on every one), and the render draws them from the same definitions; it also holds
// glows that stand in for the fire's and the snow's particles and the lamps' light, and lights
// the models per pixel where GL lights them per vertex. The fireplace's view differs most (16
// steps of red, 19 before the fir was remade); a mirrored view is 33 and more.
TEST(PreviewComparison, ThirdFrameMatchesTheRenderOfTheWholeRoom) { CompareWithPreviews("0.02", "", 20.0); }

// The room drawn at half the width and height and stretched over the frame is the same picture,
// softer (the brick wall close up loses most, about 6 steps): a scene left in its corner or
// stretched upside down is far off.
TEST(PreviewComparison, AtHalfScaleTheFirstFrameStillMatches) {
    CompareWithPreviews("0", "_room", 8.0, "--scale 50");
}

}  // namespace
