// Throughput of the compact codec on the records that matter for speed: the
// card catalogue at sign-in, an inventory update, the assets bundle at
// connect, and the mutation lists of a match. Prints Google Benchmark's table,
// then a summary in MB/s (10^6 bytes per second) and CPU time per operation
// (CPU rather than wall time, so other work on the machine distorts less).
//
// Goals (read, not asserted): bundle decode at 1 GB/s or more, a 20-mutation
// decode under 2 µs, encoding at least as fast as decoding.
#include "protocol/codec_protocol.h"
#include "protocol/compact/codec.h"
#include "sample_packets.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace compact = common::protocol::compact;
using common::protocol::Packet;
namespace packet = common::protocol::packet;

const Packet& settings_100() {
    static const Packet p = packet::ServerSettings{samples::settings(100)};
    return p;
}
const Packet& inventory_500() {
    static const Packet p = packet::InventoryOnUpdate{samples::inventory(500)};
    return p;
}
// About 10 MB: 200 textures of 50 KB.
const common::model::AssetsFile& bundle_10mb() {
    static const auto a = samples::assets(200, 50 * 1000);
    return a;
}
const Packet& mutations_20() {
    static const Packet p = packet::GameStateMutation{samples::mutations(20)};
    return p;
}

template <class T> void encode(benchmark::State& state, const T& value) {
    const size_t size = compact::encoded_size(value);
    for (auto _ : state) {
        std::vector<uint8_t> out = compact::encode(value);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.SetLabel(fmt::format("{} bytes", size));
}

template <class T> void decode(benchmark::State& state, const T& value) {
    const std::vector<uint8_t> bytes = compact::encode(value);
    for (auto _ : state) {
        auto result = compact::decode<T>(bytes);
        if (!result.value) {
            state.SkipWithError(result.error->text().c_str());
            break;
        }
        benchmark::DoNotOptimize(result.value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.SetLabel(fmt::format("{} bytes", bytes.size()));
}

// The whole receive path of one frame: payload walk plus packet decode.
void decode_frame(benchmark::State& state, const Packet& value) {
    const std::vector<uint8_t> frame = common::protocol::encode_frame(value);
    const auto payload = std::span(frame).subspan(common::protocol::kFramePrefixBytes);
    for (auto _ : state) {
        auto result = common::protocol::decode_payload(payload);
        benchmark::DoNotOptimize(result.packets.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
    state.SetLabel(fmt::format("{} bytes", frame.size()));
}

void register_all() {
    struct Subject {
        const char* name;
        void (*enc)(benchmark::State&);
        void (*dec)(benchmark::State&);
    };
    const Subject subjects[] = {
        {"settings_100_cards", [](benchmark::State& s) { encode(s, settings_100()); },
         [](benchmark::State& s) { decode(s, settings_100()); }},
        {"inventory_500_cards", [](benchmark::State& s) { encode(s, inventory_500()); },
         [](benchmark::State& s) { decode(s, inventory_500()); }},
        {"bundle_10mb", [](benchmark::State& s) { encode(s, bundle_10mb()); },
         [](benchmark::State& s) { decode(s, bundle_10mb()); }},
        {"mutations_20", [](benchmark::State& s) { encode(s, mutations_20()); },
         [](benchmark::State& s) { decode(s, mutations_20()); }},
    };
    for (const Subject& s : subjects) {
        benchmark::RegisterBenchmark((std::string("encode/") + s.name).c_str(), s.enc);
        benchmark::RegisterBenchmark((std::string("decode/") + s.name).c_str(), s.dec);
    }
    benchmark::RegisterBenchmark("decode_frame/mutations_20",
                                 [](benchmark::State& s) { decode_frame(s, mutations_20()); });
}

// The console table, then one summary line per benchmark (per median when
// repetitions are asked for).
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    // Colours only on a terminal, so saved figures stay plain text.
    SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            if (r.run_type == Run::RT_Aggregate ? r.aggregate_name != "median" : r.repetitions > 1) continue;
            auto it = r.counters.find("bytes_per_second");
            const double mb_per_s = it == r.counters.end() ? 0.0 : it->second.value / 1e6;
            const double ns = r.GetAdjustedCPUTime() * time_unit_ns(r.time_unit);
            lines_.push_back(
                fmt::format("  {:<36} {:>10.1f} MB/s {:>12}", r.benchmark_name(), mb_per_s, format_time(ns)));
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto& out = GetOutputStream();
        out << "\ncodec throughput (MB = 10^6 bytes) and CPU time per operation\n";
        for (const std::string& line : lines_) out << line << '\n';
    }

  private:
    static double time_unit_ns(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kNanosecond: return 1.0;
        case benchmark::kMicrosecond: return 1e3;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kSecond: return 1e9;
        }
        return 1.0;
    }
    static std::string format_time(double ns) {
        if (ns < 1e3) return fmt::format("{:.0f} ns", ns);
        if (ns < 1e6) return fmt::format("{:.2f} µs", ns / 1e3);
        return fmt::format("{:.2f} ms", ns / 1e6);
    }
    std::vector<std::string> lines_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    register_all();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
