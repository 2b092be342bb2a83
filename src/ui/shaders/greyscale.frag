#version 440
// A disabled control's look: luminance (Rec. 709 weights) in red, green and
// blue, alpha kept; `amount` blends from the plain look (0) to grey (1).

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float amount;
};

layout(binding = 1) uniform sampler2D source;

void main() {
    vec4 colour = texture(source, qt_TexCoord0);
    float grey = dot(colour.rgb, vec3(0.2126, 0.7152, 0.0722));
    fragColor = mix(colour, vec4(grey, grey, grey, colour.a), amount) * qt_Opacity;
}
