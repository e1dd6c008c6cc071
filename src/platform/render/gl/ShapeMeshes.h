// The unit meshes the shapes are drawn from: a cube of side 1, a sphere and a capsule of diameter 1, a cylinder
// of diameter and height 1, all centred on the origin with Y up.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::gl {

struct MeshVertex {
    float position[3];
    float normal[3];
    float cap;  // capsules: -1 / +1 for the lower / upper half, moved apart by the instance; 0 elsewhere
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;  // triangles, counter-clockwise seen from outside in a right-handed frame
};

MeshData MakeBox();
MeshData MakeSphere(int slices, int stacks);
MeshData MakeCapsule(int slices, int stacksPerHalf);
MeshData MakeCylinder(int slices);

}  // namespace platform::gl
