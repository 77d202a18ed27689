"""The program in a real X server: started under xvfb-run, its main window maps
with the right title, size and colour, the About window opens from the context
menu and shows its photograph, and "Выход" ends the program with status 0. An
import of a large file from a slow disk (a preloaded shim) shows the progress
window, which moves while the folder window stays painted, and it can be
stopped; a second run of the program then completes the album.

The program tried is, in this order: $VERNISEL_PROGRAM, --program (the CMake
setting VERNISEL_E2E_PROGRAM), the installed /usr/bin/vernisel, and the build
tree's --build-program. Screenshots are kept in --screenshots for a person to
look at.

There is no window manager under Xvfb, so the program's top-level windows are
children of the root window with exactly their client size, and its popup menu
is an override-redirect window of its own.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import e2e_support  # noqa: E402
import x_session as xs  # noqa: E402

SCREEN = "-screen 0 1024x768x24"
INSTALLED = "/usr/bin/vernisel"
MAIN_TITLE = "Vernisel"
ABOUT_TITLE = "Автор программы "
WINDOW_COLOUR = (208, 192, 250)  # colour value 16433360

program = None
preload = None  # LD_PRELOAD that puts the fault shim in, as a slow disk
running = None  # the program's process while a test runs

PROGRESS_SIZE = (340, 156)


def wait_for(what, find):
    """x_session's wait, which also stops when the program ends meanwhile."""
    return xs.wait_for(what, find, running)


def wait_for_window(title):
    return wait_for(f"a window titled {title!r} to map", lambda: (xs.shown_windows(title) or [None])[0])


class ProgramInX(unittest.TestCase):
    def setUp(self):
        # Qt wants a private runtime folder; Xvfb sessions have none.
        runtime = tempfile.TemporaryDirectory(prefix="vernisel-xdg-")
        self.addCleanup(runtime.cleanup)
        os.chmod(runtime.name, 0o700)
        self.env = dict(os.environ, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime.name)
        self.process = None

    def start(self, **env):
        """Starts the program with these additions to its environment."""
        global running
        self.stop()
        self.process = running = subprocess.Popen(
            [program], env=dict(self.env, **env), stdout=subprocess.PIPE, stderr=subprocess.STDOUT
        )

    def stop(self):
        global running
        running = None
        if self.process is None:
            return
        if self.process.poll() is None:
            self.process.kill()
        output = self.process.communicate()[0].decode(errors="replace")
        if output.strip():
            print(f"--- output of {program}:\n{output}")
        self.process = None

    def tearDown(self):
        self.stop()

    def open_context_menu(self, window, x, y):
        """Right-clicks the client point (x, y) of window; gives the menu's window."""
        before = {w.id for w in xs.top_level_windows()}
        xs.click(window.x + x, window.y + y, button=3)

        def find():
            new = [w for w in xs.top_level_windows() if w.id not in before and w.width > 20 and w.height > 20]
            new = [w for w in new if xs.is_viewable(w) and xs.attributes(w).get("Override Redirect State") == "yes"]
            return new[0] if new else None

        return wait_for("the context menu", find)

    def choose(self, menu, item, items=2):
        """Clicks the middle of item (0-based) of a menu of `items` equal items."""
        xs.click(menu.x + menu.width // 2, menu.y + menu.height * (2 * item + 1) // (2 * items))

    def exit_by_menu(self, main):
        menu = self.open_context_menu(main, 180, 120)
        self.choose(menu, 1)  # "Выход"
        status = self.process.wait(timeout=xs.WAIT_SECONDS)
        self.assertEqual(status, 0, "the program's exit status after Выход")

    def choose_pictures_and_home(self, main):
        """Picks the third entry of the left drive selector, the Pictures folder, and the
        second of the right one, the home folder, which moves the folder lists there:
        the photographs on the left, the collection on the right (one folder on both
        sides is refused)."""
        for left, downs in ((16, 2), (200, 1)):
            xs.click(main.x + left + 72, main.y + 48 + 9)
            time.sleep(0.5)  # the selector's list opens
            xs.xdotool("key", *(["Down"] * downs), "Return")
            time.sleep(0.5)

    def test_main_window_about_window_and_exit(self):
        print(f"program: {program}")
        self.start()
        main = wait_for_window(MAIN_TITLE)
        self.assertEqual((main.width, main.height), (365, 244), main)

        shot = xs.settled_screenshot("main-window", main, running)
        print(f"screenshot of the main window: {shot.path}")
        # Points of the client area that no control covers: the gap between the two
        # folder lists, below the buttons, and the left margin.
        for x, y in ((180, 120), (180, 230), (4, 120), (300, 236)):
            with self.subTest(point=(x, y)):
                self.assertEqual(shot.pixel(main.x + x, main.y + y), WINDOW_COLOUR)

        menu = self.open_context_menu(main, 180, 120)
        self.choose(menu, 0)  # "Автор программы"
        about = wait_for_window(ABOUT_TITLE)
        self.assertEqual((about.width, about.height), (396, 206), about)

        shot = xs.settled_screenshot("about-window", about, running)
        print(f"screenshot of the About window: {shot.path}")
        picture = shot.colours(about.x + 10, about.y + 24, about.x + 110, about.y + 153)
        print(f"the About photograph shows {len(picture)} distinct colours")
        self.assertGreaterEqual(len(picture), 16, "the About window's picture area is blank")
        # Beside the photograph, below the labels, the window's own colour.
        self.assertEqual(shot.pixel(about.x + 370, about.y + 195), WINDOW_COLOUR)

        # A click on its own client area closes the About window; the main window stays.
        xs.click(about.x + 370, about.y + 195)
        wait_for("the About window to close", lambda: not xs.is_viewable(about))
        self.assertTrue(xs.is_viewable(main))

        self.exit_by_menu(main)

    def test_long_import_is_watched_stopped_and_completed_by_a_second_run(self):
        folder = tempfile.TemporaryDirectory(prefix="vernisel-e2e-")
        self.addCleanup(folder.cleanup)
        # The photographs in the Pictures folder of the program's home, the collection
        # in the home folder itself.
        home = os.path.join(folder.name, "home")
        pictures = os.path.join(home, "Pictures")
        os.makedirs(pictures)
        with open(os.path.join(pictures, "a.jpg"), "wb") as f:
            f.write(b"photo a")
        big = os.path.realpath(os.path.join(pictures, "b.jpg"))
        big_size = 256 << 20  # almost all hole
        with open(big, "wb") as f:
            f.truncate(big_size)
            f.write(b"HEAD")
            f.seek(big_size - 4)
            f.write(b"TAIL")
        with open(os.path.join(pictures, "c.jpg"), "wb") as f:
            f.write(b"photo c")
        images = os.path.join(home, "wwws", "images")

        # Its Pictures folder is HOME's, whatever the user-dirs of the machine say.
        config = os.path.join(home, ".config")
        # Read out of the big file one MiB a tenth of a second.
        self.start(HOME=home, XDG_CONFIG_HOME=config, LD_PRELOAD=preload,
                   FAULTSHIM_SLOW_READ_SUBSTR=big, FAULTSHIM_SLOW_USEC="100000",
                   FAULTSHIM_SLOW_CHUNK=str(1 << 20))
        main = wait_for_window(MAIN_TITLE)
        xs.settled_screenshot("before-import", main, running)
        self.choose_pictures_and_home(main)
        xs.click(main.x + 88, main.y + 196)  # "Преобразовать картинки"
        pressed = time.monotonic()

        def progress_window():
            shown = [
                w
                for w in xs.top_level_windows()
                if w.name == MAIN_TITLE and (w.width, w.height) == PROGRESS_SIZE and xs.is_viewable(w)
            ]
            return shown[0] if shown else None

        progress = wait_for("the progress window", progress_window)
        print(f"the progress window mapped {time.monotonic() - pressed:.2f} s after the press")
        area = (progress.x, progress.y, progress.x + progress.width, progress.y + progress.height)
        first = xs.Screenshot("progress-1")
        self.assertGreater(len(first.colours(*area)), 2, "the progress window is not painted")

        def moved():
            shot = xs.Screenshot("progress-2")
            return shot if shot.colours(*area) and shot.region(*area) != first.region(*area) else None

        wait_for("the progress window to show the copy moving on", moved)

        # The folder window, unmapped and mapped again, must paint itself anew while
        # the copy goes on: the parts outside the progress window show its colour.
        xs.xdotool("windowunmap", "--sync", int(main.id, 16))
        xs.xdotool("windowmap", "--sync", int(main.id, 16))
        points = [(4, 120), (180, 230), (300, 236)]

        def repainted():
            shot = xs.Screenshot("folder-window-during-the-copy")
            return all(shot.pixel(main.x + x, main.y + y) == WINDOW_COLOUR for x, y in points)

        wait_for("the folder window to repaint during the copy", repainted)
        self.assertIsNone(self.process.poll(), "the program ended during the copy")

        xs.click(progress.x + 290, progress.y + 136)  # "Отмена"
        wait_for("the progress window to close", lambda: not xs.is_viewable(progress))
        # Never a part of a file: b.jpg and what follows it have no image yet.
        self.assertEqual(sorted(os.listdir(images)), ["1.jpg"])
        with open(os.path.join(images, "1.jpg"), "rb") as f:
            self.assertEqual(f.read(), b"photo a")

        # The folder window says that the album is not complete and how to complete it,
        # in a message of its own; Enter takes its one button.
        def stop_message():
            shown = [
                w
                for w in xs.top_level_windows()
                if w.name == MAIN_TITLE
                and (w.width, w.height) not in ((main.width, main.height), PROGRESS_SIZE)
                and w.width > 20
                and w.height > 20
                and xs.is_viewable(w)
            ]
            return shown[0] if shown else None

        message = wait_for("the message that the import was stopped", stop_message)
        xs.settled_screenshot("import-stopped", message, running)
        xs.xdotool("windowfocus", "--sync", int(message.id, 16))
        xs.xdotool("key", "Return")
        wait_for("the stop message to close", lambda: not xs.is_viewable(message))
        self.exit_by_menu(main)

        # A second run, from a disk at full speed, fills in the rest.
        self.start(HOME=home, XDG_CONFIG_HOME=config)
        main = wait_for_window(MAIN_TITLE)
        xs.settled_screenshot("second-run", main, running)
        self.choose_pictures_and_home(main)
        xs.click(main.x + 88, main.y + 196)

        def completed():
            return (
                os.path.exists(os.path.join(images, "3.jpg"))
                and progress_window() is None
                and os.path.getsize(os.path.join(images, "2.jpg")) == big_size
            )

        wait_for("the second import to complete the album", completed)
        self.assertEqual(sorted(os.listdir(images)), ["1.jpg", "2.jpg", "3.jpg"])
        with open(os.path.join(images, "2.jpg"), "rb") as f:
            self.assertEqual(f.read(4), b"HEAD")
            f.seek(big_size - 4)
            self.assertEqual(f.read(), b"TAIL")
        with open(os.path.join(images, "3.jpg"), "rb") as f:
            self.assertEqual(f.read(), b"photo c")
        self.exit_by_menu(main)


def choose_program(args):
    for candidate, origin in (
        (os.environ.get("VERNISEL_PROGRAM", ""), "$VERNISEL_PROGRAM"),
        (args.program, "--program"),
    ):
        if candidate:
            if not os.access(candidate, os.X_OK):
                print(f"FAIL: {origin} names {candidate}, which is not an executable program")
                sys.exit(1)
            return candidate
    if os.access(INSTALLED, os.X_OK):
        return INSTALLED
    return args.build_program


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-program", required=True, help="the program in the build tree")
    parser.add_argument("--program", default="", help="the program to test instead")
    parser.add_argument("--screenshots", required=True, help="folder for the screenshots")
    parser.add_argument("--preload", required=True, help="LD_PRELOAD that puts the fault shim in")
    parser.add_argument("--inside-x", action="store_true", help="(set when run under xvfb-run)")
    args, rest = parser.parse_known_args()

    if not args.inside_x:
        for tool, package in (
            ("xvfb-run", "xvfb"),
            ("Xvfb", "xvfb"),
            ("xauth", "xauth"),
            ("xwininfo", "x11-utils"),
            ("import", "imagemagick"),
            ("convert", "imagemagick"),
            ("xdotool", "xdotool"),
        ):
            e2e_support.need_program(tool, package)
        chosen = choose_program(args)
        command = [
            "xvfb-run", "-a", "-s", SCREEN,
            sys.executable, os.path.abspath(__file__), "--inside-x",
            "--build-program", args.build_program, "--program", chosen,
            "--screenshots", args.screenshots, "--preload", args.preload, *rest,
        ]  # fmt: skip
        return subprocess.run(command).returncode

    global program, preload
    program, preload = args.program, args.preload
    xs.screenshots = args.screenshots
    os.makedirs(xs.screenshots, exist_ok=True)
    result = unittest.main(argv=[sys.argv[0], "-v"] + rest, exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
