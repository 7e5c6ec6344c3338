// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/interruption.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <initializer_list>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

namespace zavdecode {
namespace {

// Lock-free, so safe to set from a signal handler and to read on any thread.
std::atomic<int> requestedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the stop flag is set in a signal handler");

#ifndef _WIN32
// Written once by the first request, never read: readable from then on.
int stopPipe[2] = {-1, -1};
#endif

extern "C" void OnStopSignal(int signal) {
    RequestStop(signal);
#ifdef _WIN32
    std::signal(signal, SIG_DFL);
#endif
}

} // namespace

void InstallStopHandlers() {
#ifdef _WIN32
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
#else
    if (stopPipe[0] < 0 && pipe(stopPipe) == 0) {
        for (int fd : stopPipe) fcntl(fd, F_SETFD, FD_CLOEXEC);
        fcntl(stopPipe[1], F_SETFL, O_NONBLOCK);
    }
    // No SA_RESTART: a read or open that blocks returns at the signal.
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
#endif
}

bool StopRequested() {
    return requestedSignal.load(std::memory_order_relaxed) != 0;
}

int StopExitStatus() {
    int signal = requestedSignal.load(std::memory_order_relaxed);
    return signal ? 128 + signal : 0;
}

void RequestStop(int signal) {
    int none = 0;
    requestedSignal.compare_exchange_strong(none, signal, std::memory_order_relaxed);
#ifndef _WIN32
    if (stopPipe[1] >= 0) {
        const int saved = errno; // a handler must leave errno as it found it
        const char mark = 1;
        ssize_t written = write(stopPipe[1], &mark, 1);
        (void)written; // full already: readable all the same
        errno = saved;
    }
#endif
}

void ClearStopRequest() {
    requestedSignal.store(0, std::memory_order_relaxed);
}

#ifndef _WIN32
bool WaitForInput(int fd) {
    for (;;) {
        if (StopRequested()) return false;
        struct pollfd watched[2] = {{fd, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
        int ready = poll(watched, stopPipe[0] >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno != EINTR) return true; // the read will say what is wrong
        if (ready > 0 && watched[1].revents) return false;
        if (ready > 0 && watched[0].revents) return !StopRequested();
    }
}
#endif

} // namespace zavdecode
