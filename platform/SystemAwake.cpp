/*
 * Ties the life of a child process to a count of holds. Hold on 0 spawns the inhibitor, Release
 * back to 0 closes the pipe and waits for the child. The two helpers take no lock themselves, so
 * they must be called with g_mutex held.
 */
#include "platform/SystemAwake.h"

#include <mutex>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::mutex g_mutex;
int g_holds = 0;
pid_t g_pid = 0;
int g_pipe = -1; // write end: the inhibited command ("cat") ends when it closes

void startInhibitor(const char* why) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy on standard input loses close-on-exec, while the original descriptors close at
    // exec. If the child kept the write end, its cat would never see end of input.
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string whyArg = std::string("--why=") + (why && *why ? why : "Work in progress");
    char a0[] = "systemd-inhibit", a1[] = "--what=sleep:idle", a2[] = "--who=Vaxo", a4[] = "--mode=block",
         a5[] = "cat";
    char* argv[] = {a0, a1, a2, whyArg.data(), a4, a5, nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "systemd-inhibit", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        return;
    }
    g_pid = pid;
    g_pipe = fds[1];
}

void stopInhibitor() {
    if (g_pipe >= 0)
        close(g_pipe);
    g_pipe = -1;
    if (g_pid > 0) {
        // The closed pipe ends the waiting command and with it the inhibitor; reap it so it leaves
        // no zombie (a stuck one is asked to go).
        int status = 0;
        // Polls every 10 ms, up to 200 times: SIGTERM goes out after about 1 s and the wait ends
        // after about 2 s, with the mutex still held.
        for (int i = 0; i < 200; ++i) {
            if (waitpid(g_pid, &status, WNOHANG) != 0)
                break;
            if (i == 100)
                kill(g_pid, SIGTERM);
            usleep(10000);
        }
    }
    g_pid = 0;
}

} // namespace

namespace systemawake {

void Hold(const char* why) {
    std::lock_guard lock(g_mutex);
    // The count rises even if the start fails, so a nested Hold does not try again.
    if (g_holds++ == 0)
        startInhibitor(why);
}

void Release() {
    std::lock_guard lock(g_mutex);
    if (g_holds == 0)
        return;
    if (--g_holds == 0)
        stopInhibitor();
}

bool IsHeld() {
    std::lock_guard lock(g_mutex);
    return g_pid > 0;
}

long InhibitorPid() {
    std::lock_guard lock(g_mutex);
    return long(g_pid);
}

} // namespace systemawake
