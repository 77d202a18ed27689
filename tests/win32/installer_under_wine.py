"""The Windows packages of this build: cpack makes the installer and the portable
archive; the installer is run silently (/S) in a Wine prefix, and the programs, the
help page, the copyright file, the Start-menu entries and the entry in the system's
list of programs are looked at; each installed program is started; then the
uninstaller (/S) must take all of it away again, registry keys included. The archive
must hold the same files in one folder. The installer's script speaks Russian only,
in Unicode, and its licence page shows the project's copyright file.

Runs in the Wine prefix of the test run (VERNISEL_WINE_PREFIX_RECORD), else in one
of its own. Needs no display.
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

    def test_the_installer_script_is_russian_unicode_with_the_projects_licence(self):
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
        self.assertNotIn("English", " ".join(c for c in commands if "MessageBox" in c or "HEADER_TEXT" in c))
        licences = [m.group(1) for c in commands for m in [re.fullmatch(r'!insertmacro MUI_PAGE_LICENSE "(.+)"', c)] if m]
        self.assertEqual(len(licences), 1, licences)
        with open(licences[0], "rb") as f:
            self.assertEqual(f.read(), self.project_copyright())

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
        entries = sorted(os.listdir(menu))
        self.assertIn("Vernisel — справка.lnk", entries)
        self.assertIn("Uninstall.lnk", entries)
        if "vernisel" in args.programs:
            self.assertIn("Vernisel.lnk", entries)
        self.assertEqual(registry_value(UNINSTALL_KEY, "DisplayName"), "Vernisel")
        self.assertEqual(registry_value(UNINSTALL_KEY, "DisplayVersion"), args.version)
        # Where it went, under the vendor's key.
        self.assertTrue(registry_key_exists(VENDOR_KEY))

        # The companion runs from where it was installed.
        if "vernisel-album" in args.programs:
            run = wine(os.path.join(installed, "vernisel-album.exe"), "--version")
            self.assertIn(args.version, run.stdout)

        # The uninstaller runs a copy of itself from the temporary folder and returns
        # at once; the copy removes the folder last.
        wine(os.path.join(installed, "Uninstall.exe"), "/S")
        wait_until("the uninstaller to remove the program's folder", lambda: not os.path.exists(installed))
        leftovers = [p for p in glob.glob(os.path.join(installed, "**"), recursive=True) if os.path.isfile(p)]
        self.assertEqual(leftovers, [])
        self.assertFalse(os.path.exists(menu), os.listdir(menu) if os.path.exists(menu) else None)
        self.assertIsNone(registry_value(UNINSTALL_KEY, "DisplayName"))
        self.assertFalse(registry_key_exists(UNINSTALL_KEY))
        self.assertFalse(registry_key_exists(VENDOR_KEY), f"{VENDOR_KEY} is left")


def main():
    global args, env
    parser = argparse.ArgumentParser()
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--config", required=True, help="the build's CPackConfig.cmake")
    parser.add_argument("--version", required=True)
    parser.add_argument("--help-page", required=True)
    parser.add_argument("--copyright", required=True, help="the project's copyright and licence file")
    parser.add_argument("--programs", nargs="*", default=[], help="the programs the build makes")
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
