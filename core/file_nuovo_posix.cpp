// The POSIX half of core/file_nuovo.h: descriptors, writev, signals.
#include "core/file_nuovo.h"

#include <fcntl.h>
#include <pthread.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/guasti.h"

namespace {

// Permissions a newly created file would get: 0666 less the process umask.
mode_t permessi_nuovo_file() {
  const mode_t maschera = ::umask(0);
  ::umask(maschera);
  return static_cast<mode_t>(0666 & ~maschera);
}

// Writes every piece in order from byte `posizione` of the file with
// gathering writes that say where they go (never through the descriptor's
// shared offset, so that two threads may write different parts of one file),
// retrying short writes and interruptions.
bool scrivi_tutto(int fd, std::span<const std::string_view> pezzi, uint64_t posizione = 0) {
  std::vector<iovec> restanti;
  restanti.reserve(pezzi.size());
  for (std::string_view p : pezzi)
    if (!p.empty()) restanti.push_back({const_cast<char*>(p.data()), p.size()});
  size_t primo = 0;
  while (primo < restanti.size()) {
    const int quanti = static_cast<int>(std::min<size_t>(restanti.size() - primo, IOV_MAX));
    ssize_t n = ::pwritev(fd, &restanti[primo], quanti, static_cast<off_t>(posizione));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    posizione += static_cast<uint64_t>(n);
    for (; primo < restanti.size() && static_cast<size_t>(n) >= restanti[primo].iov_len; ++primo)
      n -= static_cast<ssize_t>(restanti[primo].iov_len);
    if (primo < restanti.size()) {
      restanti[primo].iov_base = static_cast<char*>(restanti[primo].iov_base) + n;
      restanti[primo].iov_len -= static_cast<size_t>(n);
    }
  }
  return true;
}

// The temporary files being written, for the signal handler: fixed slots of
// plain bytes, so that the handler only reads memory and calls unlink.
// A slot is free, taken while its path is copied, or holding a path that the
// handler removes.
// Only the slots taken are ever touched.
enum : int { libero, occupato, pronto };
struct posto_temporaneo {
  std::atomic<int> stato{libero};
  char percorso[PATH_MAX] = {};
};
std::array<posto_temporaneo, massimo_temporanei_annotati> temporanei;

void annota_temporaneo(const std::string& percorso) noexcept {
  if (percorso.size() >= PATH_MAX) return;
  for (posto_temporaneo& p : temporanei) {
    int atteso = libero;
    if (!p.stato.compare_exchange_strong(atteso, occupato)) continue;
    std::memcpy(p.percorso, percorso.c_str(), percorso.size() + 1);
    p.stato.store(pronto);
    return;
  }
  // More than that at once: that one is left to the next run's clean-up.
}

extern "C" void al_segnale(int numero) {
  for (posto_temporaneo& p : temporanei)
    if (p.stato.load() == pronto) ::unlink(p.percorso);
  std::signal(numero, SIG_DFL);
  std::raise(numero);
}

}  // namespace

void pulisci_temporanei_ai_segnali() {
  std::signal(SIGINT, al_segnale);
  std::signal(SIGTERM, al_segnale);
}

void lascia_temporaneo(const std::filesystem::path& percorso) noexcept {
  for (posto_temporaneo& p : temporanei)
    if (p.stato.load() == pronto && percorso.native() == p.percorso) p.stato.store(libero);
}

genere_voce genere_di(const std::filesystem::path& percorso) noexcept {
  struct stat st {};
  if (::lstat(percorso.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? genere_voce::assente : genere_voce::altro;
  return S_ISREG(st.st_mode) ? genere_voce::file_regolare : genere_voce::altro;
}

void controlla_sostituibile(const std::filesystem::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) {
    if (errno == ENOENT) return;
    throw guasto_file("sostituire", p, errno);
  }
  if (S_ISDIR(st.st_mode)) throw guasto_file("sostituire", p, EISDIR);
  if (!S_ISREG(st.st_mode))
    throw guasto_esecuzione("impossibile sostituire " + p.string() +
                            ": non è un file regolare (un collegamento, una FIFO o un dispositivo)");
  const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;  // the rename decides
  int attributi = 0;
  const bool bloccato = ::ioctl(fd, FS_IOC_GETFLAGS, &attributi) == 0 && (attributi & (FS_IMMUTABLE_FL | FS_APPEND_FL));
  ::close(fd);
  if (bloccato) throw guasto_file("sostituire", p, EPERM);
}

namespace {

// A new temporary file beside `percorso`, noted for the signal handler, with
// the permissions of a new file; its descriptor, and its path in `temporaneo`.
int crea_temporaneo(const std::filesystem::path& percorso, std::filesystem::path& temporaneo) {
  std::string modello = (percorso.parent_path() / ("." + percorso.filename().string() + ".XXXXXX")).string();
  // SIGINT and SIGTERM wait while the file is created and noted, so that no
  // file of ours exists that the handler does not know of.
  sigset_t segnali, prima;
  sigemptyset(&segnali);
  sigaddset(&segnali, SIGINT);
  sigaddset(&segnali, SIGTERM);
  ::pthread_sigmask(SIG_BLOCK, &segnali, &prima);
  const int fd = ::mkostemp(modello.data(), O_CLOEXEC);
  const int errno_creazione = errno;
  if (fd >= 0) annota_temporaneo(modello);
  ::pthread_sigmask(SIG_SETMASK, &prima, nullptr);
  if (fd < 0) throw guasto_file("creare", percorso, errno_creazione);
  temporaneo = modello;
  if (::fchmod(fd, permessi_nuovo_file()) != 0) {
    const int e = errno;
    ::close(fd);
    rimuovi_temporaneo(temporaneo);
    throw guasto_file("creare", percorso, e);
  }
  return fd;
}

}  // namespace

std::filesystem::path scrivi_temporaneo(const std::filesystem::path& percorso,
                                        std::span<const std::string_view> pezzi) {
  std::filesystem::path temporaneo;
  const int fd = crea_temporaneo(percorso, temporaneo);
  int errno_guasto = 0;
  if (!scrivi_tutto(fd, pezzi)) errno_guasto = errno;
  if (::close(fd) != 0 && errno_guasto == 0) errno_guasto = errno;
  if (errno_guasto != 0) {
    rimuovi_temporaneo(temporaneo);
    throw guasto_file("scrivere", percorso, errno_guasto);
  }
  return temporaneo;
}

file_temporaneo::file_temporaneo(const std::filesystem::path& destinazione) : destinazione_(destinazione) {
  maniglia_ = crea_temporaneo(destinazione, percorso_);
}

file_temporaneo::~file_temporaneo() {
  if (maniglia_ < 0) return;
  ::close(static_cast<int>(maniglia_));
  rimuovi_temporaneo(percorso_);
}

void file_temporaneo::scrivi_a(uint64_t posizione, std::span<const std::string_view> pezzi) {
  if (!scrivi_tutto(static_cast<int>(maniglia_), pezzi, posizione)) throw guasto_file("scrivere", destinazione_, errno);
}

void file_temporaneo::tronca(uint64_t byte) {
  if (::ftruncate(static_cast<int>(maniglia_), static_cast<off_t>(byte)) != 0)
    throw guasto_file("scrivere", destinazione_, errno);
}

void file_temporaneo::avvia_su_disco([[maybe_unused]] uint64_t posizione, [[maybe_unused]] uint64_t byte) noexcept {
#ifdef SYNC_FILE_RANGE_WRITE
  ::sync_file_range(static_cast<int>(maniglia_), static_cast<off_t>(posizione), static_cast<off_t>(byte),
                    SYNC_FILE_RANGE_WRITE);
#endif
}

std::filesystem::path file_temporaneo::completa() {
  const int fd = static_cast<int>(std::exchange(maniglia_, -1));
  if (::close(fd) != 0) {
    const int e = errno;
    rimuovi_temporaneo(percorso_);
    throw guasto_file("scrivere", destinazione_, e);
  }
  return percorso_;
}

void rinomina_su(const std::filesystem::path& da, const std::filesystem::path& a) {
  if (::rename(da.c_str(), a.c_str()) != 0) throw guasto_file("sostituire", a, errno);
}

void rimuovi_temporaneo(const std::filesystem::path& temporaneo) noexcept {
  ::unlink(temporaneo.c_str());
  lascia_temporaneo(temporaneo);
}

std::string leggi_file(const std::filesystem::path& percorso, size_t limite) {
  const int fd = ::open(percorso.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw guasto_file("aprire", percorso, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    throw guasto_file("leggere", percorso, e);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (S_ISDIR(st.st_mode)) throw guasto_file("leggere", percorso, EISDIR);
    throw guasto_esecuzione("impossibile leggere il file " + percorso.string() +
                            ": non è un file regolare (una FIFO, un dispositivo o un socket)");
  }
  auto troppo_grande = [&] {
    ::close(fd);
    return guasto_esecuzione("impossibile leggere il file " + percorso.string() + ": supera il limite di " +
                             std::to_string(limite) + " byte");
  };
  if (static_cast<uint64_t>(st.st_size) > limite) throw troppo_grande();
  std::string dati;
  dati.resize(static_cast<size_t>(st.st_size));
  size_t letti = 0;
  for (;;) {
    // A file that grows while it is read: on in steps, up to one byte past
    // the limit, which is enough to tell it is over.
    if (letti == dati.size()) {
      if (letti > limite) throw troppo_grande();
      const size_t spazio = limite - letti;
      dati.resize(letti + (spazio >= 65536 ? 65536 : spazio + 1));
    }
    const ssize_t n = ::read(fd, dati.data() + letti, dati.size() - letti);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      throw guasto_file("leggere", percorso, e);
    }
    if (n == 0) break;
    letti += static_cast<size_t>(n);
  }
  if (letti > limite) throw troppo_grande();
  ::close(fd);
  dati.resize(letti);
  return dati;
}
