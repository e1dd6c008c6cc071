// Every UI quad's shape as a distance function: rounded rectangles, ellipses, rings, soft discs and glyphs of
// the font's distance-field atlas, so edges stay smooth at any size. Writes premultiplied colour.
precision highp float;
in vec2 vLocal;
in vec2 vCentre;
in vec2 vHalf;
in vec2 vUv;
in vec4 vColor;
in vec4 vParams;
in vec2 vStyle;
uniform sampler2D uAtlas;
out vec4 fragColor;

float coverage(float d, float softness) {
    if (softness > 0.0) return 1.0 - smoothstep(-softness, softness, d);
    float w = max(fwidth(d), 1e-4);
    return clamp(0.5 - d / w, 0.0, 1.0);
}

void main() {
    if (vLocal.x > vParams.z || vLocal.y < vStyle.y) discard;
    int kind = int(vParams.x + 0.5);
    vec2 p = vLocal - vCentre;
    float a = 1.0;
    if (kind == 2) {
        float dist = texture(uAtlas, vUv).r;
        float w = max(fwidth(dist) * 0.75, 0.004);
        a = smoothstep(vParams.w - w, vParams.w + w, dist);
    } else if (kind == 1 || kind == 3 || kind == 4) {
        vec2 h = max(vHalf, vec2(1e-4));
        float r = min(h.x, h.y);
        float d = (length(p / h) - 1.0) * r;
        if (kind == 3) a = pow(clamp(1.0 - length(p / h), 0.0, 1.0), 1.2);
        else if (kind == 4) a = coverage(abs(d + vParams.y * 0.5) - vParams.y * 0.5, 0.0);
        else a = coverage(d, vParams.w);
    } else {
        float r = min(vParams.y, min(vHalf.x, vHalf.y));
        vec2 q = abs(p) - vHalf + vec2(r);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        a = coverage(d, vParams.w);
    }
    vec3 rgb = vColor.rgb;
    if (vStyle.x != 0.0 && vHalf.y > 0.0) rgb *= 1.0 + vStyle.x * clamp(p.y / vHalf.y, -1.0, 1.0);
    float alpha = vColor.a * a;
    if (alpha <= 0.002) discard;
    fragColor = vec4(rgb * alpha, alpha);
}
