#!/usr/bin/python3
"""Headless Chromium on a preview page, driven one command a line, for a test
that drives an editor beside it (scenario/lsp/prova_anteprima_neovim.lua).

Each line of standard input is a JSON array; each is answered with one line
of JSON on standard output, {"ok": ...} or {"errore": "..."}:
  ["apri", URL]                   open the page, wait until it shows a build
  ["clicca", CLASSE, FILE, RIGA]  click the plan's mark of class CLASSE for
                                  line RIGA of FILE; answers with the page's note
  ["acceso", CLASSE, FILE, RIGA]  wait until that mark, and no other, is lit as
                                  the editor's cursor, and is on screen
  ["ricarica"]                    reload the page, wait until it shows a build
The first line written, once the browser runs, is {"ok": "pronto"}. At the end
of its input the browser is closed. Exits 77 without selenium or the driver.
"""
import json
import os
import shutil
import signal
import sys
import tempfile
import time

try:
    from selenium.webdriver.common.by import By

    from chromium_senza_schermo import DRIVER, apri_chromium, opzioni_chromium
except ImportError:
    print(json.dumps({"errore": "selenium non disponibile"}), flush=True)
    sys.exit(77)
if not os.path.exists(DRIVER):
    print(json.dumps({"errore": DRIVER + " non c'è"}), flush=True)
    sys.exit(77)

# Each wait of the page; the editor's side gives each command its own, longer.
ATTESA = 60


def attendi(condizione, cosa):
    """Polls `condizione` until it gives a true value; a page redrawn under it (a stale element) is polled again."""
    limite = time.monotonic() + ATTESA
    ultimo = None
    while time.monotonic() < limite:
        try:
            v = condizione()
            if v:
                return v
        except Exception as e:
            ultimo = e
        time.sleep(0.05)
    raise AssertionError("dopo %d s: %s%s" % (ATTESA, cosa, " (%s)" % ultimo if ultimo else ""))


def segno(driver, classe, file, riga):
    for n in driver.find_elements(By.CSS_SELECTOR, "#pianta ." + classe):
        if n.get_attribute("data-file") == file and n.get_attribute("data-riga") == str(riga):
            return n
    return None


def apri(driver, indirizzo):
    if indirizzo:
        driver.get(indirizzo)
    attendi(lambda: driver.find_element(By.TAG_NAME, "body").get_attribute("data-mostrata"),
            "la pagina non mostra alcuna costruzione")
    attendi(lambda: driver.find_elements(By.CSS_SELECTOR, "#pianta .simbolo.segnale"), "la pianta non ha segnali")
    return driver.current_url


def ricarica(driver):
    driver.execute_script("window.__vecchia = true;")
    driver.refresh()
    attendi(lambda: driver.execute_script("return window.__vecchia === undefined;"), "la pagina non si ricarica")
    return apri(driver, None)


def clicca(driver, classe, file, riga):
    dove = "%s:%d" % (file, riga)

    def premi():
        n = segno(driver, classe, file, riga)
        if n is None:
            return False
        n.click()
        return True

    attendi(premi, "nessun segno %s per %s da cliccare" % (classe, dove))
    corpo = driver.find_element(By.TAG_NAME, "body")
    attendi(lambda: corpo.get_attribute("data-clic") == dove, "il clic su %s non ha avuto risposta" % dove)
    return driver.find_element(By.ID, "notizia").text


def acceso(driver, classe, file, riga):
    dove = "%s:%d" % (file, riga)

    def solo_quello():
        accesi = driver.find_elements(By.CSS_SELECTOR, "#pianta .al_cursore")
        if len(accesi) != 1 or accesi[0] != segno(driver, classe, file, riga):
            return False
        # On screen, within the plan: the page shows the record it lit.
        return driver.execute_script("""
            const a = arguments[0].getBoundingClientRect(), p = document.getElementById('pianta').getBoundingClientRect();
            return a.left >= p.left && a.right <= p.right && a.top >= p.top && a.bottom <= p.bottom &&
                   a.top >= 0 && a.bottom <= window.innerHeight;""", accesi[0])

    try:
        attendi(solo_quello, "la pagina non illumina il solo %s di %s" % (classe, dove))
    except AssertionError as e:
        accesi = [(n.get_attribute("class"), n.get_attribute("data-riga"))
                  for n in driver.find_elements(By.CSS_SELECTOR, "#pianta .al_cursore")]
        cursore = driver.find_element(By.TAG_NAME, "body").get_attribute("data-cursore")
        raise AssertionError("%s; accesi: %s; cursore della pagina: %s" % (e, accesi, cursore))
    return driver.find_element(By.TAG_NAME, "body").get_attribute("data-cursore")


def main():
    # Ended by the editor (Neovim stops its jobs on exit): the browser is still closed.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    cartella = tempfile.mkdtemp(prefix="browser_comandato_")
    driver = None
    try:
        driver = apri_chromium(opzioni_chromium(cartella))
        print(json.dumps({"ok": "pronto"}), flush=True)
        comandi = {"apri": apri, "clicca": clicca, "acceso": acceso, "ricarica": ricarica}
        for riga in sys.stdin:
            try:
                c = json.loads(riga)
                risposta = {"ok": comandi[c[0]](driver, *c[1:])}
            except Exception as e:
                risposta = {"errore": "%s: %s" % (type(e).__name__, e)}
            print(json.dumps(risposta), flush=True)
        return 0
    except Exception as e:
        print(json.dumps({"errore": "il browser non parte: %s" % e}), flush=True)
        return 1
    finally:
        if driver:
            driver.quit()
        shutil.rmtree(cartella, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
