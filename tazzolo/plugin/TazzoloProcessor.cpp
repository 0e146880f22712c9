#include "plugin/TazzoloProcessor.h"

#include "editor/TazzoloEditor.h"
#include "plugin/TazzoloStateCheck.h"
#include "plugin/TazzoloAutosave.h"
#include "plugin/TazzoloHostNotice.h"
#include "vantor/SampleRates.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;

// Chime voice: strike level, decay time to 1/e, and the level below which it stops.
constexpr float kChimeStrike = 0.28f;
constexpr double kChimeDecaySeconds = 0.55;
constexpr float kChimeFloor = 0.0003f;

// Length setters' limits in minutes.
constexpr int kMaxWorkMinutes = 90;
constexpr int kMaxBreakMinutes = 60;

// A tick longer than this (or a clock going backwards) was a stalled thread, not work time.
constexpr double kMaxTickSeconds = 5.0;

constexpr int kDefaultWorkLen = 1500;

// Root properties with their defaults, in the order they are filled in. "left" has no
// default of its own: it follows whatever "worklen" holds.
struct RootDefault
{
    const juce::Identifier& id;
    juce::var value;
};

const std::vector<RootDefault>& rootDefaults()
{
    static const std::vector<RootDefault> table {
        { taz::pWorked, 0.0 },       { taz::pRunning, false },   { taz::pMode, (int) taz::kModeReady },
        { taz::pLeft, {} },          { taz::pWorkLen, kDefaultWorkLen },    { taz::pBreakLen, 300 },
        { taz::pPomos, 0 },          { taz::pCoffee, 0 },        { taz::pTea, 0 },
        { taz::pNotes, juce::String() }, { taz::pTrack, juce::String() }, { taz::pTheme, 0 },
        { taz::pTrim, 0.0 },         { taz::pMin, true },        { taz::pEnBoard, true },
        { taz::pEnTheory, true },    { taz::pEnNotes, true },    { taz::pEnTodo, true },
        { taz::pEnInspo, true },     { taz::pEnCoffee, true },   { taz::pEnVU, true },
        { taz::pEnTrim, true },      { taz::pEnTuner, true },    { taz::pEnChime, true },
        { taz::pFollow, false },     { taz::pNotesSize, 14 },
    };
    return table;
}
// Counts and the countdown read from a stored session may sit at the ends of int's range:
// stepping them stops there instead of overflowing.
int plusSaturated(const juce::var& stored, int delta)
{
    const auto sum = (juce::int64) (int) stored + delta;
    return (int) juce::jlimit<juce::int64>(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), sum);
}
} // namespace

//==============================================================================
TazzoloProcessor::TazzoloProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
    ensureDefaults();
    trimGain.store(trimToGain((double) state[taz::pTrim]));
    lastTickMs = juce::Time::getMillisecondCounterHiRes();
    startTimer(1000);

    if (wrapperType == wrapperType_Standalone)
    {
        autosave = std::make_unique<TazzoloAutosave>(state,
                                                     [this] { return TazzoloAutosave::writeShellSettings(*this); });
        sessionBeforeReset = TazzoloAutosave::takeStashedSession();
    }
    else
    {
        hostNotice = std::make_unique<TazzoloHostNotice>(state, [this] {
            updateHostDisplay(ChangeDetails().withNonParameterStateChanged(true));
        });
    }
}

TazzoloProcessor::~TazzoloProcessor()
{
    stopTimer();
    // The standalone shell deletes its processor for "Reset to default state" (and then
    // forgets the saved session); the next processor offers this copy back.
    if (autosave != nullptr)
        TazzoloAutosave::stashSession(state);
}

//==============================================================================
void TazzoloProcessor::ensureDefaults()
{
    for (const auto& d : rootDefaults())
    {
        if (state.hasProperty(d.id))
            continue;
        // "left" sits before "worklen" but takes the round's length as it stands once
        // "worklen" itself has been filled in.
        const auto value = d.id == taz::pLeft
                               ? juce::var((int) state.getProperty(taz::pWorkLen, kDefaultWorkLen))
                               : d.value;
        state.setProperty(d.id, value, nullptr);
    }

    if (! state.getChildWithName(taz::tTodos).isValid())
        state.appendChild(juce::ValueTree(taz::tTodos), nullptr);
    if (! state.getChildWithName(taz::tLinks).isValid())
        state.appendChild(juce::ValueTree(taz::tLinks), nullptr);
    // An existing board is the user's, even with no columns left.
    if (! state.getChildWithName(taz::tKanban).isValid())
    {
        juce::ValueTree board(taz::tKanban);
        for (const char* name : { "To Do", "Doing", "Done" })
            board.appendChild(juce::ValueTree(taz::tCol).setProperty(taz::pName, name, nullptr), nullptr);
        state.appendChild(board, nullptr);
    }
}

juce::ValueTree TazzoloProcessor::getOrMake(const juce::Identifier& type)
{
    auto child = state.getChildWithName(type);
    if (! child.isValid())
    {
        child = juce::ValueTree(type);
        state.appendChild(child, nullptr);
    }
    return child;
}

float TazzoloProcessor::trimToGain(double dB) noexcept
{
    // A stored trim above the control's +24 dB plays as its top, so no session can make
    // the output infinite.
    return dB > -100.0 ? (float) std::pow(10.0, std::min(dB, 24.0) / 20.0) : 0.0f;
}

void TazzoloProcessor::setTrim(double dB)
{
    state.setProperty(taz::pTrim, dB, nullptr);
    trimGain.store(trimToGain(dB));
    sendChangeMessage();
}

//==============================================================================
void TazzoloProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    if (auto xml = state.createXml())
        copyXmlToBinary(*xml, destData);
}

void TazzoloProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // A state the host gives is no change to tell it about.
    const TazzoloHostNotice::Quiet quiet(hostNotice.get());
    // Only a session tree replaces the session: another product's state, or a damaged
    // blob, leaves it as it was (TazzoloStateCheck.h).
    if (auto loaded = taz::readStateTree(data, sizeInBytes); taz::isOwnState(loaded))
        state = loaded;
    sessionBeforeReset = {};
    ensureDefaults();
    trimGain.store(trimToGain((double) state[taz::pTrim]));
    // The time spent saving and loading is not time on the track.
    lastTickMs = juce::Time::getMillisecondCounterHiRes();
    sendChangeMessage();
}

void TazzoloProcessor::restoreSession(const juce::ValueTree& session)
{
    if (! taz::isOwnState(session))
        return;
    state = session.createCopy();
    ensureDefaults();
    trimGain.store(trimToGain((double) state[taz::pTrim]));
    lastTickMs = juce::Time::getMillisecondCounterHiRes();
    sendChangeMessage();
}

//==============================================================================
void TazzoloProcessor::timerCallback()
{
    // The clock's own moves are saved on a slower cadence than the user's edits.
    const TazzoloAutosave::ClockTick clockTick(autosave.get());
    tick(juce::Time::getMillisecondCounterHiRes());
}

void TazzoloProcessor::tick(double nowMs)
{
    const TazzoloHostNotice::ClockTick clockTick(hostNotice.get());
    double dt = (nowMs - lastTickMs) / 1000.0;
    lastTickMs = nowMs;
    if (! (dt >= 0.0 && dt <= kMaxTickSeconds)) // also catches NaN
        dt = 0.0;
    state.setProperty(taz::pWorked, (double) state[taz::pWorked] + dt, nullptr);

    // The transport starting runs the timer and stopping pauses it; in between (and where
    // the transport never plays, as in the standalone program) START and PAUSE decide.
    // Switching the follow on while the transport plays counts as it starting.
    const bool playing = (bool) state[taz::pFollow] && hostPlaying.load();
    if (playing != followedPlaying)
    {
        followedPlaying = playing;
        if ((bool) state[taz::pFollow])
        {
            state.setProperty(taz::pRunning, playing, nullptr);
            if (playing && (int) state[taz::pMode] == taz::kModeReady)
            {
                state.setProperty(taz::pMode, (int) taz::kModeFocus, nullptr);
                state.setProperty(taz::pLeft, (int) state[taz::pWorkLen], nullptr);
            }
        }
    }

    const int mode = state[taz::pMode];
    if ((bool) state[taz::pRunning] && mode != taz::kModeReady)
    {
        // One second per tick whatever the measured dt, so a phase never skips its end.
        const int left = plusSaturated(state[taz::pLeft], -1);
        if (left > 0)
        {
            state.setProperty(taz::pLeft, left, nullptr);
        }
        else
        {
            int event, nextLen;
            if (mode == taz::kModeFocus)
            {
                state.setProperty(taz::pPomos, plusSaturated(state[taz::pPomos], 1), nullptr);
                state.setProperty(taz::pMode, (int) taz::kModeBreak, nullptr);
                nextLen = state[taz::pBreakLen];
                event = taz::kFocusEnded;
            }
            else
            {
                state.setProperty(taz::pMode, (int) taz::kModeFocus, nullptr);
                nextLen = state[taz::pWorkLen];
                event = taz::kBreakEnded;
            }
            phaseEvent = event;
            if ((bool) state[taz::pEnChime])
                requestChime(event == taz::kFocusEnded ? taz::kChimeFocusEnded : taz::kChimeBreakEnded);
            state.setProperty(taz::pLeft, nextLen, nullptr);
        }
    }

    sendChangeMessage();
}

void TazzoloProcessor::startPause()
{
    const bool wasRunning = state[taz::pRunning];
    state.setProperty(taz::pRunning, ! wasRunning, nullptr);
    if (! wasRunning && (int) state[taz::pMode] == taz::kModeReady)
    {
        state.setProperty(taz::pMode, (int) taz::kModeFocus, nullptr);
        state.setProperty(taz::pLeft, (int) state[taz::pWorkLen], nullptr);
    }
    sendChangeMessage();
}

void TazzoloProcessor::resetPomodoro()
{
    state.setProperty(taz::pMode, (int) taz::kModeFocus, nullptr);
    state.setProperty(taz::pLeft, (int) state[taz::pWorkLen], nullptr);
    sendChangeMessage();
}

void TazzoloProcessor::setWorkLen(int minutes)
{
    const int len = juce::jlimit(1, kMaxWorkMinutes, minutes) * 60;
    state.setProperty(taz::pWorkLen, len, nullptr);
    if (! (bool) state[taz::pRunning] && (int) state[taz::pMode] != taz::kModeBreak)
        state.setProperty(taz::pLeft, len, nullptr);
    sendChangeMessage();
}

void TazzoloProcessor::setBreakLen(int minutes)
{
    const int len = juce::jlimit(1, kMaxBreakMinutes, minutes) * 60;
    state.setProperty(taz::pBreakLen, len, nullptr);
    if (! (bool) state[taz::pRunning] && (int) state[taz::pMode] == taz::kModeBreak)
        state.setProperty(taz::pLeft, len, nullptr);
    sendChangeMessage();
}

void TazzoloProcessor::addCoffee(int delta)
{
    state.setProperty(taz::pCoffee, juce::jmax(0, plusSaturated(state[taz::pCoffee], delta)), nullptr);
    sendChangeMessage();
}

void TazzoloProcessor::addTea(int delta)
{
    state.setProperty(taz::pTea, juce::jmax(0, plusSaturated(state[taz::pTea], delta)), nullptr);
    sendChangeMessage();
}

//==============================================================================
void TazzoloProcessor::prepareToPlay(double rate, int maximumExpectedSamplesPerBlock)
{
    // processBlock goes by the rate recorded here (hosts have recorded it already).
    setRateAndBufferSizeDetails(rate, maximumExpectedSamplesPerBlock);
    sampleRate = rate > 0.0 ? rate : 44100.0;
}

void TazzoloProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    const int numIn = getTotalNumInputChannels();
    const int numOut = getTotalNumOutputChannels();
    const int chans = buffer.getNumChannels();
    const int n = juce::jmin(numIn, numOut, chans);

    for (int ch = numIn; ch < juce::jmin(numOut, chans); ++ch)
        buffer.clear(ch, 0, numSamples);

    if (auto* head = getPlayHead())
        if (auto pos = head->getPosition())
            hostPlaying.store(pos->getIsPlaying());

    // The trim; then a sample that is not finite (or that the trim took past the float range)
    // plays as silence, so that neither the output, the meter nor the tuner ever holds one.
    const float g = trimGain.load();
    const auto finiteOrSilence = [](float v) { return v - v == 0.0f ? v : 0.0f; }; // NaN for NaN and infinities
    for (int ch = 0; ch < n; ++ch)
    {
        float* x = buffer.getWritePointer(ch);
        if (g != 1.0f)
            for (int i = 0; i < numSamples; ++i)
                x[i] = finiteOrSilence(x[i] * g);
        else
            for (int i = 0; i < numSamples; ++i)
                x[i] = finiteOrSilence(x[i]);
    }

    // At a rate outside the supported range the track still passes, trimmed, but nothing
    // that depends on the rate runs: the tuner would misread it and the chime mistune.
    if (! vantor::isSupportedSampleRate(getSampleRate()))
    {
        for (auto* level : { &peakL, &peakR, &rmsL, &rmsR })
            level->store(0.0f);
        return;
    }

    // Levels after the trim and before the chime: the meter shows the track, not the bell.
    float peak[2] = { 0.0f, 0.0f }, rms[2] = { 0.0f, 0.0f };
    for (int ch = 0; ch < juce::jmin(n, 2); ++ch)
    {
        const float* x = buffer.getReadPointer(ch);
        float sumSq = 0.0f, p = 0.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            p = juce::jmax(p, std::abs(x[i]));
            sumSq += x[i] * x[i];
        }
        peak[ch] = p;
        rms[ch] = numSamples > 0 ? std::sqrt(sumSq / (float) numSamples) : 0.0f;
        // Samples beyond 1.8e19 square past the float range: such a block adds up in double.
        if (! std::isfinite(sumSq))
        {
            double wide = 0.0;
            for (int i = 0; i < numSamples; ++i)
                wide += (double) x[i] * x[i];
            rms[ch] = (float) std::sqrt(wide / numSamples);
        }
    }
    if (n == 1)
    {
        peak[1] = peak[0];
        rms[1] = rms[0];
    }
    peakL.store(peak[0]);
    peakR.store(peak[1]);
    rmsL.store(rms[0]);
    rmsR.store(rms[1]);

    if (n >= 1)
    {
        const float* a = buffer.getReadPointer(0);
        const float* b = n >= 2 ? buffer.getReadPointer(1) : a;
        tunerRing.write(a, b, numSamples);
        tunerRing.dropOldestAbove(kTunerHighWater, numSamples);
    }

    renderChime(buffer, juce::jmin(numOut, chans));
}

void TazzoloProcessor::renderChime(juce::AudioBuffer<float>& buffer, int numOutputs) noexcept
{
    const int note = pendingNote.exchange(-1);
    if (note >= 0)
    {
        // A new strike cuts off whatever is still ringing.
        chimeFreq = 440.0 * std::pow(2.0, (note - 69) / 12.0);
        chimePhase = 0.0;
        chimeAmp = kChimeStrike;
    }
    else if (! (chimeAmp > kChimeFloor))
    {
        return;
    }

    const double inc = kTwoPi * chimeFreq / sampleRate;
    const float decay = (float) std::exp(-1.0 / (sampleRate * kChimeDecaySeconds));
    // sin and cos of the phase come from a rotation, seeded from the phase once per block, and
    // the two upper partials from the angle identities: three sines per sample would cost more
    // than the rest of the path, for the same values to within float rounding.
    double s = std::sin(chimePhase), c = std::cos(chimePhase);
    const double rs = std::sin(inc), rc = std::cos(inc);
    const int numSamples = buffer.getNumSamples();
    for (int k = 0; k < numSamples; ++k)
    {
        const double sin2 = 2.0 * s * c;
        const double sin3 = s * (3.0 - 4.0 * s * s);
        const float v = (float) (0.6 * s + 0.22 * sin2 + 0.1 * sin3) * chimeAmp;
        for (int ch = 0; ch < numOutputs; ++ch)
            buffer.getWritePointer(ch)[k] += v;
        chimeAmp *= decay;
        chimePhase += inc;
        const double next = s * rc + c * rs;
        c = c * rc - s * rs;
        s = next;
    }
    if (chimePhase > 1000000.0)
        chimePhase = std::fmod(chimePhase, kTwoPi);
}

//==============================================================================
juce::AudioProcessorEditor* TazzoloProcessor::createEditor()
{
    return new TazzoloEditor(*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TazzoloProcessor();
}
