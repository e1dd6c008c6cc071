// The lit world's fragments: one shadow-map comparison (bilinear, so a soft edge) mixes the vertex's colours
// in sun and in shade.
precision highp float;
precision mediump sampler2DShadow;
#include "frame.glsl"
in vec3 vSun;
in vec3 vShade;
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

void main() {
    // What the shadow map does not cover is in the sun; so is everything of a view without shadows.
    vec3 inside = step(vec3(0.0), vShadow) * step(vShadow, vec3(1.0));
    float s = texture(uShadowMap, vec3(vShadow.xy, vShadow.z - 0.0008));
    s = mix(1.0, s, inside.x * inside.y * inside.z * uFogShadow.w);
    fragColor = vec4(mix(vShade, vSun, s), 1.0);
}
