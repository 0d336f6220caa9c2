// mplayer: the unit's player build, for the demo. The unit's build prints
// the length and, while a file plays, the position by itself, and "EOF
// code: 1" at a file's end; the machine's mplayer prints them only when
// asked and at a higher message level. This program runs the machine's
// mplayer (the next one on PATH after itself) with the same arguments and
// that message level, passes the commands it reads on line by line and,
// while a file plays, asks for the length once and for the position about
// once a second. Its questions keep a paused player paused
// (pausing_keep_force). Everything the player prints comes out as it is,
// but for the answers to its own questions about the path: a file the
// player could not open leaves it idle without a word, where the unit's
// build prints "No stream found"; this program asks for the path once a
// file is being opened and prints that line when there is none.
//
// It ends when its input closes (the player is told to quit) or when the
// player ends, with the player's exit code; the player gets SIGTERM when
// this program dies.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int kPositionMs = 1000;
const int kQuitWaitMs = 5000;

long long nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The first mplayer on PATH after this program's own entry (any other one
// when this program is not on PATH).
std::string realPlayer()
{
    // Through the link's target: under an emulator such as qemu-user,
    // /proc/self/exe itself stats as the emulator.
    struct stat self;
    char *exe = realpath("/proc/self/exe", nullptr);
    const bool known = exe && stat(exe, &self) == 0;
    free(exe);
    if (!known)
        return std::string();
    const char *env = getenv("PATH");
    const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    std::string first;
    bool afterSelf = false;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t colon = path.find(':', at);
        if (colon == std::string::npos)
            colon = path.size();
        std::string dir = path.substr(at, colon - at);
        at = colon + 1;
        if (dir.empty())
            dir = ".";
        const std::string candidate = dir + "/mplayer";
        struct stat st;
        if (stat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(candidate.c_str(), X_OK) != 0)
            continue;
        if (sameFile(st, self)) {
            afterSelf = true;
            continue;
        }
        if (afterSelf)
            return candidate;
        if (first.empty())
            first = candidate;
    }
    return first;
}

bool writeAll(int fd, const std::string &text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

bool startsWith(const std::string &text, const char *prefix)
{
    return text.compare(0, strlen(prefix), prefix) == 0;
}

// The command word of a command line, past a pausing prefix.
std::string commandWord(const std::string &line)
{
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos)
        return std::string();
    std::size_t end = line.find_first_of(" \t\r\n", start);
    std::string word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (startsWith(word, "pausing") && end != std::string::npos) {
        start = line.find_first_not_of(" \t", end);
        if (start == std::string::npos)
            return std::string();
        end = line.find_first_of(" \t\r\n", start);
        word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    return word;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string player = realPlayer();
    if (player.empty()) {
        fprintf(stderr, "mplayer: no other mplayer on PATH\n");
        return 127;
    }

    std::vector<std::string> args(argv + 1, argv + argc);
    // "EOF code" is printed from message level 6 on.
    args.push_back("-msglevel");
    args.push_back("global=6");
    // The unit always has its sound card; a machine without one would skip
    // every file. The null output plays it in real time instead.
    for (std::size_t i = args.size(); i-- > 1;) {
        if (args[i - 1] == "-ao") {
            if (args[i].find("null") == std::string::npos) {
                const std::string outputs = args[i] + ",null";
                args.push_back("-ao");
                args.push_back(outputs);
            }
            break;
        }
    }

    int toPlayer[2];
    int fromPlayer[2];
    if (pipe2(toPlayer, O_CLOEXEC) != 0 || pipe2(fromPlayer, O_CLOEXEC) != 0) {
        perror("mplayer: pipe");
        return 127;
    }
    signal(SIGPIPE, SIG_IGN);
    const pid_t self = getpid();
    const pid_t child = fork();
    if (child < 0) {
        perror("mplayer: fork");
        return 127;
    }
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != self)
            _exit(127);
        signal(SIGPIPE, SIG_DFL);
        dup2(toPlayer[0], 0);
        dup2(fromPlayer[1], 1);
        dup2(fromPlayer[1], 2);
        std::vector<char *> list;
        list.push_back(const_cast<char *>("mplayer"));
        for (std::string &arg : args)
            list.push_back(&arg[0]);
        list.push_back(nullptr);
        execv(player.c_str(), list.data());
        const std::string message = "mplayer: cannot run " + player + ": " + strerror(errno) + "\n";
        writeAll(2, message);
        _exit(127);
    }
    close(toPlayer[0]);
    close(fromPlayer[1]);
    const int commandsFd = toPlayer[1];
    const int outputFd = fromPlayer[0];

    bool inputOpen = true;
    bool playing = false;
    bool opening = false;
    int pathQuestions = 0;
    long long nextPosition = 0;
    long long quitDeadline = 0;
    std::string input;
    std::string output;
    char buffer[4096];

    for (;;) {
        const long long now = nowMs();
        if (playing && now >= nextPosition) {
            writeAll(commandsFd, "pausing_keep_force get_time_pos\n");
            nextPosition = now + kPositionMs;
        }
        if (!inputOpen && now >= quitDeadline) {
            kill(child, SIGKILL);   // it did not take the quit
            quitDeadline = now + kQuitWaitMs;
        }
        int timeout = -1;
        if (playing)
            timeout = int(nextPosition - now);
        if (!inputOpen && (timeout < 0 || quitDeadline - now < timeout))
            timeout = int(quitDeadline - now);

        pollfd fds[2] = { { outputFd, POLLIN, 0 }, { 0, POLLIN, 0 } };
        const int count = poll(fds, inputOpen ? 2 : 1, timeout);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            break;

        if (fds[0].revents) {
            const ssize_t n = read(outputFd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;   // the player has ended
            output.append(buffer, std::size_t(n));
            std::size_t end;
            while ((end = output.find('\n')) != std::string::npos) {
                const std::string line = output.substr(0, end + 1);
                output.erase(0, end + 1);
                if (pathQuestions > 0 && startsWith(line, "ANS_path=")) {
                    --pathQuestions;
                    if (opening && startsWith(line, "ANS_path=(null)"))
                        writeAll(1, "No stream found\n");
                    opening = false;
                    continue;
                }
                writeAll(1, line);
                if (startsWith(line, "Playing ")) {
                    // Answered once the player has opened the file or given up.
                    opening = true;
                    ++pathQuestions;
                    writeAll(commandsFd, "pausing_keep_force get_property path\n");
                } else if (line.find("File not found") != std::string::npos
                           || line.find("No stream found") != std::string::npos
                           || line.find("incorrect streams") != std::string::npos) {
                    opening = false;
                }
                if (line.find("Starting playback...") != std::string::npos) {
                    opening = false;
                    playing = true;
                    writeAll(commandsFd, "pausing_keep_force get_time_length\n");
                    nextPosition = nowMs() + kPositionMs;
                } else if (line.find("EOF code:") != std::string::npos) {
                    playing = false;
                }
            }
        }

        if (inputOpen && fds[1].revents) {
            const ssize_t n = read(0, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // The player waits for commands even without input.
                inputOpen = false;
                if (!input.empty())
                    writeAll(commandsFd, input + "\n");
                writeAll(commandsFd, "quit\n");
                close(commandsFd);
                playing = false;
                quitDeadline = nowMs() + kQuitWaitMs;
                continue;
            }
            input.append(buffer, std::size_t(n));
            std::size_t end;
            while ((end = input.find('\n')) != std::string::npos) {
                const std::string line = input.substr(0, end + 1);
                input.erase(0, end + 1);
                const std::string word = commandWord(line);
                // A new file or none: no questions until it plays.
                if (word == "loadfile" || word == "loadlist" || word == "stop")
                    playing = false;
                writeAll(commandsFd, line);
            }
        }
    }

    if (!output.empty())
        writeAll(1, output);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
}
