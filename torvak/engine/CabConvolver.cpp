#include "CabConvolver.h"

#include <algorithm>

namespace basse
{
void CabConvolver::setTaps(const std::vector<float>& taps, int partition, bool wide)
{
    numTaps = (int) taps.size();
    const bool split = partition > 0 && numTaps > partition && numTaps <= partition * (kMaxParts + 1);
    fft = split ? fftKernels(partition, wide) : nullptr;
    block = fft != nullptr ? partition : 0;
    const int headLength = block > 0 ? block : numTaps;
    headPadded = (headLength + kDotBlock - 1) / kDotBlock * kDotBlock;
    headRev.assign((size_t) headPadded, 0.0f);
    std::reverse_copy(taps.begin(), taps.begin() + headLength, headRev.begin() + (headPadded - headLength));

    parts = block > 0 ? (numTaps - 1) / block : 0; // enough to hold the taps past the head
    spectrumSize = 2 * block;
    partSpectra.assign((size_t) (parts * spectrumSize), 0.0f);
    if (block > 0)
    {
        tables.design(block);
        // Partition p holds taps block (p + 1) .. block (p + 2) - 1, zero-padded to a frame.
        // The transforms leave 2 x spectrum and 2 block x signal: 1 / (8 block) undoes both.
        std::vector<float> frame((size_t) spectrumSize), work((size_t) (2 * (block + 8)));
        const float scale = 1.0f / (8.0f * (float) block);
        for (int p = 0; p < parts; ++p)
        {
            std::fill(frame.begin(), frame.end(), 0.0f);
            const int from = block * (p + 1), to = std::min(numTaps, from + block);
            std::copy(taps.begin() + from, taps.begin() + to, frame.begin());
            float* spectrum = partSpectra.data() + p * spectrumSize;
            fft->forward(tables, frame.data(), spectrum, work.data());
            for (int i = 0; i < spectrumSize; ++i)
                spectrum[i] *= scale;
        }
    }

    for (auto& c : channels)
    {
        // Room for the run, plus the stretch the block kernel may read past its last output.
        c.hist.assign((size_t) (headPadded + kRun + kFirRun), 0.0f);
        c.pos = headPadded;
        c.frame.assign((size_t) (2 * block), 0.0f);
        c.spectra.assign((size_t) (parts * spectrumSize), 0.0f);
        c.older.assign((size_t) spectrumSize, 0.0f);
        c.tail.assign((size_t) block, 0.0f);
        c.product.assign((size_t) (spectrumSize + 8), 0.0f); // the inverse reads 8 past the end
        c.work.assign((size_t) (2 * (block + 8)), 0.0f);
        c.newest = 0;
        c.phase = 0;
    }
}

void CabConvolver::useWide(bool wide) noexcept
{
    if (block > 0)
        fft = fftKernels(block, wide);
}

void CabConvolver::clear() noexcept
{
    for (auto& c : channels)
        for (auto* v : { &c.hist, &c.frame, &c.spectra, &c.older, &c.tail })
            std::fill(v->begin(), v->end(), 0.0f);
}

void CabConvolver::process(int channel, float* samples, int count) noexcept
{
    Channel* c = &channels[(size_t) channel];
    run(&c, &samples, 1, count);
}

void CabConvolver::processPair(float* first, float* second, int count) noexcept
{
    if (channels[0].phase != channels[1].phase) // fed apart before (cabConv): keep them apart
    {
        process(0, first, count);
        process(1, second, count);
        return;
    }
    Channel* c[] = { &channels[0], &channels[1] };
    float* samples[] = { first, second };
    run(c, samples, 2, count);
}

void CabConvolver::run(Channel* const* c, float* const* samples, int numChannels, int count) noexcept
{
    if (numTaps == 0)
        return;
    for (int done = 0; done < count;)
    {
        const int phase = c[0]->phase;
        const int n = std::min(count - done, block > 0 ? std::min(kFirRun, block - phase) : kFirRun);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* s = samples[ch] + done;
            if (block > 0)
                std::copy(s, s + n, c[ch]->frame.begin() + block + phase);
            direct(*c[ch], s, n);
            if (block > 0)
            {
                const float* tail = c[ch]->tail.data() + phase;
                for (int j = 0; j < n; ++j)
                    s[j] += tail[j];
                c[ch]->phase += n;
            }
        }
        if (block > 0 && phase < block / 2 && phase + n >= block / 2)
            sumOlder(c, numChannels);
        if (block > 0 && phase + n == block)
            endBlock(c, numChannels);
        done += n;
    }
}

void CabConvolver::direct(Channel& c, float* samples, int count) noexcept
{
    auto& hist = c.hist;
    if (c.pos + count > headPadded + kRun)
    {
        std::copy(hist.begin() + (c.pos - headPadded), hist.begin() + c.pos, hist.begin());
        c.pos = headPadded;
    }
    std::copy(samples, samples + count, hist.begin() + c.pos);
    // Output j sums the headPadded samples ending at input j: the newest meets tap 0.
    const float* window = hist.data() + c.pos - headPadded + 1;
    if (count == 1)
        samples[0] = dot->dot(headRev.data(), window, headPadded);
    else
        dot->fir(headRev.data(), headPadded, window, samples, count);
    c.pos += count;
}

const float* CabConvolver::ringSlot(const Channel& c, int back) const noexcept
{
    const int slot = (c.newest - back + parts) % parts;
    return c.spectra.data() + slot * spectrumSize;
}

// Halfway through block k: the partitions past the first, with the blocks before k, for
// the outputs of block k + 1 (the newest spectrum is still block k - 1's).
void CabConvolver::sumOlder(Channel* const* c, int numChannels) noexcept
{
    const float* a[kMaxParts];
    const float* b[2][kMaxParts];
    for (int p = 1; p < parts; ++p)
    {
        a[p - 1] = partSpectra.data() + p * spectrumSize;
        for (int ch = 0; ch < numChannels; ++ch)
            b[ch][p - 1] = ringSlot(*c[ch], p - 1);
    }
    float* out[] = { c[0]->older.data(), c[numChannels - 1]->older.data() };
    const float* none[] = { nullptr, nullptr };
    const float* const* spectra[] = { b[0], b[1] };
    fft->multiplyAdd(out, none, a, spectra, numChannels, parts - 1, block);
}

// Block k is complete: its spectrum (over blocks k - 1 and k) meets the first partition,
// and with the older sum gives the tail of every output of block k + 1.
void CabConvolver::endBlock(Channel* const* c, int numChannels) noexcept
{
    const float* newest[2];
    for (int ch = 0; ch < numChannels; ++ch)
    {
        c[ch]->newest = (c[ch]->newest + 1) % parts;
        float* spectrum = c[ch]->spectra.data() + c[ch]->newest * spectrumSize;
        fft->forward(tables, c[ch]->frame.data(), spectrum, c[ch]->work.data());
        newest[ch] = spectrum;
    }
    const float* a[] = { partSpectra.data() };
    const float* b[][1] = { { newest[0] }, { newest[numChannels - 1] } };
    float* out[] = { c[0]->product.data(), c[numChannels - 1]->product.data() };
    const float* init[] = { c[0]->older.data(), c[numChannels - 1]->older.data() };
    const float* const* spectra[] = { b[0], b[1] };
    fft->multiplyAdd(out, init, a, spectra, numChannels, 1, block);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        fft->inverseTail(tables, c[ch]->product.data(), c[ch]->tail.data(), c[ch]->work.data());
        std::copy(c[ch]->frame.begin() + block, c[ch]->frame.end(), c[ch]->frame.begin());
        c[ch]->phase = 0;
    }
}

std::vector<float> CabConvolver::memory(int channel) const
{
    const auto& c = channels[(size_t) channel];
    std::vector<float> v;
    for (const auto* part : { &c.hist, &c.frame, &c.spectra, &c.older, &c.tail })
        v.insert(v.end(), part->begin(), part->end());
    v.insert(v.end(), { (float) c.pos, (float) c.phase, (float) c.newest });
    return v;
}
} // namespace basse
