#include "scenario/serve/sorveglianza.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "core/guasti.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t eventi_cartella = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE | IN_ATTRIB;
constexpr uint32_t eventi_file = IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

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
  for (const fs::path& f : s.file) {
    const int wd = inotify_add_watch(s.fd, f.c_str(), eventi_file);
    if (wd >= 0) nuovi.push_back(wd);
  }
  for (const int wd : s.wd_file)
    if (std::find(nuovi.begin(), nuovi.end(), wd) == nuovi.end()) inotify_rm_watch(s.fd, wd);
  s.wd_file = std::move(nuovi);
}

// Reads what is waiting; true when an event concerns a source.
bool leggi_eventi(const sorveglianza& s) {
  alignas(inotify_event) std::array<char, 16384> buffer;
  bool nostro = false;
  for (;;) {
    const ssize_t n = read(s.fd, buffer.data(), buffer.size());
    if (n <= 0) return nostro;
    for (ssize_t i = 0; i < n;) {
      inotify_event e;
      std::memcpy(&e, buffer.data() + i, sizeof e);
      const std::string nome = e.len > 0 ? std::string(buffer.data() + i + sizeof e) : std::string();
      i += static_cast<ssize_t>(sizeof e + e.len);
      if (e.mask & IN_Q_OVERFLOW) nostro = true;
      if (std::find(s.wd_file.begin(), s.wd_file.end(), e.wd) != s.wd_file.end() && !(e.mask & IN_IGNORED))
        nostro = true;
      for (const sorveglianza::cartella_sorvegliata& c : s.cartelle)
        if (c.wd == e.wd && std::find(c.nomi.begin(), c.nomi.end(), nome) != c.nomi.end()) nostro = true;
    }
  }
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
    if (esistente == s.cartelle.end()) esistente = s.cartelle.insert(s.cartelle.end(), {wd, {}});
    esistente->nomi.push_back(f.filename().string());
  }
  rinnova_file(s);
}

bool attendi_cambio(sorveglianza& s, int arresto, std::chrono::milliseconds quiete,
                    std::chrono::milliseconds massima_attesa) {
  using orologio = std::chrono::steady_clock;
  for (;;) {
    const int r = attendi(s, arresto, -1);
    if (r == 0) return false;
    if (r < 0 || !leggi_eventi(s)) continue;
    const orologio::time_point limite = orologio::now() + massima_attesa;
    for (;;) {
      const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - orologio::now());
      const int r2 = attendi(s, arresto, static_cast<int>(std::clamp(resta, std::chrono::milliseconds(0), quiete).count()));
      if (r2 == 0) return false;
      if (r2 < 0) break;
      leggi_eventi(s);
      if (orologio::now() >= limite) break;
    }
    rinnova_file(s);
    return true;
  }
}
