#pragma once
// Single-producer, single-consumer ring of mono samples that the audio thread fills and the
// message thread drains. The writer never waits: it writes what fits and, once the ring is
// past a high-water mark, throws the oldest samples away itself so that the reader always
// gets recent audio.
//
// Both sides move the read position, so it is shared through one atomic word whose top bit
// marks "reader copying". The reader sets it before copying and clears it when it publishes
// the new position; while it is set the writer skips its drop (it only ever writes into free
// slots, which the reader never touches). The reader therefore never copies a slot the writer
// may be overwriting, neither side ever blocks, and the storage can stay plain floats.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace taz
{
class CaptureRing
{
public:
    static constexpr int kDefaultSize = 16384;

    explicit CaptureRing(int totalSize = kDefaultSize)
        : slots((size_t) std::max(2, totalSize), 0.0f), size((std::uint64_t) slots.size())
    {
    }

    CaptureRing(const CaptureRing&) = delete;
    CaptureRing& operator=(const CaptureRing&) = delete;

    // One slot always stays free, as in any ring that tells full from empty by position.
    int getTotalSize() const noexcept { return (int) size; }
    int getCapacity() const noexcept { return (int) size - 1; }

    // Samples written and not yet read or dropped (a snapshot; either side may move it).
    int getNumReady() const noexcept
    {
        const auto w = writePos.load(std::memory_order_acquire);
        const auto r = readPos.load(std::memory_order_acquire) & ~kReaderBusy;
        return (int) (w - std::min(w, r));
    }

    // Writer side. Appends (a[i] + b[i]) * 0.5 for as many of the n samples as fit, finite
    // for any two finite samples; b may be the same pointer as a, which stores a unchanged.
    // Returns how many were stored.
    int write(const float* a, const float* b, int n) noexcept
    {
        if (n <= 0)
            return 0;
        const auto w = writePos.load(std::memory_order_relaxed);
        const auto r = readPos.load(std::memory_order_acquire) & ~kReaderBusy;
        const auto room = (size - 1) - (w - r);
        const int m = (int) std::min<std::uint64_t>((std::uint64_t) n, room);

        auto idx = (size_t) (w % size);
        const auto first = std::min((size_t) m, slots.size() - idx);
        float* dst = slots.data();
        for (size_t i = 0; i < first; ++i)
            dst[idx + i] = mean(a[i], b[i]);
        for (size_t i = first; i < (size_t) m; ++i)
            dst[i - first] = mean(a[i], b[i]);

        writePos.store(w + (std::uint64_t) m, std::memory_order_release);
        return m;
    }

    // Writer side. When more than `threshold` samples are held, forgets the oldest `count` of
    // them (or all it holds). Skipped while the reader is copying: it is consuming anyway, and
    // waiting for it is not an option. Returns how many were dropped.
    int dropOldestAbove(int threshold, int count) noexcept
    {
        if (count <= 0)
            return 0;
        const auto w = writePos.load(std::memory_order_relaxed);
        auto r = readPos.load(std::memory_order_acquire);
        for (;;)
        {
            if ((r & kReaderBusy) != 0)
                return 0;
            const auto held = w - r;
            if (held <= (std::uint64_t) std::max(0, threshold))
                return 0;
            const auto d = std::min<std::uint64_t>((std::uint64_t) count, held);
            // Fails only when the reader has just claimed or released; it cannot keep doing
            // so, because a claim makes the next pass return.
            if (readPos.compare_exchange_weak(r, r + d, std::memory_order_acq_rel, std::memory_order_acquire))
                return (int) d;
        }
    }

    // Reader side (one thread). Copies the oldest min(count, held) samples into dest in time
    // order, marks them read and returns how many were copied.
    int read(float* dest, int count) noexcept
    {
        if (count <= 0)
            return 0;
        const auto r = readPos.fetch_or(kReaderBusy, std::memory_order_acq_rel) & ~kReaderBusy;
        const auto w = writePos.load(std::memory_order_acquire);
        const int k = (int) std::min<std::uint64_t>((std::uint64_t) count, w - r);

        const auto idx = (size_t) (r % size);
        const auto first = std::min((size_t) k, slots.size() - idx);
        const float* src = slots.data();
        std::copy(src + idx, src + idx + first, dest);
        std::copy(src, src + ((size_t) k - first), dest + first);

        readPos.store(r + (std::uint64_t) k, std::memory_order_release);
        return k;
    }

private:
    // In double the sum cannot overflow, and rounding once to float gives what the float
    // arithmetic gives (double carries more than twice float's precision).
    static float mean(float a, float b) noexcept { return (float) (((double) a + (double) b) * 0.5); }

    static constexpr std::uint64_t kReaderBusy = std::uint64_t { 1 } << 63;

    std::vector<float> slots;
    const std::uint64_t size;
    // Positions count samples since construction, so they never wrap in practice and the
    // difference of the two is always the number held.
    std::atomic<std::uint64_t> readPos { 0 };
    std::atomic<std::uint64_t> writePos { 0 };

    static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the audio thread must never take a lock");
};
} // namespace taz
