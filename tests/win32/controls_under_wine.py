"""The Win32 control layer under Wine: the controls program (one of each control)
is started with wine64 under an X server of its own (Xvfb) and driven with xdotool,
as a person would: its windows found by their captions, sizes read with xwininfo,
colours from screenshots, clicks and keys. What its handlers did is read from the
log the program writes, one line per event.

The Wine prefix, the X server and the helpers are those of tests/support
(wine_session.py, x_session.py).
"""

import argparse
import os
import sys
import time
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x_session as xs  # noqa: E402
from wine_session import program_output, run_tests, windows_path  # noqa: E402

MAIN_TITLE = "Проба элементов"
ABOUT_TITLE = "Автор программы "
PROGRESS_TITLE = "Ход работы"
APPLICATION_TITLE = "Vernisel"  # the caption of message boxes
FORM_COLOUR = (208, 192, 250)  # colour value 16433360
SELECTOR_COLOUR = (0, 191, 0)  # colour value 48896

args = None
session = None
log_path = None
shell_log_path = None


def log_lines():
    try:
        with open(log_path, encoding="utf-8") as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


class ControlsUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The photographs' folder the folder list starts in, on the prefix's drive C:.
        photos = os.path.join(session.drive_c(), "Фото")
        os.makedirs(os.path.join(photos, "Дача"), exist_ok=True)
        os.makedirs(os.path.join(photos, "Море"), exist_ok=True)
        for name in ("b.jpg", "А.jpg", os.path.join("Дача", "1.jpg"), os.path.join("Дача", "2.jpg")):
            with open(os.path.join(photos, name), "wb") as f:
                f.write(b"photo")
        # The shell's handler of "mailto:" addresses in this prefix: the program
        # itself, which logs the address it is given.
        command = f'"{windows_path(args.program)}" --record "{windows_path(shell_log_path)}" "%1"'
        session.run("reg", "add", r"HKLM\Software\Classes\mailto\shell\open\command", "/ve", "/d", command, "/f",
                    check=True)

    def setUp(self):
        for path in (log_path, shell_log_path):
            if os.path.exists(path):
                os.remove(path)
        self.process = session.start(
            args.program,
            "--log",
            windows_path(log_path),
            "--start",
            "C:\\Фото",
            "--picture",
            windows_path(args.picture),
            "--help-file",
            "C:\\nowhere\\help.html",
        )
        started = time.monotonic()
        self.main = xs.wait_for("the main window", lambda: (xs.shown_windows(MAIN_TITLE) or [None])[0], self.process)
        self.wait_logged("started")
        print(f"{self.id()}: the main window showed {time.monotonic() - started:.1f} s after the start")

    def tearDown(self):
        lines = program_output(self.process)
        if lines:
            print("--- output:\n" + "\n".join(lines))
        # No program of this prefix outlives its test.
        session.end_programs()

    def wait_logged(self, line, path=None):
        def find():
            lines = log_lines() if path is None else open(path, encoding="utf-8").read().splitlines() if os.path.exists(path) else []
            return [l for l in lines if l == line or l.startswith(line + " ")]

        return xs.wait_for(f"{line!r} in the log", find, self.process)[0]

    def open_menu(self, window, x, y):
        before = {w.id for w in xs.top_level_windows()}
        xs.click(window.x + x, window.y + y, button=3)

        def find():
            new = [w for w in xs.top_level_windows() if w.id not in before and w.width > 20 and w.height > 20]
            return next((w for w in new if xs.is_viewable(w)), None)

        return xs.wait_for("the context menu", find, self.process)

    def test_form_size_colours_and_listing(self):
        self.assertEqual((self.main.width, self.main.height), (365, 244), self.main)
        shot = xs.settled_screenshot("controls-main", self.main)
        # Free points of the client area, and the inside of the folder list below its items.
        for x, y in ((180, 120), (4, 236), (360, 170)):
            with self.subTest(point=(x, y)):
                self.assertEqual(shot.pixel(self.main.x + x, self.main.y + y), FORM_COLOUR)
        self.assertEqual(shot.pixel(self.main.x + 150, self.main.y + 160), SELECTOR_COLOUR)
        # The folder list starts where it was told, and its hidden file list follows it,
        # in the user's order (Latin before Cyrillic).
        self.assertIn("folder C:\\Фото files b.jpg|А.jpg", log_lines())

    def test_keys_choose_a_folder_and_a_click_changes_the_state(self):
        # The folder list has the focus: Down highlights "Дача" (below the chosen
        # folder), Enter opens it.
        xs.key(self.main, "Down", "Return")
        self.assertEqual(self.wait_logged("folder C:\\Фото\\Дача"), "folder C:\\Фото\\Дача files 1.jpg|2.jpg")
        xs.click(self.main.x + 88, self.main.y + 196)  # "Преобразовать картинки"
        self.wait_logged("click 1")
        xs.settled_screenshot("controls-after-click", self.main)
        # F1 runs the form's help handler, which says in a message which page it would open.
        xs.key(self.main, "F1")
        box = xs.wait_for("the help message", lambda: (xs.shown_windows(APPLICATION_TITLE) or [None])[0], self.process)
        xs.settled_screenshot("controls-help-not-found", box)
        xs.key(box, "Return")
        xs.wait_for("the help message to close", lambda: not xs.is_viewable(box), self.process)

    def test_a_chosen_folder_follows_the_rename_of_the_folder_above_it(self):
        # Renamed by another program, the folder above the chosen one takes the chosen
        # folder with it: the list follows it there, rather than show it as gone.
        xs.key(self.main, "Down", "Return")
        self.wait_logged("folder C:\\Фото\\Дача")
        photos = os.path.join(session.drive_c(), "Фото")
        renamed = os.path.join(session.drive_c(), "Фото лето")
        os.rename(photos, renamed)
        self.addCleanup(os.rename, renamed, photos)  # after the program has ended
        self.assertEqual(
            self.wait_logged("folder C:\\Фото лето\\Дача"), "folder C:\\Фото лето\\Дача files 1.jpg|2.jpg"
        )

    def test_spin_edit_filters_keys_and_steps(self):
        xs.click(self.main.x + 250, self.main.y + 39)  # into the count field
        xs.key(self.main, "End", "5", "x", "Up")
        self.wait_logged("count 05")
        self.wait_logged("rejected")
        self.wait_logged("count 6")  # "05" read as 5, one up
        xs.click(self.main.x + 313, self.main.y + 45)  # the lower arrow
        self.wait_logged("count 5")
        self.assertNotIn("count 05x", log_lines())

    def test_menu_about_window_escape_and_shell(self):
        # On the heading memo too, the form's menu, not the edit control's own.
        menu = self.open_menu(self.main, 60, 24)
        xs.click(menu.x + menu.width // 2, menu.y + menu.height // 4)  # "Автор программы"
        about = xs.wait_for("the About window", lambda: (xs.shown_windows(ABOUT_TITLE) or [None])[0], self.process)
        self.assertIn("picture decoded 100x129", log_lines())
        shot = xs.settled_screenshot("controls-about", about)
        # Wine draws a tool window's frame itself, so the X window is larger than the
        # client area: measure the client area by its colour, along a row and a column
        # near its bottom right corner that no control crosses.
        x, y = about.x + about.width - 20, about.y + about.height - 10
        self.assertEqual((shot.run(x, y, 1, 0, FORM_COLOUR), shot.run(x, y, 0, 1, FORM_COLOUR)), (396, 206), about)
        # The client area sits at the frame's left, right and bottom edges alike.
        left = (about.width - 396) // 2
        about.x, about.y = about.x + left, about.y + about.height - 206 - left
        picture = shot.colours(about.x + 10, about.y + 24, about.x + 110, about.y + 153)
        self.assertGreaterEqual(len(picture), 16, "the picture area is blank")
        # The e-mail address goes to the shell's handler of "mailto:".
        xs.click(about.x + 240, about.y + 72)
        self.wait_logged("shell open mailto:vernisel@example.org", shell_log_path)
        self.assertTrue(xs.is_viewable(about), "a click on a label closed the window")
        # A key other than Esc leaves it open; Esc closes it.
        xs.key(about, "a")
        self.wait_logged("about key 65")
        self.assertTrue(xs.is_viewable(about))
        xs.key(about, "Escape")
        self.wait_logged("about closed")
        xs.wait_for("the About window to close", lambda: not xs.is_viewable(about), self.process)
        # Opened again, it is the same window; a click on its own area closes it.
        menu = self.open_menu(self.main, 180, 120)
        xs.click(menu.x + menu.width // 2, menu.y + menu.height // 4)
        again = xs.wait_for("the About window again", lambda: (xs.shown_windows(ABOUT_TITLE) or [None])[0], self.process)
        self.assertEqual(again.id, about.id)
        xs.click(again.x + 370, again.y + 195)
        xs.wait_for("the About window to close on a click", lambda: not xs.is_viewable(again), self.process)
        # "Выход" ends the program.
        menu = self.open_menu(self.main, 180, 120)
        xs.click(menu.x + menu.width // 2, menu.y + menu.height * 3 // 4)
        self.assertEqual(self.process.wait(timeout=xs.WAIT_SECONDS), 0)
        self.assertEqual(log_lines()[-2:], ["main closed", "ended"])

    def test_error_display(self):
        xs.click(self.main.x + 272, self.main.y + 108)  # "Ошибка"
        box = xs.wait_for("the error message", lambda: (xs.shown_windows(APPLICATION_TITLE) or [None])[0], self.process)
        xs.settled_screenshot("controls-error", box)
        xs.key(box, "Return")
        xs.wait_for("the error message to close", lambda: not xs.is_viewable(box), self.process)
        # The program goes on.
        xs.click(self.main.x + 88, self.main.y + 196)
        self.wait_logged("click 1")

    def test_long_work_holds_input_and_stops(self):
        # The work would last 20 s; it is stopped long before.
        xs.click(self.main.x + 272, self.main.y + 138)  # "Работа"
        progress = xs.wait_for("the progress window", lambda: (xs.shown_windows(PROGRESS_TITLE) or [None])[0], self.process)
        self.assertEqual((progress.width, progress.height), (340, 156), progress)
        # The main window takes no input meanwhile.
        xs.click(self.main.x + 88, self.main.y + 196)
        # The window changes ten times a second: no waiting for it to settle.
        xs.Screenshot("controls-progress")
        xs.key(progress, "Escape")
        stopped = self.wait_logged("work stopped at")
        self.assertLess(int(stopped.split()[-1]), 400, stopped)
        self.assertIn("posted from the work's thread", log_lines())
        self.assertNotIn("click 1", log_lines())
        xs.wait_for("the progress window to close", lambda: not xs.is_viewable(progress), self.process)
        xs.click(self.main.x + 88, self.main.y + 196)
        self.wait_logged("click 1")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--picture", required=True)

    def ready(arguments, made):
        global args, session, log_path, shell_log_path
        args, session = arguments, made
        log_path = session.path("events.txt")
        shell_log_path = session.path("shell.txt")
        xs.context = lambda: f"log: {log_lines()}"

    run_tests(parser, ready)


if __name__ == "__main__":
    main()
