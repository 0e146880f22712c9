#pragma once
// An output written beside its target under a hidden temporary name and renamed over the
// target only when complete, so a failed or interrupted render never leaves a file that
// looks finished. The temporary file is removed on failure, and on SIGINT, SIGTERM and SIGHUP.
#include <cstdio>
#include <string>

namespace vantor::render
{
class PendingFile
{
public:
    // Creates the temporary file in the target's folder. Throws RenderError when the target
    // is a folder or not a regular file, its folder does not exist, or the folder cannot be
    // written. A target that is a symbolic link is written where the link points.
    explicit PendingFile(std::string targetPath);
    ~PendingFile();

    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    std::FILE* stream() const noexcept { return file; }
    const std::string& target() const noexcept { return targetPath; }
    const std::string& temporaryPath() const noexcept { return tempPath; }

    // Flushes to disk, gives the file the usual permissions and renames it over the target.
    void commit();

    // Installs the signal handlers that remove pending files; idempotent.
    static void installSignalCleanup();

private:
    void discard() noexcept;

    std::string targetPath, renamePath, tempPath;
    std::FILE* file = nullptr;
    int slot = -1;
    bool committed = false;
};
} // namespace vantor::render
