// The models: rigid at their object's matrix, or SKINNED by up to four joints a vertex on the GPU; SHADOW
// draws depth only.
#include "frame.glsl"
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
#ifdef SKINNED
// Each joint's matrix as the three rows of its affine part: bone world matrix times inverse bind.
uniform vec4 uJoints[3 * MAX_JOINTS];
#else
uniform mat4 uModel;
#endif
uniform vec4 uTint;
uniform vec3 uGlow;  // light the surface gives off (a hit's flash), linear

void place(out vec3 world, out vec3 normal) {
#ifdef SKINNED
    ivec4 j = ivec4(aJoints + 0.5) * 3;
    vec4 r0 = uJoints[j.x] * aWeights.x + uJoints[j.y] * aWeights.y + uJoints[j.z] * aWeights.z + uJoints[j.w] * aWeights.w;
    vec4 r1 = uJoints[j.x + 1] * aWeights.x + uJoints[j.y + 1] * aWeights.y + uJoints[j.z + 1] * aWeights.z +
              uJoints[j.w + 1] * aWeights.w;
    vec4 r2 = uJoints[j.x + 2] * aWeights.x + uJoints[j.y + 2] * aWeights.y + uJoints[j.z + 2] * aWeights.z +
              uJoints[j.w + 2] * aWeights.w;
    vec4 p = vec4(aPos, 1.0);
    world = vec3(dot(r0, p), dot(r1, p), dot(r2, p));
    normal = vec3(dot(r0.xyz, aNormal), dot(r1.xyz, aNormal), dot(r2.xyz, aNormal));
#else
    world = (uModel * vec4(aPos, 1.0)).xyz;
    normal = mat3(uModel) * aNormal;
#endif
}

#ifdef SHADOW
void main() {
    vec3 world, normal;
    place(world, normal);
    gl_Position = uLightViewProj * vec4(world, 1.0);
}
#else
#include "lighting.glsl"
void main() {
    vec3 world, normal;
    place(world, normal);
    light(world, normalize(normal), aColor.rgb * uTint.rgb, uGlow);
    gl_Position = uViewProj * vec4(world, 1.0);
}
#endif
