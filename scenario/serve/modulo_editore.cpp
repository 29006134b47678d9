// The serve module's preview for the language server: the same build in
// memory, routes and front door as `scenario serve`, fed with the editor's
// texts instead of the watched files, its clicks handed to the editor. The
// builds after the first run on a thread of the preview, so that the language
// server answers the editor meanwhile.
#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "scenario/common/anteprima_editore.h"
#include "scenario/serve/anteprima.h"
#include "scenario/serve/ingresso.h"
#include "scenario/serve/server_anteprima.h"

namespace {

class anteprima_nel_modulo final : public anteprima_editore {
 public:
  anteprima_nel_modulo(const opzioni_anteprima_editore& o, const std::string& linea, const std::string& servizio)
      : al_clic_(o.al_clic) {
    r_.linea = o.linea;
    r_.servizio = o.servizio;
    r_.nome_linea = o.nome_linea;
    r_.numero_treno = o.treno;
    r_.con_tracciato = o.con_tracciato;
    r_.scrivi = false;
    // The state is published before the server answers its first request.
    testi_sorgenti primi;
    primi.linea = linea;
    primi.servizio = servizio;
    pubblica(p_, costruisci_anteprima(r_, ++numero_, std::move(primi)));
    prepara_server(svr_, p_, [this](const std::string& file, int riga) { return clic(file, riga); });
    const std::string gettone = gettone_casuale();
    porta_ = std::make_unique<ingresso>(svr_, gettone, 0);
    porta_->annuncia(numero_);
    indirizzo_ = "http://127.0.0.1:" + std::to_string(porta_->porta()) + "/" + gettone + "/";
    servizio_ = std::thread([this] {
      try {
        porta_->servi();
      } catch (const std::exception& e) {
        std::cerr << "scenario lsp: l'anteprima si è fermata: " << e.what() << std::endl;
      }
    });
    costruttore_ = std::thread([this] { costruisci_in_ordine(); });
  }

  // A build in flight is finished, not shown, before the server stops.
  ~anteprima_nel_modulo() override {
    {
      const std::lock_guard<std::mutex> l(m_);
      fine_ = true;
    }
    cambio_.notify_one();
    if (costruttore_.joinable()) costruttore_.join();
    porta_->ferma();
    if (servizio_.joinable()) servizio_.join();
  }

  std::string indirizzo() const override { return indirizzo_; }

  void aggiorna(const std::string& linea, const std::string& servizio) override {
    {
      const std::lock_guard<std::mutex> l(m_);
      testi_sorgenti t;
      t.linea = linea;
      t.servizio = servizio;
      in_attesa_ = std::move(t);
    }
    cambio_.notify_one();
  }

  void cursore(const std::string& file, int riga) override {
    porta_->annuncia_evento("cursore", nlohmann::json{{"file", file}, {"riga", riga}}.dump());
  }

 private:
  // The build thread: the newest texts, one build at a time. A build whose
  // texts were replaced while it ran is dropped, and the newer texts built at
  // once: the page never goes back to an older text.
  void costruisci_in_ordine() {
    for (;;) {
      testi_sorgenti t;
      {
        std::unique_lock<std::mutex> l(m_);
        cambio_.wait(l, [this] { return fine_ || in_attesa_; });
        if (fine_) return;
        t = std::move(*in_attesa_);
        in_attesa_.reset();
      }
      esito_anteprima e = costruisci_anteprima(r_, ++numero_, std::move(t));
      {
        const std::lock_guard<std::mutex> l(m_);
        if (fine_) return;
        if (in_attesa_) continue;
      }
      pubblica(p_, e);
      porta_->annuncia(numero_);
    }
  }

  // Only a record of the pair's two files goes to the editor.
  bool clic(const std::string& file, int riga) {
    if (file != r_.linea.string() && file != r_.servizio.string()) return false;
    al_clic_(file, riga);
    return true;
  }

  std::function<void(const std::string&, int)> al_clic_;
  richiesta_costruzione r_;
  std::mutex m_;  // guards in_attesa_ and fine_
  std::condition_variable cambio_;
  std::optional<testi_sorgenti> in_attesa_;  // the newest texts not yet built
  bool fine_ = false;
  int numero_ = 0;  // the last build started; the build thread's after the first
  pubblicazione p_;
  server_instradato svr_;
  std::unique_ptr<ingresso> porta_;
  std::string indirizzo_;
  std::thread servizio_;
  std::thread costruttore_;
};

}  // namespace

extern "C" anteprima_editore* scenario_serve_editore(const opzioni_anteprima_editore* o, const std::string* linea,
                                                     const std::string* servizio, std::string* errore) {
  try {
    return new anteprima_nel_modulo(*o, *linea, *servizio);
  } catch (const std::exception& e) {
    *errore = e.what();
    return nullptr;
  }
}
