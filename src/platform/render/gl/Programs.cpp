// Compiling and linking the renderer's programs from their embedded shader files.
#include "platform/render/gl/Programs.h"

#include <algorithm>
#include <vector>

namespace platform::gl {
namespace {

// A shader's or a program's info log.
template <class GetLength, class GetLog>
std::string InfoLog(GLuint object, GetLength getLength, GetLog getLog) {
    GLint length = 0;
    getLength(object, GL_INFO_LOG_LENGTH, &length);
    // A log length of 0 still gives one zeroed char, so the result is then an empty string.
    std::vector<char> log(static_cast<size_t>(std::max(length, 1)));
    getLog(object, length, nullptr, log.data());
    return log.data();
}

GLuint Compile(GLenum kind, const std::string& source) {
    GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
}

}  // namespace

bool Program::Build(const char* name, std::string_view vertexFile, std::string_view fragmentFile, std::string& error,
                    std::string_view defines) {
    Release();
    const std::string_view vertexText = ShaderSource(vertexFile), fragmentText = ShaderSource(fragmentFile);
    for (auto [file, text] : {std::pair{vertexFile, vertexText}, std::pair{fragmentFile, fragmentText}})
        if (text.empty()) {
            error = std::string("the ") + name + " program's shader " + std::string(file) + " is not embedded";
            return false;
        }
    // Compiled and linked before anything is asked: in a browser each question waits for the GPU process to
    // get there, so the program's one question is whether it linked; the shaders are asked only when not.
    const std::string prefix = std::string("#version 300 es\n") + std::string(defines);
    const GLuint vs = Compile(GL_VERTEX_SHADER, prefix + std::string(vertexText));
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, prefix + std::string(fragmentText));
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        error.clear();
        for (auto [s, file] : {std::pair{vs, vertexFile}, std::pair{fs, fragmentFile}}) {
            GLint compiled = 0;
            glGetShaderiv(s, GL_COMPILE_STATUS, &compiled);
            if (!compiled && error.empty())
                error = std::string("the ") + name + " program's shader " + std::string(file) +
                        " does not compile: " + InfoLog(s, glGetShaderiv, glGetShaderInfoLog);
        }
        if (error.empty())
            error = std::string("the ") + name +
                    " program does not link: " + InfoLog(p, glGetProgramiv, glGetProgramInfoLog);
        glDeleteShader(vs);
        glDeleteShader(fs);
        glDeleteProgram(p);
        return false;
    }
    glDeleteShader(vs);
    glDeleteShader(fs);
    const GLuint frame = glGetUniformBlockIndex(p, "Frame");
    if (frame != GL_INVALID_INDEX) glUniformBlockBinding(p, frame, kFrameBinding);
    id_ = p;
    return true;
}

void Program::Release() {
    if (id_) glDeleteProgram(id_);
    id_ = 0;
}

}  // namespace platform::gl
