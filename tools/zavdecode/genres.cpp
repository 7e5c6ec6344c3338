// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/genres.h"

#include <cstdlib>

namespace zavdecode {
namespace {

// Turns genre numbers and ID3v2 genre texts into names. A number is an index into this table, so
// the order of its entries is fixed and a new one may only go at the end. Id3v2Genre peels
// bracketed references off the front of a text, ReferenceName resolves each, numbers through
// GenreName, and the names are joined with "; ".
const char* const kGenres[] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz",
    "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno",
    "Industrial", "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno",
    "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental",
    "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "Alternative Rock", "Bass", "Soul",
    "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic",
    "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream",
    "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle",
    "Native US", "Cabaret", "New Wave", "Psychedelic", "Rave", "Showtunes", "Trailer", "Lo-Fi",
    "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock",
    // Winamp's additions.
    "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival",
    "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock",
    "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour",
    "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus",
    "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad",
    "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo", "A Cappella",
    "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror", "Indie",
    "BritPop", "Negerpunk", "Polsk Punk", "Beat", "Christian Gangsta", "Heavy Metal",
    "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa",
    "Thrash Metal", "Anime", "JPop", "SynthPop",
    // Those of Winamp 5.6.
    "Abstract", "Art Rock", "Baroque", "Bhangra", "Big Beat", "Breakbeat", "Chillout",
    "Downtempo", "Dub", "EBM", "Eclectic", "Electro", "Electroclash", "Emo", "Experimental",
    "Garage", "Global", "IDM", "Illbient", "Industro-Goth", "Jam Band", "Krautrock", "Leftfield",
    "Lounge", "Math Rock", "New Romantic", "Nu-Breakz", "Post-Punk", "Post-Rock", "Psytrance",
    "Shoegaze", "Space Rock", "Trop Rock", "World Music", "Neoclassical", "Audiobook",
    "Audio Theatre", "Neue Deutsche Welle", "Podcast", "Indie Rock", "G-Funk", "Dubstep",
    "Garage Rock", "Psybient"};

constexpr int kGenreCount = int(sizeof kGenres / sizeof kGenres[0]);
// A dropped comma would join two neighbouring strings and shift every later number; the count
// catches that.
static_assert(kGenreCount == 192, "genres 0..191");

// At most three digits, which keeps the value well within what atoi can hold; longer numbers stay
// text.
bool AllDigits(const std::string& text) {
    if (text.empty() || text.size() > 3) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The name of a reference "17", "RX" or "CR"; the text itself otherwise.
std::string ReferenceName(const std::string& reference) {
    if (reference == "RX") return "Remix";
    if (reference == "CR") return "Cover";
    if (AllDigits(reference)) {
        std::string name = GenreName(std::atoi(reference.c_str()));
        // A number beyond the table, such as 200, has no name and falls through to its own digits.
        if (!name.empty()) return name;
    }
    return reference;
}

} // namespace

std::string GenreName(int number) {
    return number >= 0 && number < kGenreCount ? kGenres[number] : "";
}

std::string Id3v2Genre(const std::string& text) {
    std::string names, rest = text;
    auto add = [&names](const std::string& name) {
        if (!name.empty()) names += (names.empty() ? "" : "; ") + name;
    };
    std::string last; // the last reference, which a refinement replaces
    // A reference is held back in last until it is known what follows. "(4)(17)" adds Disco when
    // the second bracket arrives and Rock at the end; "(4)Eurodisco" yields only Eurodisco,
    // because the text replaces Disco.
    while (rest.size() >= 2 && rest[0] == '(' && rest[1] != '(') {
        const size_t close = rest.find(')');
        // An unclosed bracket is no reference: "(17" is kept as it stands.
        if (close == std::string::npos) break;
        add(last);
        last = ReferenceName(rest.substr(1, close - 1));
        rest = rest.substr(close + 1);
    }
    // Only one bracket goes: "((live)" becomes "(live)".
    if (rest.size() >= 2 && rest[0] == '(' && rest[1] == '(') rest = rest.substr(1);
    // Bare digits count as a reference only when none came before: "17" gives Rock, but "(4)17"
    // gives the text 17.
    if (!rest.empty())
        add(AllDigits(rest) && last.empty() ? ReferenceName(rest) : rest);
    else
        add(last);
    return names;
}

} // namespace zavdecode
