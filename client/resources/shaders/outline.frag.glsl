#version 330

in vec2 fragTexCoord;
in vec4 fragColor;

uniform sampler2D tex;
out vec4 finalColor;

uniform vec2 u_tex_size;
uniform float u_outline_size;
uniform vec4 u_outline_color;

void main()
{
    vec4 texel = texture(tex, fragTexCoord);
    vec2 texelScale = vec2(u_outline_size / u_tex_size.x, u_outline_size / u_tex_size.y);

    vec4 corners = vec4(0.0);
    corners.x = texture(tex, fragTexCoord + vec2(texelScale.x, texelScale.y)).a;
    corners.y = texture(tex, fragTexCoord + vec2(texelScale.x, -texelScale.y)).a;
    corners.z = texture(tex, fragTexCoord + vec2(-texelScale.x, texelScale.y)).a;
    corners.w = texture(tex, fragTexCoord + vec2(-texelScale.x, -texelScale.y)).a;

    float outline = min(dot(corners, vec4(1.0)), 1.0);
    vec4 color = mix(vec4(0.0), u_outline_color, outline);
    finalColor = mix(color, texel, texel.a);
}
