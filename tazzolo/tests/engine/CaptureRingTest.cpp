// The tuner's capture ring: what one thread sees, and what two threads racing see.
// Depends on nothing but the standard library, so it also builds alone under
// ThreadSanitizer (see tests/tsan/CMakeLists.txt).
#include <gtest/gtest.h>

#include "engine/CaptureRing.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
std::vector<float> iota(int n, float from)
{
    std::vector<float> v((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = from + (float) i;
    return v;
}

// Positive floats order like their bit patterns, so a sequence number stored as the bits of
// a float survives (x + x) * 0.5 exactly and can be checked for order after the round trip.
float seqToFloat(std::uint32_t seq)
{
    float f;
    std::memcpy(&f, &seq, sizeof f);
    return f;
}
std::uint32_t floatToSeq(float f)
{
    std::uint32_t s;
    std::memcpy(&s, &f, sizeof s);
    return s;
}

std::uint32_t xorshift(std::uint32_t& s)
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}
} // namespace

TEST(TazzoloCaptureRing, OneThreadSeesWritesReadsAndDropsInOrder)
{
    struct Op
    {
        char kind; // 'w' write n, 'r' read n, 'd' drop n above threshold t
        int n, t;
        int result;    // samples written, read or dropped
        int held;      // afterwards
        float firstOut; // first value read, for reads
    };
    // A ring of 8 slots holds at most 7.
    const Op script[] = {
        { 'r', 4, 0, 0, 0, 0 },    { 'w', 5, 0, 5, 5, 0 },    { 'r', 2, 0, 2, 3, 0 },
        { 'w', 6, 0, 4, 7, 0 },    { 'd', 3, 7, 0, 7, 0 },    { 'd', 3, 6, 3, 4, 0 },
        { 'r', 9, 0, 4, 0, 5 },    { 'w', 7, 0, 7, 7, 0 },    { 'd', 9, 0, 7, 0, 0 },
        { 'd', 1, 0, 0, 0, 0 },    { 'w', 3, 0, 3, 3, 0 },    { 'r', 3, 0, 3, 0, 16 },
    };
    taz::CaptureRing ring(8);
    EXPECT_EQ(ring.getCapacity(), 7);
    float next = 0.0f;
    for (const auto& op : script)
    {
        SCOPED_TRACE(std::string(1, op.kind) + std::to_string(op.n));
        int got = 0;
        if (op.kind == 'w')
        {
            const auto src = iota(op.n, next);
            got = ring.write(src.data(), src.data(), op.n);
            next += (float) got;
        }
        else if (op.kind == 'd')
        {
            got = ring.dropOldestAbove(op.t, op.n);
        }
        else
        {
            std::vector<float> dest(16, -1.0f);
            got = ring.read(dest.data(), op.n);
            for (int i = 0; i < got; ++i)
                EXPECT_EQ(dest[(size_t) i], op.firstOut + (float) i);
            EXPECT_EQ(dest[(size_t) got], -1.0f); // nothing beyond what was there
        }
        EXPECT_EQ(got, op.result);
        EXPECT_EQ(ring.getNumReady(), op.held);
    }
}

TEST(TazzoloCaptureRing, WriterAndReaderAtFullSpeedNeverSeeATornDuplicateOrReorderedSample)
{
    const char* env = std::getenv("TAZ_RING_STRESS_SECONDS");
    const double seconds = env != nullptr ? std::atof(env) : 2.0;
    constexpr int kHighWater = taz::CaptureRing::kDefaultSize * 3 / 4;
    // Sample k carries k modulo kSpan in the bits of a normal positive float.
    constexpr std::uint32_t kFirst = 0x00800000u;           // smallest normal float
    constexpr std::uint64_t kSpan = 0x7e000000u - kFirst;    // far below where x + x overflows
    const auto sampleFor = [](std::uint64_t k) { return seqToFloat(kFirst + (std::uint32_t) (k % kSpan)); };

    taz::CaptureRing ring;
    std::atomic<bool> writerDone { false };
    std::atomic<std::uint64_t> dropsSoFar { 0 };
    std::uint64_t written = 0, dropped = 0, drops = 0;

    std::thread writer([&] {
        std::vector<float> block(1024);
        std::uint32_t rng = 0x9e3779b9u;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            for (int burst = 0; burst < 64; ++burst)
            {
                const int n = 1 + (int) (xorshift(rng) % 1024);
                for (int i = 0; i < n; ++i)
                    block[(size_t) i] = sampleFor(written + (std::uint64_t) i);
                // What did not fit is offered again in the next block.
                written += (std::uint64_t) ring.write(block.data(), block.data(), n);
                const int d = ring.dropOldestAbove(kHighWater, n);
                dropped += (std::uint64_t) d;
                drops += d > 0 ? 1 : 0;
                dropsSoFar.store(drops, std::memory_order_relaxed);
            }
        }
        writerDone = true;
    });

    std::vector<float> dest(4096);
    std::uint64_t read = 0, reads = 0, failures = 0;
    std::int64_t last = -1; // index (modulo kSpan) of the last sample read
    std::uint32_t rng = 12345u;
    const auto check = [&](int k) {
        for (int i = 0; i < k; ++i)
        {
            const std::uint64_t u = floatToSeq(dest[(size_t) i]) - (std::uint64_t) kFirst;
            const auto expectedNext = (std::uint64_t) (last + 1) % kSpan;
            // Within one read the samples are consecutive; between reads only drops may
            // leave a gap, which the modular distance absorbs.
            const bool ok = u < kSpan && (i == 0 || u == expectedNext);
            if (! ok && failures < 5)
                std::printf("bad sample: %d of %d holds %llu after %lld\n", i, k, (unsigned long long) u, (long long) last);
            failures += ok ? 0 : 1;
            last += 1 + (std::int64_t) ((u + kSpan - expectedNext) % kSpan);
        }
        read += (std::uint64_t) k;
    };
    while (! writerDone.load())
    {
        const int count = 1 + (int) (xorshift(rng) % 4096);
        const int k = ring.read(dest.data(), count);
        reads += k > 0 ? 1 : 0;
        check(k);
        // Now and then fall behind until the writer has had to drop, so drops race with
        // the reads around them however the threads happen to be scheduled.
        if (xorshift(rng) % 16 == 0)
            for (const auto before = dropsSoFar.load(std::memory_order_relaxed);
                 dropsSoFar.load(std::memory_order_relaxed) == before && ! writerDone.load();)
                std::this_thread::yield();
    }
    writer.join();
    for (int k; (k = ring.read(dest.data(), 4096)) > 0;)
        check(k);

    EXPECT_EQ(failures, 0u);
    EXPECT_EQ(read + dropped, written); // every sample was either read once or dropped once
    EXPECT_EQ(ring.getNumReady(), 0);
    EXPECT_EQ((std::uint64_t) last % kSpan, (written - 1) % kSpan); // the last one read was the newest
    // Both sides really ran, and the writer really had to drop.
    EXPECT_GT(reads, 1000u);
    EXPECT_GT(drops, 100u);
    std::printf("ring stress: %.1f s, %llu written, %llu read in %llu reads, %llu dropped in %llu drops\n", seconds,
                (unsigned long long) written, (unsigned long long) read, (unsigned long long) reads,
                (unsigned long long) dropped, (unsigned long long) drops);
}
