#version 330

in vec2 fragTexCoord;
in vec4 fragColor;

uniform sampler2D tex;
out vec4 finalColor;

void main()
{
    vec4 texelColor = texture(tex, fragTexCoord);

    if (texelColor.a >= 0.0) {
        finalColor = texelColor * 1.15;
    } else {
        finalColor = texelColor;
    }
}
