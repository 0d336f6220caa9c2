/*
 * Moves whole buffers through a file descriptor and clears away temporary files that interrupted
 * saves left behind. ZovTemporaryTag and ZovRemoveStaleTemporaries are two ends of one naming
 * rule: the first builds the tag from the pid and the boot id, the second parses it back to judge
 * whether the writer can still be running. A change of the format has to be made in both. Where
 * that judgement is uncertain, the file stays.
 */
#include "ZovFdIo.h"

#include "ZovRoot.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool ZovReadFull(int fd, void *buffer, size_t size)
{
    char *p = static_cast<char *>(buffer);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        // read gives 0 at the end of the file; the bytes that came before it are already in
        // buffer.
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool ZovWriteFull(int fd, const void *buffer, size_t size)
{
    const char *p = static_cast<const char *>(buffer);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

namespace {

// Empty unless all eight characters were read and are hex digits, so callers need only test for an
// empty string.
std::string bootId()
{
    char id[9] = {};
    const int fd = ::open(ZovPathNative(QStringLiteral("/proc/sys/kernel/random/boot_id")).constData(),
                          O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    const bool read = ZovReadFull(fd, id, 8);
    ::close(fd);
    for (int i = 0; read && i < 8; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(id[i])))
            return std::string();
    }
    return read ? std::string(id) : std::string();
}

} // namespace

std::string ZovTemporaryTag()
{
    const std::string boot = bootId();
    const std::string pid = std::to_string(::getpid());
    return boot.empty() ? pid : pid + '-' + boot;
}

std::string ZovFolderOf(const std::string &path)
{
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

void ZovRemoveStaleTemporaries(const char *target)
{
    const std::string path(target);
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = ZovFolderOf(path);
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp";
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const std::string thisBoot = bootId();
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
            continue;
        const char *digits = name + prefix.size();
        if (!std::isdigit(static_cast<unsigned char>(*digits)))
            continue;
        char *end = nullptr;
        // strtol reports an overflow through errno and leaves it alone on success, so an old value
        // must be cleared first.
        errno = 0;
        const long pid = std::strtol(digits, &end, 10);
        if (errno != 0 || pid <= 0)
            continue;
        std::string boot;
        if (*end == '-') {
            // Exactly a boot tag, or a name of someone else's.
            const char *tag = end + 1;
            int n = 0;
            while (n < 8 && std::isxdigit(static_cast<unsigned char>(tag[n])))
                ++n;
            if (n != 8)
                continue;
            boot.assign(tag, 8);
            end = const_cast<char *>(tag + 8);
        }
        // For target "a.ini", "a.ini.tmp812-1f2e3d4c.x" passes; a ninth hex digit after the dash
        // fails here.
        if (*end != '.')
            continue;
        // Both ids must be known to call the boot an earlier one; otherwise the pid decides.
        const bool earlierBoot = !boot.empty() && !thisBoot.empty() && boot != thisBoot;
        if (!earlierBoot) {
            // Signal 0 only probes: EPERM still means that the process exists, so ESRCH alone
            // allows removal.
            if (pid == long(::getpid()) || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
                continue;
        }
        struct stat st;
        if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(::dirfd(dir), name, 0);
    }
    ::closedir(dir);
}
