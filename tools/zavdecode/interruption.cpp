// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/interruption.h"

#include <atomic>
#include <csignal>

namespace zavdecode {
namespace {

// Lock-free, so safe to set from a signal handler and to read on any thread.
std::atomic<int> requestedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the stop flag is set in a signal handler");

extern "C" void OnStopSignal(int signal) {
    RequestStop(signal);
    std::signal(signal, SIG_DFL);
}

} // namespace

void InstallStopHandlers() {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
#ifdef SIGHUP
    std::signal(SIGHUP, OnStopSignal);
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
}

void ClearStopRequest() {
    requestedSignal.store(0, std::memory_order_relaxed);
}

} // namespace zavdecode
