#!/usr/bin/python3
"""`scenario serve` in a real browser: headless Chromium, driven through
python3-selenium and the Debian chromedriver, opens the page of the embedded
route and follows the author's saves without reloading.

Usage: prova_browser.py SCENARIO [--schermata FILE.png]
Exits 0 when every check holds, 1 when one fails, 77 (skipped) without
chromedriver or selenium.
"""
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request
import zlib

try:
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.action_chains import ActionChains

    from chromium_senza_schermo import DRIVER, apri_chromium, opzioni_chromium
except ImportError:
    print("selenium non disponibile: prova saltata")
    sys.exit(77)
if not os.path.exists(DRIVER):
    print(DRIVER + " non c'è: prova saltata")
    sys.exit(77)


def attendi(condizione, secondi, cosa):
    limite = time.monotonic() + secondi
    while time.monotonic() < limite:
        try:
            v = condizione()
            if v:
                return v
        except Exception:
            pass
        time.sleep(0.1)
    raise AssertionError("dopo %d s: %s" % (secondi, cosa))


def pixel_png(dati):
    """The distinct colours of a PNG of 8-bit RGB or RGBA pixels."""
    assert dati[:8] == b"\x89PNG\r\n\x1a\n", "non è un PNG"
    i, idat = 8, b""
    while i < len(dati):
        n, tipo = struct.unpack(">I4s", dati[i:i + 8])
        corpo = dati[i + 8:i + 8 + n]
        if tipo == b"IHDR":
            larghezza, altezza, bit, colore = struct.unpack(">IIBB", corpo[:10])
        elif tipo == b"IDAT":
            idat += corpo
        i += 12 + n
    assert bit == 8 and colore in (2, 6), "PNG di un tipo inatteso"
    bpp = 3 if colore == 2 else 4
    grezzi = zlib.decompress(idat)
    riga = larghezza * bpp
    prima = bytearray(riga)
    colori = set()
    for y in range(altezza):
        filtro = grezzi[y * (riga + 1)]
        r = bytearray(grezzi[y * (riga + 1) + 1:(y + 1) * (riga + 1)])
        for x in range(riga):
            a = r[x - bpp] if x >= bpp else 0
            b = prima[x]
            c = prima[x - bpp] if x >= bpp else 0
            if filtro == 1:
                r[x] = (r[x] + a) & 255
            elif filtro == 2:
                r[x] = (r[x] + b) & 255
            elif filtro == 3:
                r[x] = (r[x] + (a + b) // 2) & 255
            elif filtro == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                r[x] = (r[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        if y % 4 == 0:
            for x in range(0, riga, bpp * 4):
                colori.add(bytes(r[x:x + 3]))
        prima = r
    return larghezza, altezza, colori


def nomi_stazioni(servizio):
    nomi = []
    for riga in servizio.split("\n"):
        if riga.startswith("stazione,"):
            nomi.append(riga.split(",")[-1].strip())
    return nomi


def testi_pianta(driver):
    return driver.execute_script(
        "return Array.from(document.querySelectorAll('#pianta text.nome_stazione'), t => t.textContent);")


def passa_sopra_stazione(driver, i):
    """The pointer over the i-th station of the plan; its record card, once shown."""
    ActionChains(driver).move_by_offset(0, 0).perform()
    stazione = driver.find_elements(By.CSS_SELECTOR, "#pianta circle.stazione")[i]
    ActionChains(driver).move_to_element(stazione).perform()
    scheda = driver.find_element(By.ID, "scheda")
    return scheda if scheda.is_displayed() else None


def riga_di(testo, inizio, dopo=0):
    """The line (from 1) of the first record after line `dopo` whose line starts with `inizio`."""
    righe = testo.split("\n")
    return next(i + 1 for i, r in enumerate(righe) if i >= dopo and r.startswith(inizio))


def ogni_record_torna(driver):
    """The cursor on each record's line, as the editor tells it, lights its marks and no other."""
    return driver.execute_script("""
        const nodi = [...document.querySelectorAll('#pianta [data-elemento]')];
        const chiavi = [...new Set(nodi.map((n) => n.dataset.elemento))];
        const male = [];
        for (const k of chiavi) {
          const n = nodi.find((x) => x.dataset.elemento === k);
          mostra_cursore({ file: n.dataset.file, riga: Number(n.dataset.riga) });
          const accesi = [...document.querySelectorAll('#pianta .al_cursore')].map((x) => x.dataset.elemento);
          if (!accesi.length || accesi.some((a) => a !== k)) male.push(k + ' -> ' + accesi.join(','));
        }
        return [chiavi, male];""")


def clic_sulla_galleria(driver):
    """A click on the first tunnel, zoomed in on its start, at a point of it that no other mark covers; the
    place it reports."""
    driver.execute_script("""
        const g = immagine.gallerie.find((x) => x.tratti.length);
        vista = { cx: g.punto[0], cy: g.punto[1], s: 0.5 };
        adattata = false;
        disegna();
        chiedi_pianta(true);""")
    posto = attendi(lambda: driver.execute_script("""
        const g = document.querySelector('#pianta polyline.galleria[data-elemento]');
        if (!g) return null;
        const m = g.getScreenCTM(), b = document.getElementById('pianta').getBoundingClientRect();
        for (let i = 0; i < g.points.length; ++i) {
          const p = g.points[i], x = m.a * p.x + m.c * p.y + m.e, y = m.b * p.x + m.d * p.y + m.f;
          if (document.elementFromPoint(x, y) === g) return [x - (b.x + b.width / 2), y - (b.y + b.height / 2)];
        }
        return null;"""), 10, "nessun punto libero di una galleria nella pianta")
    svg = driver.find_element(By.ID, "pianta")
    ActionChains(driver).move_to_element_with_offset(svg, round(posto[0]), round(posto[1])).perform()
    scheda = attendi(lambda: driver.find_element(By.ID, "scheda").is_displayed() and driver.find_element(By.ID, "scheda"),
                     10, "la scheda della galleria non appare")
    assert "Galleria" in scheda.text and "montagna" in scheda.text, scheda.text
    ActionChains(driver).click().perform()
    return attendi(lambda: driver.find_element(By.TAG_NAME, "body").get_attribute("data-clic"), 10,
                   "il clic sulla galleria non va al suo record")


def attesa_nota(indirizzo):
    """The line of the one note the server gives for the embedded route."""
    with urllib.request.urlopen(indirizzo + "stato.json") as r:
        return [d for d in json.load(r)["costruzione"]["diagnostiche"] if d["gravita"] == "nota"][0]["riga"]


def apri_con_open(scenario, cartella, linea, servizio, driver):
    """`scenario serve --open` with an xdg-open of the test's own that notes what it is given."""
    programmi = os.path.join(cartella, "programmi")
    os.mkdir(programmi)
    annotato = os.path.join(cartella, "aperto.txt")
    with open(os.path.join(programmi, "xdg-open"), "w") as f:
        f.write("#!/bin/sh\nprintf '%%s' \"$1\" > '%s'\n" % annotato)
    os.chmod(os.path.join(programmi, "xdg-open"), 0o700)
    ambiente = dict(os.environ, PATH=programmi + ":" + os.environ.get("PATH", "/usr/bin:/bin"))
    server = subprocess.Popen([scenario, "serve", linea, servizio, "--open"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True, env=ambiente)
    try:
        indirizzo = server.stdout.readline().strip()
        rinvio = attendi(lambda: os.path.exists(annotato) and open(annotato).read(), 10, "xdg-open non è stato avviato")
        assert rinvio.startswith("file://") and indirizzo.split("/")[3] not in rinvio, "a xdg-open: %r" % rinvio
        driver.get(rinvio)
        attendi(lambda: driver.current_url == indirizzo, 10, "il file di rinvio non porta a %s" % indirizzo)
        attendi(lambda: driver.find_element(By.TAG_NAME, "body").get_attribute("data-mostrata") == "1", 30,
                "la pagina aperta con --open non mostra la costruzione")
    finally:
        server.send_signal(signal.SIGINT)
        server.wait(15)


def orari_spostati(servizio, minuti):
    """The service with every station time `minuti` later."""
    righe = []
    for riga in servizio.split("\r\n"):
        if riga.startswith("stazione,"):
            c = riga.split(",")
            ore, min_ = int(c[14]), int(c[15])
            if ore or min_:
                t = ore * 60 + min_ + minuti
                c[14], c[15] = " %d" % (t // 60), "%d" % (t % 60)
            riga = ",".join(c)
        righe.append(riga)
    return "\r\n".join(righe)


def treni_del_grafico(driver):
    """The trains drawn on the time-distance chart, each once: {number: stroke colour}."""
    return driver.execute_script("""
        const r = {};
        for (const p of document.querySelectorAll('#tempo polyline.corsa_treno[data-treno]'))
          r[p.dataset.treno] = (r[p.dataset.treno] ? 'doppia ' : '') + p.getAttribute('stroke');
        return r;""")


def clic_sulla_linea(driver, treno):
    """A click on a point of train `treno`'s line, where the pointer meets its stroke."""
    punto = driver.execute_script("""
        const p = document.querySelector('#tempo polyline.presa_treno[data-treno="' + arguments[0] + '"]');
        const s = document.getElementById('tempo').getBoundingClientRect();
        for (const f of [0.5, 0.4, 0.6, 0.3, 0.7]) {
          const q = p.getPointAtLength(p.getTotalLength() * f).matrixTransform(p.getScreenCTM());
          if (document.elementFromPoint(q.x, q.y) === p)
            return [q.x - (s.left + s.width / 2), q.y - (s.top + s.height / 2)];
        }
        return null;""", treno)
    assert punto, "la linea del treno %s non si può toccare" % treno
    ActionChains(driver).move_to_element_with_offset(driver.find_element(By.ID, "tempo"), punto[0], punto[1]) \
        .click().perform()


def prova_treni(scenario, cartella, testo_servizio, driver):
    """`scenario serve LINEA --tutti` on three services of the embedded route: the train graph, its legend, the
    train shown chosen from the legend and from its line, kept across a rebuild; a train stopped by a fatal check
    is failed in the legend and the others stay."""
    treni = os.path.join(cartella, "treni")
    os.mkdir(treni)
    subprocess.run([scenario, "example", "-o", treni], check=True, stdout=subprocess.DEVNULL)
    nomi = nomi_stazioni(testo_servizio)
    rinominata = nomi[2][:4] + "SECONDA"
    secondo = orari_spostati(testo_servizio, 40).replace(", " + nomi[2] + "\r\n", ", " + rinominata + "\r\n")
    fatale = testo_servizio.replace("[segnali]\r\n", "[segnali]\r\nsegnale,    0,   1, 4, 0,  0, 0,    0,  0,0,0, 0\r\n")
    for numero, testo in (("2606", secondo), ("2608", fatale)):
        with open(os.path.join(treni, "Corvignasco_Tirlo_%s-.txt" % numero), "wb") as f:
            f.write(testo.encode("cp1252"))
    server = subprocess.Popen([scenario, "serve", "Corvignasco_Tirlo_linea.txt", "--tutti"], cwd=treni,
                              stdout=subprocess.PIPE, stderr=open(os.path.join(cartella, "serve.err"), "a"), text=True)
    try:
        indirizzo = server.stdout.readline().strip()
        # The page before this one lost its server: what its event stream said
        # of that is not this page's.
        driver.get("about:blank")
        driver.get_log("browser")
        driver.get(indirizzo)
        corpo = lambda: driver.find_element(By.TAG_NAME, "body")
        attendi(lambda: corpo().get_attribute("data-mostrata") == "1", 30, "la pagina dei treni non mostra la costruzione")
        voci = driver.find_elements(By.CSS_SELECTOR, "#legenda_treni button.voce_treno")
        assert [v.get_attribute("data-treno") for v in voci] == ["2604", "2606", "2608"], [v.text for v in voci]
        assert [("fallito" in v.get_attribute("class")) for v in voci] == [False, False, True], [v.text for v in voci]
        assert "controllo fatale" in voci[2].text, voci[2].text
        assert voci[0].get_attribute("aria-pressed") == "true"
        # One line per train with a run, each its own colour; none for the failed one.
        linee = treni_del_grafico(driver)
        assert sorted(linee) == ["2604", "2606"] and len(set(linee.values())) == 2, linee
        assert "ora del giorno" in driver.find_element(By.ID, "titolo_tempo").text
        assert nomi[2] in testi_pianta(driver)

        # The legend's entry: the plan, the title and the diagnostics are 2606's.
        voci[1].click()
        attendi(lambda: corpo().get_attribute("data-treno") == "2606" and rinominata in testi_pianta(driver), 10,
                "il clic sulla legenda non mostra il treno 2606")
        assert "treno 2606" in driver.find_element(By.ID, "titolo").text
        assert nomi[2] not in testi_pianta(driver)
        assert driver.current_url.endswith("#treno=2606"), driver.current_url
        # A rebuild keeps the train shown.
        rinominata_ancora = nomi[2][:4] + "TERZA"
        with open(os.path.join(treni, "Corvignasco_Tirlo_2606-.txt"), "wb") as f:
            f.write(secondo.replace(rinominata, rinominata_ancora).encode("cp1252"))
        attendi(lambda: rinominata_ancora in testi_pianta(driver), 30, "la nuova costruzione del 2606 non appare")
        assert corpo().get_attribute("data-treno") == "2606"
        assert sorted(treni_del_grafico(driver)) == ["2604", "2606"]

        # Its line on the chart: 2604 again.
        clic_sulla_linea(driver, "2604")
        attendi(lambda: corpo().get_attribute("data-treno") == "2604" and nomi[2] in testi_pianta(driver), 10,
                "il clic sulla linea non mostra il treno 2604")
        # The failed train: its diagnostic, no picture, the others still on the chart.
        driver.find_element(By.CSS_SELECTOR, "#legenda_treni button[data-treno='2608']").click()
        attendi(lambda: corpo().get_attribute("data-treno") == "2608" and driver.find_elements(
            By.CSS_SELECTOR, "#diagnostiche li.diagnostica.errore"), 10, "il treno 2608 non mostra il suo errore")
        assert driver.find_element(By.ID, "avviso_superata").is_displayed()
        assert sorted(treni_del_grafico(driver)) == ["2604", "2606"]
        errori = [v["message"] for v in driver.get_log("browser") if v["level"] == "SEVERE"]
        assert not errori, "errori nella console: %s" % errori
    finally:
        server.send_signal(signal.SIGINT)
        server.wait(15)


def main():
    scenario = os.path.abspath(sys.argv[1])
    schermata = sys.argv[sys.argv.index("--schermata") + 1] if "--schermata" in sys.argv else None
    cartella = tempfile.mkdtemp(prefix="prova_serve_")
    server = None
    driver = None
    try:
        subprocess.run([scenario, "example", "-o", cartella], check=True, stdout=subprocess.DEVNULL)
        linea = os.path.join(cartella, "Corvignasco_Tirlo_linea.txt")
        servizio = os.path.join(cartella, "Corvignasco_Tirlo_2604-.txt")
        with open(servizio, "rb") as f:
            testo_servizio = f.read().decode("cp1252")
        nomi = nomi_stazioni(testo_servizio)
        assert len(nomi) >= 3, "la sorgente del servizio non ha stazioni"

        # Relative names, as an author types them: the page shows them as given.
        server = subprocess.Popen([scenario, "serve", os.path.basename(linea), os.path.basename(servizio)],
                                  cwd=cartella, stdout=subprocess.PIPE,
                                  stderr=open(os.path.join(cartella, "serve.err"), "w"), text=True)
        indirizzo = server.stdout.readline().strip()
        # The run's token is the first segment of every path.
        assert re.fullmatch(r"http://127\.0\.0\.1:\d+/[0-9a-f]{32}/", indirizzo), "prima riga: %r" % indirizzo

        opzioni = opzioni_chromium(cartella)
        opzioni.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        scaricati = os.path.join(cartella, "scaricati")
        os.mkdir(scaricati)
        opzioni.add_experimental_option("prefs", {
            "download.default_directory": scaricati, "download.prompt_for_download": False,
            "profile.default_content_setting_values.automatic_downloads": 1})
        driver = apri_chromium(opzioni)
        driver.get(indirizzo)

        # The first build: the names in the plan, both profiles, no diagnostic.
        attendi(lambda: driver.find_element(By.TAG_NAME, "body").get_attribute("data-mostrata") == "1", 30,
                "la pagina non mostra la costruzione n. 1")
        try:
            attendi(lambda: all(n in testi_pianta(driver) for n in nomi), 10, "")
        except AssertionError:
            raise AssertionError("nella pianta mancano stazioni: %s" % [n for n in nomi if n not in testi_pianta(driver)])
        assert driver.find_elements(By.CSS_SELECTOR, "#pianta polyline.linea"), "la pianta non ha la linea"
        for profilo in ("velocita", "pendenza"):
            d = driver.execute_script("const p = document.querySelector('#%s path.gradini'); return p ? p.getAttribute('d') : '';" % profilo)
            assert d.count("H") > 5, "il profilo %s è vuoto" % profilo
        # Only the note of the impossible timetable pair: no banner, a plain "riuscita".
        assert not driver.find_elements(By.CSS_SELECTOR, "#diagnostiche li.errore, #diagnostiche li.avviso"), \
            "diagnostiche inattese"
        note = driver.find_elements(By.CSS_SELECTOR, "#diagnostiche li.diagnostica.nota")
        assert len(note) == 1 and "ROSDINA" in note[0].text, [n.text for n in note]
        assert not driver.find_element(By.ID, "striscione").is_displayed(), "striscione per una costruzione senza avvisi"
        assert driver.find_element(By.ID, "stato_costruzione").text == "Costruzione n. 1: riuscita"
        # The fastest run over the speed profile and on the time-distance chart; ROSDINA's slack is negative.
        for scelta in ("#velocita polyline.corsa.con_fermate", "#tempo polyline.corsa.con_fermate",
                       "#tempo polyline.corsa.senza_fermate"):
            punti = driver.execute_script("const p = document.querySelector('%s'); return p ? p.getAttribute('points') : '';"
                                          % scelta)
            assert punti.count(",") > 50, "%s: la corsa non c'è" % scelta
        assert len(driver.find_elements(By.CSS_SELECTOR, "#tempo circle.punto_orario")) == 6
        assert len(driver.find_elements(By.CSS_SELECTOR, "#tempo circle.punto_orario.in_ritardo")) == 1
        assert len(driver.find_elements(By.CSS_SELECTOR, "#pianta circle.stazione.in_ritardo")) == 1
        # Nothing the page's policy refused, nothing that failed to load.
        errori = [v["message"] for v in driver.get_log("browser") if v["level"] == "SEVERE"]
        assert not errori, "errori nella console: %s" % errori

        # Hover over a station: its record, field names from the shapes, and its source line.
        scheda = attendi(lambda: passa_sopra_stazione(driver, 1), 10, "la scheda del record non appare")
        assert "categoria" in scheda.text and "stazione," in scheda.text, scheda.text
        ActionChains(driver).move_to_element(driver.find_element(By.ID, "titolo")).perform()

        # Every record drawn, both ways: its mark lights for the cursor on its line, and only it; the
        # tunnel too, whose click lands on the line description's tunnel record.
        chiavi, male = ogni_record_torna(driver)
        assert not male, "record che non tornano: %s" % male
        for quale in ("stazioni/", "segnali/", "rallentamenti/", "cartelli/", "gallerie/"):
            assert any(k.startswith(quale) for k in chiavi), "nessun %s nella pianta: %s" % (quale, chiavi)
        with open(linea, "rb") as f:
            testo_linea = f.read().decode("cp1252")
        riga_galleria = riga_di(testo_linea, "montagna")
        assert clic_sulla_galleria(driver) == "%s:%d" % (os.path.basename(linea), riga_galleria)
        ActionChains(driver).move_to_element(driver.find_element(By.ID, "titolo")).perform()
        driver.find_element(By.ID, "adatta").click()

        # A click on the note: the plan centred on ROSDINA's record, ringed, and its place for the editor.
        driver.execute_script("delete document.body.dataset.clic;")
        note[0].click()
        attendi(lambda: driver.find_element(By.TAG_NAME, "body").get_attribute("data-clic") ==
                "%s:%d" % (os.path.basename(servizio), attesa_nota(indirizzo)), 10,
                "il clic sulla nota non va alla sua riga")
        attendi(lambda: driver.find_element(By.TAG_NAME, "body").get_attribute("data-evidenziato"), 10,
                "il clic sulla diagnostica non mostra il record")
        evidenziato = driver.find_element(By.TAG_NAME, "body").get_attribute("data-evidenziato")
        assert evidenziato.endswith(":%d" % attesa_nota(indirizzo)), evidenziato
        centro = driver.execute_script("""
            const c = document.querySelector('#pianta circle.evidenza'), p = document.getElementById('pianta');
            if (!c) return null;
            const a = c.getBoundingClientRect(), b = p.getBoundingClientRect();
            return [a.x + a.width / 2 - (b.x + b.width / 2), a.y + a.height / 2 - (b.y + b.height / 2),
                    b.top, b.bottom, window.innerHeight];""")
        assert centro and abs(centro[0]) < 2 and abs(centro[1]) < 2, "il record non è al centro: %s" % centro
        assert centro[2] < centro[4] and centro[3] > 0, "la pianta non è sullo schermo: %s" % centro
        assert "ROSDINA" in testi_pianta(driver)
        driver.find_element(By.ID, "adatta").click()

        # "Scarica": the three files of the build shown, as the server gives them.
        driver.find_element(By.ID, "scarica").click()
        attesi = {"Corvignasco_Tirlo_linea.dat": "allineamento", "Corvignasco_Tirlo_2604.sim": "scenario",
                  "Corvignasco_Tirlo_2604.dat": "celle"}
        attendi(lambda: set(os.listdir(scaricati)) == set(attesi), 30, "scaricati: %s" % os.listdir(scaricati))
        for nome, quale in attesi.items():
            with urllib.request.urlopen(indirizzo + "scarica?costruzione=1&file=" + quale) as r:
                atteso = r.read()
            with open(os.path.join(scaricati, nome), "rb") as f:
                assert f.read() == atteso, "%s non è il file della costruzione" % nome

        # A tunnel that the next one covers wholly: no mark of it, and the cursor on its line says why.
        with open(linea, "wb") as f:
            doppia = testo_linea.split("\r\n")
            doppia.insert(riga_galleria - 1, doppia[riga_galleria - 1])
            f.write("\r\n".join(doppia).encode("cp1252"))
        attendi(lambda: driver.find_element(By.TAG_NAME, "body").get_attribute("data-mostrata") == "2", 30,
                "la pagina non mostra la costruzione con la galleria coperta")
        driver.execute_script("mostra_cursore({file: arguments[0], riga: arguments[1]});",
                              os.path.basename(linea), riga_galleria)
        corpo = driver.find_element(By.TAG_NAME, "body")
        assert corpo.get_attribute("data-accesi") == "0", corpo.get_attribute("data-accesi")
        notizia = driver.find_element(By.ID, "notizia").text
        assert "coprono" in notizia and ":%d:" % riga_galleria in notizia, notizia
        driver.execute_script("mostra_cursore({file: arguments[0], riga: arguments[1]});",
                              os.path.basename(linea), riga_galleria + 1)
        assert driver.find_elements(By.CSS_SELECTOR, "#pianta polyline.galleria.al_cursore"), \
            "la galleria che copre non si accende"
        with open(linea, "wb") as f:
            f.write(testo_linea.encode("cp1252"))
        attendi(lambda: driver.find_element(By.TAG_NAME, "body").get_attribute("data-mostrata") == "3", 30,
                "la linea di partenza non torna")

        # A station renamed in the service description: the page follows without reloading.
        driver.execute_script("window.__stessa_pagina = true;")
        vecchio = nomi[1]
        nuovo = vecchio[:4] + "NUOVA"
        with open(servizio, "wb") as f:
            f.write(testo_servizio.replace(", " + vecchio + "\r\n", ", " + nuovo + "\r\n").encode("cp1252"))
        attendi(lambda: nuovo in testi_pianta(driver) and vecchio not in testi_pianta(driver), 30,
                "il nuovo nome %s non appare nella pianta" % nuovo)
        assert driver.execute_script("return window.__stessa_pagina === true;"), "la pagina è stata ricaricata"

        # A field broken: its diagnostic appears, with its place.
        rotto = re.sub(r"^(stazione,\s*)(\d+)", r"\1\2x", testo_servizio, count=1, flags=re.M)
        assert rotto != testo_servizio
        with open(servizio, "wb") as f:
            f.write(rotto.encode("cp1252"))
        errore = attendi(lambda: driver.find_element(By.CSS_SELECTOR, "#diagnostiche li.diagnostica.errore"), 30,
                         "la diagnostica del campo rotto non appare")
        assert os.path.basename(servizio) in errore.text, errore.text
        with urllib.request.urlopen(indirizzo + "stato.json") as r:
            attesa = json.load(r)["costruzione"]["diagnostiche"][0]
        assert attesa["messaggio"] in errore.text, "il messaggio non si vede: %r" % errore.text
        # The banner at the top: the count, the first message, the way to the list.
        driver.execute_script("window.scrollTo(0, 0);")
        striscione = driver.find_element(By.ID, "striscione")
        assert striscione.is_displayed() and striscione.rect["y"] < 120, striscione.rect
        assert "1 errore" in striscione.text and attesa["messaggio"] in striscione.text, striscione.text
        assert "riuscita" not in driver.find_element(By.ID, "stato_costruzione").text
        striscione.find_element(By.TAG_NAME, "a").click()
        attendi(lambda: driver.execute_script(
            "const r = document.getElementById('riquadro_diagnostiche').getBoundingClientRect();"
            "return r.top >= -1 && r.top < window.innerHeight;"), 5, "il collegamento non porta all'elenco")

        png = driver.get_screenshot_as_png()
        larghezza, altezza, colori = pixel_png(png)
        assert larghezza >= 800 and altezza >= 600, "schermata di %dx%d" % (larghezza, altezza)
        assert len(colori) > 20, "schermata quasi vuota: %d colori" % len(colori)

        if schermata:
            # The picture of the documentation: the embedded route as built.
            with open(servizio, "wb") as f:
                f.write(testo_servizio.encode("cp1252"))
            attendi(lambda: not driver.find_elements(By.CSS_SELECTOR, "#diagnostiche li.errore"), 30,
                    "la costruzione buona non torna")
            attendi(lambda: vecchio in testi_pianta(driver), 30, "il nome originale non torna")
            driver.set_window_size(1400, 1640)
            driver.find_element(By.ID, "adatta").click()
            time.sleep(1)
            attendi(lambda: passa_sopra_stazione(driver, 4), 10, "la scheda del record non appare")
            time.sleep(0.3)
            with open(schermata, "wb") as f:
                f.write(driver.get_screenshot_as_png())
        # --open: the browser gets a private file, never the address, and lands on the page.
        apri_con_open(scenario, cartella, linea, servizio, driver)
        prova_treni(scenario, cartella, testo_servizio, driver)
        print("ok: pagina, nomi, profili, corsa, scheda, record nei due sensi (%d), clic sulla galleria, clic sulla nota, "
              "scarica, galleria coperta, rinomina, diagnostica, striscione, --open, grafico dei treni, "
              "schermata (%d colori)" % (len(chiavi), len(colori)))
        return 0
    except AssertionError as e:
        print("ERRORE:", e)
        try:
            print(open(os.path.join(cartella, "serve.err")).read())
        except OSError:
            pass
        return 1
    finally:
        if driver:
            driver.quit()
        if server:
            server.send_signal(signal.SIGINT)
            try:
                stato = server.wait(15)
                if stato != 0:
                    print("scenario serve è terminato con lo stato", stato)
            except subprocess.TimeoutExpired:
                server.kill()
                print("scenario serve non si è fermato con SIGINT")
        shutil.rmtree(cartella, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
