#include "platform/render/gl/EffectsPass.h"

#include "platform/render/gl/DrawList.h"

namespace platform::gl {

bool EffectsPass::Init(std::string& error) {
    if (!particleProgram_.Build("particle", "particle.vert", "particle.frag", error)) return false;
    viewProj_ = particleProgram_.Uniform("uViewProj");
    right_ = particleProgram_.Uniform("uRight");
    up_ = particleProgram_.Uniform("uUp");
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleQuad_);
    particleInstances_.Init();
    glBindVertexArray(particleVao_);
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glBindBuffer(GL_ARRAY_BUFFER, particleQuad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, particleInstances_.id());
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, kParticleFloats * sizeof(float), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, kParticleFloats * sizeof(float),
                          reinterpret_cast<const void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    return true;
}

void EffectsPass::Release() {
    particleProgram_.Release();
    if (particleVao_) glDeleteVertexArrays(1, &particleVao_);
    if (particleQuad_) glDeleteBuffers(1, &particleQuad_);
    particleVao_ = particleQuad_ = 0;
    particleInstances_.Release();
}

int EffectsPass::Draw(const std::vector<float>& particles, const View& view) {
    if (particles.empty()) return 0;
    const Vector3 right = view.rotation * Vector3::Right();
    const Vector3 up = view.rotation * Vector3::Up();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    particleProgram_.Use();
    glUniformMatrix4fv(viewProj_, 1, GL_FALSE, view.viewProj.m);
    glUniform3f(right_, right.x, right.y, right.z);
    glUniform3f(up_, up.x, up.y, up.z);
    particleInstances_.Upload(particles);
    glBindVertexArray(particleVao_);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(particles.size() / kParticleFloats));
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    return 1;
}

}  // namespace platform::gl
