// The Christmas room as data: geometry, models, the fire, particles, cameras, the light
// baked into lightmaps by our own ray tracer, and preview renders of the result.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/image.h"
#include "content/paint.h"
#include "effects/particle_layout.h"
#include "os/byte_writer.h"

namespace content {

namespace room {

// ------------------------------------------------------------------------------ maths
struct V3 {
    float x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator-(V3 a) { return {-a.x, -a.y, -a.z}; }
inline V3 operator*(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline V3 operator*(float k, V3 a) { return {a.x * k, a.y * k, a.z * k}; }
inline V3 Mul(V3 a, V3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(V3 a) { return std::sqrt(Dot(a, a)); }
inline V3 Normalize(V3 a) {
    float l = Length(a);
    return l > 1e-12f ? a * (1.0f / l) : V3{0, 0, 1};
}
inline V3 Lerp(V3 a, V3 b, float t) { return a + (b - a) * t; }

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
};
inline Quat Conj(Quat q) { return {-q.x, -q.y, -q.z, q.w}; }
Quat QMul(Quat a, Quat b);
V3 Rotate(Quat q, V3 v);            // q·v·conj(q)
Quat AxisAngle(V3 axis, float radians);
// The rotation whose images of +X, +Y, +Z are the three given orthonormal axes.
Quat FromAxes(V3 ax, V3 ay, V3 az);

// A rigid placement: origin plus three orthonormal axes.
struct Frame {
    V3 o{0, 0, 0}, ax{1, 0, 0}, ay{0, 1, 0}, az{0, 0, 1};
    V3 Point(V3 p) const { return o + ax * p.x + ay * p.y + az * p.z; }
    V3 Dir(V3 d) const { return ax * d.x + ay * d.y + az * d.z; }
};
Frame At(V3 o);
Frame AtRotZ(V3 o, float radians);
Frame Compose(const Frame& outer, const Frame& inner);  // inner placed inside outer
Frame RotX(float radians);
Frame RotY(float radians);

// ------------------------------------------------------------------------------- mesh
// Texture coordinates of a primitive: tiled by world size (tile = units per repeat) or
// stretched over a rectangle of the texture.
struct UvSpec {
    float tile = 0;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};
inline UvSpec Tile(float units) { return UvSpec{units, 0, 0, 1, 1}; }
inline UvSpec Rect(float u0, float v0, float u1, float v1) { return UvSpec{0, u0, v0, u1, v1}; }
// One colour cell of the shared 8 × 8 palette texture "tex_toys.tga" (cell 0 bottom left).
inline UvSpec Cell(int i) {
    float cx = float(i % 8), cy = float(i / 8);
    return Rect((cx + 0.2f) / 8, (cy + 0.2f) / 8, (cx + 0.8f) / 8, (cy + 0.8f) / 8);
}
// The palette's cells; those from kGlowRed on also glow in "tex_toys_i.tga".
enum PaletteCell {
    kRed, kDarkRed, kGreen, kDarkGreen, kBlue, kGold, kSilver, kBlack,
    kWhite, kBrown, kCream, kBrass, kLightWood, kPink, kPurple, kOrange,
    kGlowRed, kGlowGreen, kGlowYellow, kGlowFlame, kGlowShade, kGlowStar, kGlowEmber, kGlowWarm,
    kSteel, kDarkWood, kCandy, kNavy, kTeal, kWaxWhite, kWaxRed, kRopeGreen,
};

// One triangle corner. (s, t) is the corner's place in its lightmap chart, 0..1.
struct Corner {
    V3 p, n;
    float u = 0, v = 0;
    float s = 0, t = 0;
};

// A patch of surface that gets its own rectangle in the lightmap, w × h world units.
struct Chart {
    float w = 1, h = 1;
};

// Triangles with independent corners; triangle i is corners 3i..3i+2.
struct Mesh {
    std::vector<Corner> corners;
    std::vector<int> material;  // per triangle
    std::vector<int> chart;     // per triangle
    std::vector<Chart> charts;
    // Lightmap coordinates per corner, filled by the atlas packer.
    std::vector<std::array<float, 2>> lm;

    size_t TriangleCount() const { return material.size(); }
    void Append(const Mesh& other);
};

// Primitives. Normals point outwards; `mat` is the material index of the triangles.
// A grid quad: origin corner, two edge vectors (normal = du × dv).
void AddQuad(Mesh& m, const Frame& f, V3 p0, V3 du, V3 dv, int mat, UvSpec uv, int nu = 1, int nv = 1);
// An axis-aligned box in frame coordinates; `skip` holds faces left out: bit 0 −x, 1 +x,
// 2 −y, 3 +y, 4 −z, 5 +z.
void AddBox(Mesh& m, const Frame& f, V3 lo, V3 hi, int mat, UvSpec uv, int skip = 0);
// A surface of revolution about the frame's z axis through profile points (radius, z),
// listed bottom to top; flat caps close the ends whose radius is not zero when asked.
void AddLathe(Mesh& m, const Frame& f, const std::vector<std::array<float, 2>>& profile, int segments,
              int mat, UvSpec uv, bool capBottom = false, bool capTop = false, bool smooth = true);
void AddCylinder(Mesh& m, const Frame& f, float radius, float z0, float z1, int segments, int mat, UvSpec uv,
                 bool caps = true);
void AddSphere(Mesh& m, const Frame& f, V3 c, float radius, int segments, int mat, UvSpec uv);
// A tube along a polyline (used for garland wires, the track's rails, tinsel).
void AddTube(Mesh& m, const Frame& f, const std::vector<V3>& path, float radius, int sides, int mat, UvSpec uv);
// A single two-faced card (both windings) for alpha-tested foliage.
void AddCard(Mesh& m, const Frame& f, V3 p0, V3 du, V3 dv, int mat, UvSpec uv);

// A convex polygon in a quad's (s, t) square, 0..1 each, counter-clockwise.
using Outline = std::vector<std::array<float, 2>>;
// A quad that maps the whole texture over du × dv, like AddQuad with Rect(0, 0, 1, 1), but
// cut to `outline`: where a cut-out texture is transparent the saver would shade fragments
// only for the alpha test to throw them away.
void AddCutQuad(Mesh& m, const Frame& f, V3 p0, V3 du, V3 dv, int mat, const Outline& outline);

struct Bounds {
    V3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    void Add(V3 p);
};
Bounds MeshBounds(const Mesh& m);

// ----------------------------------------------------------------------------- paint
// A colour or a light's power without alpha, linear floats. (The painting toolkit of
// content/paint.h, whose noise, clamps and steps the room uses too, works in RGBA Color.)
struct Rgb3 {
    float r = 0, g = 0, b = 0;
};
inline Rgb3 operator+(Rgb3 a, Rgb3 b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb3 operator*(Rgb3 a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb3 operator*(Rgb3 a, Rgb3 b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Rgb3 MixRgb(Rgb3 a, Rgb3 b, float t) { return a * (1 - t) + b * t; }
Rgb3 Hex(uint32_t rgb);

// Tileable value noise with the given integer period, on the toolkit's Hash.
float TileNoise(float x, float y, int period, uint32_t seed);
float TileFbm(float x, float y, int period, int octaves, uint32_t seed);

void SetPixel(Image& im, int x, int y, Rgb3 c, float a = 1.0f);
Rgb3 GetPixel(const Image& im, int x, int y);
// Bilinear sample with wrap-around at texture coordinates (u, v), v = 0 the bottom row.
std::array<float, 4> Sample(const Image& im, float u, float v, bool wrap = true);

// ------------------------------------------------------------------------ asset store
// Every texture written, by its archive name ("Textures/x.tga"); kept for the renders.
struct TextureStore {
    std::map<std::string, Image> images;
    std::map<std::string, int> bits;
    void Put(const std::string& name, Image image, int bitsPerPixel);
    const Image* Find(const std::string& name) const;
};
// Paints every texture and sprite of the room (not the lightmaps).
void PaintRoomTextures(TextureStore& store);
// "tex_firbranch.tga", whose outline the fir and the garland cut their cards to.
Image PaintFirBranch();
// A convex polygon of at most `maxCorners` (4 or more) corners inside the unit square, holding
// every texel of the image whose alpha is not zero with a texel's margin all round (what
// bilinear filtering of the first two mipmap levels can spread), in texture coordinates (v = 0
// at the bottom row). The whole square when every texel shows, or none does.
Outline OpaqueOutline(const Image& image, size_t maxCorners);
// The night landscape behind the windows (a lightmap of its own).
Image PaintPanorama(int width, int height, int seed);

// ------------------------------------------------------------------------ definitions
struct Material {
    std::string texture;  // file name below Textures/; "None" for no texture
    bool twoSided = false;
    std::string env, illum;
};

// One mesh object of the room, in world coordinates.
struct RoomObject {
    std::string name, parent = "room";
    std::vector<Material> materials;
    Mesh mesh;
    bool hasLightmap = true;
    bool backdrop = false;      // look from the painted lightmap alone (material index = entry count)
    bool castsShadow = true;
    bool glass = false;
    float texelSize = 2.5f;     // lightmap density, world units per texel
    std::string lightmapName;
    Image lightmap;
};

struct ModelMesh {
    std::string name, parent = "Hull";
    std::string texture, env, illum;
    float scrollU = 0, scrollV = 0;
    V3 pivot;
    Mesh mesh;  // model space
};

struct Attachment {
    V3 offset;
    std::string name, parent;
    Quat rotation;
};

struct Model {
    std::string name;
    std::vector<ModelMesh> meshes;
    std::vector<Attachment> attachments;
};

struct Instance {
    std::string name, parent = "room";
    uint32_t kind = 3;
    int32_t startDelay = 0;
    uint32_t keys = 300;
    V3 position;
    Quat rotation;  // as stored: the program turns models by its conjugate
};

struct CameraKey {
    V3 position;
    Quat rotation;  // as stored (the camera conjugates it)
    float fov = 1.3089969f;
};

struct Light {
    V3 position;
    V3 colour{1, 1, 1};
    float reach = 40, spare = 1, intensity = 1, attenuation = 552.8f;
    std::vector<std::string> includes;
};

// The animated fire: one mesh skinned to bones, and one clip of per-bone transforms.
struct Bone {
    std::string name, parent;
    std::array<float, 12> rest;  // x axis, y axis, z axis, translation
};
struct AnimatedModel {
    std::string texture;
    float scrollU = 0, scrollV = 0;
    std::vector<V3> positions;
    std::vector<std::array<float, 3>> weights, boneIndex;
    std::vector<std::array<int, 3>> faces, uvFaces;
    std::vector<std::array<float, 2>> uvs;
    std::vector<V3> cornerNormals;
    std::vector<Bone> bones;
    int frames = 0;
    std::vector<std::vector<std::array<float, 12>>> tracks;  // per bone, per frame
};

// One emitter block of a particle definition file, as the file lays it out.
using ParticleEmitter = particle_file::Emitter;
struct ParticleDefinition {
    std::string name;
    std::vector<ParticleEmitter> emitters;
};
// The half-size of a bulb's halo, in world units.
inline constexpr float kBulbHaloHalfSize = 2.6f;

// What a glowing point looks like in the renders (bulbs, flames) and what it gives the
// lightmaps.
struct GlowLight {
    V3 p;
    Rgb3 colour;
    float radius;
};
struct PointLight {
    V3 p;
    Rgb3 colour;     // power: irradiance at distance 100 is colour
    float radius;   // soft shadows
};

struct RoomScene {
    std::vector<RoomObject> objects;
    std::vector<Model> models;
    std::vector<Instance> instances;
    std::vector<std::vector<CameraKey>> cameras;
    std::vector<Light> lights;
    AnimatedModel fire;
    V3 firePosition;
    std::vector<ParticleDefinition> particles;
    // Baking and rendering only:
    std::vector<PointLight> bakeLights;
    V3 moonDir;       // towards the moon
    Rgb3 moonColour;
    Rgb3 ambient;
    std::vector<GlowLight> glows;
    Bounds roomBounds;
    std::vector<Bounds> furniture;  // what the camera keeps clear of
};

void BuildRoomObjects(RoomScene& scene);

// ------------------------------------------------------------------------------- fir
// Where the fir stands, turned about z by kFirYaw; its shape in model space (fir.cpp).
inline constexpr V3 kFirPlace{120, -80, 0};
inline constexpr float kFirYaw = 0.4f;
Frame FirFrame();
// The outline the tree fills: the branch tips reach about this far out at height z.
float FirRadius(float z);
// The body is a stack of whorls, each a skirt from a rim of lobes up to the trunk.
int FirTierCount();
float FirTierZ(int tier);  // where a whorl's rim lies between its lobes
int FirLobes(int tier);
float FirLobe(int tier, float angle);  // 0 between the lobes … 1 at the longest tip
float FirRimRadius(int tier, float angle);
float FirRimZ(int tier, float angle);
// A point of a skirt's upper surface, s from 0 at the rim to 1 where it meets the trunk.
V3 FirSkirtPoint(int tier, float angle, float s);
// How far out the body's outermost upper surface lies at (angle, z); 0 above and below it.
float FirBodyRadius(float angle, float z);
// The body as the mesh object "firbody" of the room, lightmapped, in world coordinates.
void BuildFirBody(RoomScene& scene);
void BuildModels(RoomScene& scene);
// Where the curtain panels' centre hangs from the rod's foot (the rod's place on the floor,
// in the model's axes); the curtain mesh itself is centred on its origin.
inline constexpr V3 kCurtainHang{0, -10, 65};
void PlaceInstances(RoomScene& scene);
void BuildFire(RoomScene& scene);
void BuildParticles(RoomScene& scene);
void BuildCameras(RoomScene& scene);
void SetUpLighting(RoomScene& scene);

// -------------------------------------------------------------------------- writers
// The room's records in the file layouts the saver reads (scene/bss_layout.h,
// models/bsm_layout.h, render/bsa_layout.h, effects/particle_layout.h).

std::vector<uint8_t> EncodeScene(const RoomScene& scene);
std::vector<uint8_t> EncodeModel(const Model& model);
std::vector<uint8_t> EncodeAnimatedMesh(const AnimatedModel& model);
std::vector<uint8_t> EncodeAnimation(const AnimatedModel& model);
std::vector<uint8_t> EncodeParticles(const ParticleDefinition& def);

// The world placement of a model instance as the program draws it (all node angles 0).
Frame InstanceFrame(const Instance& instance);
const Model* FindModel(const RoomScene& scene, const std::string& name);
// The short name (after the first blank) cut before its last blank: "instance candle" and
// "instance candle 2" both place "candle".
std::string ModelNameOf(const Instance& instance);

// ---------------------------------------------------------------------- ray tracing
// Packs a mesh's charts into a lightmap of power-of-two sides no larger than maxSize (the
// density drops if they do not fit); fills mesh.lm and returns the width and height.
std::array<int, 2> PackLightmap(Mesh& mesh, float texelSize, int maxSize);

struct Tracer;
std::shared_ptr<Tracer> BuildTracer(const RoomScene& scene, const TextureStore& store);
// Bakes every lightmapped object's lightmap (not the backdrops) with all cores.
void BakeLightmaps(RoomScene& scene, const Tracer& tracer, unsigned threads);
// Renders the view of one camera key.
Image RenderView(const RoomScene& scene, const Tracer& tracer, const TextureStore& store, const CameraKey& key,
                 int width, int height, unsigned threads);

void WritePng(const std::filesystem::path& path, const Image& image);

}  // namespace room
}  // namespace content
