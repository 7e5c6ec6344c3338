// SPDX-License-Identifier: BSD-2-Clause
// Command-line options of zavdecode.
#pragma once

#include <string>
#include <vector>

#include "tools/host/library_loader.h"
#include "tools/zavdecode/resampler.h"

namespace zavdecode {

struct Options {
    std::vector<std::string> inputs; // files, or "-" for standard input
    std::string input;               // the first (the one being worked on)
    std::string output;              // empty: derived from the input; "-": standard output
    std::string outputDir;           // -O: outputs go into this folder
    int jobs = 0;                    // files decoded at once; 0: one per processor
    bool raw = false;
    int channels = 0; // 0: as decoded
    LibraryBuild library = LibraryBuild::kGeneric;
    int rate = 0; // 0: no conversion
    ResamplerKind resampler = DefaultResampler();
    double start = 0;     // seconds
    double duration = -1; // seconds; negative: to the end
    int stream = -1;      // stream identifier; negative: the library's choice
    bool listStreams = false;
    bool info = false;
    bool json = false;
    bool gapless = true;
    bool estimateSeek = false;
    bool strict = false; // damage fails the file
    bool quiet = false;
    bool verbose = false;
    bool help = false;
    bool version = false;
};

struct ParseOutcome {
    bool ok = true;
    std::string error; // one line, without the program name
};

ParseOutcome ParseOptions(const std::vector<std::string>& args, Options* out);

// Seconds as "90", "90.5", "1:30" or "0:01:30.5"; false if malformed.
bool ParseSeconds(const std::string& text, double* out);
// A stream identifier: 0..31 (MPEG audio stream number), 445 or 448..479,
// in decimal or with 0x in hexadecimal.
bool ParseStreamId(const std::string& text, int* out);

std::string HelpText();

// The output file for an input when no -o is given: the extension replaced
// by (or, without one, extended with) the given one.
std::string DefaultOutputName(const std::string& input, const std::string& extension);

// The output of an input as the options place it: -o, or the default name
// beside the input or, with -O, in that folder.
std::string OutputPathFor(const Options& options, const std::string& input);

} // namespace zavdecode
