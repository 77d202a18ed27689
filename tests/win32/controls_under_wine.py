"""The Win32 control layer under Wine: the controls program (one of each control)
is started with wine64 under an X server of its own (Xvfb) and driven with xdotool,
as a person would: its windows found by their captions, sizes read with xwininfo,
colours from screenshots, clicks and keys. What its handlers did is read from the
log the program writes, one line per event.

Skipped, with the reason, when wine, Xvfb, xdotool, xwininfo or ImageMagick is
missing (exit status 77); CI, which installs them, fails instead.

There is no window manager under Xvfb: Wine's top-level windows are children of
the root window with exactly their client size, and menus and message boxes are
windows of their own.
"""

import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import e2e_support  # noqa: E402

# Only a guard against a program or X server that hangs; nothing is timed.
WAIT_SECONDS = 60

MAIN_TITLE = "Проба элементов"
ABOUT_TITLE = "Автор программы "
PROGRESS_TITLE = "Ход работы"
APPLICATION_TITLE = "Vernisel"  # the caption of message boxes
FORM_COLOUR = (208, 192, 250)  # colour value 16433360
SELECTOR_COLOUR = (0, 191, 0)  # colour value 48896

TREE_LINE = re.compile(
    r'^\s+(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): \(.*\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)$'
)

args = None
env = None
log_path = None
shell_log_path = None


class Window:
    def __init__(self, wid, name, width, height, x, y):
        self.id, self.name = wid, name
        self.width, self.height, self.x, self.y = width, height, x, y

    def __repr__(self):
        return f"{self.id} {self.name!r} {self.width}x{self.height}+{self.x}+{self.y}"


def x11(*command, check=True):
    run = subprocess.run(command, env=env, capture_output=True, text=True)
    if check and run.returncode != 0:
        raise AssertionError(f"{' '.join(command)} failed with status {run.returncode}: {run.stderr.strip()}")
    return run


def top_level_windows():
    windows = []
    for line in x11("xwininfo", "-root", "-children").stdout.splitlines():
        m = TREE_LINE.match(line)
        if m:
            wid, name, w, h, x, y = m.groups()
            windows.append(Window(wid, name, int(w), int(h), int(x), int(y)))
    return windows


def is_viewable(window):
    run = x11("xwininfo", "-id", window.id, check=False)
    return run.returncode == 0 and "IsViewable" in run.stdout


def wait_for(what, find, process=None):
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        if process is not None and process.poll() is not None:
            raise AssertionError(f"the program ended with status {process.returncode} while waiting for {what}")
        found = find()
        if found:
            return found
        time.sleep(0.1)
    raise AssertionError(f"gave up waiting for {what}; windows now: {top_level_windows()}; log: {log_lines()}")


def shown_windows(title):
    return [w for w in top_level_windows() if w.name == title and is_viewable(w)]


def xdotool(*arguments):
    x11("xdotool", *map(str, arguments))


def click(x, y, button=1):
    xdotool("mousemove", "--sync", x, y, "click", button)


def key(window, *keys):
    # Wine takes keys only once its window has the X input focus.
    xdotool("windowfocus", "--sync", int(window.id, 16))
    xdotool("key", "--delay", 50, *keys)


def log_lines():
    try:
        with open(log_path, encoding="utf-8") as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def windows_path(path):
    """The program's name for a file of this machine: Wine's drive Z: is the root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Screenshot:
    def __init__(self, name):
        self.path = os.path.join(args.screenshots, f"{name}.png")
        x11("import", "-silent", "-window", "root", self.path)
        ppm = subprocess.run(
            ["convert", self.path, "-depth", "8", "ppm:-"], check=True, capture_output=True
        ).stdout
        fields = ppm.split(maxsplit=4)
        assert fields[0] == b"P6" and fields[3] == b"255", fields[:4]
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = fields[4]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i : i + 3])

    def colours(self, left, top, right, bottom):
        return {self.pixel(x, y) for y in range(top, bottom) for x in range(left, right)}

    def run(self, x, y, dx, dy, colour):
        """How many pixels of the colour lie in a row through (x, y), along (dx, dy)
        both ways."""
        length = 1
        for sign in (1, -1):
            px, py = x + sign * dx, y + sign * dy
            while 0 <= px < self.width and 0 <= py < self.height and self.pixel(px, py) == colour:
                length += 1
                px, py = px + sign * dx, py + sign * dy
        return length


def settled_screenshot(name, window):
    """A screenshot once the window is painted: two in a row agree on its area, and
    the area is more than one flat colour."""
    area = (window.x, window.y, window.x + window.width, window.y + window.height)
    previous = None

    def find():
        nonlocal previous
        shot = Screenshot(name)
        rows = [shot.pixels[(y * shot.width + area[0]) * 3 : (y * shot.width + area[2]) * 3] for y in range(area[1], area[3])]
        painted = previous == rows and len(shot.colours(*area)) > 1
        previous = rows
        return shot if painted else None

    return wait_for(f"{window} to be painted", find)


class ControlsUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The photographs' folder the folder list starts in, on the prefix's drive C:.
        photos = os.path.join(env["WINEPREFIX"], "drive_c", "Фото")
        os.makedirs(os.path.join(photos, "Дача"), exist_ok=True)
        os.makedirs(os.path.join(photos, "Море"), exist_ok=True)
        for name in ("b.jpg", "А.jpg", os.path.join("Дача", "1.jpg"), os.path.join("Дача", "2.jpg")):
            with open(os.path.join(photos, name), "wb") as f:
                f.write(b"photo")
        # The shell's handler of "mailto:" addresses in this prefix: the program
        # itself, which logs the address it is given.
        command = f'"{windows_path(args.program)}" --record "{windows_path(shell_log_path)}" "%1"'
        subprocess.run(
            [args.wine, "reg", "add", r"HKLM\Software\Classes\mailto\shell\open\command", "/ve", "/d", command, "/f"],
            env=env,
            check=True,
            capture_output=True,
        )

    def setUp(self):
        for path in (log_path, shell_log_path):
            if os.path.exists(path):
                os.remove(path)
        self.process = subprocess.Popen(
            [
                args.wine,
                args.program,
                "--log",
                windows_path(log_path),
                "--start",
                "C:\\Фото",
                "--picture",
                windows_path(args.picture),
                "--help-file",
                "C:\\nowhere\\help.html",
            ],
            env=env,
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
        )
        started = time.monotonic()
        self.main = wait_for("the main window", lambda: (shown_windows(MAIN_TITLE) or [None])[0], self.process)
        self.wait_logged("started")
        print(f"{self.id()}: the main window showed {time.monotonic() - started:.1f} s after the start")

    def tearDown(self):
        if self.process.poll() is None:
            self.process.kill()
        output = self.process.communicate()[0].decode(errors="replace")
        # Wine's own notes are not the program's; show the rest.
        lines = [line for line in output.splitlines() if line.strip() and not line.startswith("wine:")]
        if lines:
            print("--- output:\n" + "\n".join(lines))
        # No program of this prefix outlives its test.
        subprocess.run([args.wineserver, "-k"], env=env, capture_output=True)
        subprocess.run([args.wineserver, "-w"], env=env, capture_output=True)

    def wait_logged(self, line, path=None):
        def find():
            lines = log_lines() if path is None else open(path, encoding="utf-8").read().splitlines() if os.path.exists(path) else []
            return [l for l in lines if l == line or l.startswith(line + " ")]

        return wait_for(f"{line!r} in the log", find, self.process)[0]

    def open_menu(self, window, x, y):
        before = {w.id for w in top_level_windows()}
        click(window.x + x, window.y + y, button=3)

        def find():
            new = [w for w in top_level_windows() if w.id not in before and w.width > 20 and w.height > 20]
            return next((w for w in new if is_viewable(w)), None)

        return wait_for("the context menu", find, self.process)

    def test_form_size_colours_and_listing(self):
        self.assertEqual((self.main.width, self.main.height), (365, 244), self.main)
        shot = settled_screenshot("controls-main", self.main)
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
        key(self.main, "Down", "Return")
        self.assertEqual(self.wait_logged("folder C:\\Фото\\Дача"), "folder C:\\Фото\\Дача files 1.jpg|2.jpg")
        click(self.main.x + 88, self.main.y + 196)  # "Преобразовать картинки"
        self.wait_logged("click 1")
        settled_screenshot("controls-after-click", self.main)
        # F1 opens the help file; there is none, so a message says where it was looked for.
        key(self.main, "F1")
        box = wait_for("the help message", lambda: (shown_windows(APPLICATION_TITLE) or [None])[0], self.process)
        settled_screenshot("controls-help-not-found", box)
        key(box, "Return")
        wait_for("the help message to close", lambda: not is_viewable(box), self.process)

    def test_spin_edit_filters_keys_and_steps(self):
        click(self.main.x + 250, self.main.y + 39)  # into the count field
        key(self.main, "End", "5", "x", "Up")
        self.wait_logged("count 05")
        self.wait_logged("rejected")
        self.wait_logged("count 6")  # "05" read as 5, one up
        click(self.main.x + 313, self.main.y + 45)  # the lower arrow
        self.wait_logged("count 5")
        self.assertNotIn("count 05x", log_lines())

    def test_menu_about_window_escape_and_shell(self):
        # On the heading memo too, the form's menu, not the edit control's own.
        menu = self.open_menu(self.main, 60, 24)
        click(menu.x + menu.width // 2, menu.y + menu.height // 4)  # "Автор программы"
        about = wait_for("the About window", lambda: (shown_windows(ABOUT_TITLE) or [None])[0], self.process)
        self.assertIn("picture decoded 100x129", log_lines())
        shot = settled_screenshot("controls-about", about)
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
        click(about.x + 240, about.y + 72)
        self.wait_logged("shell open mailto:vernisel@example.org", shell_log_path)
        self.assertTrue(is_viewable(about), "a click on a label closed the window")
        # A key other than Esc leaves it open; Esc closes it.
        key(about, "a")
        self.wait_logged("about key 65")
        self.assertTrue(is_viewable(about))
        key(about, "Escape")
        self.wait_logged("about closed")
        wait_for("the About window to close", lambda: not is_viewable(about), self.process)
        # Opened again, it is the same window; a click on its own area closes it.
        menu = self.open_menu(self.main, 180, 120)
        click(menu.x + menu.width // 2, menu.y + menu.height // 4)
        again = wait_for("the About window again", lambda: (shown_windows(ABOUT_TITLE) or [None])[0], self.process)
        self.assertEqual(again.id, about.id)
        click(again.x + 370, again.y + 195)
        wait_for("the About window to close on a click", lambda: not is_viewable(again), self.process)
        # "Выход" ends the program.
        menu = self.open_menu(self.main, 180, 120)
        click(menu.x + menu.width // 2, menu.y + menu.height * 3 // 4)
        self.assertEqual(self.process.wait(timeout=WAIT_SECONDS), 0)
        self.assertEqual(log_lines()[-2:], ["main closed", "ended"])

    def test_error_display(self):
        click(self.main.x + 272, self.main.y + 108)  # "Ошибка"
        box = wait_for("the error message", lambda: (shown_windows(APPLICATION_TITLE) or [None])[0], self.process)
        settled_screenshot("controls-error", box)
        key(box, "Return")
        wait_for("the error message to close", lambda: not is_viewable(box), self.process)
        # The program goes on.
        click(self.main.x + 88, self.main.y + 196)
        self.wait_logged("click 1")

    def test_long_work_holds_input_and_stops(self):
        # The work would last 20 s; it is stopped long before.
        click(self.main.x + 272, self.main.y + 138)  # "Работа"
        progress = wait_for("the progress window", lambda: (shown_windows(PROGRESS_TITLE) or [None])[0], self.process)
        self.assertEqual((progress.width, progress.height), (340, 156), progress)
        # The main window takes no input meanwhile.
        click(self.main.x + 88, self.main.y + 196)
        # The window changes ten times a second: no waiting for it to settle.
        Screenshot("controls-progress")
        key(progress, "Escape")
        stopped = self.wait_logged("work stopped at")
        self.assertLess(int(stopped.split()[-1]), 400, stopped)
        self.assertIn("posted from the work's thread", log_lines())
        self.assertNotIn("click 1", log_lines())
        wait_for("the progress window to close", lambda: not is_viewable(progress), self.process)
        click(self.main.x + 88, self.main.y + 196)
        self.wait_logged("click 1")


# Wine's own browser and HTML engines are not wanted, and its menu builder would write
# desktop entries for the test prefixes into the home folder.
DLL_OVERRIDES = "mscoree,mshtml=;winemenubuilder.exe=d"


def start_x_server(log, screen="1024x768"):
    """An X server on a display of its own. Not the first free one (-displayfd): other
    programs on this machine start and clean up X servers on the low displays, so a
    number is drawn from a high range, and another is tried when it is taken."""
    rng = random.Random()
    for _ in range(20):
        number = rng.randrange(300, 900)
        if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
            continue
        server = subprocess.Popen(
            ["Xvfb", f":{number}", "-screen", "0", f"{screen}x24", "-nolisten", "tcp"], stdout=log, stderr=log
        )
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline and server.poll() is None:
            if subprocess.run(["xdpyinfo"], env=dict(os.environ, DISPLAY=f":{number}"), capture_output=True).returncode == 0:
                return server, f":{number}"
            time.sleep(0.1)
        server.kill()
        server.wait()
    raise AssertionError("no X server could be started")


def isolate_x_sockets():
    """Runs this test again in a mount and network namespace of its own, where the X
    server's sockets (abstract ones belong to the network namespace, the others to
    /tmp/.X11-unix, here a private tmpfs) cannot be reached, taken or removed by other
    programs on this machine. Only root can; others run as they are."""
    if os.environ.get("VERNISEL_X_ISOLATED") == "1":
        subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", "/tmp/.X11-unix"], check=True)
        return
    if os.geteuid() != 0 or shutil.which("unshare") is None:
        return
    probe = subprocess.run(["unshare", "--mount", "--net", "true"], capture_output=True)
    if probe.returncode != 0:
        return
    os.makedirs("/tmp/.X11-unix", mode=0o1777, exist_ok=True)
    os.environ["VERNISEL_X_ISOLATED"] = "1"
    os.execvp("unshare", ["unshare", "--mount", "--net", "--", sys.executable, *sys.argv])


def main():
    global args, env, log_path, shell_log_path
    isolate_x_sockets()
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--picture", required=True)
    parser.add_argument("--screenshots", required=True)
    args, rest = parser.parse_known_args()

    for tool, package in (
        ("Xvfb", "xvfb"),
        ("xdotool", "xdotool"),
        ("xwininfo", "x11-utils"),
        ("xdpyinfo", "x11-utils"),
        ("import", "imagemagick"),
    ):
        e2e_support.need_program(tool, package)
    args.wine = e2e_support.need_program("wine", "wine64")
    args.wineserver = shutil.which("wineserver") or e2e_support.need_program("wineserver", "wine64")
    os.makedirs(args.screenshots, exist_ok=True)

    work = tempfile.TemporaryDirectory(prefix="vernisel-wine-")
    log_path = os.path.join(work.name, "events.txt")
    shell_log_path = os.path.join(work.name, "shell.txt")
    prefix = os.path.join(work.name, "prefix")
    xvfb_log = open(os.path.join(work.name, "xvfb.log"), "w")
    xvfb, display = start_x_server(xvfb_log)
    env = dict(os.environ, DISPLAY=display, WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES=DLL_OVERRIDES)
    try:
        started = time.monotonic()
        subprocess.run([args.wine, "wineboot", "--init"], env=env, check=True, capture_output=True)
        subprocess.run([args.wineserver, "-w"], env=env, check=True)
        print(f"Wine prefix made in {time.monotonic() - started:.1f} s")
        result = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2).result
        if xvfb.poll() is not None:
            print(f"Xvfb ended with status {xvfb.returncode}: {open(xvfb_log.name).read()}")
    finally:
        subprocess.run([args.wineserver, "-k"], env=env, capture_output=True)
        subprocess.run([args.wineserver, "-w"], env=env, capture_output=True)
        xvfb.terminate()
        xvfb.wait()
        work.cleanup()
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
