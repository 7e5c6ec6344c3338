// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include "tools/zavdecode/options.h"

namespace zavdecode {

using zavhost::LibraryBuild;

namespace {

// Checks the decoder's command line from argument list to Options fields, and the helpers for
// times, stream choices and file names. Parse hands the arguments to ParseOptions unchanged; the
// returned outcome says whether they were accepted, and on refusal its error text is compared in
// full. Table tests build a fresh Options for each row, so no value carries over from one row to
// the next. The output path test instead edits one Options step by step, so the order of its
// checks matters.
ParseOutcome Parse(std::vector<std::string> args, Options* o) {
    return ParseOptions(args, o);
}

// The output name stays empty even though an input is given, because OutputPathFor derives it
// later. A stream of -1 means that no identifier was chosen.
TEST(Options, Defaults) {
    Options o;
    ASSERT_TRUE(Parse({"song.mp3"}, &o).ok);
    EXPECT_EQ(o.input, "song.mp3");
    EXPECT_TRUE(o.output.empty());
    EXPECT_TRUE(o.gapless);
    EXPECT_FALSE(o.raw);
    EXPECT_EQ(o.library, LibraryBuild::kGeneric);
    EXPECT_EQ(o.stream, -1);
}

TEST(Options, EveryOption) {
    Options o;
    // The list mixes the accepted spellings: bundled short flags (-qv), a value after = or in the
    // next argument, and a value joined to a short option (-oout.raw). The lone - is an input, not
    // an option.
    ParseOutcome r = Parse({"-qv", "--raw", "--channels", "1", "--lib=opt", "--rate", "48000",
                            "--start", "1:02.5", "--duration=3", "--stream", "0x1c1",
                            "--no-gapless", "--fuzzy", "-oout.raw", "-"},
                           &o);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(o.quiet && o.verbose && o.raw && !o.gapless && o.estimateSeek);
    EXPECT_EQ(o.channels, 1);
    EXPECT_EQ(o.library, LibraryBuild::kOptimised);
    EXPECT_EQ(o.rate, 48000);
    // 1:02.5 is 1 x 60 + 2.5 = 62.5 seconds.
    EXPECT_DOUBLE_EQ(o.start, 62.5);
    EXPECT_DOUBLE_EQ(o.duration, 3);
    EXPECT_EQ(o.stream, 0x1C1);
    EXPECT_EQ(o.output, "out.raw");
    EXPECT_EQ(o.input, "-");
}

TEST(Options, Errors) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each row isolates one refusal. In the row with --rate 96000 both values are valid alone, and
    // only the pair is refused. Options such as --format come last where a missing value is
    // tested, so that nothing follows to be taken as the value. 7999 and 192001 lie one step
    // outside the accepted range.
    std::vector<Case> cases = {
        {{"--nope", "a"}, "unknown option '--nope'"},
        {{"-z", "a"}, "unknown option '-z'"},
        {{"--channels", "3", "a"}, "--channels must be 1, 2, left or right, not '3'"},
        {{"--channels", "middle", "a"}, "--channels must be 1, 2, left or right, not 'middle'"},
        {{"--rate", "192001", "a"},
         "--rate must be a sample rate from 8000 to 192000 Hz, not '192001'"},
        {{"--rate", "7999", "a"},
         "--rate must be a sample rate from 8000 to 192000 Hz, not '7999'"},
        {{"--rate", "96000", "--resampler", "library", "a"},
         "--resampler library converts to at most 48000 Hz; use soxr or sinc for --rate 96000"},
        {{"--format", "s8", "a"}, "--format must be s16, s24, s32 or f32, not 's8'"},
        {{"a", "--format"}, "option '--format' needs a value"},
        {{"--lib", "x", "a"}, "--lib must be 'gen' or 'opt', not 'x'"},
        {{"--start", "1:60", "a"}, "--start needs a time in seconds (or [h:]m:s), not '1:60'"},
        {{"--stream", "0x2000", "a"},
         "--stream needs a stream number as --list-streams shows it (0, 1, ...) or a "
         "hexadecimal identifier (0x1c1, 0x101), not '0x2000'"},
        {{"a", "--output"}, "option '--output' needs a value"},
        {{}, "no input file given"},
        {{"a", "b", "-o", "x.wav"},
         "-o names one output, but 2 inputs are given; use -O DIR for several"},
        {{"a", "-"}, "standard input cannot be one of several inputs"},
        {{"-O", "d", "-o", "x", "a"}, "-o and -O exclude each other"},
        {{"-j", "0", "a"}, "--jobs must be a number of files from 1 to 256, not '0'"},
        {{"--resampler", "cubic", "a"},
         "--resampler must be 'soxr', 'sinc' or 'library', not 'cubic'"},
        {{"--info=1", "a"}, "option '--info' takes no value"},
        {{"--duration", "0", "a"}, "--duration must be more than 0"},
    };
    for (const Case& c : cases) {
        Options o;
        ParseOutcome r = ParseOptions(c.args, &o);
        // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the message
        // tells which row it was.
        EXPECT_FALSE(r.ok) << c.message;
        if (*c.message) {
            EXPECT_EQ(r.error, c.message);
        }
    }
}

// Zero channels and a zero rate are the values left when no option sets them. Choosing left or
// right implies one output channel, so it sets both channels and pick. In the last row the later
// --channels 1 must also put pick back to kMix, or the earlier right would still apply.
TEST(Options, OutputFormats) {
    const struct {
        std::vector<std::string> args;
        SampleFormat format;
        int channels;
        ChannelPick pick;
        int rate;
    } cases[] = {
        {{"a"}, SampleFormat::kS16, 0, ChannelPick::kMix, 0},
        {{"--format", "s24", "a"}, SampleFormat::kS24, 0, ChannelPick::kMix, 0},
        {{"--format=s32", "--rate", "192000", "a"},
         SampleFormat::kS32,
         0,
         ChannelPick::kMix,
         192000},
        {{"--format", "f32", "--rate", "8000", "a"},
         SampleFormat::kF32,
         0,
         ChannelPick::kMix,
         8000},
        {{"--channels", "left", "a"}, SampleFormat::kS16, 1, ChannelPick::kLeft, 0},
        {{"--channels", "right", "a"}, SampleFormat::kS16, 1, ChannelPick::kRight, 0},
        {{"--channels", "right", "--channels", "1", "a"},
         SampleFormat::kS16,
         1,
         ChannelPick::kMix,
         0},
    };
    for (const auto& c : cases) {
        Options o;
        ParseOutcome r = Parse(c.args, &o);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(o.sampleFormat, c.format);
        EXPECT_EQ(o.channels, c.channels);
        EXPECT_EQ(o.pick, c.pick);
        EXPECT_EQ(o.rate, c.rate);
    }
}

// OutputPathFor tries its sources in a fixed order: an explicit output, then the output directory,
// then the input's own directory. The edits to o below walk through these cases, each building on
// the one before.
TEST(Options, SeveralInputsAndWhereTheirOutputsGo) {
    Options o;
    ParseOutcome r =
        Parse({"-j3", "a.mp3", "dir/b.mp2", "-O", "out", "--strict", "--resampler", "library"}, &o);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(o.inputs, (std::vector<std::string>{"a.mp3", "dir/b.mp2"}));
    EXPECT_EQ(o.jobs, 3);
    EXPECT_TRUE(o.strict);
    EXPECT_EQ(o.resampler, ResamplerKind::kLibrary);
    // With an output directory only the base name of the input is kept, so dir/ is dropped.
    EXPECT_EQ(OutputPathFor(o, "dir/b.mp2"), "out/b.wav");
    o.outputDir.clear();
    EXPECT_EQ(OutputPathFor(o, "dir/b.mp2"), "dir/b.wav");
    // Standard input has no name to derive a file from, so its output is - as well.
    EXPECT_EQ(OutputPathFor(o, "-"), "-");
    o.raw = true;
    // The trailing slash must not be doubled when the name is joined to it. The raw flag set above
    // changes the extension to .raw.
    o.outputDir = "out/";
    EXPECT_EQ(OutputPathFor(o, "c"), "out/c.raw");
    // Set directly, because the parser refuses -o together with -O; the explicit name wins over
    // the directory.
    o.output = "x.pcm";
    EXPECT_EQ(OutputPathFor(o, "c"), "x.pcm");
    // The default depends on the build: soxr where it is available, otherwise sinc.
    EXPECT_EQ(DefaultResampler(), ResamplerAvailable(ResamplerKind::kSoxr) ? ResamplerKind::kSoxr
                                                                           : ResamplerKind::kSinc);
}

// Both options succeed without an input file, whereas an empty argument list is an error.
TEST(Options, HelpNeedsNoInput) {
    Options o;
    EXPECT_TRUE(Parse({"--help"}, &o).ok);
    EXPECT_TRUE(o.help);
    EXPECT_TRUE(Parse({"--version"}, &o).ok);
}

TEST(Options, Seconds) {
    double s;
    EXPECT_TRUE(ParseSeconds("90", &s) && s == 90);
    EXPECT_TRUE(ParseSeconds("1:30", &s) && s == 90);
    // Comparing doubles with == is exact here, since .25 has an exact binary form.
    EXPECT_TRUE(ParseSeconds("1:00:00.25", &s) && s == 3600.25);
    EXPECT_FALSE(ParseSeconds("", &s));
    EXPECT_FALSE(ParseSeconds("-1", &s));
    // A fraction is accepted only in the last part, and at most three parts are allowed. The word
    // inf is refused too, although strtod would read it as a number.
    EXPECT_FALSE(ParseSeconds("1.5:00", &s));
    EXPECT_FALSE(ParseSeconds("1:2:3:4", &s));
    EXPECT_FALSE(ParseSeconds("inf", &s));
}

TEST(Options, StreamNumbersAndIdentifiers) {
    // A decimal number counts the listed streams; 0x names a stream id or PID.
    struct Case {
        const char* text;
        bool ok;
        int identifier, index;
    };
    // The prefix alone decides the meaning: 449 is 0x1C1 in decimal, yet it gives index 449, while
    // 0X1C1 gives the identifier. 0x1fff is the highest identifier accepted, the largest 13-bit
    // value.
    for (const Case& c : std::vector<Case>{{"0", true, -1, 0},
                                           {"31", true, -1, 31},
                                           {"449", true, -1, 449},
                                           {"0x1bd", true, 0x1BD, -1},
                                           {"0X1C1", true, 0x1C1, -1},
                                           {"0x101", true, 0x101, -1},
                                           {"0x1fff", true, 0x1FFF, -1},
                                           {"0x2000", false, 0, 0},
                                           {"0x", false, 0, 0},
                                           {"-1", false, 0, 0},
                                           {"1.5", false, 0, 0},
                                           {"+1", false, 0, 0},
                                           {"99999", false, 0, 0},
                                           {"", false, 0, 0}}) {
        // Starting both at 7 shows that a successful call also writes -1 to the one that was not
        // chosen. After a refusal neither value is checked.
        int identifier = 7, index = 7;
        EXPECT_EQ(ParseStreamChoice(c.text, &identifier, &index), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(identifier, c.identifier) << c.text;
        EXPECT_EQ(index, c.index) << c.text;
    }
}

// Only the last extension is replaced, and it is looked for in the file name alone: the dot in
// dir.v2 is left as it is, and a leading dot as in .hidden does not start an extension.
TEST(Options, DefaultOutputName) {
    EXPECT_EQ(DefaultOutputName("song.mp3", ".wav"), "song.wav");
    EXPECT_EQ(DefaultOutputName("dir.v2/song", ".wav"), "dir.v2/song.wav");
    EXPECT_EQ(DefaultOutputName("a/.hidden", ".wav"), "a/.hidden.wav");
    EXPECT_EQ(DefaultOutputName("my.song.mp2", ".raw"), "my.song.raw");
}

} // namespace
} // namespace zavdecode
