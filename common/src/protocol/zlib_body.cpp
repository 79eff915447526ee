/*
 * Wraps zlib for whole buffers: inflate_zlib feeds input in slices of at most 1 GiB and drains
 * output through a 32 KiB stack buffer into a vector until stream end, a zlib error, the max_out
 * cap or truncated input; deflate_zlib compresses in one compress2 call.
 */
#include "protocol/zlib_body.h"

#include <zlib.h>

#include <array>

namespace common::protocol {

InflateResult inflate_zlib(std::span<const uint8_t> stream, size_t max_out) {
    InflateResult out;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        out.error = "zlib: cannot initialise";
        return out;
    }
    std::vector<uint8_t> result;
    std::array<uint8_t, 32768> buf;
    zs.next_in = const_cast<Bytef*>(stream.data());
    // Feed in slices so lengths above 4 GiB cannot overflow avail_in.
    size_t fed = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (zs.avail_in == 0 && fed < stream.size()) {
            size_t slice = std::min<size_t>(stream.size() - fed, 1u << 30);
            zs.next_in = const_cast<Bytef*>(stream.data() + fed);
            zs.avail_in = static_cast<uInt>(slice);
            fed += slice;
        }
        zs.next_out = buf.data();
        zs.avail_out = static_cast<uInt>(buf.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        size_t produced = buf.size() - zs.avail_out;
        if (rc != Z_OK && rc != Z_STREAM_END) {
            out.error = std::string("zlib: ") + (zs.msg ? zs.msg : "corrupt stream");
            // Z_BUF_ERROR means inflate could make no progress, here because the input ran out
            // before the stream ended.
            if (rc == Z_BUF_ERROR) out.error = "zlib: unexpected end of stream";
            break;
        }
        // Checked before appending, so result never exceeds max_out: with max_out 100, 90 bytes
        // held and 20 just produced, the call fails.
        if (result.size() + produced > max_out) {
            out.error = "zlib: inflated body too large";
            break;
        }
        result.insert(result.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(produced));
        // Z_OK with no output and every input byte consumed means the stream stopped before its
        // end marker.
        if (rc == Z_OK && produced == 0 && zs.avail_in == 0 && fed == stream.size()) {
            out.error = "zlib: unexpected end of stream";
            break;
        }
    }
    inflateEnd(&zs);
    if (out.error.empty()) out.bytes = std::move(result);
    return out;
}

std::vector<uint8_t> deflate_zlib(std::span<const uint8_t> bytes, int level) {
    uLongf bound = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<uint8_t> out(bound);
    // bound starts as the worst-case size and compress2 replaces it with the real length; any
    // error yields an empty vector.
    if (compress2(out.data(), &bound, bytes.data(), static_cast<uLong>(bytes.size()), level) != Z_OK) return {};
    out.resize(bound);
    return out;
}

}  // namespace common::protocol
