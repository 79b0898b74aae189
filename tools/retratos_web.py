#!/usr/bin/python3
"""The README's pictures of the site: the page as a phone on its side, a phone upright and a
desktop window show it, the game in play. Drawn in headless Chromium from the built site, with
the tests' device emulation and touches (tests/lib).

    retratos_web.py SITE DOCS
"""

import os
import sys
import time

import browser
import phone
from player import START

# picture: the device that shows it, drawn one picture pixel a CSS pixel (a phone's own ratio
# would make it three times as large)
PICTURES = {
    "web-phone-landscape.png": "phone-landscape",
    "web-phone-portrait.png": "phone-portrait",
    "web-desktop.png": "window-1024x768",
}


def main():
    site_folder, docs = sys.argv[1], sys.argv[2]
    site = browser.Site(site_folder)
    b = browser.start("chromium")
    try:
        for name, size in PICTURES.items():
            phone.emulate(b.driver, size, ratio=1)
            page = phone.TouchPage(b.open(site), fingers=phone.SIZES[size][3])
            page.after_frames(2)
            page.click(*START, lambda: True, "the start")
            time.sleep(4.5)  # the countdown, then play
            b.driver.save_screenshot(os.path.join(docs, name))
            print("%s/%s drawn" % (docs, name))
    finally:
        b.quit()
        site.stop()


if __name__ == "__main__":
    main()
