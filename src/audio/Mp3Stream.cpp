#include "audio/Mp3Stream.h"

#include <exception>
#include <string>

#include "audio/MpegFrame.h"
#include "id3/ID3v2TagLength.h"

namespace audio {

namespace {

// How many frames must chain before a file counts as MP3 data: one sync word in other data is
// common enough, four headers each at the end of the frame before are not.
constexpr int kFramesChecked = 4;

// Zero bytes that some taggers leave after an ID3v2 tag, beyond the size it declares, are
// skipped up to this many.
constexpr std::size_t kLongestPadding = 4096;

constexpr std::uint64_t kID3v1Size = 128;

// The length of an ID3v2 tag at the start of `file`, header and footer included; 0 when there
// is none.
std::uint64_t ID3v2Length(id3::ByteSource& file) {
    unsigned char header[10] = {};
    if (file.ReadAt(0, reinterpret_cast<char*>(header), sizeof header) != sizeof header) {
        return 0;
    }
    return id3::ID3v2TagLength(header);
}

// Where the first frame may start: after the tag and any zero padding that follows it.
std::uint64_t FirstFrameOffset(id3::ByteSource& file, std::uint64_t tagLength) {
    if (tagLength == 0) {
        return 0;
    }
    std::string block(kLongestPadding, '\0');
    const std::size_t read = file.ReadAt(tagLength, block.data(), block.size());
    const std::size_t first = block.find_first_not_of('\0');
    return tagLength + (first == std::string::npos || first >= read ? read : first);
}

bool SameStream(const MpegFrameHeader& a, const MpegFrameHeader& b) {
    return a.Layer == b.Layer && a.Mpeg1 == b.Mpeg1 && a.SampleRate == b.SampleRate;
}

// True when the bytes at `offset` are the "TAG" of an ID3v1 tag that ends the file.
bool ID3v1At(id3::ByteSource& file, std::uint64_t offset, std::uint64_t length) {
    if (length < kID3v1Size || offset != length - kID3v1Size) {
        return false;
    }
    char marker[3] = {};
    return file.ReadAt(offset, marker, sizeof marker) == sizeof marker &&
           std::string(marker, sizeof marker) == "TAG";
}

std::optional<MpegFrameHeader> HeaderAt(id3::ByteSource& file, std::uint64_t offset) {
    unsigned char bytes[4] = {};
    if (file.ReadAt(offset, reinterpret_cast<char*>(bytes), sizeof bytes) != sizeof bytes) {
        return std::nullopt;
    }
    return ParseFrameHeader(bytes);
}

}  // namespace

std::optional<host::StreamFormat> Mp3StreamFormat(id3::ByteSource& file) {
    try {
        const std::uint64_t length = file.Length();
        std::uint64_t offset = FirstFrameOffset(file, ID3v2Length(file));
        const std::optional<MpegFrameHeader> first = HeaderAt(file, offset);
        if (!first || first->Layer != 3) {
            return std::nullopt;
        }
        for (int chained = 0; chained < kFramesChecked; ++chained) {
            // A short file whose frames end at its end, or at its ID3v1 tag, is whole.
            if (chained > 0 && (offset == length || ID3v1At(file, offset, length))) {
                break;
            }
            const std::optional<MpegFrameHeader> header = HeaderAt(file, offset);
            if (!header || !SameStream(*header, *first) || offset + header->Length > length) {
                return std::nullopt;
            }
            offset += header->Length;
        }
        return host::StreamFormat{.SampleRate = first->SampleRate,
                                  .Channels = first->Channels,
                                  .BitrateKbps = first->BitrateKbps};
    } catch (const std::exception&) {
        return std::nullopt;  // A file that cannot be read is not taken for MP3 data.
    }
}

}  // namespace audio
