// The room's mesh objects: shell, fireplace, windows, furniture and the night outside.
// World units are about 2 cm; the room spans x −200…200, y −150…150, z 0…140, z up.
#include <algorithm>

#include "content/room/room.h"

namespace content::room {

namespace {

// Fills a RoomScene with meshes built from hard-coded world coordinates. BuildRoomObjects reserves
// the object list, runs the builders area by area, then adds the visibility box and the room
// bounds. A builder calls NewObject for an entry with materials and a lightmap texel size, then
// appends geometry to its mesh through AddPanel or the box, quad, lathe and cylinder helpers.
// Several builders also append boxes to s.furniture, and the wall lamps add glows. Openings are
// written twice, as holes in the wall panels and as the parts that fill them, so those numbers
// have to change together.
constexpr float kPi = 3.14159265f;

// Rectangle in panel coordinates, u along du and v along dv from the panel origin. The inside test
// in AddPanel needs u0 < u1 and v0 < v1; a reversed pair would cut nothing out.
struct Hole {
    float u0, v0, u1, v1;
};

// A flat panel cut into cells around holes and along extra lines, sharing one lightmap
// chart. `matAt` picks each cell's material from its centre (u, v).
template <typename MatFn>
void AddPanel(Mesh& m, V3 o, V3 du, V3 dv, float L, float H, const std::vector<Hole>& holes,
              std::vector<float> us, std::vector<float> vs, MatFn matAt, float tile) {
    us.push_back(0), us.push_back(L), vs.push_back(0), vs.push_back(H);
    for (const Hole& h : holes) us.push_back(h.u0), us.push_back(h.u1), vs.push_back(h.v0), vs.push_back(h.v1);
    auto prep = [](std::vector<float>& a, float maxv) {
        // Clamping trims a hole that overhangs the panel to the panel's edge. Sorting has to come
        // before unique, which compares neighbours only; merging lines closer than 0.001 avoids
        // zero-width cells where edges coincide.
        for (float& x : a) x = std::clamp(x, 0.0f, maxv);
        std::sort(a.begin(), a.end());
        a.erase(std::unique(a.begin(), a.end(), [](float p, float q) { return std::fabs(p - q) < 1e-3f; }), a.end());
    };
    prep(us, L), prep(vs, H);
    // The index is taken before the push, so it names the chart added on the next line. Cells of
    // this panel share it, which keeps the lightmap continuous across the cuts.
    int chart = int(m.charts.size());
    m.charts.push_back({L, H});
    // The visible side follows from the order of du and dv. On the north wall du = −x and dv = +z
    // give +y, into the room; swapping them would turn the panel to face outwards.
    V3 n = Normalize(Cross(du, dv));
    auto corner = [&](float u, float v) {
        Corner c;
        c.p = o + du * u + dv * v;
        c.n = n;
        // s and t run 0…1 over the full panel, holes included, whereas u and v count texture
        // repeats of `tile` world units. Neither restarts at a cell, so the cuts leave no seams.
        c.s = u / L, c.t = v / H;
        c.u = u / tile, c.v = v / tile;
        return c;
    };
    for (size_t j = 0; j + 1 < vs.size(); ++j) {
        for (size_t i = 0; i + 1 < us.size(); ++i) {
            // Hole edges are grid lines themselves, so a cell lies wholly inside or wholly outside
            // a hole and testing its centre is enough. The same holds for matAt, provided the
            // caller passes its material borders as extra lines.
            float cu = 0.5f * (us[i] + us[i + 1]), cv = 0.5f * (vs[j] + vs[j + 1]);
            bool inHole = false;
            for (const Hole& h : holes) inHole |= cu > h.u0 && cu < h.u1 && cv > h.v0 && cv < h.v1;
            if (inHole) continue;
            int mat = matAt(cu, cv);
            Corner a = corner(us[i], vs[j]), b = corner(us[i + 1], vs[j]), c = corner(us[i + 1], vs[j + 1]),
                   d = corner(us[i], vs[j + 1]);
            // Two triangles a-b-c and a-c-d, wound anticlockwise about n. Material and chart are
            // stored per triangle, hence the double pushes below; the three arrays must stay in
            // step.
            for (const Corner& x : {a, b, c, a, c, d}) m.corners.push_back(x);
            m.material.push_back(mat), m.material.push_back(mat);
            m.chart.push_back(chart), m.chart.push_back(chart);
        }
    }
}

// Appends an object and returns a reference into s.objects. The reference lasts only while the
// vector does not reallocate, which is what the reserve in BuildRoomObjects ensures. The lightmap
// file name derives from `name` ("room" gives "lm_room.tga"), so two objects with one name would
// share a file name.
RoomObject& NewObject(RoomScene& s, const std::string& name, std::vector<Material> mats, float texel = 2.5f) {
    s.objects.emplace_back();
    RoomObject& o = s.objects.back();
    o.name = name;
    o.materials = std::move(mats);
    o.texelSize = texel;
    o.lightmapName = "lm_" + name + ".tga";
    return o;
}

Material Tex(const std::string& name, bool twoSided = false) {
    Material m;
    m.texture = name;
    m.twoSided = twoSided;
    return m;
}

// Frame for geometry whose coordinates are already in world space.
const Frame kWorld{};

// The openings of the room, in world terms.
struct Window {
    // The table below gives z = 0 here, so frames built on this point measure bottom and top as
    // heights above the floor.
    V3 centre;   // on the wall plane, at mid height
    V3 inward;   // unit normal into the room
    V3 along;    // unit vector along the wall
    float width, bottom, top;
};

// These openings must agree with the holes cut in BuildShell. The east wall runs along −y from y =
// 150, so the window at y = 10 has its centre at u = 140 and spans 109…171; the south one at x =
// 90 has its centre at u = 290.
const Window kWindows[] = {
    {{200, 10, 0}, {-1, 0, 0}, {0, 1, 0}, 62, 40, 116},
    {{200, 95, 0}, {-1, 0, 0}, {0, 1, 0}, 62, 40, 116},
    {{90, 150, 0}, {0, -1, 0}, {1, 0, 0}, 62, 40, 116},
};
// Depth of the window reveals. The door reveal in BuildDoor writes the same 12 as a literal (y
// 150…162), so a change here needs one there too.
constexpr float kWallThickness = 12;

void BuildShell(RoomScene& s) {
    // Walls: panelling below the dado rail, wallpaper above.
    {
        RoomObject& o = NewObject(s, "room", {Tex("tex_wallpaper.tga"), Tex("tex_panelling.tga")});
        o.parent = "Scene Root";
        // Material 1 is the panelling, used below v = 46. The walls pass 46 as an extra v line, so
        // no cell straddles the border; moving the border means changing both.
        auto mat = [](float, float v) { return v < 46 ? 1 : 0; };
        float H = 140;
        // north (y = −150), along −x from x = 200
        AddPanel(o.mesh, {200, -150, 0}, {-1, 0, 0}, {0, 0, 1}, 400, H, {}, {}, {46}, mat, 60);
        // south (y = 150), along +x from x = −200: the door and a window
        AddPanel(o.mesh, {-200, 150, 0}, {1, 0, 0}, {0, 0, 1}, 400, H,
                 {{45, 0, 95, 100}, {90 + 200 - 31, 40, 90 + 200 + 31, 116}}, {}, {46}, mat, 60);
        // east (x = 200), along −y from y = 150: two windows
        AddPanel(o.mesh, {200, 150, 0}, {0, -1, 0}, {0, 0, 1}, 300, H,
                 {{150 - 10 - 31, 40, 150 - 10 + 31, 116}, {150 - 95 - 31, 40, 150 - 95 + 31, 116}}, {}, {46}, mat, 60);
        // west (x = −200), along +y from y = −150
        AddPanel(o.mesh, {-200, -150, 0}, {0, 1, 0}, {0, 0, 1}, 300, H, {}, {}, {46}, mat, 60);
        // Replaces the 2.5 default that NewObject set, giving the walls a finer lightmap.
        o.texelSize = 2.2f;
    }
    {
        RoomObject& o = NewObject(s, "floor", {Tex("tex_floorboards.tga")}, 1.8f);
        AddPanel(o.mesh, {-200, -150, 0}, {1, 0, 0}, {0, 1, 0}, 400, 300, {}, {}, {},
                 [](float, float) { return 0; }, 120);
    }
    {
        RoomObject& o = NewObject(s, "ceiling", {Tex("tex_ceiling.tga")}, 3.0f);
        // du = +x with dv = −y makes the normal point down. The floor above uses +y for dv and so
        // faces up.
        AddPanel(o.mesh, {-200, 150, 140}, {1, 0, 0}, {0, -1, 0}, 400, 300, {}, {}, {},
                 [](float, float) { return 0; }, 80);
    }
    {
        RoomObject& o = NewObject(s, "beams", {Tex("tex_beam.tga")}, 2.5f);
        // The mask 4 | 8 | 32 matches the faces lying against the walls (−y, +y) and the ceiling
        // (top), which cannot be seen. The same bits recur below: 1 and 2 for −x and +x, 16 for
        // the bottom.
        for (float x : {-150.0f, -75.0f, 0.0f, 75.0f, 150.0f})
            AddBox(o.mesh, kWorld, {x - 6, -150, 129}, {x + 6, 150, 140}, 0, Tile(50), 4 | 8 | 32);
        // a wall plate along the long walls
        AddBox(o.mesh, kWorld, {-200, -150, 133}, {200, -144, 140}, 0, Tile(50), 1 | 2 | 4 | 32);
        AddBox(o.mesh, kWorld, {-200, 144, 133}, {200, 150, 140}, 0, Tile(50), 1 | 2 | 8 | 32);
    }
    {
        RoomObject& o = NewObject(s, "skirting", {Tex("tex_paint.tga")}, 2.0f);
        // skirting boards and the dado rail, broken at the openings
        struct Run {
            V3 a, b, in;
        };
        // The gap from x = −100 to 20 on the north wall is the chimney breast, and the one from
        // −155 to −105 on the south wall is the doorway. Moving either needs new run ends here.
        const Run runs[] = {
            {{-200, -150, 0}, {-100, -150, 0}, {0, 1, 0}}, {{20, -150, 0}, {200, -150, 0}, {0, 1, 0}},
            {{-200, 150, 0}, {-155, 150, 0}, {0, -1, 0}}, {{-105, 150, 0}, {200, 150, 0}, {0, -1, 0}},
            {{200, -150, 0}, {200, 150, 0}, {-1, 0, 0}},  {{-200, -150, 0}, {-200, 150, 0}, {1, 0, 0}},
        };
        for (const Run& r : runs) {
            // A run may be listed in either direction, so its ends are sorted per axis before
            // boxes are made from them.
            V3 lo{std::min(r.a.x, r.b.x), std::min(r.a.y, r.b.y), 0}, hi{std::max(r.a.x, r.b.x), std::max(r.a.y, r.b.y), 0};
            // `in` can point along a negative axis, so the thickness is added through min and max.
            // On the south wall `in` = −y, the offset is −2 and the box covers y 148…150 instead
            // of coming out inverted. The rail (1.5 deep) and the cornice (3 deep) repeat the
            // pattern.
            V3 off = r.in * 2.0f;
            V3 l2 = {std::min(lo.x, lo.x + off.x), std::min(lo.y, lo.y + off.y), 0};
            V3 h2 = {std::max(hi.x, hi.x + off.x), std::max(hi.y, hi.y + off.y), 0};
            AddBox(o.mesh, kWorld, {l2.x, l2.y, 0}, {h2.x, h2.y, 11}, 0, Tile(40), 16);
            V3 r3 = r.in * 1.5f;
            V3 l3 = {std::min(lo.x, lo.x + r3.x), std::min(lo.y, lo.y + r3.y), 0};
            V3 h3 = {std::max(hi.x, hi.x + r3.x), std::max(hi.y, hi.y + r3.y), 0};
            // the dado rail skips the openings (door on the south wall)
            AddBox(o.mesh, kWorld, {l3.x, l3.y, 45}, {h3.x, h3.y, 48}, 0, Tile(40));
            // cornice under the ceiling
            V3 r4 = r.in * 3.0f;
            V3 l4 = {std::min(lo.x, lo.x + r4.x), std::min(lo.y, lo.y + r4.y), 0};
            V3 h4 = {std::max(hi.x, hi.x + r4.x), std::max(hi.y, hi.y + r4.y), 0};
            AddBox(o.mesh, kWorld, {l4.x, l4.y, 135}, {h4.x, h4.y, 140}, 0, Tile(40), 32);
        }
    }
}

void BuildFireplace(RoomScene& s) {
    {
        RoomObject& o = NewObject(s, "fireplace", {Tex("tex_brick.tga")}, 1.8f);
        // chimney breast front with the fire opening
        AddPanel(o.mesh, {20, -125, 0}, {-1, 0, 0}, {0, 0, 1}, 120, 140, {{30, 0, 90, 52}}, {}, {},
                 [](float, float) { return 0; }, 50);
        // The breast stands 25 out from the wall at y = −150. These quads close its sides, and the
        // order of their edges turns them outwards, west to −x and east to +x.
        AddQuad(o.mesh, kWorld, {-100, -125, 0}, {0, -25, 0}, {0, 0, 140}, 0, Tile(50));  // west side
        AddQuad(o.mesh, kWorld, {20, -150, 0}, {0, 25, 0}, {0, 0, 140}, 0, Tile(50));     // east side
        // Covers the whole fireplace, hearth included, from floor to ceiling as one box.
        s.furniture.push_back({{-112, -150, 0}, {32, -98, 140}});
    }
    {
        RoomObject& o = NewObject(s, "firebox", {Tex("tex_soot.tga")}, 1.5f);
        // The box sits behind the panel's hole: u 30…90 measured along −x from x = 20 is x
        // −70…−10, and both stop at z = 52. The edge orders turn the five quads towards the inside
        // of the box.
        AddQuad(o.mesh, kWorld, {-10, -145, 0}, {-60, 0, 0}, {0, 0, 52}, 0, Tile(40));   // back
        AddQuad(o.mesh, kWorld, {-70, -145, 0}, {0, 20, 0}, {0, 0, 52}, 0, Tile(40));    // west
        AddQuad(o.mesh, kWorld, {-10, -125, 0}, {0, -20, 0}, {0, 0, 52}, 0, Tile(40));   // east
        AddQuad(o.mesh, kWorld, {-70, -125, 52}, {60, 0, 0}, {0, -20, 0}, 0, Tile(40));  // soffit
        // Raised 0.5 so that it does not coincide with the floorboards at z = 0, which would make
        // the two flicker.
        AddQuad(o.mesh, kWorld, {-70, -145, 0.5f}, {60, 0, 0}, {0, 20, 0}, 0, Tile(40));  // floor of the box
    }
    {
        RoomObject& o = NewObject(s, "hearth", {Tex("tex_stone.tga")}, 1.5f);
        AddBox(o.mesh, kWorld, {-112, -125, 0}, {32, -100, 3}, 0, Tile(45), 16);
    }
    {
        RoomObject& o = NewObject(s, "mantel", {Tex("tex_mantel.tga")}, 1.2f);
        AddBox(o.mesh, kWorld, {-112, -131, 66}, {32, -114, 73}, 0, Tile(40));      // shelf
        AddBox(o.mesh, kWorld, {-104, -127, 56}, {24, -124, 66}, 0, Tile(40), 8);  // frieze board
        for (float x : {-104.0f, 18.0f}) AddBox(o.mesh, kWorld, {x, -128, 0}, {x + 6, -124, 56}, 0, Tile(40), 16);
        // a moulding round the opening
        AddBox(o.mesh, kWorld, {-73, -127, 50}, {-7, -124, 55}, 0, Tile(40));
        AddBox(o.mesh, kWorld, {-73, -127, 0}, {-69, -124, 50}, 0, Tile(40), 16);
        AddBox(o.mesh, kWorld, {-11, -127, 0}, {-7, -124, 50}, 0, Tile(40), 16);
    }
    {
        RoomObject& o = NewObject(s, "logbasket", {Tex("tex_wicker.tga"), Tex("tex_logs.tga")}, 1.2f);
        Frame f = At({-132, -116, 0});
        AddLathe(o.mesh, f, {{9, 0}, {11, 16}, {11.5f, 17}}, 16, 0, Tile(20), true, false);
        for (int i = 0; i < 4; ++i) {
            // RotY by about a quarter turn lays the cylinder's z axis down horizontally. The four
            // logs sit at x offsets −6.75, −2.25, 2.25 and 6.75 with heights alternating between
            // 14 and 17, and slightly different tilts keep them from looking stacked by machine.
            Frame lf = Compose(At({-132 + (i - 1.5f) * 4.5f, -116, 14 + (i % 2) * 3.0f}), RotY(kPi / 2 + 0.12f * (i - 1.5f)));
            AddCylinder(o.mesh, lf, 2.4f, -13, 13, 8, 1, Rect(0, 0, 0.5f, 1));
        }
        // Measured after the logs are in, because their ends reach past the basket's rim of radius
        // 11.5.
        s.furniture.push_back(MeshBounds(o.mesh));
    }
}

void BuildWindows(RoomScene& s) {
    // Four references into s.objects are held at once here, and creating the later objects must
    // not move the earlier ones. This depends on the reserve in BuildRoomObjects.
    RoomObject& frames = NewObject(s, "windowframes", {Tex("tex_paint.tga")}, 1.2f);
    RoomObject& glass = NewObject(s, "glass", {Tex("tex_frost.tga")});
    glass.hasLightmap = false;
    glass.castsShadow = false;
    glass.glass = true;
    RoomObject& rods = NewObject(s, "curtainrods", {Tex("tex_brass.tga")}, 1.0f);
    RoomObject& snow = NewObject(s, "snowledge", {Tex("tex_snow.tga")}, 1.5f);
    for (const Window& w : kWindows) {
        V3 c = w.centre;
        V3 in = w.inward, a = w.along;
        float hw = w.width / 2;
        // in-wall frame space: x along the wall, y outward (away from the room), z up
        Frame f;
        f.o = c;
        f.ax = a;
        f.ay = -in;
        f.az = {0, 0, 1};
        // On the east wall ay = +x and along = +y give x × y pointing down, so ax becomes −y; the
        // south window keeps +x. A left-handed frame would turn the quads below inside out.
        // Flipping ax does not move any parts, as the window is symmetrical about its centre.
        if (Dot(Cross(f.ax, f.ay), f.az) < 0) f.ax = -a;  // keep the frame right-handed
        float T = kWallThickness;
        // reveals (inside the wall thickness), facing into the opening
        AddQuad(frames.mesh, f, {-hw, 0, w.bottom}, {0, T, 0}, {0, 0, w.top - w.bottom}, 0, Tile(30));
        AddQuad(frames.mesh, f, {hw, T, w.bottom}, {0, -T, 0}, {0, 0, w.top - w.bottom}, 0, Tile(30));
        AddQuad(frames.mesh, f, {-hw, 0, w.top}, {0, T, 0}, {2 * hw, 0, 0}, 0, Tile(30));
        // sill inside, reaching into the room
        AddBox(frames.mesh, f, {-hw - 5, -9, w.bottom - 3}, {hw + 5, T, w.bottom}, 0, Tile(30));
        // frame bars round the pane and the cross of glazing bars
        float fy0 = 4, fy1 = 8, b = 3;
        AddBox(frames.mesh, f, {-hw, fy0, w.bottom}, {-hw + b, fy1, w.top}, 0, Tile(30));
        AddBox(frames.mesh, f, {hw - b, fy0, w.bottom}, {hw, fy1, w.top}, 0, Tile(30));
        AddBox(frames.mesh, f, {-hw, fy0, w.top - b}, {hw, fy1, w.top}, 0, Tile(30));
        AddBox(frames.mesh, f, {-hw, fy0, w.bottom}, {hw, fy1, w.bottom + b}, 0, Tile(30));
        // The cross bar sits 8 above the middle: for a window from 40 to 116 that is 78 + 8 = 86.
        float mid = 0.5f * (w.bottom + w.top) + 8;
        AddBox(frames.mesh, f, {-1.2f, fy0 + 0.5f, w.bottom}, {1.2f, fy1 - 0.5f, w.top}, 0, Tile(30));
        AddBox(frames.mesh, f, {-hw, fy0 + 0.5f, mid - 1.2f}, {hw, fy1 - 0.5f, mid + 1.2f}, 0, Tile(30));
        // architrave round the opening on the room side
        AddBox(frames.mesh, f, {-hw - 6, -1.5f, w.bottom - 3}, {-hw, 0, w.top + 6}, 0, Tile(30), 8);
        AddBox(frames.mesh, f, {hw, -1.5f, w.bottom - 3}, {hw + 6, 0, w.top + 6}, 0, Tile(30), 8);
        AddBox(frames.mesh, f, {-hw, -1.5f, w.top}, {hw, 0, w.top + 6}, 0, Tile(30), 8);
        // the frozen pane, seen from inside
        AddQuad(glass.mesh, f, {-hw, 6, w.bottom}, {2 * hw, 0, 0}, {0, 0, w.top - w.bottom}, 0, Rect(0, 0, 1, 1));
        // curtain rod above, with finials
        Frame rf = Compose(f, Compose(At({0, -6, w.top + 12}), RotY(kPi / 2)));
        AddCylinder(rods.mesh, rf, 0.9f, -hw - 22, hw + 22, 10, 0, Tile(10));
        for (float e : {-hw - 23, hw + 23}) AddSphere(rods.mesh, f, {e, -6, w.top + 12}, 2.0f, 10, 0, Tile(10));
        // snow on the outside ledge
        AddBox(snow.mesh, f, {-hw - 4, T, w.bottom - 6}, {hw + 4, T + 10, w.bottom - 2}, 0, Tile(30), 8);
        // Rises 2.5 over its 10 units of depth away from the house, which tilts the surface
        // towards the window so the snow shows from inside.
        AddQuad(snow.mesh, f, {-hw - 4, T, w.bottom - 2}, {2 * hw + 8, 0, 0}, {0, 10, 2.5f}, 0, Tile(30));
        Bounds wb;
        // Two opposite corners are enough because the frame's axes line up with the world's. Going
        // through Add rather than filling lo and hi directly copes with the mirrored ax of the
        // east windows.
        wb.Add(f.Point({-hw - 6, -9, w.bottom - 3}));
        wb.Add(f.Point({hw + 6, T, w.top + 6}));
        s.furniture.push_back(wb);
    }
}

void BuildDoor(RoomScene& s) {
    {
        RoomObject& o = NewObject(s, "doors", {Tex("tex_door.tga")}, 1.5f);
        // Set 4 back from the wall plane at y = 150. Its x range −155…−105 and height 100 repeat
        // the south wall's hole, u 45…95.
        AddBox(o.mesh, kWorld, {-155, 154, 0}, {-105, 157, 100}, 0, Rect(0, 0, 1, 1), 8);
        // the reveal of the opening
        AddQuad(o.mesh, kWorld, {-155, 150, 0}, {0, 12, 0}, {0, 0, 100}, 0, Rect(0.02f, 0, 0.05f, 1));
        AddQuad(o.mesh, kWorld, {-105, 162, 0}, {0, -12, 0}, {0, 0, 100}, 0, Rect(0.02f, 0, 0.05f, 1));
        AddQuad(o.mesh, kWorld, {-155, 150, 100}, {0, 12, 0}, {50, 0, 0}, 0, Rect(0.02f, 0, 0.05f, 1));
    }
    {
        RoomObject& o = NewObject(s, "doorframe", {Tex("tex_paint.tga"), Tex("tex_brass.tga")}, 1.2f);
        AddBox(o.mesh, kWorld, {-162, 148, 0}, {-155, 150, 107}, 0, Tile(30), 8);
        AddBox(o.mesh, kWorld, {-105, 148, 0}, {-98, 150, 107}, 0, Tile(30), 8);
        AddBox(o.mesh, kWorld, {-155, 148, 100}, {-105, 150, 107}, 0, Tile(30), 8);
        // the knob
        Frame kf = Compose(At({-112, 154, 48}), RotX(kPi / 2));
        AddLathe(o.mesh, kf, {{0.8f, 0}, {0.8f, 3}, {2.2f, 4.5f}, {1.8f, 6.5f}, {0, 6.8f}}, 12, 1, Tile(8));
    }
    {
        RoomObject& o = NewObject(s, "wreath", {Tex("tex_toys.tga")}, 1.0f);
        // a ring of small spheres: greenery with red berries and a bow
        V3 c{-130, 153.5f, 78};
        for (int i = 0; i < 28; ++i) {
            // Steps round a circle of radius 10 in the x–z plane, parallel to the door. Neighbours
            // are about 2.2 apart while the spheres are 6.8 across, so they merge into a
            // continuous ring.
            float a = 2 * kPi * i / 28;
            V3 p = c + V3{std::cos(a) * 10, -1.5f, std::sin(a) * 10};
            AddSphere(o.mesh, kWorld, p, 3.4f, 8, 0, Cell(kGreen));
            // Picks i = 1, 5, … 25, giving seven berries, pushed 3 towards the room so they stand
            // out of the greenery.
            if (i % 4 == 1) AddSphere(o.mesh, kWorld, p + V3{0, -3, 1.5f}, 1.0f, 6, 0, Cell(kRed));
        }
        AddSphere(o.mesh, kWorld, c + V3{-3, -3, -10}, 2.5f, 8, 0, Cell(kRed));
        AddSphere(o.mesh, kWorld, c + V3{3, -3, -10}, 2.5f, 8, 0, Cell(kRed));
    }
}

void BuildFurniture(RoomScene& s) {
    {
        RoomObject& o = NewObject(s, "couch", {Tex("tex_velvet.tga")}, 1.5f);
        AddBox(o.mesh, kWorld, {-100, 40, 8}, {20, 78, 26}, 0, Tile(40));         // seat base
        AddBox(o.mesh, kWorld, {-100, 70, 8}, {20, 84, 62}, 0, Tile(40));         // back
        AddBox(o.mesh, kWorld, {-110, 36, 8}, {-98, 84, 44}, 0, Tile(40));        // arms
        AddBox(o.mesh, kWorld, {18, 36, 8}, {30, 84, 44}, 0, Tile(40));
        for (float x : {-104.0f, 24.0f}) {
            // The roll lies along y from 36 to 84, the full depth of the arm. Its radius of 6 is
            // half the arm's width of 12, so it rounds the top off flush.
            Frame rf = Compose(At({x, 60, 44}), RotX(kPi / 2));
            AddCylinder(o.mesh, rf, 6, -24, 24, 12, 0, Tile(40));
        }
        // a rolled top along the back
        Frame top = Compose(At({-100, 77, 64}), RotY(kPi / 2));
        AddCylinder(o.mesh, top, 7, 0, 120, 14, 0, Tile(40));
        s.furniture.push_back({{-112, 34, 0}, {32, 86, 66}});
    }
    {
        RoomObject& o = NewObject(s, "couchlegs", {Tex("tex_mantel.tga")}, 1.0f);
        for (float x : {-107.0f, 25.0f})
            for (float y : {39.0f, 81.0f}) AddLathe(o.mesh, At({x, y, 0}), {{1.6f, 0}, {2.4f, 8}}, 8, 0, Tile(20), true, true);
    }
    {
        RoomObject& o = NewObject(s, "cushions", {Tex("tex_velvet.tga"), Tex("tex_tartan.tga")}, 1.2f);
        for (int i = 0; i < 3; ++i) {
            // Pitch 38.5 and width 37.5 leave a gap of 1 between cushions: they start at x = −98,
            // −59.5 and −21, and the last ends at 16.5, short of the arm at 18.
            float x0 = -98 + i * 38.5f;
            AddBox(o.mesh, kWorld, {x0, 39, 26}, {x0 + 37.5f, 72, 33}, 0, Tile(40));
        }
        // throw pillows, leaning against the back
        for (float x : {-88.0f, 4.0f}) {
            Frame pf = Compose(At({x, 66, 34}), RotX(-0.35f));
            AddBox(o.mesh, pf, {-9, -2.5f, 0}, {9, 2.5f, 18}, 1, Tile(20));
        }
    }
    {
        RoomObject& o = NewObject(s, "coffeetable", {Tex("tex_mantel.tga")}, 1.2f);
        AddBox(o.mesh, kWorld, {-72, -32, 24}, {-8, 2, 28}, 0, Tile(40));
        for (float x : {-69.0f, -11.0f})
            for (float y : {-29.0f, -1.0f}) AddBox(o.mesh, kWorld, {x - 1.5f, y - 1.5f, 0}, {x + 1.5f, y + 1.5f, 24}, 0, Tile(40), 16 | 32);
        AddBox(o.mesh, kWorld, {-69, -29, 8}, {-11, -1, 9.5f}, 0, Tile(40));  // lower shelf
        // Reaches to z = 36, 8 above the table top at 28, so the space just over the table belongs
        // to the box.
        s.furniture.push_back({{-74, -34, 0}, {-6, 4, 36}});
    }
    {
        RoomObject& o = NewObject(s, "carpet", {Tex("tex_carpet.tga")}, 1.6f);
        AddBox(o.mesh, kWorld, {-118, -98, 0}, {38, 28, 0.6f}, 0, Rect(0, 0, 1, 1), 16);
    }
    {
        RoomObject& o = NewObject(s, "drawers", {Tex("tex_wood.tga"), Tex("tex_brass.tga"), Tex("tex_drawerfront.tga")}, 1.3f);
        AddBox(o.mesh, kWorld, {-200, -10, 6}, {-176, 62, 62}, 0, Tile(40), 1 | 2);
        AddBox(o.mesh, kWorld, {-200, -12, 62}, {-174, 64, 65}, 0, Tile(40), 1);  // top
        AddBox(o.mesh, kWorld, {-200, -10, 0}, {-177, 62, 6}, 0, Tile(40), 1 | 16);  // plinth
        for (int r = 0; r < 3; ++r) {
            float z0 = 8 + r * 18;
            // The top row (r = 2) has two drawers, y −8…25 and 27…60, and the lower rows have one
            // drawer across −8…60.
            for (int c = 0; c < (r == 2 ? 2 : 1); ++c) {
                float y0 = r == 2 ? -8 + c * 35 : -8, y1 = r == 2 ? y0 + 33 : 60;
                // drawer fronts stand out of the carcass, faced with the panel texture
                AddBox(o.mesh, kWorld, {-176, y0, z0}, {-174.5f, y1, z0 + 16}, 2, Rect(0, 0, 1, 1), 1);
                float mid = 0.5f * (y0 + y1);
                for (float dy : {-8.0f, 8.0f}) {
                    // dy is a copy, so scaling it does not affect the next pass. The narrower top
                    // drawers get knobs at ±4.8 from the middle instead of ±8.
                    if (r == 2) dy *= 0.6f;
                    AddSphere(o.mesh, kWorld, {-173.2f, mid + dy, z0 + 8}, 1.3f, 8, 1, Tile(6));
                }
            }
        }
        s.furniture.push_back({{-200, -14, 0}, {-172, 66, 100}});
    }
    {
        RoomObject& o = NewObject(s, "bookshelf", {Tex("tex_wood.tga")}, 1.3f);
        AddBox(o.mesh, kWorld, {-200, -132, 0}, {-178, -130, 120}, 0, Tile(40), 1);
        AddBox(o.mesh, kWorld, {-200, -72, 0}, {-178, -70, 120}, 0, Tile(40), 1);
        AddBox(o.mesh, kWorld, {-200, -132, 120}, {-176, -70, 123}, 0, Tile(40), 1);
        for (float z : {0.0f, 30.0f, 60.0f, 90.0f}) AddBox(o.mesh, kWorld, {-200, -130, z}, {-178, -72, z + 3}, 0, Tile(40), 1);
        // Half a unit in front of the wall at x = −200, so that back panel and wallpaper do not
        // share a plane and flicker.
        AddQuad(o.mesh, kWorld, {-199.5f, -130, 0}, {0, 58, 0}, {0, 0, 120}, 0, Tile(40));
        s.furniture.push_back({{-200, -134, 0}, {-174, -68, 125}});
    }
    {
        RoomObject& o = NewObject(s, "books", {Tex("tex_books.tga")}, 1.0f);
        // Sizes and spines come from hashing the book number and shelf height with this fixed seed
        // rather than from a running random state, so one shelf's books do not depend on
        // another's.
        int seed = 7;
        // Shelf boards are 3 thick and start at 0, 30, 60 and 90, so these are their top faces. A
        // hash of 1 gives a book height of 25, which fits under the 27 units of clear space.
        for (float z : {3.0f, 33.0f, 63.0f, 93.0f}) {
            float y = -129;
            int n = 0;
            while (y < -74) {
                float h = 17 + 8 * Hash(n, int(z), seed), t = 2.2f + 2.5f * Hash(n, int(z), seed + 1);
                float d = 14 + 4 * Hash(n, int(z), seed + 2);
                // Tested before the book is placed, so a thick last book is dropped rather than
                // pushed through the side board at y = −72.
                if (y + t > -73) break;
                // Picks one of eight spine columns in the texture; the modulo keeps a hash of
                // exactly 1 from selecting a ninth. The rect is inset by 0.005 on both sides
                // against bleeding from neighbouring spines.
                int cell = int(Hash(n, int(z), seed + 3) * 8) % 8;
                float lean = (n % 11 == 10) ? 0.25f : 0.0f;
                Frame bf = Compose(At({-198, y, z}), RotX(lean));
                // spine faces the room (+x): put the spine cell on the +x face via a per-book rect
                AddBox(o.mesh, bf, {0, 0, 0}, {d, t, h}, 0,
                       Rect(cell / 8.0f + 0.005f, 0.0f, (cell + 1) / 8.0f - 0.005f, 1.0f), 1);
                // Every seventh book is followed by an extra gap of 3, which breaks up the row.
                y += t + 0.2f + (n % 7 == 6 ? 3.0f : 0.0f);
                ++n;
            }
        }
    }
    {
        RoomObject& o = NewObject(s, "armchair", {Tex("tex_leather.tga")}, 1.4f);
        // The chair is modelled with its back at −y, so local +y is the front. Turned by −2.2 it
        // points along about (0.81, −0.59), and the middle of the fire opening at (−40, −125) lies
        // roughly that way.
        Frame f = AtRotZ({-142, -58, 0}, -2.2f);  // turned towards the fire
        AddBox(o.mesh, f, {-20, -18, 8}, {20, 18, 24}, 0, Tile(40));
        AddBox(o.mesh, f, {-20, -26, 8}, {20, -16, 66}, 0, Tile(40));
        AddBox(o.mesh, f, {-27, -26, 8}, {-19, 18, 40}, 0, Tile(40));
        AddBox(o.mesh, f, {19, -26, 8}, {27, 18, 40}, 0, Tile(40));
        AddBox(o.mesh, f, {-18, -15, 24}, {18, 17, 30}, 0, Tile(40));
        for (float x : {-24.0f, 24.0f})
            for (float y : {-23.0f, 15.0f}) AddBox(o.mesh, f, {x - 2, y - 2, 0}, {x + 2, y + 2, 8}, 0, Tile(40), 16);
        s.furniture.push_back(MeshBounds(o.mesh));
        // Overrides the measured top of the mesh, which is 66.
        s.furniture.back().hi.z = 70;
    }
    {
        RoomObject& o = NewObject(s, "sidetable", {Tex("tex_wood.tga")}, 1.0f);
        AddCylinder(o.mesh, At({45, 62, 0}), 14, 44, 46.5f, 20, 0, Tile(30));
        AddLathe(o.mesh, At({45, 62, 0}), {{8, 0}, {6, 2}, {2, 6}, {1.6f, 30}, {2.6f, 40}, {3, 44}}, 12, 0, Tile(30), true, false);
        s.furniture.push_back({{29, 46, 0}, {61, 78, 60}});
    }
    {
        RoomObject& o = NewObject(s, "treeskirt", {Tex("tex_felt.tga")}, 1.2f);
        AddLathe(o.mesh, At({120, -80, 0}), {{40, 0.4f}, {39, 1.2f}, {0, 1.6f}}, 32, 0, Tile(40), false, false);
    }
    BuildFirBody(s);
}

void BuildWallDecor(RoomScene& s) {
    {
        RoomObject& o = NewObject(s, "walllamps", {Tex("tex_brass.tga"), Tex("tex_lampshade.tga")});
        o.hasLightmap = false;
        // Placed 30 to either side of the chimney breast, which spans −100…20.
        for (float x : {-130.0f, 50.0f}) {
            AddCylinder(o.mesh, Compose(At({x, -150, 92}), RotX(-kPi / 2)), 4.5f, 0, 1.2f, 14, 0, Tile(8));
            AddTube(o.mesh, kWorld, {{x, -149, 92}, {x, -143, 94}, {x, -140, 98}, {x, -140, 100}}, 0.6f, 6, 0, Tile(8));
            AddLathe(o.mesh, At({x, -140, 98}), {{7.5f, 0}, {4.5f, 11}}, 18, 1, Rect(0, 0, 1, 1), false, false, false);
            // The glow sits at z = 103, inside the shade, which runs from 98 to 109.
            s.glows.push_back({{x, -140, 103}, Hex(0xffc27a), 9});
            s.furniture.push_back({{x - 10, -150, 85}, {x + 10, -130, 112}});
        }
    }
    {
        RoomObject& frames = NewObject(s, "pictureframes", {Tex("tex_gilt.tga")}, 1.0f);
        RoomObject& pics = NewObject(s, "pictures", {Tex("tex_picture1.tga"), Tex("tex_picture2.tga"), Tex("tex_picture3.tga")}, 1.0f);
        struct Pic {
            Frame f;
            float w, h;
            int mat;
        };
        Frame north;  // on the chimney breast, facing +y
        north.o = {-40, -125, 82};
        north.ax = {1, 0, 0}, north.ay = {0, 1, 0}, north.az = {0, 0, 1};
        Frame west;
        west.o = {-200, 26, 76};
        // ax is chosen per wall so that ax × ay = az while ay faces the room. A new wall needs the
        // same handedness, or boxes and pictures come out reversed.
        west.ax = {0, -1, 0}, west.ay = {1, 0, 0}, west.az = {0, 0, 1};
        Frame south;
        south.o = {-30, 150, 74};
        south.ax = {-1, 0, 0}, south.ay = {0, -1, 0}, south.az = {0, 0, 1};
        for (const Pic& p : {Pic{north, 64, 44, 0}, Pic{west, 46, 34, 1}, Pic{south, 40, 50, 2}}) {
            float hw = p.w / 2, b = 3.5f;
            // the picture plane faces −frame.ay into the wall... keep ay pointing into the room
            AddQuad(pics.mesh, p.f, {-hw, 1.0f, 0}, {p.w, 0, 0}, {0, 0, p.h}, p.mat, Rect(0, 0, 1, 1));
            // The bottom and top rails include the corners, and the uprights fit between them, so
            // the four pieces meet without overlapping.
            for (int i = 0; i < 4; ++i) {
                V3 lo, hi;
                if (i == 0) lo = {-hw - b, 0, -b}, hi = {hw + b, 2.5f, 0};
                if (i == 1) lo = {-hw - b, 0, p.h}, hi = {hw + b, 2.5f, p.h + b};
                if (i == 2) lo = {-hw - b, 0, 0}, hi = {-hw, 2.5f, p.h};
                if (i == 3) lo = {hw, 0, 0}, hi = {hw + b, 2.5f, p.h};
                AddBox(frames.mesh, p.f, lo, hi, 0, Tile(12));
            }
        }
        // AddQuad's normal is du × dv = x × z = −y in frame terms: flip the pictures to face ay
        for (size_t i = 0; i < pics.mesh.corners.size(); i += 3) {
            std::swap(pics.mesh.corners[i + 1], pics.mesh.corners[i + 2]);
            for (int k = 0; k < 3; ++k) pics.mesh.corners[i + k].n = -pics.mesh.corners[i + k].n;
        }
    }
}

void BuildOutside(RoomScene& s) {
    // Backdrops: an arc of sky and hills plus the snowy ground, both painted into their
    // lightmap. The lightmap coordinates are written here, not packed.
    auto backdrop = [&](const std::string& name, V3 facing, int seed) {
        RoomObject& o = NewObject(s, name, {Tex("None")});
        o.backdrop = true;
        o.castsShadow = false;
        o.lightmap = PaintPanorama(1024, 512, seed);
        // Horizontal direction at right angles to `facing`; for +x it is +y.
        V3 side = {-facing.y, facing.x, 0};
        V3 centre{0, 0, 0};
        // Radius, bottom and top of the arc, and its angle range about `facing`: 2.4 radians cut
        // into 48 steps of 0.05.
        float R = 1100, z0 = -60, z1 = 700, a0 = -1.2f, a1 = 1.2f;
        int segs = 48;
        Mesh& m = o.mesh;
        m.charts.push_back({1, 1});
        auto pt = [&](float a, float z) { return centre + facing * (R * std::cos(a)) + side * (R * std::sin(a)) + V3{0, 0, z}; };
        auto push = [&](V3 p, V3 n, float s_, float t_) {
            Corner c;
            c.p = p, c.n = n, c.u = s_, c.v = t_;
            c.s = s_, c.t = t_;
            m.corners.push_back(c);
            // The same coordinates go into the corner and the lm array, which must keep one entry
            // per corner because these meshes skip the packing.
            m.lm.push_back({s_, t_});
        };
        for (int i = 0; i < segs; ++i) {
            float aa = a0 + (a1 - a0) * i / segs, ab = a0 + (a1 - a0) * (i + 1) / segs;
            // u runs left to right as seen from the room
            float ua = 1.0f - float(i) / segs, ub = 1.0f - float(i + 1) / segs;
            V3 na = -Normalize(pt(aa, 0)), nb = -Normalize(pt(ab, 0));
            na.z = nb.z = 0;
            // sky and hills take v 0.25…1 of the picture
            push(pt(ab, z0), nb, ub, 0.25f), push(pt(aa, z0), na, ua, 0.25f), push(pt(aa, z1), na, ua, 1.0f);
            push(pt(ab, z0), nb, ub, 0.25f), push(pt(aa, z1), na, ua, 1.0f), push(pt(ab, z1), nb, ub, 1.0f);
            // the snowy ground from the house to the foot of the arc takes v 0…0.23
            float near = 206;
            V3 ga = facing * near + side * (near * std::tan(aa)) + V3{0, 0, -5};
            V3 gb = facing * near + side * (near * std::tan(ab)) + V3{0, 0, -5};
            V3 fa = pt(aa, z0), fb = pt(ab, z0);
            V3 up{0, 0, 1};
            push(ga, up, ua, 0.01f), push(fb, up, ub, 0.23f), push(gb, up, ub, 0.01f);
            push(ga, up, ua, 0.01f), push(fa, up, ua, 0.23f), push(fb, up, ub, 0.23f);
            // Two sky and two ground triangles per step, in the order their corners were pushed.
            for (int k = 0; k < 4; ++k) m.material.push_back(0), m.chart.push_back(0);
        }
    };
    backdrop("panorama", {1, 0, 0}, 11);
    backdrop("panorama01", {0, 1, 0}, 23);
    {
        RoomObject& o = NewObject(s, "fence", {Tex("tex_fence.tga", true)}, 3.0f);
        // This quad's normal points to +x, away from the house, so the fence would vanish from
        // indoors without the two-sided material.
        AddQuad(o.mesh, kWorld, {265, -260, -6}, {0, 560, 0}, {0, 0, 50}, 0, Tile(50));
        AddQuad(o.mesh, kWorld, {-260, 255, -6}, {560, 0, 0}, {0, 0, 50}, 0, Tile(50));
        o.castsShadow = true;
    }
}

}  // namespace

void BuildRoomObjects(RoomScene& s) {
    // This is total capacity, not extra room. The code here creates 35 objects besides what
    // BuildFirBody adds; going past 64 would move the vector and leave held references dangling,
    // so raise it when adding many.
    s.objects.reserve(64);  // builders hold references to several objects at once
    BuildShell(s);
    BuildFireplace(s);
    BuildWindows(s);
    BuildDoor(s);
    BuildFurniture(s);
    BuildWallDecor(s);
    BuildOutside(s);
    {
        // The saver's visibility mesh: a box a little inside the room, never drawn.
        RoomObject& o = NewObject(s, "vismesh", {Tex("None")});
        o.hasLightmap = false;
        o.castsShadow = false;
        // Stands 2 in from the walls and 1 from floor and ceiling, so it does not coincide with
        // the shell.
        AddBox(o.mesh, kWorld, {-198, -148, 1}, {198, 148, 139}, 0, Tile(100));
    }
    s.roomBounds = {{-200, -150, 0}, {200, 150, 140}};
}

}  // namespace content::room
