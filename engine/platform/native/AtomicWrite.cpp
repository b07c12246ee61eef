/*
 * Replaces a file's content in one step that also survives a power cut. The path is first resolved
 * through symbolic links, then the data goes to a ".tmp" file in the same folder, is flushed to
 * disk and is renamed over the target. The order matters: a rename before the flush could leave
 * the new name on incomplete content. The test switch is a plain static that stays set until it is
 * changed again.
 */
#include "AtomicWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace engine::platform {

static bool g_crashBeforeRename = false;

void setAtomicWriteCrashBeforeRename(bool crash) {
    g_crashBeforeRename = crash;
}

// The file a path names once symbolic links are followed, so that writing through a link
// updates its target and keeps the link (a dangling link names the file it would create).
static std::string followLinks(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path p = path;
    for (int hops = 0; hops < 40; ++hops) { // a loop of links ends here; the rename then fails
        std::error_code ec;
        if (!fs::is_symlink(p, ec)) break;
        fs::path target = fs::read_symlink(p, ec);
        if (ec) break;
        // A relative target counts from the link's own folder, not from the working directory: a
        // link "save/a" to "b" gives "save/b".
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    return p.string();
}

bool writeFileAtomically(const std::string& givenPath, const void* data, size_t size, std::string& error) {
    const std::string path = followLinks(givenPath);
    std::string tmp = path + ".tmp";
#if defined(_WIN32)
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(data, 1, size, f) == size && std::fflush(f) == 0 && _commit(_fileno(f)) == 0;
    if (std::fclose(f) != 0) ok = false;
#else
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // A signal arrived before anything was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= size_t(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (!ok) error = std::strerror(errno);
    // A close failure counts too, but must not hide the message of an earlier error.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = std::strerror(errno);
    }
#endif
    if (!ok) {
        std::remove(tmp.c_str());
        if (error.empty()) error = "write failed";
        return false;
    }
    // The temporary file stays behind, as it would after a real crash.
    if (g_crashBeforeRename) {
        error = "stopped before the rename (test hook)";
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        error = ec.message();
        std::remove(tmp.c_str());
        return false;
    }
#if !defined(_WIN32)
    // Make the rename itself durable.
    std::string dir = std::filesystem::path(path).parent_path().string();
    // A bare file name has no parent part; its folder is the working directory.
    if (dir.empty()) dir.push_back('.');
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
#endif
    return true;
}

} // namespace engine::platform
