// The static models placed in the room: the fir tree, garland, clock, candles, railroad,
// firewood, stockings, teddy bears, presents, floor lamp and curtains.
#include <algorithm>

#include "content/room/room.h"

namespace content::room {

namespace {

// Single-precision pi, used for the angles here, which are in radians.
constexpr float kPi = 3.14159265f;
// The frame for geometry given directly in model coordinates.
const Frame kId{};

// Appends a mesh and returns a reference into m.meshes. A later append can move the meshes and
// leave that reference dangling, so builders that add several meshes reserve room first.
ModelMesh& AddMesh(Model& m, const std::string& name, const std::string& parent, const std::string& texture) {
    m.meshes.emplace_back();
    ModelMesh& mm = m.meshes.back();
    mm.name = name;
    mm.parent = parent;
    mm.texture = texture;
    return mm;
}

// The collision shape: the bounds of everything drawn, as a box; it hangs from nothing.
void AddCollision(Model& m) {
    // The bounds are gathered before CollMesh is appended, so the box does not measure itself. A
    // builder must call this last, since meshes added afterwards would lie outside the box.
    Bounds b;
    for (const ModelMesh& mm : m.meshes)
        for (const Corner& c : mm.mesh.corners) b.Add(c.p);
    ModelMesh& c = AddMesh(m, "CollMesh", "Scene Root", "tex_toys.tga");
    AddBox(c.mesh, kId, b.lo, b.hi, 0, Cell(kBlack));
}

// The branch cards are cut to the opaque part of their texture, two thirds of the card: four
// corners, so no more triangles than the whole card.
const Outline& BranchOutline() {
    // A function-local static: the texture is painted and its outline traced on the first call,
    // and later calls return the same outline. The many cards of the tree and the garland share
    // it.
    static const Outline outline = OpaqueOutline(PaintFirBranch(), 4);
    return outline;
}

// Appends a model and returns a reference into s.models. It stays valid while the vector does not
// grow past the room reserved in BuildModels.
Model& NewModel(RoomScene& s, const std::string& name) {
    s.models.emplace_back();
    s.models.back().name = name;
    return s.models.back();
}

// ---------------------------------------------------------------------------- fir
// The body of needles is a mesh object of the room (fir.cpp); the model holds the trunk and
// stand, the cards that fray the whorls' rims and the decorations, placed on the body.

// The angle of the lobe's tip nearest `angle` on a whorl's rim.
float LobeTip(int tier, float angle) {
    // Tries 17 angles across one lobe's width, centred on `angle`, and keeps the one where FirLobe
    // is largest. With 8 lobes the span is 0.785 rad and the samples lie 0.049 rad apart. On a tie
    // the first angle tried wins.
    float best = angle, most = -1;
    const float span = 2 * kPi / float(FirLobes(tier));
    for (int i = -8; i <= 8; ++i) {
        const float a = angle + span * 0.5f * float(i) / 8;
        const float l = FirLobe(tier, a);
        if (l > most) most = l, best = a;
    }
    return best;
}

// Spherical bulbs with their glow emitters, `perNode` to a node: the model manager spawns
// every emitter of a node with fewer than 20 on each update, so every bulb shows its glow in
// every frame that draws it.
void AddBulbNodes(Model& m, const std::string& name, const std::string& parent, const std::vector<V3>& at,
                  const std::vector<int>& cells, const std::vector<std::string>& glows, float radius, size_t perNode) {
    // The first node keeps the plain name and later ones get a number from 2 up: 72 bulbs at 18 to
    // a node give lights, lights2, lights3 and lights4. perNode must not be zero, or `first` would
    // stand still and the loop would not end.
    for (size_t first = 0, node = 0; first < at.size(); first += perNode, ++node) {
        const std::string nodeName = node == 0 ? name : name + std::to_string(node + 1);
        ModelMesh& bulbs = AddMesh(m, nodeName, parent, "tex_toys.tga");
        bulbs.illum = "tex_toys_i.tga";
        // cells and glows are read with the index of `at`, so they must be at least as long. The
        // min lets the last node hold fewer bulbs.
        for (size_t i = first; i < std::min(at.size(), first + perNode); ++i) {
            AddSphere(bulbs.mesh, kId, at[i], radius, 6, 0, Cell(cells[i]));
            // The emitter sits at the bulb's centre and is attached to the node that holds the
            // bulb, so perNode limits emitters per node as well as bulbs.
            m.attachments.push_back({at[i], glows[i], nodeName, {}});
        }
    }
}

// Builds the tree's parts from the Fir functions, which give the body's rims, skirts and radii, so
// cards and decorations follow the body's shape rather than fixed positions.
void BuildFir(RoomScene& s) {
    Model& m = NewModel(s, "fir");
    // Ten meshes are added in the end, four of them bulb nodes and one the collision box, so the
    // vector does not reallocate while references to its elements are held.
    m.meshes.reserve(12);
    ModelMesh& hull = AddMesh(m, "Hull", "Scene Root", "tex_toys.tga");
    AddLathe(hull.mesh, kId, {{3.2f, 0}, {2.6f, 40}, {1.2f, 110}}, 10, 0, Cell(kBrown), false, false);
    // a red stand with a gold rim
    AddLathe(hull.mesh, kId, {{13, 0}, {14, 2}, {11, 9}, {10.5f, 10}, {0, 10.5f}}, 20, 0, Cell(kRed));
    AddLathe(hull.mesh, kId, {{14.2f, 1.5f}, {14.2f, 3}}, 20, 0, Cell(kGold));

    // Cards only where the body's outline needs breaking: at every lobe of every whorl a twig
    // that stands out of the rim (seen edge-on from the front, it frays the silhouette), one
    // that overhangs the rim (seen from the front and from above, it frays the edge) and one
    // that bristles out of the skirt above it.
    ModelMesh& branches = AddMesh(m, "branches", "Hull", "tex_firbranch.tga");
    for (int t = 0; t < FirTierCount(); ++t) {
        const int lobes = FirLobes(t);
        for (int l = 0; l < lobes; ++l) {
            // The starting angles lie one lobe's width apart, so LobeTip's search windows meet end
            // to end round the rim. The 0.3 rad per tier turns the windows from one whorl to the
            // next.
            const float a = LobeTip(t, 2 * kPi * (float(l) + 0.5f) / float(lobes) + 0.3f * float(t));
            const float rim = FirRimRadius(t, a), z = FirRimZ(t, a);
            // A twig is about a third of the rim's radius long, within limits: a rim of 20 gives
            // 6.8, one below about 11.8 gives 4 and one above about 27.9 gives 9.5.
            const float len = std::clamp(rim * 0.34f, 4.0f, 9.5f);
            const V3 out{std::cos(a), std::sin(a), 0}, side{-std::sin(a), std::cos(a), 0};
            const float droop = -0.35f - 0.25f * Hash(t, l, 301);
            const V3 along = Normalize(out + V3{0, 0, droop});
            const float w = len * (0.5f + 0.12f * Hash(t, l, 302));
            const float twist = (Hash(t, l, 303) - 0.5f) * 0.5f;
            // standing: its foot inside the rim, two fifths of it beyond
            const V3 start = V3{0, 0, z} + out * (rim - len * 0.6f) + V3{0, 0, len * 0.35f};
            // side and Cross(side, along) are both perpendicular to along, so mixing them by
            // cosine and sine turns the card about its own length by `twist` and leaves its
            // direction alone.
            const V3 up = Normalize(Cross(side, along) * std::cos(twist) + side * std::sin(twist));
            // Stepping back half the width puts the twig's line through the middle of the card
            // rather than along its edge.
            AddCutQuad(branches.mesh, kId, start - up * (w * 0.5f), along * len, up * w, 0, BranchOutline());
            // overhanging: half of it beyond the rim
            const V3 flatAlong = Normalize(out + V3{0, 0, droop - 0.3f});
            // The same turn about the card's length as for the standing twig, but starting from
            // side, so at zero twist the card's width runs along the rim.
            const V3 flatSide = Normalize(side * std::cos(twist) - Cross(side, flatAlong) * std::sin(twist));
            const V3 flatStart = V3{0, 0, z + len * 0.3f} + out * (rim - len * 0.45f);
            // The card is 1.1 w wide, so 0.55 w back centres it on its line.
            AddCutQuad(branches.mesh, kId, flatStart - flatSide * (w * 0.55f), flatAlong * len, flatSide * (w * 1.1f), 0,
                       BranchOutline());
            // bristling: from the skirt between this lobe and the next, leaning out of it
            const float b = a + 2 * kPi * (0.45f + 0.1f * Hash(t, l, 304)) / float(lobes);
            const float sAt = 0.22f + 0.12f * Hash(t, l, 305);
            // Two points of the skirt at the same angle, 0.32 apart in the last argument, give the
            // local slope. The max keeps that argument from going below zero for the tip.
            const V3 foot = FirSkirtPoint(t, b, sAt + 0.12f), tip = FirSkirtPoint(t, b, std::max(0.0f, sAt - 0.2f));
            const V3 bout{std::cos(b), std::sin(b), 0}, bside{-std::sin(b), std::cos(b), 0};
            const V3 down = Normalize(tip - foot);
            // Adding 0.45 of the outward direction to the slope tips the card away from the skirt;
            // along the bare slope it would lie against the surface.
            const V3 bAlong = Normalize(down + bout * 0.45f);
            const float bLen = std::clamp(Length(tip - foot) * 1.5f, 3.5f, 9.5f);
            AddCutQuad(branches.mesh, kId, foot - bside * (bLen * 0.3f), bAlong * bLen, bside * (bLen * 0.6f), 0,
                       BranchOutline());
        }
    }

    // The leader: twigs round the top, leaning up and out, crossed in pairs.
    for (int i = 0; i < 22; ++i) {
        // 2.39996 rad is the golden angle, about 137.5 degrees, so successive twigs spread round
        // the top without lining up in columns.
        const float f = float(i) / 22, a = float(i) * 2.39996f;
        const V3 out{std::cos(a), std::sin(a), 0}, side{-std::sin(a), std::cos(a), 0};
        const V3 along = Normalize(out + V3{0, 0, 0.5f + 0.6f * f});
        const float z = 86 + 24 * f, body = FirBodyRadius(a, z);
        // Dividing by the horizontal part of along makes the reach measured from the axis
        // independent of the lean. With body 5 and f 0 the wanted reach is 6.5, so len is about
        // 7.27; from the foot at 2.5 the tip comes to 9, which is 4 outside the body.
        const float len = (body * 0.6f + 3.5f - 1.5f * f) / std::hypot(along.x, along.y), w = len * 0.5f;
        const V3 foot = V3{0, 0, z} + out * (body * 0.5f);
        const V3 up = Normalize(Cross(side, along));
        AddCutQuad(branches.mesh, kId, foot - up * (w * 0.5f), along * len, up * w, 0, BranchOutline());
        // The same twig again, widened along side instead of up: the two cards cross at right
        // angles, so one shows its face where the other is seen edge-on.
        AddCutQuad(branches.mesh, kId, foot - side * (w * 0.5f), along * len, side * w, 0, BranchOutline());
    }

    // Baubles hang from the tips of the lobes, under the rims.
    ModelMesh& baubles = AddMesh(m, "baubles", "Hull", "tex_toys.tga");
    baubles.env = "tex_env.tga";
    const int colours[] = {kRed, kGold, kBlue, kSilver, kPurple, kGold, kRed, kSilver};
    for (int i = 0; i < 46; ++i) {
        const float zWanted = 22 + 82 * Hash(i, 1, 7);
        // Turns the wanted height into the nearest tier, taking the step between the first two
        // tiers as the step for the whole tree. If they stood at 20 and 32, a height of 49 would
        // give tier 2. The upper limit leaves the last tier without baubles, and there must be at
        // least two tiers.
        const int t = std::clamp(int(std::lround((zWanted - FirTierZ(0)) / (FirTierZ(1) - FirTierZ(0)))), 0, FirTierCount() - 2);
        const float a = LobeTip(t, i * 2.39996f + Hash(i, 2, 7));
        // Baubles shrink with height: the random part of the size is scaled by 1 - zWanted / 160,
        // while the base of 2.3 stays.
        const float size = 2.3f + 1.1f * Hash(i, 3, 7) * (1.0f - zWanted / 160.0f);
        // Puts the top of the ball 0.4 below the rim at this angle. The gold cap added below
        // bridges that gap: for a size of 2.3 it ends 0.27 above the rim.
        const float z = FirRimZ(t, a) - size - 0.4f;
        // Normally nine tenths of the way out to the rim. Where the body bulges further at this
        // height, the centre moves out until no more than 0.3 of the ball's radius sinks into it.
        const float r = std::max(FirRimRadius(t, a) * 0.9f, FirBodyRadius(a, z) + size * 0.7f);
        V3 c{r * std::cos(a), r * std::sin(a), z};
        AddSphere(baubles.mesh, kId, c, size, 10, 0, Cell(colours[i % 8]));
        Frame cap = At(c + V3{0, 0, size * 0.9f});
        AddCylinder(baubles.mesh, cap, 0.55f, 0, 0.9f, 6, 0, Cell(kGold));
    }
    // tinsel spiralling round the tree, draped over the rims: clear of the body along a
    // stretch either side of each point, then smoothed, so that it runs from tip to tip
    std::vector<float> a(131), z(131), clear(131);
    for (int i = 0; i <= 130; ++i) {
        float f = float(i) / 130;
        a[size_t(i)] = f * 2 * kPi * 4.5f;
        // Climbs from 20 to 106 over the 4.5 turns, with a ripple of 2 up and down three times in
        // each turn.
        z[size_t(i)] = 20 + 86 * f + 2 * std::sin(a[size_t(i)] * 3);
        // Takes the widest of the body at the strand's height and 2 and 4 above it, so the strand
        // is already pushed out where a rim lies just overhead.
        clear[size_t(i)] = std::max({FirBodyRadius(a[size_t(i)], z[size_t(i)]), FirBodyRadius(a[size_t(i)], z[size_t(i)] + 2),
                                    FirBodyRadius(a[size_t(i)], z[size_t(i)] + 4)});
    }
    std::vector<V3> tinsel;
    for (int i = 0; i <= 130; ++i) {
        float r = 0;
        // The largest clearance among five neighbouring points, about 25 degrees to either side,
        // with the window cut short at the two ends. Using a single point's own clearance would
        // let the tube between points cut through a lobe.
        for (int j = std::max(0, i - 2); j <= std::min(130, i + 2); ++j) r = std::max(r, clear[size_t(j)]);
        // The tube's radius is 0.55, so 0.9 leaves 0.35 between it and the widest radius found.
        r += 0.9f;
        tinsel.push_back({r * std::cos(a[size_t(i)]), r * std::sin(a[size_t(i)]), z[size_t(i)]});
    }
    // a node of its own: an open tube, where the baubles are closed solids
    ModelMesh& tinselMesh = AddMesh(m, "tinsel", "Hull", "tex_toys.tga");
    tinselMesh.env = "tex_env.tga";
    AddTube(tinselMesh.mesh, kId, tinsel, 0.55f, 5, 0, Cell(kGold));

    // 72 bulbs in a spiral on the body; one that would sit in the shade under a rim moves out
    // onto the rim's edge.
    const char* glows[] = {"emit grefirglow", "emit redfirglow", "emit yelfirglow"};
    const int bulbCells[] = {kGlowGreen, kGlowRed, kGlowYellow};
    std::vector<V3> at;
    std::vector<int> cells;
    std::vector<std::string> names;
    for (int i = 0; i < 72; ++i) {
        float f = (i + 0.5f) / 72;
        // Six turns for 72 bulbs make 12 to a turn. Twelve is a multiple of the three colours, so
        // before any bulb is moved to a rim, equal colours stand above one another.
        float z = 18 + 90 * f, a = f * 2 * kPi * 6.0f + 1.3f;
        float r = FirBodyRadius(a, z) + 0.9f;
        for (int t = 0; t < FirTierCount(); ++t) {
            const float rz = FirRimZ(t, a);
            // Catches a bulb less than 3.5 below a rim. With a rim at 40, a bulb at 37 moves to
            // 40.3, while one at 36.5 stays. z is changed in place, so the tiers still to come are
            // tested against the moved height.
            if (z < rz && z > rz - 3.5f) z = rz + 0.3f, r = FirRimRadius(t, a) + 0.2f;
        }
        at.push_back({r * std::cos(a), r * std::sin(a), z});
        cells.push_back(bulbCells[i % 3]);
        names.push_back(glows[i % 3]);
    }
    AddBulbNodes(m, "lights", "Hull", at, cells, names, 0.9f, 18);
    // the star, two crossed five-pointed stars, in a node of its own: flat, where the bulbs
    // are closed solids
    ModelMesh& star = AddMesh(m, "star", "Hull", "tex_toys.tga");
    star.illum = "tex_toys_i.tga";
    for (int plane = 0; plane < 2; ++plane) {
        V3 ax = plane ? V3{0, 1, 0} : V3{1, 0, 0};
        V3 c{0, 0, 118};
        V3 nrm = Cross(ax, V3{0, 0, 1});
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < 10; ++i) {
                float a0 = kPi / 2 + kPi * i / 5, a1 = kPi / 2 + kPi * (i + 1) / 5;
                // Ten points at alternating radii of 6.5 and 2.6 make five tips and five notches;
                // i = 0 starts at the top, so one tip points straight up.
                float r0 = i % 2 ? 2.6f : 6.5f, r1 = i % 2 ? 6.5f : 2.6f;
                V3 p0 = c + ax * (r0 * std::cos(a0)) + V3{0, 0, r0 * std::sin(a0)};
                V3 p1 = c + ax * (r1 * std::cos(a1)) + V3{0, 0, r1 * std::sin(a1)};
                V3 off = nrm * (side ? 0.7f : -0.7f);
                Corner cc, c0, c1;
                // The centre is lifted 1.12 off the star's plane (0.7 times 1.6) while the tips
                // stay in it, so the front and back halves close into a shallow solid.
                cc.p = c + off * 1.6f, c0.p = p0, c1.p = p1;
                for (Corner* q : {&cc, &c0, &c1}) {
                    q->n = Normalize(off);
                    // The three corners share the centre of the star's cell in an 8 by 8 sheet, so
                    // the face takes one flat colour and does not pick up the neighbouring cells.
                    q->u = (kGlowStar % 8 + 0.5f) / 8, q->v = (kGlowStar / 8 + 0.5f) / 8;
                }
                star.mesh.corners.push_back(cc);
                // The last two corners swap between the two sides, so the winding agrees with the
                // normal `off` on both.
                star.mesh.corners.push_back(side ? c0 : c1);
                star.mesh.corners.push_back(side ? c1 : c0);
                // One material and one chart entry go with each three corners. This mesh is filled
                // by hand, so the lists must be kept in step here.
                star.mesh.material.push_back(0);
                star.mesh.chart.push_back(0);
            }
        }
    }
    // The chart with index 0 that the star's 40 triangles refer to.
    star.mesh.charts.push_back({1, 1});
    AddCollision(m);
}

// -------------------------------------------------------------------------- garland
void BuildGarland(RoomScene& s) {
    Model& m = NewModel(s, "illumination");
    // Hull, bulbs, three lamp nodes and the collision box make six, within the reserve.
    m.meshes.reserve(8);
    ModelMesh& hull = AddMesh(m, "Hull", "Scene Root", "tex_firbranch.tga");
    // swags between five hooks along the mantel edge
    std::vector<V3> path;
    const float hooks[] = {-68, -34, 0, 34, 68};
    for (int h = 0; h < 4; ++h) {
        // Stops one step short of the next hook, since the next swag begins there. A doubled point
        // would give a zero-length segment, whose direction cannot be normalised.
        for (int i = 0; i < 24; ++i) {
            float f = float(i) / 24;
            float x = hooks[h] + (hooks[h + 1] - hooks[h]) * f;
            // Half a sine wave: zero at the hooks and 9 down in the middle of the swag.
            path.push_back({x, 0, -9.0f * std::sin(kPi * f)});
        }
    }
    // Closes the last swag at the fifth hook, making 97 points and 96 segments.
    path.push_back({68, 0, 0});
    // greenery: short branch cards bristling round the rope in every direction
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        V3 along = Normalize(path[i + 1] - path[i]);
        for (int k = 0; k < 5; ++k) {
            // The angle goes on by 1.3 rad from card to card and carries over from one segment to
            // the next, so the cards wind round the rope instead of repeating a pattern at each
            // point.
            float a = 1.3f * float(i * 5 + size_t(k)) + Hash(int(i), k, 3);
            // Takes away the part that lies along the rope and normalises the rest, so side is
            // perpendicular to the rope even where the swag is steep.
            V3 side = Normalize(V3{0, std::cos(a), std::sin(a)} - along * Dot(V3{0, std::cos(a), std::sin(a)}, along));
            V3 dir = Normalize(side + along * (Hash(int(i), k, 4) - 0.5f));
            V3 across = Normalize(Cross(dir, along)) * 4.6f;
            float len = 5.0f + 2.5f * Hash(int(i), k, 5);
            // The card starts 0.8 behind the rope's centre line, so its foot passes through the
            // rope and leaves no gap there.
            AddCutQuad(hull.mesh, kId, path[i] - dir * 0.8f - across * 0.5f, dir * len, across, 0, BranchOutline());
        }
    }
    ModelMesh& wire = AddMesh(m, "bulbs", "Hull", "tex_toys.tga");
    wire.illum = "tex_toys_i.tga";
    AddTube(wire.mesh, kId, path, 0.35f, 4, 0, Cell(kRopeGreen));
    // Paired by index with cells: two of the four bulb colours, warm and yellow, share the yellow
    // glow.
    const char* glows[] = {"emit yelfirglow", "emit redfirglow", "emit grefirglow", "emit yelfirglow"};
    const int cells[] = {kGlowWarm, kGlowRed, kGlowGreen, kGlowYellow};
    std::vector<V3> at;
    std::vector<int> bulbCells;
    std::vector<std::string> names;
    for (int i = 0; i < 49; ++i) {
        // Spreads 49 bulbs over the 96 segments at the middle of equal shares, so the first falls
        // at 0.98 and the last at 95.02. The whole part picks the segment and the remainder the
        // place within it.
        float f = (i + 0.5f) / 49 * float(path.size() - 1);
        size_t k = size_t(f);
        at.push_back(Lerp(path[k], path[std::min(k + 1, path.size() - 1)], f - float(k)) + V3{0, -2.6f, 0.2f});
        bulbCells.push_back(cells[i % 4]);
        names.push_back(glows[i % 4]);
    }
    // 17 to a node splits the 49 bulbs into 17, 17 and 15.
    AddBulbNodes(m, "lamps", "bulbs", at, bulbCells, names, 0.8f, 17);
    AddCollision(m);
}

// ---------------------------------------------------------------------------- clock
void BuildClock(RoomScene& s) {
    Model& m = NewModel(s, "Clock");
    m.meshes.reserve(6);
    ModelMesh& hull = AddMesh(m, "Hull", "Scene Root", "tex_clock.tga");
    UvSpec wood = Rect(0.55f, 0.1f, 0.95f, 0.9f);
    AddBox(hull.mesh, kId, {-10, -5, 0}, {10, 5, 2}, 0, wood);         // plinth
    // The last argument leaves out the face at y = 4, and the quad on the next line fills it. Its
    // edges run along -x and then up, so it faces +y.
    AddBox(hull.mesh, kId, {-9, -4, 2}, {9, 4, 22}, 0, wood, 8);        // case, front face separate
    AddQuad(hull.mesh, kId, {9, 4, 2}, {-18, 0, 0}, {0, 0, 20}, 0, wood);
    Frame arch = Compose(At({0, 4, 22}), RotX(kPi / 2));                // top arch, axis along −y
    // A full drum of radius 9 centred on the top of the case. The lower half is hidden inside the
    // case and the upper half shows as the arch, up to z = 31, where the finial sits. It stands
    // 0.05 proud of the case at both ends.
    AddLathe(hull.mesh, arch, {{9, -0.05f}, {9, 8.05f}}, 24, 0, wood, true, true, false);
    for (float x : {-8.0f, 8.0f}) AddSphere(hull.mesh, kId, {x, 0, 0}, 1.5f, 8, 0, Rect(0.56f, 0.9f, 0.6f, 0.95f));
    AddSphere(hull.mesh, kId, {0, 0, 31}, 1.6f, 8, 0, Rect(0.56f, 0.92f, 0.6f, 0.97f));  // finial
    // the dial: a disc in front of the case
    Frame dial = Compose(At({0, 4.3f, 14}), RotX(-kPi / 2));            // axis along +y
    AddLathe(hull.mesh, dial, {{7.5f, 0}, {7.5f, 0.6f}, {0, 0.61f}}, 40, 0,
             Rect(0.02f, 0.04f, 0.48f, 0.96f), false, false, false);
    // the dial's uv: map by position rather than the lathe's unwrapping
    size_t first = hull.mesh.corners.size() - 40 * 3;
    for (size_t i = first; i < hull.mesh.corners.size(); ++i) {
        Corner& c = hull.mesh.corners[i];
        float dx = c.p.x / 7.5f, dz = (c.p.z - 14) / 7.5f;
        // Maps the disc into the dial's part of the texture: u runs from 0.02 to 0.48 across it
        // and v from 0.04 to 0.96 up it, with the centre at 0.25, 0.5.
        c.u = 0.25f + 0.23f * dx;
        c.v = 0.5f + 0.46f * dz;
    }
    V3 centre{0, 4.9f, 14};
    struct Hand {
        const char* name;
        float length, width, y;
        int cell;
    };
    // The hands are 0.15 thick and start 0.2, 0.35 and 0.5 in front of the centre, so they lie in
    // touching layers and can pass one another without cutting through.
    for (const Hand& h : {Hand{"Arrow01", 6.3f, 0.55f, 0.35f, 0}, Hand{"Arrow02", 4.2f, 0.85f, 0.2f, 0},
                          Hand{"Arrow03", 6.6f, 0.2f, 0.5f, 1}}) {
        ModelMesh& hand = AddMesh(m, h.name, "Hull", "tex_clock.tga");
        // The hand's corners stay in model coordinates, pointing straight up; the pivot marks the
        // dial's centre, so a turn about it keeps the hand on the dial.
        hand.pivot = centre;
        UvSpec uv = h.cell ? Rect(0.6f, 0.92f, 0.62f, 0.94f) : Rect(0.66f, 0.92f, 0.68f, 0.94f);
        // Begins 1.2 below the centre, which gives the hand a short tail behind its pivot.
        AddBox(hand.mesh, kId, {-h.width / 2, centre.y + h.y, centre.z - 1.2f}, {h.width / 2, centre.y + h.y + 0.15f, centre.z + h.length},
               0, uv);
    }
    AddCollision(m);
}

// --------------------------------------------------------------------------- candles
void BuildCandle(RoomScene& s, const std::string& name, bool tall) {
    Model& m = NewModel(s, name);
    // No room is reserved here: hull is last used before AddCollision appends the next mesh, which
    // may move it. A further mesh in between would need a reserve first.
    ModelMesh& hull = AddMesh(m, "Hull", "Scene Root", "tex_toys.tga");
    hull.illum = "tex_toys_i.tga";
    float base = 0;
    if (tall) {
        AddLathe(hull.mesh, kId, {{5, 0}, {5, 1}, {1.6f, 3}, {1.2f, 12}, {2.0f, 14}, {1.1f, 16}, {3.0f, 17.5f}, {2.6f, 18}}, 16, 0,
                 Cell(kBrass), true, false);
        base = 18;
    } else {
        AddLathe(hull.mesh, kId, {{5.5f, 0}, {6, 0.8f}, {5.2f, 1.2f}, {0, 1.3f}}, 18, 0, Cell(kBrass), true, false);
        // The height where the wax begins. The dish rises slightly to 1.3 in the middle, so the
        // foot of the candle is sunk into it and shows no gap.
        base = 1.2f;
    }
    // With these the tall candle's wax reaches its shoulder at 40 and the short one's at 11.2;
    // wick, flame and emitter are placed from that height.
    float h = tall ? 22 : 10, r = tall ? 1.4f : 2.6f;
    AddLathe(hull.mesh, kId, {{r, base}, {r, base + h}, {r * 0.8f, base + h + 0.4f}, {0, base + h + 0.5f}}, 16, 0,
             Cell(tall ? kWaxWhite : kWaxRed), false, false);
    AddCylinder(hull.mesh, kId, 0.15f, base + h, base + h + 1.2f, 4, 0, Cell(kBlack));
    // the flame: a small teardrop that glows
    float fz = base + h + 1.0f;
    AddLathe(hull.mesh, kId, {{0, fz}, {0.55f, fz + 0.7f}, {0.45f, fz + 1.6f}, {0, fz + 3.2f}}, 8, 0, Cell(kGlowFlame));
    // Halfway up the flame's 3.2, which is 42.6 on the tall candle and 13.8 on the short one.
    m.attachments.push_back({{0, 0, fz + 1.6f}, "emit candle", "Hull", {}});
    AddCollision(m);
}

// -------------------------------------------------------------------------- railroad
constexpr float kTrackRadius = 52;

// A car standing on the track at angle a: x forward (counter-clockwise), y towards the centre.
Frame CarFrame(float a) {
    Frame f;
    // The rails are tubes of radius 0.45 centred at z = 2, so their tops are at 2.45, and the
    // car's own zero lies just above them.
    f.o = {kTrackRadius * std::cos(a), kTrackRadius * std::sin(a), 2.5f};
    f.ax = {-std::sin(a), std::cos(a), 0};
    // Points to the centre of the circle. With x along the travel and z up, the axes form a
    // right-handed set, so shapes placed in the frame are not mirrored.
    f.ay = {-std::cos(a), -std::sin(a), 0};
    f.az = {0, 0, 1};
    return f;
}

// Sets a pair of wheels at each x. The axle is r above the car's zero, so wheels of any radius
// stand on the rails, and RotX lays the cylinder's axis across the car.
void AddWheels(Mesh& m, const Frame& f, std::initializer_list<float> xs, float r) {
    for (float x : xs)
        for (float y : {-3.4f, 3.4f}) {
            Frame wf = Compose(f, Compose(At({x, y, r}), RotX(kPi / 2)));
            AddCylinder(m, wf, r, -0.6f, 0.6f, 10, 0, Cell(kBlack));
        }
}

// An open toy wagon: chassis, painted body up to `top`, a gold rim round its edge, wheels.
void AddWagonBody(Mesh& m, const Frame& f, int colour, float top, float rimBottom, float rimTop) {
    AddBox(m, f, {-6, -4, 3}, {6, 4, 4}, 0, Cell(kBlack));
    // The last argument leaves out the top face, so the cargo inside can be seen. The rim below is
    // left without top and bottom, as a band round the edge.
    AddBox(m, f, {-6, -4, 4}, {6, 4, top}, 0, Cell(colour), 32);
    AddBox(m, f, {-6.6f, -4.6f, rimBottom}, {6.6f, 4.6f, rimTop}, 0, Cell(kGold), 16 | 32);
    AddWheels(m, f, {-3.5f, 3.5f}, 1.8f);
}

// Track and sleepers go into the fixed hull, while the cars and their cargo are meshes of their
// own, already placed round the circle and sharing one pivot at its centre.
void BuildRailroad(RoomScene& s) {
    Model& m = NewModel(s, "railroad");
    m.meshes.reserve(8);
    ModelMesh& hull = AddMesh(m, "Hull", "Scene Root", "tex_toys.tga");
    for (float r : {kTrackRadius - 3, kTrackRadius + 3}) {
        std::vector<V3> ring;
        // The count runs to 96 inclusive, so the last point repeats the first and the ring of rail
        // closes.
        for (int i = 0; i <= 96; ++i) ring.push_back({r * std::cos(2 * kPi * i / 96), r * std::sin(2 * kPi * i / 96), 2.0f});
        AddTube(hull.mesh, kId, ring, 0.45f, 5, 0, Cell(kSteel));
    }
    for (int i = 0; i < 60; ++i) {
        // 60 sleepers, 6 degrees apart. The frame turns about the circle's centre, and the box is
        // pushed out to the track's radius within it.
        Frame sf = AtRotZ({0, 0, 0}, 2 * kPi * i / 60);
        AddBox(hull.mesh, sf, {kTrackRadius - 5.5f, -1.1f, 0}, {kTrackRadius + 5.5f, 1.1f, 1.4f}, 0, Cell(kDarkWood), 16);
    }
    // The pivot lies on the axis of the circle, not in the car, so turning a car's mesh about it
    // carries the car round the track and keeps it facing along the rail.
    const V3 pivot{0, 0, 6.4f};
    // Forward is counter-clockwise, so the smaller angles put the wagons behind the engine. 0.3
    // rad at radius 52 is 15.6 along the track, against a wagon 13.2 long over its rim.
    const float aLoco = kPi / 2, aWagon1 = aLoco - 0.3f, aWagon2 = aLoco - 0.6f;

    ModelMesh& w2 = AddMesh(m, "wagon02", "Hull", "tex_toys.tga");
    w2.pivot = pivot;
    Frame f2 = CarFrame(aWagon2);
    AddWagonBody(w2.mesh, f2, kBlue, 9, 8.6f, 9.4f);
    // Hangs from wagon02 and is built in the wagon's frame with the same pivot, so it goes along
    // with its wagon.
    ModelMesh& lol = AddMesh(m, "lollipopsinwagon", "wagon02", "tex_toys.tga");
    lol.pivot = pivot;
    for (int i = 0; i < 4; ++i) {
        float x = -3.6f + 2.4f * i, y = (i % 2 ? 1.5f : -1.5f);
        // The stick rises from the wagon's floor at 4 to 13, or to 14.5 for odd i, which is the
        // centre of the disc added next.
        AddCylinder(lol.mesh, Compose(f2, At({x, y, 4})), 0.3f, 0, 9 + i % 2 * 1.5f, 5, 0, Cell(kWhite));
        Frame disc = Compose(f2, Compose(At({x, y, 13 + i % 2 * 1.5f}), RotX(kPi / 2)));
        AddCylinder(lol.mesh, disc, 2.4f, -0.5f, 0.5f, 14, 0, Cell(i % 2 ? kCandy : kPink));
    }

    ModelMesh& w1 = AddMesh(m, "wagon01", "Hull", "tex_toys.tga");
    w1.pivot = pivot;
    Frame f1 = CarFrame(aWagon1);
    AddWagonBody(w1.mesh, f1, kGreen, 8.5f, 8.1f, 8.9f);
    ModelMesh& ted = AddMesh(m, "teddy", "wagon01", "tex_toys.tga");
    ted.pivot = pivot;
    AddSphere(ted.mesh, f1, {0, 0, 8}, 3.2f, 10, 0, Cell(kBrown));
    AddSphere(ted.mesh, f1, {0, 0, 12.6f}, 2.4f, 10, 0, Cell(kBrown));
    for (float y : {-1.8f, 1.8f}) AddSphere(ted.mesh, f1, {0, y, 14.6f}, 0.9f, 6, 0, Cell(kBrown));
    AddSphere(ted.mesh, f1, {1.9f, 0, 12.2f}, 1.0f, 6, 0, Cell(kCream));
    for (float y : {-0.8f, 0.8f}) AddSphere(ted.mesh, f1, {2.0f, y, 13.4f}, 0.35f, 4, 0, Cell(kBlack));

    ModelMesh& loco = AddMesh(m, "loco", "Hull", "tex_toys.tga");
    loco.pivot = pivot;
    Frame fl = CarFrame(aLoco);
    AddBox(loco.mesh, fl, {-8, -4, 3}, {7, 4, 4.2f}, 0, Cell(kBlack));
    // RotY lays the cylinder's axis along the engine, so the boiler runs from x = -3 at the cab to
    // 6.5, where the gold ring begins.
    Frame boiler = Compose(fl, Compose(At({-3, 0, 8}), RotY(kPi / 2)));
    AddCylinder(loco.mesh, boiler, 3.4f, 0, 9.5f, 16, 0, Cell(kRed));
    AddCylinder(loco.mesh, Compose(fl, Compose(At({6.5f, 0, 8}), RotY(kPi / 2))), 3.5f, 0, 0.5f, 16, 0, Cell(kGold));
    AddBox(loco.mesh, fl, {-9, -4, 4.2f}, {-3, 4, 14}, 0, Cell(kDarkRed));
    AddBox(loco.mesh, fl, {-9.8f, -4.8f, 14}, {-2.2f, 4.8f, 15}, 0, Cell(kBlack));
    // One box through the whole cab, 0.05 wider than it on both sides, so the windows show just
    // outside the walls instead of flickering in the same plane.
    AddBox(loco.mesh, fl, {-8, -4.05f, 9}, {-4, 4.05f, 12}, 0, Cell(kGlowWarm));  // lit cab windows
    // The foot stands at 10.5 while the boiler's top is at 11.4, so the chimney is sunk into the
    // curve and leaves no gap at its sides.
    Frame chimney = Compose(fl, At({4, 0, 10.5f}));
    AddLathe(loco.mesh, chimney, {{1.2f, 0}, {1.0f, 3}, {1.8f, 4.2f}, {1.8f, 4.6f}, {0.9f, 4.6f}}, 12, 0, Cell(kBlack));
    AddSphere(loco.mesh, fl, {0.5f, 0, 11.2f}, 1.5f, 8, 0, Cell(kGold));  // steam dome
    AddSphere(loco.mesh, fl, {7.2f, 0, 8}, 0.9f, 8, 0, Cell(kGlowYellow)); // lamp
    AddWheels(loco.mesh, fl, {-5.5f, -1, 3.5f}, 2.1f);
    // Attachments take model coordinates, so the point is carried out of the chimney's frame. At
    // the engine's angle of a quarter turn it comes to about (-4, 52, 17.6).
    V3 chimneyTop = chimney.Point({0, 0, 4.6f});
    m.attachments.push_back({chimneyTop, "emit locosteam", "wagon01", {}});
    AddCollision(m);
}

// -------------------------------------------------------------------------- firewood
void BuildFirewood(RoomScene& s) {
    Model& m = NewModel(s, "firewood");
    m.meshes.reserve(5);
    ModelMesh& hull = AddMesh(m, "Hull", "Scene Root", "tex_logs.tga");
    struct Log {
        V3 c;
        float yaw, pitch, r, len;
    };
    const Log logs[] = {{{0, 2, 4.5f}, 0.15f, 0, 3.4f, 36}, {{-2, -5, 5}, -0.2f, 0.05f, 3.0f, 34},
                        {{3, -1, 10}, 0.9f, 0.25f, 2.8f, 30}, {{-4, 0, 10}, -0.8f, -0.22f, 2.6f, 28}};
    for (const Log& l : logs) {
        // RotY lays the lathe's axis from upright to level, plus the log's pitch, and the yaw then
        // turns it in plan. The profile is centred on zero, so c is the log's middle.
        Frame f = Compose(AtRotZ(l.c, l.yaw), RotY(kPi / 2 + l.pitch));
        AddLathe(hull.mesh, f, {{l.r * 0.9f, -l.len / 2}, {l.r, -l.len / 2 + 1}, {l.r, l.len / 2 - 1}, {l.r * 0.9f, l.len / 2}}, 10, 0,
                 Rect(0, 0, 0.5f, 1), false, false);
        // end grain
        Frame e0 = Compose(f, At({0, 0, -l.len / 2}));
        // A very thin disc closes the end, as wide as the narrowed end of the bark. This one grows
        // inwards from the start and the other inwards from the far end, so neither lengthens the
        // log.
        AddCylinder(hull.mesh, e0, l.r * 0.9f, 0, 0.01f, 10, 0, Rect(0.55f, 0.05f, 0.95f, 0.95f), true);
        Frame e1 = Compose(f, At({0, 0, l.len / 2}));
        AddCylinder(hull.mesh, e1, l.r * 0.9f, -0.01f, 0, 10, 0, Rect(0.55f, 0.05f, 0.95f, 0.95f), true);
    }
    // A mesh of its own, since the scrolling and the glow texture are set for a whole mesh and the
    // logs must have neither.
    ModelMesh& core = AddMesh(m, "firewood_core", "Hull", "tex_embers.tga");
    core.scrollV = 0.5f;
    core.illum = "tex_embers_i.tga";
    AddLathe(core.mesh, kId, {{19, 0.2f}, {15, 2.2f}, {8, 3.6f}, {0, 4.0f}}, 20, 0, Tile(12));
    for (int i = 0; i < 14; ++i) {
        float a = i * 2.4f, r = 4 + 9 * Hash(i, 0, 5);
        // Lumps scattered over the mound, stretched by 1.3 along x and squeezed to 0.7 along y, to
        // follow the length of the logs.
        AddSphere(core.mesh, kId, {r * std::cos(a) * 1.3f, r * std::sin(a) * 0.7f, 2.8f}, 1.4f + Hash(i, 1, 5), 6, 0, Tile(6));
    }
    ModelMesh& grate = AddMesh(m, "grate", "Hull", "tex_toys.tga");
    for (float x : {-14.0f, 14.0f}) {
        AddBox(grate.mesh, kId, {x - 0.8f, -9, 0}, {x + 0.8f, 9, 1.6f}, 0, Cell(kBlack));
        AddLathe(grate.mesh, At({x, 9, 0}), {{0.9f, 0}, {0.8f, 10}, {1.6f, 11}, {0, 12.5f}}, 8, 0, Cell(kBrass));
    }
    // The bars rest on the two side runners, whose tops are at 1.6, and span the distance between
    // their centres.
    for (float y : {-8.0f, -3.0f, 2.0f, 7.0f}) AddBox(grate.mesh, kId, {-14, y - 0.5f, 1.6f}, {14, y + 0.5f, 2.4f}, 0, Cell(kBlack));
    AddCollision(m);
}

// ------------------------------------------------------------------------ stockings
void AddStocking(Mesh& m) {
    // Scaling one axis of the frame flattens whatever is built in it: a sphere of radius 4 comes
    // out 2.2 deep to either side.
    Frame flat;
    flat.ay = {0, 0.55f, 0};  // flattened front to back
    AddCylinder(m, flat, 4, -24, -5, 12, 0, Rect(0.02f, 0.02f, 0.48f, 0.7f), false);
    // The cuff starts at -6 and the leg ends at -5, so they overlap by 1 and show no seam.
    AddCylinder(m, flat, 4.7f, -6, 1, 12, 0, Rect(0.52f, 0.75f, 0.98f, 0.98f), true);
    // Composed on flat, so the foot keeps the flattening, with its axis turned to run along +x
    // from the ankle. The two spheres that follow round off the toe at its far end and the heel at
    // its start.
    Frame foot = Compose(Compose(flat, At({0, 0, -24})), RotY(kPi / 2));
    AddCylinder(m, foot, 4, 0, 7, 12, 0, Rect(0.02f, 0.02f, 0.48f, 0.4f), false);
    AddSphere(m, flat, {7, 0, -24}, 4, 12, 0, Rect(0.52f, 0.02f, 0.98f, 0.3f));
    AddSphere(m, flat, {0, 0, -24}, 4, 12, 0, Rect(0.52f, 0.02f, 0.98f, 0.3f));
    AddTube(m, Frame{}, {{-1, 0, 1}, {-0.5f, 0, 4}, {0.5f, 0, 4}, {1, 0, 1}}, 0.3f, 4, 0, Rect(0.52f, 0.8f, 0.6f, 0.9f));
}

// Two models from the same stocking shape, in different textures. The second adds a teddy's head
// as a separate mesh, because fur needs a texture of its own.
void BuildStockings(RoomScene& s) {
    {
        Model& m = NewModel(s, "sox");
        ModelMesh& hull = AddMesh(m, "Hull", "Scene Root", "tex_knit.tga");
        AddStocking(hull.mesh);
        AddCollision(m);
    }
    {
        Model& m = NewModel(s, "sox_wteddy");
        m.meshes.reserve(4);
        ModelMesh& hull = AddMesh(m, "Hull", "Scene Root", "tex_knit_green.tga");
        AddStocking(hull.mesh);
        ModelMesh& head = AddMesh(m, "teddyhead", "Hull", "tex_fur.tga");
        UvSpec fur = Rect(0.05f, 0.3f, 0.6f, 0.95f);
        // The ball reaches down to 0.3, below the cuff's top at 1, so the head seems to sit inside
        // the stocking.
        AddSphere(head.mesh, Frame{}, {0, 0, 3.5f}, 3.2f, 12, 0, fur);
        for (float x : {-2.4f, 2.4f}) AddSphere(head.mesh, Frame{}, {x, 0, 6}, 1.1f, 8, 0, fur);
        AddSphere(head.mesh, Frame{}, {0, 2.6f, 3}, 1.3f, 8, 0, Rect(0.7f, 0.7f, 0.95f, 0.95f));
        for (float x : {-1.1f, 1.1f}) AddSphere(head.mesh, Frame{}, {x, 2.7f, 4.6f}, 0.45f, 6, 0, Rect(0.7f, 0.05f, 0.95f, 0.3f));
        AddCollision(m);
    }
}

// ---------------------------------------------------------------------------- teddy
void BuildTeddy(RoomScene& s, const std::string& name, const std::string& texture) {
    Model& m = NewModel(s, name);
    ModelMesh& hull = AddMesh(m, "Hull", "Scene Root", texture);
    // The three regions of the fur sheet: the coat, the lighter patches and the dark parts. A
    // texture passed in must have this layout.
    UvSpec fur = Rect(0.05f, 0.3f, 0.6f, 0.95f), light = Rect(0.7f, 0.7f, 0.95f, 0.95f), dark = Rect(0.7f, 0.05f, 0.95f, 0.3f);
    Frame body;
    body.ax = {1.0f, 0, 0}, body.ay = {0, 0.85f, 0};
    AddSphere(hull.mesh, body, {0, 0, 8}, 7, 16, 0, fur);
    AddSphere(hull.mesh, Frame{}, {0, 3.2f, 7.5f}, 4.2f, 12, 0, light);  // tummy
    AddSphere(hull.mesh, Frame{}, {0, 0, 19}, 5.2f, 16, 0, fur);
    for (float x : {-4.0f, 4.0f}) {
        AddSphere(hull.mesh, Frame{}, {x, -0.5f, 23.2f}, 1.9f, 10, 0, fur);
        AddSphere(hull.mesh, Frame{}, {x, 0.5f, 23.3f}, 1.1f, 8, 0, light);
    }
    AddSphere(hull.mesh, Frame{}, {0, 4.4f, 18}, 2.3f, 12, 0, light);  // muzzle
    AddSphere(hull.mesh, Frame{}, {0, 6.4f, 18.6f}, 0.8f, 8, 0, dark);  // nose
    for (float x : {-1.9f, 1.9f}) AddSphere(hull.mesh, Frame{}, {x, 4.4f, 20.6f}, 0.65f, 8, 0, dark);
    // Here x is a sign: -1 and 1 mirror the limbs, and each offset is multiplied by it.
    for (float x : {-1.0f, 1.0f}) {
        // arms reach forward and down, legs stick out in front
        Frame arm = Compose(At({x * 6.2f, 0.5f, 12}), RotX(-0.9f));
        AddLathe(hull.mesh, arm, {{0, -1.8f}, {2.0f, -1}, {2.2f, 6}, {0, 8}}, 10, 0, fur);
        // Lays the leg along +y, raised by 0.1 rad. Its tip, 9 along the axis, ends near y = 9.95,
        // where the light sole is set.
        Frame leg = Compose(At({x * 3.6f, 1, 3.5f}), RotX(-kPi / 2 + 0.1f));
        AddLathe(hull.mesh, leg, {{0, -2}, {2.8f, -1}, {2.8f, 7}, {0, 9}}, 10, 0, fur);
        AddSphere(hull.mesh, Frame{}, {x * 3.6f, 10.2f, 3.6f}, 1.9f, 8, 0, light);
    }
    // a red bow at the neck
    AddSphere(hull.mesh, Frame{}, {0, 3.6f, 14.5f}, 1.5f, 8, 0, dark);
    AddCollision(m);
}

// -------------------------------------------------------------------------- presents
void AddPresent(Model& m, V3 c, V3 size, float yaw, int paper, int ribbon) {
    Frame f = AtRotZ(c, yaw);
    const UvSpec papers[] = {Rect(0, 0, 0.5f, 0.5f), Rect(0.5f, 0, 1, 0.5f), Rect(0, 0.5f, 0.5f, 1), Rect(0.5f, 0.5f, 1, 1)};
    // Relies on mesh 0 being the paper and mesh 1 the ribbons, so the caller must add them in that
    // order first. c is the middle of the parcel's base, and paper must be 0 to 3.
    AddBox(m.meshes[0].mesh, f, {-size.x / 2, -size.y / 2, 0}, {size.x / 2, size.y / 2, size.z}, 0, papers[paper], 16);
    Mesh& r = m.meshes[1].mesh;
    float w = 0.9f;
    // The band stands 0.1 proud of the paper at the sides and the top. At the same size the two
    // surfaces would coincide and flicker.
    AddBox(r, f, {-size.x / 2 - 0.1f, -w, -0.01f}, {size.x / 2 + 0.1f, w, size.z + 0.1f}, 0, Cell(ribbon), 16);
    AddBox(r, f, {-w, -size.y / 2 - 0.1f, -0.01f}, {w, size.y / 2 + 0.1f, size.z + 0.1f}, 0, Cell(ribbon), 16);
    for (float a : {0.6f, 2.2f, 3.8f, 5.2f}) {
        Frame loop = Compose(f, Compose(AtRotZ({0, 0, size.z + 1.2f}, a), RotY(0.6f)));
        Frame sq = loop;
        // Squashes the sphere to 0.4 across its width, which makes a flat loop of ribbon. The four
        // loops lean out from the middle of the lid.
        sq.ay = sq.ay * 0.4f;
        AddSphere(r, sq, {1.6f, 0, 0}, 1.7f, 8, 0, Cell(ribbon));
    }
}

// Two piles, each a model with one paper mesh and one ribbon mesh shared by its three parcels.
void BuildPresents(RoomScene& s) {
    {
        Model& m = NewModel(s, "presents");
        m.meshes.reserve(4);
        AddMesh(m, "Hull", "Scene Root", "tex_wrap.tga");
        AddMesh(m, "ribbons", "Hull", "tex_toys.tga");
        AddPresent(m, {0, 0, 0}, {18, 14, 12}, 0.3f, 0, kGold);
        AddPresent(m, {-14, 8, 0}, {10, 10, 16}, -0.4f, 1, kRed);
        // Stands on the first parcel: its base at 12 equals that parcel's height, so a change to
        // one needs a change to the other.
        AddPresent(m, {2, 1, 12}, {9, 8, 6}, 0.9f, 2, kSilver);
        AddCollision(m);
    }
    {
        Model& m = NewModel(s, "presents02");
        m.meshes.reserve(4);
        AddMesh(m, "Hull", "Scene Root", "tex_wrap.tga");
        AddMesh(m, "ribbons", "Hull", "tex_toys.tga");
        AddPresent(m, {0, 0, 0}, {22, 16, 9}, -0.2f, 3, kRed);
        AddPresent(m, {16, -6, 0}, {8, 8, 8}, 0.5f, 2, kGold);
        // The base at 9 is the height of the first parcel, on which this one rests.
        AddPresent(m, {-2, 2, 9}, {12, 10, 10}, 0.2f, 0, kGreen);
        AddCollision(m);
    }
}

// ------------------------------------------------------------------- lamp, curtains
void BuildFloorLamp(RoomScene& s) {
    Model& m = NewModel(s, "floorlamp");
    m.meshes.reserve(4);
    ModelMesh& hull = AddMesh(m, "Hull", "Scene Root", "tex_toys.tga");
    AddLathe(hull.mesh, kId, {{13, 0}, {13, 1.5f}, {5, 3.5f}, {1.2f, 6}, {1.0f, 100}, {1.6f, 104}, {0.8f, 108}}, 18, 0, Cell(kBrass), true,
             false);
    ModelMesh& shade = AddMesh(m, "shade", "Hull", "tex_toys.tga");
    shade.illum = "tex_toys_i.tga";
    AddLathe(shade.mesh, kId, {{17, 100}, {10, 124}}, 28, 0, Cell(kGlowShade), false, false, false);
    // the inside of the shade, facing in
    AddLathe(shade.mesh, kId, {{9.9f, 124}, {16.9f, 100}}, 28, 0, Cell(kGlowShade), false, false, false);
    AddSphere(shade.mesh, kId, {0, 0, 110}, 2.6f, 10, 0, Cell(kGlowWarm));
    AddCollision(m);
}

// Builds each panel as a grid of 28 by 10 quads from one function of the grid indices; positions
// and normals both come from it, so a change of shape there carries through.
void BuildCurtains(RoomScene& s) {
    Model& m = NewModel(s, "curtains");
    ModelMesh& hull = AddMesh(m, "Hull", "Scene Root", "tex_curtain.tga");
    // two gathered panels hanging from the rod, model −y towards the room, x along the wall;
    // the mesh is centred on the model's origin, where the program centres its query box
    for (int side = -1; side <= 1; side += 2) {
        const int nu = 28, nv = 10;
        float top = 128, bottom = 2;
        // Gives the position of a grid point, with i running outwards from the inner edge and j
        // upwards from the hem. It is called for neighbouring points too, so it must stay free of
        // side effects.
        auto point = [&](int i, int j) {
            float u = float(i) / nu, v = float(j) / nv;
            float z = bottom + (top - bottom) * v;
            // gathered: wide at the rod, pulled in lower down
            float width = 26 - 8 * std::sin(kPi * (1 - v)) * 0.9f;
            float inner = 31 + 3 - width * 0.15f;
            float x = side * (inner + u * width);
            x = side > 0 ? x - 4 : x + 4;
            // u * nu is the column number, so a fold repeats after five columns. The grid must
            // stay fine enough across to show the wave.
            float fold = 1.9f * std::sin(u * nu * kPi / 2.5f);
            return V3{x, -10 + fold, z} - kCurtainHang;
        };
        // The index is read before the push, so it names the chart added next; the two panels get
        // a chart each.
        int chart = int(hull.mesh.charts.size());
        hull.mesh.charts.push_back({30, 126});
        for (int j = 0; j < nv; ++j) {
            for (int i = 0; i < nu; ++i) {
                V3 p[4] = {point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1)};
                Corner c[4];
                for (int k = 0; k < 4; ++k) {
                    // Turns the corner number into grid indices in the order of p: k = 1 and 2 lie
                    // one column on, k = 2 and 3 one row up.
                    int ii = i + (k == 1 || k == 2), jj = j + (k >= 2);
                    c[k].p = p[k];
                    c[k].u = float(ii) / nu * 2;
                    c[k].v = float(jj) / nv * 4;
                    // The difference across both neighbours gives the slope, one-sided at the
                    // borders where the index is held in range. Quads that share a point get the
                    // same normal there, so the folds shade smoothly.
                    V3 du = point(std::min(ii + 1, nu), jj) - point(std::max(ii - 1, 0), jj);
                    V3 dv = point(ii, std::min(jj + 1, nv)) - point(ii, std::max(jj - 1, 0));
                    c[k].n = Normalize(Cross(du, dv));
                    // The left panel is mirrored, so its columns run towards -x and the cross
                    // product points at the wall. Negating it turns the normal to the room, -y.
                    if (side < 0) c[k].n = -c[k].n;
                }
                bool flip = side < 0;
                int order[6] = {0, 1, 2, 0, 2, 3};
                // Mirroring also reverses the winding, so the order becomes 0, 2, 1 and 0, 3, 2,
                // in agreement with the negated normal.
                if (flip) std::swap(order[1], order[2]), std::swap(order[4], order[5]);
                for (int k : order) hull.mesh.corners.push_back(c[k]);
                // The quad is two triangles, so two entries go into each list.
                hull.mesh.material.push_back(0), hull.mesh.material.push_back(0);
                hull.mesh.chart.push_back(chart), hull.mesh.chart.push_back(chart);
            }
        }
    }
    AddCollision(m);
}

}  // namespace

// Fills the room's models in a fixed order. The builders share no state beyond the scene they
// append to.
void BuildModels(RoomScene& s) {
    // Fifteen models are added, so the vector does not grow while a builder holds the reference
    // NewModel gave it.
    s.models.reserve(32);
    BuildFir(s);
    BuildGarland(s);
    BuildClock(s);
    BuildCandle(s, "candle", false);
    BuildCandle(s, "tallcandle", true);
    BuildRailroad(s);
    BuildFirewood(s);
    BuildStockings(s);
    BuildTeddy(s, "teddy", "tex_fur.tga");
    BuildTeddy(s, "teddy_white", "tex_fur_white.tga");
    BuildPresents(s);
    BuildFloorLamp(s);
    BuildCurtains(s);
}

}  // namespace content::room
