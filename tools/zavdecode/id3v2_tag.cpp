// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/id3v2_tag.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tools/zavdecode/genres.h"
#include "tools/zavdecode/replay_gain.h"
#include "tools/zavdecode/tag_text.h"

namespace zavdecode {
namespace {

// Turns the bytes of one ID3v2 tag into a TagContents. ReadId3v2Tag checks the header, undoes
// whole-tag unsynchronisation, steps over an extended header and walks the frames, handing the
// readable ones to a FrameReader. That reader writes into the tag as it goes but holds back date
// parts and user text, which Finish settles after the last frame. A bad frame id or size marks the
// tag damaged and ends the walk, with the fields found before it kept.
constexpr size_t kHeader = 10;

// Masks the top bit of each byte instead of refusing it, so the result stays below 2^28. The frame
// loop tests those top bits itself where they matter.
uint32_t SyncSafe(const uint8_t* p) {
    return uint32_t(p[0] & 0x7F) << 21 | uint32_t(p[1] & 0x7F) << 14 | uint32_t(p[2] & 0x7F) << 7 |
           (p[3] & 0x7F);
}

uint32_t BigEndian(const uint8_t* p, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

bool IsFrameIdChar(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsFrameId(const uint8_t* p, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (!IsFrameIdChar(p[i])) return false;
    return true;
}

// The frames that give a field, by their 2.3/2.4 and 2.2 names.
struct FieldFrame {
    const char* id;
    const char* shortId;
    TagField field;
};
// Both TDRC and TYER lead to the date, so whichever comes first in the tag fills it.
const FieldFrame kFieldFrames[] = {
    {"TIT2", "TT2", kTitle}, {"TPE1", "TP1", kArtist},     {"TALB", "TAL", kAlbum},
    {"TPE2", "TP2", kAlbumArtist}, {"TRCK", "TRK", kTrack}, {"TPOS", "TPA", kDisc},
    {"TDRC", "", kDate},     {"TYER", "TYE", kDate},        {"TCON", "TCO", kGenre},
};

// The strings of a text frame's body (after its encoding byte), zero
// bytes between them; empty ones at the end left out.
std::vector<std::string> TextStrings(const uint8_t* p, size_t n) {
    std::vector<std::string> strings;
    if (n < 1) return strings;
    const int encoding = p[0];
    // One variable serves all calls, so a byte order noted while decoding one string can hold for
    // the next.
    bool bigEndian = false;
    // Progress depends on DecodeTagString reporting at least one byte used for each string.
    for (size_t at = 1; at < n;) {
        size_t used;
        strings.push_back(DecodeTagString(encoding, p + at, n - at, &used, &bigEndian));
        at += used;
    }
    while (!strings.empty() && strings.back().empty()) strings.pop_back();
    return strings;
}

std::string Joined(const std::vector<std::string>& strings) {
    std::string text;
    // The separator depends on the text so far, so "Rock" and "Pop" give "Rock; Pop", and empty
    // strings in front add nothing.
    for (const std::string& s : strings) text += (text.empty() ? "" : "; ") + s;
    return text;
}

std::string MimeOfImageFormat(const std::string& format) {
    std::string lower;
    for (char c : format) lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "jpg") return "image/jpeg";
    if (lower.empty() || lower == "-->") return {};
    return "image/" + lower;
}

// Files the frames of a single tag. It keeps a reference to the TagContents, which must outlive it
// and must already have its kind set, since pictures copy that as their origin.
class FrameReader {
  public:
    FrameReader(TagContents* tag, int version, bool keepPictureData)
        : tag_(*tag), version_(version), keep_(keepPictureData) {}

    void Frame(const char* id, const uint8_t* p, size_t n) {
        const bool v22 = version_ == 2;
        for (const FieldFrame& f : kFieldFrames) {
            if (std::strcmp(id, v22 ? f.shortId : f.id) != 0) continue;
            std::string& field = tag_.fields[f.field];
            std::vector<std::string> strings = TextStrings(p, n);
            // Each genre is converted by itself before joining, so a frame with several genres has
            // them all translated.
            if (f.field == kGenre)
                for (std::string& genre : strings) genre = Id3v2Genre(genre);
            const std::string text = Joined(strings);
            // The first frame with text wins; a repeated frame does not replace it.
            if (field.empty()) field = text;
            // Remembered even when the field was already filled, so Finish can tell whether the
            // date shown is this frame's text.
            if (f.field == kDate) year_ = text;
            return;
        }
        if (std::strcmp(id, v22 ? "TDA" : "TDAT") == 0) {
            dayMonth_ = Joined(TextStrings(p, n)); // DDMM, beside TYER
        } else if (std::strcmp(id, v22 ? "COM" : "COMM") == 0) {
            Comment(p, n);
        } else if (std::strcmp(id, v22 ? "TXX" : "TXXX") == 0) {
            std::vector<std::string> s = TextStrings(p, n);
            // A user text frame needs a description and a value. Those taken as ReplayGain go no
            // further; the rest may stand in for a field.
            if (s.size() >= 2 && !NoteReplayGain(s[0], s[1], &tag_.replayGain))
                UserText(s[0], s[1]);
        } else if (std::strcmp(id, v22 ? "PIC" : "APIC") == 0) {
            PictureFrame(p, n);
        }
    }

    // TYER and TDAT together make a date; user text frames stand in for
    // the frames that are not there.
    void Finish() {
        for (int f = 0; f < kTagFieldCount; ++f)
            if (tag_.fields[size_t(f)].empty()) tag_.fields[size_t(f)] = userText_[size_t(f)];
        std::string& date = tag_.fields[kDate];
        // A year of "2004" with "3112" becomes "2004-12-31". The comparison with year_ keeps the
        // day and month from being added to a date that another frame supplied.
        if (date == year_ && year_.size() == 4 && dayMonth_.size() == 4)
            date = year_ + "-" + dayMonth_.substr(2, 2) + "-" + dayMonth_.substr(0, 2);
    }

  private:
    // Some writers put fields in user text frames ("comment", "album
    // artist"), which readers take as those fields.
    void UserText(const std::string& description, const std::string& text) {
        std::string key;
        // Case, spaces and underscores are ignored, so "Album Artist" and "ALBUM_ARTIST" both
        // match "albumartist".
        for (char c : description)
            if (c != ' ' && c != '_') key += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        // kTagFieldCount means no field here; it must be ruled out before it is used as an index
        // into userText_.
        const TagField field = key == "comment"       ? kComment
                               : key == "albumartist" ? kAlbumArtist
                                                      : kTagFieldCount;
        if (field != kTagFieldCount && userText_[field].empty()) userText_[field] = text;
    }

    // Encoding, language, a short description, the text. The one without
    // a description is the comment; described ones (often an encoder's
    // notes) stand in only when there is no other.
    void Comment(const uint8_t* p, size_t n) {
        // One encoding byte and three language bytes come before the description.
        if (n < 4) return;
        bool bigEndian = false;
        size_t used;
        const std::string description = DecodeTagString(p[0], p + 4, n - 4, &used, &bigEndian);
        const std::string text =
            TrimmedRight(DecodeTagString(p[0], p + 4 + used, n - 4 - used, &used, &bigEndian));
        if (text.empty()) return;
        const bool plain = description.empty();
        // The first plain comment replaces a described one that was stored earlier, and from then
        // on neither kind can replace it. Descriptions beginning with "iTun" are not used at all.
        if (plain && !plainComment_) {
            tag_.fields[kComment] = text;
            plainComment_ = true;
        } else if (!plainComment_ && tag_.fields[kComment].empty() &&
                   description.compare(0, 4, "iTun") != 0) {
            tag_.fields[kComment] = text;
        }
    }

    // 2.3/2.4: encoding, MIME type, picture type, description, data; 2.2:
    // encoding, a 3-letter image format, picture type, description, data.
    void PictureFrame(const uint8_t* p, size_t n) {
        if (n < 2) return;
        const int encoding = p[0];
        Picture picture;
        size_t at = 1, used;
        bool bigEndian = false;
        if (version_ == 2) {
            // The fixed part of a 2.2 picture is five bytes: encoding, three letters of format and
            // the type.
            if (n < 5) return;
            picture.mime = MimeOfImageFormat(TrimmedRight(Latin1ToUtf8(p + 1, 3)));
            at = 4;
        } else {
            // The MIME type is read as Latin-1 whatever the frame's encoding says; that encoding
            // applies to the description only.
            picture.mime = DecodeTagString(kLatin1, p + 1, n - 1, &used, &bigEndian);
            at += used;
        }
        // The type byte must still be there; a frame that ends before it gives no picture.
        if (at >= n) return;
        picture.type = p[at++];
        picture.description = DecodeTagString(encoding, p + at, n - at, &used, &bigEndian);
        at += used;
        // The size is recorded even when the data itself is not kept.
        picture.bytes = n - at;
        picture.from = tag_.kind;
        if (keep_) picture.data.assign(p + at, p + n);
        tag_.pictures.push_back(std::move(picture));
    }

    TagContents& tag_;
    int version_;
    bool keep_;
    bool plainComment_ = false;
    std::string year_, dayMonth_;
    std::array<std::string, kTagFieldCount> userText_;
};

} // namespace

std::vector<uint8_t> Resynchronised(const uint8_t* p, size_t n) {
    std::vector<uint8_t> out;
    out.reserve(n);
    // Only the zero right after 0xFF is dropped: FF 00 00 becomes FF 00. An 0xFF at the very end
    // is kept as it is.
    for (size_t i = 0; i < n; ++i) {
        out.push_back(p[i]);
        if (p[i] == 0xFF && i + 1 < n && p[i + 1] == 0x00) ++i;
    }
    return out;
}

TagContents ReadId3v2Tag(const uint8_t* p, size_t n, bool keepPictureData) {
    TagContents tag;
    if (n < kHeader || std::memcmp(p, "ID3", 3) != 0) {
        tag.damaged = true;
        return tag;
    }
    const int version = p[3];
    const uint8_t flags = p[5];
    tag.kind = "ID3v2." + std::to_string(version);
    const size_t declared = SyncSafe(p + 6);
    // The check above ensures n is at least kHeader, so the subtraction cannot wrap.
    if (declared > n - kHeader) tag.damaged = true; // the file ends inside the tag
    const size_t bodyLength = std::min(declared, n - kHeader);
    // 2.2 with its (never defined) compression, or a version after 2.4:
    // nothing in it can be read.
    if (version < 2 || version > 4 || (version == 2 && (flags & 0x40))) {
        tag.damaged = true;
        return tag;
    }
    // Up to 2.3 the whole tag is unsynchronised; in 2.4 each frame (the
    // header's flag says that all are).
    std::vector<uint8_t> body = (flags & 0x80) && version < 4
                                    ? Resynchronised(p + kHeader, bodyLength)
                                    : std::vector<uint8_t>(p + kHeader, p + kHeader + bodyLength);
    size_t at = 0;
    if ((flags & 0x40) && version >= 3) {
        // The extended header: its size leaves itself out in 2.3 (6 or 10
        // bytes follow), takes itself in in 2.4.
        if (body.size() < 4) {
            tag.damaged = true;
            return tag;
        }
        // In 2.3 a stored 6 means 10 bytes to step over, its own four included; in 2.4 the stored
        // number is already the whole.
        const size_t size = version == 3 ? 4 + size_t(BigEndian(body.data(), 4)) : SyncSafe(body.data());
        if (size > body.size() || size < 4) {
            tag.damaged = true;
            return tag;
        }
        at = size;
    }
    const size_t idLength = version == 2 ? 3 : 4;
    const size_t headerLength = version == 2 ? 6 : 10;
    FrameReader reader(&tag, version, keepPictureData);
    // Fewer bytes than a frame header at the end are ignored and do not count as damage.
    while (at + headerLength <= body.size()) {
        const uint8_t* h = body.data() + at;
        if (h[0] == 0) break; // padding
        if (!IsFrameId(h, idLength)) {
            tag.damaged = true;
            break;
        }
        size_t size = version == 2 ? BigEndian(h + 3, 3) : BigEndian(h + 4, 4);
        if (version == 4) {
            // Sync-safe; some writers put a plain number there. The plain
            // reading holds when only it ends on a frame or the padding.
            const size_t safe = SyncSafe(h + 4);
            // Tells whether a frame of this length would be followed by the end of the body,
            // padding or another frame id. The bounds test comes first, so nothing past the body
            // is read.
            auto endsWell = [&](size_t length) {
                const size_t next = at + headerLength + length;
                return next == body.size() ||
                       (next + headerLength <= body.size() &&
                        (body[next] == 0 || IsFrameId(&body[next], idLength)));
            };
            // A top bit set cannot be sync-safe, so the plain number is taken. Otherwise 00 00 01
            // 00 may mean 128 or 256: 256 is chosen only if it ends well and 128 does not. Below
            // 128 the two readings agree.
            size = (h[4] | h[5] | h[6] | h[7]) & 0x80 || (!endsWell(safe) && endsWell(size))
                       ? size
                       : safe;
        }
        // The loop condition guarantees room for the header, so this difference cannot go below
        // zero.
        if (size > body.size() - at - headerLength) {
            tag.damaged = true;
            break;
        }
        const uint8_t* data = h + headerLength;
        size_t length = size;
        // Declared outside the block below because data may point into it until the frame has been
        // handed over.
        std::vector<uint8_t> resynchronised;
        bool readable = true;
        if (version >= 3) {
            const uint8_t format = h[9];
            size_t skip = 0;
            if (version == 3) {
                if (format & 0x80) readable = false; // compressed
                if (format & 0x40) readable = false; // encrypted
                if (format & 0x20) skip += 1;        // group
            } else {
                if (format & 0x08) readable = false; // compressed
                if (format & 0x04) readable = false; // encrypted
                if (format & 0x40) skip += 1;        // group
                if (format & 0x01) skip += 4;        // data length
            }
            // The extra bytes do not fit in this frame, so it alone is dropped; its size is still
            // good for finding the next one.
            if (skip > length) {
                readable = false;
                tag.damaged = true;
            } else {
                data += skip;
                length -= skip;
            }
            // Done after the group and length bytes are stepped over, so that only the frame's
            // contents are converted.
            if (readable && version == 4 && ((format & 0x02) || (flags & 0x80))) {
                resynchronised = Resynchronised(data, length);
                data = resynchronised.data();
                length = resynchronised.size();
            }
        }
        if (readable) {
            // Five zeroed bytes leave a terminator after a three- or four-letter id, which Frame
            // needs for strcmp.
            char id[5] = {};
            std::memcpy(id, h, idLength);
            reader.Frame(id, data, length);
        }
        // Moves by the stored size, not by length, which may have shrunk; skipped frames are
        // passed in the same way.
        at += headerLength + size;
    }
    reader.Finish();
    // Uses the declared size even if fewer bytes were present. A 2.4 tag that declares 1000 bytes
    // and has a footer takes 1020.
    tag.bytes = kHeader + declared + ((version == 4 && (flags & 0x10)) ? kHeader : 0);
    return tag;
}

} // namespace zavdecode
