#include "scenario/lsp/documenti_aperti.h"

namespace {

int cifra_esadecimale(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::filesystem::path> percorso_da_uri(const std::string& uri) {
  const std::string schema = "file://";
  if (uri.compare(0, schema.size(), schema) != 0) return std::nullopt;
  std::string p;
  for (size_t i = schema.size(); i < uri.size(); ++i) {
    if (uri[i] != '%') {
      p += uri[i];
      continue;
    }
    if (i + 2 >= uri.size()) return std::nullopt;
    const int a = cifra_esadecimale(uri[i + 1]), b = cifra_esadecimale(uri[i + 2]);
    if (a < 0 || b < 0) return std::nullopt;
    p += static_cast<char>(a * 16 + b);
    i += 2;
  }
  // "file:///C:/x" on Windows: the drive letter follows the slash.
  if (p.size() >= 3 && p[0] == '/' && p[2] == ':') p.erase(0, 1);
  if (p.empty() || p.find('\0') != std::string::npos) return std::nullopt;
  // The URI's bytes are UTF-8 on every system (on Windows a narrow path
  // would read them in the ANSI code page).
  return std::filesystem::path(std::u8string(p.begin(), p.end())).lexically_normal();
}

std::string uri_da_percorso(const std::filesystem::path& p) {
  static const char* cifre = "0123456789ABCDEF";
  const std::u8string g8 = p.generic_u8string();
  const std::string g(g8.begin(), g8.end());
  std::string u = "file://";
  if (!g.empty() && g[0] != '/') u += '/';
  for (const char c : g) {
    const auto b = static_cast<unsigned char>(c);
    const bool libero = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                        std::string_view("/-._~:").find(c) != std::string_view::npos;
    if (libero) {
      u += c;
    } else {
      u += '%';
      u += cifre[b >> 4];
      u += cifre[b & 15];
    }
  }
  return u;
}

const documento_aperto* aperto_per_percorso(const documenti_aperti& d, const std::filesystem::path& p) {
  for (const auto& [uri, doc] : d)
    if (!doc.percorso.empty() && doc.percorso == p) return &doc;
  return nullptr;
}
