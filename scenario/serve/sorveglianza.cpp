#include "scenario/serve/sorveglianza.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <thread>

#include "core/file_nuovo.h"
#include "core/guasti.h"

namespace fs = std::filesystem;
using orologio = std::chrono::steady_clock;

namespace {

// IN_MODIFY: every write into a source is an event, so that the quiet time
// runs from the last write and not from the last close.
// IN_OPEN and IN_CLOSE_NOWRITE on the folder are read and dropped: inotify
// merges an event with the one before it in the queue when the two are the
// same, so the watcher's own open of a source, still unread, would swallow a
// writer's open that came just after it. With the folder's copy of each open
// queued between them, no two opens of the file's watch are ever neighbours.
constexpr uint32_t eventi_cartella = IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE |
                                     IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_OPEN | IN_CLOSE_NOWRITE;
// IN_OPEN and IN_CLOSE_NOWRITE on the file only count who has it open: a
// truncating open makes its IN_OPEN before it cuts the file, and its
// IN_MODIFY only after. They are no change.
constexpr uint32_t eventi_file =
    IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_OPEN | IN_CLOSE_NOWRITE;
constexpr uint32_t solo_apertura = IN_OPEN | IN_CLOSE_NOWRITE;
// What tells that a folder's watch is gone: the folder deleted, moved away
// (the watch would follow it elsewhere) or its file system unmounted.
constexpr uint32_t fine_cartella = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

fs::path cartella_di(const fs::path& p) {
  const fs::path c = fs::absolute(p).parent_path();
  return c.empty() ? fs::path("/") : c;
}

// The file watches follow the inode: renewed after every change, and a source
// that is missing for now is simply not watched until it is back.
// The watch of an inode that is no longer a source (an editor's backup, the
// file a rename replaced) is removed, so that its changes start no build.
void rinnova_file(sorveglianza& s) {
  std::vector<int> nuovi;
  for (const fs::path& f : s.file) nuovi.push_back(inotify_add_watch(s.fd, f.c_str(), eventi_file));
  for (const int wd : s.wd_file)
    if (wd >= 0 && std::find(nuovi.begin(), nuovi.end(), wd) == nuovi.end()) inotify_rm_watch(s.fd, wd);
  // Another inode: who had the old one open no longer counts.
  for (size_t i = 0; i < nuovi.size(); ++i)
    if (i >= s.wd_file.size() || nuovi[i] != s.wd_file[i]) s.aperture[i] = 0;
  s.wd_file = std::move(nuovi);
}

int64_t in_ns(const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

sguardo_sorgente guarda(const fs::path& p) {
  sguardo_sorgente g;
  struct stat a {};
  if (stat(p.c_str(), &a) != 0) return g;
  g.presente = true;
  g.dispositivo = a.st_dev, g.inode = a.st_ino, g.dimensione = a.st_size;
  g.modificata_ns = in_ns(a.st_mtim), g.cambiata_ns = in_ns(a.st_ctim);
  return g;
}

bool uguali(const sguardo_sorgente& a, const sguardo_sorgente& b) {
  return a.presente == b.presente && a.dispositivo == b.dispositivo && a.inode == b.inode &&
         a.dimensione == b.dimensione && a.modificata_ns == b.modificata_ns && a.cambiata_ns == b.cambiata_ns;
}

// Looks at each source again; a look that changed starts its moment anew.
void riguarda(sorveglianza& s) {
  for (size_t i = 0; i < s.file.size(); ++i) {
    sguardo_sorgente g = guarda(s.file[i]);
    if (uguali(g, s.sguardi[i])) continue;
    g.da = orologio::now();
    s.sguardi[i] = g;
  }
}

// What event `mask` on source `i` says of its writer: a write opens a save, a
// close of what was written ends it, and so does another inode in its place.
void segna_scrittura(sorveglianza& s, size_t i, uint32_t mask) {
  if (mask & IN_MODIFY) s.in_scrittura[i] = true;
  if (mask & (IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE))
    s.in_scrittura[i] = false;
}

// Who has source `i` open, from the events of its own watch (the folder's
// would count each open twice). An open from before the watch is not seen:
// its close counts for nothing.
void segna_apertura(sorveglianza& s, size_t i, uint32_t mask) {
  if (mask & IN_OPEN) {
    ++s.aperture[i];
    s.ultima_apertura[i] = orologio::now();
  }
  if ((mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) && s.aperture[i] > 0) --s.aperture[i];
  if (mask & (IN_DELETE_SELF | IN_MOVE_SELF)) s.aperture[i] = 0;
}

// Reads what is waiting; true when an event concerns a source or a folder of
// them went away.
bool leggi_eventi(sorveglianza& s) {
  alignas(inotify_event) std::array<char, 16384> buffer;
  bool nostro = false;
  for (;;) {
    const ssize_t n = read(s.fd, buffer.data(), buffer.size());
    if (n <= 0) break;
    for (ssize_t i = 0; i < n;) {
      inotify_event e;
      std::memcpy(&e, buffer.data() + i, sizeof e);
      const std::string nome = e.len > 0 ? std::string(buffer.data() + i + sizeof e) : std::string();
      i += static_cast<ssize_t>(sizeof e + e.len);
      if (e.mask & IN_Q_OVERFLOW) {
        // Events lost: what they said of writers and opens is not known; the
        // looks still tell a save in progress.
        std::fill(s.in_scrittura.begin(), s.in_scrittura.end(), false);
        std::fill(s.aperture.begin(), s.aperture.end(), 0);
        nostro = true;
      }
      for (size_t k = 0; k < s.file.size(); ++k) {
        if (s.wd_file[k] != e.wd || (e.mask & IN_IGNORED)) continue;
        segna_scrittura(s, k, e.mask);
        segna_apertura(s, k, e.mask);
        if (e.mask & ~solo_apertura) nostro = true;
      }
      for (sorveglianza::cartella_sorvegliata& c : s.cartelle) {
        if (c.wd != e.wd) continue;
        if (e.mask & fine_cartella) {
          if (!(e.mask & IN_IGNORED)) inotify_rm_watch(s.fd, c.wd);
          c.wd = -1;
          nostro = true;
          continue;
        }
        // Opens are counted on the file's own watch; the folder's copies
        // only keep them apart.
        if ((e.mask & ~(solo_apertura | IN_ISDIR)) == 0) continue;
        for (const size_t k : c.sorgenti) {
          if (s.file[k].filename() != nome) continue;
          segna_scrittura(s, k, e.mask);
          nostro = true;
        }
      }
    }
  }
  if (nostro) {
    s.in_sospeso = true;
    riguarda(s);
  }
  return nostro;
}

bool manca_cartella(const sorveglianza& s) {
  return std::any_of(s.cartelle.begin(), s.cartelle.end(),
                     [](const sorveglianza::cartella_sorvegliata& c) { return c.wd < 0; });
}

// Sets the watch again on each missing folder that is back; true when one is.
// What was written into it meanwhile made no event, so its return is a change.
bool riprendi_cartelle(sorveglianza& s) {
  bool tornata = false;
  for (sorveglianza::cartella_sorvegliata& c : s.cartelle) {
    if (c.wd >= 0) continue;
    c.wd = inotify_add_watch(s.fd, c.percorso.c_str(), eventi_cartella | IN_ONLYDIR);
    if (c.wd >= 0) tornata = true;
  }
  return tornata;
}

// 0 when `arresto` is readable, 1 for an inotify event, -1 for the time out.
int attendi(const sorveglianza& s, int arresto, int millisecondi) {
  pollfd p[2] = {{s.fd, POLLIN, 0}, {arresto, POLLIN, 0}};
  for (;;) {
    const int r = poll(p, 2, millisecondi);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return -1;
    if (p[1].revents) return 0;
    return 1;
  }
}

}  // namespace

sorveglianza::~sorveglianza() {
  if (fd >= 0) close(fd);
}

void avvia_sorveglianza(sorveglianza& s, const std::vector<fs::path>& file) {
  s.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (s.fd < 0) throw guasto_esecuzione(std::string("inotify non disponibile: ") + std::strerror(errno));
  s.file = file;
  for (const fs::path& f : file) {
    const fs::path c = cartella_di(f);
    const int wd = inotify_add_watch(s.fd, c.c_str(), eventi_cartella | IN_ONLYDIR);
    if (wd < 0)
      throw guasto_esecuzione("impossibile sorvegliare la cartella " + c.string() + ": " + std::strerror(errno));
    auto esistente = std::find_if(s.cartelle.begin(), s.cartelle.end(),
                                  [&](const sorveglianza::cartella_sorvegliata& x) { return x.wd == wd; });
    if (esistente == s.cartelle.end()) esistente = s.cartelle.insert(s.cartelle.end(), {c, wd, {}});
    esistente->sorgenti.push_back(s.in_scrittura.size());
    s.in_scrittura.push_back(false);
    s.aperture.push_back(0);
    s.ultima_apertura.emplace_back();
  }
  s.sguardi.resize(file.size());
  riguarda(s);
  rinnova_file(s);
}

bool attendi_cambio(sorveglianza& s, int arresto, std::chrono::milliseconds quiete,
                    std::chrono::milliseconds massima_attesa) {
  for (;;) {
    const int ricerca = manca_cartella(s) ? static_cast<int>(ricerca_cartella.count()) : -1;
    const int r = s.in_sospeso ? -1 : attendi(s, arresto, ricerca);
    if (r == 0) return false;
    const bool evento = s.in_sospeso || (r > 0 && leggi_eventi(s));
    if (!riprendi_cartelle(s) && !evento) continue;
    const orologio::time_point limite = orologio::now() + massima_attesa;
    for (;;) {
      const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - orologio::now());
      const int r2 =
          attendi(s, arresto, static_cast<int>(std::clamp(resta, std::chrono::milliseconds(0), quiete).count()));
      if (r2 == 0) return false;
      if (r2 < 0) break;
      leggi_eventi(s);
      riprendi_cartelle(s);
      if (orologio::now() >= limite) break;
    }
    rinnova_file(s);
    s.in_sospeso = false;
    return true;
  }
}

namespace {

bool in_scrittura(const sorveglianza& s) {
  return std::find(s.in_scrittura.begin(), s.in_scrittura.end(), true) != s.in_scrittura.end();
}

// The latest time until which an open still outstanding holds the sources
// back: `attesa_aperte` after it came. A writer that opens the file again and
// again is waited for each time; a reader that keeps it open, only once.
orologio::time_point aperte_fino(const sorveglianza& s) {
  orologio::time_point fino{};
  for (size_t i = 0; i < s.aperture.size(); ++i)
    if (s.aperture[i] > 0) fino = std::max(fino, s.ultima_apertura[i] + attesa_aperte);
  return fino;
}

}  // namespace

std::optional<std::vector<sorgente_sorvegliata>> leggi_ferme_ciascuna(sorveglianza& s,
                                                                      std::chrono::milliseconds limite) {
  const orologio::time_point inizio = orologio::now(), fine = inizio + limite;
  const auto poco = momento_fermo / 4;
  for (;;) {
    leggi_eventi(s);
    riguarda(s);  // a look can change before its event
    const orologio::time_point ora = orologio::now();
    orologio::time_point pronte = ora;
    for (const sguardo_sorgente& g : s.sguardi) pronte = std::max(pronte, g.da + momento_fermo);
    if (in_scrittura(s)) pronte = std::max(pronte, ora + poco);
    if (const orologio::time_point fino = aperte_fino(s); ora < fino)
      pronte = std::max(pronte, std::min(ora + poco, fino));
    if (pronte > ora) {
      if (pronte > fine) return std::nullopt;
      std::this_thread::sleep_until(pronte);
      continue;
    }
    // Reading opens each source once: an open that its close balanced by the
    // time the read is done is this one, which holds nothing back.
    const std::vector<int> aperture_prima = s.aperture;
    const std::vector<orologio::time_point> ultima_prima = s.ultima_apertura;
    std::vector<sorgente_sorvegliata> testi;
    for (const fs::path& f : s.file) {
      sorgente_sorvegliata& l = testi.emplace_back();
      try {
        std::error_code e;
        if (fs::is_directory(f, e)) throw guasto_esecuzione("la sorgente " + f.string() + " è una cartella");
        l.testo = leggi_file(f, limite_sorgente);
      } catch (const std::exception& e) {
        l.guasto = e.what();
      }
    }
    leggi_eventi(s);
    for (size_t i = 0; i < s.aperture.size(); ++i)
      if (s.aperture[i] <= aperture_prima[i]) s.ultima_apertura[i] = ultima_prima[i];
    bool ferme = !in_scrittura(s) && orologio::now() >= aperte_fino(s);
    for (size_t i = 0; i < s.file.size(); ++i)
      ferme = ferme && uguali(guarda(s.file[i]), s.sguardi[i]) &&
              (testi[i].guasto || testi[i].testo.size() == size_t(s.sguardi[i].dimensione));
    if (ferme) return testi;
    if (orologio::now() >= fine) return std::nullopt;
  }
}

std::optional<std::vector<std::string>> leggi_ferme(sorveglianza& s, std::chrono::milliseconds limite) {
  std::optional<std::vector<sorgente_sorvegliata>> letti = leggi_ferme_ciascuna(s, limite);
  if (!letti) return std::nullopt;
  std::vector<std::string> testi;
  for (sorgente_sorvegliata& l : *letti) {
    if (l.guasto) throw guasto_esecuzione(*l.guasto);
    testi.push_back(std::move(l.testo));
  }
  return testi;
}
