// The lit world's fragments where no shadow falls: the vertex's colour in full sun, with no shadow-map lookup.
precision mediump float;
in vec3 vSun;
out vec4 fragColor;

void main() { fragColor = vec4(vSun, 1.0); }
