// SPDX-License-Identifier: BSD-2-Clause
// Runs the kernel tests with ZAV_KERNEL_BENCH=1 a few times and prints their
// nanoseconds per kernel call as one table: a row per kernel, a column per
// processor level, each cell the median of every timing of that kernel and
// level over the runs (the tests time C again beside each level).
//
//   zav_kernel_table [--runs N] KERNEL_TEST_BINARY...
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/stats.h"
#include "bench/table.h"

namespace {

struct Timings {
    std::vector<std::string> kernels, levels; // in the order first seen
    std::map<std::string, std::map<std::string, std::vector<double>>> ns;
    void Add(const std::string& kernel, const std::string& level, double value) {
        if (!ns.count(kernel)) kernels.push_back(kernel);
        bool known = false;
        for (const std::string& l : levels) known = known || l == level;
        if (!known) levels.push_back(level);
        ns[kernel][level].push_back(value);
    }
};

// "[ bench    ] NAME   LEVEL   123.4 ns", the line TimeKernel prints.
bool ParseLine(const std::string& line, std::string* name, std::string* level, double* ns) {
    const std::string tag = "[ bench    ]";
    if (line.rfind(tag, 0) != 0) return false;
    std::vector<std::string> words;
    std::istringstream in(line.substr(tag.size()));
    for (std::string w; in >> w;) words.push_back(w);
    if (words.size() < 4 || words.back() != "ns") return false;
    *ns = std::atof(words[words.size() - 2].c_str());
    *level = words[words.size() - 3];
    name->clear();
    for (size_t i = 0; i + 3 < words.size(); i++) *name += (i ? " " : "") + words[i];
    return true;
}

// The build a test binary belongs to: "zavgen" of ".../zavgen_kernel_tests".
std::string BuildOf(const std::string& binary) {
    std::string name = binary.substr(binary.find_last_of('/') + 1);
    const size_t end = name.find("_kernel_tests");
    return end == std::string::npos ? name : name.substr(0, end);
}

bool RunOnce(const std::string& binary, Timings* timings) {
    std::FILE* out = popen(("'" + binary + "' 2>&1").c_str(), "r");
    if (!out) return false;
    char text[1024];
    std::string name, level;
    double ns = 0;
    while (std::fgets(text, sizeof text, out))
        if (ParseLine(text, &name, &level, &ns))
            timings->Add(BuildOf(binary) + ": " + name, level, ns);
    return pclose(out) == 0;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 3;
    std::vector<std::string> binaries;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else
            binaries.push_back(argv[i]);
    }
    if (binaries.empty() || runs < 1) {
        std::fprintf(stderr, "usage: zav_kernel_table [--runs N] KERNEL_TEST_BINARY...\n");
        return 2;
    }
    setenv("ZAV_KERNEL_BENCH", "1", 1);
    Timings timings;
    bool ok = true;
    for (int run = 0; run < runs; run++)
        for (const std::string& binary : binaries) {
            if (RunOnce(binary, &timings)) continue;
            std::fprintf(stderr, "zav_kernel_table: %s failed\n", binary.c_str());
            ok = false;
        }
    if (timings.kernels.empty()) {
        std::fprintf(stderr, "zav_kernel_table: no kernel timings printed\n");
        return 1;
    }

    Table table;
    table.header = {"kernel"};
    for (const std::string& level : timings.levels) table.header.push_back(level + " ns");
    table.header.push_back("C / fastest");
    for (const std::string& kernel : timings.kernels) {
        std::vector<std::string> row = {kernel};
        double c = 0, fastest = 0;
        for (const std::string& level : timings.levels) {
            const auto& values = timings.ns[kernel][level];
            const double median = Median(values);
            row.push_back(values.empty() ? "-" : Format("%.1f", median));
            if (values.empty()) continue;
            if (level == "c") c = median;
            if (fastest == 0 || median < fastest) fastest = median;
        }
        row.push_back(c > 0 && fastest > 0 ? Format("%.2f", c / fastest) : "-");
        table.rows.push_back(row);
    }
    std::printf("## Kernels: nanoseconds per call, median over %d runs of the kernel tests\n\n",
                runs);
    PrintMarkdown(table);
    return ok ? 0 : 1;
}
