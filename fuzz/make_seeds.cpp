// Writes the seed corpus of fuzz_frames: a frame of every sample packet, a
// stream of several frames, the raw records of the compressed bodies and of
// the assets bundle, and their zlib streams.
#include "protocol/codec_protocol.h"
#include "protocol/compact/codec.h"
#include "protocol/zlib_body.h"
#include "sample_packets.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace compact = common::protocol::compact;
using namespace common::protocol;

// Truncates any existing file, so a rerun replaces old seeds. The stream's state after the write
// is the result, so a file that cannot be opened or written yields false.
bool write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

// Returns 2 on bad usage, 1 if any seed could not be written, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed directory>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    // Each write is combined with &=, so one failed file does not stop the remaining seeds from
    // being written.
    bool ok = true;

    const std::vector<Packet> packets = samples::all_packets();
    for (size_t tag = 0; tag < packets.size(); ++tag) {
        char name[96];
        // The file name pairs the packet's zero-padded index with its name; snprintf cuts a name
        // longer than the buffer.
        std::snprintf(name, sizeof name, "frame_%02zu_%s", tag, std::string(packet_name(packets[tag])).c_str());
        ok &= write(dir / name, encode_frame(packets[tag]));
    }

    const std::vector<uint8_t> inventory = compact::encode(samples::inventory(12));
    const std::vector<uint8_t> lots = compact::encode(samples::market_lots(5));
    ok &= write(dir / "record_inventory", inventory);
    ok &= write(dir / "record_market_lots", lots);
    ok &= write(dir / "record_assets", compact::encode(samples::assets(2, 24)));
    // The same records are written again as zlib streams, both alone and wrapped in the two
    // compressed frame types.
    ok &= write(dir / "zlib_inventory", deflate_zlib(inventory));
    ok &= write(dir / "zlib_market_lots", deflate_zlib(lots));
    ok &= write(dir / "frame_inventory_compressed",
                encode_frame(packet::InventoryOnUpdateCompressed{deflate_zlib(inventory)}));
    ok &= write(dir / "frame_market_compressed", encode_frame(packet::MarketResponseCompressed{deflate_zlib(lots)}));

    CompactCodec codec;
    // Indexing up to 63 requires all_packets to return at least 64 packets.
    std::vector<uint8_t> stream = codec.encode({packets[2], packets[30], packets[63]});
    // The encoding of an empty list sits between the frames, so the stream also carries whatever
    // the codec emits for no packets.
    const std::vector<uint8_t> empty = codec.encode({});
    const std::vector<uint8_t> single = codec.encode({packets[4]});
    stream.insert(stream.end(), empty.begin(), empty.end());
    stream.insert(stream.end(), single.begin(), single.end());
    ok &= write(dir / "stream_three_frames", stream);

    if (!ok) {
        std::fprintf(stderr, "cannot write the seeds to %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
