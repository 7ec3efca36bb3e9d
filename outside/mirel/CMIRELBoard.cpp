/*
 * Finds the user's private folder and transfers blocks between memory and the file in it. Both
 * path methods prepare the folder on each call and give an empty string if that fails. Reading and
 * writing share one way of opening, which turns down links, special files and files of other
 * users. No lock is taken, so the two sides must agree on their turns by other means, such as the
 * request socket.
 */
#include "CMIRELBoard.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const uint32_t msgMIREL_IPC = 1;
const uint32_t msgMIREL_Display = 2;

namespace {
// "$XDG_RUNTIME_DIR/Vaxo", created 0700; empty unless it is a real folder of this user.
std::string privateFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative path would depend on the working directory, so it is refused.
    if (!runtime || runtime[0] != '/')
        return {};
    const std::string dir = std::string(runtime) + "/Vaxo";
    if (::mkdir(dir.c_str(), S_IRWXU) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    // lstat looks at the entry itself, so a link is turned down even when it leads to a real
    // folder.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return {};
    // A folder that already existed may have wider permissions, so they are narrowed to 0700.
    if ((st.st_mode & 0777) != S_IRWXU && ::chmod(dir.c_str(), S_IRWXU) != 0)
        return {};
    return dir;
}

// Opens the file without following a link and only when it is a regular file of this user.
int openFile(const char* path, int flags) {
    if (!path || !*path)
        return -1;
    const int fd = ::open(path, flags | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return -1;
    struct stat st {};
    // Checking the open descriptor and not the path makes sure that the file examined is the file
    // used.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}
} // namespace

std::string CMIRELBoard::SharedMemoryPath() {
    const std::string dir = privateFolder();
    return dir.empty() ? dir : dir + "/Mirel_Shared_Mem.tmp";
}

std::string CMIRELBoard::RequestSocketPath() {
    const std::string dir = privateFolder();
    return dir.empty() ? dir : dir + "/Mirel_Request.sock";
}

int CMIRELBoard::ReadSharedMemory(const char* path, void* buffer, size_t size) {
    if (!buffer || size > SharedMemoryBytes)
        return 0;
    const int fd = openFile(path, O_RDONLY);
    if (fd < 0)
        return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    bool failed = false;
    while (done < size) {
        const ssize_t n = ::pread(fd, out + done, size - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        failed = n < 0;
        if (n <= 0)
            break; // 0: the file ends here
        done += size_t(n);
    }
    ::close(fd);
    if (failed)
        return 0;
    // A short file counts as success: with 10 bytes in the file and size 16, bytes 10 to 15 become
    // 0. After a read error the buffer may be partly filled, so use it only when the result is
    // non-zero.
    std::memset(out + done, 0, size - done);
    return 1;
}

int CMIRELBoard::WriteSharedMemory(const char* path, const void* buffer, size_t size) {
    // A null buffer is accepted with size 0; that call writes nothing but still creates the file.
    if ((!buffer && size) || size > SharedMemoryBytes)
        return 0;
    // The file is not truncated, so bytes beyond size keep their earlier content.
    const int fd = openFile(path, O_RDWR | O_CREAT);
    if (fd < 0)
        return 0;
    const auto* in = static_cast<const unsigned char*>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, in + done, size - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    return done == size ? 1 : 0;
}
