// vantor-render's refusals: each bad command line or file gives one line on stderr and its
// exit code, and leaves nothing behind in the output's folder.
#include "RenderTestSupport.h"

#include "WavFile.h"

#include <vantor_test/Signals.h>

#include <gtest/gtest.h>

#include <fstream>

namespace
{
using namespace vantor::render::test;
using vantor::test::TempDir;

void writeBytes(const juce::File& f, const std::string& bytes)
{
    // Binary mode keeps newlines and zero bytes as given. The stream is a temporary, so it is
    // flushed and closed at the end of this statement, before the tool opens the file.
    std::ofstream(path(f), std::ios::binary) << bytes;
}

// A WAV header with the given format fields and `frames` frames of silence.
std::string wavBytes(int tag, int channels, int bits, int rate, int frames, int claimedDataBytes = -1)
{
    // Bytes in one frame across the channels. For short.wav, 2 channels of 16 bits give 4, so 100
    // frames make 400 bytes of data.
    const int blockAlign = channels * bits / 8;
    const int data = frames * blockAlign;
    std::string s;
    // Both lambdas append the low byte first, as WAV requires whatever the host's byte order: 400
    // is 0x190 and becomes 90 01 00 00.
    const auto u32 = [&](unsigned v) {
        for (int i = 0; i < 4; ++i)
            s += (char) (v >> (8 * i));
    };
    const auto u16 = [&](unsigned v) {
        s += (char) v;
        s += (char) (v >> 8);
    };
    s += "RIFF";
    // The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the fmt chunk with
    // its header and 8 for the data header, 36 in all, plus the samples. It uses the real length
    // even when claimedDataBytes is given, so only the data chunk's size disagrees with the file.
    u32((unsigned) (36 + data));
    s += "WAVEfmt ";
    // Length of the fmt fields below: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    u32(16);
    // Format tag: 1 is integer PCM, 2 is ADPCM and 3 is floating point. Only this number changes
    // with the tag; the samples stay zero bytes.
    u16((unsigned) tag);
    u16((unsigned) channels);
    u32((unsigned) rate);
    u32((unsigned) (rate * blockAlign));
    u16((unsigned) blockAlign);
    u16((unsigned) bits);
    s += "data";
    // A negative claim means "tell the truth"; zero or more is written as given, so a header can
    // promise more audio than follows.
    u32((unsigned) (claimedDataBytes >= 0 ? claimedDataBytes : data));
    s.append((size_t) data, '\0');
    return s;
}

struct ErrorCase
{
    // Also the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits or underscores.
    const char* name;
    // Arguments; "IN", "OUT", "DIR" and "TEXT" stand for files in the test's folder.
    std::vector<std::string> args;
    // Compared exactly. A child killed by a signal reports -1 and one that could not be started
    // 127, so neither passes for a refusal.
    int exitCode;
    // Searched for as plain text, not as a pattern. Where the full message holds a path in the
    // temporary folder, the case gives only the part that is the same on each run.
    const char* message; // a part of the one line after "vantor-render: error: "
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in ErrorCase's namespace.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class RenderErrors : public ::testing::TestWithParam<ErrorCase>
{
};

// Each case gets a fresh folder with the same set of files, whether it uses them or not. That lets
// the table below name files freely, and a case differs from the others only in its arguments.
TEST_P(RenderErrors, OneLineAnExitCodeAndNoOutput)
{
    const auto& c = GetParam();
    TempDir tmp;
    // A valid stereo input of 0.1 s, so that cases using in.wav fail for their other arguments and
    // not for the audio.
    juce::AudioBuffer<float> sine(2, 4800);
    vantor::test::fillSine(sine, 48000.0, 220.0, 0.5f);
    ASSERT_TRUE(vantor::test::writeWav(tmp / "in.wav", sine, 48000.0, 24));
    writeBytes(tmp / "notes.txt", "not audio at all\n");
    // The header claims 40000 bytes but 400 follow, the two numbers the TruncatedWav case expects
    // in the message.
    writeBytes(tmp / "short.wav", wavBytes(1, 2, 16, 48000, 100, 40000));
    writeBytes(tmp / "eight.wav", wavBytes(1, 1, 8, 48000, 100));
    // Tag 3 with 64 bits is a well-formed double-precision file of 800 data bytes; the sample
    // width alone is the reason to refuse it.
    writeBytes(tmp / "double.wav", wavBytes(3, 1, 64, 48000, 100));
    // Apart from its tag, this header is that of ordinary 16-bit mono, so the refusal has to come
    // from the format number.
    writeBytes(tmp / "adpcm.wav", wavBytes(2, 1, 16, 48000, 100));
    writeBytes(tmp / "six.wav", wavBytes(1, 6, 16, 48000, 100));
    // The root element is the one Torvak uses, but the parameter id is not Torvak's. session.xml
    // below fails one step sooner, on the root itself.
    writeBytes(tmp / "halcyra.xml", "<PARAMS><PARAM id=\"haze\" value=\"40\"/></PARAMS>");
    writeBytes(tmp / "session.xml", "<TAZZOLO trim=\"-6\"/>");
    // A known id whose text reads as a number but not a finite one. The sound value beside it must
    // not be enough to get the file accepted.
    writeBytes(tmp / "damaged.xml", "<PARAMS><PARAM id=\"dirt\" value=\"nan\"/><PARAM id=\"mix\" value=\"50\"/></PARAMS>");
    (tmp / "folder.wav").createDirectory();
    // Taken once all the inputs exist and before the tool runs, so any difference afterwards is
    // the tool's doing.
    const auto before = filesIn(tmp.dir);

    std::vector<std::string> args;
    for (auto a : c.args)
    {
        // Only an argument equal to a whole name is replaced by its full path; options, product
        // names, "dirt=150" and "/dev/null" pass through unchanged. out.wav, missing.wav and
        // s.state are listed but not created, which is what the missing-file cases rely on.
        for (const char* name : { "in.wav", "out.wav", "missing.wav", "notes.txt", "short.wav", "eight.wav",
                                  "double.wav", "adpcm.wav", "six.wav", "folder.wav", "halcyra.xml", "session.xml",
                                  "damaged.xml", "s.state" })
            if (a == name)
                a = path(tmp / name);
        // The parent folder is not created, so the path fails on its folder and not on the file.
        if (a == "NOFOLDER")
            a = path(tmp.dir.getChildFile("no-such-folder").getChildFile("out.wav"));
        args.push_back(a);
    }

    const auto run = runRender(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(juce::String(run.err).startsWith("vantor-render: error: ")) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // With the prefix check above, exactly one newline means one message on one line: a second
    // line, a usage text or a missing line end would fail.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // Compares names, hidden ones included, so a leftover temporary file shows up as well as an
    // unwanted out.wav.
    EXPECT_EQ(filesIn(tmp.dir), before) << "the folder gained or lost a file";
}

// The lambda at the end names the tests, giving for example
// Refusals/RenderErrors.OneLineAnExitCodeAndNoOutput/MissingInput. Range cases sit close to the
// limit they test: cab=0.2 is just under 0.25, and fmode=3 is one past the last index.
// ProductMissing passes the input's full path where the product belongs, so only the start of its
// message is checked.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RenderErrors,
    ::testing::Values(
        // Files that cannot be rendered: exit code 1.
        ErrorCase { "MissingInput", { "torvak", "missing.wav", "out.wav" }, 1, "no such file: " },
        ErrorCase { "InputIsAFolder", { "torvak", "folder.wav", "out.wav" }, 1, "is a folder, not a WAV file" },
        ErrorCase { "NotAWavFile", { "torvak", "notes.txt", "out.wav" }, 1, "notes.txt is not a WAV file" },
        ErrorCase { "TruncatedWav", { "torvak", "short.wav", "out.wav" }, 1,
                    "short.wav is cut short: its header promises 40000 bytes of audio, the file holds 400" },
        ErrorCase { "EightBitWav", { "torvak", "eight.wav", "out.wav" }, 1,
                    "holds 8-bit integer samples; 16-, 24- or 32-bit integer or 32-bit float are read" },
        ErrorCase { "DoubleWav", { "torvak", "double.wav", "out.wav" }, 1, "holds 64-bit float samples" },
        ErrorCase { "CompressedWav", { "torvak", "adpcm.wav", "out.wav" }, 1, "compressed or unknown audio (format 2)" },
        ErrorCase { "SixChannels", { "torvak", "six.wav", "out.wav" }, 1, "has 6 channels; mono or stereo" },
        ErrorCase { "OutputFolderMissing", { "torvak", "in.wav", "NOFOLDER" }, 1, "no such folder " },
        ErrorCase { "OutputIsAFolder", { "torvak", "in.wav", "folder.wav" }, 1, "folder.wav: it is a folder" },
        ErrorCase { "OutputIsADevice", { "torvak", "in.wav", "/dev/null" }, 1, "cannot write /dev/null: not a regular file" },
        ErrorCase { "MissingSidechain", { "torvak", "in.wav", "out.wav", "--sidechain", "missing.wav" }, 1,
                    "no such file: " },
        ErrorCase { "MissingState", { "torvak", "in.wav", "out.wav", "--state", "s.state" }, 1, "no such state file: " },
        ErrorCase { "StateNotAState", { "torvak", "in.wav", "out.wav", "--state", "notes.txt" }, 1,
                    "notes.txt is not a torvak state file (no state inside)" },
        ErrorCase { "StateOfAnotherProduct", { "torvak", "in.wav", "out.wav", "--state", "halcyra.xml" }, 1,
                    "is not a torvak state file (none of its parameters is Torvak's)" },
        ErrorCase { "StateOfAnotherTree", { "torvak", "in.wav", "out.wav", "--state", "session.xml" }, 1,
                    "is not a torvak state file (it holds a TAZZOLO tree, not PARAMS)" },
        ErrorCase { "StateWithADamagedValue", { "torvak", "in.wav", "out.wav", "--state", "damaged.xml" }, 1,
                    "is not a torvak state file (its value for dirt is not a finite number)" },
        ErrorCase { "SaveStateIntoMissingFolder", { "torvak", "in.wav", "out.wav", "--save-state", "NOFOLDER" }, 1,
                    "no such folder " },
        // The command line asks for what is not there: exit code 2.
        ErrorCase { "UnknownProduct", { "zork", "in.wav", "out.wav" }, 2,
                    "unknown product \"zork\" (torvak, halcyra, tazzolo)" },
        ErrorCase { "ProductMissing", { "in.wav" }, 2, "unknown product" },
        ErrorCase { "OptionBeforeProduct", { "--list-params" }, 2, "the product comes first" },
        ErrorCase { "UnknownPreset", { "torvak", "in.wav", "out.wav", "--preset", "Nope" }, 2,
                    "unknown preset \"Nope\" for torvak (Init, Clean Sub, SVT Growl," },
        ErrorCase { "UnknownParameter", { "torvak", "in.wav", "out.wav", "--param", "dirtt=50" }, 2,
                    "unknown parameter \"dirtt\" for torvak" },
        ErrorCase { "ValueAboveRange", { "torvak", "in.wav", "out.wav", "--param", "dirt=150" }, 2,
                    "dirt=150 is out of range for Dirt (0 to 100)" },
        ErrorCase { "ValueBelowRange", { "torvak", "in.wav", "out.wav", "--param", "cab=0.2" }, 2,
                    "cab=0.2 is out of range for Cab Trim (0.25 to 4)" },
        ErrorCase { "ChoiceIndexOutOfRange", { "torvak", "in.wav", "out.wav", "--param", "fmode=3" }, 2,
                    "fmode=3 is out of range for Filter Mode (0 to 2: LP, BP, HP)" },
        ErrorCase { "NoSuchChoice", { "torvak", "in.wav", "out.wav", "--param", "div=1/16" }, 2,
                    "div=1/16 is not a choice of Pump Rate (1/1, 1/2, 1/4, 1/8, or 0 to 3)" },
        ErrorCase { "SwitchNotOnOrOff", { "torvak", "in.wav", "out.wav", "--param", "filton=maybe" }, 2,
                    "Filter is a switch (on or off)" },
        ErrorCase { "NotANumber", { "torvak", "in.wav", "out.wav", "--param", "dirt=lots" }, 2,
                    "dirt takes a number from 0 to 100, not \"lots\"" },
        ErrorCase { "OutputIsTheInput", { "torvak", "in.wav", "in.wav" }, 2, "is the input file" },
        ErrorCase { "UnknownOption", { "torvak", "in.wav", "out.wav", "--gain", "3" }, 2, "unknown option --gain" },
        ErrorCase { "BlockOutOfRange", { "torvak", "in.wav", "out.wav", "--block", "0" }, 2,
                    "--block 0 is out of range (1 to 16384 samples)" },
        ErrorCase { "RateOutOfRange", { "torvak", "in.wav", "out.wav", "--rate", "1000" }, 2,
                    "--rate 1000 is out of range (8000 to 384000 Hz)" },
        ErrorCase { "NegativeTail", { "torvak", "in.wav", "out.wav", "--tail", "-1" }, 2, "--tail -1 is out of range" },
        ErrorCase { "BadBits", { "torvak", "in.wav", "out.wav", "--bits", "12" }, 2,
                    "--bits takes 16, 24, 32 (integer) or float" },
        ErrorCase { "NoOutputFile", { "torvak", "in.wav" }, 2, "no output file given" },
        ErrorCase { "ThreeFiles", { "torvak", "in.wav", "out.wav", "in.wav" }, 2, "one input and one output file" }),
    [](const auto& p) { return std::string(p.param.name); });

// A state another product saved is refused as its product would refuse it, in both forms
// --save-state writes, rather than rendered at the defaults with exit code 0; a newer
// build's state, with a parameter this one does not know, is not.
TEST(RenderStateFiles, AnotherProductsSavedStateIsAnError)
{
    TempDir tmp;
    juce::AudioBuffer<float> sine(2, 4800);
    vantor::test::fillSine(sine, 48000.0, 220.0, 0.5f);
    ASSERT_TRUE(vantor::test::writeWav(tmp / "in.wav", sine, 48000.0, 24));
    std::vector<std::string> products;
    // Keeps only the products whose own executable lies next to the tool, so a partial build tests
    // the pairs it has. The last part of the test reads torvak.xml and so needs torvak among them.
    for (const char* p : { "torvak", "halcyra", "tazzolo" })
        if (juce::File(VANTOR_RENDER_EXE).getSiblingFile("vantor-render-" + juce::String(p)).existsAsFile())
            products.push_back(p);
    // With no audio files given, the tool just saves a state. Three products in two forms make six
    // files; ASSERT stops here if one fails, since the runs below read them.
    for (const auto& p : products)
        for (const char* form : { ".state", ".xml" })
            ASSERT_EQ(runRender({ p, "--save-state", path(tmp / (p + form).c_str()) }).exitCode, 0) << p << form;

    // Keyed as "from>to". Pairs without an entry, such as halcyra and tazzolo, are still checked
    // for the general refusal. The parameter counts are part of the expected text and must follow
    // the products' parameter lists.
    const std::pair<std::string, std::string> reasons[] = {
        { "halcyra>torvak", "it holds parameters Torvak does not have and only 2 of its 43: another product's state" },
        { "torvak>halcyra", "it holds parameters Halcyra does not have and only 2 of its 23: another product's state" },
        { "torvak>tazzolo", "it holds a PARAMS tree, not TAZZOLO" },
        { "tazzolo>torvak", "it holds a TAZZOLO tree, not PARAMS" },
    };
    const auto before = filesIn(tmp.dir);
    for (const auto& from : products)
        for (const auto& to : products)
            for (const char* form : { ".state", ".xml" })
            {
                // A product's own state is valid and would be rendered, so it has no place among
                // the refusals.
                if (from == to)
                    continue;
                SCOPED_TRACE(from + form + " given to " + to);
                const auto run = runRender({ to, path(tmp / "in.wav"), path(tmp / "out.wav"), "--state",
                                             path(tmp / (from + form).c_str()) });
                EXPECT_EQ(run.exitCode, 1) << run.err;
                EXPECT_TRUE(juce::String(run.err).startsWith("vantor-render: error: ")) << run.err;
                EXPECT_NE(run.err.find(" is not a " + to + " state file ("), std::string::npos) << run.err;
                for (const auto& [pair, why] : reasons)
                {
                    if (pair == from + ">" + to)
                    {
                        EXPECT_NE(run.err.find(why), std::string::npos) << run.err;
                    }
                }
                EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
                // Checked after each run, so the run that left a file behind is the one reported.
                // newer.xml and the successful render come after this loop because they add files
                // that would break the comparison.
                EXPECT_EQ(filesIn(tmp.dir), before);
            }

    auto newer = juce::parseXML(tmp / "torvak.xml");
    ASSERT_NE(newer, nullptr);
    // The new element belongs to the tree; knob only points into it. All of Torvak's saved
    // parameters stay in place, which sets this file apart from the Halcyra state, with its 2
    // matches out of 43.
    auto* knob = newer->createNewChildElement("PARAM");
    knob->setAttribute("id", "newknob");
    knob->setAttribute("value", 3);
    ASSERT_TRUE(newer->writeTo(tmp / "newer.xml"));
    const auto run = runRender({ "torvak", path(tmp / "in.wav"), path(tmp / "out.wav"), "--state", path(tmp / "newer.xml") });
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

// The exit code and message of the command-line errors do not depend on the files: an
// unknown parameter is reported even when the input is missing too.
TEST(RenderErrorOrder, CommandLineMistakesComeBeforeFileProblems)
{
    // The folder stays empty, so both mistakes are present at once. Exit code 2 rather than 1
    // shows which one was reported.
    TempDir tmp;
    const auto run = runRender({ "torvak", path(tmp / "missing.wav"), path(tmp / "out.wav"), "--param", "zz=1" });
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("unknown parameter \"zz\""), std::string::npos) << run.err;
}
} // namespace
