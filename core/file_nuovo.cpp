#include "core/file_nuovo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/guasti.h"

namespace {

// Permissions a newly created file would get: 0666 less the process umask.
mode_t permessi_nuovo_file() {
  const mode_t maschera = ::umask(0);
  ::umask(maschera);
  return static_cast<mode_t>(0666 & ~maschera);
}

// Writes every piece in order with gathering writes, retrying short writes
// and interruptions.
bool scrivi_tutto(int fd, std::span<const std::string_view> pezzi) {
  std::vector<iovec> restanti;
  restanti.reserve(pezzi.size());
  for (std::string_view p : pezzi)
    if (!p.empty()) restanti.push_back({const_cast<char*>(p.data()), p.size()});
  size_t primo = 0;
  while (primo < restanti.size()) {
    const int quanti = static_cast<int>(std::min<size_t>(restanti.size() - primo, IOV_MAX));
    ssize_t n = ::writev(fd, &restanti[primo], quanti);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (; primo < restanti.size() && static_cast<size_t>(n) >= restanti[primo].iov_len; ++primo)
      n -= static_cast<ssize_t>(restanti[primo].iov_len);
    if (primo < restanti.size()) {
      restanti[primo].iov_base = static_cast<char*>(restanti[primo].iov_base) + n;
      restanti[primo].iov_len -= static_cast<size_t>(n);
    }
  }
  return true;
}

}  // namespace

void scrivi_file_nuovo(const std::filesystem::path& percorso, std::string_view contenuto) {
  scrivi_file_nuovo(percorso, std::span<const std::string_view>(&contenuto, 1));
}

void scrivi_file_nuovo(const std::filesystem::path& percorso, std::span<const std::string_view> pezzi) {
  std::string modello = (percorso.parent_path() / ("." + percorso.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(modello.data(), O_CLOEXEC);
  if (fd < 0) throw guasto_file("creare", percorso, errno);
  const std::filesystem::path temporaneo = modello;

  int errno_guasto = 0;
  std::string operazione;
  if (::fchmod(fd, permessi_nuovo_file()) != 0) {
    errno_guasto = errno, operazione = "creare";
  } else if (!scrivi_tutto(fd, pezzi)) {
    errno_guasto = errno, operazione = "scrivere";
  }
  if (::close(fd) != 0 && errno_guasto == 0) errno_guasto = errno, operazione = "scrivere";
  if (errno_guasto == 0 && ::rename(temporaneo.c_str(), percorso.c_str()) != 0)
    errno_guasto = errno, operazione = "sostituire";
  if (errno_guasto != 0) {
    ::unlink(temporaneo.c_str());
    throw guasto_file(operazione, percorso, errno_guasto);
  }
}

std::string leggi_file(const std::filesystem::path& percorso) {
  std::error_code e;
  if (std::filesystem::is_directory(percorso, e)) throw guasto_file("leggere", percorso, EISDIR);
  errno = 0;
  std::ifstream in(percorso, std::ios::binary);
  if (!in) throw guasto_file("aprire", percorso, errno ? errno : ENOENT);
  std::string dati((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw guasto_file("leggere", percorso, errno ? errno : EIO);
  return dati;
}
