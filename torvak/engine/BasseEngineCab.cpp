#include "BasseEngine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace
{
// JUCE's WAV reader steps through a file in frames of at most 5760 bytes; a frame wider
// than that (more than 1440 channels of 32-bit samples) makes its read loop spin forever,
// so such a file is refused up front.
constexpr unsigned int kMaxFileChannels = 1440;

// Above this many source samples the taps' neighbours are read pair by pair, so a file
// at an absurd sample rate costs 1024 small reads rather than one enormous one.
constexpr juce::int64 kMaxContiguousRead = 16384;

// At most this much of a file is read: far more than any response needs (1024 taps of
// eight 32-bit channels at four times the engine's rate take 128 KiB); the rest of a
// longer file is left unread, as if the file ended there.
constexpr int kMaxFileBytes = 16 << 20;
constexpr double kMaxReadMs = 2000.0;

// The file's first bytes, read only from a regular file: a FIFO, a device or a socket at
// the path (or a link to one) could block the open or the reads forever, or never end.
// The path is checked before opening and the opened file again (it may have been swapped
// in between), and it is opened without blocking, so even a FIFO swapped in cannot hold
// the open.
BasseEngine::CabFile readRegularFile(const juce::File& file, juce::MemoryBlock& bytes)
{
    using CabFile = BasseEngine::CabFile;
    const auto path = file.getFullPathName();
    struct stat st {};
    if (path.isEmpty() || ::stat(path.toRawUTF8(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR || path.isEmpty() ? CabFile::none : CabFile::unreadable;
    if (! S_ISREG(st.st_mode))
        return CabFile::notRegular;
    const int fd = ::open(path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return CabFile::unreadable;
    auto status = CabFile::used;
    if (::fstat(fd, &st) != 0 || ! S_ISREG(st.st_mode))
        status = CabFile::notRegular;
    const double deadline = juce::Time::getMillisecondCounterHiRes() + kMaxReadMs;
    bytes.setSize(0);
    constexpr int kPiece = 1 << 16;
    while (status == CabFile::used && (int) bytes.getSize() < kMaxFileBytes)
    {
        const auto at = bytes.getSize();
        const auto want = (size_t) std::min(kPiece, kMaxFileBytes - (int) at);
        bytes.setSize(at + want);
        const auto got = ::read(fd, static_cast<char*>(bytes.getData()) + at, want);
        bytes.setSize(at + (size_t) std::max<ssize_t>(got, 0));
        if (got == 0)
            break;
        if ((got < 0 && errno != EINTR) || juce::Time::getMillisecondCounterHiRes() > deadline)
            status = CabFile::unreadable;
    }
    ::close(fd);
    return status;
}

// The bytes of samples a WAV file really holds, read from its chunk headers: those of its
// "data" chunk that are there (a cut file's header claims more, and the reader pads the
// rest with silence, which is no response). -1 when a chunk other than the samples claims
// more bytes than the file has left: the framework's reader allocates what such a chunk
// claims before reading it, so the header alone could cost gigabytes.
juce::int64 sampleBytesPresent(const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream in(bytes, false);
    const auto total = in.getTotalLength();
    in.setPosition(12); // past "RIFF", its size and "WAVE"
    juce::int64 present = 0;
    while (in.getPosition() + 8 <= total)
    {
        char id[4];
        in.read(id, 4);
        const auto claimed = (juce::int64) (juce::uint32) in.readInt();
        const auto left = total - in.getPosition();
        if (std::memcmp(id, "data", 4) == 0)
        {
            present = std::min(claimed, left);
            if (claimed >= left)
                break;
        }
        else if (claimed > left)
        {
            return -1;
        }
        in.setPosition(in.getPosition() + claimed + (claimed & 1));
    }
    return present;
}

// A float file's samples as taps. One that is not a number would make every later output
// NaN, so such a file is refused like an unreadable one; taps so large that the
// normalising spectrum would overflow are scaled down first, which leaves the normalised
// taps as they would be.
bool tameTaps(std::vector<float>& taps)
{
    float largest = 0.0f;
    for (const float t : taps)
    {
        if (! std::isfinite(t))
            return false;
        largest = std::max(largest, std::abs(t));
    }
    if (largest > 1.0e6f)
        for (auto& t : taps)
            t /= largest;
    return true;
}
} // namespace

void BasseEngine::loadCabIR() { loadCabIR(userCabIrFile()); }

const char* BasseEngine::describe(CabFile status) noexcept
{
    switch (status)
    {
        case CabFile::used: return "in use";
        case CabFile::none: return "no file";
        case CabFile::notRegular: return "not a regular file";
        case CabFile::unreadable: return "cannot be read";
        case CabFile::notWav: return "not a WAV file";
        case CabFile::damaged: return "damaged WAV header";
        case CabFile::tooManyChannels: return "too many channels";
        case CabFile::noSamples: return "no samples";
        case CabFile::tooShort: return "shorter than one tap at this sample rate";
        case CabFile::notFinite: return "samples that are not numbers";
        case CabFile::silent: return "silent";
    }
    return "";
}

// A file that gives no usable response (absent, unreadable, silent, ...) leaves the
// built-in one, exactly as no file does: it must never mute the guitar rig.
void BasseEngine::loadCabIR(const juce::File& irFile)
{
    cabIrTaps.clear();
    cabFile = readCabFile(irFile);
    if (cabFile == CabFile::used && ! tameTaps(cabIrTaps))
        cabFile = CabFile::notFinite;
    if (cabFile == CabFile::used && ! fadeAndNormaliseCab())
        cabFile = CabFile::silent;
    cabIrFromFile = cabFile == CabFile::used;
    if (! cabIrFromFile)
    {
        synthesiseCab();
        fadeAndNormaliseCab();
    }
    layOutCab();
}

BasseEngine::CabFile BasseEngine::readCabFile(const juce::File& irFile)
{
    juce::MemoryBlock bytes;
    if (const auto status = readRegularFile(irFile, bytes); status != CabFile::used)
        return status;
    const auto* head = static_cast<const char*>(bytes.getData());
    const bool riff = bytes.getSize() >= 12 && (std::memcmp(head, "RIFF", 4) == 0 || std::memcmp(head, "RF64", 4) == 0)
                      && std::memcmp(head + 8, "WAVE", 4) == 0;
    if (! riff)
        return CabFile::notWav;
    const auto sampleBytes = sampleBytesPresent(bytes);
    if (sampleBytes < 0)
        return CabFile::damaged;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(new juce::MemoryInputStream(bytes, false), true));
    if (reader == nullptr)
        return CabFile::notWav;
    if (reader->numChannels > kMaxFileChannels)
        return CabFile::tooManyChannels;

    // Only the frames really there count, so a file cut before its samples gives none (and
    // the built-in response) rather than a silent cabinet.
    const auto bytesPerFrame = (juce::int64) reader->numChannels * (juce::int64) (reader->bitsPerSample / 8);
    const juce::int64 length = bytesPerFrame > 0 ? std::min(reader->lengthInSamples, sampleBytes / bytesPerFrame) : 0;
    if (length <= 0)
        return CabFile::noSamples;
    juce::AudioBuffer<float> src;
    // Reads the first channel's samples [start, start + count) into src at offset `at`.
    const auto readInto = [&](int at, juce::int64 start, int count) {
        reader->read(&src, at, count, start, true, false);
    };

    if (std::abs(reader->sampleRate - sampleRate) < 1.0)
    {
        const int count = (int) std::min<juce::int64>(length, kMaxCabTaps);
        src.setSize(1, count);
        src.clear();
        readInto(0, 0, count);
        cabIrTaps.assign(src.getReadPointer(0), src.getReadPointer(0) + count);
        return CabFile::used;
    }

    // Linear interpolation to the engine's rate. Only the samples that can become taps
    // are read: tap j needs source samples i and i + 1 with i = floor(j * ratio).
    const double ratio = reader->sampleRate / sampleRate;
    const double fit = std::floor((double) length / ratio);
    const int count = fit >= (double) kMaxCabTaps ? kMaxCabTaps : (fit > 0.0 ? (int) fit : 0);
    if (count == 0)
        return CabFile::tooShort;

    const auto indexOf = [ratio](int j) { return (juce::int64) ((double) j * ratio); };
    const juce::int64 span = std::min(length, indexOf(count - 1) + 2);
    cabIrTaps.resize((size_t) count);
    if (span <= kMaxContiguousRead)
    {
        src.setSize(1, (int) span);
        src.clear();
        readInto(0, 0, (int) span);
        const float* s = src.getReadPointer(0);
        for (int j = 0; j < count; ++j)
        {
            const double p = (double) j * ratio;
            const juce::int64 i = indexOf(j);
            const auto f = (float) (p - (double) i);
            cabIrTaps[(size_t) j] = s[i] * (1.0f - f) + (i + 1 < length ? s[i + 1] * f : 0.0f);
        }
        return CabFile::used;
    }

    src.setSize(1, 2);
    for (int j = 0; j < count; ++j)
    {
        const double p = (double) j * ratio;
        const juce::int64 i = indexOf(j);
        const auto f = (float) (p - (double) i);
        src.clear();
        readInto(0, i, i + 1 < length ? 2 : 1);
        const float* s = src.getReadPointer(0);
        cabIrTaps[(size_t) j] = s[0] * (1.0f - f) + (i + 1 < length ? s[1] * f : 0.0f);
    }
    return CabFile::used;
}

void BasseEngine::synthesiseCab()
{
    const double fs = sampleRate;
    const auto hz = [fs](double f) { return basse::belowNyquist(f, fs); };
    Filter chain[] = {
        Filter(new Coefs(ArrayCoefs::makeHighPass(fs, hz(95.0), 0.7f))),
        Filter(new Coefs(ArrayCoefs::makePeakFilter(fs, hz(420.0), 1.0f, 1.2589254f))),
        Filter(new Coefs(ArrayCoefs::makePeakFilter(fs, hz(1800.0), 1.3f, 1.4125376f))),
        Filter(new Coefs(ArrayCoefs::makePeakFilter(fs, hz(3200.0), 1.1f, 1.4962356f))),
        Filter(new Coefs(ArrayCoefs::makeLowPass(fs, hz(4300.0), 1.6f))),
        Filter(new Coefs(ArrayCoefs::makeLowPass(fs, hz(5400.0), 0.7f))),
    };
    cabIrTaps.resize((size_t) kSynthCabTaps);
    for (int j = 0; j < kSynthCabTaps; ++j)
    {
        float v = j == 0 ? 1.0f : 0.0f;
        for (auto& f : chain)
            v = f.processSample(v);
        cabIrTaps[(size_t) j] = v;
    }

    // One early reflection at 0.17 ms, 0.3 times as loud. Walking down, each addition
    // reads a tap that has not been changed yet.
    const int last = kSynthCabTaps - 1;
    const int d = (int) (0.00017 * fs);
    if (d <= last)
    {
        const int d1 = std::max(d, 1);
        for (int j = last; j >= d1; --j)
            cabIrTaps[(size_t) j] += 0.3f * cabIrTaps[(size_t) (j - d1)];
    }
}

bool BasseEngine::fadeAndNormaliseCab()
{
    const int count = (int) cabIrTaps.size();

    // Half-cosine fade over the last sixth, so a cut-off response does not click.
    const int l = std::max(1, count / 6);
    for (int j = 0; j < l; ++j)
        cabIrTaps[(size_t) (count - l + j)] *= 0.5f * (std::cos(juce::MathConstants<float>::pi * (float) j / (float) l) + 1.0f);

    // Normalise so the loudest frequency passes at 0 dB.
    constexpr int kOrder = 12, kSize = 1 << kOrder;
    std::vector<float> spectrum((size_t) kSize * 2, 0.0f);
    std::copy_n(cabIrTaps.begin(), std::min(count, kSize), spectrum.begin());
    juce::dsp::FFT(kOrder).performRealOnlyForwardTransform(spectrum.data(), true);
    float peak = 0.0f;
    for (int bin = 0; bin <= kSize / 2; ++bin)
        peak = std::max(peak, std::hypot(spectrum[(size_t) bin * 2], spectrum[(size_t) bin * 2 + 1]));
    if (peak <= 1.0e-6f)
        return false;
    for (auto& t : cabIrTaps)
        t /= peak;
    return true;
}

void BasseEngine::layOutCab()
{
    const int count = (int) cabIrTaps.size();
    cab.setTaps(cabIrTaps, count > kCabDirectTaps ? kCabPartition : 0, wide);
}

float BasseEngine::cabConv(int channel, float sample) noexcept
{
    float out = sample;
    cab.process(channel, &out, 1);
    return out;
}
