#include "memory/wav_io.h"

#include "base/debug_log.h"
#include "memory/file_path.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace ferlo {
namespace {

// Samples per block read: a block holds every channel of its frames.
constexpr sf_count_t kBlockSamples = 16384;

// What the reader reads from: a file on disk or bytes in memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual sf_count_t size() const = 0;
    // Up to `count` bytes from `offset`; how many there were.
    virtual sf_count_t readAt(sf_count_t offset, char* to, sf_count_t count) = 0;
};

class FileSource final : public ByteSource {
public:
    explicit FileSource(const std::string& path) : stream_(pathFromUtf8(path), std::ios::binary) {
        if (!stream_) return;
        stream_.seekg(0, std::ios::end);
        size_ = std::max<sf_count_t>(0, static_cast<sf_count_t>(stream_.tellg()));
    }
    bool isOpen() const { return stream_.is_open(); }
    sf_count_t size() const override { return size_; }
    sf_count_t readAt(sf_count_t offset, char* to, sf_count_t count) override {
        if (offset < 0 || offset >= size_ || count <= 0) return 0;
        stream_.clear();
        stream_.seekg(offset);
        stream_.read(to, std::min(count, size_ - offset));
        return static_cast<sf_count_t>(stream_.gcount());
    }

private:
    std::ifstream stream_;
    sf_count_t size_ = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    sf_count_t size() const override { return static_cast<sf_count_t>(bytes_.size()); }
    sf_count_t readAt(sf_count_t offset, char* to, sf_count_t count) override {
        if (offset < 0 || offset >= size() || count <= 0) return 0;
        const auto n = std::min(count, size() - offset);
        std::memcpy(to, bytes_.data() + offset, static_cast<std::size_t>(n));
        return n;
    }

private:
    std::string_view bytes_;
};

// libsndfile's view of a source: a position, and four bytes that may be laid
// over the source (a rate the file should have declared).
struct SourceCursor {
    ByteSource* source = nullptr;
    sf_count_t position = 0;
    std::optional<sf_count_t> patchAt;
    std::array<char, 4> patch{};
};

SourceCursor& cursorOf(void* userData) { return *static_cast<SourceCursor*>(userData); }

sf_count_t newPosition(sf_count_t offset, int whence, sf_count_t current, sf_count_t size) {
    const sf_count_t base = whence == SEEK_CUR ? current : whence == SEEK_END ? size : 0;
    return std::max<sf_count_t>(0, base + offset);
}

const SF_VIRTUAL_IO kSourceIo = {
    [](void* user) { return cursorOf(user).source->size(); },
    [](sf_count_t offset, int whence, void* user) {
        auto& cursor = cursorOf(user);
        cursor.position = newPosition(offset, whence, cursor.position, cursor.source->size());
        return cursor.position;
    },
    [](void* to, sf_count_t count, void* user) {
        auto& cursor = cursorOf(user);
        auto* bytes = static_cast<char*>(to);
        const auto got = cursor.source->readAt(cursor.position, bytes, count);
        if (cursor.patchAt) {
            for (sf_count_t i = 0; i < 4; ++i) {
                const auto at = *cursor.patchAt + i - cursor.position;
                if (at >= 0 && at < got) bytes[at] = cursor.patch[static_cast<std::size_t>(i)];
            }
        }
        cursor.position += got;
        return got;
    },
    [](const void*, sf_count_t, void*) -> sf_count_t { return 0; },
    [](void* user) { return cursorOf(user).position; },
};

// Where the written file grows.
struct MemorySink {
    std::string bytes;
    sf_count_t position = 0;
};

MemorySink& sinkOf(void* userData) { return *static_cast<MemorySink*>(userData); }

const SF_VIRTUAL_IO kSinkIo = {
    [](void* user) { return static_cast<sf_count_t>(sinkOf(user).bytes.size()); },
    [](sf_count_t offset, int whence, void* user) {
        auto& sink = sinkOf(user);
        sink.position = newPosition(offset, whence, sink.position, static_cast<sf_count_t>(sink.bytes.size()));
        return sink.position;
    },
    [](void* to, sf_count_t count, void* user) -> sf_count_t {
        auto& sink = sinkOf(user);
        const auto size = static_cast<sf_count_t>(sink.bytes.size());
        if (sink.position >= size || count <= 0) return 0;
        const auto n = std::min(count, size - sink.position);
        std::memcpy(to, sink.bytes.data() + sink.position, static_cast<std::size_t>(n));
        sink.position += n;
        return n;
    },
    [](const void* from, sf_count_t count, void* user) -> sf_count_t {
        auto& sink = sinkOf(user);
        if (count <= 0) return 0;
        const auto end = static_cast<std::size_t>(sink.position + count);
        if (end > sink.bytes.size()) sink.bytes.resize(end);
        std::memcpy(sink.bytes.data() + sink.position, from, static_cast<std::size_t>(count));
        sink.position += count;
        return count;
    },
    [](void* user) { return sinkOf(user).position; },
};

struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndFile = std::unique_ptr<SNDFILE, SndFileCloser>;

std::uint32_t littleEndian32(const char* bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

// RIFF WAVE, in either byte order. Checked before the reader sees the file:
// it would otherwise try every format it knows (MPEG, Ogg, FLAC …) on
// whatever the user chose.
bool looksLikeWav(ByteSource& source) {
    char head[12];
    return source.readAt(0, head, 12) == 12 &&
           (std::memcmp(head, "RIFF", 4) == 0 || std::memcmp(head, "RIFX", 4) == 0) &&
           std::memcmp(head + 8, "WAVE", 4) == 0;
}

// The reader refuses a file whose format chunk declares a rate of 0 (or one
// past the signed range). Such files exist, and their samples are fine: this
// finds the rate field so that it can be read as the default rate instead.
std::optional<sf_count_t> nonPositiveRateField(ByteSource& source) {
    char head[4];
    if (source.readAt(0, head, 4) != 4 || std::memcmp(head, "RIFF", 4) != 0) return std::nullopt;
    sf_count_t offset = 12;
    for (int chunks = 0; chunks < 64 && offset + 8 <= source.size(); ++chunks) {
        char chunk[8];
        if (source.readAt(offset, chunk, 8) != 8) return std::nullopt;
        const sf_count_t length = littleEndian32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            char rate[4];
            if (length < 16 || source.readAt(offset + 12, rate, 4) != 4) return std::nullopt;
            if (static_cast<std::int32_t>(littleEndian32(rate)) > 0) return std::nullopt;
            return offset + 12;
        }
        offset += 8 + length + (length & 1);
    }
    return std::nullopt;
}

std::optional<WavChannel> readFirstChannel(ByteSource& source, const FramesWanted& wanted) {
    static const std::string kNotWav = "wavFile: error in reading wav: not a RIFF WAVE file";
    if (!looksLikeWav(source)) {
        logLine(kNotWav);
        return std::nullopt;
    }
    SourceCursor cursor;
    cursor.source = &source;
    SF_VIRTUAL_IO io = kSourceIo;
    SF_INFO info{};
    SndFile file(sf_open_virtual(&io, SFM_READ, &info, &cursor));
    bool rateMissing = false;
    if (!file) {
        const std::string error = sf_strerror(nullptr);
        if (const auto field = nonPositiveRateField(source)) {
            cursor.position = 0;
            cursor.patchAt = field;
            for (std::size_t i = 0; i < 4; ++i)
                cursor.patch[i] = static_cast<char>((static_cast<std::uint32_t>(kDefaultWavRate) >> (8 * i)) & 0xFF);
            info = {};
            file.reset(sf_open_virtual(&io, SFM_READ, &info, &cursor));
            rateMissing = file != nullptr;
        }
        if (!file) {
            logLine("wavFile: error in reading wav: " + error);
            return std::nullopt;
        }
    }
    const int major = info.format & SF_FORMAT_TYPEMASK;
    if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX) {
        logLine(kNotWav);
        return std::nullopt;
    }
    if (info.channels < 1) {
        logLine("wavFile: zero audio channels");
        return std::nullopt;
    }

    WavChannel channel;
    channel.sampleRate = info.samplerate;
    if (rateMissing || info.samplerate <= 0) {
        logLine("wavFile: no sampling frequency declared, reading it as " + std::to_string(kDefaultWavRate));
        channel.sampleRate = kDefaultWavRate;
    }

    const std::uint64_t limit = wanted(channel.sampleRate);
    const sf_count_t channels = info.channels;
    const sf_count_t blockFrames = std::max<sf_count_t>(1, kBlockSamples / channels);
    std::vector<double> block(static_cast<std::size_t>(blockFrames * channels));
    while (channel.samples.size() < limit) {
        const auto ask = static_cast<sf_count_t>(std::min<std::uint64_t>(blockFrames, limit - channel.samples.size()));
        const sf_count_t got = sf_readf_double(file.get(), block.data(), ask);
        if (got <= 0) break;
        for (sf_count_t frame = 0; frame < got; ++frame)
            channel.samples.push_back(block[static_cast<std::size_t>(frame * channels)]);
    }
    return channel;
}

}  // namespace

std::optional<WavChannel> readWavFirstChannel(const std::string& path, const FramesWanted& wanted) {
    FileSource source(path);
    if (!source.isOpen()) {
        logLine("wavFile: error in reading wav: cannot open " + path);
        return std::nullopt;
    }
    return readFirstChannel(source, wanted);
}

std::optional<WavChannel> readWavFirstChannelFromBytes(std::string_view bytes, const FramesWanted& wanted) {
    MemorySource source(bytes);
    return readFirstChannel(source, wanted);
}

std::optional<std::string> monoFloatWavBytes(const std::vector<float>& samples, int rate) {
    static const std::string kFailure = "Utils - string2Wav - can not write wav to memory. ";
    MemorySink sink;
    SF_VIRTUAL_IO io = kSinkIo;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SndFile file(sf_open_virtual(&io, SFM_WRITE, &info, &sink));
    if (!file) {
        logLine(kFailure + sf_strerror(nullptr));
        return std::nullopt;
    }
    // A peak chunk carries the time of writing: the same element would never
    // give the same file twice.
    sf_command(file.get(), SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    const auto count = static_cast<sf_count_t>(samples.size());
    if (sf_writef_float(file.get(), samples.data(), count) != count) {
        logLine(kFailure + sf_strerror(file.get()));
        return std::nullopt;
    }
    if (const int closed = sf_close(file.release()); closed != 0) {
        logLine(kFailure + sf_error_number(closed));
        return std::nullopt;
    }
    return std::move(sink.bytes);
}

}  // namespace ferlo
