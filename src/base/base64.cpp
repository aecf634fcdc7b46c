#include "base/base64.hpp"

#include <glib.h>

namespace morvel {
namespace {

bool is_base64_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// GLib's decoder skips what it cannot read; text from the page must be exact instead.
bool is_padded_base64(std::string_view text) {
  if (text.size() % 4 != 0) return false;
  std::size_t letters = text.size();
  while (letters > 0 && text.size() - letters < 2 && text[letters - 1] == '=') --letters;
  for (std::size_t i = 0; i < letters; ++i)
    if (!is_base64_letter(text[i])) return false;
  return true;
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string out(text);
  g_free(text);
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  if (!is_padded_base64(text)) return std::nullopt;
  // Room for a last group GLib may write whole before the length says where it ends.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  gint state = 0;
  guint save = 0;
  const gsize length =
      g_base64_decode_step(text.data(), text.size(), reinterpret_cast<guchar*>(out.data()), &state, &save);
  out.resize(length);
  return out;
}

}  // namespace morvel
