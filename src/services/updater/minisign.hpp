#pragma once
// Minisign public keys and signatures, checked with libsodium's Ed25519.
// Both signature kinds are accepted: prehashed ("ED", over the BLAKE2b-512
// digest of the file) and legacy ("Ed", over the file's bytes).

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/outcome.hpp"

namespace morvel::updater {

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

enum class SignatureKind { Legacy, Prehashed };

struct Signature {
  SignatureKind kind = SignatureKind::Prehashed;
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// The text of a public key file: a comment line, then the key line.
Outcome<PublicKey> parse_public_key_file(std::string_view file_text);
// The configured form: the whole public key file as one Base64 text.
Outcome<PublicKey> parse_public_key_base64(std::string_view base64_text);
// The text of a signature file (four lines).
Outcome<Signature> parse_signature_file(std::string_view file_text);

// Checks the signature of the file at `path` and its trusted comment.
// Nothing of the file is trusted before this succeeds.
Status verify_file(const PublicKey& key, const Signature& signature, const std::filesystem::path& path);

}  // namespace morvel::updater
