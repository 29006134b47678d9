/*
 * Turns file names into the route and train of a scenario and back-checks such names before they
 * form new files. Names are taken apart by fixed endings, each piece passes the same validity
 * test, and a piece that fails is replaced by the tool's own with a warning, or its set is
 * skipped. One path starts from two source paths and also serves to find the services beside a
 * line description; the other lists a folder of binary files, pairs them into sets and picks one.
 * Nothing here opens a file's contents, and no state is kept between calls.
 */
#include "core/nomi_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <system_error>

#include "core/guasti.h"
#ifdef _WIN32
#include <windows.h>

#include "core/errori_windows.h"
#endif
#include "core/minuscole.h"

namespace {

// The longest ending the tool adds to an identity ("_" + train + this), and
// what its temporary name adds: "." before, "." and six characters after.
constexpr size_t finale_piu_lungo = sizeof("_rallentamenti.txt") - 1;
// Counts the two dots and the six characters: 1 + 1 + 6 = 8.
constexpr size_t aggiunta_temporaneo = 8;
constexpr size_t nome_file_massimo = 255;

// Windows reserves a device name whatever its case or extension, so only the part before the first
// dot is compared, in lower case: "Con.txt" gives "con" and is refused. "com10" and "com0" pass,
// since the digit must be a single 1 to 9; the length test comes first so that base[3] exists.
bool riservato_windows(std::string_view nome) {
  const std::string base = minuscolo(nome.substr(0, nome.find('.')));
  static constexpr std::array<std::string_view, 4> fissi = {"con", "prn", "aux", "nul"};
  if (std::find(fissi.begin(), fissi.end(), base) != fissi.end()) return true;
  return base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) && base[3] >= '1' && base[3] <= '9';
}

// Returns the whole message, with `cosa` as its subject, or an empty string for a valid name. The
// empty name is dealt with before the tests that call back(), which needs at least one character.
std::string difetto_nome(std::string_view nome, const char* cosa) {
  const std::string chi = std::string(cosa) + " «" + ascii_visibile(nome) + "»";
  if (nome.empty()) return std::string(cosa) + " non può essere vuoto";
  const bool ammesso = std::all_of(nome.begin(), nome.end(), [](char c) {
    // Bytes above 127 fail whether char is signed or not: as negative values they are below the
    // blank, as positive ones above '~'.
    return c >= ' ' && c <= '~' && std::string_view("\\/:*?\"<>|").find(c) == std::string_view::npos;
  });
  if (!ammesso)
    return chi + " può avere solo caratteri ASCII stampabili, senza \\ / : * ? \" < > |: forma i nomi dei file";
  if (nome.back() == '.' || nome.back() == ' ') return chi + " non può finire con un punto o uno spazio";
  if (riservato_windows(nome)) return chi + " è un nome di dispositivo riservato da Windows";
  return "";
}

constexpr std::string_view finale_linea = "_linea.txt";
constexpr std::string_view finale_servizio = "-.txt";

// u8string() gives UTF-8 on every platform, but in char8_t units, which are copied one by one into
// a plain string.
std::string utf8_di(const std::filesystem::path& p) {
  const std::u8string n = p.u8string();
  return {n.begin(), n.end()};
}

// What a file name tells, when it follows the tool's names: the name, or why
// not; `scritto` is what stands in the name's place, valid or not.
struct nome_dal_file {
  std::optional<std::string> nome;
  std::string perche;
  // Set even when `nome` is not: "CON_linea.txt" gives no valid route, yet "CON" is kept here so
  // that "CON_12-.txt" still tells train 12.
  std::optional<std::string> scritto;
};

// "Alfa_linea.txt" gives "Alfa". A file called just "_linea.txt" is refused by the size test, as
// it has nothing before the ending.
nome_dal_file linea_dal_nome(const std::string& file) {
  if (!file.ends_with(finale_linea) || file.size() == finale_linea.size())
    return {std::nullopt, file + " non si chiama <linea>" + std::string(finale_linea), std::nullopt};
  const std::string linea = file.substr(0, file.size() - finale_linea.size());
  if (std::string d = difetto_nome(linea, "il nome della linea"); !d.empty())
    return {std::nullopt, file + ": " + d, linea};
  return {linea, "", linea};
}

nome_dal_file treno_dal_nome(const std::string& file, const std::string& linea) {
  const std::string prefisso = linea + "_";
  if (!file.starts_with(prefisso) || !file.ends_with(finale_servizio) ||
      file.size() <= prefisso.size() + finale_servizio.size())
    return {std::nullopt, file + " non si chiama " + prefisso + "<treno>" + std::string(finale_servizio), std::nullopt};
  // With route "A", "A_12-.txt" has 9 characters, less 2 of prefix and 5 of ending, so 2 remain:
  // "12". The size test above keeps this length at 1 or more.
  const std::string treno = file.substr(prefisso.size(), file.size() - prefisso.size() - finale_servizio.size());
  if (std::string d = difetto_nome(treno, "il numero del treno"); !d.empty())
    return {std::nullopt, file + ": " + d, treno};
  return {treno, "", treno};
}

}  // namespace

// An empty `avviso` is the sign that both names came from the files, so any fallback to the tool's
// own names counts as no identity.
std::optional<std::pair<std::string, std::string>> identita_dai_file(const std::filesystem::path& linea,
                                                                     const std::filesystem::path& servizio) {
  nomi_scelti n = nomi_dai_file(linea, servizio);
  if (!n.avviso.empty()) return std::nullopt;
  return std::pair{std::move(n.nome_linea), std::move(n.numero_treno)};
}

std::vector<std::filesystem::path> servizi_accanto(const std::filesystem::path& linea) {
  namespace fs = std::filesystem;
  std::vector<fs::path> trovati;
  std::error_code e;
  // A bare file name has an empty parent path, which cannot be listed, so "." stands in for it.
  // The results below are joined to the original parent, and so carry no "./" the caller did not
  // write.
  const fs::path cartella = linea.parent_path().empty() ? fs::path(".") : linea.parent_path();
  for (const fs::directory_entry& d : fs::directory_iterator(cartella, e)) {
    const auto id = identita_dai_file(linea, d.path());
    // A train with an underscore is ambiguous: beside "A_linea.txt", the file "A_B_12-.txt" reads
    // as train "B_12" of route A but may be train 12 of route "A_B".
    if (id && id->second.find('_') == std::string::npos && d.is_regular_file(e))
      trovati.push_back(linea.parent_path() / d.path().filename());
  }
  std::sort(trovati.begin(), trovati.end(),
            [](const fs::path& a, const fs::path& b) { return utf8_di(a.filename()) < utf8_di(b.filename()); });
  return trovati;
}

nomi_scelti nomi_dai_file(const std::filesystem::path& linea, const std::filesystem::path& servizio,
                          const std::optional<std::string>& linea_data, const std::optional<std::string>& treno_dato) {
  const nome_dal_file l = linea_dal_nome(utf8_di(linea.filename()));
  nomi_scelti n;
  n.nome_linea = linea_data ? *linea_data : l.nome.value_or(nome_linea_scenario);
  // The service description is named after the line description, even when
  // that name cannot be the route's.
  const nome_dal_file t = treno_dal_nome(utf8_di(servizio.filename()), l.scritto.value_or(n.nome_linea));
  n.numero_treno = treno_dato ? *treno_dato : t.nome.value_or(numero_treno_scenario);
  // These flags mark the names that fell back to the tool's own; they steer the reasons, the
  // labels and the option suggested in the warning.
  bool linea_propria = !linea_data && !l.nome, treno_proprio = !treno_dato && !t.nome;
  std::vector<std::string> perche;
  if (linea_propria) perche.push_back(l.perche);
  if (treno_proprio) perche.push_back(t.perche);
  // Each name is valid alone; together they may be too long for a file name.
  if (!linea_propria && !treno_proprio && (!linea_data || !treno_dato) &&
      !difetto_identita(n.nome_linea, n.numero_treno).empty()) {
    // The reason is taken before the names are replaced, because it depends on the pair that
    // failed. Only a name that was not given is replaced: a 200-character route and a 40-character
    // train, both from files, exceed the limit of 228 and both give way.
    perche.push_back(difetto_identita(n.nome_linea, n.numero_treno));
    if (!linea_data) n.nome_linea = nome_linea_scenario, linea_propria = true;
    if (!treno_dato) n.numero_treno = numero_treno_scenario, treno_proprio = true;
  }
  if (!linea_propria && !treno_proprio) return n;
  const char* dello_strumento = " (dello strumento)";
  n.avviso = "linea «" + n.nome_linea + "»" + (linea_propria ? dello_strumento : "") + ", treno «" + n.numero_treno +
             "»" + (treno_proprio ? dello_strumento : "") + ": ";
  for (size_t i = 0; i < perche.size(); ++i) n.avviso += (i > 0 ? "; " : "") + perche[i];
  n.avviso += linea_propria && treno_proprio ? "; --route e --train li scelgono"
              : linea_propria                ? "; --route la sceglie"
                                             : "; --train lo sceglie";
  return n;
}

std::vector<identita_insieme> insiemi_in_cartella(const std::filesystem::path& cartella) {
  namespace fs = std::filesystem;
  std::vector<std::string> scenari, linee;
  std::vector<std::string> file;
#ifdef _WIN32
  // Listed through the wide API by the folder's long form, so that a folder
  // deeper than the API's 260 characters is read as any other.
  WIN32_FIND_DATAW d;
  const HANDLE h = ::FindFirstFileW((percorso_api(cartella) + L"\\*").c_str(), &d);
  if (h != INVALID_HANDLE_VALUE) {
    // The first find call has already filled `d` with an entry, so it is stored before the next
    // one is asked for.
    do file.push_back(utf8_di(fs::path(d.cFileName)));
    while (::FindNextFileW(h, &d));
    ::FindClose(h);
  }
#else
  std::error_code e;
  // A failed open or step sets `e` and ends the loop without throwing; the names read until then
  // are kept.
  for (fs::directory_iterator i(cartella, e), fine; !e && i != fine; i.increment(e))
    file.push_back(utf8_di(i->path().filename()));
#endif
  // The binary search below needs this order, and the sets come out in it too.
  std::sort(file.begin(), file.end());
  auto presente = [&](const std::string& n) { return std::binary_search(file.begin(), file.end(), n); };
  for (const std::string& f : file) {
    // sizeof counts the closing null, so 11 - 1 = 10 characters are cut, the length of the ending.
    if (f.ends_with("_linea.dat")) linee.push_back(f.substr(0, f.size() - sizeof("_linea.dat") + 1));
    if (f.ends_with(".sim") && presente(f.substr(0, f.size() - 4) + ".dat"))
      scenari.push_back(f.substr(0, f.size() - 4));
  }
  std::vector<identita_insieme> v;
  for (const std::string& s : scenari) {
    identita_insieme x;
    // The longest route wins: with alignment files for "A" and "A_B", "A_B_12" is train 12 of
    // "A_B". The size test demands at least one character of train after the underscore.
    for (const std::string& l : linee)
      if (s.size() > l.size() + 1 && s.starts_with(l + "_") && l.size() > x.nome_linea.size()) x.nome_linea = l;
    if (x.nome_linea.empty()) {
      const size_t u = s.rfind('_');
      if (u == std::string::npos) continue;
      x.nome_linea = s.substr(0, u);
    }
    // Either way the route is followed by an underscore, which the + 1 skips. An empty route or
    // train, as from "_5" or "A_", is then dropped by the identity check.
    x.numero_treno = s.substr(x.nome_linea.size() + 1);
    if (difetto_identita(x.nome_linea, x.numero_treno).empty()) v.push_back(x);
  }
  return v;
}

identita_insieme insieme_da_leggere(const std::filesystem::path& cartella, const std::optional<std::string>& linea_data,
                                    const std::optional<std::string>& treno_dato) {
  // With both names given the folder is not read, and the names are returned unchecked.
  if (linea_data && treno_dato) return {*linea_data, *treno_dato};
  std::vector<identita_insieme> tutti = insiemi_in_cartella(cartella), adatti;
  for (const identita_insieme& x : tutti)
    if ((!linea_data || x.nome_linea == *linea_data) && (!treno_dato || x.numero_treno == *treno_dato))
      adatti.push_back(x);
  if (adatti.size() == 1) return adatti.front();
  const std::string nome = utf8_di(cartella);
  if (tutti.empty())
    throw guasto_esecuzione("la cartella " + nome +
                            " non ha i file binari di uno scenario (<linea>_<treno>.sim e <linea>_<treno>.dat)");
  // Reached only when at least one name was given, since otherwise every set agrees. Asking for
  // route "B" in a folder that holds only "A_1" returns "B" with train 2604. The empty folder must
  // be ruled out first, or it would end here instead of throwing.
  if (adatti.empty()) return {linea_data.value_or(nome_linea_scenario), treno_dato.value_or(numero_treno_scenario)};
  std::string elenco;
  for (const identita_insieme& x : adatti)
    elenco += (elenco.empty() ? "" : " o ") + ("--route " + x.nome_linea + " --train " + x.numero_treno);
  throw guasto_esecuzione("la cartella " + nome + " ha " + std::to_string(adatti.size()) +
                          " scenari: scegline uno con " + elenco);
}

std::string difetto_identita(std::string_view nome_linea, std::string_view numero_treno) {
  if (std::string d = difetto_nome(nome_linea, "il nome della linea"); !d.empty()) return d;
  if (std::string d = difetto_nome(numero_treno, "il numero del treno"); !d.empty()) return d;
  // 255 - 8 - 18 - 1 = 228, the last 1 being the underscore between route and train. Both names
  // are known to be ASCII by now, so their bytes count as characters.
  const size_t massimo = nome_file_massimo - aggiunta_temporaneo - finale_piu_lungo - 1;
  if (nome_linea.size() + numero_treno.size() > massimo)
    return "il nome della linea e il numero del treno insieme possono avere al più " + std::to_string(massimo) +
           " caratteri: formano i nomi dei file, che non ne possono avere più di 255";
  return "";
}

std::string ascii_visibile(std::string_view testo) {
  std::string v;
  for (const char c : testo) {
    if (c >= ' ' && c <= '~') {
      v += c;
    } else {
      // Room for the backslash, the x, two hexadecimal digits and the closing null.
      char x[5];
      // Going through unsigned char keeps the value within 0 to 255; a negative char widened
      // directly would print eight digits. A line feed becomes \x0A.
      std::snprintf(x, sizeof x, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
      v += x;
    }
  }
  return v;
}
