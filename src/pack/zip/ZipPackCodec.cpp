/*
 * Reads and writes zip archives through libzip, which reaches each archive and each added file
 * through the callback of a ZipFileSource. OpenArchive hands such a source to a ZipReader, which
 * lists and unpacks entries; NewArchive hands one to a ZipWriter, which gathers entries and has
 * them written at Commit. An exception must not pass through libzip's C code, so the source keeps
 * it, reports an error to libzip, and RethrowFailure throws it again once libzip has returned. The
 * sources must outlive the archive that uses them.
 */
#include "pack/zip/ZipPackCodec.h"

#include <zip.h>

#include <algorithm>
#include <exception>
#include <list>
#include <optional>
#include <utility>
#include <vector>

#include "host/FileError.h"

namespace pack {

namespace {

// The text belongs to the error object, so it is copied here, before zip_error_fini frees it.
std::string ZipReason(zip_error_t* error) {
    return zip_error_strerror(error);
}

// A libzip source over one file of the file-system layer: read from a ReadableFile, or written to
// a StagedFile for a new archive. A failure of the layer is kept, so that it reaches the caller
// as the FileError it was rather than as libzip's word for it.
class ZipFileSource {
public:
    // Each constructor fills either m_file or m_staged; the other methods test m_file to tell an
    // input from a new archive.
    explicit ZipFileSource(std::unique_ptr<host::ReadableFile> file) : m_file(std::move(file)) {
        zip_error_init(&m_error);
    }
    explicit ZipFileSource(std::unique_ptr<host::StagedFile> staged) : m_staged(std::move(staged)) {
        zip_error_init(&m_error);
    }
    ~ZipFileSource() { zip_error_fini(&m_error); }
    // libzip holds this object's address, so its owners keep it behind a unique_ptr, whose move
    // leaves the object in place.
    ZipFileSource(const ZipFileSource&) = delete;
    ZipFileSource& operator=(const ZipFileSource&) = delete;

    // A zip_source that calls this object; libzip frees it, and this object outlives it.
    zip_source_t* Make() {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_function_create(&ZipFileSource::Call, this, &error);
        zip_error_fini(&error);
        if (source == nullptr) {
            throw std::bad_alloc();
        }
        return source;
    }

    // The file-system failure that stopped libzip, thrown again; nothing when there was none.
    void RethrowFailure() {
        if (m_failure) {
            std::rethrow_exception(std::exchange(m_failure, nullptr));
        }
    }

private:
    static zip_int64_t Call(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        auto& source = *static_cast<ZipFileSource*>(self);
        try {
            return source.Run(data, length, command);
        } catch (...) {
            source.m_failure = std::current_exception();
            // The -1 tells libzip of the failure, and it fetches m_error through ZIP_SOURCE_ERROR.
            zip_error_set(&source.m_error, source.m_file ? ZIP_ER_READ : ZIP_ER_WRITE, 0);
            return -1;
        }
    }

    // libzip learns from this bitmap which commands it may send. The write commands use m_staged,
    // which is null for an input, so the first list must leave them out. The -1 ends each argument
    // list.
    zip_int64_t Supports() const {
        if (m_file) {
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                ZIP_SOURCE_SUPPORTS, -1);
        }
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS,
            ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_COMMIT_WRITE,
            ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE,
            ZIP_SOURCE_REMOVE, -1);
    }

    zip_int64_t Run(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
            case ZIP_SOURCE_SUPPORTS:
                return Supports();
            case ZIP_SOURCE_OPEN:
            case ZIP_SOURCE_BEGIN_WRITE:
                // Reading and writing share the position m_at. The buffer may stay as it is, since
                // it is tied to file offsets.
                m_at = 0;
                return 0;
            case ZIP_SOURCE_READ: {
                if (!m_file) {
                    return 0;
                }
                const std::size_t read =
                    ReadBuffered(static_cast<char*>(data), static_cast<std::size_t>(length));
                m_at += read;
                return static_cast<zip_int64_t>(read);
            }
            case ZIP_SOURCE_STAT: {
                auto* stat = static_cast<zip_stat_t*>(data);
                zip_stat_init(stat);
                // A new archive has nothing to read yet.
                stat->size = m_file ? m_file->Length() : 0;
                stat->valid |= ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&m_error, data, length);
            case ZIP_SOURCE_SEEK:
            case ZIP_SOURCE_SEEK_WRITE: {
                const std::uint64_t end = m_file ? m_file->Length() : m_written;
                // Works out the target from libzip's offset and origin, and refuses one outside 0
                // to `end`, with the reason in m_error.
                const zip_int64_t to =
                    zip_source_seek_compute_offset(m_at, end, data, length, &m_error);
                if (to < 0) {
                    return -1;
                }
                m_at = static_cast<std::uint64_t>(to);
                return 0;
            }
            case ZIP_SOURCE_TELL:
            case ZIP_SOURCE_TELL_WRITE:
                return static_cast<zip_int64_t>(m_at);
            case ZIP_SOURCE_WRITE:
                m_staged->WriteAt(m_at, std::string(static_cast<const char*>(data), length));
                m_at += length;
                // libzip goes back to fill in headers, so the end must not follow the position
                // down: after 1,000 bytes, a seek to 0 and a write of 40 leave m_at at 40 and
                // m_written at 1,000, and a seek to 1,000 is still in range.
                m_written = std::max(m_written, m_at);
                return static_cast<zip_int64_t>(length);
            case ZIP_SOURCE_COMMIT_WRITE:
                // zip_close gets here after the last write; an archive that is discarded instead
                // does not.
                m_staged->Commit();
                return 0;
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_FREE:
            case ZIP_SOURCE_ROLLBACK_WRITE:
            case ZIP_SOURCE_REMOVE:
                return 0;
            default:
                zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }

    // libzip reads an entry a few kilobytes at a time; the file is read a megabyte at a time and
    // handed out from the buffer, so that a pack of 60 MB takes some sixty reads, not thousands.
    std::size_t ReadBuffered(char* out, std::size_t count) {
        constexpr std::size_t kBlock = std::size_t{1} << 20;
        if (count >= kBlock) {
            return m_file->ReadAt(m_at, out, count);
        }
        // An empty buffer makes this true for every position. The second resize cuts the buffer to
        // the bytes read, so its size marks the block's end; at the end of the file it is empty,
        // and 0 is returned.
        if (m_at < m_bufferAt || m_at >= m_bufferAt + m_buffer.size()) {
            m_buffer.resize(kBlock);
            m_buffer.resize(m_file->ReadAt(m_at, m_buffer.data(), kBlock));
            m_bufferAt = m_at;
        }
        const std::size_t from = static_cast<std::size_t>(m_at - m_bufferAt);
        // May hand out less than asked at a block's end: with the block at 0 and m_at at
        // 1,046,528, a request for 8,192 gets 2,048, and the next call loads the block at
        // 1,048,576.
        const std::size_t taken = std::min(count, m_buffer.size() - from);
        std::copy_n(m_buffer.data() + from, taken, out);
        return taken;
    }

    std::unique_ptr<host::ReadableFile> m_file;
    std::string m_buffer;
    std::uint64_t m_bufferAt = 0;
    std::unique_ptr<host::StagedFile> m_staged;
    std::uint64_t m_at = 0;
    std::uint64_t m_written = 0;
    zip_error_t m_error;
    std::exception_ptr m_failure;
};

class ZipReader final : public ArchiveReader {
public:
    ZipReader(std::unique_ptr<ZipFileSource> source, zip* archive)
        : m_source(std::move(source)), m_archive(archive) {}
    // Runs before m_source is destroyed, as it must: zip_discard frees the libzip source, which
    // calls back into that object.
    ~ZipReader() override { zip_discard(m_archive); }
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    std::vector<std::string> EntryNames() override {
        std::vector<std::string> names;
        const zip_int64_t count = zip_get_num_entries(m_archive, 0);
        for (zip_int64_t index = 0; index < count; ++index) {
            const char* name =
                zip_get_name(m_archive, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
            // A nameless entry still takes a place, so positions in the list equal libzip's
            // indexes.
            names.emplace_back(name == nullptr ? "" : name);
        }
        return names;
    }

    // Takes the name in the raw bytes that EntryNames gives. An absent entry and one without a
    // recorded size both give nothing.
    std::optional<std::uint64_t> DeclaredSize(const std::string& name) override {
        zip_stat_t stat;
        if (zip_stat(m_archive, name.c_str(), ZIP_FL_ENC_RAW, &stat) != 0 ||
            (stat.valid & ZIP_STAT_SIZE) == 0) {
            return std::nullopt;
        }
        return stat.size;
    }

    // Answers an empty string on success, otherwise the reason. Pieces reach the sink before the
    // last checks, so a caller must drop what the sink took when a reason comes back or an
    // exception is thrown.
    std::string Unpack(const std::string& name, std::uint64_t most, const ByteSink& sink) override {
        std::uint64_t count = 0;
        const std::optional<std::uint64_t> declared = DeclaredSize(name);
        const std::string quoted = "\"" + name + "\"";
        if (!declared) {
            return "it lacks the file " + quoted;
        }
        if (*declared > most) {
            return quoted + " unpacks to more than " + std::to_string(most >> 20) + " MB";
        }
        // libzip holds the bytes to the entry's CRC-32 as it reads them.
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entry(
            zip_fopen(m_archive, name.c_str(), ZIP_FL_ENC_RAW), zip_fclose);
        if (!entry) {
            m_source->RethrowFailure();
            return quoted + " cannot be unpacked (" + zip_strerror(m_archive) + ")";
        }
        constexpr std::size_t kPiece = std::size_t{1} << 20;
        for (;;) {
            // Back to full size after the last turn's shrink. With full reads, an entry of
            // 1,500,000 bytes comes as pieces of 1,048,576 and 451,424.
            m_piece.resize(kPiece);
            const zip_int64_t read = zip_fread(entry.get(), m_piece.data(), m_piece.size());
            if (read < 0) {
                m_source->RethrowFailure();
                return quoted + " cannot be unpacked (" + zip_file_strerror(entry.get()) + ")";
            }
            if (read == 0) {
                break;
            }
            count += static_cast<std::uint64_t>(read);
            // Counted as it comes, whatever the archive declared: an entry that unpacks past its
            // declared size is a zip bomb, however small it looks.
            if (count > *declared || count > most) {
                return quoted + " unpacks to more bytes than it declares";
            }
            m_piece.resize(static_cast<std::size_t>(read));
            sink(m_piece);
        }
        if (count != *declared) {
            return quoted + " unpacks to fewer bytes than it declares";
        }
        return {};
    }

private:
    std::unique_ptr<ZipFileSource> m_source;
    zip* m_archive;
    std::string m_piece;  // one buffer for every piece unpacked, which the sink may not keep
};

// zip_file_add takes the source over only when it succeeds, so a failure frees it here. A name
// already in the archive is such a failure, as ZIP_FL_OVERWRITE is not given. With `store` the
// bytes go in uncompressed.
void AddSource(zip* archive, const std::string& name, zip_source_t* source, bool store) {
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw host::FileError(std::make_error_code(std::errc::io_error),
                              "Cannot add \"" + name + "\" to the pack: " + zip_strerror(archive));
    }
    if (store) {
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
}

class ZipWriter final : public ArchiveWriter {
public:
    explicit ZipWriter(std::unique_ptr<host::StagedFile> file)
        : m_target(std::make_unique<ZipFileSource>(std::move(file))) {
        zip_source_t* source = m_target->Make();
        zip_error_t error;
        zip_error_init(&error);
        m_archive = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (m_archive == nullptr) {
            // The destructor does not run when the constructor throws, so the source is freed by
            // hand, while m_target is still there to take the call.
            zip_source_free(source);
            const std::string reason = ZipReason(&error);
            zip_error_fini(&error);
            throw host::FileError(std::make_error_code(std::errc::io_error),
                                  "Cannot make a zip archive: " + reason);
        }
        zip_error_fini(&error);
    }
    ~ZipWriter() override {
        if (m_archive != nullptr) {
            zip_discard(m_archive);
        }
    }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void AddFile(const std::string& name, std::unique_ptr<host::ReadableFile> file) override {
        // The file is read at Commit, so m_inputs keeps it until then. A growing vector moves the
        // pointers, not the objects libzip points to.
        m_inputs.push_back(std::make_unique<ZipFileSource>(std::move(file)));
        AddSource(m_archive, name, m_inputs.back()->Make(), true);
    }

    void AddBytes(const std::string& name, std::string bytes) override {
        m_buffers.push_back(std::move(bytes));
        zip_error_t error;
        zip_error_init(&error);
        // The 0 tells libzip not to free the bytes, which stay in m_buffers. A list does not move
        // its strings, whereas a growing vector could move short ones along with their characters.
        zip_source_t* source =
            zip_source_buffer_create(m_buffers.back().data(), m_buffers.back().size(), 0, &error);
        zip_error_fini(&error);
        if (source == nullptr) {
            throw std::bad_alloc();
        }
        AddSource(m_archive, name, source, false);
    }

    // zip_close reads the inputs and writes the archive, so failures of both surface here, and a
    // kept one goes before libzip's own message. After a failure m_archive stays set for the
    // destructor to discard; after success libzip has freed it, and the null prevents a second
    // release.
    void Commit() override {
        if (zip_close(m_archive) != 0) {
            for (const auto& input : m_inputs) {
                input->RethrowFailure();
            }
            m_target->RethrowFailure();
            throw host::FileError(std::make_error_code(std::errc::io_error),
                                  std::string("Cannot write the pack: ") + zip_strerror(m_archive));
        }
        m_archive = nullptr;
    }

private:
    std::unique_ptr<ZipFileSource> m_target;
    std::vector<std::unique_ptr<ZipFileSource>> m_inputs;
    std::list<std::string> m_buffers;  // the bytes of AddBytes, which libzip reads at Commit
    zip* m_archive = nullptr;
};

class ZipPackCodec final : public PackCodec {
public:
    std::unique_ptr<ArchiveReader> OpenArchive(std::unique_ptr<host::ReadableFile> file,
                                               std::string& reason) override {
        auto owner = std::make_unique<ZipFileSource>(std::move(file));
        zip_source_t* source = owner->Make();
        zip_error_t error;
        zip_error_init(&error);
        // ZIP_CHECKCONS holds the central directory to the local headers, so that an archive
        // whose two records of an entry disagree is refused before any entry is read.
        zip* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (archive == nullptr) {
            zip_source_free(source);
            // A failure to read the file must reach the caller as an exception, not as a verdict
            // that the archive is bad.
            owner->RethrowFailure();
            reason = "it is no zip archive, or one cut short (" + ZipReason(&error) + ")";
            zip_error_fini(&error);
            return nullptr;
        }
        zip_error_fini(&error);
        return std::make_unique<ZipReader>(std::move(owner), archive);
    }

    std::unique_ptr<ArchiveWriter> NewArchive(std::unique_ptr<host::StagedFile> file) override {
        return std::make_unique<ZipWriter>(std::move(file));
    }

    std::unique_ptr<Sha256> NewSha256() override { return MakeNettleSha256(); }
};

}  // namespace

std::unique_ptr<PackCodec> MakeZipPackCodec() {
    return std::make_unique<ZipPackCodec>();
}

}  // namespace pack
