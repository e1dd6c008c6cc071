// Shader programs of the renderer, built from the shader files embedded at build time (EmbedShaders.cmake).
#pragma once

#include <string>
#include <string_view>

#include "platform/render/gl/GlCommon.h"

namespace platform::gl {

// The text of an embedded shader file ("lit.frag"), its includes resolved; empty for an unknown name.
std::string_view ShaderSource(std::string_view name);

// A linked program. Attribute locations come from layout qualifiers in the sources; the uniform block named
// "Frame", where a program has one, is bound to binding point 0.
class Program {
public:
    static constexpr GLuint kFrameBinding = 0;

    // Builds from two shader files, each prefixed with the version line and `defines` ("#define SHADOW\n").
    // False with the compiler's or linker's log in `error`.
    bool Build(const char* name, std::string_view vertexFile, std::string_view fragmentFile, std::string& error,
               std::string_view defines = {});
    void Release();

    GLuint id() const { return id_; }
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }  // -1 when not used
    void Use() const { glUseProgram(id_); }

private:
    GLuint id_ = 0;
};

}  // namespace platform::gl
