"""What the tests of the Windows programs under Wine share: a Wine prefix of their
own in a temporary folder, shown on an X server of their own (see x_session), with
Wine's menu builder kept from writing desktop entries for it under the user's home.

Skipped, with the reason, when wine, Xvfb, xdotool, xwininfo or ImageMagick is
missing (exit status 77); CI, which installs them, fails instead.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import e2e_support
import x_session as xs

# Wine's own browser and HTML engines are not wanted, and its menu builder would write
# desktop entries for the test prefixes into the home folder.
DLL_OVERRIDES = "mscoree,mshtml=;winemenubuilder.exe=d"


def windows_path(path):
    """A program's name for a file of this machine: Wine's drive Z: is the root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class WineSession:
    """The tools, the X server and the prefix; `env` is the environment the Windows
    programs are run with, and x_session's too. close() ends it all."""

    def __init__(self, screenshots, screen="1024x768"):
        for tool, package in (
            ("Xvfb", "xvfb"),
            ("xdotool", "xdotool"),
            ("xwininfo", "x11-utils"),
            ("xdpyinfo", "x11-utils"),
            ("import", "imagemagick"),
        ):
            e2e_support.need_program(tool, package)
        self.wine = e2e_support.need_program("wine", "wine64")
        self.wineserver = shutil.which("wineserver") or e2e_support.need_program("wineserver", "wine64")
        xs.WAIT_SECONDS = 300
        xs.screenshots = screenshots
        os.makedirs(screenshots, exist_ok=True)

        self.work = tempfile.TemporaryDirectory(prefix="vernisel-wine-")
        self.xvfb_log = open(self.path("xvfb.log"), "w")
        self.xvfb, display = xs.start_x_server(self.xvfb_log, screen)
        self.env = dict(
            os.environ,
            DISPLAY=display,
            WINEPREFIX=self.path("prefix"),
            WINEDEBUG="-all",
            WINEDLLOVERRIDES=DLL_OVERRIDES,
        )
        xs.env = self.env
        started = time.monotonic()
        try:
            self.run("wineboot", "--init", check=True)
            subprocess.run([self.wineserver, "-w"], env=self.env, check=True)
        except BaseException:
            self.close()
            raise
        print(f"Wine prefix made in {time.monotonic() - started:.1f} s")

    def path(self, name):
        """A path in the session's own temporary folder."""
        return os.path.join(self.work.name, name)

    def drive_c(self):
        return os.path.join(self.env["WINEPREFIX"], "drive_c")

    def run(self, *command, check=False, timeout=None):
        """A Windows program run to its end, its output kept."""
        return subprocess.run(
            [self.wine, *command], env=self.env, check=check, capture_output=True, timeout=timeout
        )

    def start(self, *command):
        """A Windows program started, its output (Wine's notes included) in one pipe."""
        return subprocess.Popen([self.wine, *command], env=self.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

    def end_programs(self):
        """No program of the prefix outlives this: the server is stopped, and waited for."""
        subprocess.run([self.wineserver, "-k"], env=self.env, capture_output=True)
        subprocess.run([self.wineserver, "-w"], env=self.env, capture_output=True)

    def close(self):
        self.end_programs()
        if self.xvfb.poll() is not None:
            print(f"Xvfb ended with status {self.xvfb.returncode}: {open(self.xvfb_log.name).read()}")
        self.xvfb.terminate()
        self.xvfb.wait()
        self.xvfb_log.close()
        self.work.cleanup()


def program_output(process):
    """What an ended program printed, without Wine's own notes."""
    if process.poll() is None:
        process.kill()
    output = process.communicate()[0].decode(errors="replace")
    return [line for line in output.splitlines() if line.strip() and not line.startswith("wine:")]


def run_tests(parser, ready, screen="1024x768"):
    """The main of a test under Wine: its own arguments (parser's, and --screenshots),
    an X server and a prefix of its own, ready(args, session) to set the test up, then
    its cases; exits with their result."""
    xs.isolate_x_sockets()
    parser.add_argument("--screenshots", required=True)
    args, rest = parser.parse_known_args()
    session = WineSession(args.screenshots, screen)
    try:
        ready(args, session)
        result = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2).result
    finally:
        session.close()
    sys.exit(0 if result.wasSuccessful() else 1)
