#include "scenario/serve/ingresso.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "core/guasti.h"
#include "scenario/serve/server_anteprima.h"

namespace {

using orologio = std::chrono::steady_clock;

enum class fase {
  lettura,    // waiting for a request, or for the rest of it
  lavoro,     // a worker is answering it
  scrittura,  // its answer going out
  flusso,     // an event stream
  congedo,    // refused or done: reading what still comes, then closed
};

struct connessione {
  int fd = -1;
  fase f = fase::lettura;
  std::string entrata;  // received and not yet taken by a request
  size_t esaminati = 0;
  std::optional<testa_richiesta> testa;  // the head, once whole, while its body arrives
  std::string uscita;
  size_t scritti = 0;
  bool chiudi = false;  // once the answer is written
  orologio::time_point scadenza;
  orologio::time_point battito;  // event streams: the next comment line
  size_t scartati = 0;
  std::string ip;
  int porta_remota = 0;
};

// One request as the library reads it: whole, from memory; its answer is
// collected in memory for the front door to send.
class richiesta_in_memoria final : public httplib::Stream {
 public:
  richiesta_in_memoria(std::string entrata, std::string ip, int porta_remota, int porta)
      : entrata_(std::move(entrata)), ip_(std::move(ip)), porta_remota_(porta_remota), porta_(porta) {}
  bool is_readable() const override { return letti_ < entrata_.size(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* p, size_t n) override {
    n = std::min(n, entrata_.size() - letti_);
    std::memcpy(p, entrata_.data() + letti_, n);
    letti_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* p, size_t n) override {
    uscita.append(p, n);
    return static_cast<ssize_t>(n);
  }
  void get_remote_ip_and_port(std::string& ip, int& porta) const override { ip = ip_, porta = porta_remota_; }
  void get_local_ip_and_port(std::string& ip, int& porta) const override { ip = "127.0.0.1", porta = porta_; }
  socket_t socket() const override { return INVALID_SOCKET; }

  std::string uscita;

 private:
  std::string entrata_;
  size_t letti_ = 0;
  std::string ip_;
  int porta_remota_, porta_;
};

const char* frase(int stato) {
  switch (stato) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Error";
  }
}

std::string intestazioni_di(int stato, const std::string& tipo) {
  std::string r = "HTTP/1.1 " + std::to_string(stato) + " " + frase(stato) + "\r\n";
  for (const auto& [nome, valore] : intestazioni_comuni()) r += nome + ": " + valore + "\r\n";
  return r + "Content-Type: " + tipo + "\r\n";
}

// An answer of the front door's own, after which the connection closes.
std::string risposta_propria(int stato, const std::string& testo, bool corpo = true, const std::string& altre = "") {
  const std::string c = testo + "\n";
  return intestazioni_di(stato, "text/plain; charset=utf-8") + altre + "Content-Length: " + std::to_string(c.size()) +
         "\r\nConnection: close\r\n\r\n" + (corpo ? c : "");
}

// Compares the secret in a time that does not depend on where it differs.
bool stesso_gettone(std::string_view dato, const std::string& gettone) {
  unsigned char diversi = dato.size() == gettone.size() ? 0 : 1;
  for (size_t i = 0; i < gettone.size(); ++i)
    diversi |= static_cast<unsigned char>((i < dato.size() ? dato[i] : 0) ^ gettone[i]);
  return diversi == 0;
}

void chiudi_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// A listening socket on the loopback address of `famiglia`; -1 with errno set.
int presa_in_ascolto(int famiglia, int porta) {
  const int fd = socket(famiglia, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int uno = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
  int esito = -1;
  if (famiglia == AF_INET) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    esito = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  } else {
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &uno, sizeof uno);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(static_cast<uint16_t>(porta));
    a.sin6_addr = in6addr_loopback;
    esito = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  if (esito != 0 || listen(fd, SOMAXCONN) != 0) {
    const int e = errno;
    close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

int porta_di(int fd) {
  sockaddr_in a{};
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  return ntohs(a.sin_port);
}

struct fatto {
  uint64_t id;
  std::string uscita;
  bool chiudi;
};

}  // namespace

struct ingresso::stato {
  server_instradato& svr;
  std::string gettone;
  misure_ingresso m;
  int porta = 0;
  std::vector<int> prese;
  int sveglia = -1;  // an eventfd: a worker's answer, a new build, the stop
  std::map<uint64_t, connessione> connessioni;
  uint64_t prossimo = 1;
  std::atomic<bool> fermo{false};
  std::atomic<int> annunciata{0};
  int inviata = 0;  // the build the streams were last told of
  std::mutex m_eventi;
  std::vector<std::string> eventi;  // other events, whole, waiting for the streams
  // The last of each name: a state (the editor's cursor) that a page opened or
  // reloaded after it, or a stream reconnected, must still be told.
  std::map<std::string, std::string> ultimi;
  std::mutex m_fatti;
  std::vector<fatto> fatti;
  std::unique_ptr<httplib::ThreadPool> lavoratori;

  stato(server_instradato& s, std::string g, const misure_ingresso& mi) : svr(s), gettone(std::move(g)), m(mi) {}

  void svegliati() {
    const uint64_t uno = 1;
    [[maybe_unused]] const ssize_t n = ::write(sveglia, &uno, sizeof uno);
  }

  void ascolta(int chiesta);
  void accetta(int presa);
  bool libera_un_posto();
  void leggi(connessione& c);
  void avanza(uint64_t id, connessione& c);
  void instrada(uint64_t id, connessione& c, const testa_richiesta& t);
  void rifiuta(connessione& c, int codice, const std::string& motivo, bool corpo = true, const std::string& altre = "");
  void scrivi(connessione& c);
  void apri_flusso(connessione& c);
  void accoda_flusso(connessione& c, const std::string& t);
  void raccogli_fatti();
  void annuncia_ai_flussi();
  void scadenze(orologio::time_point ora);
};

void ingresso::stato::ascolta(int chiesta) {
  for (int prova = 0; prova < 20; ++prova) {
    const int v4 = presa_in_ascolto(AF_INET, chiesta);
    if (v4 < 0) {
      if (chiesta != 0) throw guasto_esecuzione("la porta " + std::to_string(chiesta) + " di 127.0.0.1 non è libera");
      throw guasto_esecuzione(std::string("nessuna porta libera su 127.0.0.1: ") + std::strerror(errno));
    }
    porta = porta_di(v4);
    const int v6 = presa_in_ascolto(AF_INET6, porta);
    if (v6 >= 0 || (errno != EADDRINUSE)) {
      // Without a ::1 (EADDRNOTAVAIL, EAFNOSUPPORT) the preview is on 127.0.0.1 alone.
      prese = {v4};
      if (v6 >= 0) prese.push_back(v6);
      return;
    }
    close(v4);
    if (chiesta != 0) throw guasto_esecuzione("la porta " + std::to_string(chiesta) + " di ::1 non è libera");
  }
  throw guasto_esecuzione("nessuna porta libera sia su 127.0.0.1 sia su ::1");
}

// The oldest connection still waiting for its request gives its place.
bool ingresso::stato::libera_un_posto() {
  auto scelta = connessioni.end();
  for (auto i = connessioni.begin(); i != connessioni.end(); ++i)
    if (i->second.f == fase::lettura && (scelta == connessioni.end() || i->second.scadenza < scelta->second.scadenza))
      scelta = i;
  if (scelta == connessioni.end()) return false;
  chiudi_fd(scelta->second.fd);
  connessioni.erase(scelta);
  return true;
}

void ingresso::stato::accetta(int presa) {
  for (;;) {
    sockaddr_storage a{};
    socklen_t n = sizeof a;
    const int fd = accept4(presa, reinterpret_cast<sockaddr*>(&a), &n, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    if (connessioni.size() >= m.connessioni && !libera_un_posto()) {
      const std::string r = risposta_propria(503, "l'anteprima ha troppe connessioni aperte: riprova");
      [[maybe_unused]] const ssize_t scritti = send(fd, r.data(), r.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      close(fd);
      continue;
    }
    const int uno = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
    connessione c;
    c.fd = fd;
    c.scadenza = orologio::now() + m.attesa_richiesta;
    char ip[INET6_ADDRSTRLEN] = "";
    if (a.ss_family == AF_INET) {
      const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
      inet_ntop(AF_INET, &v4->sin_addr, ip, sizeof ip);
      c.porta_remota = ntohs(v4->sin_port);
    } else {
      const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
      inet_ntop(AF_INET6, &v6->sin6_addr, ip, sizeof ip);
      c.porta_remota = ntohs(v6->sin6_port);
    }
    c.ip = ip;
    connessioni.emplace(prossimo++, std::move(c));
  }
}

void ingresso::stato::rifiuta(connessione& c, int codice, const std::string& motivo, bool corpo,
                              const std::string& altre) {
  c.uscita = risposta_propria(codice, motivo, corpo, altre);
  c.scritti = 0;
  c.chiudi = true;
  c.f = fase::scrittura;
  c.scadenza = orologio::now() + m.attesa_risposta;
}

// One read, never past what a request may hold.
void ingresso::stato::leggi(connessione& c) {
  const size_t massimo = m.limiti.testa + m.limiti.corpo + 1;
  char buffer[16384];
  const size_t n = std::min(sizeof buffer, massimo - std::min(massimo, c.entrata.size()));
  const ssize_t letti = n == 0 ? 0 : recv(c.fd, buffer, n, 0);
  if (letti < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (letti <= 0) {
    chiudi_fd(c.fd);
    return;
  }
  c.entrata.append(buffer, static_cast<size_t>(letti));
}

// What the bytes received so far make: nothing yet, a refusal or a request.
void ingresso::stato::avanza(uint64_t id, connessione& c) {
  if (c.f != fase::lettura || c.fd < 0) return;
  if (!c.testa) {
    int rifiuto = 0;
    const size_t lunghezza = fine_testa(c.entrata, c.esaminati, m.limiti, &rifiuto);
    if (rifiuto != 0)
      return rifiuta(c, rifiuto,
                     rifiuto == 414 ? "riga di richiesta oltre " + std::to_string(m.limiti.riga) + " byte"
                                    : "intestazioni oltre " + std::to_string(m.limiti.testa) + " byte in tutto, " +
                                          std::to_string(m.limiti.intestazione) + " ciascuna");
    if (lunghezza == 0) return;
    testa_richiesta t = esamina_testa(std::string_view(c.entrata).substr(0, lunghezza), m.limiti);
    if (t.rifiuto != 0) return rifiuta(c, t.rifiuto, t.motivo, t.metodo != "HEAD");
    c.testa = std::move(t);
  }
  if (c.entrata.size() < c.testa->lunghezza + c.testa->corpo) return;  // the body is on its way
  const testa_richiesta t = std::move(*c.testa);
  c.testa.reset();
  instrada(id, c, t);
}

void ingresso::stato::instrada(uint64_t id, connessione& c, const testa_richiesta& t) {
  const bool corpo = t.metodo != "HEAD";
  if (!host_ammesso(t.host, porta))
    return rifiuta(c, 403,
                   "richiesta rifiutata: l'anteprima risponde solo a localhost, 127.0.0.1 e [::1] sulla porta " +
                       std::to_string(porta),
                   corpo);
  const std::string_view b = t.bersaglio;
  const std::string_view segmento = b.substr(1, b.find_first_of("/?", 1) - 1);
  if (!stesso_gettone(segmento, gettone))
    return rifiuta(c, 404, "non trovato: l'anteprima serve solo le sue pagine", corpo);
  std::string resto(b.substr(1 + segmento.size()));
  if (resto.empty() || resto.front() == '?')
    return rifiuta(c, 301, "la pagina è in /" + gettone + "/", corpo, "Location: /" + gettone + "/\r\n");

  // The request for the library: its target without the token, each line
  // ended by CR LF (the library skips a line ended by LF alone).
  std::string richiesta = t.metodo + " " + resto + " " + t.versione + "\r\n";
  for (size_t da = c.entrata.find('\n') + 1; da < t.lunghezza;) {
    const size_t lf = c.entrata.find('\n', da);
    const size_t fine = lf > da && c.entrata[lf - 1] == '\r' ? lf - 1 : lf;
    richiesta.append(c.entrata, da, fine - da).append("\r\n");
    da = lf + 1;
  }
  richiesta.append(c.entrata, t.lunghezza, t.corpo);
  c.entrata.erase(0, t.lunghezza + t.corpo);
  c.esaminati = 0;

  if (t.metodo == "GET" && resto.substr(0, resto.find('?')) == "/eventi") return apri_flusso(c);
  c.f = fase::lavoro;
  lavoratori->enqueue([this, id, richiesta = std::move(richiesta), ip = c.ip, remota = c.porta_remota]() mutable {
    if (fermo) return;
    richiesta_in_memoria s(std::move(richiesta), std::move(ip), remota, porta);
    bool chiusa = false;
    bool riuscita = false;
    try {
      riuscita = svr.rispondi(s, chiusa);
    } catch (const std::exception&) {
      riuscita = false;
    }
    {
      const std::lock_guard<std::mutex> l(m_fatti);
      fatti.push_back({id, std::move(s.uscita), chiusa || !riuscita});
    }
    svegliati();
  });
}

void ingresso::stato::accoda_flusso(connessione& c, const std::string& t) {
  if (c.uscita.size() - c.scritti + t.size() > m.uscita_flusso) return chiudi_fd(c.fd);
  if (c.scritti == c.uscita.size()) {
    c.uscita.clear();
    c.scritti = 0;
    c.scadenza = orologio::now() + m.attesa_risposta;
  }
  c.uscita += t;
}

void ingresso::stato::apri_flusso(connessione& c) {
  const size_t aperti = static_cast<size_t>(
      std::count_if(connessioni.begin(), connessioni.end(), [](const auto& x) { return x.second.f == fase::flusso; }));
  if (aperti >= m.flussi)
    return rifiuta(c, 503, "troppi flussi di eventi aperti (" + std::to_string(m.flussi) + "): chiudi qualche pagina");
  c.f = fase::flusso;
  c.uscita.clear();
  c.scritti = 0;
  c.battito = orologio::now() + m.battito;
  // Without a length: the stream lasts as long as the connection.
  std::string inizio = intestazioni_di(200, "text/event-stream") + "Connection: close\r\n\r\nretry: 1000\n\n" +
                       "event: costruzione\ndata: " + std::to_string(inviata) + "\n\n";
  {
    const std::lock_guard<std::mutex> l(m_eventi);
    for (const auto& [nome, e] : ultimi) inizio += e;
  }
  accoda_flusso(c, inizio);
}

void ingresso::stato::annuncia_ai_flussi() {
  std::vector<std::string> altri;
  {
    const std::lock_guard<std::mutex> l(m_eventi);
    altri.swap(eventi);
  }
  for (const std::string& e : altri)
    for (auto& [id, c] : connessioni)
      if (c.f == fase::flusso && c.fd >= 0) accoda_flusso(c, e);
  const int n = annunciata;
  if (n == inviata) return;
  inviata = n;
  const std::string evento = "event: costruzione\ndata: " + std::to_string(n) + "\n\n";
  for (auto& [id, c] : connessioni)
    if (c.f == fase::flusso && c.fd >= 0) accoda_flusso(c, evento);
}

void ingresso::stato::scrivi(connessione& c) {
  while (c.scritti < c.uscita.size()) {
    const ssize_t n = send(c.fd, c.uscita.data() + c.scritti, c.uscita.size() - c.scritti, MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) return chiudi_fd(c.fd);
    c.scritti += static_cast<size_t>(n);
  }
  if (c.f == fase::flusso) return;
  c.uscita = std::string();
  c.scritti = 0;
  if (c.chiudi) {
    shutdown(c.fd, SHUT_WR);
    c.f = fase::congedo;
    c.scartati = 0;
    c.scadenza = orologio::now() + m.congedo;
    return;
  }
  c.f = fase::lettura;
  c.scadenza = orologio::now() + m.attesa_richiesta;
}

void ingresso::stato::raccogli_fatti() {
  std::vector<fatto> f;
  {
    const std::lock_guard<std::mutex> l(m_fatti);
    f.swap(fatti);
  }
  for (fatto& x : f) {
    const auto i = connessioni.find(x.id);
    if (i == connessioni.end()) continue;
    connessione& c = i->second;
    c.uscita = std::move(x.uscita);
    c.scritti = 0;
    c.chiudi = x.chiudi;
    c.f = fase::scrittura;
    c.scadenza = orologio::now() + m.attesa_risposta;
  }
}

void ingresso::stato::scadenze(orologio::time_point ora) {
  for (auto& [id, c] : connessioni) {
    if (c.fd < 0) continue;
    if (c.f == fase::flusso) {
      if (c.scritti < c.uscita.size() && ora >= c.scadenza) {
        chiudi_fd(c.fd);
      } else if (ora >= c.battito) {
        c.battito = ora + m.battito;
        accoda_flusso(c, ": ancora in ascolto\n\n");
      }
      continue;
    }
    if (c.f == fase::lavoro || ora < c.scadenza) continue;
    // A connection idle between requests just closes; one in the middle of a request hears why.
    if (c.f == fase::lettura && (!c.entrata.empty() || c.testa))
      rifiuta(c, 408, "richiesta non arrivata intera entro " + std::to_string(m.attesa_richiesta.count()) + " ms");
    else
      chiudi_fd(c.fd);
  }
}

ingresso::ingresso(server_instradato& instradatore, std::string gettone, int porta, const misure_ingresso& m)
    : s(std::make_unique<stato>(instradatore, std::move(gettone), m)) {
  s->ascolta(porta);
  s->sveglia = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (s->sveglia < 0) {
    for (int& fd : s->prese) chiudi_fd(fd);
    throw guasto_esecuzione(std::string("impossibile creare l'eventfd dell'anteprima: ") + std::strerror(errno));
  }
  // The library builds the tables it parses a request with (its methods, its
  // Range patterns) as local statics, on the first request that needs them;
  // one request of our own, which no route answers, builds them here before
  // any worker exists. Each worker would otherwise find them through the
  // guard's check inlined in the library, which ThreadSanitizer, the library
  // being built without it, cannot see. Its answer is dropped.
  try {
    richiesta_in_memoria prima("GET /- HTTP/1.1\r\nHost: -\r\nRange: bytes=0-0\r\n\r\n", "127.0.0.1", 0, s->porta);
    bool chiusa = false;
    instradatore.rispondi(prima, chiusa);
  } catch (const std::exception&) {
    // A request that fails has built them just as well.
  }
  s->lavoratori = std::make_unique<httplib::ThreadPool>(m.lavoratori);
}

ingresso::~ingresso() {
  s->fermo = true;
  s->lavoratori->shutdown();
  for (auto& [id, c] : s->connessioni) chiudi_fd(c.fd);
  for (int& fd : s->prese) chiudi_fd(fd);
  chiudi_fd(s->sveglia);
}

std::string gettone_casuale() {
  unsigned char byte[16];
  for (size_t letti = 0; letti < sizeof byte;) {
    const ssize_t n = getrandom(byte + letti, sizeof byte - letti, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      throw guasto_esecuzione(std::string("impossibile estrarre il gettone dell'anteprima: ") + std::strerror(errno));
    letti += static_cast<size_t>(n);
  }
  static constexpr char cifre[] = "0123456789abcdef";
  std::string g;
  for (const unsigned char c : byte) g += cifre[c >> 4], g += cifre[c & 15];
  return g;
}

int ingresso::porta() const { return s->porta; }

void ingresso::annuncia(int numero) {
  s->annunciata = numero;
  s->svegliati();
}

void ingresso::annuncia_evento(const std::string& nome, const std::string& dati) {
  {
    const std::lock_guard<std::mutex> l(s->m_eventi);
    // A page that stopped reading must not grow the queue: the stream's own limit closes it.
    if (s->eventi.size() >= 256) s->eventi.erase(s->eventi.begin());
    s->eventi.push_back("event: " + nome + "\ndata: " + dati + "\n\n");
    s->ultimi[nome] = s->eventi.back();
  }
  s->svegliati();
}

void ingresso::ferma() {
  s->fermo = true;
  s->svegliati();
}

void ingresso::servi() {
  stato& x = *s;
  x.inviata = x.annunciata;
  std::vector<pollfd> p;
  std::vector<uint64_t> di;  // the connection of each entry of p past the listeners and the eventfd
  while (!x.fermo) {
    p.clear();
    di.clear();
    for (const int fd : x.prese) p.push_back({fd, POLLIN, 0});
    p.push_back({x.sveglia, POLLIN, 0});
    orologio::time_point prossima = orologio::time_point::max();
    for (auto& [id, c] : x.connessioni) {
      short eventi = 0;
      switch (c.f) {
        case fase::lettura: eventi = POLLIN; break;
        case fase::lavoro: break;
        case fase::scrittura: eventi = POLLOUT; break;
        case fase::flusso: eventi = static_cast<short>(POLLIN | (c.scritti < c.uscita.size() ? POLLOUT : 0)); break;
        case fase::congedo: eventi = POLLIN; break;
      }
      if (c.f != fase::lavoro) prossima = std::min(prossima, c.f == fase::flusso ? c.battito : c.scadenza);
      if (c.f == fase::flusso && c.scritti < c.uscita.size()) prossima = std::min(prossima, c.scadenza);
      // While a worker answers, the socket is not polled: a client gone meanwhile is met when the answer goes out.
      p.push_back({c.f == fase::lavoro ? -1 : c.fd, eventi, 0});
      di.push_back(id);
    }
    int attesa = -1;
    if (prossima != orologio::time_point::max()) {
      const auto resta = std::chrono::ceil<std::chrono::milliseconds>(prossima - orologio::now()).count();
      attesa = static_cast<int>(std::clamp<decltype(resta)>(resta, 0, 60000));
    }
    if (poll(p.data(), p.size(), attesa) < 0 && errno != EINTR) throw guasto_esecuzione("poll dell'anteprima fallito");
    if (x.fermo) break;

    const size_t base = x.prese.size() + 1;
    if (p[base - 1].revents & POLLIN) {
      uint64_t n = 0;
      [[maybe_unused]] const ssize_t letti = ::read(x.sveglia, &n, sizeof n);
      x.raccogli_fatti();
      x.annuncia_ai_flussi();
    }
    for (size_t i = base; i < p.size(); ++i) {
      if (p[i].revents == 0) continue;
      const auto k = x.connessioni.find(di[i - base]);
      if (k == x.connessioni.end()) continue;
      connessione& c = k->second;
      if (c.fd < 0) continue;
      switch (c.f) {
        case fase::lettura:
          x.leggi(c);
          x.avanza(k->first, c);
          break;
        case fase::scrittura:
          x.scrivi(c);
          // A request that came behind the last one.
          if (c.f == fase::lettura) x.avanza(k->first, c);
          break;
        case fase::flusso:
          if (p[i].revents & (POLLIN | POLLHUP | POLLERR)) {
            char scarto[4096];
            const ssize_t n = recv(c.fd, scarto, sizeof scarto, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) chiudi_fd(c.fd);
          }
          if (c.fd >= 0 && (p[i].revents & POLLOUT)) x.scrivi(c);
          break;
        case fase::congedo: {
          char scarto[16384];
          const ssize_t n = recv(c.fd, scarto, sizeof scarto, 0);
          if (n > 0) c.scartati += static_cast<size_t>(n);
          if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR) || c.scartati > x.m.congedo_byte) chiudi_fd(c.fd);
          break;
        }
        case fase::lavoro: break;
      }
    }
    x.scadenze(orologio::now());
    for (auto k = x.connessioni.begin(); k != x.connessioni.end();)
      k = k->second.fd < 0 ? x.connessioni.erase(k) : std::next(k);
    // New connections last, so that the place each takes is counted after the closed ones went.
    for (size_t i = 0; i < x.prese.size(); ++i)
      if (p[i].revents & POLLIN) x.accetta(x.prese[i]);
  }
}
