/*
 * Reads the first channel of a WAV file into doubles and writes mono float samples as WAV bytes in
 * memory, both through libsndfile's virtual I/O. A path or a byte view is wrapped in a common
 * source, and from there both take one route: signature check, open, checks on the declared
 * format, then block reads up to a limit the caller works out from the file's rate. A refusal on
 * reading is logged and returned as a short clause in place of a channel. The writer fills a
 * growing buffer and hands it over only once the file has been closed without error.
 */
#include "memory/wav_io.h"

#include "base/debug_log.h"
#include "memory/file_path.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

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
    explicit FileSource(const std::string& path) {
        // A failed open need not set errno, so it is cleared first: a value left by an earlier
        // call would otherwise be reported as the reason.
        errno = 0;
        stream_.open(pathFromUtf8(path), std::ios::binary);
        if (!stream_) {
            openError_ = errno;
            return;
        }
        stream_.seekg(0, std::ios::end);
        // tellg() gives -1 when the end cannot be found; such a file counts as size 0 and is later
        // refused as empty.
        size_ = std::max<sf_count_t>(0, static_cast<sf_count_t>(stream_.tellg()));
    }
    bool isOpen() const { return stream_.is_open(); }
    // Why it did not open, in the system's words.
    std::string openError() const {
        return openError_ != 0 ? std::generic_category().message(openError_) : std::string("cannot open it");
    }
    sf_count_t size() const override { return size_; }
    sf_count_t readAt(sf_count_t offset, char* to, sf_count_t count) override {
        if (offset < 0 || offset >= size_ || count <= 0) return 0;
        // A read that came up short leaves the fail bit set, and the next read would then fetch
        // nothing.
        stream_.clear();
        stream_.seekg(offset);
        stream_.read(to, std::min(count, size_ - offset));
        return static_cast<sf_count_t>(stream_.gcount());
    }

private:
    std::ifstream stream_;
    sf_count_t size_ = 0;
    int openError_ = 0;
};

class MemorySource final : public ByteSource {
public:
    // Only a view is kept: the caller's bytes must outlive this source.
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

// libsndfile's view of a source.
struct SourceCursor {
    ByteSource* source = nullptr;
    sf_count_t position = 0;
};

SourceCursor& cursorOf(void* userData) { return *static_cast<SourceCursor*>(userData); }

// Where a seek lands, for reading and writing alike. A target before the start becomes 0; one past
// the end is kept: offset 10 from the end of a 100-byte file gives 110, where a read finds nothing
// and a write grows the buffer.
sf_count_t newPosition(sf_count_t offset, int whence, sf_count_t current, sf_count_t size) {
    const sf_count_t base = whence == SEEK_CUR ? current : whence == SEEK_END ? size : 0;
    return std::max<sf_count_t>(0, base + offset);
}

// The callbacks stand in the order the library's struct declares them: length, seek, read, write,
// tell. The write entry reports 0 bytes, since a source is only read.
const SF_VIRTUAL_IO kSourceIo = {
    [](void* user) { return cursorOf(user).source->size(); },
    [](sf_count_t offset, int whence, void* user) {
        auto& cursor = cursorOf(user);
        cursor.position = newPosition(offset, whence, cursor.position, cursor.source->size());
        return cursor.position;
    },
    [](void* to, sf_count_t count, void* user) {
        auto& cursor = cursorOf(user);
        const auto got = cursor.source->readAt(cursor.position, static_cast<char*>(to), count);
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
        // The buffer grows only when a write passes its end, so rewriting the header leaves the
        // samples after it alone. A gap left by a seek past the end is filled with zeros: 10 bytes
        // written at position 110 of a 100-byte buffer make it 120 long.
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

// Builds the number from its most significant byte down, wherever the byte order puts it. The
// little-endian bytes 44 AC 00 00 are taken from last to first and give 0xAC44, which is 44100.
// `size` may be at most 4.
std::uint32_t unsignedOf(const char* bytes, int size, bool bigEndian) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        const int at = bigEndian ? i : size - 1 - i;
        value = (value << 8) | static_cast<unsigned char>(bytes[at]);
    }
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

struct FormatFields {
    int channels = 0;
    std::int32_t rate = 0;
};

// The channel count and rate the format chunk declares. The reader refuses a
// file without channels or with a rate of 0 (or one past the signed range)
// in its own words; these say it in the user's.
std::optional<FormatFields> declaredFormat(ByteSource& source) {
    char head[4];
    if (source.readAt(0, head, 4) != 4) return std::nullopt;
    const bool bigEndian = std::memcmp(head, "RIFX", 4) == 0;
    sf_count_t offset = 12;
    // Chunks follow the 12-byte header. At most 64 are looked at, so a long run of tiny chunks
    // ends the search without a format.
    for (int chunks = 0; chunks < 64 && offset + 8 <= source.size(); ++chunks) {
        char chunk[8];
        if (source.readAt(offset, chunk, 8) != 8) return std::nullopt;
        const sf_count_t length = unsignedOf(chunk + 4, 4, bigEndian);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            char fields[8];
            // The body must hold at least the 16 bytes of the basic format; its first 8 are enough
            // here, with the channel count at byte 2 and the rate at byte 4.
            if (length < 16 || source.readAt(offset + 8, fields, 8) != 8) return std::nullopt;
            // A rate past the signed range turns negative here, so the caller's test for a rate of
            // 0 or less catches it too.
            return FormatFields{static_cast<int>(unsignedOf(fields + 2, 2, bigEndian)),
                                static_cast<std::int32_t>(unsignedOf(fields + 4, 4, bigEndian))};
        }
        // A chunk of odd length is followed by a pad byte that its length leaves out: length 5
        // moves on by 8 + 5 + 1 = 14.
        offset += 8 + length + (length & 1);
    }
    return std::nullopt;
}

WavReading refused(const std::string& logged, std::string problem) {
    logLine(logged);
    return WavReading{std::nullopt, std::move(problem)};
}

WavReading readFirstChannel(ByteSource& source, const FramesWanted& wanted) {
    static const std::string kNotWav = "wavFile: error in reading wav: not a RIFF WAVE file";
    static const std::string kNoRate = "wavFile: no sampling frequency declared";
    static const std::string kNoChannel = "wavFile: zero audio channels";
    if (source.size() == 0) return refused("wavFile: error in reading wav: the file is empty", "is empty");
    if (!looksLikeWav(source)) return refused(kNotWav, "is not a WAV file");
    SourceCursor cursor;
    cursor.source = &source;
    SF_VIRTUAL_IO io = kSourceIo;
    SF_INFO info{};
    SndFile file(sf_open_virtual(&io, SFM_READ, &info, &cursor));
    if (!file) {
        const std::string error = sf_strerror(nullptr);
        if (const auto format = declaredFormat(source)) {
            if (format->rate <= 0) return refused(kNoRate, "declares no sampling rate");
            if (format->channels == 0) return refused(kNoChannel, "has no audio channel");
        }
        return refused("wavFile: error in reading wav: " + error, "cannot be read (" + error + ")");
    }
    const int major = info.format & SF_FORMAT_TYPEMASK;
    if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX) return refused(kNotWav, "is not a WAV file");
    if (info.channels < 1) return refused(kNoChannel, "has no audio channel");
    if (info.samplerate <= 0) return refused(kNoRate, "declares no sampling rate");
    if (info.frames <= 0) return refused("wavFile: the file holds no audio frames", "is empty");

    WavChannel channel;
    channel.sampleRate = info.samplerate;
    channel.frames = static_cast<std::uint64_t>(info.frames);
    // The caller can name its limit only once the file's rate is known. It bounds the samples kept
    // by what the result needs, not by the length of the file.
    const std::uint64_t limit = wanted(channel.sampleRate);
    const sf_count_t channels = info.channels;
    // Blocks hold whole frames: 6 channels make 2730 frames, or 16380 samples. The minimum of one
    // frame keeps the loop moving even if a single frame were larger than a block.
    const sf_count_t blockFrames = std::max<sf_count_t>(1, kBlockSamples / channels);
    std::vector<double> block(static_cast<std::size_t>(blockFrames * channels));
    while (channel.samples.size() < limit) {
        const auto ask = static_cast<sf_count_t>(std::min<std::uint64_t>(blockFrames, limit - channel.samples.size()));
        const sf_count_t got = sf_readf_double(file.get(), block.data(), ask);
        // Data that ends before the declared frame count is no failure: the samples got so far are
        // kept, while `frames` still holds the declared number.
        if (got <= 0) break;
        for (sf_count_t frame = 0; frame < got; ++frame)
            channel.samples.push_back(block[static_cast<std::size_t>(frame * channels)]);
    }
    return WavReading{std::move(channel), ""};
}

}  // namespace

WavReading readWavFirstChannel(const std::string& path, const FramesWanted& wanted) {
    FileSource source(path);
    if (!source.isOpen())
        return refused("wavFile: error in reading wav: cannot open " + path,
                       "cannot be read (" + source.openError() + ")");
    return readFirstChannel(source, wanted);
}

WavReading readWavFirstChannelFromBytes(std::string_view bytes, const FramesWanted& wanted) {
    MemorySource source(bytes);
    return readFirstChannel(source, wanted);
}

std::optional<std::string> monoFloatWavBytes(const std::vector<float>& samples, int rate) {
    static const std::string kFailure = "Utils - string2Wav - can not write wav to memory. ";
    // Must outlive `file`, which on an early return is closed by its destructor and may still
    // write here.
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
    // Closing completes the header, so the bytes are whole only after it. The file is closed by
    // hand because the deleter drops the result needed here, and release() keeps that deleter from
    // closing it a second time.
    if (const int closed = sf_close(file.release()); closed != 0) {
        logLine(kFailure + sf_error_number(closed));
        return std::nullopt;
    }
    return std::move(sink.bytes);
}

}  // namespace ferlo
