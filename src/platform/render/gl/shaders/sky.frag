// The sky's fragments pass on the colour of its grid.
precision mediump float;
in vec3 vColour;
out vec4 fragColor;
void main() { fragColor = vec4(vColour, 1.0); }
