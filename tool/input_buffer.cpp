#include "tool/input_buffer.hpp"

#include <algorithm>
#include <cstddef>
#include <ios>

namespace {

// The character buffer, for reads of single characters.
constexpr std::size_t character_buffer_size = 4096;

}  // namespace

// Up to `size` bytes; 0 at the end of the input.
std::size_t standard_input_buffer::read_some(char* destination, std::size_t size) {
    const std::ptrdiff_t got = read_(destination, size);
    if (got < 0) {
        throw std::ios_base::failure("read error on standard input");
    }
    return static_cast<std::size_t>(got);
}

standard_input_buffer::int_type standard_input_buffer::underflow() {
    if (gptr() == egptr()) {
        character_buffer_.resize(character_buffer_size);
        const std::size_t got = read_some(character_buffer_.data(), character_buffer_.size());
        setg(character_buffer_.data(), character_buffer_.data(), character_buffer_.data() + got);
        if (got == 0) {
            return traits_type::eof();
        }
    }
    return traits_type::to_int_type(*gptr());
}

// What the character buffer still holds first, then reads into the
// caller's memory until `count` bytes or the end of the input, as a block
// read must.
std::streamsize standard_input_buffer::xsgetn(char* destination, std::streamsize count) {
    const auto wanted = static_cast<std::size_t>(count);
    std::size_t done = std::min(wanted, static_cast<std::size_t>(egptr() - gptr()));
    std::copy_n(gptr(), done, destination);
    setg(eback(), gptr() + done, egptr());
    if (done < wanted) {
        // The bytes before the get area's end are no longer the last ones
        // read: nothing is left to put back.
        setg(egptr(), egptr(), egptr());
    }
    while (done < wanted) {
        const std::size_t got = read_some(destination + done, wanted - done);
        if (got == 0) {
            break;
        }
        done += got;
    }
    return static_cast<std::streamsize>(done);
}
