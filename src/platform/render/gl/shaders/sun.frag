// The sun's glow, added to the sky under it.
precision highp float;
in vec3 vDir;
uniform vec3 uSunDir;
out vec4 fragColor;
void main() {
    float sun = max(dot(normalize(vDir), uSunDir), 0.0);
    sun *= sun; sun *= sun; sun *= sun; sun *= sun; sun *= sun; sun *= sun; sun *= sun; sun *= sun;  // ^256
    fragColor = vec4(vec3(1.0, 0.9, 0.7) * sun * 0.6, 0.0);
}
