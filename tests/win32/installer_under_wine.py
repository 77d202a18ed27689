"""The Windows packages of this build: cpack makes the installer and the portable
archive; the installer is run silently (/S) in a Wine prefix, and the programs, the
help page, the copyright file, the Start-menu entries and the entry in the system's
list of programs are looked at; each installed program is started; then the
uninstaller (/S) must take all of it away again, registry keys included. The archive
must hold the same files in one folder. The installer's script speaks Russian only,
in Unicode: no licence page (the project's copyright grants nothing to accept), the
uninstaller's Start-menu entry «Удалить Vernisel», «Запустить Vernisel» on the last
page.

The installer is also walked through as a person would, by Enter alone, on an X
server of its own: every page is read (its controls' texts) and must speak Russian,
none asks to accept a licence, and the last one's «Запустить Vernisel» starts the
program.

Runs in the Wine prefix of the test run (VERNISEL_WINE_PREFIX_RECORD), else in one
of its own. The silent runs need no display; the walk is skipped, saying why, where
Xvfb or xdotool is missing.
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x_session as xs  # noqa: E402
from wine_session import DLL_OVERRIDES  # noqa: E402

args = None
env = None
WAIT_SECONDS = 300  # only stops a hang


def wine(*command, check=True):
    """Runs a program until it ends (programs it starts may go on)."""
    run = subprocess.run([args.wine, *command], env=env, capture_output=True, text=True, timeout=WAIT_SECONDS)
    if check and run.returncode != 0:
        raise AssertionError(f"{command} ended with status {run.returncode}: {run.stdout}{run.stderr}")
    return run


def wait_until(what, done):
    """Polls until done() holds; the wait only stops a hang."""
    deadline = time.monotonic() + WAIT_SECONDS
    while not done():
        if time.monotonic() > deadline:
            raise AssertionError(f"gave up waiting for {what}")
        time.sleep(0.2)


def registry_value(key, name):
    run = wine("reg", "query", key, "/v", name, check=False)
    if run.returncode != 0:
        return None
    for line in run.stdout.splitlines():
        fields = line.split(None, 2)
        if len(fields) == 3 and fields[0] == name:
            return fields[2].strip()
    return None


def registry_key_exists(key):
    return wine("reg", "query", key, check=False).returncode == 0


INSTALLER_TITLE = "Установка Vernisel"
PROGRAM_TITLE = "Vernisel"
# Latin words a Russian installer may show: the program's name and the Windows path
# it goes to.
LATIN_ALLOWED = {"Vernisel", "C", "Program", "Files"}


def controls(title):
    """The class and text of each control of the shown dialogs captioned title. The
    caption goes to Wine in UTF-8, which it reads from the locale."""
    run = subprocess.run(
        [args.wine, args.window_text, title],
        env=dict(env, LC_ALL="C.UTF-8"),
        capture_output=True,
        encoding="utf-8",
        errors="replace",
        timeout=WAIT_SECONDS,
    )
    found = []
    for line in run.stdout.splitlines():
        if "\t" in line:
            kind, text = line.split("\t", 1)
            # The tool writes a line break as "\n" and a backslash as "\\".
            text = re.sub(r"\\(.)", lambda m: {"n": "\n", "r": "\r"}.get(m.group(1), m.group(1)), text)
            found.append((kind, text))
    return found


def installer_window():
    windows = [w for w in xs.top_level_windows() if (w.name or "").strip() == INSTALLER_TITLE and xs.is_viewable(w)]
    return windows[0] if windows else None


def uninstall_silently(installed):
    # The uninstaller runs a copy of itself from the temporary folder and returns at
    # once; the copy removes the folder last.
    wine(os.path.join(installed, "Uninstall.exe"), "/S")
    wait_until("the uninstaller to remove the program's folder", lambda: not os.path.exists(installed))


UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vernisel"
VENDOR_KEY = r"HKLM\Software\Vernisel"


class InstallerUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.packages = tempfile.mkdtemp(prefix="vernisel-packages-")
        subprocess.run(
            [args.cpack, "-G", "NSIS;ZIP", "--config", args.config, "-B", cls.packages],
            check=True,
            capture_output=True,
            timeout=WAIT_SECONDS,
        )
        cls.setup = os.path.join(cls.packages, f"vernisel-{args.version}-setup.exe")
        cls.archive = os.path.join(cls.packages, f"vernisel-{args.version}-portable.zip")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.packages)

    def expected_files(self):
        return sorted(["help.html", "copyright.txt", *(f"{p}.exe" for p in args.programs)])

    def project_copyright(self):
        with open(args.copyright, "rb") as f:
            return f.read()

    def test_the_installer_script_is_russian_unicode_without_a_licence_page(self):
        scripts = glob.glob(os.path.join(self.packages, "_CPack_Packages", "*", "NSIS", "project.nsi"))
        self.assertEqual(len(scripts), 1, scripts)
        with open(scripts[0], "rb") as f:
            data = f.read()
        # UTF-8 with its mark, which is how makensis knows it: the Russian texts pass.
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"), data[:40])
        script = data.decode("utf-8-sig")
        commands = [line.split(";", 1)[0].strip() for line in script.splitlines()]
        self.assertIn("Unicode true", commands)
        languages = [m.group(1) for c in commands for m in [re.fullmatch(r'!insertmacro MUI_LANGUAGE "(\w+)"', c)] if m]
        self.assertEqual(languages, ["Russian"])
        # What a person reads: message boxes, the lines of the details list, the foot
        # of each page. Latin letters only in the program's name and paths.
        shown = [c for c in commands if c.startswith(("MessageBox", "DetailPrint", "BrandingText"))]
        self.assertEqual(len([c for c in shown if c.startswith("BrandingText")]), 1, shown)
        for command in shown:
            words = re.findall(r"[A-Za-z]{3,}", re.sub(r"\$\w+|\$\{\w+\}|\$\(\^?\w+\)|MB_\w+|ID\w+", "", command))
            self.assertEqual(
                [w for w in words if w not in ("MessageBox", "DetailPrint", "BrandingText", "Vernisel")], [], command
            )
        self.assertFalse([c for c in commands if "MUI_PAGE_LICENSE" in c])
        defines = dict(m.groups() for c in commands for m in [re.fullmatch(r'!define (\w+) "(.*)"', c)] if m)
        self.assertEqual(defines.get("UNINSTALL_LINK"), "Удалить Vernisel.lnk")
        self.assertNotIn("Uninstall.lnk", script)
        if "vernisel" in args.programs:
            self.assertEqual(defines.get("MUI_FINISHPAGE_RUN_TEXT"), "Запустить Vernisel")
            self.assertTrue(defines.get("MUI_FINISHPAGE_RUN", "").endswith("\\vernisel.exe"), defines)

    def test_archive_holds_the_programs_and_the_help_page_in_one_folder(self):
        folder = f"vernisel-{args.version}-portable/"
        with zipfile.ZipFile(self.archive) as archive:
            names = sorted(n[len(folder) :] for n in archive.namelist() if not n.endswith("/"))
            self.assertTrue(all(n.startswith(folder) for n in archive.namelist()), archive.namelist())
            self.assertEqual(names, self.expected_files())
            with open(args.help_page, "rb") as f:
                self.assertEqual(archive.read(folder + "help.html"), f.read())
            self.assertEqual(archive.read(folder + "copyright.txt"), self.project_copyright())

    def test_silent_install_then_uninstall(self):
        drive_c = os.path.join(env["WINEPREFIX"], "drive_c")
        installed = os.path.join(drive_c, "Program Files", "Vernisel")
        menu = os.path.join(drive_c, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs", "Vernisel")

        wine(self.setup, "/S")
        self.assertEqual(sorted(os.listdir(installed)), sorted(self.expected_files() + ["Uninstall.exe"]))
        with open(args.help_page, "rb") as source, open(os.path.join(installed, "help.html"), "rb") as copy:
            self.assertEqual(copy.read(), source.read())
        with open(os.path.join(installed, "copyright.txt"), "rb") as copy:
            self.assertEqual(copy.read(), self.project_copyright())
        # The Start menu's entries, named in Russian; the uninstaller's leads to it.
        expected = ["Vernisel — справка.lnk", "Удалить Vernisel.lnk"]
        if "vernisel" in args.programs:
            expected.append("Vernisel.lnk")
        self.assertEqual(sorted(os.listdir(menu)), sorted(expected))
        with open(os.path.join(menu, "Удалить Vernisel.lnk"), "rb") as f:
            link = f.read()
        self.assertTrue(b"Uninstall.exe" in link or "Uninstall.exe".encode("utf-16-le") in link, link)
        self.assertEqual(registry_value(UNINSTALL_KEY, "DisplayName"), "Vernisel")
        self.assertEqual(registry_value(UNINSTALL_KEY, "DisplayVersion"), args.version)
        # Where it went, under the vendor's key.
        self.assertTrue(registry_key_exists(VENDOR_KEY))

        # The companion runs from where it was installed.
        if "vernisel-album" in args.programs:
            run = wine(os.path.join(installed, "vernisel-album.exe"), "--version")
            self.assertIn(args.version, run.stdout)

        uninstall_silently(installed)
        leftovers = [p for p in glob.glob(os.path.join(installed, "**"), recursive=True) if os.path.isfile(p)]
        self.assertEqual(leftovers, [])
        self.assertFalse(os.path.exists(menu), os.listdir(menu) if os.path.exists(menu) else None)
        self.assertIsNone(registry_value(UNINSTALL_KEY, "DisplayName"))
        self.assertFalse(registry_key_exists(UNINSTALL_KEY))
        self.assertFalse(registry_key_exists(VENDOR_KEY), f"{VENDOR_KEY} is left")

    def test_walked_through_by_enter_it_speaks_russian_and_starts_the_program(self):
        global env
        if "vernisel" not in args.programs:
            self.skipTest("the build makes no vernisel.exe to start")
        missing = [tool for tool in ("Xvfb", "xdotool", "xwininfo", "xdpyinfo") if shutil.which(tool) is None]
        if missing:
            self.skipTest(f"{', '.join(missing)} not found (Debian packages xvfb, xdotool, x11-utils)")
        # A prefix of its own, made on this X server: Wine's desktop process, which
        # hands the keyboard to the windows, lives as long as the prefix and stays on
        # the display it was started with (the run's prefix has none).
        with tempfile.TemporaryFile("w") as log, tempfile.TemporaryDirectory(prefix="vernisel-wine-") as prefix:
            server, display = xs.start_x_server(log)
            saved_env, env = env, dict(env, DISPLAY=display, WINEPREFIX=prefix)
            xs.env = env
            xs.WAIT_SECONDS = WAIT_SECONDS
            try:
                wine("wineboot", "--init")
                subprocess.run([args.wineserver, "-w"], env=env, timeout=WAIT_SECONDS)
                self.walk_the_pages(os.path.join(prefix, "drive_c", "Program Files", "Vernisel"))
            finally:
                subprocess.run([args.wineserver, "-k"], env=env)
                subprocess.run([args.wineserver, "-w"], env=env)
                env = saved_env
                server.terminate()
                server.wait()

    def walk_the_pages(self, installed):
        setup = subprocess.Popen([args.wine, self.setup], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            self.walk(setup, installed)
        finally:
            if setup.poll() is None:
                setup.kill()
            setup.wait()

    def walk(self, setup, installed):
        pages = []
        shown = None
        while True:
            # A page is read once it is whole: the same texts twice in a row. The
            # window's caption changes from page to page (a blank after the name on
            # some), so it is looked for each time.
            previous = None

            def read_page():
                nonlocal previous, shown
                shown = installer_window()
                now = controls(shown.name) if shown else []
                settled = now if now and now == previous and now not in pages else None
                previous = now
                return settled

            page = xs.wait_for(f"page {len(pages) + 1} of the installer", read_page, setup)
            pages.append(page)
            texts = [text for _, text in page]
            for text in texts:
                latin = set(re.findall(r"[A-Za-z]+", text)) - LATIN_ALLOWED
                self.assertEqual(latin, set(), f"page {len(pages)}: {text!r}")
                self.assertNotIn("лиценз", text.lower(), f"page {len(pages)} is a licence page: {text!r}")
            if ("Button", "Запустить Vernisel") in page:
                break
            self.assertLess(len(pages), 8, f"no page offers to start the program: {pages}")
            xs.key(shown, "Return")
        # The last page: Enter leaves the box ticked, and the program starts.
        xs.key(shown, "Return")
        setup.wait(timeout=WAIT_SECONDS)
        xs.wait_for("the program's window", lambda: xs.shown_windows(PROGRAM_TITLE))
        self.assertTrue(os.path.exists(os.path.join(installed, "vernisel.exe")))


def main():
    global args, env
    parser = argparse.ArgumentParser()
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--config", required=True, help="the build's CPackConfig.cmake")
    parser.add_argument("--version", required=True)
    parser.add_argument("--help-page", required=True)
    parser.add_argument("--copyright", required=True, help="the project's copyright and licence file")
    parser.add_argument("--programs", nargs="*", default=[], help="the programs the build makes")
    parser.add_argument("--window-text", required=True, help="the program that reads a dialog's controls")
    args, rest = parser.parse_known_args()
    args.wine = shutil.which("wine")
    args.wineserver = shutil.which("wineserver")
    if args.wine is None or args.wineserver is None or shutil.which("makensis") is None:
        print("SKIP: wine (Debian package wine64) or makensis (nsis) not found")
        sys.exit(77)

    env = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES=DLL_OVERRIDES, DISPLAY="")
    own_prefix = None
    record = os.environ.get("VERNISEL_WINE_PREFIX_RECORD")
    if record and os.path.exists(record):
        env["WINEPREFIX"] = open(record).read().strip()
    else:
        own_prefix = tempfile.mkdtemp(prefix="vernisel-wine-")
        env["WINEPREFIX"] = own_prefix
        wine("wineboot", "--init")
        # wineboot returns before the prefix is written out; the server ending means it is.
        subprocess.run([args.wineserver, "-w"], env=env, timeout=WAIT_SECONDS)
    try:
        result = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2).result
    finally:
        if own_prefix:
            subprocess.run([args.wineserver, "-k"], env=env)
            subprocess.run([args.wineserver, "-w"], env=env)
            shutil.rmtree(own_prefix)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
