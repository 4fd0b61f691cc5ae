// Which meshes count as the closed skin of solids, whose back faces the draw may cull.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "models/models.h"
#include "tests/support/bsm_fixture.h"

namespace {

using Corners = std::vector<ModelCorner>;

// The corners the reader makes of fixture meshes, in file order.
Corners Read(const std::vector<fixtures::BsmMesh>& meshes) {
    Model model;
    // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used in
    // a function that returns one.
    EXPECT_TRUE(ParseBsmModel(fixtures::EncodeBsm(meshes), model));
    Corners corners;
    for (const ModelMesh& mesh : model.meshes) corners.insert(corners.end(), mesh.corners.begin(), mesh.corners.end());
    return corners;
}

Corners UnitBox() { return Read({fixtures::Box("Hull", "Scene Root", {0, 0, 0}, {1, 1, 1})}); }

// Swapping two corners of each triangle reverses its winding but leaves each corner's own normal
// as it was, so facing has to be judged by corner order.
Corners Reversed(Corners c) {
    for (size_t i = 0; i + 2 < c.size(); i += 3) std::swap(c[i + 1], c[i + 2]);
    return c;
}

Corners Joined(Corners a, const Corners& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ClosedSurface, OnlyClosedOutwardSkinsCount) {
    const Corners box = UnitBox();
    const Corners farBox = Read({fixtures::Box("Hull", "Scene Root", {5, 5, 5}, {7, 6, 8})});
    ASSERT_EQ(box.size(), 36u);
    // A face is 2 triangles or 6 corners, so the fifth is corners 24 to 29. The size is asserted
    // first because these offsets would run past a shorter list.
    Corners withoutTop(box.begin(), box.begin() + 24);  // the fifth face, +z, left out
    withoutTop.insert(withoutTop.end(), box.begin() + 30, box.end());
    Corners withFlap = box;
    // The repeated triangle gives each of its edges a third user, so the skin fails although it
    // has no hole.
    withFlap.insert(withFlap.end(), box.begin(), box.begin() + 3);
    Corners withSliver = box;
    withSliver.insert(withSliver.end(), {box[0], box[0], box[1]});
    Corners negativeZero = box;
    for (ModelCorner& c : negativeZero)
        if (c.position.x == 0) c.position.x = -0.0f;
    Corners withNaN = box;
    // NaN is unequal even to itself, so this corner can match no neighbour.
    withNaN[7].position.y = std::numeric_limits<float>::quiet_NaN();

    struct Case {
        const char* name;
        Corners corners;
        bool closed;
    };
    // With the unit box inside out, its signed volume is -1 and the larger box outweighs it. One
    // sum over both would be positive, so each solid has to be judged by itself.
    const Case cases[] = {
        {"box, a normal per face", box, true},
        {"box turned inside out", Reversed(box), false},
        {"box without its top", withoutTop, false},
        {"box with a face twice", withFlap, false},
        {"box with a face of two corners at one place", withSliver, true},
        {"box with -0 on one side", negativeZero, true},
        {"box with a NaN corner", withNaN, false},
        {"two boxes", Joined(box, farBox), true},
        {"two boxes, the smaller inside out", Joined(Reversed(box), farBox), false},
        {"a lone triangle", Corners(box.begin(), box.begin() + 3), false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsClosedOutwardSurface(c.corners), c.closed) << c.name;
}

}  // namespace
