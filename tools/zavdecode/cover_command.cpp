// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/cover_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/host/id3_tags.h"
#include "tools/host/container.h"
#include "tools/zavdecode/file_input.h"
#include "tools/zavdecode/metadata.h"
#include "tools/zavdecode/session.h"

namespace zavdecode {

using zavhost::ByteStream;
using zavhost::Container;
using zavhost::SkipLeadingTags;

namespace {

// Copies the front cover out of the input's tags into a file of its own. RunCover gathers the tags
// from both ends of the input, merges them, picks the cover and hands its bytes to WriteAll. Each
// failure is reported through the messages and ends the command with an exit status, before the
// output file is touched if there is no cover to write.
bool WriteAll(const std::string& path, const std::vector<uint8_t>& data, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *error = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // Saved because fclose may change errno before the message is made.
    const int saved = errno;
    // Closing writes out what is still buffered, so a full disk may show only here; a short write
    // alone does not prove success or failure.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        *error = std::strerror(written ? errno : saved);
        // Leaves no partial image behind under the cover's name.
        std::remove(path.c_str());
        return false;
    }
    return true;
}

} // namespace

int RunCover(const Options& o, const Messages& m) {
    const std::string name = InputName(o.input);
    const std::string coverName = OutputName(o.cover);
    // Must come before WriteAll, whose "wb" would empty the input on opening it.
    if (SameFile(o.cover, o.input)) {
        m.Error("the cover " + coverName + " would overwrite the input");
        return kExitUsage;
    }
    OpenedInput in;
    if (!OpenInput(o.input, m, &in)) return kExitFailure;
    Container& c = *in.container;
    if (!c.MayHaveTags()) {
        m.Error(name + ": an " + std::string(c.Description()) + " carries no tags; no cover written");
        return kExitFailure;
    }
    ByteStream& bytes = c.Payload();
    std::vector<TagContents> tags = ReadLeadingTags(bytes, true);
    // The end of the file can be searched only if the size is known. The search is given the end
    // of the leading tags as its lower bound, and its results go behind theirs in the list that
    // MergeTags gets.
    if (std::optional<uint64_t> size = bytes.Size())
        for (TagContents& t : ReadTrailingTags(bytes, SkipLeadingTags(bytes, 0), *size, true))
            tags.push_back(std::move(t));
    const Metadata metadata = MergeTags(std::move(tags));
    // Points to a picture held by metadata, which therefore has to live until the last use of
    // cover below.
    const Picture* cover = metadata.FrontCover();
    // A picture without bytes counts as no cover, so no empty file is written; the message then
    // lists the types of the pictures that are there.
    if (!cover || cover->data.empty()) {
        std::string pictures;
        for (const Picture& p : metadata.pictures)
            pictures += (pictures.empty() ? "" : ", ") + PictureTypeName(p.type);
        m.Error(name + " has no front cover" +
                (pictures.empty() ? " (no pictures in its tags)" : " (pictures: " + pictures + ")"));
        return kExitFailure;
    }
    std::string error;
    if (!WriteAll(o.cover, cover->data, &error)) {
        m.Error("cannot write the cover to " + coverName + ": " + error);
        return kExitFailure;
    }
    m.Note("wrote the " + PictureTypeName(cover->type) + " (" +
           (cover->mime.empty() ? "type not given" : cover->mime) + ", " +
           std::to_string(cover->data.size()) + " bytes, from the " + cover->from + " tag) to " +
           coverName);
    return kExitOk;
}

} // namespace zavdecode
