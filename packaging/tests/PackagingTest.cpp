// Installs the built products into temporary folders, as a user or the Debian package would,
// and checks what a system gets: the tree under the prefix, the menu entries and their icons,
// the user plug-in folders, and the package with the Debian packages it depends on.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Empty parts are dropped, so doubled or trailing separators add nothing: "a,,b," split at ','
// gives {"a", "b"}. An empty list gives an empty vector, which the tests can ask about with
// empty().
std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, sep);)
        if (! part.empty())
            parts.push_back(part);
    return parts;
}

std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    const auto e = s.find_last_not_of(" \t\r\n");
    // When no character but white space is found, b is npos and substr would throw, so that case
    // returns an empty string first.
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string lower(std::string s)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char above 127 can be.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return (char) std::tolower(c); });
    return s;
}

// The four lists come from comma-separated macros fixed at build time. Names keep their letter
// case here; code that looks for a command under bin passes program names through lower(), while
// tool names are used as they stand.
const std::vector<std::string> kPlugins = split(VANTOR_PKG_PLUGINS, ',');
const std::vector<std::string> kLv2 = split(VANTOR_PKG_LV2, ',');
const std::vector<std::string> kPrograms = split(VANTOR_PKG_PROGRAMS, ',');
const std::vector<std::string> kTools = split(VANTOR_PKG_TOOLS, ',');

std::vector<int> iconSizes()
{
    std::vector<int> sizes;
    // std::stoi throws on an entry that does not start with a number, so a malformed list ends the
    // test instead of skipping a size.
    for (auto& s : split(VANTOR_PKG_ICON_SIZES, ','))
        sizes.push_back(std::stoi(s));
    return sizes;
}

// The id keeps the name's letter case, unlike the command in bin. The desktop file and the
// metainfo file are both looked up by it.
std::string appId(const std::string& name) { return std::string(VANTOR_PKG_APP_ID_PREFIX) + "." + name; }

// One word for sh, whatever characters it holds.
std::string quote(const std::string& s)
{
    // Inside single quotes sh treats no character as special, and only the quote itself has to be
    // written outside them: it's becomes 'it'\''s', which closes the word, adds an escaped quote
    // and opens it again.
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}
// With both overloads a plain string literal would be ambiguous, as it converts to a string and to
// a path alike. Callers therefore wrap the macros in std::string or fs::path.
std::string quote(const fs::path& p) { return quote(p.string()); }

struct Run
{
    // Stays -1 when the shell could not be started or did not exit normally, so a comparison with
    // 0 fails in those cases too.
    int rc = -1;
    std::string out; // stdout and stderr together
};

// Runs the command through sh and blocks until it ends. Callers must quote paths themselves, since
// the text is passed on as shell syntax; this is also what lets them use cd, pipes and variables.
Run run(const std::string& command)
{
    Run r;
    // The redirection is appended as text, so in a pipeline or an && list it applies to the last
    // command.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return r;
    std::array<char, 4096> buf {};
    size_t n;
    // Appending by count keeps zero bytes in the output, and reading to the end before pclose
    // stops the child from blocking on a full pipe.
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0)
        r.out.append(buf.data(), n);
    const int status = ::pclose(pipe);
    // pclose returns a wait status, not an exit code: an exit with 1 arrives encoded and has to be
    // unpacked before tests compare it.
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// command -v is built into the shell, so the lookup needs no helper program and follows the same
// PATH that later run() calls use.
bool onPath(const std::string& tool) { return run("command -v " + tool).rc == 0; }

// Owns one fresh folder for the length of a test and deletes it with its contents at the end, also
// when an ASSERT returns early.
class TempDir
{
public:
    TempDir()
    {
        // A space in every folder name: install paths must survive it.
        std::string pattern = (fs::temp_directory_path() / "vantor pkg XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
        // only after the call succeeds.
        if (::mkdtemp(pattern.data()) != nullptr)
            dir = pattern;
    }
    ~TempDir()
    {
        // The error_code overload keeps remove_all from throwing out of a destructor. A folder
        // that was never made leaves dir empty and nothing is removed.
        std::error_code ec;
        if (! dir.empty())
            fs::remove_all(dir, ec);
    }
    const fs::path& path() const { return dir; }

private:
    fs::path dir;
};

// Runs cmake's install step on the finished build folder. The options are added unquoted so that
// one string can hold several words, such as "--component programs"; a path among them would need
// quote().
Run install(const fs::path& prefix, const std::string& options = {})
{
    return run(quote(std::string(VANTOR_PKG_CMAKE)) + " --install " + quote(std::string(VANTOR_PKG_BUILD_DIR))
               + " --prefix " + quote(prefix) + " " + options);
}

// A file that cannot be opened reads as an empty string. Callers rely on this: a missing file then
// fails their check of the content without a separate test for existence.
std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool isElf(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    char magic[4] {};
    in.read(magic, 4);
    // The literal is split because a hex escape takes every hex digit that follows: written in one
    // piece, the E of ELF would become part of \x7f. The gcount check rejects files shorter than
    // four bytes.
    return in.gcount() == 4 && std::memcmp(magic, "\x7f" "ELF", 4) == 0;
}

bool isExecutableFile(const fs::path& p)
{
    // With an error_code a missing or empty path gives false instead of an exception, so the
    // result of vst3Module can be passed in unchecked.
    std::error_code ec;
    return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

// The key=value lines of a desktop file's [Desktop Entry] group.
std::map<std::string, std::string> readDesktopEntry(const fs::path& p)
{
    std::map<std::string, std::string> entry;
    std::istringstream in(readFile(p));
    bool inGroup = false;
    for (std::string line; std::getline(in, line);)
    {
        // Each heading switches the group on or off. Other groups, such as desktop actions, can
        // carry their own Exec, which would otherwise overwrite the program's.
        if (! line.empty() && line[0] == '[')
            inGroup = line == "[Desktop Entry]";
        else if (inGroup && line.find('=') != std::string::npos && line[0] != '#')
            entry[trim(line.substr(0, line.find('=')))] = line.substr(line.find('=') + 1);
    }
    // The keys are trimmed, but the values are kept exactly as written because execProgram has to
    // see their escapes. When a key is repeated the last line wins.
    return entry;
}

// The program an Exec value starts, read as a desktop environment reads it: the string
// escapes first, then the quoting of the first argument, then %% for a literal %.
std::string execProgram(const std::string& value)
{
    // First pass, the escapes of the file format. An unlisted character stands for itself, so two
    // backslashes become one, and a lone backslash at the end is kept.
    std::string s;
    for (size_t i = 0; i < value.size(); ++i)
    {
        if (value[i] == '\\' && i + 1 < value.size())
        {
            const char c = value[++i];
            s += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        }
        else
            s += value[i];
    }

    // Second pass, on the unescaped text. A folder name holding a double quote is stored as \\" in
    // the file, is \" after the first pass, and becomes a plain quote here. Swapping the passes
    // would leave a backslash behind.
    std::string arg;
    size_t i = 0;
    if (! s.empty() && s[0] == '"')
    {
        for (i = 1; i < s.size() && s[i] != '"'; ++i)
        {
            // Within double quotes only these four characters can be escaped; a backslash before
            // anything else is an ordinary character and stays.
            if (s[i] == '\\' && i + 1 < s.size() && std::strchr("\"`$\\", s[i + 1]) != nullptr)
                ++i;
            arg += s[i];
        }
        // The loop stops either on the closing quote or at the end of the text, and only the
        // second means the quote was never closed. The empty result then matches no expected path.
        if (i >= s.size())
            return {}; // unterminated quote
    }
    else
        arg = s.substr(0, s.find(' '));

    // Third pass: "100%%/bin" becomes "100%/bin". Single % codes are left as they are, so one
    // inside the program path would show up as a mismatch.
    std::string program;
    for (size_t k = 0; k < arg.size(); ++k)
    {
        program += arg[k];
        if (arg[k] == '%' && k + 1 < arg.size() && arg[k + 1] == '%')
            ++k;
    }
    return program;
}

// Width and height from a PNG file's header; zeros when it is no PNG.
std::pair<unsigned, unsigned> pngSize(const fs::path& p)
{
    const std::string b = readFile(p);
    // The header needs 24 bytes: 8 of signature, 4 of chunk length, the 4 letters IHDR at offset
    // 12, then width at 16 and height at 20.
    if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0)
        return { 0, 0 };
    const auto be32 = [&](size_t at) {
        // PNG numbers are big-endian: 128 is stored as 00 00 00 80. Going through unsigned char
        // first matters, because a signed char of 0x80 would widen to 0xFFFFFF80 and spoil the
        // sum.
        return ((unsigned) (unsigned char) b[at] << 24) | ((unsigned) (unsigned char) b[at + 1] << 16)
               | ((unsigned) (unsigned char) b[at + 2] << 8) | (unsigned) (unsigned char) b[at + 3];
    };
    return { be32(16), be32(20) };
}

// The VST3 module of a bundle: Contents/<arch>-linux/<Name>.so.
fs::path vst3Module(const fs::path& bundle, const std::string& name)
{
    std::error_code ec;
    // A missing Contents folder gives an empty loop through the error_code, and so an empty path,
    // which isExecutableFile turns down.
    for (auto& e : fs::directory_iterator(bundle / "Contents", ec))
    {
        const auto dir = e.path().filename().string();
        // The architecture is not compared: "x86_64-linux" and "aarch64-linux" both match, while a
        // bare "-linux" does not. The returned module path is only built, so the caller must check
        // that the file exists.
        if (dir.size() > 6 && dir.compare(dir.size() - 6, 6, "-linux") == 0)
            return e.path() / (name + ".so");
    }
    return {};
}

// Every file a bundle's manifest.ttl names by a relative IRI (binaries, seeAlso data).
std::vector<std::string> manifestFiles(const fs::path& bundle)
{
    std::vector<std::string> files;
    const std::string ttl = readFile(bundle / "manifest.ttl");
    // Excluding ':' and '/' leaves out absolute IRIs, such as those of the LV2 vocabulary, and
    // keeps names that lie directly in the bundle.
    const std::regex iri("<([^>:/]+\\.(so|ttl))>");
    for (std::sregex_iterator it(ttl.begin(), ttl.end(), iri), end; it != end; ++it)
        files.push_back((*it)[1]);
    return files;
}

// Shared by the plain install and the unpacked Debian package, so both are held to the same tree.
// It uses EXPECT throughout, to report every missing piece in one run.
void expectCompleteInstall(const fs::path& prefix)
{
    for (auto& name : kPlugins)
    {
        const auto module = vst3Module(prefix / VANTOR_PKG_VST3DIR / (name + ".vst3"), name);
        EXPECT_TRUE(isExecutableFile(module)) << name << " VST3 module missing under " << prefix;
    }
    for (auto& name : kLv2)
    {
        const auto bundle = prefix / VANTOR_PKG_LV2DIR / (name + ".lv2");
        const auto files = manifestFiles(bundle);
        // Two is the least a usable bundle can name, one binary and one data file. This also
        // catches a missing manifest, which yields an empty list and would pass the loop below.
        EXPECT_GE(files.size(), 2u) << name << ".lv2/manifest.ttl names no binary and data";
        for (auto& f : files)
            EXPECT_TRUE(fs::is_regular_file(bundle / f)) << name << ".lv2/manifest.ttl names " << f << ", not in the bundle";
    }
    for (auto& name : kPrograms)
        EXPECT_TRUE(isExecutableFile(prefix / "bin" / lower(name))) << "bin/" << lower(name);
    for (auto& tool : kTools)
        EXPECT_TRUE(isExecutableFile(prefix / "bin" / tool)) << "bin/" << tool;
}

// Minimal 16-bit mono WAV: a decaying 220 Hz tone.
void writeTestWav(const fs::path& p, int rate, int frames)
{
    std::ofstream out(p, std::ios::binary);
    // Bytes are written one by one, lowest first, because WAV is little-endian whatever the
    // machine is.
    const auto u32 = [&](uint32_t v) { out.put((char) (v & 255)).put((char) (v >> 8 & 255)).put((char) (v >> 16 & 255)).put((char) (v >> 24)); };
    const auto u16 = [&](uint16_t v) { out.put((char) (v & 255)).put((char) (v >> 8)); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36, plus 2 per
    // frame. For 12000 frames that is 24036 in a file of 24044 bytes.
    u32(36 + 2 * (uint32_t) frames);
    out.write("WAVEfmt ", 8);
    // The format chunk has 16 bytes: PCM, one channel, the sample rate, the bytes per second
    // (96000 at 48 kHz), 2 bytes per frame and 16 bits per sample. A change of width or channels
    // has to be carried through all of these and the sizes.
    u32(16);
    u16(1);
    u16(1);
    u32((uint32_t) rate);
    u32((uint32_t) rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(2 * (uint32_t) frames);
    // The peak stays below 12000, well inside 16 bits. The cast goes through int16_t because
    // converting a negative double straight to an unsigned type is undefined.
    for (int i = 0; i < frames; ++i)
        u16((uint16_t) (int16_t) (12000.0 * std::exp(-3.0 * i / rate) * std::sin(2 * M_PI * 220.0 * i / rate)));
}
} // namespace

TEST(Install, PutsPluginsProgramsAndToolsInTheirStandardFoldersAndNothingElse)
{
    TempDir tmp;
    const auto prefix = tmp.path() / "usr";
    const auto r = install(prefix);
    ASSERT_EQ(r.rc, 0) << r.out;

    expectCompleteInstall(prefix);
    for (const char* doc : { "copyright", "changelog.gz" })
        EXPECT_TRUE(fs::is_regular_file(prefix / "share/doc" / VANTOR_PKG_PACKAGE / doc)) << doc;
    // Every command has its manual page, compressed.
    for (auto& e : fs::directory_iterator(prefix / "bin"))
    {
        const auto page = prefix / "share/man/man1" / (e.path().filename().string() + ".1.gz");
        // A missing page reads as an empty string and fails here as well; the two bytes are the
        // gzip signature.
        EXPECT_EQ(readFile(page).compare(0, 2, "\x1f\x8b"), 0) << "no manual page " << page.filename();
    }

    std::set<std::string> top;
    for (auto& e : fs::directory_iterator(prefix))
        top.insert(e.path().filename().string());
    // Comparing the whole set catches extra folders as well as missing ones, so a stray "include"
    // or "etc" under the prefix fails the test.
    EXPECT_EQ(top, (std::set<std::string> { "bin", "lib", "share" }));
    for (auto& e : fs::directory_iterator(prefix / "lib"))
    {
        const auto dir = e.path().filename().string();
        EXPECT_TRUE(dir == fs::path(VANTOR_PKG_VST3DIR).filename() || dir == fs::path(VANTOR_PKG_LV2DIR).filename())
            << "unexpected lib/" << dir;
    }
}

TEST(Install, RenderToolRunsTheRenderersInstalledBesideIt)
{
    if (kTools.empty())
        GTEST_SKIP() << "the render tool is not part of this build";
    TempDir tmp;
    const auto prefix = tmp.path() / "usr";
    // Stripping here checks that the installed binaries still run without their symbols.
    const auto r = install(prefix, "--strip");
    ASSERT_EQ(r.rc, 0) << r.out;

    const auto in = tmp.path() / "in.wav";
    writeTestWav(in, 48000, 12000);
    for (auto& name : kPrograms)
    {
        // A program can be built without its renderer; only those whose render command is among
        // the installed tools are tried.
        if (std::find(kTools.begin(), kTools.end(), "vantor-render-" + lower(name)) == kTools.end())
            continue;
        // From another folder and with no build folder on PATH, as a user would run it.
        const auto out = tmp.path() / (lower(name) + " out.wav");
        const auto render = run("cd / && env PATH=/usr/bin:/bin " + quote(prefix / "bin/vantor-render") + " "
                                + lower(name) + " " + quote(in) + " " + quote(out) + " </dev/null");
        EXPECT_EQ(render.rc, 0) << name << ": " << render.out;
        const auto wav = readFile(out);
        // More than 44 bytes means there is something beyond a minimal WAV header, so an output
        // with a header and no samples fails.
        EXPECT_TRUE(wav.size() > 44 && wav.compare(0, 4, "RIFF") == 0 && wav.compare(8, 4, "WAVE") == 0)
            << name << " rendered no WAV file";
    }
}

TEST(Install, UserPluginsGoIntoTheHomeFoldersOnlyWhenAskedFor)
{
    TempDir tmp;
    const auto home = tmp.path() / "home";
    const auto prefix = tmp.path() / "prefix";

    // The full install never writes into the user's home (CPack runs it too).
    const auto full = run("HOME=" + quote(home) + " " + quote(std::string(VANTOR_PKG_CMAKE)) + " --install "
                          + quote(std::string(VANTOR_PKG_BUILD_DIR)) + " --prefix " + quote(prefix));
    ASSERT_EQ(full.rc, 0) << full.out;
    // Nothing in the test creates this folder, so its mere existence would show that the install
    // wrote to HOME.
    EXPECT_FALSE(fs::exists(home));
    // The prefix has to be gone before the second install, or the last check could not tell its
    // files from those of the full install.
    fs::remove_all(prefix);

    const auto user = run("HOME=" + quote(home) + " " + quote(std::string(VANTOR_PKG_CMAKE)) + " --install "
                          + quote(std::string(VANTOR_PKG_BUILD_DIR)) + " --component user-plugins --prefix "
                          + quote(prefix));
    ASSERT_EQ(user.rc, 0) << user.out;
    for (auto& name : kPlugins)
        EXPECT_TRUE(isExecutableFile(vst3Module(home / ".vst3" / (name + ".vst3"), name))) << name;
    for (auto& name : kLv2)
        for (auto& f : manifestFiles(home / ".lv2" / (name + ".lv2")))
            EXPECT_TRUE(fs::is_regular_file(home / ".lv2" / (name + ".lv2") / f)) << name << ".lv2/" << f;
    EXPECT_FALSE(fs::exists(prefix)) << "the user plug-ins wrote under the prefix";
}

TEST(DesktopEntries, ValidateStartTheInstalledProgramAndNameIconsOfEverySize)
{
    ASSERT_TRUE(onPath("desktop-file-validate")) << "desktop-file-validate (Debian package desktop-file-utils) is needed";
    TempDir tmp;
    const auto prefix = tmp.path() / "pre fix";
    const auto r = install(prefix, "--component programs");
    ASSERT_EQ(r.rc, 0) << r.out;
    ASSERT_FALSE(kPrograms.empty());

    for (auto& name : kPrograms)
    {
        SCOPED_TRACE(name);
        const auto desktop = prefix / "share/applications" / (appId(name) + ".desktop");
        ASSERT_TRUE(fs::is_regular_file(desktop));
        const auto valid = run("desktop-file-validate " + quote(desktop));
        EXPECT_EQ(valid.rc, 0) << valid.out;
        // The validator can print warnings and still exit with 0, so its output must be empty too.
        EXPECT_EQ(valid.out, "") << "validator's remarks";

        // Not const, because operator[] inserts a missing key. An absent entry then reads as an
        // empty string and fails its comparison.
        auto entry = readDesktopEntry(desktop);
        EXPECT_EQ(entry["Type"], "Application");
        EXPECT_EQ(execProgram(entry["Exec"]), (prefix / "bin" / lower(name)).string()) << entry["Exec"];

        const auto icon = entry["Icon"];
        ASSERT_FALSE(icon.empty());
        for (int size : iconSizes())
        {
            const auto dir = std::to_string(size) + "x" + std::to_string(size);
            const auto png = prefix / "share/icons/hicolor" / dir / "apps" / (icon + ".png");
            // The size is read from the image itself, so a picture of another size filed under
            // this folder is caught. A missing file gives 0 by 0.
            EXPECT_EQ(pngSize(png), std::make_pair((unsigned) size, (unsigned) size)) << png;
        }
        const auto svg = readFile(prefix / "share/icons/hicolor/scalable/apps" / (icon + ".svg"));
        EXPECT_NE(svg.find("<svg"), std::string::npos) << "no scalable icon";
    }
}

// The software centres' listing: valid AppStream, and tied to what is installed beside it (the
// menu entry it launches and the command it provides), or the centre lists a program it
// cannot start.
TEST(DesktopEntries, SoftwareCentreListingValidatesAndNamesTheEntryAndCommandItCameWith)
{
    ASSERT_TRUE(onPath("appstreamcli")) << "appstreamcli (Debian package appstream) is needed";
    TempDir tmp;
    const auto prefix = tmp.path() / "usr";
    const auto r = install(prefix, "--component programs");
    ASSERT_EQ(r.rc, 0) << r.out;

    for (auto& name : kPrograms)
    {
        SCOPED_TRACE(name);
        const auto metainfo = prefix / "share/metainfo" / (appId(name) + ".metainfo.xml");
        ASSERT_TRUE(fs::is_regular_file(metainfo));
        // --no-net keeps the validator from checking links over the network, so the result does
        // not depend on a connection.
        const auto valid = run("appstreamcli validate --no-net " + quote(metainfo));
        EXPECT_EQ(valid.rc, 0) << valid.out;

        const auto xml = readFile(metainfo);
        // These are plain text searches, so the elements must be written exactly in this form:
        // white space inside a tag pair or another attribute order would fail.
        EXPECT_NE(xml.find("<id>" + appId(name) + "</id>"), std::string::npos);
        const auto launched = appId(name) + ".desktop";
        EXPECT_NE(xml.find("<launchable type=\"desktop-id\">" + launched + "</launchable>"), std::string::npos);
        EXPECT_TRUE(fs::is_regular_file(prefix / "share/applications" / launched));
        EXPECT_NE(xml.find("<binary>" + lower(name) + "</binary>"), std::string::npos);
        EXPECT_TRUE(fs::is_regular_file(prefix / "bin" / lower(name)));
        EXPECT_NE(xml.find("<name>" + name + "</name>"), std::string::npos);
    }
}

TEST(DesktopEntries, ExecStartsTheProgramWhateverThePrefix)
{
    ASSERT_TRUE(onPath("desktop-file-validate")) << "desktop-file-validate (Debian package desktop-file-utils) is needed";
    ASSERT_FALSE(kPrograms.empty());
    const auto& name = kPrograms.front();
    TempDir tmp;
    // The names cover characters that sh, the desktop file's quoting or its % codes treat
    // specially. A folder "100%" must appear as "100%%" in Exec and come back as "100%" from
    // execProgram.
    for (const char* folder : { "plain", "dollar$HOME", "quote\"d 'n' `tick`", "100%", "semi;colon (x)" })
    {
        SCOPED_TRACE(folder);
        const auto prefix = tmp.path() / folder;
        const auto r = install(prefix, "--component programs");
        ASSERT_EQ(r.rc, 0) << r.out;
        const auto desktop = prefix / "share/applications" / (appId(name) + ".desktop");
        const auto valid = run("desktop-file-validate " + quote(desktop));
        EXPECT_EQ(valid.rc, 0) << valid.out;
        // The string is copied out of a map that lives only until the end of this statement;
        // binding a reference to it instead would dangle.
        const auto exec = readDesktopEntry(desktop)["Exec"];
        EXPECT_EQ(execProgram(exec), (prefix / "bin" / lower(name)).string()) << exec;
        fs::remove_all(prefix);
    }

    // A relative prefix is taken from the folder the install runs in; the entry still needs
    // the absolute path.
    const auto r = run("cd " + quote(tmp.path()) + " && " + quote(std::string(VANTOR_PKG_CMAKE)) + " --install "
                       + quote(std::string(VANTOR_PKG_BUILD_DIR)) + " --prefix rel --component programs");
    ASSERT_EQ(r.rc, 0) << r.out;
    const auto exec = readDesktopEntry(tmp.path() / "rel/share/applications" / (appId(name) + ".desktop"))["Exec"];
    EXPECT_EQ(execProgram(exec), (tmp.path() / "rel/bin" / lower(name)).string()) << exec;
}

// The desktop matches a window to its menu entry (and icon) by StartupWMClass.
TEST(DesktopEntries, ProgramWindowHasTheEntrysWindowClassAndTheProgramsIcon)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (scripts/test.sh starts Xvfb)";
    ASSERT_TRUE(onPath("xdotool") && onPath("xprop")) << "needs xdotool and xprop";
    TempDir tmp;
    const auto prefix = tmp.path() / "usr";
    const auto r = install(prefix, "--component programs");
    ASSERT_EQ(r.rc, 0) << r.out;

    for (auto& name : kPrograms)
    {
        SCOPED_TRACE(name);
        const auto wmClass = readDesktopEntry(prefix / "share/applications" / (appId(name) + ".desktop"))["StartupWMClass"];
        ASSERT_FALSE(wmClass.empty());
        // Start the program with a home of its own, wait for its window (found by its process
        // id), print the window's class and the size of its icon, and end the program.
        const std::string script =
            "HOME=" + quote(tmp.path()) + " XDG_CONFIG_HOME=" + quote(tmp.path() / ".config") + " "
            + quote(prefix / "bin" / lower(name)) + " >/dev/null 2>&1 </dev/null & pid=$!; "
            "for i in $(seq 1 150); do w=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | head -n 1); "
            "[ -n \"$w\" ] && break; sleep 0.1; done; "
            "[ -n \"$w\" ] && xprop -id \"$w\" WM_CLASS && xprop -id \"$w\" _NET_WM_ICON | head -n 1; "
            "kill $pid; wait $pid 2>/dev/null; true";
        // The script waits at least 15 seconds (150 rounds of 0.1 s) before giving up on a window.
        // It ends with true, so the exit code says nothing and the checks below go by the printed
        // text alone.
        const auto shown = run("sh -c " + quote(script));
        // xprop prints the instance name and the class name as two quoted strings, and both have
        // to equal the entry's value.
        EXPECT_NE(shown.out.find("\"" + wmClass + "\", \"" + wmClass + "\""), std::string::npos)
            << "window class, expected " << wmClass << ": " << shown.out;
        EXPECT_NE(shown.out.find("Icon (128 x 128)"), std::string::npos) << "no program icon: " << shown.out;
    }
}

TEST(DebianPackage, HoldsTheTreeUnderUsrAndDependsOnTheDebianPackagesItsBinariesLoad)
{
    for (const char* tool : { "dpkg-deb", "dpkg-shlibdeps", "dpkg-query", "readelf", "strings", "file" })
        ASSERT_TRUE(onPath(tool)) << tool << " is needed (scripts/deps.sh installs it)";
    TempDir tmp;
    // Uncompressed, so the check stays quick; the release package is the same with xz.
    const auto made = run(quote(std::string(VANTOR_PKG_CPACK)) + " --config "
                          + quote(fs::path(VANTOR_PKG_BUILD_DIR) / "CPackConfig.cmake") + " -B " + quote(tmp.path())
                          + " -D CPACK_DEBIAN_COMPRESSION_TYPE=none");
    ASSERT_EQ(made.rc, 0) << made.out;
    fs::path deb;
    // cpack chooses the file name, which contains the version, so the package is found by its
    // extension.
    for (auto& e : fs::directory_iterator(tmp.path()))
        if (e.path().extension() == ".deb")
            deb = e.path();
    ASSERT_FALSE(deb.empty()) << made.out;

    const auto field = [&](const std::string& f) { return trim(run("dpkg-deb -f " + quote(deb) + " " + f).out); };
    EXPECT_EQ(field("Package"), VANTOR_PKG_PACKAGE);
    EXPECT_EQ(field("Architecture"), trim(run("dpkg --print-architecture").out));
    // The changelog's newest entry is this version (it is kept by hand beside the project version).
    const auto changelog = run("dpkg-deb --fsys-tarfile " + quote(deb) + " | tar -xO ./usr/share/doc/"
                               + VANTOR_PKG_PACKAGE + "/changelog.gz | gzip -dc | head -n 1");
    // rfind with position 0 tests only the start of the text, so this requires the line to begin
    // with the package name and the version in brackets.
    EXPECT_EQ(changelog.out.rfind(std::string(VANTOR_PKG_PACKAGE) + " (" + field("Version") + ")", 0), 0u)
        << "changelog starts: " << changelog.out;

    // Contents: everything under /usr, owned by root.
    const auto listing = run("dpkg-deb -c " + quote(deb));
    ASSERT_EQ(listing.rc, 0) << listing.out;
    std::istringstream lines(listing.out);
    for (std::string line; std::getline(lines, line);)
    {
        EXPECT_NE(line.find(" root/root "), std::string::npos) << line;
        // Skips the columns before the path. A line without " ./" gives npos + 1, which is 0, so
        // the whole line is compared and fails below.
        const auto path = line.substr(line.find(" ./") + 1);
        EXPECT_TRUE(path == "./" || path.rfind("./usr/", 0) == 0) << line;
    }

    const auto root = tmp.path() / "root";
    ASSERT_EQ(run("dpkg-deb -x " + quote(deb) + " " + quote(root)).rc, 0);
    expectCompleteInstall(root / "usr");
    // The files now lie under a temporary root, yet Exec must name the path they will have once
    // installed, free of any packaging folder.
    for (auto& name : kPrograms)
        EXPECT_EQ(readDesktopEntry(root / "usr/share/applications" / (appId(name) + ".desktop"))["Exec"], "/usr/bin/" + lower(name));

    // Dependencies: groups of alternatives from Depends and Recommends.
    const auto groups = [&](const std::string& f) {
        // The outer list must be met in full, and any one name meets an inner set: "a (>= 1), b |
        // c" becomes {a} and {b, c}. Version conditions are cut off at the bracket, as only names
        // are compared.
        std::vector<std::set<std::string>> gs;
        for (auto& g : split(field(f), ','))
        {
            std::set<std::string> alts;
            for (auto& a : split(g, '|'))
                alts.insert(trim(a.substr(0, a.find('('))));
            gs.push_back(alts);
        }
        return gs;
    };
    const auto depends = groups("Depends");
    const auto recommends = groups("Recommends");
    // True when any owner appears in any group, also as one of several alternatives.
    const auto covers = [](const std::vector<std::set<std::string>>& gs, const std::set<std::string>& owners) {
        return std::any_of(gs.begin(), gs.end(), [&](const std::set<std::string>& g) {
            return std::any_of(owners.begin(), owners.end(), [&](const std::string& o) { return g.count(o) > 0; });
        });
    };

    // Every named package is a real Debian package: one this Debian system has installed.
    for (auto& g : depends)
    {
        bool known = false;
        // One installed alternative is enough, and the short circuit stops the queries once it is
        // found. For an unknown package the output is an error message, which does not equal
        // "installed".
        for (auto& p : g)
            known = known || trim(run("dpkg-query -W -f='${db:Status-Status}' " + quote(p)).out) == "installed";
        EXPECT_TRUE(known) << "no package of " << *g.begin() << "'s group is known here";
    }

    // The libraries each binary links (NEEDED) and the ones the framework opens at run time
    // (their sonames are strings in the binary), mapped to the Debian packages that ship them.
    const auto multiarch = trim(run("dpkg-architecture -qDEB_HOST_MULTIARCH").out);
    // Remembers the answer for each soname, including an empty one, because dpkg -S searches the
    // whole package database and the binaries share many libraries.
    std::map<std::string, std::set<std::string>> owners;
    // Returning a reference is sound because std::map does not move its elements when others are
    // inserted. The return type is spelled out, as a deduced one would copy the set.
    const auto ownersOf = [&](const std::string& soname) -> const std::set<std::string>& {
        auto it = owners.find(soname);
        if (it != owners.end())
            return it->second;
        std::set<std::string> pkgs;
        // The pattern is quoted so that dpkg, not the shell, expands the star. It pins the library
        // to the system's multiarch folder, wherever that folder lies.
        std::istringstream found(run("dpkg -S " + quote("*/" + multiarch + "/" + soname)).out);
        for (std::string l; std::getline(found, l);)
        {
            if (l.rfind("diversion", 0) == 0 || l.find(": /") == std::string::npos)
                continue;
            // One line can name several owners: "a:amd64, b:amd64: /usr/lib/..." gives a and b.
            // The cut is made at ": /" because a single colon also separates the architecture,
            // which is removed afterwards.
            for (auto& p : split(l.substr(0, l.find(": /")), ','))
                pkgs.insert(trim(p.substr(0, p.find(':'))));
        }
        return owners[soname] = pkgs;
    };

    // Takes the name in square brackets from the NEEDED lines of readelf, for example libc.so.6,
    // without depending on the words in between.
    const std::regex neededLine("\\(NEEDED\\)[^\\[]*\\[([^\\]]+)\\]");
    // Requires a whole string with a single version number: "libX11.so.6" matches, "libX11.so" and
    // "libX11.so.6.4" do not.
    const std::regex sonameString("^lib[A-Za-z0-9_+.-]*\\.so\\.[0-9]+$");
    int elfFiles = 0;
    for (auto& e : fs::recursive_directory_iterator(root))
    {
        if (! e.is_regular_file() || ! isElf(e.path()))
            continue;
        ++elfFiles;
        SCOPED_TRACE(e.path().lexically_relative(root).string());
        // grep must return exactly 1, which means it read its input and found no symbol table; 0
        // would mean a match and 2 an error.
        EXPECT_EQ(run("readelf -S " + quote(e.path()) + " | grep -q ' .symtab'").rc, 1) << "not stripped";

        std::set<std::string> needed;
        const auto dyn = run("readelf -d " + quote(e.path())).out;
        for (std::sregex_iterator it(dyn.begin(), dyn.end(), neededLine), end; it != end; ++it)
            needed.insert((*it)[1]);
        for (auto& lib : needed)
        {
            const auto& pkgs = ownersOf(lib);
            EXPECT_FALSE(pkgs.empty()) << lib << " comes from no Debian package";
            // Linked libraries must be in Depends, since the loader refuses to start a binary
            // without them; Recommends would not do.
            EXPECT_TRUE(covers(depends, pkgs)) << lib << " (" << (pkgs.empty() ? "?" : *pkgs.begin()) << ") is not in Depends";
        }

        std::istringstream strs(run("strings -a " + quote(e.path())).out);
        for (std::string s; std::getline(strs, s);)
        {
            // Linked names were already held to the stricter rule above, so only the libraries
            // that appear as mere strings remain.
            if (needed.count(s) > 0 || ! std::regex_match(s, sonameString))
                continue;
            const auto& pkgs = ownersOf(s);
            // A string can look like a soname without belonging to any package on this system, so
            // one without an owner is passed over. For the rest Recommends is accepted too, as the
            // binary can load without them.
            if (! pkgs.empty())
                EXPECT_TRUE(covers(depends, pkgs) || covers(recommends, pkgs))
                    << s << " (" << *pkgs.begin() << ") is opened at run time but neither depended on nor recommended";
        }
    }
    // Without a single ELF file the loop would check nothing and the test would pass on an empty
    // package.
    EXPECT_GT(elfFiles, 0);
}
