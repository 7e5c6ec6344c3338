// SPDX-License-Identifier: BSD-2-Clause
// Stop requests from signals (Ctrl-C, SIGTERM, SIGHUP). A request ends the
// input as if it had run out: the library returns, the output is finished
// with a valid header, and the program exits with 128 + the signal's number,
// as shells report a program that a signal ended.
//
// The handlers are installed without restarting system calls, and each
// request also makes a pipe readable, so that an input that blocks (a named
// pipe without a writer, a pipe that stalls) is waited for together with
// that pipe and a request ends the wait at once (WaitForInput).
#pragma once

namespace zavdecode {

// Installs the handlers. A second signal of the same kind ends the program
// at once (the handler gives way to the default action after the first).
void InstallStopHandlers();

bool StopRequested();
// 128 + the number of the signal that asked to stop; 0 without a request.
int StopExitStatus();
// What the handlers call; also for tests.
void RequestStop(int signal);
// Forgets a request (tests).
void ClearStopRequest();

#ifndef _WIN32
// Waits until the descriptor can be read (data, its end or an error) or a
// stop is requested; false after a stop request.
bool WaitForInput(int fd);
#endif

} // namespace zavdecode
