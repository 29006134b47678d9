"""Headless Chromium as the browser tests and the benchmark of `scenario
serve` start it: Debian's chromium driven by Debian's chromedriver (never a
downloaded one), with a fresh profile in `cartella`, no background traffic,
and --no-sandbox only when running as root, which Chromium needs there.
"""
import os

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CHROMIUM = "/usr/bin/chromium"
DRIVER = "/usr/bin/chromedriver"


def opzioni_chromium(cartella):
    """The options, for the caller to add its own before `apri_chromium`."""
    opzioni = webdriver.ChromeOptions()
    opzioni.binary_location = CHROMIUM
    opzioni.add_argument("--headless")
    if os.geteuid() == 0:
        opzioni.add_argument("--no-sandbox")
    for a in ("--disable-gpu", "--disable-background-networking", "--disable-component-update",
              "--disable-sync", "--no-first-run", "--window-size=1400,1100",
              "--user-data-dir=" + os.path.join(cartella, "profilo")):
        opzioni.add_argument(a)
    return opzioni


def apri_chromium(opzioni):
    return webdriver.Chrome(service=Service(executable_path=DRIVER), options=opzioni)
