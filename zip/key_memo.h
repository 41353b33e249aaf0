#pragma once
// The keys derived from one password, by salt. A backup reads every archive back with the
// password it wrote them with: the check looks up each entry's keys here instead of paying
// for a second key derivation. Shared by the threads of a run.
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace bv::zip::aes {

class KeyMemo {
public:
    explicit KeyMemo(std::string_view password);
    ~KeyMemo();
    KeyMemo(const KeyMemo&) = delete;
    KeyMemo& operator=(const KeyMemo&) = delete;

    // Whether this memo serves `password`: keys of another password are never handed out.
    bool serves(std::string_view password) const { return password == password_; }
    void keep(const unsigned char* salt, std::size_t saltSize, const unsigned char* keys, std::size_t keysSize);
    // Copies the keys kept for `salt` into `keys`; false when none of that size were kept.
    bool find(const unsigned char* salt, std::size_t saltSize, unsigned char* keys, std::size_t keysSize) const;
    std::size_t found() const;  // lookups answered so far

private:
    std::string password_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::string> keys_;  // salt -> derived bytes
    mutable std::size_t found_ = 0;
};

}  // namespace bv::zip::aes
