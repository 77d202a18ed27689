"""The program's windows at 96, 120, 144 and 192 DPI under Wine: every caption fits
the room its control gives it, radio buttons included, and the About photograph and
the folder list's icons and the count field's arrows are drawn at the screen's scale,
and the About window's two addresses in one size. The destination's folder list shows
a chosen folder gone from the disk, its mark whole, in each picture.

vernisel-caption-room.exe makes the program's three windows as the program does and
measures each caption in its control's font against the room the system draws it in
(a font's handle is good only in the process that made it, so a program of its own
cannot measure another's). The DPI is the prefix's LogPixels, which Wine reads when a
program starts, set before each run where Wine looks for it. The windows are then
shown side by side and a screenshot is looked at for the icons; with --window-shots
each window's picture is kept (docs/screenshots/windows-form<N>-<DPI>.png come from
here).

Skipped, with the reason, when wine, Xvfb, xwininfo or ImageMagick is missing (exit
status 77); CI, which installs them, fails instead. The Wine prefix, the X server and
the helpers are those of tests/support (wine_session.py, x_session.py).
"""

import argparse
import os
import shutil
import subprocess
import sys
import threading
import time
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x_session as xs  # noqa: E402
from wine_session import run_tests  # noqa: E402

DPIS = (96, 120, 144, 192)
# Room for the three windows side by side at 192 DPI.
SCREEN = "1600x1200"
CLIENT_SIZES = {"form1": (365, 244), "form2": (338, 210), "form3": (396, 206)}
# The captions each window must have measured: a control missed would pass unseen.
CAPTIONS = {
    "form1": {
        ("Edit", "Укажите папку, где \\r\\nраспологаются  изображения"),
        ("Edit", "Укажите папку, где будет \\r\\nнаходиться коллекция"),
        ("Button", "Преобразовать картинки"),
        ("Button", "Дальше"),
    },
    "form2": {
        ("Static", "Количество фотографий"),
        ("Button", "Создать Index.html"),
        ("Button", "С изображениями"),
        ("Button", "Без изображений"),
        ("Button", "Готово"),
    },
    "form3": {("Static", "E-mail :"), ("Static", "Home Page :")},
}
PHOTO_SIZE = (100, 129)
# The closed folder's fill in the folder lists: 11 pixels wide inside its outline at
# 96 DPI.
FOLDER_FILL = (240, 208, 96)
FOLDER_FILL_WIDTH = 11

args = None
session = None


def scaled(pixels, dpi):
    """As the program scales its layout: MulDiv, rounding halves away from zero."""
    return (pixels * dpi + 48) // 96


def set_dpi(dpi):
    """LogPixels where Wine reads it, for the programs started from now on."""
    settings = session.path("dpi.reg")
    with open(settings, "w", encoding="utf-16") as f:
        f.write(
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
            f'"LogPixels"=dword:{dpi:08x}\r\n\r\n'
            "[HKEY_CURRENT_CONFIG\\Software\\Fonts]\r\n"
            f'"LogPixels"=dword:{dpi:08x}\r\n'
        )
    session.run("regedit", "/S", settings, check=True)
    # The next program then starts a fresh server, with the settings written out.
    session.end_programs()


class Run:
    """vernisel-caption-room --show: its lines, read as they come."""

    def __init__(self):
        self.process = subprocess.Popen(
            [session.wine, args.caption_room, "--show"],
            env=session.env,
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
        )
        self.lines = []
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        for raw in self.process.stdout:
            self.lines.append(raw.decode("utf-8").rstrip("\r\n"))

    def wait_shown(self):
        # The folder the destination's list shows, removed from the disk here.
        line = xs.wait_for(
            "the folder to remove", lambda: next((l for l in self.lines if l.startswith("remove ")), None), self.process
        )
        parts = line[len("remove C:\\"):].split("\\")
        shutil.rmtree(os.path.join(session.drive_c(), *parts))
        return xs.wait_for("the windows to be measured and shown", lambda: "shown" in self.lines, self.process)

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        session.end_programs()


def longest_run(shot, left, top, right, bottom, colour):
    longest = 0
    for y in range(top, bottom):
        length = 0
        for x in range(left, right):
            length = length + 1 if shot.pixel(x, y) == colour else 0
            longest = max(longest, length)
    return longest


class CaptionsUnderWine(unittest.TestCase):
    def test_captions_fit_and_pictures_scale_at_every_dpi(self):
        for dpi in DPIS:
            with self.subTest(dpi=dpi):
                started = time.monotonic()
                set_dpi(dpi)
                run = Run()
                try:
                    run.wait_shown()
                    self.check_run(dpi, run.lines)
                finally:
                    run.end()
                print(f"{dpi} DPI: {time.monotonic() - started:.1f} s")

    def check_run(self, dpi, lines):
        print("\n".join(lines))
        self.assertEqual(lines[0], f"dpi {dpi}")
        controls = [line.split("\t") for line in lines if "\t" in line]
        with self.subTest("every caption fits its control"):
            cut = [c for c in controls if c[-1] != "ok"]
            self.assertEqual(cut, [])
            for form, captions in CAPTIONS.items():
                measured = {(c[1], c[2]) for c in controls if c[0] == form}
                self.assertLessEqual(captions, measured, form)
        with self.subTest("the count field's arrows at the screen's scale"):
            # 13 pixels wide at 96 DPI, as the system draws them there.
            width, _ = map(int, next(line.split()[2] for line in lines if line.startswith("form2 arrows ")).split("x"))
            self.assertGreaterEqual(width, scaled(13, dpi))
        with self.subTest("the About window's e-mail and home page in one size"):
            email, home_page = next(line.split()[2:] for line in lines if line.startswith("form3 links "))
            self.assertEqual(email, home_page)
        with self.subTest("the photograph at the screen's scale, filling its frame"):
            photo = "x".join(str(scaled(n, dpi)) for n in PHOTO_SIZE)
            self.assertIn(f"form3 picture {photo} frame {photo}", lines)

        # The windows at the screen's scale, and the folder icons too.
        places = {}
        for line in lines:
            fields = line.split()
            if len(fields) == 5 and fields[1] == "client":
                width, height = map(int, fields[2].split("x"))
                x, y = map(int, fields[4].split(","))
                places[fields[0]] = xs.Window("", fields[0], width, height, x, y)
        for form, size in CLIENT_SIZES.items():
            self.assertEqual((places[form].width, places[form].height), tuple(scaled(n, dpi) for n in size), form)
        form1 = places["form1"]
        right = max(w.x + w.width for w in places.values())
        bottom = max(w.y + w.height for w in places.values())
        shot = xs.settled_screenshot(f"captions-{dpi}", xs.Window("", "all", right, bottom, 0, 0))
        left, top = form1.x + scaled(16, dpi), form1.y + scaled(72, dpi)
        with self.subTest("the folder icons at the screen's scale"):
            fill = longest_run(shot, left, top, left + scaled(40, dpi), top + scaled(97, dpi), FOLDER_FILL)
            self.assertGreaterEqual(fill, scaled(FOLDER_FILL_WIDTH, dpi) - 2)
            self.assertLessEqual(fill, scaled(FOLDER_FILL_WIDTH, dpi) + 2)
        if args.window_shots:
            for number, form in enumerate(("form1", "form2", "form3"), 1):
                window = places[form]
                crop = f"{window.width}x{window.height}+{window.x}+{window.y}"
                path = os.path.join(args.window_shots, f"windows-form{number}-{dpi}.png")
                subprocess.run(["convert", shot.path, "-crop", crop, "+repage", "-strip", path], check=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--caption-room", required=True, help="vernisel-caption-room.exe")
    parser.add_argument("--window-shots", default="", help="folder for a picture of each window at each DPI")

    def ready(arguments, made):
        global args, session
        args, session = arguments, made
        if args.window_shots:
            os.makedirs(args.window_shots, exist_ok=True)

    run_tests(parser, ready, SCREEN)


if __name__ == "__main__":
    main()
