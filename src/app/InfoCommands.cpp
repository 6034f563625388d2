// The commands that need no game folder: the catalogue of the stock tracks and the tags of a file.
#include <cstdio>
#include <string>
#include <utility>

#include "app/Commands.h"
#include "app/Json.h"
#include "app/Program.h"
#include "core/Catalogue.h"
#include "core/DisplayText.h"
#include "host/Quoted.h"
#include "id3/TagInfo.h"

namespace app {

namespace {

// Writes every field even when the record was not found, so a script can rely on the same keys.
// There is no line break at the end, because Tags sets two of these objects inside another.
std::string RecordJson(const id3::TagInfo& tag) {
    return std::string("{\"found\": ") + (tag.Found ? "true" : "false") +
           ", \"marker\": " + JsonBytes(tag.Marker) + ", \"title\": " + JsonBytes(tag.Title) +
           ", \"artist\": " + JsonBytes(tag.Artist) + ", \"album\": " + JsonBytes(tag.Album) +
           ", \"year\": " + JsonBytes(tag.Year) + ", \"comment\": " + JsonBytes(tag.Comment) +
           ", \"genre\": " + JsonBytes(tag.Genre) + "}";
}

// A field as a person reads it: cut at the first NUL, shown in the terminal's encoding.
std::string Readable(const std::string& field) {
    // Without a NUL, find answers npos and substr keeps the whole field.
    return core::DecodeForDisplay(field.substr(0, field.find('\0')));
}

std::string RecordText(const char* name, const id3::TagInfo& tag) {
    std::string out = std::string(name) + (tag.Found ? ": found\n" : ": not found\n");
    if (!tag.Found) {
        return out;
    }
    // Pointers spare copying the fields; they stay valid because `tag` outlives the loop.
    const std::pair<const char*, const std::string*> fields[] = {
        {"marker", &tag.Marker}, {"title", &tag.Title}, {"artist", &tag.Artist},
        {"album", &tag.Album},   {"year", &tag.Year},   {"comment", &tag.Comment},
        {"genre", &tag.Genre},
    };
    for (const auto& [label, value] : fields) {
        // Pads each label to 8 characters so the values line up: "title" gets 3 blanks, "comment"
        // 1. A label longer than 8 would make the unsigned subtraction wrap to a huge count.
        out += std::string("  ") + label + ": " + std::string(8 - std::string(label).size(), ' ') +
               host::Quoted(Readable(*value)) + "\n";
    }
    return out;
}

}  // namespace

int Program::Catalogue(const Arguments& args) {
    std::string out;
    if (args.json) {
        out = "[";
        for (int slot = 0; slot < core::kSlotCount; ++slot) {
            // The separator goes before each entry, without a comma for slot 0, so none trails the
            // last one. Slots count from 0 in the code and from 1 in the output.
            out += std::string(slot ? ",\n " : "\n ") + "{\"slot\": " + std::to_string(slot + 1) +
                   ", \"stem\": " + JsonBytes(core::StemOf(slot)) +
                   ", \"title\": " + JsonBytes(core::TitleOf(slot)) +
                   ", \"size\": " + std::to_string(core::StockSizeOf(slot)) + "}";
        }
        out += "\n]\n";
    } else {
        for (int slot = 0; slot < core::kSlotCount; ++slot) {
            char line[64];
            // snprintf cuts the text to the buffer if it is ever too long; the title, whose length
            // varies, is appended outside it.
            std::snprintf(line, sizeof line, "%2d  %-8s %8llu  ", slot + 1,
                          core::StemOf(slot).c_str(),
                          static_cast<unsigned long long>(core::StockSizeOf(slot)));
            out += line + core::DecodeForDisplay(core::TitleOf(slot)) + "\n";
        }
    }
    Out(out);
    return kExitOk;
}

int Program::Tags(const Arguments& args) {
    // Present without a check here, since the table requires exactly one argument for this
    // command.
    const std::string& file = args.positional[0];
    if (!m_files.FileExists(file)) {
        Err(std::string(kProgram) + ": " + file + ": no readable file\n");
        return kExitFailed;
    }
    id3::TagInfo v1;
    id3::TagInfo v2;
    m_soundtrack.ReadID3Tags(file, v1, v2);
    if (args.json) {
        Out("{\"v1\": " + RecordJson(v1) + ",\n \"v2\": " + RecordJson(v2) + "}\n");
    } else {
        Out(RecordText("ID3v1", v1) + RecordText("ID3v2", v2));
    }
    // A file with neither record still counts as success; the output tells which were found.
    return kExitOk;
}

}  // namespace app
