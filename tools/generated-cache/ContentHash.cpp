/*
 * Feeds bytes into a running BLAKE2b state and ends it in hex(), which is therefore called once,
 * after the last add.
 */
#include "ContentHash.h"

#include <array>
#include <cstdlib>

// libsodium's generic hash (BLAKE2b), 32 bytes.
ContentHash::ContentHash()
{
    // A repeated sodium_init() returns 1, so only a negative result is a failure.
    if (sodium_init() < 0)
        std::abort();
    crypto_generichash_init(&m_state, nullptr, 0, crypto_generichash_BYTES);
}

void ContentHash::add(std::string_view bytes)
{
    crypto_generichash_update(&m_state, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
}

// "ab", "c" becomes "2:ab1:c", but "a", "bc" becomes "1:a2:bc".
void ContentHash::addItem(std::string_view bytes)
{
    add(std::to_string(bytes.size()));
    add(":");
    add(bytes);
}

std::string ContentHash::hex()
{
    std::array<unsigned char, crypto_generichash_BYTES> digest{};
    crypto_generichash_final(&m_state, digest.data(), digest.size());
    // Two digits a byte and the closing null: 32 * 2 + 1 = 65.
    std::array<char, crypto_generichash_BYTES * 2 + 1> text{};
    sodium_bin2hex(text.data(), text.size(), digest.data(), digest.size());
    return text.data();
}
