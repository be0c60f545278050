// A hash of a stream of bytes, as hexadecimal digits: the keys of the generated code's cache.
#pragma once

#include <sodium.h>

#include <string>
#include <string_view>

class ContentHash
{
public:
    ContentHash();
    void add(std::string_view bytes);
    // Adds the bytes behind their length, so that consecutive items cannot run into each other.
    void addItem(std::string_view bytes);
    std::string hex();

private:
    crypto_generichash_state m_state{};
};
