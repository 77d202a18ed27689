"""What the Python tests share with each other (the C++ tests have tests/support/*.h):
a tree of files to compare."""

import os


def tree(folder):
    """Every file under folder: its path relative to folder ("/" between parts), with
    its bytes."""
    files = {}
    for parent, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(parent, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder).replace(os.sep, "/")] = f.read()
    return files
