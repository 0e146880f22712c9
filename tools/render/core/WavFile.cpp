/*
 * Loads a whole WAV file into one float vector per channel, and writes one block by block. readWav
 * finds the format and data chunks, checks that the format is one it can decode, then splits the
 * interleaved samples. WavWriter puts out a header with zero sizes when it is constructed, appends
 * converted blocks, and in finish goes back to write the same header with the real sizes, so its
 * stream must be seekable. Both sides build numbers byte by byte, so the result does not depend on
 * the machine's byte order.
 */
#include "WavFile.h"

#include "RenderError.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

namespace vantor::render
{
namespace
{
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xfffe;

std::uint16_t le16(const unsigned char* p) { return (std::uint16_t) (p[0] | (p[1] << 8)); }
// Each byte is widened to 32 unsigned bits before the shift; as an int, a top byte of 0x80 or more
// shifted by 24 would not fit.
std::uint32_t le32(const unsigned char* p)
{
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16)
           | ((std::uint32_t) p[3] << 24);
}

void putLe16(unsigned char* p, std::uint16_t v)
{
    p[0] = (unsigned char) v;
    p[1] = (unsigned char) (v >> 8);
}
void putLe32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (unsigned char) (v >> (8 * i));
}

struct FileCloser
{
    // unique_ptr calls its deleter only for a non-null pointer, so a failed fopen does not reach
    // fclose.
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Float to a signed integer of the given width: the nearest step, clipped at full scale.
inline std::int32_t toInt(float v, double scale, double lo, double hi) noexcept
{
    // NaN compares false with both limits, so it would pass the clamp below, and converting it to
    // an integer is undefined. It becomes silence instead.
    if (! (v == v)) // NaN
        return 0;
    double d = std::nearbyint((double) v * scale);
    // Positive full scale has no integer of its own: at 16 bits 1.0 gives 32768 and is clipped to
    // 32767, while -1.0 gives exactly -32768. The work is done in double because a float cannot
    // hold 2147483647.
    d = d < lo ? lo : (d > hi ? hi : d);
    return (std::int32_t) d;
}
} // namespace

int bytesPerSample(SampleFormat f) noexcept
{
    switch (f)
    {
        case SampleFormat::Int16: return 2;
        case SampleFormat::Int24: return 3;
        case SampleFormat::Int32: return 4;
        case SampleFormat::Float32: return 4;
    }
    return 4;
}

std::string describe(SampleFormat f)
{
    switch (f)
    {
        case SampleFormat::Int16: return "16-bit integer";
        case SampleFormat::Int24: return "24-bit integer";
        case SampleFormat::Int32: return "32-bit integer";
        case SampleFormat::Float32: return "32-bit float";
    }
    return "?";
}

WavAudio readWav(const std::string& path)
{
    struct stat st {};
    // stat comes first so that a missing file and a folder get their own messages; it also
    // supplies the size for the read below.
    if (::stat(path.c_str(), &st) != 0)
    {
        if (errno == ENOENT)
            throw RenderError("no such file: " + path);
        throw RenderError("cannot read " + path + ": " + systemErrorText(errno));
    }
    if (S_ISDIR(st.st_mode))
        throw RenderError(path + " is a folder, not a WAV file");

    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    if (f == nullptr)
        throw RenderError("cannot read " + path + ": " + systemErrorText(errno));

    std::vector<unsigned char> bytes;
    bytes.resize((size_t) st.st_size);
    // A short read is a failure. It may leave errno at 0, for instance when the file shrank after
    // stat, and EIO then stands in for the reason.
    if (! bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
        throw RenderError("cannot read " + path + ": " + systemErrorText(errno != 0 ? errno : EIO));

    const auto notWav = [&] { return RenderError(path + " is not a WAV file"); };
    // The length test must come first, since the comparisons read up to byte 11.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    {
        if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RF64", 4) == 0)
            throw RenderError(path + " is an RF64 file; only WAV files up to 4 GB are read");
        throw notWav();
    }

    // Walk the chunks for "fmt " and "data".
    const unsigned char* fmt = nullptr;
    std::uint32_t fmtSize = 0;
    const unsigned char* data = nullptr;
    std::uint64_t dataSize = 0;
    size_t pos = 12;
    // A chunk header is a 4-byte name and a 4-byte size. Fewer than 8 bytes left at the end cannot
    // be a chunk and are ignored.
    while (pos + 8 <= bytes.size())
    {
        const unsigned char* chunk = bytes.data() + pos;
        const std::uint32_t size = le32(chunk + 4);
        const size_t bodyStart = pos + 8;
        const size_t available = bytes.size() - bodyStart;
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            if (size > available)
                throw RenderError(path + " is cut short (its format chunk ends early)");
            fmt = chunk + 8;
            fmtSize = size;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (size > available)
                throw RenderError(path + " is cut short: its header promises " + std::to_string(size)
                                  + " bytes of audio, the file holds " + std::to_string(available));
            data = chunk + 8;
            dataSize = size;
            break; // everything we need comes before the audio
        }
        // Chunk bodies are padded to an even length, and the size field does not count the pad
        // byte: a 5-byte body starting at 20 puts the next chunk at 26. A size that runs past the
        // end simply ends the loop.
        pos = bodyStart + (size_t) size + (size & 1u);
    }
    // The fields read below reach up to byte 15 of the chunk. Because the walk stops at the audio,
    // a format chunk placed after it is not found and ends here too.
    if (fmt == nullptr || fmtSize < 16)
        throw RenderError(path + " is not a WAV file (no format chunk)");
    if (data == nullptr)
        throw RenderError(path + " has no audio (no data chunk)");

    std::uint16_t tag = le16(fmt);
    const int channels = le16(fmt + 2);
    const std::uint32_t rate = le32(fmt + 4);
    const int blockAlign = le16(fmt + 12);
    const int bits = le16(fmt + 14);
    if (tag == kFormatExtensible)
    {
        // The sub-format lies at byte 24, past the end of a plain 16-byte format chunk, so the
        // longer form is required before it is read.
        if (fmtSize < 40)
            throw notWav();
        tag = le16(fmt + 24); // the sub-format GUID starts with the plain format tag
    }

    SampleFormat format;
    if (tag == kFormatPcm && bits == 16)
        format = SampleFormat::Int16;
    else if (tag == kFormatPcm && bits == 24)
        format = SampleFormat::Int24;
    else if (tag == kFormatPcm && bits == 32)
        format = SampleFormat::Int32;
    else if (tag == kFormatFloat && bits == 32)
        format = SampleFormat::Float32;
    else if (tag == kFormatPcm || tag == kFormatFloat)
        throw RenderError(path + " holds " + std::to_string(bits) + "-bit " + (tag == kFormatPcm ? "integer" : "float")
                          + " samples; 16-, 24- or 32-bit integer or 32-bit float are read");
    else
        throw RenderError(path + " holds compressed or unknown audio (format " + std::to_string(tag)
                          + "); plain PCM or float WAV is read");

    if (channels < 1 || channels > 2)
        throw RenderError(path + " has " + std::to_string(channels) + " channels; mono or stereo files are rendered");
    const int frameBytes = channels * bytesPerSample(format);
    // The decoding loop steps by exactly bytesPerSample, so samples stored in wider slots must be
    // refused: 24-bit stereo has to state 6 bytes per frame, and 8 is an error.
    if (blockAlign != frameBytes)
        throw RenderError(path + " is not a valid WAV file (its frame size does not match its format)");
    if (rate < 8000 || rate > 384000)
        throw RenderError(path + " is at " + std::to_string(rate) + " Hz; 8000 to 384000 Hz is rendered");

    WavAudio a;
    a.sampleRate = (int) rate;
    a.format = format;
    // Whole frames only, so the loop below cannot read past the data chunk: 10 bytes of 16-bit
    // stereo give 2 frames.
    const auto frames = (size_t) (dataSize / (std::uint64_t) frameBytes); // a partial last frame is dropped
    a.channels.assign((size_t) channels, std::vector<float>(frames));

    const unsigned char* p = data;
    for (size_t i = 0; i < frames; ++i)
    {
        for (int c = 0; c < channels; ++c)
        {
            float v = 0.0f;
            switch (format)
            {
                case SampleFormat::Int16:
                    // The cast to int16_t restores the sign: bytes FF FF are 65535 unsigned, then
                    // -1, then -1/32768.
                    v = (float) (std::int16_t) le16(p) * (1.0f / 32768.0f);
                    p += 2;
                    break;
                case SampleFormat::Int24:
                {
                    std::int32_t s = (std::int32_t) ((std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8)
                                                     | ((std::uint32_t) p[2] << 16));
                    // Extends the sign of a 24-bit value by hand: 0xFFFFFF is 16777215, and taking
                    // away 16777216 gives -1.
                    if (s & 0x800000)
                        s -= 0x1000000;
                    v = (float) s * (1.0f / 8388608.0f);
                    p += 3;
                    break;
                }
                case SampleFormat::Int32:
                    v = (float) ((double) (std::int32_t) le32(p) * (1.0 / 2147483648.0));
                    p += 4;
                    break;
                case SampleFormat::Float32:
                {
                    const std::uint32_t u = le32(p);
                    // Copies the bit pattern, not the number, so values beyond full scale and NaN
                    // come through as stored.
                    std::memcpy(&v, &u, 4);
                    p += 4;
                    break;
                }
            }
            a.channels[(size_t) c][i] = v;
        }
    }
    return a;
}

//==============================================================================
WavWriter::WavWriter(std::FILE* f, std::string displayName, int sampleRate, int channels, SampleFormat fmt)
    : file(f), name(std::move(displayName)), rate(sampleRate), numChannels(channels), format(fmt)
{
    // Holds the place at the start of the file. The header's length depends only on the format, so
    // finish can write over it without touching the samples.
    writeHeader(0);
}

std::int64_t WavWriter::maxFrames(int channels, SampleFormat fmt) noexcept
{
    // The RIFF size field counts everything after it: 4 + fmt chunk + fact chunk + data header.
    const std::uint64_t overhead = 4 + (8 + 18) + (8 + 4) + 8;
    // The float header's overhead of 50 bytes is used for every format; the integer header is
    // shorter.
    const std::uint64_t room = 0xffffffffull - overhead;
    return (std::int64_t) (room / (std::uint64_t) (channels * bytesPerSample(fmt)));
}

// All output of the class passes through here, so a short write, such as on a full disk, is
// reported under the display name.
void WavWriter::put(const void* data, size_t bytes)
{
    if (bytes > 0 && std::fwrite(data, 1, bytes, file) != bytes)
        throw RenderError("cannot write " + name + ": " + systemErrorText(errno != 0 ? errno : EIO));
}

void WavWriter::writeHeader(std::uint32_t dataSize)
{
    // PCM gets the plain 16-byte format; float gets the 18-byte form and a fact chunk, as
    // non-PCM formats should. Both stay readable by every WAV reader we know of.
    const bool isFloat = format == SampleFormat::Float32;
    const std::uint32_t fmtSize = isFloat ? 18 : 16;
    const int frameBytes = numChannels * bytesPerSample(format);
    // Sized for the float header, 58 bytes. The integer header fills only 44, and n tracks how
    // many bytes are really used.
    unsigned char h[12 + 8 + 18 + 12 + 8];
    size_t n = 0;
    std::memcpy(h, "RIFF", 4);
    // Counts everything after the first 8 bytes, pad byte included. For 100 frames of 16-bit
    // stereo: 4 + 24 + 8 + 400 = 436, in a file of 444 bytes.
    const std::uint32_t riffSize = 4 + (8 + fmtSize) + (isFloat ? 12u : 0u) + 8 + dataSize + (dataSize & 1u);
    putLe32(h + 4, riffSize);
    std::memcpy(h + 8, "WAVE", 4);
    n = 12;
    std::memcpy(h + n, "fmt ", 4);
    putLe32(h + n + 4, fmtSize);
    putLe16(h + n + 8, isFloat ? kFormatFloat : kFormatPcm);
    putLe16(h + n + 10, (std::uint16_t) numChannels);
    putLe32(h + n + 12, (std::uint32_t) rate);
    putLe32(h + n + 16, (std::uint32_t) (rate * frameBytes));
    putLe16(h + n + 20, (std::uint16_t) frameBytes);
    putLe16(h + n + 22, (std::uint16_t) (bytesPerSample(format) * 8));
    n += 8 + 16;
    if (isFloat)
    {
        putLe16(h + n, 0); // no extra format bytes
        n += 2;
        std::memcpy(h + n, "fact", 4);
        putLe32(h + n + 4, 4);
        // The fact chunk holds frames, not single samples: 800 bytes of float stereo are 100.
        putLe32(h + n + 8, dataSize / (std::uint32_t) frameBytes);
        n += 12;
    }
    std::memcpy(h + n, "data", 4);
    putLe32(h + n + 4, dataSize);
    n += 8;
    put(h, n);
}

void WavWriter::write(const float* const* ch, int numFrames)
{
    if (numFrames <= 0)
        return;
    const int bps = bytesPerSample(format);
    const size_t bytes = (size_t) numFrames * (size_t) numChannels * (size_t) bps;
    // The buffer only grows, so blocks of equal size allocate once. It may be larger than this
    // block, which is why the write below uses bytes and not its size.
    if (scratch.size() < bytes)
        scratch.resize(bytes);
    unsigned char* p = scratch.data();
    for (int i = 0; i < numFrames; ++i)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            const float v = ch[c][i];
            switch (format)
            {
                case SampleFormat::Int16:
                    // Going through the unsigned type keeps the two's complement pattern, so -1 is
                    // stored as FF FF.
                    putLe16(p, (std::uint16_t) toInt(v, 32768.0, -32768.0, 32767.0));
                    p += 2;
                    break;
                case SampleFormat::Int24:
                {
                    // The top byte of the 32-bit value is dropped: after the clip it only repeats
                    // the sign, so -1 is stored as FF FF FF.
                    const auto s = (std::uint32_t) toInt(v, 8388608.0, -8388608.0, 8388607.0);
                    p[0] = (unsigned char) s;
                    p[1] = (unsigned char) (s >> 8);
                    p[2] = (unsigned char) (s >> 16);
                    p += 3;
                    break;
                }
                case SampleFormat::Int32:
                    putLe32(p, (std::uint32_t) toInt(v, 2147483648.0, -2147483648.0, 2147483647.0));
                    p += 4;
                    break;
                case SampleFormat::Float32:
                {
                    std::uint32_t u;
                    std::memcpy(&u, &v, 4);
                    putLe32(p, u);
                    p += 4;
                    break;
                }
            }
        }
    }
    put(scratch.data(), bytes);
    // Counts sample bytes only, after they were written. The pad byte added in finish stays out,
    // as the data chunk's size must not include it.
    dataBytes += bytes;
}

void WavWriter::finish()
{
    if (finished)
        return;
    // Set before the work, so a second call does nothing even if this one throws.
    finished = true;
    // Must come before the cast to 32 bits. The margin of 64 covers the up to 50 header bytes and
    // the pad byte that the RIFF size adds, so that sum cannot wrap.
    if (dataBytes > 0xffffffffull - 64)
        throw RenderError("cannot write " + name + ": the render is longer than a WAV file can hold");
    // Needed for mono 24-bit audio with an odd number of frames: 3 frames are 9 bytes. The other
    // layouts have an even frame size.
    if (dataBytes & 1u)
    {
        const unsigned char pad = 0;
        put(&pad, 1);
    }
    if (std::fseek(file, 0, SEEK_SET) != 0)
        throw RenderError("cannot write " + name + ": " + systemErrorText(errno));
    writeHeader((std::uint32_t) dataBytes);
    // Buffered bytes may reach the disk only now, so a write error can first show here. The stream
    // stays open for its owner.
    if (std::fflush(file) != 0)
        throw RenderError("cannot write " + name + ": " + systemErrorText(errno != 0 ? errno : EIO));
}
} // namespace vantor::render
