/*
 * Files key bytes by salt under one mutex: keep() leaves the first set stored for a salt in place,
 * and find() copies bytes out and counts a hit only when the stored length equals the one asked
 * for.
 */
#include "key_memo.h"

#include <algorithm>
#include <cstring>

namespace bv::zip::aes {

namespace {

void Wipe(std::string& bytes) { std::fill(bytes.begin(), bytes.end(), '\0'); }

}  // namespace

KeyMemo::KeyMemo(std::string_view password) : password_(password) {}

KeyMemo::~KeyMemo() {
    for (auto& [salt, keys] : keys_) Wipe(keys);
    Wipe(password_);
}

void KeyMemo::keep(const unsigned char* salt, std::size_t saltSize, const unsigned char* keys, std::size_t keysSize) {
    std::string kept(reinterpret_cast<const char*>(keys), keysSize);
    std::lock_guard lock(mutex_);
    auto [at, added] = keys_.try_emplace(std::string(reinterpret_cast<const char*>(salt), saltSize), std::move(kept));
    // try_emplace does not move from its argument when the salt is already present, so kept still
    // holds a full copy of the keys here.
    if (!added) Wipe(kept);
}

bool KeyMemo::find(const unsigned char* salt, std::size_t saltSize, unsigned char* keys, std::size_t keysSize) const {
    std::lock_guard lock(mutex_);
    auto at = keys_.find(std::string(reinterpret_cast<const char*>(salt), saltSize));
    if (at == keys_.end() || at->second.size() != keysSize) return false;
    std::memcpy(keys, at->second.data(), keysSize);
    ++found_;
    return true;
}

std::size_t KeyMemo::found() const {
    std::lock_guard lock(mutex_);
    return found_;
}

}  // namespace bv::zip::aes
