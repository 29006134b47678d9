#include "tool/finestra.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/x.H>
#include <X11/Xlib.h>

#include <chrono>
#include <string>

namespace {

constexpr const char* titolo = "crea_scenario";

// FLTK tells of a finished paint only through draw(): the label records it.
struct etichetta_disegnata : Fl_Box {
  using Fl_Box::Fl_Box;
  bool disegnata = false;
  void draw() override {
    Fl_Box::draw();
    disegnata = true;
  }
};

Fl_Window* Form1 = nullptr;

// Breaks `testo` into lines of at most `larghezza` characters, after a blank
// or a path separator, so that a long file path stays inside the box.
std::string a_capo(const std::string& testo, size_t larghezza) {
  std::string uscita, riga;
  size_t ultimo_taglio = std::string::npos;
  for (char c : testo) {
    riga += c;
    if (c == ' ' || c == '/') ultimo_taglio = riga.size();
    if (riga.size() > larghezza && ultimo_taglio != std::string::npos && ultimo_taglio < riga.size()) {
      uscita += riga.substr(0, ultimo_taglio) + "\n";
      riga.erase(0, ultimo_taglio);
      const size_t taglio = riga.find_last_of(" /");
      ultimo_taglio = taglio == std::string::npos ? taglio : taglio + 1;
    }
  }
  return uscita + riga;
}

}  // namespace

bool apri_schermo() {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return false;
  fl_open_display(d);
  return true;
}

void mostra_finestra() {
  Form1 = new Fl_Window(280, 179, titolo);
  auto* Label1 = new etichetta_disegnata(64, 64, 177, 53, "Attendere");
  Label1->labelfont(FL_HELVETICA_BOLD);
  Label1->labelsize(32);  // 24 point at 96 dots per inch
  Label1->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
  Form1->end();
  Form1->show();

  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!Label1->disegnata && std::chrono::steady_clock::now() < limite) Fl::wait(0.02);
  Fl::flush();
  XSync(fl_display, False);
}

void mostra_messaggio(const std::string& messaggio) {
  std::string testo;  // '@' starts a symbol in an FLTK label; "@@" is a plain '@'
  for (char c : a_capo(messaggio, 64)) {
    testo += c;
    if (c == '@') testo += '@';
  }
  fl_message_title(titolo);
  fl_message_icon()->hide();
  fl_close = "OK";  // the single button, which Return and Escape both press
  fl_message("%s", testo.c_str());
}

void chiudi_finestra() {
  if (Form1 != nullptr) Form1->hide();
  Fl::flush();
}
