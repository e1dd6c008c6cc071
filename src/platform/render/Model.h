// A model read from a glTF binary file (.glb) for drawing: every triangle primitive of the file's meshes in one
// vertex and index list, each vertex coloured by its material, and, for a skinned model, its joints by name
// with their inverse bind matrices. Free of GL, so that loading is tested without a window.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

struct ModelVertex {
    Vector3 position;                 // in the model's space (a skinned model's bind pose)
    Vector3 normal;                   // unit length
    std::array<uint8_t, 4> color{};   // display colour, 0-255, alpha last
    std::array<uint8_t, 4> joints{};  // indices into ModelData::joints; all 0 without a skin
    std::array<float, 4> weights{};   // summing to 1 with a skin; {1, 0, 0, 0} without
};

struct ModelJoint {
    std::string name;                   // the glTF node's name, matched to a bone of the same name
    std::array<float, 16> inverseBind;  // column-major: from the model's space into the joint's
};

struct ModelData {
    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices;     // triangles, counter-clockwise seen from outside in a right-handed frame
    std::vector<ModelJoint> joints;    // empty for a rigid model
    Vector3 boundsMin{}, boundsMax{};  // of the vertices in the model's space
    bool skinned() const { return !joints.empty(); }
};

// The most joints a skinned model may have: the renderer's joint palette.
inline constexpr int kMaxModelJoints = 48;

// Reads `file`. A rigid model's nodes keep their placement in the file (baked into the vertices); a skinned
// model's vertices stay in its bind space, as glTF skinning has them. Only the first skin is read, with up to
// four weights a vertex (normalised here). Vertex colours (COLOR_0), where present, multiply the material's.
// False with a reason naming the file and what is wrong: not glTF, no triangles, a missing position, a joint
// index outside the skin, more joints than kMaxModelJoints, more than four weights a vertex.
// The file is read with ContentLimits' bound; its buffers must lie inside it (a buffer that names another file
// is refused, so a model never makes the loader read elsewhere).
bool LoadModel(const std::filesystem::path& file, ModelData& out, std::string& error);
// The same for the bytes of a file; `name` goes in front of the reason.
bool LoadModel(const std::vector<uint8_t>& bytes, const std::string& name, ModelData& out, std::string& error);

// Models the content's check has decoded, handed to the renderer so that a model is decoded once. Kept only once
// a renderer has asked for them (a program that draws), the last few checked, each taken by the renderer's first
// use of its file. `file` is the model's path in its content folder.
void KeepDecodedModels();
void OfferDecodedModel(const std::filesystem::path& file, ModelData&& model);
std::optional<ModelData> TakeDecodedModel(const std::filesystem::path& file);

}  // namespace platform
