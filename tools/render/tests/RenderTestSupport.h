#pragma once
// Helpers for the render tool's tests: running the built vantor-render as a child process
// (on pipes or on a pseudo-terminal), and rendering the same audio in this process through
// the product's own processor, as the reference a render must equal.
#include <vantor_test/Wav.h>

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vantor::render::test
{
struct Run
{
    int exitCode = -1; // -1 when ended by a signal
    int signal = 0;
    std::string out, err; // on a terminal both arrive in out
};

struct RunOptions
{
    bool terminal = false;           // run on a pseudo-terminal instead of pipes
    long long fileSizeLimit = -1;    // RLIMIT_FSIZE for the child, in bytes
    std::function<void(pid_t)> whileRunning; // called in this process once the child runs
};

inline Run runRender(const std::vector<std::string>& args, const RunOptions& options = {})
{
    std::vector<std::string> all { "vantor-render" };
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const auto startChild = [&] {
        if (options.fileSizeLimit >= 0)
        {
            rlimit lim { (rlim_t) options.fileSizeLimit, (rlim_t) options.fileSizeLimit };
            ::setrlimit(RLIMIT_FSIZE, &lim);
        }
        ::execv(VANTOR_RENDER_EXE, argv.data());
        ::_exit(127);
    };

    Run r;
    int outFd = -1, errFd = -1;
    pid_t pid = -1;
    if (options.terminal)
    {
        winsize ws {};
        ws.ws_col = 120;
        ws.ws_row = 40;
        pid = ::forkpty(&outFd, nullptr, nullptr, &ws);
        if (pid == 0)
            startChild();
    }
    else
    {
        int o[2], e[2];
        if (::pipe(o) != 0 || ::pipe(e) != 0)
            return r;
        pid = ::fork();
        if (pid == 0)
        {
            ::dup2(o[1], STDOUT_FILENO);
            ::dup2(e[1], STDERR_FILENO);
            ::close(o[0]);
            ::close(e[0]);
            ::close(o[1]);
            ::close(e[1]);
            startChild();
        }
        ::close(o[1]);
        ::close(e[1]);
        outFd = o[0];
        errFd = e[0];
    }
    if (pid < 0)
        return r;
    if (options.whileRunning)
        options.whileRunning(pid);

    std::vector<pollfd> fds;
    fds.push_back({ outFd, POLLIN, 0 });
    if (errFd >= 0)
        fds.push_back({ errFd, POLLIN, 0 });
    char buf[4096];
    while (! fds.empty())
    {
        if (::poll(fds.data(), fds.size(), 120000) <= 0)
            break;
        for (size_t i = 0; i < fds.size();)
        {
            if (fds[i].revents == 0)
            {
                ++i;
                continue;
            }
            const ssize_t n = ::read(fds[i].fd, buf, sizeof(buf));
            if (n > 0)
            {
                (fds[i].fd == outFd ? r.out : r.err).append(buf, (size_t) n);
                ++i;
            }
            else
            {
                ::close(fds[i].fd);
                fds.erase(fds.begin() + (long) i);
            }
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        r.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        r.signal = WTERMSIG(status);
    return r;
}

// The names in a folder, sorted, hidden ones included.
inline std::vector<std::string> filesIn(const juce::File& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.getFullPathName().toStdString()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string path(const juce::File& f) { return f.getFullPathName().toStdString(); }

// What vantor-render does with a processor, done here by hand: main buses as wide as the
// input, the side-chain bus as wide as its signal (or off), offline, every block full size
// with silence after the input, the output cut to the input plus the tail.
inline juce::AudioBuffer<float> renderInProcess(juce::AudioProcessor& p, const juce::AudioBuffer<float>& in,
                                                double rate, int block, int tailFrames = 0,
                                                const juce::AudioBuffer<float>* side = nullptr)
{
    const int channels = in.getNumChannels();
    const auto set = [](int n) { return n == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };
    auto layout = p.getBusesLayout();
    for (int i = 0; i < layout.inputBuses.size(); ++i)
        layout.inputBuses.getReference(i) = i == 0 ? set(channels)
                                                   : (i == 1 && side != nullptr ? set(side->getNumChannels())
                                                                                : juce::AudioChannelSet::disabled());
    for (int i = 0; i < layout.outputBuses.size(); ++i)
        layout.outputBuses.getReference(i) = i == 0 ? set(channels) : juce::AudioChannelSet::disabled();
    if (! p.setBusesLayout(layout))
        return {};
    p.setNonRealtime(true);
    p.setRateAndBufferSizeDetails(rate, block);
    p.prepareToPlay(rate, block);

    const int total = in.getNumSamples() + tailFrames;
    juce::AudioBuffer<float> out(channels, total);
    juce::AudioBuffer<float> buf(std::max(p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), block);
    juce::MidiBuffer midi;
    for (int pos = 0; pos < total; pos += block)
    {
        buf.clear();
        const int n = std::clamp(in.getNumSamples() - pos, 0, block);
        for (int c = 0; c < channels && n > 0; ++c)
            buf.copyFrom(c, 0, in, c, pos, n);
        if (side != nullptr)
        {
            const int m = std::clamp(side->getNumSamples() - pos, 0, block);
            for (int c = 0; c < side->getNumChannels() && m > 0; ++c)
                buf.copyFrom(channels + c, 0, *side, c, pos, m);
        }
        p.processBlock(buf, midi);
        const int w = std::min(block, total - pos);
        for (int c = 0; c < channels; ++c)
            out.copyFrom(c, pos, buf, c, 0, w);
    }
    return out;
}

// Sample-for-sample equality of the bits, with the first difference in the message.
inline ::testing::AssertionResult sameBits(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return ::testing::AssertionFailure() << "shape " << a.getNumChannels() << "x" << a.getNumSamples() << " vs "
                                             << b.getNumChannels() << "x" << b.getNumSamples();
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::memcmp(a.getReadPointer(c) + i, b.getReadPointer(c) + i, sizeof(float)) != 0)
                return ::testing::AssertionFailure() << "channel " << c << " sample " << i << ": "
                                                     << a.getSample(c, i) << " vs " << b.getSample(c, i);
    return ::testing::AssertionSuccess();
}

inline double peakOf(const juce::AudioBuffer<float>& b)
{
    double m = 0.0;
    for (int c = 0; c < b.getNumChannels(); ++c)
        m = std::max(m, (double) b.getMagnitude(c, 0, b.getNumSamples()));
    return m;
}
} // namespace vantor::render::test
