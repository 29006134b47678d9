#!/usr/bin/python3
"""The benchmark of `scenario serve` in a real browser: from the save of a
source to the page showing the new build (plan, profiles and diagnostics
drawn), for the embedded sources and the longest route. Headless Chromium,
driven through python3-selenium and the Debian chromedriver. The page marks
each build it has drawn (the attribute data-mostrata of its body); an
observer in the page takes the time of that change on the system clock, the
same clock this script reads just before it saves, so the polling of the
driver adds nothing to the figure. Not part of the test suite.

Usage: banco_serve_browser.py SCENARIO [RIPETIZIONI]   (default 15)
Exit status: 0 when the embedded sources take under 100 ms (median), 1 when
they miss it, 2 when a step fails.
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scenario", "serve"))
from chromium_senza_schermo import apri_chromium, opzioni_chromium  # noqa: E402

OBIETTIVO_MS = 100
OSSERVATORE = """
window.__mostrate = {};
new MutationObserver(() => {
  const n = document.body.dataset.mostrata;
  if (n && !(n in window.__mostrate)) window.__mostrate[n] = Date.now();
}).observe(document.body, {attributes: true, attributeFilter: ['data-mostrata']});
"""


def misura(scenario, driver, cartella, linea, servizio, ripetizioni):
    server = subprocess.Popen([scenario, "serve", linea, servizio], cwd=cartella, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
    try:
        indirizzo = server.stdout.readline().strip()
        driver.get(indirizzo)
        limite = time.monotonic() + 60
        while driver.execute_script("return document.body.dataset.mostrata") != "1":
            if time.monotonic() > limite:
                raise RuntimeError("la pagina non mostra la prima costruzione")
            time.sleep(0.05)
        driver.execute_script(OSSERVATORE)
        with open(os.path.join(cartella, servizio), "rb") as f:
            testo = f.read()
        tempi = []
        for n in range(2, ripetizioni + 3):
            time.sleep(0.3)
            inizio = time.time() * 1000
            with open(os.path.join(cartella, servizio), "wb") as f:
                f.write(testo)
            limite = time.monotonic() + 60
            while True:
                t = driver.execute_script("return window.__mostrate[arguments[0]];", str(n))
                if t is not None:
                    break
                if time.monotonic() > limite:
                    raise RuntimeError("la pagina non mostra la costruzione n. %d" % n)
                time.sleep(0.01)
            if n > 2:  # the first run warms the caches
                tempi.append(t - inizio)
        return statistics.median(tempi), max(tempi)
    finally:
        server.send_signal(signal.SIGINT)
        server.wait(30)


def main():
    scenario = os.path.abspath(sys.argv[1])
    ripetizioni = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    cartella = tempfile.mkdtemp(prefix="banco_serve_")
    driver = None
    try:
        subprocess.run([scenario, "example", "-o", cartella], check=True, stdout=subprocess.DEVNULL)
        generatore = os.path.join(os.path.dirname(scenario), "bench", "banco_serve")
        subprocess.run([generatore, "--sorgenti", cartella], check=True, stdout=subprocess.DEVNULL)
        driver = apri_chromium(opzioni_chromium(cartella))
        print("Dal salvataggio alla pagina che mostra la nuova costruzione (Chromium headless, mediana di %d prove, ms)\n"
              % ripetizioni)
        print("| caso | mediana | la più lenta |\n|---|---|---|")
        casi = [("incorporato (103 km)", "Corvignasco_Tirlo_linea.txt", "Corvignasco_Tirlo_2604-.txt"),
                ("generato (1000 km)", "generata_linea.txt", "generata-.txt")]
        risultati = []
        for nome, linea, servizio in casi:
            mediana, massimo = misura(scenario, driver, cartella, linea, servizio, ripetizioni)
            risultati.append(mediana)
            print("| %s | %.1f | %.1f |" % (nome, mediana, massimo), flush=True)
        riuscito = risultati[0] < OBIETTIVO_MS
        print("\nobiettivo (sorgenti incorporate sotto %d ms): %s" % (OBIETTIVO_MS, "raggiunto" if riuscito else "mancato"))
        return 0 if riuscito else 1
    except Exception as e:
        print("banco_serve_browser:", e, file=sys.stderr)
        return 2
    finally:
        if driver:
            driver.quit()
        shutil.rmtree(cartella, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
