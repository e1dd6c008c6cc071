// What every lit and shadow program of one view shares: the cameras, the light and the fog, filled once per
// view by the renderer (binding point 0).
layout(std140) uniform Frame {
    mat4 uViewProj;       // the view's camera
    mat4 uLightViewProj;  // the sun's shadow camera
    vec4 uLightDir;       // xyz: where the light travels
    vec4 uLightColor;
    vec4 uSkyAmbient;
    vec4 uGroundAmbient;
    vec4 uCameraPos;      // xyz: the eye
    vec4 uFogColor;
    vec4 uFogShadow;      // fog start, fog end, one shadow-map texel, shadow strength (0 for no shadows)
};
