#pragma once
// The player's own presets: one small XML file per preset in the per-user data folder
// (~/.config/Vantor Audio/<Product>/Presets/), shared by the standalone program, the
// plug-ins and the render tool.
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <VantorPreset product="Torvak" format="1" name="Night Bass">
//     <Value id="dirt" value="65"/>
//     ...
//   </VantorPreset>
//
// A file holds every parameter's plain value. Loading sets every parameter to its default
// first, then the values the file names: IDs this build does not know (a later version's
// file) are passed over, so such a file loads what this build knows. Files are read only
// when they are regular files of a bounded size, and written to a temporary file that is
// renamed over the old one, so a crash never leaves half a preset.
#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <utility>
#include <vector>

namespace vantor
{
struct Preset;

// A preset as a list of plain values; what a factory preset and a preset file both give.
struct PresetValues
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> values; // parameter ID, plain value
};

PresetValues toValues(const Preset& preset);

// Every ranged parameter of the processor with its plain value now.
PresetValues currentValues(const juce::AudioProcessor& processor, const juce::String& name);

// The complete sound of a preset: every ranged parameter of the processor with the
// normalised value the preset gives it (its own value, or the parameter's default).
std::vector<std::pair<juce::RangedAudioParameter*, float>> presetTargets(juce::AudioProcessor& processor,
                                                                         const PresetValues& preset);

// Message thread. The host hears the preset as one move: every parameter's gesture begins,
// each takes its one new value, then every gesture ends, so a host recording automation or
// undo gets one step rather than a jump to the default and on to the preset value for each.
void applyPresetValues(juce::AudioProcessor& processor, const PresetValues& preset);

// One file of the folder, read or not.
struct UserPresetFile
{
    juce::File file;
    juce::String name;    // the preset's name, or the file's name when it could not be read
    juce::String problem; // why it could not be read; empty when it was
    PresetValues preset;

    bool readable() const { return problem.isEmpty(); }
};

class UserPresets
{
public:
    static constexpr int kFormat = 1;
    static constexpr int kMaxNameLength = 48;        // characters of a preset's name
    static constexpr juce::int64 kMaxFileBytes = 64 << 10; // far above a preset of ours (~2 KB)
    static constexpr int kMaxFiles = 500;            // a folder with more lists the first ones

    // product: the product's name ("Torvak"); the folder is the per-user one unless given.
    explicit UserPresets(const juce::String& product);
    UserPresets(const juce::String& product, const juce::File& folder);

    static juce::File defaultFolder(const juce::String& product);
    static inline const juce::String extension { ".vantorpreset" };

    const juce::File& folder() const noexcept { return dir; }

    // The folder's preset files, sorted by name (unreadable ones by file name among them).
    std::vector<UserPresetFile> list() const;
    // The readable preset of that name (case-insensitive), if there is one.
    std::optional<PresetValues> find(const juce::String& name) const;

    // A name fit to keep: no control characters, spaces collapsed, at most kMaxNameLength
    // characters; empty when nothing is left.
    static juce::String cleanName(const juce::String& name);
    // The file a name is stored in: no path separators, no leading dot (so never "." or
    // ".."), none of the characters other systems refuse in file names.
    juce::File fileFor(const juce::String& name) const;

    // Writes the preset (under its cleaned name), replacing one of the same name.
    juce::Result save(const PresetValues& preset) const;
    juce::Result rename(const juce::String& from, const juce::String& to) const;
    juce::Result remove(const juce::String& name) const;

    // The file's text and back; parse says why a text is not a preset of this product.
    juce::String toText(const PresetValues& preset) const;
    juce::String parse(const juce::MemoryBlock& bytes, PresetValues& out) const;

    // Reads and parses one file (regular files of at most kMaxFileBytes only).
    UserPresetFile read(const juce::File& file) const;

private:
    juce::String product;
    juce::File dir;

    std::optional<UserPresetFile> readableNamed(const juce::String& name) const;
};

// What a processor offers, the same for every product. A factory preset's name stays the
// factory preset's: the player's presets take other names (so a name always means one sound).
juce::Result saveUserPreset(const juce::AudioProcessor& processor, const std::vector<Preset>& factory,
                            const juce::String& name);
juce::Result renameUserPreset(const juce::AudioProcessor& processor, const std::vector<Preset>& factory,
                              const juce::String& from, const juce::String& to);
// False when the folder holds no readable preset of that name.
bool applyUserPreset(juce::AudioProcessor& processor, const juce::String& name);

// The bytes of a regular file of at most maxBytes, read without blocking: a FIFO, a device
// or a socket at the path (or a link to one) is refused before and after opening. Returns
// why it could not be read; empty when it was.
juce::String readRegularFile(const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes);

// Writes the bytes to a temporary file beside `file`, then renames it over `file`.
juce::Result replaceFileSafely(const juce::File& file, const juce::MemoryBlock& bytes);
} // namespace vantor
