/*
 * Draws ribbon trails, glints and particles as blended triangles over the scene already in the
 * bound target. Init must succeed with a GL context current before Draw, since it builds both
 * programs and records the vertex layouts that later draws rely on. Draw sets the blend and depth
 * state, lets DrawTrails turn glints into quads behind the trail vertices, then draws particles as
 * instances of one quad. Both paths need their float layouts to match the kTrailFloats and
 * kParticleFloats that the gather writes.
 */
#include "platform/render/gl/EffectsPass.h"

#include <cmath>

namespace platform::gl {

bool EffectsPass::Init(std::string& error) {
    if (!particleProgram_.Build("particle", "particle.vert", "particle.frag", error)) return false;
    viewProj_ = particleProgram_.Uniform("uViewProj");
    right_ = particleProgram_.Uniform("uRight");
    up_ = particleProgram_.Uniform("uUp");
    forward_ = particleProgram_.Uniform("uForward");
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleQuad_);
    particleInstances_.Init();
    glBindVertexArray(particleVao_);
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glBindBuffer(GL_ARRAY_BUFFER, particleQuad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    // A vertex array records the buffer bound when glVertexAttribPointer runs, so the instance
    // buffer must exist and be bound before attributes 1 to 3 are set.
    glBindBuffer(GL_ARRAY_BUFFER, particleInstances_.id());
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, kParticleFloats * sizeof(float), nullptr);
    // Divisor 1 steps the attribute once per particle, while the corners at location 0 step per
    // vertex.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, kParticleFloats * sizeof(float),
                          reinterpret_cast<const void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    // Floats 8 to 10 are the streak. Attributes 1 to 3 read 4 + 4 + 3 = 11 of the 12 floats, and
    // the stride skips the last.
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, kParticleFloats * sizeof(float),
                          reinterpret_cast<const void*>(8 * sizeof(float)));
    glVertexAttribDivisor(3, 1);
    glBindVertexArray(0);

    if (!trailProgram_.Build("trail", "trail.vert", "trail.frag", error)) return false;
    trailViewProj_ = trailProgram_.Uniform("uViewProj");
    trailVertices_.Init();
    glGenVertexArrays(1, &trailVao_);
    glBindVertexArray(trailVao_);
    glBindBuffer(GL_ARRAY_BUFFER, trailVertices_.id());
    // The ten floats split 3 + 4 + 3, which gives the byte offsets of floats 0, 3 and 7 below.
    const GLsizei stride = kTrailFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(7 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

// Zeroed names make a second call harmless to the vertex arrays and the quad.
void EffectsPass::Release() {
    particleProgram_.Release();
    if (particleVao_) glDeleteVertexArrays(1, &particleVao_);
    if (particleQuad_) glDeleteBuffers(1, &particleQuad_);
    particleVao_ = particleQuad_ = 0;
    particleInstances_.Release();
    trailProgram_.Release();
    if (trailVao_) glDeleteVertexArrays(1, &trailVao_);
    trailVao_ = 0;
    trailVertices_.Release();
}

// Relies on Draw for blend and depth state. Copies the ribbons first and appends six vertices per
// glint, so one call draws both; returns 0 or 1 for Draw's count.
int EffectsPass::DrawTrails(const FrameItems& items, const View& view) {
    vertices_.assign(items.trails.begin(), items.trails.end());
    const Vector3 right = view.rotation * Vector3::Right();
    const Vector3 up = view.rotation * Vector3::Up();
    for (const Glint& g : items.glints) {
        // Half the size, because corners run from -1 to 1: size 2 with turn 0 gives c = 1 and s =
        // 0, a quad 2 metres across.
        const float c = std::cos(g.turn) * g.size * 0.5f, s = std::sin(g.turn) * g.size * 0.5f;
        const Vector3 ax = right * c + up * s, ay = up * c - right * s;  // the star's axes on screen
        // Trail colours arrive premultiplied, so glints must match: red 1 at alpha 0.5 becomes
        // 0.5.
        const Color k{g.color.r * g.color.a, g.color.g * g.color.a, g.color.b * g.color.a, g.color.a};
        auto vertex = [&](float x, float y) {
            const Vector3 p = g.position + ax * x + ay * y;
            vertices_.insert(vertices_.end(), {p.x, p.y, p.z, k.r, k.g, k.b, k.a, x, y, 1.0f});
        };
        vertex(-1, -1), vertex(1, -1), vertex(1, 1), vertex(-1, -1), vertex(1, 1), vertex(-1, 1);
    }
    if (vertices_.empty()) return 0;
    trailProgram_.Use();
    glUniformMatrix4fv(trailViewProj_, 1, GL_FALSE, view.viewProj.m);
    trailVertices_.Upload(vertices_);
    glBindVertexArray(trailVao_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size() / kTrailFloats));
    glBindVertexArray(0);
    return 1;
}

int EffectsPass::Draw(const FrameItems& items, const View& view) {
    const std::vector<float>& particles = items.particles;
    // Returns before touching any GL state when there is nothing to draw.
    if (particles.empty() && items.trails.empty() && items.glints.empty()) return 0;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Source colours count as already multiplied by alpha: 0.5 at alpha 0.5 over 0.4 gives 0.5 +
    // 0.4 * 0.5 = 0.7.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    int calls = DrawTrails(items, view);
    if (particles.empty()) {
        // Depth writes must come back on at both exits, because glClear leaves the depth buffer
        // alone while they are masked.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        return calls;
    }
    const Vector3 right = view.rotation * Vector3::Right();
    const Vector3 up = view.rotation * Vector3::Up();
    // Must follow DrawTrails, which binds its own program; glUniform calls write to the program in
    // use.
    particleProgram_.Use();
    glUniformMatrix4fv(viewProj_, 1, GL_FALSE, view.viewProj.m);
    glUniform3f(right_, right.x, right.y, right.z);
    glUniform3f(up_, up.x, up.y, up.z);
    const Vector3 forward = view.rotation * Vector3::Forward();
    glUniform3f(forward_, forward.x, forward.y, forward.z);
    particleInstances_.Upload(particles);
    glBindVertexArray(particleVao_);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(particles.size() / kParticleFloats));
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    return calls + 1;
}

}  // namespace platform::gl
