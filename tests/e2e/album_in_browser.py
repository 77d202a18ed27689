"""The album as a visitor sees it: two albums built from real JPEG photographs are
opened from disk in headless Chromium, and their start pages, page chains and
pictures are followed the way a person clicks through them.

Run by CTest with --make-album pointing at the vernisel_e2e_album driver.

What Chromium does with the pages, as checked below:
- The pages declare no character set. Chromium's own encoding detector reads the
  start page's Cyrillic bytes as windows-1251 in a fresh profile whose language
  is en-US and whose default encoding is left as shipped, so a visitor sees the
  Russian text without touching any setting; the profile here is left that way.
- File URLs are hierarchical, and Chromium turns every backslash of a relative
  link into a slash: "wwws\\1.html" leads to wwws/1.html next to the start page,
  and a thumbnail's "\\wwws\\100.html" leads to file:///wwws/100.html, the root of
  the file system, not the album.
"""

import argparse
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import e2e_support  # noqa: E402

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
CHROMIUM_FLAGS = [
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
]
# Only a guard against a hung browser: a page from disk loads at once.
WAIT_SECONDS = 180

# The text of the start page's body line, as the browser renders it: "&nbsp;"
# becomes U+00A0 around the count.
CONTAINS = "Содержит \u00a0{}\u00a0 Изображений"

browser = None
albums = {}


def make_album(driver_path, work, count, photos):
    """Builds an album in work/album from `photos` new JPEGs; returns its folder."""
    subprocess.run([driver_path, str(work), str(count), str(photos)], check=True)
    return pathlib.Path(work) / "album"


def start_browser(profile):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in CHROMIUM_FLAGS:
        options.add_argument(flag)
    options.add_argument(f"--user-data-dir={profile}")
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)


class Visitor(unittest.TestCase):
    """Helpers that act as a person in the browser."""

    def open(self, path):
        browser.get(pathlib.Path(path).as_uri())
        self.wait_loaded()

    def wait_loaded(self):
        from selenium.webdriver.support.ui import WebDriverWait

        WebDriverWait(browser, WAIT_SECONDS).until(
            lambda b: b.execute_script("return document.readyState") == "complete"
        )

    def follow(self, link):
        """Clicks a link and waits for the page it leads to, even when that is the
        same page again."""
        from selenium.webdriver.support import expected_conditions
        from selenium.webdriver.support.ui import WebDriverWait

        old_page = browser.find_element("tag name", "html")
        link.click()
        WebDriverWait(browser, WAIT_SECONDS).until(expected_conditions.staleness_of(old_page))
        self.wait_loaded()

    def links(self):
        return browser.find_elements("tag name", "a")

    def assert_pictures_shown(self, expected_sources):
        """Every picture of the page is decoded (naturalWidth > 0) and comes from
        the expected files, in order."""
        pictures = browser.execute_script(
            "return Array.from(document.images).map("
            "i => [i.src, i.complete, i.naturalWidth, i.naturalHeight])"
        )
        self.assertEqual([p[0] for p in pictures], expected_sources)
        for source, complete, width, height in pictures:
            self.assertTrue(complete, source)
            self.assertGreater(width, 0, f"{source} did not decode")
            # The photographs the driver makes are 64 x 48.
            self.assertEqual((width, height), (64, 48), source)

    def assert_image_page(self, album, k):
        self.assertEqual(browser.title, f"N{k}")
        self.assertEqual(browser.current_url, (album / "wwws" / f"{k}.html").as_uri())
        self.assert_pictures_shown([(album / "wwws" / "images" / f"{k}.jpg").as_uri()])

    def left_and_right(self):
        left, right = self.links()
        return left, right


class StartPage(Visitor):
    def test_reads_as_windows_1251_and_shows_the_collection_link(self):
        for name, count in (("five", 5), ("two hundred", 200)):
            with self.subTest(album=name):
                self.open(albums[name] / "index.html")
                charset = browser.execute_script("return document.characterSet")
                print(f"start page of the {name} album decodes as {charset}")
                self.assertEqual(charset, "windows-1251")
                self.assertEqual(browser.title, "Стартовая страница")
                body = browser.find_element("tag name", "body").text
                self.assertIn("Моя коллекция", body)
                self.assertIn(CONTAINS.format(count).replace("\u00a0", " "), body.replace("\u00a0", " "))
                link = browser.find_element("link text", "Моя коллекция")
                self.assertEqual(link.get_dom_attribute("href"), "wwws\\1.html")
                self.assertEqual(link.get_attribute("href"), (albums[name] / "wwws" / "1.html").as_uri())

    def test_collection_link_opens_page_1(self):
        album = albums["five"]
        self.open(album / "index.html")
        self.follow(browser.find_element("link text", "Моя коллекция"))
        self.assert_image_page(album, 1)

    def test_no_thumbnails_below_one_hundred(self):
        self.open(albums["five"] / "index.html")
        self.assert_pictures_shown([])
        self.assertEqual(len(self.links()), 1)

    def test_thumbnail_column_shows_every_hundredth_picture(self):
        album = albums["two hundred"]
        self.open(album / "index.html")
        self.assert_pictures_shown(
            [(album / "wwws" / "images" / f"{t}.jpg").as_uri() for t in (100, 200)]
        )
        thumbnails = [a for a in self.links() if a.find_elements("tag name", "img")]
        self.assertEqual([a.get_dom_attribute("href") for a in thumbnails], ["\\wwws\\100.html", "\\wwws\\200.html"])
        destinations = [a.get_attribute("href") for a in thumbnails]
        for t, destination in zip((100, 200), destinations):
            print(f"thumbnail {t}: href \\wwws\\{t}.html resolves to {destination}")
        # The leading backslash makes the link absolute: it leaves the album for the
        # root of the file system.
        self.assertEqual(destinations, ["file:///wwws/100.html", "file:///wwws/200.html"])

        # Clicking one takes the visitor there too (a page that does not exist).
        self.follow(thumbnails[0])
        print(f"clicking thumbnail 100 leads to {browser.current_url}")
        self.assertEqual(browser.current_url, "file:///wwws/100.html")


class ImagePages(Visitor):
    def test_right_links_pass_every_page_once_and_return_to_page_1(self):
        album = albums["five"]
        self.open(album / "wwws" / "1.html")
        self.assert_image_page(album, 1)
        seen = []
        for _ in range(5):
            _, right = self.left_and_right()
            self.follow(right)
            seen.append(browser.title)
            self.assert_image_page(album, int(browser.title[1:]))
        self.assertEqual(seen, ["N2", "N3", "N4", "N5", "N1"])

    def test_left_links_walk_back_and_stop_at_page_1(self):
        album = albums["five"]
        self.open(album / "wwws" / "5.html")
        self.assert_image_page(album, 5)
        seen = []
        for _ in range(5):
            left, _ = self.left_and_right()
            self.follow(left)
            seen.append(browser.title)
            self.assert_image_page(album, int(browser.title[1:]))
        # Page 1's left link is page 1 itself: the last click stays there.
        self.assertEqual(seen, ["N4", "N3", "N2", "N1", "N1"])

    def test_links_show_the_neighbour_numbers(self):
        album = albums["five"]
        for k, left, right in ((1, "1", "2"), (3, "2", "4"), (5, "4", "1")):
            with self.subTest(page=k):
                self.open(album / "wwws" / f"{k}.html")
                self.assertEqual([a.text for a in self.left_and_right()], [left, right])

    def test_last_of_two_hundred_wraps_to_page_1(self):
        album = albums["two hundred"]
        self.open(album / "wwws" / "200.html")
        self.assert_image_page(album, 200)
        _, right = self.left_and_right()
        self.follow(right)
        self.assert_image_page(album, 1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--make-album", required=True, help="the vernisel_e2e_album driver")
    args, rest = parser.parse_known_args()

    e2e_support.need_program(CHROMIUM, "chromium")
    e2e_support.need_program(CHROMEDRIVER, "chromium-driver")
    try:
        import selenium  # noqa: F401
    except ImportError:
        e2e_support.missing_tool(f"selenium cannot be imported by {sys.executable} (Debian package python3-selenium)")

    global browser
    with tempfile.TemporaryDirectory(prefix="vernisel-e2e-") as work:
        work = pathlib.Path(work)
        albums["five"] = make_album(args.make_album, work / "five", 5, 5)
        # One picture in the thumbnail column for every hundred images.
        albums["two hundred"] = make_album(args.make_album, work / "two-hundred", 200, 200)
        browser = start_browser(work / "profile")
        try:
            version = browser.capabilities.get("browserVersion", "?")
            print(f"Chromium {version}, fresh profile, default encoding as shipped")
            program = unittest.main(argv=[sys.argv[0], "-v"] + rest, exit=False)
        finally:
            browser.quit()
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
