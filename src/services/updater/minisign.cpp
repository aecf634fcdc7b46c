/*
 * Parses minisign public keys and signature files, and checks a downloaded file against them. The
 * parsers split the text into lines, decode the Base64 ones and copy fixed-size fields out of the
 * bytes. verify_file then compares key ids, checks the signature over the file and last the one
 * over the trusted comment. The public functions call sodium_ready first, so libsodium is
 * initialised before it is used.
 */
#include "services/updater/minisign.hpp"

#include <sodium.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

namespace morvel::updater {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

bool sodium_ready() {
  // The static runs sodium_init once, even with concurrent callers. A result of 1 means it was
  // already initialised, so only negative values count as failure.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  // Three bytes per four characters, plus three for an incomplete group: 56 characters reserve 45
  // bytes and decode to at most 42.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, the decoder stops at a foreign character without reporting an error.
  // Comparing end with the end of the text is what rejects trailing characters.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(length);
  return out;
}

// Lines without their end (LF or CRLF); a final line end is optional.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  // The callers test exact line counts, so blank lines matter: "a\n" gives one line, "a\n\n" gives
  // two, the second empty. The views borrow from text and must not outlive it.
  while (!text.empty()) {
    auto at = text.find('\n');
    auto line = text.substr(0, at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return out;
}

std::string hex_key_id(const KeyId& id) {
  // Shown the way signing tools print it: the little-endian number in hex.
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // Walks from the last byte to the first: the bytes 01 02 03 04 05 06 07 08 print as
  // 0807060504030201.
  for (auto it = id.rbegin(); it != id.rend(); ++it) {
    out += digits[*it >> 4];
    out += digits[*it & 15];
  }
  return out;
}

// Returns the bytes the signature covers. For the prehashed kind that is a digest built chunk by
// chunk, so memory use stays small; for the legacy kind it is the whole file held in memory.
Outcome<std::vector<std::uint8_t>> message_to_sign(SignatureKind kind, const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Failure{"cannot read the downloaded update: " + path.string()};
  std::vector<std::uint8_t> message;
  crypto_generichash_state state;
  if (kind == SignatureKind::Prehashed) crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read usually falls short and ends the loop, but gcount still reports its bytes, so
    // they are handled before the stream is tested again.
    auto got = static_cast<std::size_t>(in.gcount());
    auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.data());
    if (kind == SignatureKind::Prehashed)
      crypto_generichash_update(&state, bytes, got);
    else
      message.insert(message.end(), bytes, bytes + got);
  }
  // Reaching the end of the file sets the fail bit too, so only the bad bit is taken as a read
  // error.
  if (in.bad()) return Failure{"cannot read the downloaded update: " + path.string()};
  if (kind == SignatureKind::Prehashed) {
    message.resize(crypto_generichash_BYTES_MAX);
    crypto_generichash_final(&state, message.data(), message.size());
  }
  return message;
}

}  // namespace

Outcome<PublicKey> parse_public_key_file(std::string_view file_text) {
  if (!sodium_ready()) return Failure{"the signature library failed to start"};
  auto all = lines(file_text);
  if (all.size() != 2 || !all[0].starts_with(kUntrusted))
    return Failure{"the update public key is not a minisign public key file"};
  auto bytes = decode_base64(all[1]);
  // The 42 bytes are two algorithm letters, 8 of key id and 32 of key. The size is tested first,
  // which keeps the indexing here and the copies below in bounds.
  if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd')
    return Failure{"the update public key is not a valid minisign Ed25519 key"};
  PublicKey key;
  std::memcpy(key.key_id.data(), bytes->data() + 2, 8);
  std::memcpy(key.key.data(), bytes->data() + 10, 32);
  return key;
}

Outcome<PublicKey> parse_public_key_base64(std::string_view base64_text) {
  if (!sodium_ready()) return Failure{"the signature library failed to start"};
  // Base64 is undone twice: this yields the key file's text, whose second line is encoded again.
  auto file = decode_base64(base64_text);
  if (!file) return Failure{"the update public key is not valid Base64 text"};
  return parse_public_key_file(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
}

Outcome<Signature> parse_signature_file(std::string_view file_text) {
  if (!sodium_ready()) return Failure{"the signature library failed to start"};
  auto all = lines(file_text);
  if (all.size() != 4 || !all[0].starts_with(kUntrusted) || !all[2].starts_with(kTrusted))
    return Failure{"the update signature is not a minisign signature file"};
  auto sig = decode_base64(all[1]);
  // Two algorithm letters, 8 bytes of key id and 64 of signature make 74.
  if (!sig || sig->size() != 74 || (*sig)[0] != 'E') return Failure{"the update signature is malformed"};
  Signature out;
  if ((*sig)[1] == 'D')
    out.kind = SignatureKind::Prehashed;
  else if ((*sig)[1] == 'd')
    out.kind = SignatureKind::Legacy;
  else
    return Failure{"the update signature uses an unknown algorithm"};
  std::memcpy(out.key_id.data(), sig->data() + 2, 8);
  std::memcpy(out.signature.data(), sig->data() + 10, 64);
  // The prefix is dropped because the global signature covers only the text after it.
  out.trusted_comment = std::string(all[2].substr(kTrusted.size()));
  auto global = decode_base64(all[3]);
  if (!global || global->size() != 64) return Failure{"the update signature's trusted comment signature is malformed"};
  std::memcpy(out.global_signature.data(), global->data(), 64);
  return out;
}

Status verify_file(const PublicKey& key, const Signature& signature, const std::filesystem::path& path) {
  if (!sodium_ready()) return Failure{"the signature library failed to start"};
  // Comparing ids first gives a wrong key its own message and avoids reading the file. A matching
  // id proves nothing by itself; the two checks below do.
  if (signature.key_id != key.key_id)
    return Failure{"the update was signed with another key (" + hex_key_id(signature.key_id) + ", expected " +
                   hex_key_id(key.key_id) + ")"};
  auto message = message_to_sign(signature.kind, path);
  if (!message) return message.failure();
  if (crypto_sign_verify_detached(signature.signature.data(), message.value().data(), message.value().size(),
                                  key.key.data()) != 0)
    return Failure{"the update's signature does not match its content"};
  // The global signature covers the 64 signature bytes followed by the comment. That ties the two
  // together: a comment taken from another signature file fails here.
  std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), global.data(), global.size(), key.key.data()) != 0)
    return Failure{"the update signature's trusted comment has been altered"};
  return Done{};
}

}  // namespace morvel::updater
