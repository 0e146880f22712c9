/*
 * Writes an output through a temporary file that replaces the target in one rename. The
 * constructor checks the target and opens the temporary file, the caller writes through stream(),
 * and commit() makes the result visible; if commit() was not reached or threw, the destructor
 * removes the temporary file. A fixed table of paths, shared by the objects and the signal
 * handler, lets an interrupted process clean up, provided installSignalCleanup has been called.
 */
#include "PendingFile.h"

#include "RenderError.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace vantor::render
{
namespace
{
// Paths the signal handler removes: fixed storage, since it may not allocate.
constexpr int kSlots = 4;
constexpr size_t kMaxPath = 4096;
char pendingPaths[kSlots][kMaxPath];
std::atomic<bool> pendingUsed[kSlots];

// Calls unlink directly because it may be used inside a signal handler. Restoring the default
// action and raising the signal again lets the process end as killed by that signal.
void onSignal(int sig)
{
    for (int i = 0; i < kSlots; ++i)
        if (pendingUsed[i].load())
            ::unlink(pendingPaths[i]);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Returns -1 if the path is too long or the slots are all taken. The file can still be written
// then, but the signal handler does not know of it.
int claimSlot(const std::string& path)
{
    if (path.size() >= kMaxPath)
        return -1;
    for (int i = 0; i < kSlots; ++i)
    {
        if (! pendingUsed[i].load())
        {
            // The path must be complete before the flag is set, since the handler reads a slot as
            // soon as its flag is true.
            std::memcpy(pendingPaths[i], path.c_str(), path.size() + 1);
            pendingUsed[i].store(true);
            return i;
        }
    }
    return -1;
}

// "out.wav" gives ".", "/out.wav" gives "/", and "mix/out.wav" gives "mix".
std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// mkstemp creates files only their owner can use, so commit needs the usual mode: a mask of 022
// gives 0644. umask can be read only by setting it, hence the second call that puts it back.
mode_t defaultFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}
} // namespace

std::string systemErrorText(int errnum)
{
    return std::strerror(errnum);
}

void PendingFile::installSignalCleanup()
{
    // The initialiser of a static local runs once, so later calls do nothing.
    static const bool installed = [] {
        for (int sig : { SIGINT, SIGTERM, SIGHUP })
            std::signal(sig, onSignal);
        // A file-size limit should end in a failed write we can report, not a killed process.
        std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void) installed;
}

PendingFile::PendingFile(std::string target) : targetPath(std::move(target))
{
    if (targetPath.empty() || targetPath.back() == '/')
        throw RenderError("cannot write \"" + targetPath + "\": not a file name");

    struct stat st {};
    if (::stat(targetPath.c_str(), &st) == 0)
    {
        if (S_ISDIR(st.st_mode))
            throw RenderError("cannot write " + targetPath + ": it is a folder");
        // A device or a pipe would be replaced by the rename, not written.
        if (! S_ISREG(st.st_mode))
            throw RenderError("cannot write " + targetPath + ": not a regular file");
        // Through a symbolic link the file it points to is replaced, and the link kept.
        if (char* real = ::realpath(targetPath.c_str(), nullptr))
        {
            renamePath = real;
            std::free(real);
        }
    }
    // Still empty when the target does not exist yet, so the path is used as given.
    if (renamePath.empty())
        renamePath = targetPath;

    // The folder of the resolved path is used, not that of a link, because rename cannot cross
    // file systems.
    const auto folder = folderOf(renamePath);
    if (::stat(folder.c_str(), &st) != 0)
        throw RenderError("cannot write " + targetPath + ": no such folder " + folder);
    if (! S_ISDIR(st.st_mode))
        throw RenderError("cannot write " + targetPath + ": " + folder + " is not a folder");

    // For "mix/out.wav" this is "mix/.out.wav.part-XXXXXX"; mkstemp overwrites the X's in place
    // with the name it chose.
    std::string pattern = (folder == "/" ? std::string() : folder) + "/." + nameOf(renamePath) + ".part-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw RenderError("cannot write " + targetPath + ": " + systemErrorText(errno));
    tempPath = pattern;
    slot = claimSlot(tempPath);
    file = ::fdopen(fd, "w+b");
    if (file == nullptr)
    {
        // errno is saved before the clean-up calls can change it. discard is called by hand
        // because a destructor does not run when its constructor throws.
        const int e = errno;
        ::close(fd);
        discard();
        throw RenderError("cannot write " + targetPath + ": " + systemErrorText(e));
    }
}

PendingFile::~PendingFile()
{
    if (! committed)
        discard();
}

void PendingFile::discard() noexcept
{
    if (file != nullptr)
    {
        std::fclose(file);
        file = nullptr;
    }
    if (! tempPath.empty())
        ::unlink(tempPath.c_str());
    // The slot is given up after the unlink, so a signal arriving in between still finds the path.
    if (slot >= 0)
        pendingUsed[slot].store(false);
    slot = -1;
}

void PendingFile::commit()
{
    const auto fail = [this](int e) { return RenderError("cannot write " + targetPath + ": " + systemErrorText(e)); };
    // fsync covers only what the kernel already has, so the stream's own buffer is flushed first.
    if (std::fflush(file) != 0)
        throw fail(errno);
    const int fd = ::fileno(file);
    if (::fsync(fd) != 0 && errno != EINVAL)
        throw fail(errno);
    ::fchmod(fd, defaultFileMode());
    const int closed = std::fclose(file);
    // fclose ends the stream even when it fails, so the pointer is cleared before the check and
    // discard cannot close it twice.
    file = nullptr;
    if (closed != 0)
        throw fail(errno);
    if (::rename(tempPath.c_str(), renamePath.c_str()) != 0)
        throw fail(errno);
    // Set only after the rename, so a throw from an earlier step leaves the temporary file to the
    // destructor.
    committed = true;
    if (slot >= 0)
        pendingUsed[slot].store(false);
    slot = -1;
}
} // namespace vantor::render
