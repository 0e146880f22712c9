#pragma once

#include "DotKernels.h"
#include "FftKernels.h"

#include <array>
#include <vector>

namespace basse
{
// The cabinet's convolution for up to two channels, each on a timeline of its own: the
// sum over every tap of tap[i] times the input i samples back, with no added latency.
//
// A long response is split. Its first `partition` taps (the head) are summed directly for
// every output, as a short response is summed whole. Behind the head, the rest is cut into
// partitions of the same length, each applied in the frequency domain to the input blocks
// (uniformly partitioned overlap-save): at the end of each input block of `partition`
// samples, one forward transform, one spectral product (with the newest block) and one
// inverse transform give the tail's contribution to every output of the next block. The
// products with the older blocks are summed halfway through the block instead, so that at
// small host blocks the work falls on two callbacks rather than one.
//
// Sizes and allocation happen in setTaps; process() allocates nothing.
class CabConvolver
{
public:
    // partition 0 sums every tap directly, as does a partition of more taps than there are,
    // a size the transforms lack (64, 128 and 256 they have) or one too small for the taps.
    void setTaps(const std::vector<float>& taps, int partition, bool wide);
    void clear() noexcept; // every channel's history silent
    // Convolves count samples of one channel in place.
    void process(int channel, float* samples, int count) noexcept;
    // The same for both channels at once (their spectral products share each partition's
    // loads), when both have been fed alike.
    void processPair(float* first, float* second, int count) noexcept;

    bool empty() const noexcept { return numTaps == 0; }
    int partitionSize() const noexcept { return block; }
    int numPartitions() const noexcept { return parts; }
    // Switches between the AVX2 build and the portable one of the transforms, and the
    // direct sums' kernels (tests and benchmarks).
    void useWide(bool wide) noexcept;
    void useDotKernels(const DotKernels& k) noexcept { dot = &k; }
    // Everything a channel carries from sample to sample (tests).
    std::vector<float> memory(int channel) const;

private:
    struct Channel
    {
        // The head's input: a linear run whose newest headPadded samples end just before
        // pos, moved to the front once the run is full, so every sum reads one stretch.
        std::vector<float> hist;
        int pos = 0;
        std::vector<float> frame;   // the last two input blocks, the current one filling
        std::vector<float> spectra; // the last `parts` blocks' spectra, a ring
        int newest = 0;             // ring slot of the newest spectrum
        std::vector<float> older;   // the products with all but the newest, for the next block
        std::vector<float> tail;    // the tail's contribution to this block's outputs
        std::vector<float> product, work;
        int phase = 0; // samples of the current block so far
    };

    void run(Channel* const* c, float* const* samples, int numChannels, int count) noexcept;
    void direct(Channel& c, float* samples, int count) noexcept;
    void sumOlder(Channel* const* c, int numChannels) noexcept;
    void endBlock(Channel* const* c, int numChannels) noexcept;
    const float* ringSlot(const Channel& c, int back) const noexcept;

    static constexpr int kRun = 256;
    static constexpr int kMaxParts = 16; // longer responses are summed directly
    int numTaps = 0, headPadded = 0, block = 0, parts = 0, spectrumSize = 0;
    std::vector<float> headRev; // the head's taps reversed, led by zeros to a multiple of kDotBlock
    std::vector<float> partSpectra; // each partition's spectrum, scaled for the inverse
    FftTables tables;
    const FftKernels* fft = nullptr;
    const DotKernels* dot = &dotKernels();
    std::array<Channel, 2> channels;
};
} // namespace basse
