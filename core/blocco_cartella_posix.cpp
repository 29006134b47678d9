// The folder lock of core/insieme_file.h on POSIX: flock on the open folder.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "core/guasti.h"
#include "core/insieme_file.h"

blocco_cartella::blocco_cartella(const std::filesystem::path& cartella, const std::function<void()>& in_attesa) {
  const int fd = ::open(cartella.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw guasto_cartella("aprire", cartella, errno);
  maniglia_ = fd;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return;
  if (errno == EWOULDBLOCK && in_attesa) in_attesa();
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int e = errno;
    ::close(fd);
    throw guasto_cartella("bloccare", cartella, e);
  }
}

blocco_cartella::~blocco_cartella() {
  if (maniglia_ >= 0) ::close(static_cast<int>(maniglia_));
}
