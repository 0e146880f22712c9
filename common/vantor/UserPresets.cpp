/*
 * Stores a player's presets as XML files in a per-product folder and carries them to and from a
 * processor's parameters. Saving takes plain values, cleans the name and swaps a finished file
 * into place; loading reads a bounded file, checks it in parse and turns plain values into
 * normalised ones. A UserPresets object holds just the product name and the folder, so each lookup
 * goes back to disk. The reading steps report trouble as a text that is empty on success, while
 * the writing steps return a juce::Result. The factory-name check sits in the free functions at
 * the end, ahead of the class's own save and rename.
 */
#include "vantor/UserPresets.h"

#include "vantor/Parameters.h"
#include "vantor/StateReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vantor
{
namespace
{
juce::String systemError(int e) { return std::strerror(e); }

// Compares the name as it would be stored, so "  night   BASS " clashes with a factory preset
// called "Night Bass".
juce::Result checkNotFactory(const std::vector<Preset>& factory, const juce::String& name)
{
    for (const auto& preset : factory)
        if (UserPresets::cleanName(name).equalsIgnoreCase(preset.name))
            return juce::Result::fail("\"" + juce::String(preset.name) + "\" is a factory preset's name");
    return juce::Result::ok();
}
} // namespace

PresetValues toValues(const Preset& preset)
{
    PresetValues v { preset.name, {} };
    for (const auto& [id, value] : preset.values)
        v.values.emplace_back(id, value);
    return v;
}

PresetValues currentValues(const juce::AudioProcessor& processor, const juce::String& name)
{
    PresetValues v { name, {} };
    // getValue is normalised, and files hold plain values, hence the conversion. Parameters that
    // are not ranged have no plain value to convert and are left out.
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
            v.values.emplace_back(ranged->paramID, ranged->convertFrom0to1(ranged->getValue()));
    return v;
}

// Starts from the defaults, which JUCE already gives normalised, then overwrites those the preset
// names. On a linear 0 to 100 range a stored 65 becomes 0.65. When an ID appears twice in the
// preset, the later value wins.
std::vector<std::pair<juce::RangedAudioParameter*, float>> presetTargets(juce::AudioProcessor& processor,
                                                                         const PresetValues& preset)
{
    std::vector<std::pair<juce::RangedAudioParameter*, float>> targets;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
            targets.emplace_back(ranged, ranged->getDefaultValue());
    // IDs this build does not know are passed over.
    for (const auto& [id, value] : preset.values)
        for (auto& target : targets)
            if (target.first->paramID == id)
                target.second = target.first->convertTo0to1(value);
    return targets;
}

void applyPresetValues(juce::AudioProcessor& processor, const PresetValues& preset)
{
    // Worked out once, before the first gesture, so the three loops walk the same parameters and
    // each begin has its matching end.
    const auto targets = presetTargets(processor, preset);
    for (auto& [param, value] : targets)
        param->beginChangeGesture();
    for (auto& [param, value] : targets)
        param->setValueNotifyingHost(value);
    for (auto& [param, value] : targets)
        param->endChangeGesture();
}

// Whenever a problem is returned, bytes is left empty. An empty file is no problem here; parse
// refuses it.
juce::String readRegularFile(const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();
    const auto path = file.getFullPathName();
    struct stat st {};
    if (path.isEmpty() || ::stat(path.toRawUTF8(), &st) != 0)
        return "it cannot be opened (" + systemError(errno) + ")";
    // Checked before opening, since merely opening a device or a FIFO can have effects. stat
    // follows links, so a link to a regular file passes.
    if (! S_ISREG(st.st_mode))
        return "it is not a regular file";
    if (st.st_size > maxBytes)
        return "it is too large for a preset";
    // The path may have changed since the stat: O_NONBLOCK keeps the open from waiting on a FIFO,
    // and O_NOCTTY keeps a terminal from becoming the process's controlling one. O_CLOEXEC stops
    // programs started by the host from inheriting the descriptor.
    const int fd = ::open(path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return "it cannot be opened (" + systemError(errno) + ")";
    juce::String problem;
    // fstat asks about the file actually opened, not the path, so a swap between the two calls is
    // noticed. A problem is only noted here, not returned, because the descriptor must still be
    // closed.
    if (::fstat(fd, &st) != 0 || ! S_ISREG(st.st_mode))
        problem = "it is not a regular file";
    // One byte more than allowed tells a file that grew since the stat.
    bytes.setSize((size_t) maxBytes + 1);
    size_t got = 0;
    // A read may give fewer bytes than asked for, so this goes on until the end of the file, a
    // full buffer or an error.
    while (problem.isEmpty() && got < bytes.getSize())
    {
        const auto n = ::read(fd, static_cast<char*>(bytes.getData()) + got, bytes.getSize() - got);
        if (n == 0)
            break;
        if (n < 0 && errno != EINTR)
            problem = "it cannot be read (" + systemError(errno) + ")";
        // An interrupted read gives -1, which counts as 0 bytes here, and the loop tries again.
        got += (size_t) std::max<ssize_t>(n, 0);
    }
    ::close(fd);
    // With a limit of 65536 the buffer holds 65537 bytes: a file of exactly 65536 passes, and one
    // byte more is refused.
    if (problem.isEmpty() && (juce::int64) got > maxBytes)
        problem = "it is too large for a preset";
    bytes.setSize(problem.isEmpty() ? got : 0);
    return problem;
}

juce::Result replaceFileSafely(const juce::File& file, const juce::MemoryBlock& bytes)
{
    const auto folder = file.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory())
        return juce::Result::fail("cannot make the folder " + folder.getFullPathName());
    // The temporary file shares the folder because rename cannot cross file systems. Its name ends
    // in ".tmp-" and six characters, so list(), which looks for the preset extension, passes over
    // one left by a crash. mkstemp writes the chosen name back into this string, which the later
    // unlink and rename rely on.
    auto pattern = folder.getChildFile("." + file.getFileName() + ".tmp-XXXXXX").getFullPathName().toStdString();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return juce::Result::fail("cannot write in " + folder.getFullPathName() + ": " + systemError(errno));
    // For use only while fd is open. The error number comes in as an argument, so close and unlink
    // cannot change it before the message is made.
    auto fail = [&](int e) {
        ::close(fd);
        ::unlink(pattern.c_str());
        return juce::Result::fail("cannot write " + file.getFullPathName() + ": " + systemError(e));
    };
    for (size_t done = 0; done < bytes.getSize();)
    {
        const auto n = ::write(fd, static_cast<const char*>(bytes.getData()) + done, bytes.getSize() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes is treated as a full disk; otherwise the loop could spin without
        // progress.
        if (n <= 0)
            return fail(n < 0 ? errno : ENOSPC);
        done += (size_t) n;
    }
    ::fchmod(fd, 0644);
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (::fsync(fd) != 0)
        return fail(errno);
    ::close(fd);
    // rename replaces the entry itself: a link or a FIFO of that name is replaced, never followed.
    if (::rename(pattern.c_str(), file.getFullPathName().toRawUTF8()) != 0)
    {
        // Kept before unlink, which may set errno itself.
        const int e = errno;
        ::unlink(pattern.c_str());
        return juce::Result::fail("cannot write " + file.getFullPathName() + ": " + systemError(e));
    }
    return juce::Result::ok();
}

UserPresets::UserPresets(const juce::String& productName) : UserPresets(productName, defaultFolder(productName)) {}

UserPresets::UserPresets(const juce::String& productName, const juce::File& folder)
    : product(productName), dir(folder)
{
}

juce::File UserPresets::defaultFolder(const juce::String& product)
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Vantor Audio")
        .getChildFile(product)
        .getChildFile("Presets");
}

// White space and control characters are not copied but remembered as one pending space, written
// only when another character follows. Leading and trailing ones thus vanish: "  Night \t Bass "
// gives "Night Bass".
juce::String UserPresets::cleanName(const juce::String& name)
{
    juce::String out;
    bool space = false;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || juce::CharacterFunctions::isWhitespace(c))
        {
            // Nothing is pending while the output is still empty, which is what drops leading
            // spaces.
            space = out.isNotEmpty();
            continue;
        }
        if (space)
            out << ' ';
        space = false;
        out << juce::String::charToString(c);
        if (out.length() >= kMaxNameLength)
            break;
    }
    return out;
}

// Different names can map to one file: "A/B" and "A:B" both give "A_B". The name inside the file
// is therefore the one that counts, and readableNamed and rename compare that.
juce::File UserPresets::fileFor(const juce::String& name) const
{
    juce::String base;
    for (auto c : cleanName(name))
        base << juce::String::charToString(juce::String("/\\:*?\"<>|").containsChar(c) ? (juce::juce_wchar) '_' : c);
    // A leading dot would hide the file, and "." or ".." would name a folder.
    for (int i = 0; i < base.length() && base[i] == '.'; ++i)
        base = base.replaceSection(i, 1, "_");
    // A name with nothing left after cleaning still gets a file name, "_" plus the extension.
    return dir.getChildFile((base.isEmpty() ? "_" : base) + extension);
}

juce::String UserPresets::toText(const PresetValues& preset) const
{
    juce::XmlElement root("VantorPreset");
    root.setAttribute("product", product);
    root.setAttribute("format", kFormat);
    root.setAttribute("name", cleanName(preset.name));
    for (const auto& [id, value] : preset.values)
    {
        auto* v = root.createNewChildElement("Value");
        v->setAttribute("id", id);
        v->setAttribute("value", (double) value);
    }
    return root.toString();
}

// Returns an empty text on success. The checks run from the general to the particular, so the
// first thing wrong is the one reported, and out is not touched until the product and format have
// passed.
juce::String UserPresets::parse(const juce::MemoryBlock& bytes, PresetValues& out) const
{
    if (bytes.isEmpty())
        return "it is empty";
    std::string_view text(static_cast<const char*>(bytes.getData()), bytes.getSize());
    // A zero byte is refused outright, unlike in readStateTree, which cuts the text there.
    if (text.find('\0') != std::string_view::npos || ! juce::CharPointer_UTF8::isValidString(text.data(), (int) text.size()))
        return "it is not text";
    // Malformed text gives an invalid tree, which has no type, so it ends in the same message as a
    // well-formed file with another root.
    const auto tree = StateTextReader(text).readDocument();
    if (! tree.hasType("VantorPreset"))
        return "it is not a preset file";
    if (tree["product"].toString() != product)
        return "it is a preset of " + (tree["product"].toString().isEmpty() ? juce::String("no product") : tree["product"].toString());
    // Formats above kFormat are accepted too, so a later version's file still loads what is known
    // here.
    if (! isFiniteNumber(tree["format"]) || (int) tree["format"] < 1)
        return "it has no format version";
    // Cleaned again on the way in, as a file edited by hand may hold a name that save would not
    // have written.
    out = { cleanName(tree["name"].toString()), {} };
    if (out.name.isEmpty())
        return "it has no name";
    // Other elements, and values that do not pass isFiniteNumber, are skipped rather than failing
    // the file. A parameter skipped this way takes its default in presetTargets.
    for (const auto& child : tree)
        if (child.hasType("Value") && isFiniteNumber(child["value"]))
            out.values.emplace_back(child["id"].toString(), (float) (double) child["value"]);
    return {};
}

UserPresetFile UserPresets::read(const juce::File& file) const
{
    UserPresetFile f { file, file.getFileNameWithoutExtension(), {}, {} };
    juce::MemoryBlock bytes;
    f.problem = readRegularFile(file, kMaxFileBytes, bytes);
    if (f.problem.isEmpty())
        f.problem = parse(bytes, f.preset);
    if (f.problem.isEmpty())
        f.name = f.preset.name;
    return f;
}

std::vector<UserPresetFile> UserPresets::list() const
{
    std::vector<UserPresetFile> files;
    // Listing stats each entry, which never blocks; what is read is bounded by read().
    for (const auto& entry : juce::RangedDirectoryIterator(dir, false, "*" + extension, juce::File::findFilesAndDirectories))
    {
        // Counts the files kept so far, in directory order and before sorting, so a fuller folder
        // does not necessarily show its alphabetically first ones.
        if ((int) files.size() >= kMaxFiles)
            break;
        if (! entry.isDirectory())
            files.push_back(read(entry.getFile()));
    }
    // Natural order puts "Bass 2" before "Bass 10". Equal names fall back to the file name, as
    // std::sort promises no order among equals.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        const int byName = a.name.compareNatural(b.name);
        return byName != 0 ? byName < 0 : a.file.getFileName() < b.file.getFileName();
    });
    return files;
}

// An empty name finds nothing, since parse refuses a preset without one.
std::optional<UserPresetFile> UserPresets::readableNamed(const juce::String& name) const
{
    const auto wanted = cleanName(name);
    // The file the name maps to is the usual place; a file renamed by hand is found by its name.
    if (auto f = read(fileFor(wanted)); f.readable() && f.name.equalsIgnoreCase(wanted))
        return f;
    for (auto& f : list())
        if (f.readable() && f.name.equalsIgnoreCase(wanted))
            return f;
    return std::nullopt;
}

std::optional<PresetValues> UserPresets::find(const juce::String& name) const
{
    if (auto f = readableNamed(name))
        return f->preset;
    return std::nullopt;
}

juce::Result UserPresets::save(const PresetValues& preset) const
{
    auto named = preset;
    named.name = cleanName(preset.name);
    if (named.name.isEmpty())
        return juce::Result::fail("a preset needs a name");
    const auto text = toText(named);
    // The byte count leaves out the terminating zero, which parse would refuse.
    return replaceFileSafely(fileFor(named.name), juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

juce::Result UserPresets::rename(const juce::String& from, const juce::String& to) const
{
    auto old = readableNamed(from);
    if (! old)
        return juce::Result::fail("there is no preset \"" + from + "\"");
    auto renamed = old->preset;
    renamed.name = cleanName(to);
    if (renamed.name.isEmpty())
        return juce::Result::fail("a preset needs a name");
    const auto target = fileFor(renamed.name);
    // A file in the way blocks the rename, even an unreadable one, unless it holds a readable
    // preset with the old name. When the target is the old file itself, as from "A/B" to "A:B",
    // save simply replaces it.
    if (target != old->file && target.exists())
        if (auto other = read(target); ! other.readable() || ! other.name.equalsIgnoreCase(old->name))
            return juce::Result::fail("there is already a preset \"" + other.name + "\"");
    // Written before the old file is deleted, so a failed write leaves the old preset in place. If
    // only the deletion fails, both remain.
    if (auto written = save(renamed); written.failed())
        return written;
    if (target != old->file && ! old->file.deleteFile())
        return juce::Result::fail("cannot remove " + old->file.getFullPathName());
    return juce::Result::ok();
}

// Works on readable presets only; a damaged file is reported as missing and stays where it is.
juce::Result UserPresets::remove(const juce::String& name) const
{
    auto f = readableNamed(name);
    if (! f)
        return juce::Result::fail("there is no preset \"" + name + "\"");
    return f->file.deleteFile() ? juce::Result::ok()
                                : juce::Result::fail("cannot remove " + f->file.getFullPathName());
}

// The factory check is made here because UserPresets::save knows nothing of factory names. The
// processor's name serves as both the folder's name and the product written in the file.
juce::Result saveUserPreset(const juce::AudioProcessor& processor, const std::vector<Preset>& factory,
                            const juce::String& name)
{
    if (auto clash = checkNotFactory(factory, name); clash.failed())
        return clash;
    return UserPresets(processor.getName()).save(currentValues(processor, name));
}

// Only the new name is checked against the factory's; the old one just has to match a readable
// file.
juce::Result renameUserPreset(const juce::AudioProcessor& processor, const std::vector<Preset>& factory,
                              const juce::String& from, const juce::String& to)
{
    if (auto clash = checkNotFactory(factory, to); clash.failed())
        return clash;
    return UserPresets(processor.getName()).rename(from, to);
}

// The preset is read and parsed in full before a parameter moves, so on false the processor is
// unchanged.
bool applyUserPreset(juce::AudioProcessor& processor, const juce::String& name)
{
    const auto preset = UserPresets(processor.getName()).find(name);
    if (preset)
        applyPresetValues(processor, *preset);
    return preset.has_value();
}
} // namespace vantor
