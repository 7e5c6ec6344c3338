// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/options.h"

#include <cerrno>
#include <cmath>
#include <cctype>
#include <cstdlib>

namespace zavdecode {

using zavhost::LibraryBuild;

namespace {

// Takes the whole text as a number or fails and leaves *out alone. Base 0 lets strtol read
// prefixes: "0x10" is 16 and "010" is 8. The callers check the range.
bool ParseInteger(const std::string& text, long* out) {
    if (text.empty()) return false;
    // strtol sets errno when a value does not fit but does not clear it on success, so an old
    // error would otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 0);
    // The end test refuses both "4x" and text without digits, for which strtol leaves end at the
    // start.
    if (errno || *end != '\0') return false;
    *out = v;
    return true;
}

// strtod would skip leading space and take a plus sign, so these are refused first. A minus sign
// gets through and is left to the caller; an exponent is accepted, "1e2" being 100.
bool ParseNumber(const std::string& text, double* out) {
    if (text.empty() || text[0] == '+' || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // isfinite turns away "inf" and "nan", which strtod reads as numbers, and a value such as
    // "1e999" that overflows to infinity.
    if (*end != '\0' || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// Options that take a value, by long name; the short forms map onto them.
bool TakesValue(const std::string& name) {
    // An option whose value Apply reads must be listed here too. Otherwise "--name=x" is refused
    // as taking no value, and "--name x" reaches Apply with an empty value while x becomes an
    // input.
    return name == "output" || name == "output-dir" || name == "jobs" || name == "channels" ||
           name == "lib" || name == "rate" || name == "resampler" || name == "start" ||
           name == "duration" || name == "stream" || name == "cover" || name == "format";
}

ParseOutcome Fail(const std::string& message) {
    return {false, message};
}

// Stores one option, by its long name without the dashes, and checks only the value itself. Rules
// that join several options wait until ParseOptions has seen them all, so the order of the
// arguments does not matter there. A repeated option overwrites the earlier one.
ParseOutcome Apply(const std::string& name, const std::string& value, Options* o) {
    long n;
    if (name == "output") {
        if (value.empty()) return Fail("--output needs a file name");
        o->output = value;
    } else if (name == "output-dir") {
        if (value.empty()) return Fail("--output-dir needs a folder");
        o->outputDir = value;
    } else if (name == "jobs") {
        // The range is tested on the long, so the cast to int below cannot cut the number.
        if (!ParseInteger(value, &n) || n < 1 || n > 256)
            return Fail("--jobs must be a number of files from 1 to 256, not '" + value + "'");
        o->jobs = int(n);
    } else if (name == "resampler") {
        ResamplerKind k;
        if (!ParseResampler(value, &k))
            return Fail("--resampler must be 'soxr', 'sinc' or 'library', not '" + value + "'");
        // A known name and a usable one are separate questions: the first failure is a wrong word,
        // the second a resampler that this build lacks.
        if (!ResamplerAvailable(k))
            return Fail("--resampler " + value +
                        " is not available in this build; use sinc or library");
        o->resampler = k;
    } else if (name == "channels") {
        // Picking one side also makes the output mono, so two settings change together.
        if (value == "left" || value == "right") {
            o->channels = 1;
            o->pick = value == "left" ? ChannelPick::kLeft : ChannelPick::kRight;
            return {};
        }
        if (!ParseInteger(value, &n) || (n != 1 && n != 2))
            return Fail("--channels must be 1, 2, left or right, not '" + value + "'");
        o->channels = int(n);
        // Puts back the mix in case an earlier --channels left or right had chosen a side.
        o->pick = ChannelPick::kMix;
    } else if (name == "format") {
        if (!ParseSampleFormat(value, &o->sampleFormat))
            return Fail("--format must be s16, s24, s32 or f32, not '" + value + "'");
    } else if (name == "lib") {
        if (value == "gen")
            o->library = LibraryBuild::kGeneric;
        else if (value == "opt")
            o->library = LibraryBuild::kOptimised;
        else
            return Fail("--lib must be 'gen' or 'opt', not '" + value + "'");
    } else if (name == "rate") {
        if (!ParseInteger(value, &n) || n < kLowestRate || n > kHighestRate)
            return Fail("--rate must be a sample rate from " + std::to_string(kLowestRate) +
                        " to " + std::to_string(kHighestRate) + " Hz, not '" + value + "'");
        o->rate = int(n);
    } else if (name == "start" || name == "duration") {
        // Both options share the syntax and the limit, so the reference selects the field to write
        // and the messages take the option's own name.
        double& seconds = name == "start" ? o->start : o->duration;
        if (!ParseSeconds(value, &seconds))
            return Fail("--" + name + " needs a time in seconds (or [h:]m:s), not '" + value + "'");
        // In the message, the cast to long long keeps to_string from printing the decimals it
        // would give a floating-point limit.
        if (seconds > kLongestTime)
            return Fail("--" + name + " " + value + " is longer than any stream (at most " +
                        std::to_string((long long)kLongestTime) + " seconds)");
    } else if (name == "stream") {
        // Fills both fields in one go, one of them with -1, so a later --stream by number also
        // cancels an earlier one by identifier.
        if (!ParseStreamChoice(value, &o->stream, &o->streamIndex))
            return Fail("--stream needs a stream number as --list-streams shows it (0, 1, ...) "
                        "or a hexadecimal identifier (0x1c1, 0x101), not '" +
                        value + "'");
    } else if (name == "cover") {
        if (value.empty()) return Fail("--cover needs a file name");
        o->cover = value;
    } else if (name == "raw") {
        o->raw = true;
    } else if (name == "list-streams") {
        o->listStreams = true;
    } else if (name == "info") {
        o->info = true;
    } else if (name == "json") {
        o->json = true;
    } else if (name == "no-gapless") {
        // --gapless and --no-gapless set the same field, so the last one given decides.
        o->gapless = false;
    } else if (name == "gapless") {
        o->gapless = true;
    } else if (name == "fuzzy") {
        o->estimateSeek = true;
    } else if (name == "strict") {
        o->strict = true;
    } else if (name == "quiet") {
        o->quiet = true;
    } else if (name == "verbose") {
        o->verbose = true;
    } else if (name == "help") {
        o->help = true;
    } else if (name == "version") {
        o->version = true;
    } else {
        // ParseOptions relies on this branch for names it does not know, in the "--name=value"
        // form as well.
        return Fail("unknown option '--" + name + "'");
    }
    return {};
}

} // namespace

// Reads seconds, m:s or h:m:s from left to right, multiplying the total by 60 before each further
// field. "1:02:03" goes 1, then 1 * 60 + 2 = 62, then 62 * 60 + 3 = 3723. *out is written only on
// success.
bool ParseSeconds(const std::string& text, double* out) {
    double total = 0;
    size_t start = 0;
    int fields = 0;
    for (;;) {
        size_t colon = text.find(':', start);
        std::string part =
            text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        double v;
        // An empty field, as in "1:" or ":30", fails in ParseNumber, so each colon needs a number
        // on both sides.
        if (!ParseNumber(part, &v) || v < 0) return false;
        bool last = colon == std::string::npos;
        // Hours and minutes are whole numbers; minutes and seconds below 60
        // once a larger unit is given.
        if (!last && v != std::floor(v)) return false;
        // The first field is free of the limit: "90" and "90:30" (5430 seconds) are accepted,
        // "1:90" is not. Only the last field may have a fraction, as in "1:30.5", which is 90.5.
        if (fields > 0 && v >= 60) return false;
        total = total * 60 + v;
        // A fourth field ends the parse here, since there is no unit above hours.
        if (++fields > 3) return false;
        if (last) break;
        start = colon + 1;
    }
    *out = total;
    return true;
}

// Tells the two meanings of the text apart by the 0x prefix alone: "0x101" sets *identifier to 257
// and *index to -1, while "101" sets *index to 101 and *identifier to -1. Neither is touched on
// failure.
bool ParseStreamChoice(const std::string& text, int* identifier, int* index) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const size_t digits = hex ? 2 : 0;
    // One to four digits are allowed, which also keeps strtol below from overflowing. A bare "0x"
    // does not count as hexadecimal and fails at the x in the digit test.
    if (text.size() <= digits || text.size() > digits + 4) return false;
    for (size_t i = digits; i < text.size(); ++i)
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(text[i]))
                  : std::isdigit(static_cast<unsigned char>(text[i]))))
            return false;
    // The base is given outright, so that "010" is stream 10 here and not an octal 8.
    const long n = std::strtol(text.c_str() + digits, nullptr, hex ? 16 : 10);
    // The limit holds for both forms: 0x1FFF is the largest PID that the 13 bits of a transport
    // stream can hold, and a decimal 9999 is refused as well.
    if (n > 0x1FFF) return false;
    *identifier = hex ? int(n) : -1;
    *index = hex ? -1 : int(n);
    return true;
}

// Works in two passes: the loop stores each option through Apply and collects the inputs, then the
// checks below it compare the options with one another. The first error ends the parse, and *o may
// by then be partly filled, so it is of use only after success.
ParseOutcome ParseOptions(const std::vector<std::string>& args, Options* o) {
    std::vector<std::string> inputs;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" is standard input and not an option. The test for an empty argument must come
        // before a[0] is compared; an empty name is kept as an input.
        if (optionsEnded || a == "-" || a.empty() || a[0] != '-') {
            inputs.push_back(a);
            continue;
        }
        // After "--" the rest are inputs, so a file named "-q" can be given.
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name, value;
        bool hasValue = false;
        if (a[1] == '-') {
            name = a.substr(2);
            size_t eq = name.find('=');
            // Splits at the first equals sign only, so "--output=a=b" names the file "a=b".
            // "--output=" has a value, an empty one, which Apply refuses, rather than taking the
            // next argument.
            if (eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
                hasValue = true;
                if (!TakesValue(name)) {
                    // Applied just to learn whether the name exists: "--foo=1" is reported as an
                    // unknown option, "--raw=1" as one that takes no value. Both end the parse, so
                    // a flag set on the way has no effect.
                    ParseOutcome r = Apply(name, "", o); // unknown names report themselves
                    return r.ok ? Fail("option '--" + name + "' takes no value") : r;
                }
            }
        } else {
            // Short options; flags may be grouped (-qv); -o, -O and -j take
            // the rest or the next argument.
            for (size_t k = 1; k < a.size(); ++k) {
                char c = a[k];
                // "-qofile" sets quiet and then writes to "file"; in "-qo file" nothing is left
                // after the o, and the value is fetched from the next argument below. Letters
                // after o, O or j belong to the value: "-oq" writes to "q".
                if (c == 'o' || c == 'O' || c == 'j') {
                    name = c == 'o' ? "output" : c == 'O' ? "output-dir" : "jobs";
                    if (k + 1 < a.size()) {
                        value = a.substr(k + 1);
                        hasValue = true;
                    }
                    break;
                }
                std::string flag = c == 'q'   ? "quiet"
                                   : c == 'v' ? "verbose"
                                   : c == 'h' ? "help"
                                              : "";
                if (flag.empty()) return Fail(std::string("unknown option '-") + c + "'");
                // The result can be dropped, as Apply accepts these three names without a
                // condition.
                Apply(flag, "", o);
            }
            // A group made up of flags alone has been applied letter by letter and leaves no name
            // to handle.
            if (name.empty()) continue;
        }
        if (TakesValue(name) && !hasValue) {
            if (i + 1 >= args.size()) return Fail("option '" + a + "' needs a value");
            // Takes the next argument whatever it looks like, which "-o -" needs, and moves i on
            // so that it is not read again as an input.
            value = args[++i];
        }
        ParseOutcome r = Apply(name, value, o);
        if (!r.ok) return r;
    }
    // Help and version need no input, so they leave before the checks that would ask for one. An
    // option refused in the loop still fails, even with --help beside it.
    if (o->help || o->version) return {};
    if (inputs.empty()) return Fail("no input file given");
    // Standard input can be read only once and has no name to derive an output from, and -o would
    // send several results to one file.
    if (inputs.size() > 1) {
        if (!o->output.empty())
            return Fail("-o names one output, but " + std::to_string(inputs.size()) +
                        " inputs are given; use -O DIR for several");
        for (const std::string& in : inputs)
            if (in == "-") return Fail("standard input cannot be one of several inputs");
    }
    if (!o->output.empty() && !o->outputDir.empty()) return Fail("-o and -O exclude each other");
    o->inputs = inputs;
    // Kept beside inputs for the code that handles a single file; the check for an empty list has
    // to come first.
    o->input = inputs[0];
    if (o->json && !o->info && !o->listStreams)
        return Fail("--json goes with --info or --list-streams");
    // ParseSeconds accepts 0, which is a good --start but leaves no output as a duration. The
    // default must therefore be some other value.
    if (o->duration == 0) return Fail("--duration must be more than 0");
    if (!o->cover.empty()) {
        if (o->inputs.size() > 1)
            return Fail("--cover names one file, but " + std::to_string(o->inputs.size()) +
                        " inputs are given");
        if (o->input == "-") return Fail("--cover reads the tags of a file, not standard input");
        if (o->cover == "-") return Fail("--cover needs a file name, not standard output");
    }
    // Checked here and not in Apply, because --rate and --resampler may come in either order.
    if (o->rate > kHighestLibraryRate && o->resampler == ResamplerKind::kLibrary)
        return Fail("--resampler library converts to at most " +
                    std::to_string(kHighestLibraryRate) + " Hz; use soxr or sinc for --rate " +
                    std::to_string(o->rate));
    return {};
}

// Replaces the last extension and keeps the folder: "a/b.c.mp3" becomes "a/b.c.wav". Both slashes
// count as separators on each platform.
std::string DefaultOutputName(const std::string& input, const std::string& extension) {
    size_t slash = input.find_last_of("/\\");
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // The dot is sought in the whole path, so it may lie in a folder's name. In "v1.2/song" it is
    // at 2 while the name starts at 5, so the extension is added at the end instead of cutting the
    // path.
    size_t dot = input.find_last_of('.');
    // A leading dot makes a hidden name, not an extension.
    if (dot == std::string::npos || dot <= nameStart) return input + extension;
    return input.substr(0, dot) + extension;
}

// Settles where an input's result goes: -o as given, else standard output for standard input, else
// a name derived from the input, beside it or in the -O folder. ParseOptions has already refused
// -o with several inputs.
std::string OutputPathFor(const Options& o, const std::string& input) {
    if (!o.output.empty()) return o.output;
    if (input == "-" && o.outputDir.empty()) return "-";
    // With -O, standard input needs a file name of its own: "-O out" writes it to
    // "out/standard-input.wav", or ".raw" with --raw.
    std::string name =
        DefaultOutputName(input == "-" ? "standard-input" : input, o.raw ? ".raw" : ".wav");
    if (o.outputDir.empty()) return name;
    // Only the last part of the name goes into the folder, so "music/a.mp3" with "-O out" gives
    // "out/a.wav". The input's own folders are not rebuilt there.
    size_t slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    std::string dir = o.outputDir;
    // back() needs a string that is not empty, which the return for an empty outputDir above
    // ensures.
    if (dir.back() != '/' && dir.back() != '\\') dir += '/';
    return dir + base;
}

// The resampler lines are put together at run time, because the default and the choice offered
// depend on whether the build has libsoxr. The other figures, such as 8000 to 192000 Hz and the
// 48000 Hz limit, are plain text: a change to the constants that ParseOptions and Apply check has
// to be repeated here.
std::string HelpText() {
    return "Usage: zavdecode [options] INPUT...\n"
           "Decode MPEG audio (Layers I, II, III) from each INPUT (a file, or - for standard\n"
           "input) to PCM. An INPUT may be an elementary stream (.mp3, .mp2, ...), an\n"
           "MPEG-1 system or MPEG-2 program stream (.mpg, .vob, ...) or an MPEG transport\n"
           "stream (.ts, .m2ts, .mts).\n"
           "\n"
           "Output:\n"
           "  -o, --output FILE   write to FILE (- for standard output; one INPUT only);\n"
           "                      default: INPUT with its extension replaced by .wav\n"
           "                      (.raw with --raw). An existing file is replaced only\n"
           "                      once the new one is finished.\n"
           "  -O, --output-dir DIR  write the outputs into DIR (made if missing)\n"
           "  -j, --jobs N        decode N files at once (default: one per processor)\n"
           "      --raw           raw little-endian PCM instead of WAV; without\n"
           "                      --channels each block keeps its own channel count\n"
           "      --channels C    output channels: 1 (two mixed) or 2; left or right: that\n"
           "                      channel alone, as mono (one programme of a dual-channel\n"
           "                      stream); default: those of the first block\n"
           "      --format F      samples: s16 (16-bit, the default), s24 or s32 (integers)\n"
           "                      or f32 (32-bit float); the decoded 16-bit samples are\n"
           "                      widened exactly, resampled ones (--rate) rounded at F's\n"
           "                      precision; WAV files of more than 16 bits a sample are\n"
           "                      WAVE_FORMAT_EXTENSIBLE\n"
           "      --rate HZ       resample the output to HZ (8000 to 192000), by default with\n"
           "                      " +
           ResamplerDescription(DefaultResampler()) +
           "\n"
           "      --resampler R   the resampler of --rate: " +
           std::string(ResamplerAvailable(ResamplerKind::kSoxr)
                           ? "soxr (libsoxr, high quality), sinc\n"
                             "                      (built in, the same figures)"
                           : "sinc (built in, with libsoxr's\n"
                             "                      high-quality figures)") +
           " or library (the\n"
           "                      library's linear interpolation, up to 48000 Hz: fast, but\n"
           "                      it aliases)\n"
           "      --no-gapless    keep every decoded block: no trimming of encoder delay\n"
           "                      and padding, information frames included\n"
           "\n"
           "Position and streams:\n"
           "      --start TIME    start decoding at TIME (seconds, or [h:]m:s)\n"
           "      --duration TIME stop after TIME of output\n"
           "      --fuzzy         seek by estimate (table of contents or bit rate) instead of\n"
           "                      counting frames; faster on long files, less exact\n"
           "      --stream N|ID   decode this audio stream of a multiplex: N counts the\n"
           "                      streams as --list-streams numbers them, from 0; ID is a\n"
           "                      hexadecimal identifier: a stream id (0x1c1) or a transport\n"
           "                      stream's PID (0x101)\n"
           "      --list-streams  list the audio streams of each INPUT (number, identifier,\n"
           "                      kind, language, format) and exit\n"
           "\n"
           "Information:\n"
           "      --info          describe each stream instead of decoding it, with the\n"
           "                      values of its tags (ID3v2, APE, ID3v1: title, artist,\n"
           "                      album, album artist, track, disc, date, genre, comment),\n"
           "                      its pictures and ReplayGain, each with the tag it is from\n"
           "      --cover FILE    write the front cover from the tags to FILE (one INPUT, not\n"
           "                      standard input), then decode or describe as asked\n"
           "      --json          with --info or --list-streams: print JSON (an array for\n"
           "                      several inputs)\n"
           "      --strict        damaged data in a stream fails it (exit status 3)\n"
           "  -q, --quiet         no warnings, no progress, no summary\n"
           "  -v, --verbose       say what is being done\n"
           "  -h, --help          show this help and exit\n"
           "      --version       show the program's and the library's version and exit\n"
           "\n"
           "Library:\n"
           "      --lib gen|opt   library build: gen (floating point, full accuracy, the\n"
           "                      default) or opt (fixed point: faster, limited accuracy,\n"
           "                      about 1-4 LSB RMS), found beside the program, in ../lib,\n"
           "                      in the directories of ZAV_LIBRARY_PATH or the system path\n"
           "\n"
           "Files joined with cat are decoded part by part; a part at another sample rate\n"
           "or channel count than the first is converted to the first part's format\n"
           "(with --rate: to that rate), and one line on standard error says so.\n"
           "Damage is reported on standard error and counted: bytes the decoder skips,\n"
           "frames it leaves out, frames whose error check word does not match (decoded\n"
           "all the same), a stream that ends inside a frame.\n"
           "A decode cut short (a signal, a full disk, a failed input) never replaces an\n"
           "existing output: it is kept beside it as NAME.partial.EXT. An existing output\n"
           "that may not be written is refused; a replaced one keeps its permissions.\n"
           "\n"
           "Audio never goes to standard output while that is a terminal: -o - is refused\n"
           "there, and standard input without -o is decoded to standard output only when\n"
           "that is not a terminal.\n"
           "\n"
           "With --json, a file name that is not valid UTF-8 shows each byte that is not\n"
           "part of a UTF-8 sequence as U+FFFD in \"file\", and the name's bytes in\n"
           "hexadecimal in \"file_hex\".\n"
           "\n"
           "Exit status (the worst file's with several inputs): 0 success (also with\n"
           "warnings), 1 usage error, 2 input, output or decoding error, 3 damaged data\n"
           "with --strict, 128+N stopped by signal N: 130 Ctrl-C, 143 SIGTERM, 129 SIGHUP\n"
           "(the output is completed up to there). A reader of standard output that goes\n"
           "away ends the program quietly, as a closed pipe ends other filters.\n";
}

} // namespace zavdecode
