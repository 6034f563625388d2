#pragma once

// What the fuzz targets share: a check that stops the run when a property breaks, the reading of
// an input as a sequence of small fields and the writing of seeds in the same form.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

[[noreturn]] inline void PropertyBroken(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
    std::abort();
}

// An abort is what libFuzzer keeps an input for, so a broken property is reported like a crash.
#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::fuzz::PropertyBroken(#condition, __FILE__, __LINE__))

// Reads an input from its front as bytes and length-prefixed texts. A field that runs past the end
// is cut short and every field after it is empty, so any input decodes to something.
class InputReader {
public:
    InputReader(const std::uint8_t* data, std::size_t size)
        : m_data(reinterpret_cast<const char*>(data)), m_size(size) {}

    bool AtEnd() const { return m_at >= m_size; }

    std::uint8_t Byte() { return AtEnd() ? 0 : static_cast<std::uint8_t>(m_data[m_at++]); }

    // Two bytes, little-endian.
    std::uint16_t Word() {
        const std::uint16_t low = Byte();
        return static_cast<std::uint16_t>(low | Byte() << 8);
    }

    // Four bytes, little-endian.
    std::uint32_t Long() {
        const std::uint32_t low = Word();
        return low | static_cast<std::uint32_t>(Word()) << 16;
    }

    // A length byte, then that many bytes. A length byte of 255 is followed by a second one that
    // adds to it, for texts of up to 510 bytes; a length beyond maxLength is cut to it. Single
    // length bytes let the fuzzer hit every short length exactly.
    std::string Text(std::size_t maxLength) {
        std::size_t length = Byte();
        if (length == kLongText) {
            length += Byte();
        }
        length = std::min(length, maxLength);
        const std::size_t available = AtEnd() ? 0 : m_size - m_at;
        const std::size_t taken = std::min(length, available);
        std::string text(m_data + m_at, taken);
        m_at += taken;
        return text;
    }

    static constexpr std::size_t kLongText = 255;

private:
    const char* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// Writes fields that an InputReader reads back as they were written (texts of at most 510 bytes
// and no longer than the reader's maxLength).
class InputWriter {
public:
    InputWriter& Byte(std::uint8_t value) {
        m_bytes += static_cast<char>(value);
        return *this;
    }
    InputWriter& Word(std::uint16_t value) {
        return Byte(static_cast<std::uint8_t>(value)).Byte(static_cast<std::uint8_t>(value >> 8));
    }
    InputWriter& Long(std::uint32_t value) {
        return Word(static_cast<std::uint16_t>(value))
            .Word(static_cast<std::uint16_t>(value >> 16));
    }
    InputWriter& Text(const std::string& text) {
        if (text.size() < InputReader::kLongText) {
            Byte(static_cast<std::uint8_t>(text.size()));
        } else {
            Byte(InputReader::kLongText);
            Byte(static_cast<std::uint8_t>(text.size() - InputReader::kLongText));
        }
        m_bytes += text;
        return *this;
    }
    // Bytes as they are, which a target reads one at a time: its writer's choices.
    InputWriter& Raw(const std::string& bytes) {
        m_bytes += bytes;
        return *this;
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

}  // namespace fuzz
