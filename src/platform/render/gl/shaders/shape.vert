// The simple shapes (boxes, spheres, capsules, cylinders), one instance each; SHADOW draws depth only.
#include "frame.glsl"
#include "shape_instance.glsl"
#ifdef SHADOW
void main() { gl_Position = uLightViewProj * instanceWorld(instanceModel()); }
#else
#include "lighting.glsl"
void main() {
    mat4 model = instanceModel();
    vec4 world = instanceWorld(model);
    vec3 n = normalize(mat3(model) * (aNormal / max(abs(iSize.xyz), vec3(1e-4))));
    light(world.xyz, n, iColor.rgb, vec3(0.0));
    gl_Position = uViewProj * world;
}
#endif
