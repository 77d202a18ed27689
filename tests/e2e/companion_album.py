"""vernisel-album on real JPEG photographs gives the album the windows' builder calls
give: the vernisel_e2e_album driver makes the photographs and, from them, the album
as the windows make it (import, start page with pictures, pages); the companion then
makes its own album from the same photographs with the same count and choice, and
every file of the two must be the same bytes. The album in the browser test walks is
made by the same driver, so the companion's walks too.

The companion tried is, in this order: $VERNISEL_ALBUM_PROGRAM, the installed
/usr/bin/vernisel-album, the build tree's --build-program.
"""

import argparse
import os
import subprocess
import sys
import tempfile

# tree(folder): every file under it with its bytes, as the other Python tests see it.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from vernisel_testing import tree  # noqa: E402

INSTALLED = "/usr/bin/vernisel-album"
PHOTOS = 150  # one thumbnail (100) and a second hundred begun


def choose_program(build_program):
    chosen = os.environ.get("VERNISEL_ALBUM_PROGRAM", "")
    if chosen:
        if not os.access(chosen, os.X_OK):
            print(f"FAIL: $VERNISEL_ALBUM_PROGRAM names {chosen}, which is not an executable program")
            sys.exit(1)
        return chosen
    return INSTALLED if os.access(INSTALLED, os.X_OK) else build_program


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--make-album", required=True, help="the vernisel_e2e_album driver")
    parser.add_argument("--build-program", required=True, help="vernisel-album in the build tree")
    args = parser.parse_args()
    program = choose_program(args.build_program)
    print(f"companion: {program}")

    with tempfile.TemporaryDirectory(prefix="vernisel-companion-") as work:
        subprocess.run([args.make_album, work, str(PHOTOS), str(PHOTOS)], check=True)
        photos = os.path.join(work, "photos")
        windows = tree(os.path.join(work, "album"))
        companion_album = os.path.join(work, "companion")
        os.mkdir(companion_album)
        result = subprocess.run([program, "--pictures", photos, companion_album],
                                capture_output=True, text=True, timeout=120, check=False)
        failures = []
        if result.returncode != 0 or result.stderr or result.stdout:
            failures.append(f"status {result.returncode}, stdout {result.stdout!r}, stderr {result.stderr!r}")
        companion = tree(companion_album)
        if set(windows) != set(companion):
            failures.append(f"files differ: only the windows' {sorted(set(windows) - set(companion))[:5]}, "
                            f"only the companion's {sorted(set(companion) - set(windows))[:5]}")
        different = [rel for rel in sorted(set(windows) & set(companion)) if windows[rel] != companion[rel]]
        if different:
            failures.append(f"different bytes: {different[:5]}")
        with open(os.path.join(companion_album, "wwws", "images", "1.jpg"), "rb") as f:
            if f.read(3) != b"\xff\xd8\xff":
                failures.append("image 1 is not a JPEG")
        for failure in failures:
            print("FAIL:", failure)
        if not failures:
            print(f"ok: {len(companion)} files, the same bytes as the windows' album")
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
