#version 330

in vec2 fragTexCoord;
in vec4 fragColor;

uniform sampler2D tex;
out vec4 finalColor;

const float renderWidth = 256;
const float renderHeight = 392;

uniform float u_grain;

void main()
{
    float dx = u_grain * (1.0 / renderWidth);
    float dy = u_grain * (1.0 / renderHeight);

    vec2 coord = vec2(dx * round(fragTexCoord.x / dx), dy * round(fragTexCoord.y / dy));

    finalColor = texture(tex, coord);
}
