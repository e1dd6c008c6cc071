// Writes small glTF binary files for tests: a JSON document and one binary buffer, with helpers that append
// accessors, so a test states the model it needs (or the fault it feeds) in a few lines.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace test {

class GlbFixture {
public:
    GlbFixture() {
        json["asset"] = {{"version", "2.0"}};
        json["buffers"] = nlohmann::json::array();
        json["bufferViews"] = nlohmann::json::array();
        json["accessors"] = nlohmann::json::array();
    }

    // Appends the values as an accessor: componentType 5126 (float), 5123 (unsigned short), 5121 (unsigned byte).
    template <class T>
    int Accessor(const std::vector<T>& values, const char* type, int components) {
        while (bin.size() % 4) bin.push_back(0);
        const size_t offset = bin.size();
        bin.resize(offset + values.size() * sizeof(T));
        std::memcpy(bin.data() + offset, values.data(), values.size() * sizeof(T));
        json["bufferViews"].push_back(
            {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", values.size() * sizeof(T)}});
        const int componentType = std::is_same_v<T, float> ? 5126 : sizeof(T) == 2 ? 5123 : 5121;
        json["accessors"].push_back({{"bufferView", json["bufferViews"].size() - 1},
                                     {"componentType", componentType},
                                     {"count", values.size() / static_cast<size_t>(components)},
                                     {"type", type}});
        return static_cast<int>(json["accessors"].size()) - 1;
    }

    void Mesh(const nlohmann::json& primitive) {  // a mesh of one primitive
        nlohmann::json mesh;
        mesh["primitives"] = nlohmann::json::array({primitive});
        if (!json.contains("meshes")) json["meshes"] = nlohmann::json::array();
        json["meshes"].push_back(mesh);
    }

    void Write(const std::filesystem::path& file) {
        while (bin.size() % 4) bin.push_back(0);
        json["buffers"] = nlohmann::json::array({{{"byteLength", bin.size()}}});
        std::string text = json.dump();
        while (text.size() % 4) text.push_back(' ');
        std::ofstream out(file, std::ios::binary);
        auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        u32(0x46546C67);  // "glTF"
        u32(2);
        u32(static_cast<uint32_t>(12 + 8 + text.size() + 8 + bin.size()));
        u32(static_cast<uint32_t>(text.size()));
        u32(0x4E4F534A);  // "JSON"
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        u32(static_cast<uint32_t>(bin.size()));
        u32(0x004E4942);  // "BIN"
        out.write(reinterpret_cast<const char*>(bin.data()), static_cast<std::streamsize>(bin.size()));
    }

    nlohmann::json json;
    std::vector<uint8_t> bin;
};

}  // namespace test
