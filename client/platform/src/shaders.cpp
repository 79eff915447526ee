/**********************************************************************************************
*
*   shaders.cpp - GLSL programs with raylib's attribute and uniform names
*
*   Every program is linked with fixed attribute locations (vertexPosition 0, vertexTexCoord 1,
*   vertexNormal 2, vertexColor 3, vertexTangent 4, vertexTexCoord2 5), so one vertex array
*   serves them all. The batch sets `mvp`, `colDiffuse` (white) and `texture0` (unit 0) when a
*   program has them; the texture is always bound to unit 0, so a sampler with another name
*   (a fresh sampler uniform is 0) samples it too. A stage that fails to compile or a program
*   that fails to link gives shader id 0; NULL code selects the default stage.
*
**********************************************************************************************/
#include "platform_internal.h"

#include <epoxy/gl.h>

#include <cstdlib>

namespace brasswick::platform {
namespace {

//----------------------------------------------------------------------------------
// Defines and module functions
//----------------------------------------------------------------------------------
const char *const kDefaultVertexShader = R"(#version 330
in vec3 vertexPosition;
in vec2 vertexTexCoord;
in vec4 vertexColor;
out vec2 fragTexCoord;
out vec4 fragColor;
uniform mat4 mvp;
void main()
{
    fragTexCoord = vertexTexCoord;
    fragColor = vertexColor;
    gl_Position = mvp*vec4(vertexPosition, 1.0);
}
)";

const char *const kDefaultFragmentShader = R"(#version 330
in vec2 fragTexCoord;
in vec4 fragColor;
out vec4 finalColor;
uniform sampler2D texture0;
uniform vec4 colDiffuse;
void main()
{
    finalColor = texture(texture0, fragTexCoord)*colDiffuse*fragColor;
}
)";

GLuint CompileStage(GLenum stage, const char *source)
{
    GLuint id = glCreateShader(stage);
    glShaderSource(id, 1, &source, nullptr);
    glCompileShader(id);
    GLint ok = GL_FALSE;
    glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return id;

    char log[2048] = { 0 };
    glGetShaderInfoLog(id, sizeof(log), nullptr, log);
    TraceLog(LOG_WARNING, "SHADER: [ID %u] Failed to compile %s shader code", id,
             (stage == GL_VERTEX_SHADER) ? "vertex" : "fragment");
    TraceLog(LOG_WARNING, "SHADER: [ID %u] Compile error: %s", id, log);
    glDeleteShader(id);
    return 0;
}

// Compile both stages and link them; 0 on any failure
GLuint BuildProgram(const char *vsCode, const char *fsCode)
{
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vsCode);
    GLuint fs = (vs != 0) ? CompileStage(GL_FRAGMENT_SHADER, fsCode) : 0;
    if ((vs == 0) || (fs == 0)) {
        if (vs != 0) glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, kAttribPosition, "vertexPosition");
    glBindAttribLocation(program, kAttribTexCoord, "vertexTexCoord");
    glBindAttribLocation(program, kAttribNormal, "vertexNormal");
    glBindAttribLocation(program, kAttribColor, "vertexColor");
    glBindAttribLocation(program, kAttribTangent, "vertexTangent");
    glBindAttribLocation(program, kAttribTexCoord2, "vertexTexCoord2");
    glLinkProgram(program);
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);

    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return program;
    char log[2048] = { 0 };
    glGetProgramInfoLog(program, sizeof(log), nullptr, log);
    TraceLog(LOG_WARNING, "SHADER: [ID %u] Failed to link shader program: %s", program, log);
    glDeleteProgram(program);
    return 0;
}

// raylib's default names for the location table
void FillLocations(GLuint program, int *locs)
{
    for (int i = 0; i < RL_MAX_SHADER_LOCATIONS; i++) locs[i] = -1;
    locs[SHADER_LOC_VERTEX_POSITION] = glGetAttribLocation(program, "vertexPosition");
    locs[SHADER_LOC_VERTEX_TEXCOORD01] = glGetAttribLocation(program, "vertexTexCoord");
    locs[SHADER_LOC_VERTEX_TEXCOORD02] = glGetAttribLocation(program, "vertexTexCoord2");
    locs[SHADER_LOC_VERTEX_NORMAL] = glGetAttribLocation(program, "vertexNormal");
    locs[SHADER_LOC_VERTEX_TANGENT] = glGetAttribLocation(program, "vertexTangent");
    locs[SHADER_LOC_VERTEX_COLOR] = glGetAttribLocation(program, "vertexColor");
    locs[SHADER_LOC_MATRIX_MVP] = glGetUniformLocation(program, "mvp");
    locs[SHADER_LOC_MATRIX_VIEW] = glGetUniformLocation(program, "matView");
    locs[SHADER_LOC_MATRIX_PROJECTION] = glGetUniformLocation(program, "matProjection");
    locs[SHADER_LOC_MATRIX_MODEL] = glGetUniformLocation(program, "matModel");
    locs[SHADER_LOC_MATRIX_NORMAL] = glGetUniformLocation(program, "matNormal");
    locs[SHADER_LOC_COLOR_DIFFUSE] = glGetUniformLocation(program, "colDiffuse");
    locs[SHADER_LOC_MAP_DIFFUSE] = glGetUniformLocation(program, "texture0");
    locs[SHADER_LOC_MAP_SPECULAR] = glGetUniformLocation(program, "texture1");
    locs[SHADER_LOC_MAP_NORMAL] = glGetUniformLocation(program, "texture2");
}

}  // namespace

unsigned BuildDefaultShader(int *locs)
{
    GLuint program = BuildProgram(kDefaultVertexShader, kDefaultFragmentShader);
    if (program != 0) FillLocations(program, locs);
    return program;
}

}  // namespace brasswick::platform

using namespace brasswick::platform;

//----------------------------------------------------------------------------------
// Shaders
//----------------------------------------------------------------------------------

// Compile and link a program from source (NULL = default stage); id 0 when it fails
Shader LoadShaderFromMemory(const char *vsCode, const char *fsCode)
{
    Shader shader{};
    if (!GpuReady()) {
        TraceLog(LOG_WARNING, "SHADER: No OpenGL context, shader not loaded");
        return shader;
    }
    if ((vsCode == nullptr) && (fsCode == nullptr)) return Shader{ rlGetShaderIdDefault(), rlGetShaderLocsDefault() };

    shader.id = BuildProgram((vsCode != nullptr) ? vsCode : kDefaultVertexShader,
                             (fsCode != nullptr) ? fsCode : kDefaultFragmentShader);
    if (shader.id == 0) return shader;
    shader.locs = static_cast<int *>(std::calloc(RL_MAX_SHADER_LOCATIONS, sizeof(int)));
    FillLocations(shader.id, shader.locs);
    TraceLog(LOG_INFO, "SHADER: [ID %u] Program shader loaded successfully", shader.id);
    return shader;
}

// Program linked and location table present
bool IsShaderValid(Shader shader)
{
    return (shader.id > 0) && (shader.locs != nullptr);
}

// Location of a uniform, -1 when the program has none (or the compiler removed it)
int GetShaderLocation(Shader shader, const char *uniformName)
{
    if (!GpuReady() || (shader.id == 0) || (uniformName == nullptr)) return -1;
    int location = glGetUniformLocation(shader.id, uniformName);
    if (location == -1)
        TraceLog(LOG_WARNING, "SHADER: [ID %u] Failed to find shader uniform: %s", shader.id, uniformName);
    return location;
}

// Location of a vertex attribute, -1 when absent
int GetShaderLocationAttrib(Shader shader, const char *attribName)
{
    if (!GpuReady() || (shader.id == 0) || (attribName == nullptr)) return -1;
    return glGetAttribLocation(shader.id, attribName);
}

// Set a uniform; pending draws with this shader are flushed first so they keep the old value
void SetShaderValue(Shader shader, int locIndex, const void *value, int uniformType)
{
    SetShaderValueV(shader, locIndex, value, uniformType, 1);
}

// Set a uniform array of `count` elements
void SetShaderValueV(Shader shader, int locIndex, const void *value, int uniformType, int count)
{
    if (!GpuReady() || (shader.id == 0) || (locIndex < 0) || (value == nullptr) || (count < 1)) return;
    if (CurrentShaderId() == shader.id) rlDrawRenderBatchActive();
    glUseProgram(shader.id);
    const float *f = static_cast<const float *>(value);
    const int *i = static_cast<const int *>(value);
    switch (uniformType) {
        case SHADER_UNIFORM_FLOAT: glUniform1fv(locIndex, count, f); break;
        case SHADER_UNIFORM_VEC2: glUniform2fv(locIndex, count, f); break;
        case SHADER_UNIFORM_VEC3: glUniform3fv(locIndex, count, f); break;
        case SHADER_UNIFORM_VEC4: glUniform4fv(locIndex, count, f); break;
        case SHADER_UNIFORM_INT: glUniform1iv(locIndex, count, i); break;
        case SHADER_UNIFORM_IVEC2: glUniform2iv(locIndex, count, i); break;
        case SHADER_UNIFORM_IVEC3: glUniform3iv(locIndex, count, i); break;
        case SHADER_UNIFORM_IVEC4: glUniform4iv(locIndex, count, i); break;
        case SHADER_UNIFORM_SAMPLER2D: glUniform1iv(locIndex, count, i); break;
        default: TraceLog(LOG_WARNING, "SHADER: Failed to set uniform value, data type not recognized");
    }
}

// Delete a program (the default one stays)
void UnloadShader(Shader shader)
{
    if (!GpuReady() || (shader.id == 0) || (shader.id == rlGetShaderIdDefault())) return;
    if (CurrentShaderId() == shader.id) EndShaderMode();
    glDeleteProgram(shader.id);
    std::free(shader.locs);
}

// Draw the following primitives with a shader (an invalid one selects the default)
void BeginShaderMode(Shader shader)
{
    SetShader(shader.id, shader.locs);
}

// Back to the default shader
void EndShaderMode(void)
{
    SetShader(0, nullptr);
}
