// com_pack: packs a flat .COM image for the unpacking start-up code (unpack_stub.S).
//
//   com_pack IMAGE PAYLOAD SETTINGS
//
// writes PAYLOAD, the image compressed, and SETTINGS, the assembler lines that tell the
// start-up code the sizes. The format is byte-oriented LZSS: a flag byte precedes each
// group of up to eight items, lowest bit first; a set bit is one literal byte, a clear
// bit a little-endian word holding distance - 1 (low 12 bits, distance 1 to 4096) and
// length - 3 (high 4 bits, length 3 to 18) of a copy from the bytes already unpacked.
//
// The start-up code unpacks in place: the payload is moved up to end `slack` bytes past
// the end of the image and unpacked from there to offset 100h. `slack` is the least that
// keeps every write below the next byte still to be read; the tool unpacks the payload
// that way itself and fails unless the image comes back byte for byte.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr size_t window = 4096;
constexpr size_t shortest_copy = 3;
constexpr size_t longest_copy = 18;
constexpr size_t load_offset = 0x100;

using Bytes = std::vector<uint8_t>;

struct Packed {
    Bytes payload;
    size_t slack;
};

struct Copy {
    size_t distance;
    size_t length;
};

Copy longest_match(const Bytes& image, size_t at) {
    Copy best{0, 0};
    const size_t first = at > window ? at - window : 0;
    for (size_t from = at; from-- > first;) {
        size_t length = 0;
        while (length < longest_copy && at + length < image.size() &&
               image[from + length] == image[at + length])
            ++length;
        if (length > best.length)
            best = Copy{at - from, length};
    }
    return best;
}

// Greedy parse; the slack is the most that the unpacked bytes run ahead of the packed
// bytes read, beyond the difference of their totals.
Packed pack(const Bytes& image) {
    Packed packed{{}, 0};
    size_t at = 0;
    size_t flag_index = 0;
    int items_in_group = 8;
    size_t most_ahead = 0;
    while (at < image.size()) {
        if (items_in_group == 8) {
            flag_index = packed.payload.size();
            packed.payload.push_back(0);
            items_in_group = 0;
        }
        const Copy copy = longest_match(image, at);
        if (copy.length >= shortest_copy) {
            const unsigned word =
                static_cast<unsigned>((copy.length - shortest_copy) << 12 | (copy.distance - 1));
            packed.payload.push_back(static_cast<uint8_t>(word));
            packed.payload.push_back(static_cast<uint8_t>(word >> 8));
            at += copy.length;
        } else {
            packed.payload[flag_index] |= static_cast<uint8_t>(1u << items_in_group);
            packed.payload.push_back(image[at]);
            ++at;
        }
        ++items_in_group;
        if (at > packed.payload.size() && at - packed.payload.size() > most_ahead)
            most_ahead = at - packed.payload.size();
    }
    const size_t final_ahead = image.size() - packed.payload.size();
    packed.slack = most_ahead > final_ahead ? most_ahead - final_ahead : 0;
    return packed;
}

// Unpacks as the start-up code does, in one 64 KB segment, and compares.
bool unpacks_in_place(const Bytes& image, const Packed& packed) {
    Bytes segment(0x10000, 0);
    const size_t end = load_offset + image.size() + packed.slack;
    if (end > segment.size())
        return false;
    size_t read = end - packed.payload.size();
    std::copy(packed.payload.begin(), packed.payload.end(), segment.begin() + read);
    size_t write = load_offset;
    unsigned flags = 0;
    int flags_left = 0;
    while (write < load_offset + image.size()) {
        if (flags_left == 0) {
            flags = segment[read++];
            flags_left = 8;
        }
        --flags_left;
        const bool literal = (flags & 1) != 0;
        flags >>= 1;
        if (literal) {
            const uint8_t byte = segment[read++];
            segment[write++] = byte;
        } else {
            const unsigned word = segment[read] | segment[read + 1] << 8;
            read += 2;
            size_t from = write - (word & 0xFFF) - 1;
            for (size_t n = (word >> 12) + shortest_copy; n > 0; --n)
                segment[write++] = segment[from++];
        }
        if (write > read && read < end)
            return false;
    }
    return std::equal(image.begin(), image.end(), segment.begin() + load_offset);
}

bool write_file(const char* path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: com_pack IMAGE PAYLOAD SETTINGS\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const Bytes image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in || image.empty() || image.size() > 0xFF00 - load_offset) {
        std::fprintf(stderr, "com_pack: cannot read %s\n", argv[1]);
        return 1;
    }
    const Packed packed = pack(image);
    if (!unpacks_in_place(image, packed)) {
        std::fprintf(stderr, "com_pack: %s does not unpack in place\n", argv[1]);
        return 1;
    }
    char settings[256];
    const int length = std::snprintf(settings, sizeof settings,
                                     "    .set image_size, %zu\n"
                                     "    .set payload_size, %zu\n"
                                     "    .set slack, %zu\n",
                                     image.size(), packed.payload.size(), packed.slack);
    if (!write_file(argv[2], packed.payload) ||
        !write_file(argv[3], Bytes(settings, settings + length))) {
        std::fprintf(stderr, "com_pack: cannot write the output\n");
        return 1;
    }
    return 0;
}
