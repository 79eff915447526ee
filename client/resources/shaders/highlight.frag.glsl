#version 330

in vec2 fragTexCoord;
in vec4 fragColor;
out vec4 finalColor;

uniform sampler2D tex;
uniform vec4 u_color;
uniform float u_intensity;

void main()
{
    vec4 texelColor = texture(tex, fragTexCoord);

    if (texelColor.a > 0) {
        finalColor = mix(texelColor, u_color, u_intensity);
    } else {
        finalColor = texelColor;
    }
}
