#pragma once
// WAV files in and out of the render tool: 16-, 24- and 32-bit integer or 32-bit float PCM,
// mono or stereo. Integers map to floats by 2^(bits-1) both ways, so a file that passes
// through unchanged comes back bit for bit at its own width.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vantor::render
{
enum class SampleFormat
{
    Int16,
    Int24,
    Int32,
    Float32
};

int bytesPerSample(SampleFormat f) noexcept;
// "16-bit integer", "32-bit float".
std::string describe(SampleFormat f);

struct WavAudio
{
    int sampleRate = 0;
    SampleFormat format = SampleFormat::Float32;
    std::vector<std::vector<float>> channels; // each the same length

    int numChannels() const noexcept { return (int) channels.size(); }
    std::int64_t numFrames() const noexcept { return channels.empty() ? 0 : (std::int64_t) channels[0].size(); }
};

// Reads a whole WAV file. Throws RenderError naming the file: missing, a folder, unreadable,
// not a WAV file, cut short, or in a sample format or channel count we do not take.
WavAudio readWav(const std::string& path);

// Writes a WAV file as it is rendered: the header first with room for the sizes, then the
// sample blocks, then the sizes. The caller owns the FILE. Throws RenderError on a failed write.
class WavWriter
{
public:
    WavWriter(std::FILE* file, std::string displayName, int sampleRate, int numChannels, SampleFormat format);

    // Appends numFrames frames; channels[c] points at numFrames samples of channel c.
    void write(const float* const* channels, int numFrames);
    // Fills in the sizes. Nothing may be written after this.
    void finish();

    // The largest number of frames one WAV file can hold at this width.
    static std::int64_t maxFrames(int numChannels, SampleFormat format) noexcept;

private:
    void writeHeader(std::uint32_t dataBytes);
    void put(const void* data, size_t bytes);

    std::FILE* file;
    std::string name;
    int rate, numChannels;
    SampleFormat format;
    std::uint64_t dataBytes = 0;
    std::vector<unsigned char> scratch;
    bool finished = false;
};
} // namespace vantor::render
