// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/metadata_description.h"

#include "tools/zavdecode/stream_description.h"

namespace zavdecode {

using zavhost::InfoFrame;

namespace {

// C0 and C1 control characters (a tag's line breaks, or a terminal's
// escape sequences) as spaces.
std::string Printable(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters without this cast.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            out += ' ';
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            out += ' ';
            // Steps over the second byte of the pair, which would otherwise be copied alone as a
            // broken sequence.
            ++i;
        } else {
            out += char(c);
        }
    }
    return out;
}

// Lists the values that are present, joined by commas, such as "track -6.50 dB, track peak
// 0.988525". Gains carry their sign even when positive, as they are changes in level; peaks are
// plain factors.
std::string ReplayGainText(const ReplayGain& g) {
    std::string t;
    auto add = [&t](const char* what, const std::optional<double>& v, const char* format) {
        if (v) t += (t.empty() ? "" : ", ") + std::string(what) + " " + FormatNumber(format, *v);
    };
    add("track", g.trackGain, "%+.2f dB");
    add("track peak", g.trackPeak, "%.6f");
    add("album", g.albumGain, "%+.2f dB");
    add("album peak", g.albumPeak, "%.6f");
    return t;
}

// A missing value is null and not 0, because 0 dB is a gain that a tag can really give.
std::string OptionalJson(const std::optional<double>& v) {
    return v ? FormatNumber("%.6g", *v) : "null";
}

} // namespace

// MetadataText and MetadataJson print the gains they are passed and do not look at
// metadata.replayGain, so a caller joins them here first.
std::vector<ReplayGain> AllReplayGain(const Metadata& metadata,
                                      const std::optional<InfoFrame>& infoFrame) {
    std::vector<ReplayGain> all;
    if (infoFrame && infoFrame->hasEncoderTag) {
        // No album peak is filled in from the information frame, so that one shows as null in the
        // JSON. An encoder tag without any of the three values adds no entry.
        ReplayGain lame;
        lame.from = "LAME tag";
        lame.trackGain = infoFrame->trackGain;
        lame.trackPeak = infoFrame->peak;
        lame.albumGain = infoFrame->albumGain;
        if (lame.Any()) all.push_back(lame);
    }
    all.insert(all.end(), metadata.replayGain.begin(), metadata.replayGain.end());
    return all;
}

std::string MetadataText(const Metadata& metadata, const std::vector<ReplayGain>& replayGain) {
    // Empty() looks at the tags alone. A file with only the encoder's gain still gets the block,
    // opened by "no tags".
    if (metadata.Empty() && replayGain.empty()) return {};
    std::string t = "Metadata:    ";
    if (metadata.Empty()) t += "no tags";
    for (size_t i = 0; i < metadata.tags.size(); ++i) {
        const TagContents& tag = metadata.tags[i];
        t += (i ? ", " : "") + tag.kind + " at byte " + std::to_string(tag.offset) + " (" +
             std::to_string(tag.bytes) + " bytes" + (tag.damaged ? ", damaged" : "") + ")";
    }
    t += '\n';
    // Pads the label to 16 columns so that the values line up. "album artist" takes 15 with its
    // indent and colon; a label of more than 13 characters would be cut by the resize.
    auto line = [&t](const std::string& label, const std::string& value, const std::string& from) {
        std::string l = "  " + label + ":";
        l.resize(16, ' ');
        t += l + Printable(value) + " (" + from + ")\n";
    };
    for (int f = 0; f < kTagFieldCount; ++f)
        if (const auto& v = metadata.fields[size_t(f)]) line(TagFieldName(TagField(f)), v->text, v->from);
    for (const Picture& p : metadata.pictures)
        line("picture",
             PictureTypeName(p.type) + ", " + (p.mime.empty() ? "type not given" : p.mime) + ", " +
                 std::to_string(p.bytes) + " bytes" +
                 (p.description.empty() ? "" : ", \"" + p.description + "\""),
             p.from);
    for (const ReplayGain& g : replayGain) line("replay gain", ReplayGainText(g), g.from);
    return t;
}

// Builds each member as an open array or object that the return statement closes. Text goes
// through JsonString as the tag has it, without the spaces that Printable puts in for control
// characters.
std::vector<std::pair<std::string, std::string>> MetadataJson(
    const Metadata& metadata, const std::vector<ReplayGain>& replayGain) {
    std::string tags = "[";
    for (size_t i = 0; i < metadata.tags.size(); ++i) {
        const TagContents& tag = metadata.tags[i];
        tags += std::string(i ? ", " : "") + "{\"kind\": " + JsonString(tag.kind) +
                ", \"offset\": " + std::to_string(tag.offset) +
                ", \"bytes\": " + std::to_string(tag.bytes) +
                ", \"damaged\": " + (tag.damaged ? "true" : "false") + "}";
    }
    std::string fields = "{";
    // Absent fields are left out, so the index cannot tell whether a comma is due; a string longer
    // than the opening brace means that a member came before.
    for (int f = 0; f < kTagFieldCount; ++f)
        if (const auto& v = metadata.fields[size_t(f)])
            fields += std::string(fields.size() > 1 ? ", " : "") + "\"" +
                      TagFieldKey(TagField(f)) + "\": {\"value\": " + JsonString(v->text) +
                      ", \"from\": " + JsonString(v->from) + "}";
    std::string pictures = "[";
    for (size_t i = 0; i < metadata.pictures.size(); ++i) {
        const Picture& p = metadata.pictures[i];
        // An unknown image type becomes null, while a missing description stays an empty string.
        pictures += std::string(i ? ", " : "") + "{\"type\": " + std::to_string(p.type) +
                    ", \"type_name\": " + JsonString(PictureTypeName(p.type)) +
                    ", \"mime\": " + (p.mime.empty() ? "null" : JsonString(p.mime)) +
                    ", \"description\": " + JsonString(p.description) +
                    ", \"bytes\": " + std::to_string(p.bytes) + ", \"from\": " + JsonString(p.from) +
                    "}";
    }
    std::string gains = "[";
    for (size_t i = 0; i < replayGain.size(); ++i) {
        const ReplayGain& g = replayGain[i];
        gains += std::string(i ? ", " : "") + "{\"from\": " + JsonString(g.from) +
                 ", \"track_gain\": " + OptionalJson(g.trackGain) +
                 ", \"track_peak\": " + OptionalJson(g.trackPeak) +
                 ", \"album_gain\": " + OptionalJson(g.albumGain) +
                 ", \"album_peak\": " + OptionalJson(g.albumPeak) + "}";
    }
    // All four members are present even for a file without tags, as "[]" or "{}", so a reader of
    // the JSON need not test for them.
    return {{"tags", tags + "]"},
            {"metadata", fields + "}"},
            {"pictures", pictures + "]"},
            {"replay_gain", gains + "]"}};
}

} // namespace zavdecode
