"""What the window tests share, on Linux and under Wine: an X server of their own,
finding the program's windows (xwininfo), acting on them as a person would (xdotool)
and looking at them (ImageMagick's screenshots).

There is no window manager under Xvfb: top-level windows are children of the root
window with exactly their client size, and menus and message boxes are windows of
their own.

The tests set `env` (the environment of the X tools: DISPLAY above all; None is this
process's own) and `screenshots` (the folder screenshots are kept in), and may set
`WAIT_SECONDS` and `context` (more to say when a wait gives up).
"""

import os
import random
import re
import shutil
import subprocess
import sys
import time

env = None
screenshots = None
# Only a guard against a program or X server that hangs; nothing is timed.
WAIT_SECONDS = 180
context = None

# xwininfo -children: '     0x200006 "Vernisel": ("vernisel" "vernisel")  365x244+329+262  +329+262'
TREE_LINE = re.compile(
    r'^\s+(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): \(.*\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)$'
)


class Window:
    def __init__(self, wid, name, width, height, x, y):
        self.id, self.name = wid, name
        self.width, self.height, self.x, self.y = width, height, x, y

    def __repr__(self):
        return f"{self.id} {self.name!r} {self.width}x{self.height}+{self.x}+{self.y}"


def x11(*command, check=True):
    """An X tool's run, its output as text; a failure is the test's when check is set."""
    run = subprocess.run(command, env=env, capture_output=True, text=True)
    if check and run.returncode != 0:
        raise AssertionError(f"{' '.join(command)} failed with status {run.returncode}: {run.stderr.strip()}")
    return run


def top_level_windows():
    """The root window's children (the first level of the tree), mapped or not."""
    windows = []
    for line in x11("xwininfo", "-root", "-children").stdout.splitlines():
        m = TREE_LINE.match(line)
        if m:
            wid, name, w, h, x, y = m.groups()
            windows.append(Window(wid, name, int(w), int(h), int(x), int(y)))
    return windows


def attributes(window):
    """xwininfo's facts about the window; none when it no longer exists."""
    run = x11("xwininfo", "-id", window.id, check=False)
    if run.returncode != 0:
        return {}
    lines = run.stdout.splitlines()
    return {k.strip(): v.strip() for k, v in (line.split(":", 1) for line in lines if ":" in line)}


def is_viewable(window):
    return attributes(window).get("Map State") == "IsViewable"


def shown_windows(title):
    return [w for w in top_level_windows() if w.name == title and is_viewable(w)]


def wait_for(what, find, process=None):
    """Polls find() until it gives something and returns that; the wait only stops a
    hang. A process given must not end meanwhile."""
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        if process is not None and process.poll() is not None:
            raise AssertionError(f"the program ended with status {process.returncode} while waiting for {what}")
        found = find()
        if found:
            return found
        time.sleep(0.1)
    more = f"; {context()}" if context is not None else ""
    raise AssertionError(f"gave up waiting for {what}; windows now: {top_level_windows()}{more}")


def xdotool(*arguments):
    x11("xdotool", *map(str, arguments))


def click(x, y, button=1):
    xdotool("mousemove", "--sync", x, y, "click", button)


def key(window, *keys):
    """Keys typed into the window, which is given the X input focus first (Wine takes
    keys only then)."""
    xdotool("windowfocus", "--sync", int(window.id, 16))
    xdotool("key", "--delay", 50, *keys)


class Screenshot:
    """The whole screen, taken with ImageMagick's import and kept as a PNG."""

    def __init__(self, name):
        self.path = os.path.join(screenshots, f"{name}.png")
        x11("import", "-silent", "-window", "root", self.path)
        ppm = subprocess.run(["convert", self.path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
        # Binary PPM: "P6", width, height, maximum value, one blank, then RGB bytes.
        fields = ppm.split(maxsplit=4)
        assert fields[0] == b"P6" and fields[3] == b"255", fields[:4]
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = fields[4]
        assert len(self.pixels) == self.width * self.height * 3, self.path

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i : i + 3])

    def colours(self, left, top, right, bottom):
        """The distinct colours of the rectangle, right and bottom excluded."""
        return {self.pixel(x, y) for y in range(top, bottom) for x in range(left, right)}

    def region(self, left, top, right, bottom):
        """The pixels of the rectangle, row by row."""
        return [self.pixels[(y * self.width + left) * 3 : (y * self.width + right) * 3] for y in range(top, bottom)]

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


def settled_screenshot(name, window, process=None):
    """A screenshot taken once the window has been painted: mapping comes before the
    first paint, so wait until two screenshots in a row agree on the window's area and
    that area is more than one flat colour."""
    area = (window.x, window.y, window.x + window.width, window.y + window.height)
    previous = None

    def find():
        nonlocal previous
        shot = Screenshot(name)
        rows = shot.region(*area)
        painted = previous == rows and len(shot.colours(*area)) > 1
        previous = rows
        return shot if painted else None

    return wait_for(f"{window} to be painted", find, process)


def start_x_server(log, screen="1024x768"):
    """An X server on a display of its own, and that display's name. Not the first
    free one (-displayfd): other programs on this machine start and clean up X servers
    on the low displays, so a number is drawn from a high range, and another is tried
    when it is taken."""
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
