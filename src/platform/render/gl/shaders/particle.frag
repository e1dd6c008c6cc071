// A soft round particle.
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float d = length(vCorner);
    if (d >= 1.0) discard;
    float a = vColor.a * pow(1.0 - d, 1.3);
    // Premultiplied with half the alpha: bright sparks add up, dark smoke still darkens.
    fragColor = vec4(vColor.rgb * a, a * 0.5);
}
