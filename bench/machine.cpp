// SPDX-License-Identifier: BSD-2-Clause
#include "bench/machine.h"

#include <fstream>

namespace {

// The value of the first "key : value" line of /proc/cpuinfo with this key.
std::string CpuInfo(const std::string& key) {
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos || line.rfind(key, 0) != 0) continue;
        const size_t end = line.find_last_not_of(" \t", colon - 1);
        if (end + 1 == key.size() && colon + 2 <= line.size()) return line.substr(colon + 2);
    }
    return "";
}

} // namespace

std::string ProcessorName() {
    const std::string name = CpuInfo("model name");
    // A virtual machine may shorten the name; family and model still tell the processor.
    return (name.empty() ? "unknown processor" : name) + " (family " + CpuInfo("cpu family") +
           ", model " + CpuInfo("model") + ")";
}

std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}
