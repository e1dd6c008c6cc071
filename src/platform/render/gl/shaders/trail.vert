// Blade trails (ribbons in the world) and glints (stars facing the camera), one vertex stream.
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;  // premultiplied
layout(location = 2) in vec3 aShape;  // ribbon: across (0 at the base, 1 at the tip), 0, 0; star: x, y, 1
uniform mat4 uViewProj;
out vec4 vColor;
out vec3 vShape;
void main() {
    vColor = aColor;
    vShape = aShape;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
