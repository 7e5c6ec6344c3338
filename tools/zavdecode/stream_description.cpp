// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/stream_description.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

#include "tools/host/mpeg_header.h"
#include "tools/host/container.h"
#include "tools/zavdecode/metadata_description.h"
#include "tools/zavdecode/tag_text.h"

namespace zavdecode {

using zavhost::InfoFrame;
using zavhost::LayerName;
using zavhost::ModeName;
using zavhost::PartDescription;
using zavhost::StreamIdText;
using zavhost::VersionName;

namespace {

// Any word not listed here reads as a header scan, so a new source word needs its own branch. The
// JSON description gives the raw word instead.
std::string SourceText(const std::string& source) {
    if (source == "xing") return "from the Xing header";
    if (source == "info") return "from the Info header";
    if (source == "vbri") return "from the VBRI header";
    return "counted by a header scan";
}

// Builds a complete object, used for the whole stream and for each part. Keys without data are
// left out rather than set to null, and the three encoder keys come together or not at all.
std::string InfoFrameJson(const InfoFrame& info) {
    std::string e = std::string("{\"kind\": ") + JsonString(info.KindName());
    if (info.frames) e += ", \"frames\": " + std::to_string(*info.frames);
    if (info.hasEncoderTag)
        e += ", \"encoder\": " + JsonString(info.encoder) +
             ", \"delay\": " + std::to_string(info.encoderDelay) +
             ", \"padding\": " + std::to_string(info.encoderPadding);
    return e + "}";
}

} // namespace

// The format must take exactly one double. Text beyond 63 characters is cut off by the buffer.
std::string FormatNumber(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string ClockText(double seconds) {
    // Written as a negation so that NaN, which fails every comparison, becomes 0 along with
    // negative values.
    if (!(seconds >= 0)) seconds = 0;
    // Infinity goes this way too. Just below the limit the product is about 1e18, which still fits
    // a long long (about 9.2e18).
    if (seconds >= 1e15) return FormatNumber("%.6g s", seconds); // beyond the milliseconds' range
    // Rounded to whole milliseconds before being split, so that a carry reaches the seconds and
    // minutes: 59.9996 becomes 60000 ms and prints as 1:00.000, not 0:60.000.
    long long ms = (long long)(seconds * 1000.0 + 0.5);
    char text[48];
    if (ms >= 3600000)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60,
                      ms / 1000 % 60, ms % 1000);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld.%03lld", ms / 60000, ms / 1000 % 60,
                      ms % 1000);
    return text;
}

namespace {

// The length of the valid UTF-8 sequence at p (n bytes there), or 0.
size_t Utf8SequenceLength(const unsigned char* p, size_t n) {
    // The code point is not needed here; the length counts only when the call succeeds.
    uint32_t code;
    size_t length;
    return Utf8CodePoint(p, n, &code, &length) ? length : 0;
}

} // namespace

// Steps from sequence to sequence. A length of 0 has to end the loop, since the position would no
// longer advance. Empty text counts as valid.
bool IsUtf8(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t at = 0, length; at < text.size(); at += length)
        if (!(length = Utf8SequenceLength(p + at, text.size() - at))) return false;
    return true;
}

// Returns the text with its quotes, ready to be a JSON value. Valid sequences beyond ASCII are
// copied as UTF-8, not escaped, so the output stays UTF-8 whatever bytes come in.
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t at = 0; at < text.size();) {
        const unsigned char c = p[at];
        const size_t length = Utf8SequenceLength(p + at, text.size() - at);
        if (length == 0) {
            // Only one byte is skipped, so reading resumes at the next one: the bytes 41 ff 42
            // give A, U+FFFD, B. The original byte is lost here, which is why JsonFileName adds
            // the hex form.
            out += "\xEF\xBF\xBD"; // U+FFFD for a byte that is not UTF-8
            ++at;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out.append(text, at, length);
        }
        at += length;
    }
    return out + "\"";
}

// The result may be more than one value: for a name that is not valid UTF-8, a second member,
// file_hex, follows the string. It can therefore be used only as a member's value inside an
// object, as DescribeJson does, and not in an array.
std::string JsonFileName(const std::string& name) {
    std::string text = name;
#ifdef _WIN32
    // Names come in the ANSI code page; JSON is UTF-8.
    int wide = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.c_str(), -1, nullptr, 0);
    // With MB_ERR_INVALID_CHARS a name that is not valid in the code page gives 0 here, and the
    // raw bytes are kept and handled below. The length -1 makes the count include the terminating
    // zero.
    if (wide > 0) {
        std::wstring w(size_t(wide), L'\0');
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.c_str(), -1, &w[0], wide);
        // The call without a buffer only asks for the size, again with the terminating zero.
        int bytes = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
        if (bytes > 0) {
            text.assign(size_t(bytes), '\0');
            WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, &text[0], bytes, nullptr, nullptr);
            text.pop_back(); // the terminating zero
        }
    }
#endif
    std::string json = JsonString(text);
    // Tests the converted text, so a Windows name that converted well gets no hex form.
    if (IsUtf8(text)) return json;
    std::string hex;
    char pair[4];
    // Unsigned, so that a byte such as ff prints as two digits; a negative char would widen to
    // ffffffff and overrun the pair.
    for (unsigned char c : text) {
        std::snprintf(pair, sizeof pair, "%02x", c);
        hex += pair;
    }
    return json + ", \"file_hex\": \"" + hex + "\"";
}

// Builds the report for people: labels are padded to 13 characters so that the values line up, and
// lines with nothing to say are left out, whereas DescribeJson keeps its keys. Strings go in as
// they are, without escaping.
std::string DescribeText(const StreamDescription& d) {
    std::string t;
    auto line = [&t](const char* label, const std::string& value) {
        t += label;
        t += value;
        t += '\n';
    };
    line("File:        ", d.file);
    line("Container:   ", d.container);
    line("Stream:      ", StreamIdText(d.stream) +
                              (d.multiplex ? " (--stream " + std::to_string(d.streamIndex) + ")"
                                           : "") +
                              (d.language.empty() ? "" : ", language " + d.language));
    line("Format:      ",
         VersionName(d.version) + " " + LayerName(d.layer) + ", " + ModeName(d.mode));
    line("Sample rate: ", std::to_string(d.sampleRate) + " Hz");
    line("Channels:    ", std::to_string(d.channels));
    // Differing extremes are what makes a rate variable here; DescribeJson uses the same test, and
    // the two should stay in step.
    if (d.minBitRate != d.maxBitRate)
        line("Bit rate:    ", "variable, " + std::to_string(d.minBitRate / 1000) + "-" +
                                  std::to_string(d.maxBitRate / 1000) + " kbit/s, average " +
                                  FormatNumber("%.1f", d.averageBitRate / 1000) + " kbit/s");
    else
        line("Bit rate:    ", std::to_string(d.maxBitRate / 1000) + " kbit/s, constant");
    line("Frames:      ", std::to_string(d.frames));
    line("Duration:    ", ClockText(d.duration) + " (" + std::to_string(d.samples) + " samples, " +
                              SourceText(d.durationSource) + ")");
    if (d.infoFrame) {
        std::string value = d.infoFrame->KindName();
        value += " header";
        // The gapless note hangs on the encoder tag, since it belongs to the delay and padding
        // printed just before it.
        if (d.infoFrame->hasEncoderTag)
            value += ", encoder " + d.infoFrame->encoder + ", delay " +
                     std::to_string(d.infoFrame->encoderDelay) + ", padding " +
                     std::to_string(d.infoFrame->encoderPadding) + (d.gapless ? " (gapless)" : "");
        line("Info frame:  ", value);
    }
    if (d.leadingTagBytes || d.trailingTagBytes)
        line("Tags:        ", std::to_string(d.leadingTagBytes) + " bytes at the start, " +
                                  std::to_string(d.trailingTagBytes) + " at the end");
    // A single part is not listed here, while the JSON array holds the parts whatever their
    // number.
    if (d.parts.size() > 1) {
        line("Parts:       ", std::to_string(d.parts.size()) + " (joined streams)");
        for (size_t i = 0; i < d.parts.size(); ++i) {
            const PartDescription& p = d.parts[i];
            std::string value = "byte " + std::to_string(p.firstFrameOffset) + ", " +
                                std::to_string(p.frames) + " frames, " + std::to_string(p.samples) +
                                " samples, " + std::to_string(p.sampleRate) + " Hz, " +
                                std::to_string(p.channels) +
                                (p.channels == 1 ? " channel" : " channels");
            if (p.infoFrame) {
                value += ", " + std::string(p.infoFrame->KindName()) + " header";
                if (p.infoFrame->hasEncoderTag)
                    value += " " + p.infoFrame->encoder + " delay " +
                             std::to_string(p.infoFrame->encoderDelay) + " padding " +
                             std::to_string(p.infoFrame->encoderPadding);
                if (!p.countAgrees) value += " (its frame count disagrees)";
            }
            std::string label = "  part " + std::to_string(i + 1) + ":";
            // Pads to the 13 columns of the other labels but keeps at least one space: "  part 1:"
            // grows from 9 to 13 characters, while part 10000, already 13 long, gets 14.
            label.resize(std::max<size_t>(label.size() + 1, 13), ' ');
            line(label.c_str(), value);
        }
    }
    if (d.truncated) line("Truncated:   ", "yes, the last frame is incomplete");
    // Added without the line helper, so no label or line end is supplied here.
    t += MetadataText(d.metadata, d.replayGain);
    return t;
}

// Writes one object by hand, one member per line. Values reach the field helper as finished JSON,
// so a string must pass through JsonString first or it would appear without quotes and escapes.
std::string DescribeJson(const StreamDescription& d) {
    std::string j = "{\n";
    // Names are written unescaped. Each member ends in a comma except the one marked last, which
    // must be the final call.
    auto field = [&j](const char* name, const std::string& value, bool last = false) {
        j += "  \"";
        j += name;
        j += "\": " + value + (last ? "\n" : ",\n");
    };
    field("file", JsonFileName(d.file));
    field("container", JsonString(d.container));
    field("stream", std::to_string(d.stream));
    field("stream_hex", JsonString(StreamIdText(d.stream)));
    field("stream_index", std::to_string(d.streamIndex));
    field("language", d.language.empty() ? "null" : JsonString(d.language));
    field("version", JsonString(VersionName(d.version)));
    field("layer", std::to_string(d.layer));
    field("mode", JsonString(ModeName(d.mode)));
    field("sample_rate", std::to_string(d.sampleRate));
    field("channels", std::to_string(d.channels));
    // Rates are in bits per second here, not in kbit/s as in the text report.
    field("bit_rate",
          std::string("{\"variable\": ") + (d.minBitRate != d.maxBitRate ? "true" : "false") +
              ", \"first\": " + std::to_string(d.firstBitRate) + ", \"min\": " +
              std::to_string(d.minBitRate) + ", \"max\": " + std::to_string(d.maxBitRate) +
              ", \"average\": " + FormatNumber("%.0f", d.averageBitRate) + "}");
    field("frames", std::to_string(d.frames));
    field("samples", std::to_string(d.samples));
    field("duration", FormatNumber("%.6f", d.duration));
    field("duration_source", JsonString(d.durationSource));
    // The key is written even when there is no info frame, so a reader can rely on finding it.
    field("info_frame", d.infoFrame ? InfoFrameJson(*d.infoFrame) : "null");
    field("gapless", d.gapless ? "true" : "false");
    field("first_frame_offset", std::to_string(d.firstFrameOffset));
    field("tag_bytes", "{\"start\": " + std::to_string(d.leadingTagBytes) +
                           ", \"end\": " + std::to_string(d.trailingTagBytes) + "}");
    std::string parts = "[";
    for (size_t i = 0; i < d.parts.size(); ++i) {
        const PartDescription& p = d.parts[i];
        // The separator goes before each part but the first, so no parts at all gives an empty
        // array.
        parts += std::string(i ? ", " : "") +
                 "{\"first_frame_offset\": " + std::to_string(p.firstFrameOffset) +
                 ", \"frames\": " + std::to_string(p.frames) +
                 ", \"samples\": " + std::to_string(p.samples) +
                 ", \"sample_rate\": " + std::to_string(p.sampleRate) +
                 ", \"channels\": " + std::to_string(p.channels) +
                 ", \"info_frame\": " + (p.infoFrame ? InfoFrameJson(*p.infoFrame) : "null") +
                 ", \"gapless\": " + (p.gapless ? "true" : "false") +
                 ", \"count_agrees\": " + (p.countAgrees ? "true" : "false") + "}";
    }
    field("parts", parts + "]");
    // Metadata members come as pairs of name and finished JSON value, and go in at the top level
    // beside the others.
    for (const auto& [name, value] : MetadataJson(d.metadata, d.replayGain))
        field(name.c_str(), value);
    // Closes the list without a comma, so a new field has to be added above this one.
    field("truncated", d.truncated ? "true" : "false", true);
    return j + "}\n";
}

} // namespace zavdecode
