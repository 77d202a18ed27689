"""The program itself under Wine: vernisel.exe, built from the same windows (windows/)
as the Linux program but on the Win32 platform layer, is started with wine64 under an
X server of its own. Its folder window shows with its caption, client size and
colours; the About window opens from its menu and Esc closes it; and closing the
folder window ends the program.

Skipped, with the reason, when wine, Xvfb, xdotool, xwininfo or ImageMagick is
missing (exit status 77); CI, which installs them, fails instead. The X server,
the Wine prefix and the helpers are those of controls_under_wine.py.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import controls_under_wine as wine  # noqa: E402

MAIN_TITLE = "Vernisel"
ABOUT_TITLE = "Автор программы "


class ProgramUnderWine(unittest.TestCase):
    def setUp(self):
        self.process = subprocess.Popen(
            [wine.args.wine, wine.args.program], env=wine.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT
        )
        self.main = wine.wait_for(
            "the folder window", lambda: (wine.shown_windows(MAIN_TITLE) or [None])[0], self.process
        )

    def tearDown(self):
        if self.process.poll() is None:
            self.process.kill()
        output = self.process.communicate()[0].decode(errors="replace")
        lines = [line for line in output.splitlines() if line.strip() and not line.startswith("wine:")]
        if lines:
            print("--- output:\n" + "\n".join(lines))
        subprocess.run([wine.args.wineserver, "-k"], env=wine.env, capture_output=True)
        subprocess.run([wine.args.wineserver, "-w"], env=wine.env, capture_output=True)

    def test_folder_window_about_window_and_the_end(self):
        main = self.main
        self.assertEqual((main.width, main.height), (365, 244))
        shot = wine.settled_screenshot("program-folder-window", main)
        # Between the two sides, and the two folder lists.
        self.assertEqual(shot.pixel(main.x + 180, main.y + 100), wine.FORM_COLOUR)
        self.assertIn(wine.SELECTOR_COLOUR, shot.colours(main.x + 16, main.y + 72, main.x + 161, main.y + 169))
        self.assertIn(wine.SELECTOR_COLOUR, shot.colours(main.x + 200, main.y + 72, main.x + 345, main.y + 169))

        # The menu's first item, "Автор программы", opens the About window; Esc closes it.
        wine.click(main.x + 180, main.y + 230, 3)
        menu = wine.wait_for("the menu", lambda: [w for w in wine.top_level_windows()
                                                   if wine.is_viewable(w) and w.name not in (MAIN_TITLE,)
                                                   and w.width < 300 and w.height < 100][:1])[0]
        wine.click(menu.x + 20, menu.y + 10)
        about = wine.wait_for("the About window", lambda: (wine.shown_windows(ABOUT_TITLE) or [None])[0], self.process)
        # A tool window: Wine draws its small caption and edge around the client area.
        shot = wine.settled_screenshot("program-about-window", about)
        left = (about.width - 396) // 2
        client_x, client_y = about.x + left, about.y + about.height - 206 - left
        self.assertEqual(about.width - 2 * left, 396)
        self.assertEqual(shot.pixel(client_x + 380, client_y + 10), wine.FORM_COLOUR)
        # The photograph, a resource of the program's, is there: more than a few colours.
        self.assertGreater(len(shot.colours(client_x + 10, client_y + 24, client_x + 110, client_y + 153)), 50)
        wine.key(about, "Escape")
        wine.wait_for("the About window to close", lambda: not wine.shown_windows(ABOUT_TITLE), self.process)

        # Alt+F4 closes the main window, which ends the program.
        wine.key(main, "alt+F4")
        deadline = time.monotonic() + wine.WAIT_SECONDS
        while time.monotonic() < deadline and self.process.poll() is None:
            time.sleep(0.1)
        self.assertEqual(self.process.poll(), 0)


def main():
    wine.isolate_x_sockets()
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--screenshots", required=True)
    args, rest = parser.parse_known_args()
    for tool, package in (
        ("Xvfb", "xvfb"),
        ("xdotool", "xdotool"),
        ("xwininfo", "x11-utils"),
        ("xdpyinfo", "x11-utils"),
        ("import", "imagemagick"),
    ):
        wine.e2e_support.need_program(tool, package)
    args.wine = wine.e2e_support.need_program("wine", "wine64")
    args.wineserver = shutil.which("wineserver") or wine.e2e_support.need_program("wineserver", "wine64")
    os.makedirs(args.screenshots, exist_ok=True)

    work = tempfile.TemporaryDirectory(prefix="vernisel-wine-")
    wine.args = args
    wine.log_path = os.path.join(work.name, "events.txt")
    xvfb_log = open(os.path.join(work.name, "xvfb.log"), "w")
    xvfb, display = wine.start_x_server(xvfb_log)
    prefix = os.path.join(work.name, "prefix")
    wine.env = dict(
        os.environ, DISPLAY=display, WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml="
    )
    try:
        subprocess.run([args.wine, "wineboot", "--init"], env=wine.env, check=True, capture_output=True)
        subprocess.run([args.wineserver, "-w"], env=wine.env, check=True)
        result = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2).result
    finally:
        subprocess.run([args.wineserver, "-k"], env=wine.env, capture_output=True)
        subprocess.run([args.wineserver, "-w"], env=wine.env, capture_output=True)
        xvfb.terminate()
        xvfb.wait()
        work.cleanup()
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
