// The instanced shape's inputs and its placement in the world, shared by the lit and the shadow variant.
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aCap;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iSize;
layout(location = 8) in vec4 iColor;
mat4 instanceModel() { return mat4(iModel0, iModel1, iModel2, iModel3); }
vec4 instanceWorld(mat4 model) { return model * vec4(aPos * iSize.xyz + vec3(0.0, aCap * iSize.w, 0.0), 1.0); }
