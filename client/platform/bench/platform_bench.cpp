// platform_bench - figures for the platform layer: baking the client's 86 fonts (on the window
// thread, and rasterised on two workers while the window thread uploads), and the frame time of
// a busy table (2,000 rotated 64 x 98 cards and 200 lines of text, no frame limit) split into
// our own CPU work and the time spent inside OpenGL submission and buffer swaps.
// Prints figures only; run it under Xvfb on a machine without a display.
#include "platform_hooks.h"
#include "raylib.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Wall-clock seconds since the given time, taken from the monotonic steady clock so that clock
// adjustments cannot skew a run.
double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// CPU seconds used by the whole process so far (all threads)
double ProcessCpuSeconds()
{
    // CLOCK_PROCESS_CPUTIME_ID sums every thread, so for the worker bake this figure includes both
    // workers and can exceed the wall time.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Other work on the machine skews wall times: print the load next to them
std::string LoadAverage()
{
    // The first field of /proc/loadavg is the one-minute average. If the file cannot be read, the
    // string stays empty and "unknown" is printed instead.
    std::ifstream in("/proc/loadavg");
    std::string oneMinute;
    in >> oneMinute;
    return oneMinute.empty() ? "unknown" : oneMinute;
}

std::vector<unsigned char> ReadBytes(const std::string &path)
{
    // A missing or unreadable file gives an empty vector, because the stream iterator starts at
    // end. FontFigures relies on that emptiness to detect absent fonts.
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

std::vector<int> ClientCodepoints()
{
    // Space plus seven inclusive ranges gives 1 + 94 + 96 + 336 + 144 + 256 + 256 + 112 = 1295
    // code points per font.
    std::vector<int> codepoints{ 32 };
    const int ranges[][2] = { { 33, 126 },    { 160, 255 },   { 256, 591 },  { 880, 1023 },
                              { 7936, 8191 }, { 1024, 1279 }, { 8192, 8303 } };
    for (const auto &range : ranges)
        for (int c = range[0]; c <= range[1]; c++) codepoints.push_back(c);
    return codepoints;
}

// One font to bake: which TTF bytes and what pixel size. The pointer does not own the bytes, so
// the vectors in FontFigures must outlive every job.
struct FontJob
{
    const std::vector<unsigned char> *ttf;
    int size;
};

std::vector<FontJob> ClientFontJobs(const std::vector<unsigned char> &regular, const std::vector<unsigned char> &bold)
{
    std::vector<FontJob> jobs;
    // Sizes 6, 8, … 90 are 43 sizes, and two faces give the 86 fonts in the header.
    for (const auto *ttf : { &regular, &bold })
        for (int size = 6; size <= 90; size += 2) jobs.push_back(FontJob{ ttf, size });
    return jobs;
}

// The client's start-up: LoadFontFromMemory for each font in turn
double BakeOnWindowThread(const std::vector<FontJob> &jobs, std::vector<int> codepoints, long long &atlasPixels)
{
    std::vector<Font> fonts;
    // Reset on each call, so after several runs the caller holds the pixel count of the last run
    // only.
    atlasPixels = 0;
    auto start = Clock::now();
    for (const FontJob &job : jobs)
        fonts.push_back(LoadFontFromMemory(".ttf", job.ttf->data(), static_cast<int>(job.ttf->size()), job.size,
                                           codepoints.data(), static_cast<int>(codepoints.size())));
    // The clock stops before the atlas sizes are read and the fonts unloaded, so only loading is
    // timed.
    double seconds = Seconds(start);
    for (Font &font : fonts) {
        atlasPixels += static_cast<long long>(font.texture.width) * font.texture.height;
        UnloadFont(font);
    }
    return seconds;
}

// Two workers rasterise and pack; the window thread uploads each atlas as it arrives
double BakeOnWorkers(const std::vector<FontJob> &jobs, std::vector<int> codepoints, int workerCount,
                     double &uploadSeconds)
{
    struct Baked
    {
        size_t job;
        GlyphInfo *glyphs;
        Rectangle *recs;
        Image atlas;
    };
    std::mutex mutex;
    std::condition_variable ready;
    std::queue<Baked> done;
    // Each next++ hands out a distinct job index, so every job is baked by exactly one worker. A
    // worker quits once its index passes the end.
    std::atomic<size_t> next{ 0 };
    const int count = static_cast<int>(codepoints.size());

    auto start = Clock::now();
    std::vector<std::thread> workers;
    for (int w = 0; w < workerCount; w++)
        workers.emplace_back([&] {
            // Workers only read jobs and codepoints, which no thread writes while they run.
            for (size_t i = next++; i < jobs.size(); i = next++) {
                const FontJob &job = jobs[i];
                Baked baked{ i,
                             LoadFontData(job.ttf->data(), static_cast<int>(job.ttf->size()), job.size,
                                          codepoints.data(), count, FONT_DEFAULT),
                             nullptr,
                             {} };
                // Padding 4 here must match glyphPadding set on the Font below. The recs array is
                // allocated by this call and ends up owned by the Font.
                baked.atlas = GenImageFontAtlas(baked.glyphs, &baked.recs, count, job.size, 4, 0);
                std::lock_guard<std::mutex> lock(mutex);
                // Baked is copied into the queue with its raw pointers; ownership of glyphs, recs
                // and atlas pixels moves with it to the window thread.
                done.push(baked);
                ready.notify_one();
            }
        });

    std::vector<Font> fonts(jobs.size());
    uploadSeconds = 0;
    // Exactly jobs.size() results are taken, one per job, so the loop ends only when every worker
    // has pushed all it claimed.
    for (size_t received = 0; received < jobs.size(); received++) {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate re-checks the queue, so a spurious wakeup or a notify that came before the
        // wait does not lose a result.
        ready.wait(lock, [&] { return !done.empty(); });
        Baked baked = done.front();
        done.pop();
        // The lock is dropped before uploading, so workers can keep pushing during the GL work.
        lock.unlock();
        auto uploadStart = Clock::now();
        Font font{};
        font.baseSize = jobs[baked.job].size;
        font.glyphCount = count;
        font.glyphPadding = 4;
        font.glyphs = baked.glyphs;
        font.recs = baked.recs;
        // The texture upload is a GL call, so it stays on the window thread that created the
        // context in main.
        font.texture = LoadTextureFromImage(baked.atlas);
        UnloadImage(baked.atlas);
        // Storing by job index rather than by arrival order keeps each font in its job's slot,
        // whichever worker finishes first.
        fonts[baked.job] = font;
        uploadSeconds += Seconds(uploadStart);
    }
    // Joining before reading the clock makes the wall time cover the workers' full exit.
    for (std::thread &w : workers) w.join();
    double seconds = Seconds(start);
    // UnloadFont frees the glyphs, recs and texture that the loop moved into each Font.
    for (Font &font : fonts) UnloadFont(font);
    return seconds;
}

// Where the time of the worker path goes, all on one thread
void BakeStages(const std::vector<FontJob> &jobs, std::vector<int> codepoints)
{
    const int count = static_cast<int>(codepoints.size());
    double rasterise = 0, pack = 0, upload = 0;
    long long atlasPixels = 0;
    for (const FontJob &job : jobs) {
        auto t0 = Clock::now();
        GlyphInfo *glyphs = LoadFontData(job.ttf->data(), static_cast<int>(job.ttf->size()), job.size,
                                         codepoints.data(), count, FONT_DEFAULT);
        auto t1 = Clock::now();
        Rectangle *recs = nullptr;
        // Same padding and pack method as the worker path, so the stage times add up to what the
        // workers and window thread share.
        Image atlas = GenImageFontAtlas(glyphs, &recs, count, job.size, 4, 0);
        auto t2 = Clock::now();
        Texture2D texture = LoadTextureFromImage(atlas);
        auto t3 = Clock::now();
        rasterise += std::chrono::duration<double>(t1 - t0).count();
        pack += std::chrono::duration<double>(t2 - t1).count();
        upload += std::chrono::duration<double>(t3 - t2).count();
        atlasPixels += static_cast<long long>(atlas.width) * atlas.height;
        UnloadImage(atlas);
        UnloadTexture(texture);
        MemFree(recs);
        UnloadFontData(glyphs, count);
    }
    std::printf("  stages on one thread: LoadFontData %.1f ms, GenImageFontAtlas %.1f ms, LoadTextureFromImage %.1f ms "
                "(%.1f Mpx)\n",
                rasterise * 1000, pack * 1000, upload * 1000, atlasPixels / 1e6);
}

void FontFigures()
{
    std::vector<unsigned char> regular = ReadBytes(PLAY_FONT_DIR "/Play-Regular.ttf");
    std::vector<unsigned char> bold = ReadBytes(PLAY_FONT_DIR "/Play-Bold.ttf");
    if (regular.empty() || bold.empty()) {
        std::printf("fonts: Play not found under %s (fonts-play)\n", PLAY_FONT_DIR);
        return;
    }
    std::vector<FontJob> jobs = ClientFontJobs(regular, bold);
    std::vector<int> codepoints = ClientCodepoints();
    std::printf("fonts: %zu fonts x %zu code points (goal: all in <= 300 ms); load average %s on %u cores\n",
                jobs.size(), codepoints.size(), LoadAverage().c_str(), std::thread::hardware_concurrency());

    // Best of three by wall time. The printed CPU figure belongs to that same best run, not to an
    // average.
    const int runs = 3;
    double best = 1e9, bestCpu = 0;
    long long atlasPixels = 0;
    for (int r = 0; r < runs; r++) {
        double cpuStart = ProcessCpuSeconds();
        double seconds = BakeOnWindowThread(jobs, codepoints, atlasPixels);
        if (seconds < best) {
            best = seconds;
            bestCpu = ProcessCpuSeconds() - cpuStart;
        }
    }
    std::printf(
        "  LoadFontFromMemory, window thread only : %7.1f ms wall, %7.1f ms CPU (best of %d), atlases %.1f Mpx\n",
        best * 1000, bestCpu * 1000, runs, atlasPixels / 1e6);

    double bestWorkers = 1e9, workersCpu = 0, upload = 0;
    for (int r = 0; r < runs; r++) {
        double u = 0, cpuStart = ProcessCpuSeconds();
        // Two workers, matching the header. Their CPU plus the window thread's is what workersCpu
        // reports.
        double seconds = BakeOnWorkers(jobs, codepoints, 2, u);
        if (seconds < bestWorkers) {
            bestWorkers = seconds;
            upload = u;
            workersCpu = ProcessCpuSeconds() - cpuStart;
        }
    }
    std::printf(
        "  2 workers rasterise, window uploads    : %7.1f ms wall, %7.1f ms CPU (best of %d), uploads %.1f ms of it\n",
        bestWorkers * 1000, workersCpu * 1000, runs, upload * 1000);
    BakeStages(jobs, codepoints);
}

void FrameFigures()
{
    std::vector<unsigned char> regular = ReadBytes(PLAY_FONT_DIR "/Play-Regular.ttf");
    std::vector<int> codepoints = ClientCodepoints();
    Font font = LoadFontFromMemory(".ttf", regular.data(), static_cast<int>(regular.size()), 16, codepoints.data(),
                                   static_cast<int>(codepoints.size()));

    // The card is a 64 x 98 fill with a 3-pixel dark border: columns 0–2 and 61–63, and rows 0–2
    // and 95–97.
    Image cardImage = GenImageColor(64, 98, Color{ 200, 170, 120, 255 });
    Color *pixels = static_cast<Color *>(cardImage.data);
    for (int y = 0; y < 98; y++)
        for (int x = 0; x < 64; x++)
            if ((x < 3) || (y < 3) || (x > 60) || (y > 94)) pixels[y * 64 + x] = Color{ 60, 40, 20, 255 };
    Texture2D card = LoadTextureFromImage(cardImage);
    UnloadImage(cardImage);

    std::vector<std::string> lines;
    for (int i = 0; i < 200; i++)
        lines.push_back(
            "Line " + std::to_string(i) +
            ": Kraken plays Tidal Surge, +3 attack \xE2\x80\x94 \xCE\xB1\xCE\xB2\xCE\xB3 \xD0\xB0\xD0\xB1\xD0\xB2");

    // A target of 0 removes raylib's frame wait, so EndDrawing returns as soon as the swap does.
    SetTargetFPS(0);
    auto drawFrame = [&](int frame) {
        BeginDrawing();
        ClearBackground(Color{ 89, 153, 106, 255 });
        for (int i = 0; i < 2000; i++) {
            // The modulo spreads cards over x 18..1317 and y 20..879, inside the 1336 x 900
            // window. For example, i = 40 gives x = 1498 % 1300 + 18 = 216.
            float x = static_cast<float>((i * 37) % 1300 + 18), y = static_cast<float>((i * 53) % 860 + 20);
            // The origin at the card's centre makes each card rotate about its middle. The angle
            // steps 3 degrees per frame, so consecutive frames differ.
            DrawTexturePro(card, Rectangle{ 0, 0, 64, 98 }, Rectangle{ x, y, 64, 98 }, Vector2{ 32, 49 },
                           static_cast<float>((i * 7 + frame * 3) % 360), WHITE);
        }
        for (int i = 0; i < 200; i++)
            DrawTextEx(font, lines[i].c_str(),
                       Vector2{ static_cast<float>(10 + (i / 50) * 330), static_cast<float>(10 + (i % 50) * 17) }, 16,
                       1, WHITE);
        EndDrawing();
    };

    // Warm-up frames are not timed.
    for (int f = 0; f < 5; f++) drawFrame(f);  // warm up
    // Its result is dropped; the counts read after the timed loop are divided by the 40 timed
    // frames.
    brasswick::platform::hooks::TakeRenderStats();
    const int frames = 40;
    auto start = Clock::now();
    for (int f = 0; f < frames; f++) drawFrame(f);
    // Average wall time of one timed frame in seconds.
    double total = Seconds(start) / frames;
    brasswick::platform::hooks::RenderStats stats = brasswick::platform::hooks::TakeRenderStats();
    double gl = stats.glSeconds / frames;

    std::printf("frame: 2000 rotated 64x98 quads + 200 text lines, %dx%d, no frame limit (goal: own CPU <= 2 ms)\n",
                GetScreenWidth(), GetScreenHeight());
    std::printf("  wall time per frame                    : %7.2f ms\n", total * 1000);
    std::printf("  inside GL submission and swap          : %7.2f ms\n", gl * 1000);
    // Own CPU work is derived as wall time minus GL time. For example, 3.10 ms wall with 2.40 ms
    // in GL prints 0.70 ms.
    std::printf("  own CPU work (batching, text, layout)  : %7.2f ms\n", (total - gl) * 1000);
    std::printf("  per frame: %.0f vertices, %.1f draw calls, %.1f batch flushes\n",
                static_cast<double>(stats.vertices) / frames, static_cast<double>(stats.drawCalls) / frames,
                static_cast<double>(stats.flushes) / frames);

    UnloadTexture(card);
    UnloadFont(font);
}

}  // namespace

int main()
{
    SetTraceLogLevel(LOG_WARNING);
    // The window, and with it the GL context, must exist before any font or texture is loaded,
    // since both benchmarks upload textures.
    InitWindow(1336, 900, "platform_bench");
    // Without a display, InitWindow does not produce a ready window, and the program exits with
    // status 1 before touching GL.
    if (!IsWindowReady()) {
        std::printf("no window: run under xvfb-run\n");
        return 1;
    }
    FontFigures();
    FrameFigures();
    CloseWindow();
    return 0;
}
