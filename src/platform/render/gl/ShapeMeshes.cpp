// Generation of the unit shape meshes. Every mesh's triangles are wound the same way (outward face normal by
// the right-hand rule) by one fix-up pass, so the generators need not get each winding right by hand.
#include "platform/render/gl/ShapeMeshes.h"

#include <cmath>
#include <utility>

#include "platform/core/Math.h"

namespace platform::gl {
namespace {

uint16_t Add(MeshData& m, Vector3 p, Vector3 n, float cap = 0) {
    m.vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, cap});
    return static_cast<uint16_t>(m.vertices.size() - 1);
}

void Quad(MeshData& m, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// Capsule halves stand apart by their cap sign, as the instance moves them, so the band between them has area.
Vector3 P(const MeshVertex& v) { return {v.position[0], v.position[1] + v.cap * 0.5f, v.position[2]}; }
Vector3 N(const MeshVertex& v) { return {v.normal[0], v.normal[1], v.normal[2]}; }

// Turns every triangle so that its face normal agrees with its vertices' normals; drops degenerate ones.
void FixWinding(MeshData& m) {
    std::vector<uint16_t> out;
    out.reserve(m.indices.size());
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        uint16_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        const Vector3 pa = P(m.vertices[a]), pb = P(m.vertices[b]), pc = P(m.vertices[c]);
        const Vector3 face = Vector3::Cross(pb - pa, pc - pa);
        if (face.Length() < 1e-9f) continue;
        const Vector3 n = N(m.vertices[a]) + N(m.vertices[b]) + N(m.vertices[c]);
        if (Vector3::Dot(face, n) < 0) std::swap(b, c);
        out.insert(out.end(), {a, b, c});
    }
    m.indices = std::move(out);
}

// Rings of a sphere of radius 0.5 from the north pole (row 0) to the south pole (row `stacks`); capsules pass
// the cap sign of each row.
void SphereRows(MeshData& m, int slices, int firstRow, int lastRow, int stacks, float capSign) {
    const int base = static_cast<int>(m.vertices.size());
    for (int row = firstRow; row <= lastRow; ++row) {
        const float phi = kPi * static_cast<float>(row) / static_cast<float>(stacks);
        for (int s = 0; s <= slices; ++s) {
            const float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(slices);
            const Vector3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            Add(m, n * 0.5f, n, capSign);
        }
    }
    const int rows = lastRow - firstRow;
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s < slices; ++s) {
            const auto i0 = static_cast<uint16_t>(base + r * (slices + 1) + s);
            const auto i1 = static_cast<uint16_t>(i0 + 1);
            const auto i2 = static_cast<uint16_t>(i0 + slices + 1);
            const auto i3 = static_cast<uint16_t>(i2 + 1);
            Quad(m, i0, i1, i3, i2);
        }
}

}  // namespace

MeshData MakeBox() {
    MeshData m;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& n : normals) {
        // Two axes spanning the face.
        const Vector3 u = std::fabs(n.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
        const Vector3 v = Vector3::Cross(n, u);
        const Vector3 c = n * 0.5f;
        const uint16_t a = Add(m, c - u * 0.5f - v * 0.5f, n);
        const uint16_t b = Add(m, c + u * 0.5f - v * 0.5f, n);
        const uint16_t d = Add(m, c + u * 0.5f + v * 0.5f, n);
        const uint16_t e = Add(m, c - u * 0.5f + v * 0.5f, n);
        Quad(m, a, b, d, e);
    }
    FixWinding(m);
    return m;
}

MeshData MakeSphere(int slices, int stacks) {
    MeshData m;
    SphereRows(m, slices, 0, stacks, stacks, 0);
    FixWinding(m);
    return m;
}

MeshData MakeCapsule(int slices, int stacksPerHalf) {
    // A sphere cut at the equator; the halves move apart along Y by the instance's extra length, and the band
    // between the two equator rings becomes the capsule's straight side.
    MeshData m;
    const int stacks = stacksPerHalf * 2;
    SphereRows(m, slices, 0, stacksPerHalf, stacks, +1);
    const int upperEquator = stacksPerHalf * (slices + 1);
    const int lowerStart = static_cast<int>(m.vertices.size());
    SphereRows(m, slices, stacksPerHalf, stacks, stacks, -1);
    for (int s = 0; s < slices; ++s) {
        const auto i0 = static_cast<uint16_t>(upperEquator + s);
        const auto i1 = static_cast<uint16_t>(i0 + 1);
        const auto i2 = static_cast<uint16_t>(lowerStart + s);
        const auto i3 = static_cast<uint16_t>(i2 + 1);
        Quad(m, i0, i1, i3, i2);
    }
    FixWinding(m);
    return m;
}

MeshData MakeCylinder(int slices) {
    MeshData m;
    for (int s = 0; s <= slices; ++s) {
        const float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(slices);
        const Vector3 n{std::cos(theta), 0, std::sin(theta)};
        Add(m, Vector3{n.x * 0.5f, 0.5f, n.z * 0.5f}, n);
        Add(m, Vector3{n.x * 0.5f, -0.5f, n.z * 0.5f}, n);
    }
    for (int s = 0; s < slices; ++s) {
        const auto t0 = static_cast<uint16_t>(s * 2), b0 = static_cast<uint16_t>(s * 2 + 1);
        Quad(m, t0, static_cast<uint16_t>(t0 + 2), static_cast<uint16_t>(b0 + 2), b0);
    }
    for (float y : {0.5f, -0.5f}) {
        const Vector3 n{0, y > 0 ? 1.0f : -1.0f, 0};
        const uint16_t centre = Add(m, Vector3{0, y, 0}, n);
        const uint16_t first = static_cast<uint16_t>(m.vertices.size());
        for (int s = 0; s <= slices; ++s) {
            const float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(slices);
            Add(m, Vector3{std::cos(theta) * 0.5f, y, std::sin(theta) * 0.5f}, n);
        }
        for (int s = 0; s < slices; ++s)
            m.indices.insert(m.indices.end(),
                             {centre, static_cast<uint16_t>(first + s), static_cast<uint16_t>(first + s + 1)});
    }
    FixWinding(m);
    return m;
}

}  // namespace platform::gl
