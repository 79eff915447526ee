#version 330

in vec2 fragTexCoord;
in vec4 fragColor;

uniform sampler2D tex;
uniform float u_time;

out vec4 finalColor;

void main()
{
    vec4 texelColor = texture(tex, fragTexCoord);
    float n_time = u_time / 1000.0;

    if (texelColor.a >= 0.0) {
        finalColor = vec4(n_time, texelColor.g, texelColor.b, texelColor.a);
    } else {
        finalColor = texelColor;
    }
}
