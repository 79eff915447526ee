// platform_hooks.h - hooks for the platform layer's own tests and benchmarks (not public API).
// They feed input through the same handlers the GLFW callbacks use, and report where the time
// of the recent frames went.
#pragma once

namespace brasswick::platform::hooks {

// Input as GLFW reports it (action: 0 release, 1 press, 2 repeat)
void InjectKey(int key, int action);
void InjectChar(unsigned int codepoint);
void InjectMouseButton(int button, int action);
void InjectMouseMove(double x, double y);
void InjectScroll(double dx, double dy);

// Counters since the last call, then reset
struct RenderStats
{
    double glSeconds;     // inside OpenGL submission and buffer swaps
    long long flushes;    // batches submitted
    long long drawCalls;  // glDrawElements calls
    long long vertices;   // vertices submitted
    double glCpuSeconds;  // this thread's CPU time inside the same calls
};
RenderStats TakeRenderStats();

}  // namespace brasswick::platform::hooks
