// SPDX-License-Identifier: BSD-2-Clause
#include "tests/filters/reference_decode.h"

#include "tests/filters/filter_graph.h"

#include <windows.h>

#include <cstdio>

namespace velm_test {

// Runs zavdecode as a child process that writes raw 16-bit samples to a temporary file, then reads
// that file into pcm and deletes it. The vector is cleared only once the program has exited with 0
// and its output opens, so earlier failures leave it as it was.
bool ZavdecodePcm(const std::string& zavdecode, const std::string& file,
                  const std::string& arguments, std::vector<int16_t>* pcm) {
    char folder[MAX_PATH], name[MAX_PATH];
    if (GetTempPathA(MAX_PATH, folder) == 0 || GetTempFileNameA(folder, "zav", 0, name) == 0)
        return false;
    // The arguments go in unquoted so that "--start 2" reaches the program as two words; the paths
    // are quoted because they may hold spaces.
    std::string command = "\"" + WindowsPath(zavdecode) + "\" --quiet " + arguments +
                          " --raw -o \"" + name + "\" \"" + WindowsPath(file) + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        DeleteFileA(name);
        return false;
    }
    WaitForSingleObject(process.hProcess, 120000);
    // A program still running when the wait ends reports STILL_ACTIVE (259), which counts as
    // failure like any other nonzero status.
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    bool read = false;
    if (status == 0) {
        if (std::FILE* f = std::fopen(name, "rb")) {
            pcm->clear();
            int16_t buffer[4096];
            size_t got;
            while ((got = std::fread(buffer, 2, 4096, f)) > 0)
                pcm->insert(pcm->end(), buffer, buffer + got);
            std::fclose(f);
            read = true;
        }
    }
    DeleteFileA(name);
    return read;
}

} // namespace velm_test
