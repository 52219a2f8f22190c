// Byte sources for driving a std::istream in tests.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

// Hands out `data` in chunks whose sizes cycle through `chunk_sizes`, and
// calls `fail` (by default: throw std::range_error("source broke")) instead
// of going past `fail_at` bytes. Counts the block reads (sgetn calls) it is
// asked for.
class chunked_source : public std::streambuf {
public:
    // `chunk_sizes` must not be empty, as its size is a divisor in underflow, and a size of 0
    // would end the stream early.
    explicit chunked_source(std::string data, std::vector<std::size_t> chunk_sizes = {4096},
                            std::optional<std::size_t> fail_at = std::nullopt,
                            std::function<void()> fail = [] { throw std::range_error("source broke"); })
        : data_(std::move(data)), chunk_sizes_(std::move(chunk_sizes)), fail_at_(fail_at), fail_(std::move(fail)) {}

    int block_reads() const { return block_reads_; }

protected:
    // The base version fills the block by calling back into underflow, so one block read counts
    // once however many chunks it takes.
    std::streamsize xsgetn(char* destination, std::streamsize count) override {
        ++block_reads_;
        return std::streambuf::xsgetn(destination, count);
    }

    int_type underflow() override {
        // Tested before the end of the data, so a `fail_at` equal to the data's length fails
        // instead of ending. Should `fail_` return, the chunk below comes out as 0 and the stream
        // ends.
        if (fail_at_ && handed_out_ >= *fail_at_) {
            fail_();
        }
        std::size_t chunk = chunk_sizes_[next_chunk_++ % chunk_sizes_.size()];
        // Cutting the chunk here keeps `handed_out_` from passing either limit, so the unsigned
        // differences cannot wrap. Six bytes with `fail_at` 2 and a chunk size of 4096 give a
        // chunk of 2.
        chunk = std::min({chunk, data_.size() - handed_out_, fail_at_.value_or(data_.size()) - handed_out_});
        if (chunk == 0) {
            return traits_type::eof();
        }
        char* const start = data_.data() + handed_out_;
        setg(start, start, start + chunk);
        handed_out_ += chunk;
        return traits_type::to_int_type(*start);
    }

private:
    std::string data_;
    std::vector<std::size_t> chunk_sizes_;
    std::optional<std::size_t> fail_at_;
    std::function<void()> fail_;
    std::size_t next_chunk_ = 0;
    std::size_t handed_out_ = 0;
    int block_reads_ = 0;
};

// `head`, then `count` copies of `unit` (one or two bytes), then `tail`,
// without holding them all.
class repeated_source : public std::streambuf {
public:
    // `unit` must not be empty. Its length must also divide the 65536 bytes of the chunk, which is
    // reused from its start: three-byte units would break off at each chunk's end.
    repeated_source(const std::string& unit, std::uint64_t count, std::string tail = {}, std::string head = {})
        : remaining_(count * unit.size()), tail_(std::move(tail)), head_(std::move(head)) {
        for (std::size_t at = 0; at < chunk_.size(); ++at) {
            chunk_[at] = unit[at % unit.size()];
        }
    }

protected:
    int_type underflow() override {
        // An empty head or tail is passed over, because the last line reads the first byte of the
        // area just set.
        if (!head_done_ && !head_.empty()) {
            head_done_ = true;
            setg(head_.data(), head_.data(), head_.data() + head_.size());
        } else if (remaining_ > 0) {
            // The minimum is taken in 64 bits before narrowing. For 100000 bytes the chunks are
            // 65536 and then 34464.
            const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, chunk_.size()));
            remaining_ -= size;
            setg(chunk_.data(), chunk_.data(), chunk_.data() + size);
        } else if (!tail_done_ && !tail_.empty()) {
            tail_done_ = true;
            setg(tail_.data(), tail_.data(), tail_.data() + tail_.size());
        } else {
            return traits_type::eof();
        }
        return traits_type::to_int_type(*gptr());
    }

private:
    std::array<char, 1 << 16> chunk_{};
    std::uint64_t remaining_;
    std::string tail_;
    std::string head_;
    bool tail_done_ = false;
    bool head_done_ = false;
};
