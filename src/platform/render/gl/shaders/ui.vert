// The UI batch: quads expanded on the CPU, in window pixels.
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aCentre;
layout(location = 3) in vec2 aHalf;
layout(location = 4) in vec2 aUv;
layout(location = 5) in vec4 aColor;
layout(location = 6) in vec4 aParams;
layout(location = 7) in vec2 aStyle;
uniform vec2 uScreen;
out vec2 vLocal;
out vec2 vCentre;
out vec2 vHalf;
out vec2 vUv;
out vec4 vColor;
out vec4 vParams;
out vec2 vStyle;
void main() {
    vLocal = aLocal; vCentre = aCentre; vHalf = aHalf; vUv = aUv; vColor = aColor; vParams = aParams; vStyle = aStyle;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
