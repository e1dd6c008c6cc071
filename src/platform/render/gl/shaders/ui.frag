// Every UI quad's shape: rounded rectangles, ellipses, rings and soft discs as distance functions (SHAPES),
// glyphs of the font's distance-field atlas (GLYPHS), so edges stay smooth at any size, or pictures of the
// picture atlas (PICTURES). They are separate programs: a software rasteriser runs every branch of a shader,
// so one program for all would sample the atlases under every panel. Writes premultiplied colour.
precision highp float;
in vec2 vLocal;
in vec2 vCentre;
in vec2 vHalf;
in vec2 vUv;
in vec4 vColor;
in vec4 vParams;  // kind, radius or line width, fill edge, softness or glyph threshold
in vec2 vStyle;   // gradient, clip below
uniform sampler2D uAtlas;     // the font's distance field
uniform sampler2D uPictures;  // premultiplied pictures
out vec4 fragColor;

float coverage(float d, float softness) {
    if (softness > 0.0) return 1.0 - smoothstep(-softness, softness, d);
    float w = max(fwidth(d), 1e-4);
    return clamp(0.5 - d / w, 0.0, 1.0);
}

void main() {
    if (vLocal.x > vParams.z || vLocal.y < vStyle.y) discard;
    vec2 p = vLocal - vCentre;
#ifdef PICTURES
    vec4 texel = texture(uPictures, vUv);
    fragColor = vec4(texel.rgb * vColor.rgb, texel.a) * vColor.a;
    if (fragColor.a <= 0.002) discard;
    return;
#endif
#ifdef GLYPHS
    float dist = texture(uAtlas, vUv).r;
    float w = max(fwidth(dist) * 0.75, 0.004);
    float a = smoothstep(vParams.w - w, vParams.w + w, dist);
#else
    int kind = int(vParams.x + 0.5);
    float a;
    if (kind == 0) {
        float r = min(vParams.y, min(vHalf.x, vHalf.y));
        vec2 q = abs(p) - vHalf + vec2(r);
        a = coverage(length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r, vParams.w);
    } else {
        vec2 h = max(vHalf, vec2(1e-4));
        float e = length(p / h);
        float d = (e - 1.0) * min(h.x, h.y);
        if (kind == 3) a = pow(clamp(1.0 - e, 0.0, 1.0), 1.2);
        else if (kind == 4) a = coverage(abs(d + vParams.y * 0.5) - vParams.y * 0.5, 0.0);
        else a = coverage(d, vParams.w);
    }
#endif
    vec3 rgb = vColor.rgb;
    if (vStyle.x != 0.0 && vHalf.y > 0.0) rgb *= 1.0 + vStyle.x * clamp(p.y / vHalf.y, -1.0, 1.0);
    float alpha = vColor.a * a;
    if (alpha <= 0.002) discard;
    fragColor = vec4(rgb * alpha, alpha);
}
