// Bounding-volume hierarchy over the room's triangles and the ray queries on it.
#include <algorithm>
#include <numeric>

#include "content/room/tracer.h"

namespace content::room {

namespace {

// Flattens the room's objects, placed model instances and fire sheets into one triangle list with
// a parallel material list, then answers nearest-hit and shadow queries against it. BuildTracer
// fills both lists and calls Build last; Build sorts triangle indices into a tree of boxes, and
// Trace walks that tree, using SlabHit to discard nodes and the ray kind to filter materials.
// Occluded wraps Trace for point-to-point visibility. Box gathers the bounds that Build stores in
// the nodes.
struct Box {
    // Starts inside out, so the first Add sets both corners to that point.
    V3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    void Add(V3 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
};

float Axis(V3 v, int a) { return a == 0 ? v.x : (a == 1 ? v.y : v.z); }

// Intersects the ray's entry and exit intervals of the three axes. With x spanning 2..4 and y
// spanning 5..6, t0 becomes 5 and t1 stays 4, so the box is missed. Starting t0 at 0 rejects boxes
// behind the origin.
bool SlabHit(const Tracer::Node& n, V3 o, V3 inv, float tMax) {
    float t0 = 0, t1 = tMax;
    for (int a = 0; a < 3; ++a) {
        float ta = (Axis(n.lo, a) - Axis(o, a)) * Axis(inv, a), tb = (Axis(n.hi, a) - Axis(o, a)) * Axis(inv, a);
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

// Only the index list is permuted; tris keeps its order because objectRange and hit.tri refer to
// positions in it. Must run again whenever tris changes.
void Tracer::Build() {
    order.resize(tris.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<V3> centre(tris.size());
    for (size_t i = 0; i < tris.size(); ++i) {
        const RtTriangle& t = tris[i];
        centre[i] = t.a + (t.e1 + t.e2) * (1.0f / 3);
    }
    nodes.clear();
    nodes.reserve(tris.size() * 2 / 3 + 16);
    struct Job {
        int node, first, count;
    };
    std::vector<Job> stack;
    nodes.emplace_back();
    stack.push_back({0, 0, int(tris.size())});
    while (!stack.empty()) {
        // Nodes are addressed by index throughout, since emplace_back may reallocate the vector
        // and would leave a held reference dangling.
        Job j = stack.back();
        stack.pop_back();
        Box box, cbox;
        for (int i = j.first; i < j.first + j.count; ++i) {
            const RtTriangle& t = tris[order[i]];
            box.Add(t.a), box.Add(t.a + t.e1), box.Add(t.a + t.e2);
            cbox.Add(centre[order[i]]);
        }
        nodes[j.node].lo = box.lo;
        nodes[j.node].hi = box.hi;
        if (j.count <= 4) {
            nodes[j.node].first = j.first;
            nodes[j.node].count = j.count;
            continue;
        }
        // The split axis comes from the spread of the centres, not of the full boxes, so one large
        // triangle doesn't dictate it. Extents of 2, 5 and 3 pick axis 1.
        V3 ext = cbox.hi - cbox.lo;
        int axis = ext.x > ext.y ? (ext.x > ext.z ? 0 : 2) : (ext.y > ext.z ? 1 : 2);
        int mid = j.first + j.count / 2;
        // Splitting at the median position rather than at a coordinate keeps both halves non-empty
        // even when all centres coincide; 5 triangles become 2 and 3. Halving also keeps the tree
        // shallow, which bounds the stack Trace needs.
        std::nth_element(order.begin() + j.first, order.begin() + mid, order.begin() + j.first + j.count,
                         [&](int a, int b) { return Axis(centre[a], axis) < Axis(centre[b], axis); });
        // Siblings are allocated side by side, so an inner node stores just the left index. A
        // count of 0 marks it as inner, and first then means a node instead of a position in
        // order.
        int left = int(nodes.size());
        nodes.emplace_back();
        nodes.emplace_back();
        nodes[j.node].first = left;
        nodes[j.node].count = 0;
        stack.push_back({left, j.first, mid - j.first});
        stack.push_back({left + 1, mid, j.first + j.count - mid});
    }
}

bool Tracer::Trace(const Ray& ray, float tMax, RayKind kind, Hit& hit) const {
    // Returns before touching hit, so its old contents survive here; later misses leave tri at -1
    // and t at tMax.
    if (nodes.empty()) return false;
    // Near-zero components are replaced to avoid dividing by zero, which could put NaN into the
    // slab comparisons.
    V3 inv{1.0f / (std::fabs(ray.d.x) > 1e-12f ? ray.d.x : 1e-12f), 1.0f / (std::fabs(ray.d.y) > 1e-12f ? ray.d.y : 1e-12f),
           1.0f / (std::fabs(ray.d.z) > 1e-12f ? ray.d.z : 1e-12f)};
    int stack[96];
    int sp = 0;
    stack[sp++] = 0;
    hit.t = tMax;
    hit.tri = -1;
    bool any = kind == kShadow;
    while (sp > 0) {
        const Node& n = nodes[stack[--sp]];
        // hit.t shrinks with each accepted hit, so boxes that start beyond the nearest one so far
        // are dropped.
        if (!SlabHit(n, ray.o, inv, hit.t)) continue;
        if (n.count == 0) {
            // near child last so it is popped first
            int l = n.first, r = n.first + 1;
            // Compares twice the projected distance to each box centre. The order affects speed
            // only: a near hit found early prunes more.
            float dl = Dot(nodes[l].lo + nodes[l].hi - ray.o * 2, ray.d), dr = Dot(nodes[r].lo + nodes[r].hi - ray.o * 2, ray.d);
            if (dl < dr) std::swap(l, r);
            if (sp + 2 <= 96) stack[sp++] = l, stack[sp++] = r;
            continue;
        }
        for (int i = n.first; i < n.first + n.count; ++i) {
            const RtTriangle& t = tris[order[i]];
            const RtMaterial& m = materials[t.material];
            // Inside the switch, continue skips the triangle while break goes on to the
            // intersection test.
            switch (kind) {
                case kSolid:
                    if (m.glass || m.additive) continue;
                    break;
                case kShadow:
                    if (!m.castsShadow || m.glass || m.additive || m.backdrop) continue;
                    break;
                case kGlassOnly:
                    if (!m.glass) continue;
                    break;
                case kAdditiveOnly:
                    if (!m.additive) continue;
                    break;
            }
            // Möller–Trumbore test. The absolute determinant accepts both faces; a tiny one means
            // a ray parallel to the plane or a degenerate triangle. b1 and b2 are the weights of
            // the second and third corners.
            V3 p = Cross(ray.d, t.e2);
            float det = Dot(t.e1, p);
            if (std::fabs(det) < 1e-9f) continue;
            float id = 1.0f / det;
            V3 s = ray.o - t.a;
            float b1 = Dot(s, p) * id;
            if (b1 < 0 || b1 > 1) continue;
            V3 q = Cross(s, t.e1);
            float b2 = Dot(ray.d, q) * id;
            if (b2 < 0 || b1 + b2 > 1) continue;
            float tt = Dot(t.e2, q) * id;
            // The lower limit keeps a ray from hitting the surface it starts on.
            if (tt <= 1e-3f || tt >= hit.t) continue;
            if (m.alphaTested && m.texture) {
                float b0 = 1 - b1 - b2;
                float u = b0 * t.uv[0] + b1 * t.uv[2] + b2 * t.uv[4], v = b0 * t.uv[1] + b1 * t.uv[3] + b2 * t.uv[5];
                const Image& im = *m.texture;
                // Wraps the coordinates, with v running upwards: at 64 texels, u = -0.25 gives
                // column 48 and v = 0.25 gives row 48. For v = 0 the flip yields 64, which the
                // modulo brings back to 0.
                int x = int(std::floor((u - std::floor(u)) * float(im.width))) % im.width;
                int y = int(std::floor((1 - (v - std::floor(v))) * float(im.height))) % im.height;
                if (im.At(std::max(x, 0), std::max(y, 0))[3] < 128) continue;
            }
            hit.t = tt;
            hit.tri = order[i];
            hit.b1 = b1, hit.b2 = b2;
            // Shadow rays stop at the first blocker, so their hit need not be the nearest.
            if (any) return true;
        }
    }
    return hit.tri >= 0;
}

bool Tracer::Occluded(V3 from, V3 to) const {
    V3 d = to - from;
    float len = Length(d);
    if (len < 1e-4f) return false;
    Hit h;
    // The direction is normalised so that t is a distance, and stopping 0.05 short keeps the
    // surface at the target from counting as a blocker.
    return Trace({from, d * (1.0f / len)}, len - 0.05f, kShadow, h);
}

// ---------------------------------------------------------------- scene assembly
std::shared_ptr<Tracer> BuildTracer(const RoomScene& s, const TextureStore& store) {
    auto tr = std::make_shared<Tracer>();
    auto tex = [&](const std::string& name) -> const Image* {
        if (name.empty() || name == "None") return nullptr;
        return store.Find("Textures/" + name);
    };
    auto bits32 = [&](const std::string& name) {
        auto it = store.bits.find("Textures/" + name);
        return it != store.bits.end() && it->second == 32;
    };
    // Stores one corner plus two edges, the form Trace intersects. A null frame means the corners
    // are used as they are; a null lm gives zero lightmap coordinates.
    auto add = [&](const Corner* c, int mat, const std::array<float, 2>* lm, const Frame* f) {
        RtTriangle t;
        V3 p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = f ? f->Point(c[k].p) : c[k].p;
            t.n[k] = f ? f->Dir(c[k].n) : c[k].n;
            t.uv[2 * k] = c[k].u, t.uv[2 * k + 1] = c[k].v;
            t.lm[2 * k] = lm ? lm[k][0] : 0, t.lm[2 * k + 1] = lm ? lm[k][1] : 0;
        }
        t.a = p[0], t.e1 = p[1] - p[0], t.e2 = p[2] - p[0];
        t.material = mat;
        tr->tris.push_back(t);
    };
    for (const RoomObject& o : s.objects) {
        int first = int(tr->tris.size());
        if (o.name == "vismesh") {
            // An empty range keeps objectRange aligned with s.objects.
            tr->objectRange.push_back({first, first});
            continue;
        }
        int base = int(tr->materials.size());
        for (const Material& m : o.materials) {
            RtMaterial rm;
            rm.texture = o.backdrop ? nullptr : tex(m.texture);
            rm.alphaTested = !o.glass && bits32(m.texture);
            rm.castsShadow = o.castsShadow;
            rm.glass = o.glass;
            rm.backdrop = o.backdrop;
            rm.twoSided = m.twoSided;
            // Points into the scene, so s must outlive the tracer.
            rm.lightmap = o.hasLightmap || o.backdrop ? &o.lightmap : nullptr;
            tr->materials.push_back(rm);
        }
        bool lm = o.mesh.lm.size() == o.mesh.corners.size();
        // The mesh's material numbers are local to the object; base shifts them into the shared
        // list.
        for (size_t f = 0; f < o.mesh.TriangleCount(); ++f)
            add(&o.mesh.corners[3 * f], base + o.mesh.material[f], lm ? &o.mesh.lm[3 * f] : nullptr, nullptr);
        tr->objectRange.push_back({first, int(tr->tris.size())});
    }
    for (const Instance& in : s.instances) {
        if (in.kind != 3) continue;
        const Model* m = FindModel(s, ModelNameOf(in));
        if (!m) continue;
        int copies = 0;
        // Counts every listing of the instance across all lights, so two lights naming it once
        // each give 2.
        for (const Light& l : s.lights)
            for (const std::string& n : l.includes) copies += n == in.name;
        Frame f = InstanceFrame(in);
        for (const ModelMesh& mm : m->meshes) {
            if (mm.name == "CollMesh") continue;
            RtMaterial rm;
            rm.texture = tex(mm.texture);
            rm.env = tex(mm.env);
            rm.illum = tex(mm.illum);
            rm.alphaTested = bits32(mm.texture);
            rm.modelLit = true;
            rm.lightCopies = copies;
            rm.twoSided = true;
            rm.scrollV = mm.scrollV;
            int mat = int(tr->materials.size());
            tr->materials.push_back(rm);
            // the renders show the clock at eight minutes past ten, the hands turned about
            // their pivots' y axis as the program turns them
            float angle = 0;
            if (in.name == "instance Clock") {
                // Degrees: 8 minutes at 6 each give -48, and 10 hours 8 minutes at 30 per hour
                // give -304. Other meshes keep 0 and stay unturned.
                if (mm.name == "Arrow01") angle = -6.0f * 8;
                if (mm.name == "Arrow02") angle = -30.0f * (10 + 8 / 60.0f);
                if (mm.name == "Arrow03") angle = -6.0f * 37;
            }
            // Moves the pivot to the origin, turns, and moves it back; the instance frame is
            // applied after that.
            Frame hand = Compose(Compose(At(mm.pivot), RotY(angle * 3.14159265f / 180)), At(-mm.pivot));
            Frame placed = Compose(f, hand);
            for (size_t t = 0; t < mm.mesh.TriangleCount(); ++t) add(&mm.mesh.corners[3 * t], mat, nullptr, &placed);
        }
    }
    {
        // the fire's sheets in their rest pose
        RtMaterial rm;
        rm.texture = tex(s.fire.texture);
        rm.additive = true;
        rm.castsShadow = false;
        int mat = int(tr->materials.size());
        tr->materials.push_back(rm);
        Frame f = At(s.firePosition);
        for (size_t i = 0; i < s.fire.faces.size(); ++i) {
            Corner c[3];
            for (int k = 0; k < 3; ++k) {
                c[k].p = s.fire.positions[size_t(s.fire.faces[i][k])];
                // Normals are stored per face corner, so face 2, corner 1 reads entry 7, whereas
                // positions and uvs each go through their own index list.
                c[k].n = s.fire.cornerNormals[3 * i + size_t(k)];
                c[k].u = s.fire.uvs[size_t(s.fire.uvFaces[i][k])][0];
                c[k].v = s.fire.uvs[size_t(s.fire.uvFaces[i][k])][1];
            }
            add(c, mat, nullptr, &f);
        }
    }
    tr->Build();
    return tr;
}

}  // namespace content::room
