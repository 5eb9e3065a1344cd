// Taking typed values off the front of a fuzzer's input.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace fuzzing {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : bytes(data, size) {}

    bool empty() const { return bytes.empty(); }
    std::span<const std::uint8_t> rest() const { return bytes; }

    template <typename T>
    T take() {
        T value{};
        const std::size_t n = bytes.size() < sizeof(T) ? bytes.size() : sizeof(T);
        if (n > 0) std::memcpy(&value, bytes.data(), n);
        bytes = bytes.subspan(n);
        return value;
    }
    std::uint8_t byte() { return take<std::uint8_t>(); }
    // A float whose bits come from the input: NaN, infinities and huge values included.
    float anyFloat() { return take<float>(); }
    // Up to `maxLength` bytes as text; the length comes first.
    std::string text(std::size_t maxLength) {
        std::size_t length = byte();
        if (length > maxLength) length = maxLength;
        if (length > bytes.size()) length = bytes.size();
        std::string out(reinterpret_cast<const char*>(bytes.data()), length);
        bytes = bytes.subspan(length);
        return out;
    }

private:
    std::span<const std::uint8_t> bytes;
};

}  // namespace fuzzing
