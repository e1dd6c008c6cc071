// The simple shapes (boxes, spheres, capsules, cylinders), one instance each; SHADOW draws depth only.
#include "frame.glsl"
#include "shape_instance.glsl"
#ifdef SHADOW
void main() { gl_Position = uLightViewProj * instanceWorld(instanceModel()); }
#else
out vec3 vNormal;
out vec3 vWorld;
out vec3 vColor;
out vec3 vShadow;
void main() {
    mat4 model = instanceModel();
    vec4 world = instanceWorld(model);
    vec3 n = normalize(mat3(model) * (aNormal / max(abs(iSize.xyz), vec3(1e-4))));
    vNormal = n;
    vWorld = world.xyz;
    vColor = iColor.rgb;
    vec4 s = uLightViewProj * vec4(world.xyz + n * 0.025, 1.0);
    vShadow = s.xyz * 0.5 + 0.5;
    gl_Position = uViewProj * world;
}
#endif
