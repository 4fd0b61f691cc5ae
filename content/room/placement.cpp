// Where the models, emitters and the fire stand, the camera flights and the light.
#include <algorithm>
#include <map>
#include <string>
#include <stdexcept>

#include "content/room/room.h"

namespace content::room {

namespace {

constexpr float kPi = 3.14159265f;

// The program turns a model by the conjugate of its stored rotation: store the conjugate of
// the turn we mean.
Quat ModelTurn(float radiansAboutZ) { return Conj(AxisAngle({0, 0, 1}, radiansAboutZ)); }

void AddModel(RoomScene& s, const std::string& model, V3 p, float yaw = 0, int delay = 0) {
    Instance in;
    in.name = "instance " + model;
    in.kind = 3;
    in.startDelay = delay;
    in.keys = 300;
    in.position = p;
    in.rotation = ModelTurn(yaw);
    s.instances.push_back(in);
}

void AddEmitter(RoomScene& s, const std::string& def, V3 p, Quat q = {}) {
    Instance in;
    in.name = "emit " + def;
    in.kind = 2;
    in.keys = 1;
    in.position = p;
    in.rotation = q;
    s.instances.push_back(in);
}

// A model placed more than once gets a number after its name in each placement: "instance
// candle 1", "instance candle 2". The reader cuts the short name before its last blank to
// find the model, and the light's include list can name each placement once.
void NumberRepeatedPlacements(RoomScene& s) {
    std::map<std::string, int> placements, seen;
    for (const Instance& in : s.instances)
        if (in.kind == 3) ++placements[in.name];
    for (Instance& in : s.instances) {
        if (in.kind != 3 || placements[in.name] < 2) continue;
        const int number = ++seen[in.name];
        in.name += " " + std::to_string(number);
    }
}

}  // namespace

std::string ModelNameOf(const Instance& in) {
    std::string shortName = in.name.substr(in.name.find(' ') + 1);
    size_t last = shortName.rfind(' ');
    return last == std::string::npos ? shortName : shortName.substr(0, last);
}

const Model* FindModel(const RoomScene& s, const std::string& name) {
    for (const Model& m : s.models)
        if (m.name == name) return &m;
    return nullptr;
}

Frame InstanceFrame(const Instance& in) {
    Quat q = Conj(in.rotation);
    Frame f;
    f.o = in.position;
    f.ax = Rotate(q, {1, 0, 0});
    f.ay = Rotate(q, {0, 1, 0});
    f.az = Rotate(q, {0, 0, 1});
    return f;
}

void PlaceInstances(RoomScene& s) {
    const V3 tree = kFirPlace;
    AddModel(s, "fir", tree, kFirYaw, 3);
    AddModel(s, "railroad", tree, 0, 0);  // the train's steam ignores the turn: keep it upright
    AddModel(s, "illumination", {-40, -113, 71.5f}, 0, 1);
    AddModel(s, "Clock", {-64, -122, 73}, 0, 0);
    AddModel(s, "sox", {-92, -112, 65}, 0.15f, 2);
    AddModel(s, "sox_wteddy", {4, -112, 65}, -0.1f, 5);
    AddModel(s, "sox", {20, -112, 65}, 0.05f, 7);
    AddModel(s, "firewood", {-40, -136, 0.6f}, 0, 0);
    for (V3 p : {V3{-96, -121, 73}, V3{15, -121, 73}, V3{-30, -16, 28}, V3{195, 12, 40}, V3{195, 97, 40}})
        AddModel(s, "candle", p, 0, int(p.x) & 7);
    AddModel(s, "tallcandle", {-187, 2, 65}, 0, 4);
    AddModel(s, "tallcandle", {-187, 48, 65}, 0, 6);
    AddModel(s, "teddy_white", {-188, 25, 65}, kPi / 2 + 0.2f, 2);     // on the chest, facing the room
    AddModel(s, "teddy", {56, -74, 0}, 0.9f, 1);                       // beside the tree, towards the room
    AddModel(s, "presents", {80, -22, 0}, 0.3f, 3);
    AddModel(s, "presents02", {160, -18, 0}, -0.6f, 2);
    AddModel(s, "floorlamp", {-150, 30, 0}, 0, 0);
    // The curtain model is centred on its origin: place that centre where the panels hang.
    auto hang = [](V3 rod, float yaw) { return rod + Rotate(AxisAngle({0, 0, 1}, yaw), kCurtainHang); };
    AddModel(s, "curtains", hang({200, 10, 0}, -kPi / 2), -kPi / 2, 1);
    AddModel(s, "curtains", hang({200, 95, 0}, -kPi / 2), -kPi / 2, 4);
    AddModel(s, "curtains", hang({90, 150, 0}, 0), 0, 2);

    NumberRepeatedPlacements(s);

    Instance fire;
    fire.name = "animmodel fireplace_fire";
    fire.kind = 4;
    fire.keys = 300;
    fire.position = {-40, -136, 4};
    s.instances.push_back(fire);
    s.firePosition = fire.position;

    AddEmitter(s, "Fire", {-40, -135, 4});
    // snow outside each window; the south ones turned so the fall box lies along that wall
    Quat south = AxisAngle({0, 0, 1}, kPi / 2);
    AddEmitter(s, "snowfall", {250, 10, 150});
    AddEmitter(s, "snowfall", {250, 95, 150});
    AddEmitter(s, "snowfall", {300, 55, 160});
    AddEmitter(s, "snowfall", {90, 200, 150}, south);
    AddEmitter(s, "snowfall", {40, 240, 160}, south);
    AddEmitter(s, "snowfall", {140, 240, 160}, south);

    // One light lights the models; it names each placement once.
    Light light;
    light.position = {-20, -70, 110};
    light.colour = {1.0f, 0.9f, 0.78f};
    for (const Instance& in : s.instances)
        if (in.kind == 3) light.includes.push_back(in.name);
    s.lights.push_back(light);

    // What the camera keeps clear of: the models as placed.
    for (const Instance& in : s.instances) {
        if (in.kind != 3) continue;
        const Model* m = FindModel(s, ModelNameOf(in));
        if (!m) throw std::runtime_error("no model " + in.name);
        Frame f = InstanceFrame(in);
        Bounds b;
        if (in.name == "instance fir" || in.name == "instance railroad") {
            // round: a box inside the cone and the track serves the camera better
            b = {in.position + V3{-44, -44, 0}, in.position + V3{44, 44, 126}};
        } else {
            for (const ModelMesh& mm : m->meshes)
                for (const Corner& c : mm.mesh.corners) b.Add(f.Point(c.p));
        }
        s.furniture.push_back(b);
    }
}

// --------------------------------------------------------------------------- fire
void BuildFire(RoomScene& s) {
    AnimatedModel& a = s.fire;
    a.texture = "add_flame.tga";
    a.scrollU = 0;
    a.scrollV = 0.5f;
    // Bones: Bone01 and Bone02 either side of the centre, both children of the root Bone03.
    auto translation = [](V3 t) {
        return std::array<float, 12>{1, 0, 0, 0, 1, 0, 0, 0, 1, t.x, t.y, t.z};
    };
    const V3 offsets[3] = {{-7, 1, 0}, {7, -1, 0}, {0, 0, 0}};
    a.bones = {{"Bone01", "Bone03", translation(offsets[0])},
               {"Bone02", "Bone03", translation(offsets[1])},
               {"Bone03", "Scene Root", translation(offsets[2])}};
    // A fan of tapered sheets round each bone.
    struct Fan {
        int bone;
        float height, width;
        int sheets;
    };
    for (const Fan& fan : {Fan{2, 34, 26, 5}, Fan{0, 26, 20, 4}, Fan{1, 28, 20, 4}}) {
        V3 c = offsets[fan.bone];
        for (int k = 0; k < fan.sheets; ++k) {
            float ang = kPi * k / fan.sheets + 0.3f * fan.bone;
            V3 d{std::cos(ang), std::sin(ang), 0};
            // a flame's outline: full at the base, a little fuller above it, then drawn
            // up into a tongue
            const float rows[][2] = {{0.0f, 0.5f}, {0.3f, 0.56f}, {0.62f, 0.34f}, {1.0f, 0.04f}};
            const int nRows = 4;
            int base = int(a.positions.size()), ubase = int(a.uvs.size());
            float u0 = 0.5f * float(k % 2), u1 = u0 + 0.5f;  // two flame shapes side by side
            float vOffset = 0.23f * float(k);
            for (const auto& r : rows) {
                for (float side : {-1.0f, 1.0f}) {
                    a.positions.push_back(c + d * (side * r[1] * fan.width) + V3{0, 0, r[0] * fan.height});
                    a.weights.push_back({1, 0, 0});
                    a.boneIndex.push_back({float(fan.bone), 0, 0});
                    float half = 0.5f * (u1 - u0) * r[1] / 0.56f;
                    a.uvs.push_back({0.5f * (u0 + u1) + side * half, vOffset + r[0]});
                }
            }
            V3 n = Normalize(Cross(d, V3{0, 0, 1}));
            for (int row = 0; row + 1 < nRows; ++row) {
                int b0 = base + 2 * row, t0 = ubase + 2 * row;
                a.faces.push_back({b0, b0 + 1, b0 + 3});
                a.uvFaces.push_back({t0, t0 + 1, t0 + 3});
                a.faces.push_back({b0, b0 + 3, b0 + 2});
                a.uvFaces.push_back({t0, t0 + 3, t0 + 2});
                for (int i = 0; i < 6; ++i) a.cornerNormals.push_back(n);
            }
        }
    }
    // The clip: the root sways a little, the children turn once about their upright axis
    // and lean as they go; 100 frames that loop without a seam.
    a.frames = 100;
    a.tracks.assign(3, {});
    for (int b = 0; b < 3; ++b) {
        for (int f = 0; f < a.frames; ++f) {
            float ph = 2 * kPi * f / a.frames;
            Quat q;
            if (b == 2) {
                q = AxisAngle({0, 1, 0}, 0.04f * std::sin(2 * ph));
            } else {
                float dir = b == 0 ? 1.0f : -1.0f;
                q = QMul(AxisAngle({0, 0, 1}, dir * ph), AxisAngle({1, 0, 0}, 0.10f * std::sin(3 * ph + b)));
            }
            V3 x = Rotate(q, {1, 0, 0}), y = Rotate(q, {0, 1, 0}), z = Rotate(q, {0, 0, 1});
            V3 t = offsets[b];
            a.tracks[b].push_back({x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z, t.x, t.y, t.z});
        }
    }
}

// ---------------------------------------------------------------------- particles
void BuildParticles(RoomScene& s) {
    auto def = [&](const std::string& name, ParticleEmitter e) { s.particles.push_back({name, {e}}); };
    {
        ParticleEmitter e;
        e.kind = 1;
        e.sprite = "fire2.tga";
        e.particleCount = 4;
        e.motionBase = {28, 0, 20};
        e.motionRange = {0, 0, 1};
        e.spawnBox = {2600, 1200, 0};
        e.sizeBase = {5, 0.01f, 0};
        e.sizeRange = {400, 120, 0};
        e.shrinkRate = {0.02f, -0.07f, 0};
        e.alphaRate = 1.55f;
        e.hasTail = 1;
        e.exactDirection = 1;
        def("Fire", e);
    }
    // The bulbs' glows: a soft halo in front of each bulb, one billboard that lives one tick
    // of the particle system (alpha 1 less its rate times the tick of at least 1.5 is below
    // 0). The bulbs hang on nodes of fewer than 20 emitters, which spawn every one of them on
    // every update, so each bulb drawn has exactly one halo.
    const char* glowNames[] = {"grefirglow", "redfirglow", "yelfirglow"};
    const char* glowSprites[] = {"fir_grelight.tga", "fir_redlight.tga", "fir_yellight.tga"};
    for (int i = 0; i < 3; ++i) {
        ParticleEmitter e;
        e.kind = 0;
        e.sprite = glowSprites[i];
        e.particleCount = 1;
        e.sizeBase = {kBulbHaloHalfSize, 0, 0};
        e.alphaStart = e.alphaPeak = 100;
        e.alphaRate = 100;
        e.cameraPull = 1.5f;  // in front of its bulb and of the needles it sits on
        def(glowNames[i], e);
    }
    {
        ParticleEmitter e;
        e.sprite = "tex_snowflake.tga";
        e.particleCount = 3;
        e.motionBase = {-10, -10, -30};
        e.motionRange = {20, 20, 10};
        e.spawnBox = {8000, 14000, 3000};
        e.sizeBase = {0.7f, 0, 0};
        e.sizeRange = {70, 0, 0};
        e.alphaRate = 0.22f;
        e.frameCount = 4;
        e.frameRate = 1;
        e.spin = 1;
        e.spinSpeed = 10;
        def("snowfall", e);
    }
    {
        ParticleEmitter e;
        e.sprite = "tex_prt_steam.tga";
        e.particleCount = 2;
        e.motionBase = {-5, -5, 9};
        e.motionRange = {10, 10, 8};
        e.spawnBox = {100, 100, 50};
        e.sizeBase = {0.8f, 0, 0};
        e.sizeRange = {60, 0, 0};
        e.shrinkRate = {-0.035f, 0, 0};
        e.alphaStart = e.alphaPeak = 60;
        e.alphaRate = 1.8f;
        e.spin = 1;
        e.spinSpeed = 3;
        def("locosteam", e);
    }
    {
        ParticleEmitter e;
        e.sprite = "tex_candleglow.tga";
        e.particleCount = 1;
        e.motionBase = {0, 0, 1.5f};
        e.spawnBox = {15, 15, 0};
        e.sizeBase = {1.8f, 0, 0};
        e.sizeRange = {50, 0, 0};
        e.shrinkRate = {0.02f, 0, 0};
        e.alphaStart = e.alphaPeak = 40;
        e.alphaRate = 8;
        def("candle", e);
    }
}

// ------------------------------------------------------------------------ cameras
namespace {

V3 CatmullRom(const std::vector<V3>& p, float t) {
    // t in 0…1 over the whole curve; end points repeated.
    int n = int(p.size());
    float x = t * float(n - 1);
    int i = std::min(int(x), n - 2);
    float u = x - float(i);
    V3 p0 = p[std::max(i - 1, 0)], p1 = p[i], p2 = p[i + 1], p3 = p[std::min(i + 2, n - 1)];
    float u2 = u * u, u3 = u2 * u;
    return (p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 + (p1 * 3.0f - p0 - p2 * 3.0f + p3) * u3) * 0.5f;
}

// Eased 0…1 so that a flight starts and ends gently.
float Ease(float t) { return t * t * (3 - 2 * t) * 0.7f + t * 0.3f; }

std::vector<CameraKey> Flight(const std::vector<V3>& eye, const std::vector<V3>& target, float fov) {
    std::vector<CameraKey> keys;
    for (int k = 0; k < 300; ++k) {
        float t = Ease(float(k) / 299);
        V3 p = CatmullRom(eye, t), c = CatmullRom(target, t);
        V3 fwd = Normalize(c - p);
        V3 right = Normalize(Cross(fwd, {0, 0, 1}));
        V3 up = Cross(right, fwd);
        // The camera looks along −z of its rotation with +y up: columns right, up, −forward.
        Quat q = FromAxes(right, up, -fwd);
        keys.push_back({p, Conj(q), fov});  // stored conjugated, as the camera undoes
    }
    return keys;
}

}  // namespace

void BuildCameras(RoomScene& s) {
    const float wide = 1.3089969f, narrow = 1.1344640f;
    // 0: round the tree and the train
    {
        std::vector<V3> eye, target;
        for (int i = 0; i <= 4; ++i) {
            float a = (108 + 15 * i) * kPi / 180;
            eye.push_back(V3{120, -80, 0} + V3{std::cos(a) * 122, std::sin(a) * 122, 30 + 10.0f * i});
            target.push_back({120, -80, 26 + 9.0f * i});
        }
        s.cameras.push_back(Flight(eye, target, wide));
    }
    // 1: the fireplace, drifting in from the couch
    s.cameras.push_back(Flight({{-80, 26, 60}, {-62, 0, 54}, {-34, -36, 46}, {-14, -56, 42}},
                               {{-42, -135, 40}, {-41, -135, 34}, {-40, -135, 28}, {-38, -135, 28}}, wide));
    // 2: the clock on the mantel, sliding past at shelf height
    s.cameras.push_back(Flight({{-100, -76, 94}, {-80, -80, 90}, {-54, -82, 88}, {-30, -78, 90}},
                               {{-66, -122, 86}, {-64, -122, 85}, {-60, -122, 85}, {-54, -122, 88}}, narrow));
    // 3: out of the window into the snow
    s.cameras.push_back(Flight({{104, 40, 66}, {124, 30, 69}, {144, 22, 72}, {158, 18, 74}},
                               {{205, 12, 76}, {212, 10, 74}, {222, 8, 72}, {236, 8, 70}}, narrow));
    // 4: the whole room from the window corner
    s.cameras.push_back(Flight({{172, 128, 118}, {120, 130, 116}, {60, 128, 114}, {10, 126, 112}},
                               {{40, -100, 38}, {20, -105, 38}, {0, -105, 38}, {-20, -100, 40}}, wide));

    // Every key stays inside the room and clear of furniture and models.
    const float margin = 4;
    for (size_t c = 0; c < s.cameras.size(); ++c) {
        for (const CameraKey& k : s.cameras[c]) {
            V3 p = k.position;
            bool inside = p.x > s.roomBounds.lo.x + margin && p.y > s.roomBounds.lo.y + margin && p.z > s.roomBounds.lo.z + margin &&
                          p.x < s.roomBounds.hi.x - margin && p.y < s.roomBounds.hi.y - margin && p.z < 129 - margin;
            if (!inside) throw std::runtime_error("camera " + std::to_string(c) + " leaves the room");
            for (const Bounds& b : s.furniture) {
                bool hit = p.x > b.lo.x - margin && p.y > b.lo.y - margin && p.z > b.lo.z - margin && p.x < b.hi.x + margin &&
                           p.y < b.hi.y + margin && p.z < b.hi.z + margin;
                if (hit)
                    throw std::runtime_error("camera " + std::to_string(c) + " runs into furniture at " + std::to_string(p.x) + " " +
                                             std::to_string(p.y) + " " + std::to_string(p.z) + " box " + std::to_string(b.lo.x) + " " +
                                             std::to_string(b.lo.y) + " " + std::to_string(b.lo.z) + " / " + std::to_string(b.hi.x) +
                                             " " + std::to_string(b.hi.y) + " " + std::to_string(b.hi.z));
            }
        }
    }
}

// ----------------------------------------------------------------------- lighting
void SetUpLighting(RoomScene& s) {
    // Candles light the lightmaps; what every emitter a model carries looks like in the
    // renders comes from its particle definition (preview_render.cpp).
    for (const Instance& in : s.instances) {
        if (in.kind != 3) continue;
        const Model* m = FindModel(s, ModelNameOf(in));
        Frame f = InstanceFrame(in);
        for (const Attachment& a : m->attachments) {
            std::string def = a.name.substr(a.name.find(' ') + 1);
            if (def == "candle") s.bakeLights.push_back({f.Point(a.offset), Hex(0xffa048) * 0.10f, 1.0f});
        }
    }
    s.glows.push_back({s.firePosition + V3{0, 0, 12}, Hex(0xff8830), 24});
    s.glows.push_back({{-150, 30, 112}, Hex(0xffc070), 20});
    // The fire, strongest by far, as two soft sources in the opening.
    s.bakeLights.push_back({s.firePosition + V3{0, 6, 8}, Rgb3{2.2f, 1.05f, 0.38f}, 12});
    s.bakeLights.push_back({s.firePosition + V3{0, 8, 20}, Rgb3{1.0f, 0.45f, 0.15f}, 10});
    // The tree's lights, gathered into a few coloured sources round its surface.
    const Rgb3 treeColours[] = {Hex(0x90e0a0), Hex(0xffa090), Hex(0xffd880)};
    for (int i = 0; i < 9; ++i) {
        float z = 28 + 26 * float(i / 3), a = 2 * kPi * float(i % 3) / 3 + 0.5f * float(i / 3);
        float r = 2.0f + 36.0f * std::pow((113.0f - z) / 99.0f, 0.95f) + 4;
        s.bakeLights.push_back({V3{120 + r * std::cos(a), -80 + r * std::sin(a), z}, treeColours[i % 3] * 0.16f, 6});
    }
    for (float x : {-80.0f, -40.0f, 0.0f}) s.bakeLights.push_back({{x, -110, 66}, Hex(0xffc060) * 0.05f, 4});
    for (float x : {-130.0f, 50.0f}) s.bakeLights.push_back({{x, -140, 104}, Hex(0xffb870) * 0.32f, 5});
    s.bakeLights.push_back({{-150, 30, 112}, Hex(0xffb060) * 0.75f, 8});
    // Moonlight through the east windows, matching the moon painted in the panorama.
    s.moonDir = Normalize({0.88f, -0.22f, 0.42f});
    s.moonColour = {0.30f, 0.38f, 0.62f};
    s.ambient = {0.10f, 0.08f, 0.07f};
}

}  // namespace content::room
