/*
 * Writes a file through a hidden temporary beside the target, renamed over it only once complete,
 * so a failed write leaves the old content in place. It also reads whole files back; failures on
 * both paths are thrown with their errno.
 */
#include "app/file_nuovo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

#include "app/guasti.h"

namespace {

// Permissions a newly created file would get: 0666 less the process umask.
mode_t permessi_nuovo_file() {
  // umask can be read only by setting it, so the second call puts the old value back.
  const mode_t maschera = ::umask(0);
  ::umask(maschera);
  // With a umask of 022 this gives 0644.
  return static_cast<mode_t>(0666 & ~maschera);
}

// Writes everything, retrying short writes and interruptions.
bool scrivi_tutto(int fd, std::string_view dati) {
  while (!dati.empty()) {
    const ssize_t n = ::write(fd, dati.data(), dati.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    dati.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

void scrivi_file_nuovo(const std::filesystem::path& percorso, std::string_view contenuto) {
  // Same folder as the target, because rename cannot cross file systems.
  std::string modello = (percorso.parent_path() / ("." + percorso.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(modello.data(), O_CLOEXEC);
  if (fd < 0) throw guasto_file("creare", percorso, errno);
  const std::filesystem::path temporaneo = modello;

  int errno_guasto = 0;
  std::string operazione;
  // mkostemp creates the file with mode 0600, hence the change.
  if (::fchmod(fd, permessi_nuovo_file()) != 0) {
    errno_guasto = errno, operazione = "creare";
  } else if (!scrivi_tutto(fd, contenuto)) {
    errno_guasto = errno, operazione = "scrivere";
  }
  // Close can report a late write error, but an earlier failure keeps its own errno.
  if (::close(fd) != 0 && errno_guasto == 0) errno_guasto = errno, operazione = "scrivere";
  if (errno_guasto == 0 && ::rename(temporaneo.c_str(), percorso.c_str()) != 0)
    errno_guasto = errno, operazione = "sostituire";
  if (errno_guasto != 0) {
    ::unlink(temporaneo.c_str());
    throw guasto_file(operazione, percorso, errno_guasto);
  }
}

std::string leggi_file(const std::filesystem::path& percorso) {
  errno = 0;
  std::ifstream in(percorso, std::ios::binary);
  // errno was cleared above, so 0 means the stream left no cause.
  if (!in) throw guasto_file("aprire", percorso, errno ? errno : ENOENT);
  std::string dati((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw guasto_file("leggere", percorso, errno ? errno : EIO);
  return dati;
}
