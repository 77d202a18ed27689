"""The program itself under Wine: vernisel.exe, built from the same windows (windows/)
as the Linux program but on the Win32 platform layer, is started with wine64 under an
X server of its own. Its folder window shows with its caption, client size and
colours; the About window opens from its menu and Esc closes it; and closing the
folder window ends the program. An album made through the windows (folders chosen
with the keyboard, «Преобразовать картинки», «Дальше», the count, «Создать
Index.html», «Готово») has the bytes of the one the companion vernisel-album.exe
makes from the same folder with the same count under the same Wine. Errors show in
message boxes whose text (read by vernisel-window-text.exe: X sees only pixels) is the
program's own, and the program goes on after each; F1 and the About window's addresses
reach the shell. (The pictures of the windows in docs/screenshots come from
captions_under_wine.py.)

Skipped, with the reason, when wine, Xvfb, xdotool, xwininfo or ImageMagick is
missing (exit status 77); CI, which installs them, fails instead. The X server,
the Wine prefix and the helpers are those of tests/support (wine_session.py,
x_session.py).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time
import unittest
import urllib.parse

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x_session as xs  # noqa: E402
from vernisel_testing import tree  # noqa: E402
from wine_session import program_output, run_tests, windows_path  # noqa: E402

MAIN_TITLE = "Vernisel"
ABOUT_TITLE = "Автор программы "
MAIN_SIZE = (365, 244)
COLLECTION_SIZE = (338, 210)
PROGRESS_SIZE = (340, 156)
# Where the collection window's controls are clicked: the radio buttons, «Создать
# Index.html» where it lies within its bevel, «Готово».
WITH_PICTURES, WITHOUT_PICTURES = (194, 80), (194, 104)
CREATE_START_PAGE, DONE = (108, 92), (70, 148)
# A step of the collection window: the count question comes, and the typed count is kept.
KEEP_TYPED_COUNT = "keep the typed count"
FOLDER_ITEM_HEIGHT = 16
# The controls that take the focus, by their window class and their place in their
# window's client area.
FOCUS_STOPS = {
    "the source's drive selector": ("ComboBox", (16, 48)),
    "the source's folder list": ("ListBox", (16, 72)),
    "«Преобразовать картинки»": ("Button", (16, 184)),
    "the destination's drive selector": ("ComboBox", (200, 48)),
    "the destination's folder list": ("ListBox", (200, 72)),
    "«Дальше»": ("Button", (200, 184)),
    "the count field": ("Edit", (48, 24)),
    "«Создать Index.html»": ("Button", (48, 80)),
    "«Без изображений»": ("Button", (184, 96)),
    "«Готово»": ("Button", (56, 136)),
}

# The album's folders on the prefix's drive C:, whose folder list starts at C:\ with
# its subfolders in name order: digits come before Wine's own folders, so the source
# is the first of them and the destination the second.
SOURCE_NAME = "0 фото"
ALBUM_NAME = "1 альбом"
# Each file different, so that an image under the wrong number shows; every file of
# the folder is imported, whatever its name.
PHOTOS = ["IMG_0001.JPG", "img_0002.jpg", "notes.txt", "Дача.jpg", "море.JPG"]
IMAGE_COUNT = len(PHOTOS)
FORM_COLOUR = (208, 192, 250)  # colour value 16433360
SELECTOR_COLOUR = (0, 191, 0)  # colour value 48896

args = None
session = None


class ProgramUnderWine(unittest.TestCase):
    def setUp(self):
        self.process = session.start(args.program)
        self.main = xs.wait_for(
            "the folder window", lambda: (xs.shown_windows(MAIN_TITLE) or [None])[0], self.process
        )

    def tearDown(self):
        lines = program_output(self.process)
        if lines:
            print("--- output:\n" + "\n".join(lines))
        session.end_programs()

    def wait_for_end(self):
        deadline = time.monotonic() + xs.WAIT_SECONDS
        while time.monotonic() < deadline and self.process.poll() is None:
            time.sleep(0.1)
        self.assertEqual(self.process.poll(), 0)

    def choose_folders(self):
        """Chooses the source and the destination with the keyboard. The source's
        folder list gets the focus by a click on its first item, C:\\; Enter opens it,
        which reads its subfolders anew (the test made its folders after the program
        started); Down and Enter open the first subfolder. Tab goes on past
        "Преобразовать картинки" and the destination's drive selector to its folder
        list, where Home, Enter, Down twice and Enter open the second subfolder."""
        main = self.main
        # The X focus first: given after the click, Wine would move the keyboard back to
        # the control that had it before.
        xs.xdotool("windowfocus", "--sync", int(main.id, 16))
        xs.click(main.x + 40, main.y + 72 + 2 + FOLDER_ITEM_HEIGHT // 2)
        xs.xdotool("key", "--delay", 50, "Return", "Down", "Return",
                     "Tab", "Tab", "Tab", "Home", "Return", "Down", "Down", "Return")

    def source_and_album(self):
        """The photographs' folder and the album's folder, made in drive C: and removed
        at the end of the test."""
        drive_c = session.drive_c()
        source = os.path.join(drive_c, SOURCE_NAME)
        album = os.path.join(drive_c, ALBUM_NAME)
        for folder in (source, album):
            os.makedirs(folder)
            self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        return source, album

    def click_import(self):
        """A click on «Преобразовать картинки»."""
        xs.click(self.main.x + 40, self.main.y + 196)

    def go_on_to_the_collection_window(self):
        """«Дальше», enabled once the import is over: the folder window hides."""
        main = self.main
        xs.wait_for(
            "the collection window",
            lambda: (not xs.is_viewable(main) and self.collection_window())
            or xs.click(main.x + 224, main.y + 196),
            self.process,
        )
        return self.collection_window()

    def type_count(self, collection, *keys):
        """The count field's 0 replaced by the keys."""
        xs.xdotool("windowfocus", "--sync", int(collection.id, 16))
        xs.click(collection.x + 60, collection.y + 35)
        xs.xdotool("key", "--delay", 50, "End", "BackSpace", "BackSpace", *keys)

    def message_box(self, what):
        """The message box shown now: its X window, its texts and its buttons, read by
        vernisel-window-text."""
        found = xs.wait_for(what, read_message_box, self.process)
        window = xs.wait_for(
            f"the X window of {what}",
            lambda: [w for w in xs.shown_windows(MAIN_TITLE) if (w.width, w.height) not in (MAIN_SIZE, COLLECTION_SIZE, PROGRESS_SIZE)][:1],
            self.process,
        )[0]
        return window, *found

    def close_message_box(self, box, key="Return"):
        xs.key(box, key)
        xs.wait_for("the message box to close", lambda: not xs.is_viewable(box), self.process)

    def collection_window(self):
        shown = [w for w in xs.shown_windows(MAIN_TITLE) if (w.width, w.height) == COLLECTION_SIZE]
        return shown[0] if shown else None

    def open_about_window(self):
        """A right click on the folder window, then the menu's first item, "Автор программы"."""
        main = self.main
        xs.click(main.x + 180, main.y + 230, 3)
        menu = xs.wait_for("the menu", lambda: [w for w in xs.top_level_windows()
                                                   if xs.is_viewable(w) and w.name not in (MAIN_TITLE,)
                                                   and w.width < 300 and w.height < 100][:1])[0]
        xs.click(menu.x + 20, menu.y + 10)
        return xs.wait_for("the About window", lambda: (xs.shown_windows(ABOUT_TITLE) or [None])[0], self.process)

    def test_an_album_made_through_the_windows_is_that_of_the_companion(self):
        drive_c = session.drive_c()
        source, album = self.source_and_album()
        companion_album = os.path.join(drive_c, "companion", ALBUM_NAME)
        os.makedirs(companion_album)
        self.addCleanup(shutil.rmtree, os.path.dirname(companion_album))
        for i, name in enumerate(PHOTOS):
            with open(os.path.join(source, name), "wb") as f:
                f.write(name.encode() * (30 + 11 * i))

        main = self.main
        xs.settled_screenshot("album-folder-window", main)
        self.choose_folders()
        xs.settled_screenshot("album-folders-chosen", main)
        self.click_import()
        images = os.path.join(album, "wwws", "images")
        xs.wait_for(
            "the import",
            lambda: os.path.isdir(images) and len(os.listdir(images)) == IMAGE_COUNT and self.progress_gone(),
            self.process,
        )
        collection = self.go_on_to_the_collection_window()
        xs.settled_screenshot("album-collection-window", collection)

        # The count field: its 0 replaced by the number of images.
        self.type_count(collection, *str(IMAGE_COUNT))
        xs.settled_screenshot("album-count-typed", collection)
        # "Создать Index.html", clicked where it lies within its bevel.
        xs.click(collection.x + 108, collection.y + 92)
        start_page = os.path.join(album, "index.html")
        xs.wait_for("the start page", lambda: os.path.exists(start_page), self.process)
        # "Готово", enabled once the start page is written, makes the image pages and
        # ends the program.
        xs.wait_for(
            "the program to end after Готово",
            lambda: self.process.poll() is not None or xs.click(collection.x + 70, collection.y + 148),
        )
        self.assertEqual(self.process.wait(), 0)

        # The companion, under the same Wine, from the same folder with the same count,
        # and the collection window's start page without pictures.
        companion = session.run(
            args.album, "--count", str(IMAGE_COUNT), "C:\\" + SOURCE_NAME, "C:\\companion\\" + ALBUM_NAME,
            timeout=300,
        )
        self.assertEqual(companion.returncode, 0, companion.stderr.decode(errors="replace"))
        expected, got = tree(companion_album), tree(album)
        self.assertEqual(sorted(got), sorted(expected))
        for path, data in expected.items():
            self.assertTrue(got[path] == data, f"{path} differs from the companion's")
        self.assertEqual(len(os.listdir(images)), IMAGE_COUNT)
        self.assertIn(f"wwws/{IMAGE_COUNT}.html", got)

    def focus(self):
        """Where the keyboard's focus is in the program's shown windows: a control's class,
        its place in its window (layout pixels: the tests run at 96 DPI) and its text;
        "window" for a window itself; None when none of them has it."""
        run = session.run(args.window_text, "--focus", MAIN_TITLE)
        line = run.stdout.decode().rstrip("\n")
        if run.returncode != 0 or not line:
            return None
        if line == "window":
            return line
        _, kind, place, text = line.split("\t", 3)
        return kind, tuple(map(int, place.split(","))), text

    def press(self, window, *keys, then):
        """Keys typed into the window, then a wait until the focus is on the control
        named (FOCUS_STOPS)."""
        xs.key(window, *keys)
        self.wait_for_focus(then)

    def wait_for_focus(self, control):
        kind, place = FOCUS_STOPS[control]
        xs.wait_for(
            f"the focus on {control}",
            lambda: (lambda now: now not in (None, "window") and now[:2] == (kind, place))(self.focus()),
            self.process,
        )

    def test_the_whole_job_by_keys_alone(self):
        """From the start to «Готово» by keys alone. Each window opens with its first
        control focused; Tab goes through the controls that take the focus, none of them
        unseen; Enter presses the focused button; and the buttons that disable themselves
        («Преобразовать картинки», «Создать Index.html») hand the focus on to the next
        control, as a dialog does, where Windows would leave it nowhere otherwise: the
        keys go on working. Tab from the count field enters the radio buttons at the
        checked one, «Без изображений», where Space would change nothing."""
        source, album = self.source_and_album()
        for name in PHOTOS:
            with open(os.path.join(source, name), "wb") as f:
                f.write(name.encode())

        main = self.main
        # The window manager's part: the window gets the X focus, and so the keyboard.
        xs.xdotool("windowfocus", "--sync", int(main.id, 16))
        self.wait_for_focus("the source's drive selector")
        xs.settled_screenshot("keys-folder-window", main)
        self.press(main, "Tab", then="the source's folder list")
        # Enter opens C:\ again, which reads the folders the test made; Down, Enter
        # opens the first of them.
        xs.key(main, "Return", "Down", "Return")
        xs.wait_for("the source chosen", lambda: [l[1:2] for l in self.folder_lists()][:1] == [[SOURCE_NAME]], self.process)
        self.press(main, "Tab", then="«Преобразовать картинки»")
        self.press(main, "Tab", then="the destination's drive selector")
        # Straight on to the folder list: the file list under it takes no stop.
        self.press(main, "Tab", then="the destination's folder list")
        xs.key(main, "Home", "Return", "Down", "Down", "Return")
        xs.wait_for("the destination chosen", lambda: [l[1:2] for l in self.folder_lists()][1:] == [[ALBUM_NAME]], self.process)
        self.press(main, "shift+Tab", "shift+Tab", then="«Преобразовать картинки»")
        xs.key(main, "Return")
        images = os.path.join(album, "wwws", "images")
        xs.wait_for(
            "the import",
            lambda: os.path.isdir(images) and len(os.listdir(images)) == IMAGE_COUNT and self.progress_gone(),
            self.process,
        )
        # «Преобразовать картинки» is disabled now: the focus has gone on to the next
        # control, and Tab reaches «Дальше».
        self.wait_for_focus("the destination's drive selector")
        xs.settled_screenshot("keys-imported", main)
        self.press(main, "Tab", "Tab", then="«Дальше»")
        xs.key(main, "Return")

        collection = xs.wait_for("the collection window", self.collection_window, self.process)
        xs.xdotool("windowfocus", "--sync", int(collection.id, 16))
        self.wait_for_focus("the count field")
        xs.key(collection, "End", "BackSpace", *str(IMAGE_COUNT))
        self.press(collection, "Tab", then="«Создать Index.html»")
        xs.key(collection, "Return")
        start_page = os.path.join(album, "index.html")
        xs.wait_for("the start page", lambda: os.path.exists(start_page), self.process)
        # «Создать Index.html» is disabled now: the focus is on the checked radio button.
        self.wait_for_focus("«Без изображений»")
        xs.settled_screenshot("keys-start-page-made", collection)
        self.press(collection, "shift+Tab", then="the count field")
        self.press(collection, "Tab", then="«Без изображений»")
        self.press(collection, "Tab", then="«Готово»")
        xs.key(collection, "Return")
        self.wait_for_end()
        self.assertTrue(os.path.exists(os.path.join(album, "wwws", f"{IMAGE_COUNT}.html")))
        with open(start_page, "rb") as f:
            self.assertNotIn(b"<img", f.read(), "the start page was made with pictures")

    def test_a_highlighted_folder_is_asked_about_before_the_import(self):
        """A single click on a subfolder in each list highlights it without choosing it:
        «Преобразовать картинки» asks, naming both lists' folders. Esc does nothing: the
        same question comes again, and the disk is untouched. Enter takes the highlighted
        folders: the trip's photographs go into the site's folder, not the loose photograph
        of the folder above into the home folder."""
        source, album = self.source_and_album()
        trip = os.path.join(source, "Отпуск 2026")
        site = os.path.join(album, "сайт")
        for folder in (trip, site):
            os.makedirs(folder)
        for folder, name in ((source, "loose.jpg"), (trip, "a.jpg"), (trip, "b.jpg")):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(name.encode())

        main = self.main
        self.choose_folders()
        # Below the root and the chosen folder, the first subfolder: a single click on it.
        subfolder_y = main.y + 72 + 2 + 2 * FOLDER_ITEM_HEIGHT + FOLDER_ITEM_HEIGHT // 2
        xs.click(main.x + 60, subfolder_y)
        xs.click(main.x + 244, subfolder_y)
        question = (
            "Выделенные папки не выбраны: папку выбирают двойным щелчком или клавишей Enter.\n\n"
            f'Изображения: выделена папка "C:\\{SOURCE_NAME}\\Отпуск 2026", но выбрана "C:\\{SOURCE_NAME}".\n'
            f'Коллекция: выделена папка "C:\\{ALBUM_NAME}\\сайт", но выбрана "C:\\{ALBUM_NAME}".\n\n'
            "Взять выделенные папки?"
        )
        answers = ["Взять выделенные", "Оставить выбранные", "Отмена"]

        for key in ("Escape", "Return"):
            with self.subTest(key):
                self.click_import()
                box, texts, buttons = self.message_box(f"the question answered with {key}")
                xs.settled_screenshot(f"highlighted-question-{key}", box)
                self.close_message_box(box, key)
                self.assertIn(question, texts)
                self.assertEqual(buttons, answers)
                if key == "Escape":
                    time.sleep(1)
                    self.assertEqual(sorted(os.listdir(album)), ["сайт"])
                    self.assertEqual(os.listdir(site), [])
                    self.assertIsNone(self.process.poll(), "the program ended")

        images = os.path.join(site, "wwws", "images")
        xs.wait_for(
            "the import from the highlighted folder",
            lambda: os.path.isdir(images) and len(os.listdir(images)) == 2 and self.progress_gone(),
            self.process,
        )
        self.assertEqual(tree(images), {"1.jpg": b"a.jpg", "2.jpg": b"b.jpg"})
        self.assertEqual(sorted(os.listdir(album)), ["сайт"])

    def test_enter_in_the_room_question_copies_nothing(self):
        """Photographs that will not fit on the album's disk (a 1 MiB file system of its
        own, seen by Wine inside drive C:): the question has the program's own words,
        and Enter, on «Не начинать», copies nothing."""
        if os.geteuid() != 0:
            self.skipTest("a small disk is mounted only by root")
        source, album = self.source_and_album()
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "vernisel-stick", album], capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("no small disk: " + mounted.stderr.decode(errors="replace"))
        self.addCleanup(subprocess.run, ["umount", "-l", album], check=False)
        for name in ("a.jpg", "b.jpg", "c.jpg"):
            with open(os.path.join(source, name), "wb") as f:
                f.write(name[0].encode() * (400 << 10))

        self.choose_folders()
        self.click_import()
        box, texts, buttons = self.message_box("the room question")
        xs.settled_screenshot("room-question", box)
        self.close_message_box(box, "Return")
        self.assertTrue(any(text.startswith("На диске коллекции не хватит места") for text in texts), texts)
        self.assertEqual(buttons, ["Начать копирование", "Не начинать"])
        time.sleep(1)
        self.assertEqual(os.listdir(album), [])
        self.assertIsNone(self.process.poll(), "the program ended")

    def folder_lists(self):
        """The items of both folder lists, read by vernisel-window-text: the lists that
        begin at the root (the destination's file list lies under its folder list)."""
        run = session.run(args.window_text, "--lists", MAIN_TITLE)
        lists, items = [], []
        for line in run.stdout.decode().splitlines():
            if line == "--":
                lists.append(items)
                items = []
            else:
                items.append(re.sub(r"\\(.)", lambda m: {"n": "\n", "r": "\r"}.get(m.group(1), m.group(1)), line.split("\t", 1)[1]))
        return [items for items in lists if items[:1] == ["C:\\"]]

    def test_the_folder_lists_follow_the_disk(self):
        """Folders made, renamed and removed by another program while both lists show
        their parent appear and go within a moment. A chosen folder renamed is followed
        to its new name; one removed is shown as missing, and the import then names it
        rather than running from the folder above."""
        drive_c = session.drive_c()
        source, album = self.source_and_album()
        renamed_source = source + " лето"
        self.addCleanup(shutil.rmtree, renamed_source, ignore_errors=True)
        with open(os.path.join(source, "a.jpg"), "wb") as f:
            f.write(b"a")

        made = os.path.join(drive_c, "2 новая")
        renamed = os.path.join(drive_c, "2 другая")
        steps = [
            ("made", lambda: os.makedirs(made), "2 новая", None),
            ("renamed", lambda: os.rename(made, renamed), "2 другая", "2 новая"),
            ("removed", lambda: os.rmdir(renamed), None, "2 другая"),
        ]
        for what, act, shown, gone in steps:
            with self.subTest(what):
                act()
                xs.wait_for(
                    f"the folder {what} in both lists",
                    lambda: len(lists := self.folder_lists()) == 2
                    and all((shown is None or shown in items) and (gone is None or gone not in items) for items in lists),
                    self.process,
                )

        self.choose_folders()
        xs.wait_for("the chosen folders", lambda: [items[:2] for items in self.folder_lists()]
                      == [["C:\\", SOURCE_NAME], ["C:\\", ALBUM_NAME]], self.process)
        os.rename(source, renamed_source)
        shutil.rmtree(album)
        xs.wait_for(
            "the renamed folder followed and the removed one shown as missing",
            lambda: [items[:2] for items in self.folder_lists()]
            == [["C:\\", SOURCE_NAME + " лето"], ["C:\\", ALBUM_NAME + " (нет на диске)"]],
            self.process,
        )
        self.click_import()
        box, texts, buttons = self.message_box("the message on the missing folder")
        self.close_message_box(box)
        self.assertEqual(texts, [f'Папки "C:\\{ALBUM_NAME}" больше нет: её переименовали или удалили. Выберите папку снова.'])
        self.assertFalse(os.path.exists(os.path.join(drive_c, "wwws")))
        self.assertFalse(os.path.exists(os.path.join(renamed_source, "wwws")))

    def progress_gone(self):
        return not [w for w in xs.shown_windows(MAIN_TITLE) if (w.width, w.height) == (340, 156)]

    def test_folder_window_about_window_and_the_end(self):
        main = self.main
        self.assertEqual((main.width, main.height), (365, 244))
        shot = xs.settled_screenshot("program-folder-window", main)
        # Between the two sides, and the two folder lists.
        self.assertEqual(shot.pixel(main.x + 180, main.y + 100), FORM_COLOUR)
        self.assertIn(SELECTOR_COLOUR, shot.colours(main.x + 16, main.y + 72, main.x + 161, main.y + 169))
        self.assertIn(SELECTOR_COLOUR, shot.colours(main.x + 200, main.y + 72, main.x + 345, main.y + 169))

        # The menu's first item, "Автор программы", opens the About window; Esc closes it.
        about = self.open_about_window()
        # A tool window: Wine draws its small caption and edge around the client area.
        shot = xs.settled_screenshot("program-about-window", about)
        left = (about.width - 396) // 2
        client_x, client_y = about.x + left, about.y + about.height - 206 - left
        self.assertEqual(about.width - 2 * left, 396)
        self.assertEqual(shot.pixel(client_x + 380, client_y + 10), FORM_COLOUR)
        # The photograph, a resource of the program's, is there: more than a few colours.
        self.assertGreater(len(shot.colours(client_x + 10, client_y + 24, client_x + 110, client_y + 153)), 50)
        xs.key(about, "Escape")
        xs.wait_for("the About window to close", lambda: not xs.shown_windows(ABOUT_TITLE), self.process)

        # Alt+F4 closes the main window, which ends the program.
        xs.key(main, "alt+F4")
        self.wait_for_end()

    def test_errors_show_in_message_boxes_and_the_program_goes_on(self):
        """A destination whose collection folder cannot be made, as a file has its name:
        the import tells which files were not copied and why. A count that does not
        convert, with pictures, and image pages that cannot be written: the error
        display's boxes. After each the program goes on, and it ends once the file is
        gone and «Готово» is pressed again."""
        source, album = self.source_and_album()
        for name in PHOTOS:
            with open(os.path.join(source, name), "wb") as f:
                f.write(name.encode())
        in_the_way = os.path.join(album, "wwws")
        with open(in_the_way, "wb") as f:
            f.write(b"not a folder")

        self.choose_folders()
        self.click_import()
        # In the order of the source list: the system's, case ignored, Latin first.
        box, texts, buttons = self.message_box("the import's message")
        icon = icon_of(xs.settled_screenshot("error-import", box), box)
        self.close_message_box(box)
        # One cause for every file: said once, before the names.
        self.assertEqual(
            texts,
            ["Не удалось скопировать 5 файлов, у всех одна причина: не удалось открыть папку "
             "изображений.\n" + "\n".join(PHOTOS)],
        )
        self.assertEqual(buttons, ["OK"])
        self.assertEqual(icon, "warning")

        collection = self.go_on_to_the_collection_window()
        cases = [
            # what, keys for the count, then the steps: a click (x, y in the window) or
            # a file of the album to wait for; the text shown, the album's files then
            ("a count that does not convert, with pictures", ["1", "plus", "1"],
             [WITH_PICTURES, CREATE_START_PAGE], "'1+1' is not a valid integer value.", []),
            # The album holds no image: the count is asked about once, and kept.
            ("image pages where a file has the collection folder's name", ["BackSpace", "BackSpace", "3"],
             [WITHOUT_PICTURES, CREATE_START_PAGE, KEEP_TYPED_COUNT, "index.html", DONE],
             f"Cannot create file C:\\{ALBUM_NAME}/wwws/1.html.", ["index.html"]),
        ]
        for number, (what, keys, steps, text, files) in enumerate(cases, 1):
            with self.subTest(what):
                self.type_count(collection, *keys)
                for step in steps:
                    if step == KEEP_TYPED_COUNT:
                        box, texts, buttons = self.message_box("the count question")
                        self.assertEqual(buttons, ["Поставить 0", "Оставить 3", "Отмена"])
                        self.assertTrue(
                            any(t.startswith("Количество фотографий — 3, а в альбоме нет ни одного "
                                             "изображения.\n") for t in texts), texts)
                        # From the default answer to the next, and pressed.
                        xs.key(box, "Tab", "Return")
                        xs.wait_for("the count question to close", lambda: not xs.is_viewable(box),
                                    self.process)
                    elif isinstance(step, str):
                        xs.wait_for(step, lambda: os.path.exists(os.path.join(album, step)), self.process)
                    else:
                        xs.click(collection.x + step[0], collection.y + step[1])
                box, texts, buttons = self.message_box(what)
                icon = icon_of(xs.settled_screenshot(f"error-display-{number}", box), box)
                self.close_message_box(box)
                self.assertEqual(texts, [text])
                self.assertEqual(buttons, ["OK"])
                self.assertEqual(icon, "stop")
                self.assertTrue(xs.is_viewable(collection), "the collection window closed")
                self.assertIsNone(self.process.poll(), "the program ended")
                self.assertEqual(sorted(set(os.listdir(album)) - {"wwws"}), files)

        # Usable still: once the file is out of the way, «Готово» writes the pages and
        # the program ends.
        os.remove(in_the_way)
        os.makedirs(in_the_way)
        xs.wait_for(
            "the program to end after Готово",
            lambda: self.process.poll() is not None or xs.click(collection.x + DONE[0], collection.y + DONE[1]),
        )
        self.assertEqual(self.process.wait(), 0)
        self.assertEqual(sorted(os.listdir(in_the_way)), ["1.html", "2.html", "3.html"])

    def test_help_and_the_about_windows_addresses_go_to_the_shell(self):
        """Wine's shell opens web pages, "mailto:" and .html files (given the type) with
        winebrowser, which starts the programs named in its registry settings: here a
        script that records what it is given."""
        work = session.work.name
        recorded = os.path.join(work, "shell.txt")
        recorder = os.path.join(work, "record-shell-request")
        with open(recorder, "w") as f:
            f.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{recorded}'\n")
        os.chmod(recorder, 0o755)
        self.addCleanup(os.remove, recorder)
        for setting in ("Browsers", "Mailers"):
            self.registry("add", r"HKCU\Software\Wine\WineBrowser", "/v", setting, "/d", recorder)
        # A fresh prefix has no type for .html; Wine's shell reads the machine's types
        # (a user's own under HKCU\Software\Classes go unseen).
        html = r"HKLM\Software\Classes\.html"
        self.registry("delete", html, check=False)
        help_page = os.path.join(os.path.dirname(os.path.abspath(args.program)), "help.html")
        self.assertTrue(os.path.isfile(help_page), "the build puts the help page beside the program")

        def requests():
            if not os.path.exists(recorded):
                return []
            with open(recorded, encoding="utf-8") as f:
                return f.read().splitlines()

        # No program takes .html files: F1 says where the help page is.
        main = self.main
        xs.key(main, "F1")
        box, texts, buttons = self.message_box("the help message")
        self.close_message_box(box)
        self.assertEqual(
            texts,
            ["Не удалось открыть справку: нет программы, которая показала бы её.\n"
             "Откройте этот файл в браузере:\n" + windows_path(help_page)],
        )
        self.assertEqual(buttons, ["OK"])
        self.assertEqual(requests(), [])

        # With the browser's type for .html, F1 gives the page beside the program to it.
        self.registry("add", html, "/ve", "/d", "htmlfile")
        self.addCleanup(self.registry, "delete", html, check=False)
        xs.key(main, "F1")
        page = xs.wait_for("the help page's request", requests, self.process)
        self.assertEqual(len(page), 1, page)
        scheme, _, path = page[0].partition("://")
        self.assertEqual((scheme, os.path.realpath(urllib.parse.unquote(path))), ("file", os.path.realpath(help_page)))
        self.assertIsNone(read_message_box())

        # The About window's addresses: the e-mail address as "mailto:", then the home page.
        about = self.open_about_window()
        xs.settled_screenshot("shell-about-window", about)
        left = (about.width - 396) // 2
        client_x, client_y = about.x + left, about.y + about.height - 206 - left
        expected = page
        for label, address in (((184, 64), "mailto:" + args.email), ((208, 96), args.home_page)):
            with self.subTest(address):
                xs.click(client_x + label[0] + 30, client_y + label[1] + 8)
                expected = expected + [address]
                xs.wait_for(f"the request for {address}", lambda: len(requests()) >= len(expected), self.process)
                self.assertEqual(requests(), expected)
                self.assertTrue(xs.is_viewable(about), "a click on an address closed the About window")

    def registry(self, action, key, *arguments, check=True):
        session.run("reg", action, key, *arguments, "/f", check=check)


def read_message_box():
    """The texts and the buttons of the message box shown now, or None."""
    run = session.run(args.window_text, MAIN_TITLE)
    if run.returncode != 0:
        return None
    controls = [line.split("\t", 1) for line in run.stdout.decode().splitlines() if line != "--"]
    unescape = lambda text: re.sub(r"\\(.)", lambda m: {"n": "\n", "r": "\r"}.get(m.group(1), m.group(1)), text)
    texts = [unescape(text) for kind, text in controls if kind == "Static" and text]
    buttons = [unescape(text) for kind, text in controls if kind == "Button"]
    return texts, buttons


# The system's icons of a message box, by colours that only they have there (Wine's
# are red, orange and blue).
ICON_COLOURS = {
    "stop": lambda r, g, b: r > 180 and g < 60 and b < 60,
    "warning": lambda r, g, b: r > 200 and 100 < g < 190 and b < 80,
    "information": lambda r, g, b: b > 150 and r < 120,
}


def icon_of(shot, box):
    """The kind of the icon at the box's left, beside its text."""
    colours = shot.colours(box.x, box.y, box.x + 60, box.y + box.height)
    kinds = [kind for kind, has in ICON_COLOURS.items() if any(has(*c) for c in colours)]
    return kinds[0] if len(kinds) == 1 else kinds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--album", required=True, help="the companion vernisel-album.exe")
    parser.add_argument("--window-text", required=True, help="vernisel-window-text.exe, which reads message boxes")
    parser.add_argument("--email", required=True, help="the About window's e-mail address")
    parser.add_argument("--home-page", required=True, help="the About window's home page")

    def ready(arguments, made):
        global args, session
        args, session = arguments, made

    run_tests(parser, ready)


if __name__ == "__main__":
    main()
