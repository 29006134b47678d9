#include "bench/processo.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "core/guasti.h"

extern char** environ;

namespace {

int64_t adesso_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t ns_di(const timeval& t) { return int64_t{t.tv_sec} * 1000000000 + int64_t{t.tv_usec} * 1000; }

// The environment of this process less what would open a window.
std::vector<char*> ambiente_senza_schermo() {
  std::vector<char*> v;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0) v.push_back(*e);
  v.push_back(nullptr);
  return v;
}

std::string leggi_tutto(int fd) {
  std::string dati;
  char blocco[4096];
  for (ssize_t n; (n = ::read(fd, blocco, sizeof blocco)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    dati.append(blocco, static_cast<size_t>(n));
  }
  return dati;
}

}  // namespace

misura_processo esegui_misurato(const std::vector<std::string>& argomenti, const std::filesystem::path& cartella) {
  int tubo[2];
  if (::pipe2(tubo, O_CLOEXEC) != 0) throw guasto_esecuzione("impossibile creare un tubo per il processo figlio");
  posix_spawn_file_actions_t azioni;
  posix_spawn_file_actions_init(&azioni);
  posix_spawn_file_actions_addopen(&azioni, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&azioni, tubo[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&azioni, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&azioni, cartella.c_str());
  std::vector<std::string> copia = argomenti;
  std::vector<char*> argv;
  for (std::string& a : copia) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> ambiente = ambiente_senza_schermo();

  misura_processo m;
  pid_t figlio = 0;
  const int64_t inizio = adesso_ns();
  const int esito = ::posix_spawnp(&figlio, argv[0], &azioni, nullptr, argv.data(), ambiente.data());
  posix_spawn_file_actions_destroy(&azioni);
  ::close(tubo[1]);
  if (esito != 0) {
    ::close(tubo[0]);
    throw guasto_esecuzione("impossibile avviare " + argomenti.front());
  }
  m.uscita = leggi_tutto(tubo[0]);
  ::close(tubo[0]);
  int stato = 0;
  rusage uso{};
  while (::wait4(figlio, &stato, 0, &uso) < 0 && errno == EINTR) {
  }
  m.tempo_ns = adesso_ns() - inizio;
  m.cpu_ns = ns_di(uso.ru_utime) + ns_di(uso.ru_stime);
  m.rss_kib = uso.ru_maxrss;
  if (!WIFEXITED(stato) || WEXITSTATUS(stato) != 0)
    throw guasto_esecuzione("il processo " + argomenti.front() + " è finito con lo stato " +
                            std::to_string(WIFEXITED(stato) ? WEXITSTATUS(stato) : 128 + WTERMSIG(stato)));
  return m;
}
