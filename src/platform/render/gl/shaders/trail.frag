// A ribbon brightest along the tip's edge and fading towards the base; or a four-pointed star with a soft core.
precision mediump float;
in vec4 vColor;
in vec3 vShape;
out vec4 fragColor;
void main() {
    float a;
    if (vShape.z < 0.5) {
        float u = vShape.x;
        a = u * u * (1.6 - 0.6 * u);
    } else {
        vec2 p = vShape.xy;
        vec2 q = abs(p);
        float core = exp(-dot(p, p) * 14.0);
        float rays = (1.0 - q.x) * exp(-q.y * 28.0) + (1.0 - q.y) * exp(-q.x * 28.0);
        a = min(core + rays, 1.0) * step(max(q.x, q.y), 1.0);
    }
    // Premultiplied with half the alpha, like the particles: light that adds up over what is behind it.
    fragColor = vec4(vColor.rgb * a, vColor.a * a * 0.5);
}
