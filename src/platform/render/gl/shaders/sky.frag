// A gradient sky from the horizon to the zenith, the far ground below it, and the sun's glow.
precision mediump float;
in vec3 vDir;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vDir);
    vec3 c;
    if (dir.y >= 0.0) c = mix(uHorizon, uZenith, sqrt(smoothstep(0.0, 0.7, dir.y)));
    else c = mix(uHorizon, uGround, smoothstep(0.0, 0.12, -dir.y));
    float sun = max(dot(dir, -uSunDir), 0.0);
    sun *= sun; sun *= sun; sun *= sun; sun *= sun; sun *= sun; sun *= sun; sun *= sun; sun *= sun;  // ^256
    fragColor = vec4(c + vec3(1.0, 0.9, 0.7) * sun * 0.6, 1.0);
}
