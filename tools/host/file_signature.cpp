// SPDX-License-Identifier: BSD-2-Clause
#include "tools/host/file_signature.h"

#include <cstring>

namespace zavhost {
namespace {

// Names a foreign file format from its first bytes. KnownFormatName walks a table of fixed byte
// patterns, each optionally tied to a second pattern for the enclosing container, and the first
// full match wins. Only when the table fails does it try ADTS and Windows programs, which need a
// length or an offset read from the data. Every test checks its bounds against n first, so short
// or empty input just fails to match.
struct Bytes {
    size_t offset;
    const char* bytes;
    size_t length;
};

// Both patterns must match: "WAVE" at offset 8 counts only when "RIFF" stands at offset 0.
struct Signature {
    Bytes mark;
    Bytes within; // the container the mark names a kind of (length 0: none)
    const char* name;
};

// sizeof minus 1 drops the terminator but keeps zero bytes written in the literal, so "II*\0"
// compares 4 bytes where strlen would give 3. It needs a literal, not a pointer.
#define AT(offset, bytes) {offset, bytes, sizeof(bytes) - 1}
// Length 0 at offset 0 makes Holds true for any input, so the second condition drops out.
#define PLAIN {0, "", 0}
#define RIFF AT(0, "RIFF")
#define IFF AT(0, "FORM")
#define OGG AT(0, "OggS")
#define ISO AT(4, "ftyp")

// Checked in order; the first that matches names the file.
const Signature kSignatures[] = {
    {AT(0, "\x89PNG\r\n\x1a\n"), PLAIN, "a PNG image"},
    {AT(0, "\xff\xd8\xff"), PLAIN, "a JPEG image"},
    {AT(0, "GIF87a"), PLAIN, "a GIF image"},
    {AT(0, "GIF89a"), PLAIN, "a GIF image"},
    {AT(0, "II*\0"), PLAIN, "a TIFF image"},
    {AT(0, "MM\0*"), PLAIN, "a TIFF image"},
    {AT(8, "WEBP"), RIFF, "a WebP image"},
    {AT(8, "WAVE"), RIFF, "a WAV file"},
    {AT(8, "AVI "), RIFF, "an AVI file"},
    {AT(0, "RF64"), PLAIN, "an RF64 (WAV) file"},
    {AT(8, "AIFF"), IFF, "an AIFF file"},
    {AT(8, "AIFC"), IFF, "an AIFF file"},
    {AT(0, "fLaC"), PLAIN, "a FLAC file"},
    {AT(28, "OpusHead"), OGG, "an Ogg Opus file"},
    {AT(28, "\x01vorbis"), OGG, "an Ogg Vorbis file"},
    {AT(28, "\x7f" "FLAC"), OGG, "an Ogg FLAC file"},
    {AT(0, "OggS"), PLAIN, "an Ogg file"},
    {AT(8, "M4A "), ISO, "an MPEG-4 audio file (M4A)"},
    {AT(8, "qt  "), ISO, "a QuickTime file"},
    {AT(4, "ftyp"), PLAIN, "an MPEG-4 file"},
    {AT(0, "\x1a\x45\xdf\xa3"), PLAIN, "a Matroska or WebM file"},
    {AT(0, "\x30\x26\xb2\x75\x8e\x66\xcf\x11"), PLAIN, "an ASF file (WMA, WMV)"},
    {AT(0, "MAC "), PLAIN, "a Monkey's Audio file"},
    {AT(0, "wvpk"), PLAIN, "a WavPack file"},
    {AT(0, "MPCK"), PLAIN, "a Musepack file"},
    {AT(0, "TTA1"), PLAIN, "a TTA file"},
    {AT(0, "caff"), PLAIN, "a Core Audio file"},
    {AT(0, "#!AMR"), PLAIN, "an AMR file"},
    {AT(0, ".snd"), PLAIN, "a Sun audio file"},
    {AT(0, "MThd"), PLAIN, "a MIDI file"},
    {AT(0, "FLV\x01"), PLAIN, "a Flash video file"},
    {AT(0, "\x7f\xfe\x80\x01"), PLAIN, "DTS audio"},
    {AT(0, "\x0b\x77"), PLAIN, "AC-3 audio"},
    {AT(0, "#EXTM3U"), PLAIN, "an M3U playlist"},
    {AT(0, "[playlist]"), PLAIN, "a PLS playlist"},
    {AT(0, "%PDF"), PLAIN, "a PDF document"},
    {AT(0, "PK\x03\x04"), PLAIN, "a ZIP archive"},
    {AT(0, "\x1f\x8b"), PLAIN, "a gzip file"},
    {AT(0, "BZh"), PLAIN, "a bzip2 file"},
    {AT(0, "\xfd" "7zXZ\0"), PLAIN, "an xz file"},
    {AT(0, "7z\xbc\xaf\x27\x1c"), PLAIN, "a 7-Zip archive"},
    {AT(0, "Rar!\x1a\x07"), PLAIN, "a RAR archive"},
    {AT(0, "\x7f" "ELF"), PLAIN, "an ELF program"},
};

#undef AT
#undef PLAIN
#undef RIFF
#undef IFF
#undef OGG
#undef ISO

bool Holds(const uint8_t* p, size_t n, const Bytes& b) {
    return b.offset + b.length <= n && std::memcmp(p + b.offset, b.bytes, b.length) == 0;
}

// AAC in ADTS frames: a 12-bit sync with the layer bits 00 (which MPEG
// audio headers never have), and a second header where the first frame's
// length says.
bool IsAdtsAt(const uint8_t* p, size_t n, size_t at) {
    // The mask 0xF6 ignores the version bit (0x08) and the protection bit (0x01): 0xF1 and 0xF9
    // both pass, while 0xFB, an MPEG Layer III header, gives 0xF2 and fails.
    return at + 7 <= n && p[at] == 0xFF && (p[at + 1] & 0xF6) == 0xF0;
}

bool IsAdts(const uint8_t* p, size_t n) {
    if (!IsAdtsAt(p, n, 0)) return false;
    // The 13-bit frame length straddles three bytes. With p[3] = 0x80, p[4] = 0x2E and p[5] = 0x7F
    // it is 0 + 368 + 3 = 371.
    const size_t length = size_t(p[3] & 3) << 11 | size_t(p[4]) << 3 | p[5] >> 5;
    // A length below 7 could not even cover the header. When the second header would run past n,
    // the first one alone decides.
    return length >= 7 && (length + 7 > n || IsAdtsAt(p, n, length));
}

// A Windows program: "MZ" and, where its header says, "PE\0\0".
bool IsWindowsProgram(const uint8_t* p, size_t n) {
    // The 64-byte minimum covers the offset field read at bytes 60 to 62.
    if (n < 64 || p[0] != 'M' || p[1] != 'Z') return false;
    const size_t pe = size_t(p[60]) | size_t(p[61]) << 8 | size_t(p[62]) << 16;
    return pe + 4 <= n && std::memcmp(p + pe, "PE\0\0", 4) == 0;
}

} // namespace

std::string KnownFormatName(const uint8_t* p, size_t n) {
    // Order matters: an Ogg file with "OpusHead" at 28 must meet that entry before the plain
    // "OggS" one. With fewer than 36 bytes it can only be called "an Ogg file".
    for (const Signature& s : kSignatures)
        if (Holds(p, n, s.mark) && Holds(p, n, s.within)) return s.name;
    if (IsAdts(p, n)) return "AAC audio (ADTS)";
    if (IsWindowsProgram(p, n)) return "a Windows program";
    return {};
}

} // namespace zavhost
