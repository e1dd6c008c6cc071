// The world's lighting: one warm sun with a soft shadow, sky and ground ambient, a specular glint, a rim
// and distance fog into the horizon.
precision highp float;
precision mediump sampler2DShadow;
#include "frame.glsl"
in vec3 vNormal;
in vec3 vWorld;
in vec3 vColor;
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

float shadowAt(vec3 p) {
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Two bilinear comparisons half a texel apart: eight depth tests, a soft edge for little cost.
    float z = p.z - 0.0008;
    vec2 o = vec2(uFogShadow.z * 0.6, uFogShadow.z * 0.25);
    float s = texture(uShadowMap, vec3(p.xy + o, z));
    s += texture(uShadowMap, vec3(p.xy - o, z));
    return s * 0.5;
}

void main() {
    vec3 n = normalize(vNormal);
    vec3 albedo = vColor * vColor;  // sRGB to linear, near enough for flat colours
    vec3 l = -uLightDir.xyz;
    float ndl = max(dot(n, l), 0.0);
    float lit = ndl > 0.0 ? shadowAt(vShadow) : 0.0;
    vec3 v = normalize(uCameraPos.xyz - vWorld);
    vec3 h = normalize(l + v);
    float nh = max(dot(n, h), 0.0);
    nh *= nh; nh *= nh; nh *= nh; nh *= nh; nh *= nh;  // ^32
    float specular = nh * 0.22 * lit;
    float rim = 1.0 - max(dot(n, v), 0.0);
    rim *= rim; rim *= rim * 0.12;
    vec3 ambient = mix(uGroundAmbient.rgb, uSkyAmbient.rgb, n.y * 0.5 + 0.5);
    vec3 c = albedo * (ambient + uLightColor.rgb * ndl * lit) + uLightColor.rgb * specular + uSkyAmbient.rgb * rim;
    c = c / (1.0 + c * 0.25);  // a soft shoulder keeps highlights from clipping
    c = sqrt(c);
    float fog = smoothstep(uFogShadow.x, uFogShadow.y, length(vWorld - uCameraPos.xyz));
    fragColor = vec4(mix(c, uFogColor.rgb, fog), 1.0);
}
