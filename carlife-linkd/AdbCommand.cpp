/*
 * Starts adb as a child process and draws its conclusions from the text adb prints. The queries
 * and commands all go through runProgram, which collects the child's standard output over a pipe
 * and waits for the child to end, so a call blocks for as long as adb runs. No shell takes part on
 * this side: arguments are passed as a list, and filtering that would otherwise need grep is done
 * in listingFor.
 */
#include "AdbCommand.h"

#include <QDebug>

#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace AdbCommand {

// argv must hold at least the program name. An empty result can mean a failed pipe, a failed start
// or a silent program; only started tells these apart. The exit status is not reported.
std::string runProgram(const std::vector<std::string> &argv, size_t maxBytes, bool *started)
{
    if (started)
        *started = false;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made on standard output loses the close-on-exec flag, while both original pipe ends
    // keep it and vanish when adb is executed.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    // The parent's write end has to be closed before the read loop, or the loop would never see
    // end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string output;
    if (rc == 0) {
        if (started)
            *started = true;
        char buffer[1024];
        for (;;) {   // read to the end so the program never blocks on a full pipe
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof(buffer));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            // Output beyond maxBytes is read but dropped: with a limit of 256, a first read of
            // 1000 bytes adds 256 and later reads add nothing.
            if (output.size() < maxBytes)
                output.append(buffer, std::min(size_t(n), maxBytes - output.size()));
        }
        int status = 0;
        // Reaps the child so that no zombie stays behind; a signal only restarts the wait.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(pipeFds[0]);
    return output;
}

bool isDeviceConnected()
{
    qDebug("++ isDeviceConnected popen ++\r");
    bool started = false;
    const std::string output = runProgram({"adb", "get-state"}, 256, &started);
    qDebug("-- isDeviceConnected popen --\r");
    if (started) {
        qDebug("++ isDeviceConnected fread ++\r");
        qDebug("-- isDeviceConnected fread --\r");
    }
    return output.find("device") != std::string::npos;
}

// The lines of a phone's process listing that name the process, as
// "ps | grep NAME | grep -v grep" would give them.
static std::string listingFor(const std::vector<std::string> &psArgs, const char *name)
{
    const std::string listing = runProgram(psArgs, 1 << 20);
    std::string lines;
    size_t start = 0;
    while (start < listing.size()) {
        size_t end = listing.find('\n', start);
        if (end == std::string::npos)
            end = listing.size();
        const std::string line = listing.substr(start, end - start);
        if (line.find(name) != std::string::npos && line.find("grep") == std::string::npos)
            lines += line + "\n";
        // For a last line without a newline this moves start past the size, which ends the loop.
        start = end + 1;
    }
    return lines.substr(0, 256);
}

bool isAppLaunch(const char *processName)
{
    qDebug("%s %s %d", "adbcommand", "isAppLaunch", __LINE__);
    // Newer Android versions list only the shell's own processes for a plain "ps", so further
    // forms are tried until one shows the name.
    const std::vector<std::vector<std::string>> listings = {
        {"adb", "shell", "ps"}, {"adb", "shell", "ps", "-A"}, {"adb", "shell", "ps", "-ef"}};
    const size_t nameLength = std::strlen(processName);
    for (const auto &ps : listings) {
        const std::string output = listingFor(ps, processName);
        qDebug("str = %s, app = %s\r\n", output.c_str(), processName);
        // An empty name would match without moving pos forward, and the search below would never
        // end.
        if (nameLength == 0)
            continue;
        size_t pos = 0;
        while ((pos = output.find(processName, pos)) != std::string::npos) {
            pos += nameLength;
            qDebug("str = %s, len = %d\r\n", output.c_str() + pos, int(nameLength));
            const char next = pos < output.size() ? output[pos] : '\0';
            // The name must end here, so "com.baidu.carlife" does not match inside
            // "com.baidu.carlife:remote".
            if (next == ' ' || next == '\r' || next == '\n') {
                qDebug("%s is launch!", processName);
                return true;
            }
        }
    }
    qDebug("%s is not launch!", processName);
    return false;
}

bool activateCarlifeApp()
{
    qDebug("%s %s %d", "adbcommand", "activateCarlifeApp", __LINE__);
    bool started = false;
    // With a limit of 0 the output is drained and discarded. The result says that adb ran, not
    // that the activity opened.
    runProgram({"adb", "shell", "am", "start", "-n", "com.baidu.carlife/.CarlifeActivity"}, 0, &started);
    qDebug("%s %s %d", "adbcommand", "activateCarlifeApp", __LINE__);
    return started;
}

void killServer()
{
    runProgram({"adb", "kill-server"}, 0);
}

} // namespace AdbCommand
