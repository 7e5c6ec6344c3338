// SPDX-License-Identifier: BSD-2-Clause
// Command-line options of zavdecode.
#pragma once

#include <string>
#include <vector>

#include "tools/host/library_loader.h"
#include "tools/zavdecode/channel_pick.h"
#include "tools/zavdecode/resampler.h"
#include "tools/zavdecode/sample_format.h"

namespace zavdecode {

struct Options {
    std::vector<std::string> inputs; // files, or "-" for standard input
    std::string input;               // the first (the one being worked on)
    std::string output;              // empty: derived from the input; "-": standard output
    std::string outputDir;           // -O: outputs go into this folder
    int jobs = 0;                    // files decoded at once; 0: one per processor
    bool raw = false;
    int channels = 0; // 0: as decoded
    zavhost::LibraryBuild library = zavhost::LibraryBuild::kGeneric;
    int rate = 0; // 0: no conversion
    ResamplerKind resampler = DefaultResampler();
    double start = 0;     // seconds
    double duration = -1; // seconds; negative: to the end
    int stream = -1;      // stream identifier (0x... on the command line); negative: none given
    int streamIndex = -1; // --stream N: the Nth stream of the listing; negative: none given
    std::string cover;    // --cover: where the front cover goes; empty: nowhere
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
    // Output formats.
    SampleFormat sampleFormat = SampleFormat::kS16;
    ChannelPick pick = ChannelPick::kMix; // with channels 1
};

// --rate takes rates from kLowestRate to kHighestRate; the library's own
// conversion goes up to kHighestLibraryRate.
constexpr int kLowestRate = 8000, kHighestRate = 192000, kHighestLibraryRate = 48000;

// The longest --start or --duration: some 31700 years, beyond any stream;
// in samples at the highest output rate it still fits 64 bits many times.
constexpr double kLongestTime = 1e12;

struct ParseOutcome {
    bool ok = true;
    std::string error; // one line, without the program name
};

ParseOutcome ParseOptions(const std::vector<std::string>& args, Options* out);

// Seconds as "90", "90.5", "1:30" or "0:01:30.5"; false if malformed.
bool ParseSeconds(const std::string& text, double* out);
// --stream's value: a decimal number is the Nth stream of --list-streams
// (*index), from 0; 0x and hexadecimal digits an identifier (*identifier): a
// program stream's stream id (0x1c0..0x1df, 0x1bd) or a transport stream's
// PID (up to 0x1fff). The other one is set to -1.
bool ParseStreamChoice(const std::string& text, int* identifier, int* index);

std::string HelpText();

// The output file for an input when no -o is given: the extension replaced
// by (or, without one, extended with) the given one.
std::string DefaultOutputName(const std::string& input, const std::string& extension);

// The output of an input as the options place it: -o, or the default name
// beside the input or, with -O, in that folder.
std::string OutputPathFor(const Options& options, const std::string& input);

} // namespace zavdecode
