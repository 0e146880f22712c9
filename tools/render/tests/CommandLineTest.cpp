// The command line's accepted forms (its refusals are checked on the built tool).
#include "CommandLine.h"
#include "RenderError.h"

#include <gtest/gtest.h>

namespace
{
using namespace vantor::render;

// Feeds argument lists straight to parseCommandLine and checks the fields it returns, without
// starting a renderer. One list mixes both option forms with the positional names; the others
// leave out the audio files and only save settings.
TEST(CommandLine, OptionsInEitherFormAndAnywhere)
{
    const auto o = parseCommandLine({ "Torvak", "--param=dirt=70", "in.wav", "--tail=0.5", "--param", "fmode=BP",
                                      "out.wav", "--bits", "float", "--rate", "44100", "--block", "64", "--preset",
                                      "Royal", "--quiet", "--param", "dirt=71" });
    EXPECT_EQ(o.product, "Torvak");
    EXPECT_EQ(o.input, "in.wav");
    EXPECT_EQ(o.output, "out.wav");
    // Repeated --param options are all kept in the order given, so dirt appears twice, as 70 and
    // then 71.
    ASSERT_EQ(o.params.size(), 3u);
    EXPECT_EQ(o.params[0], (std::pair<std::string, std::string> { "dirt", "70" }));
    EXPECT_EQ(o.params[1], (std::pair<std::string, std::string> { "fmode", "BP" }));
    EXPECT_EQ(o.params[2], (std::pair<std::string, std::string> { "dirt", "71" })); // later ones win
    EXPECT_EQ(o.tail, 0.5);
    EXPECT_EQ(o.bits, SampleFormat::Float32);
    EXPECT_EQ(o.rate, 44100);
    EXPECT_EQ(o.block, 64);
    EXPECT_EQ(o.preset, "Royal");
    EXPECT_TRUE(o.quiet);
    EXPECT_TRUE(o.renders());
}

TEST(CommandLine, SettingsCanBeSavedWithoutRendering)
{
    // Only the product is positional here. With no input or output named, renders() is false.
    const auto o = parseCommandLine({ "halcyra", "--preset", "Underwater", "--save-state", "u.state" });
    EXPECT_FALSE(o.renders());
    EXPECT_EQ(o.saveStatePath, "u.state");
    // but audio options then have nothing to act on
    EXPECT_THROW(parseCommandLine({ "halcyra", "--save-state", "u.state", "--tail", "3" }), UsageError);
}
} // namespace
