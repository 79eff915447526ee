// shaders/blur.fs
#version 330

in vec2 fragTexCoord;
out vec4 finalColor;

uniform sampler2D tex;
uniform vec2 resolution;
uniform vec2 direction; // (1.0, 0.0) for horizontal, (0.0, 1.0) for vertical

void main() {
    vec2 texelSize = 1.0 / resolution;
    vec4 result = vec4(0.0);
    float weights[5] = float[](0.227, 0.194, 0.121, 0.054, 0.016);

    for (int i = -4; i <= 4; i++) {
        result += texture(tex, fragTexCoord + direction * texelSize * float(i)) * weights[abs(i)];
    }

    finalColor = result;
}
