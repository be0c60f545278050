// SHA-256 of a stream of bytes, as hexadecimal digits: the keys of the generated code's cache.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class Sha256
{
public:
    void add(std::string_view bytes);
    // Adds the bytes behind their length, so that consecutive items cannot run into each other.
    void addItem(std::string_view bytes);
    std::string hex();

private:
    void compress(const unsigned char *block);

    std::array<std::uint32_t, 8> m_state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<unsigned char, 64> m_block{};
    std::size_t m_blockSize = 0;
    std::uint64_t m_length = 0;
};
