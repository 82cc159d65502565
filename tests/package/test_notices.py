#!/usr/bin/env python3
"""scripts/notices.py: what it finds in a link map, when it stops, which
libraries carry a notice, and the paragraphs it takes from a machine-
readable copyright file. The link maps here name real files of this Debian
system (scripts/setup.sh installs their packages), so dpkg is asked as in a
real run."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                                "scripts"))
import notices  # noqa: E402

LIBGCC_MEMBER = "/usr/lib/gcc/x86_64-linux-gnu/12/libgcc.a(cpuinfo.o)"
LIBZ_SHARED = "LOAD /usr/lib/x86_64-linux-gnu/libz.so"
LIBC_SHARED = "LOAD /lib/x86_64-linux-gnu/libc.so.6"  # dpkg knows it without /usr

ZLIB = '[[library]]\nname = "zlib"\npackages = ["zlib1g-dev"]\nnotice = "{rule}"\n'
GCC = '[[library]]\nname = "GCC"\npackages = ["libgcc-12-dev"]\nnotice = "{rule}"\n'
LIBC = '[[library]]\nname = "C library"\npackages = ["libc6"]\nnotice = "none"\nreason = "shared"\n'


def link_map(loads=(), members=()):
    """A link map as GNU ld writes it: the members first (a long name on a
    line of its own, a short one followed by what it was included for), then
    the files loaded."""
    out = ["Archive member included to satisfy reference by file (symbol)", ""]
    for m in members:
        out += [m, "                              main.o (sym)"] if len(m) > 30 else [f"{m:30}main.o (sym)"]
    out += ["", "Memory Configuration", "", "Linker script and memory map", ""]
    out += list(loads)
    return "\n".join(out) + "\n"


class Build:
    """A build folder holding one program's link map, and a table."""

    def __init__(self, tmp, map_text, table):
        self.dir = os.path.join(tmp, "build")
        os.makedirs(self.dir)
        with open(os.path.join(self.dir, "CMakeCache.txt"), "w") as f:
            f.write("CMAKE_PROJECT_VERSION:STATIC=9.8.7\n")
        with open(os.path.join(self.dir, "prog.map"), "w") as f:
            f.write(map_text)
        self.table = os.path.join(tmp, "table.toml")
        with open(self.table, "w") as f:
            f.write(table)

    def main(self, what="list"):
        err = io.StringIO()
        out = io.StringIO()
        with contextlib.redirect_stderr(err), contextlib.redirect_stdout(out):
            status = notices.main([what, self.dir, "prog", "--table", self.table])
        return status, out.getvalue(), err.getvalue()


class TraceTest(unittest.TestCase):
    def trace(self, map_text, table):
        with tempfile.TemporaryDirectory() as tmp:
            b = Build(tmp, map_text, table)
            return {u.entry.name: u for u in notices.trace(b.dir, ["prog"], notices.load_table(b.table))}

    def test_which_libraries_carry_a_notice(self):
        # (what the program holds, the rule of each library) -> {library: notice?}
        cases = [
            ([LIBZ_SHARED], [], ZLIB.format(rule="static"), {"zlib": False}),
            ([LIBZ_SHARED], [], ZLIB.format(rule="always"), {"zlib": True}),
            ([], [LIBGCC_MEMBER], GCC.format(rule="static"), {"GCC": True}),
            ([], [LIBGCC_MEMBER], GCC.format(rule="none") + 'reason = "runtime exception"\n', {"GCC": False}),
            ([LIBZ_SHARED, LIBC_SHARED], [LIBGCC_MEMBER], ZLIB.format(rule="static") + GCC.format(rule="static") + LIBC,
             {"zlib": False, "GCC": True, "C library": False}),
        ]
        for loads, members, table, expected in cases:
            with self.subTest(loads=loads, members=members, table=table):
                uses = self.trace(link_map(loads, members), table)
                self.assertEqual({name: u.listed() for name, u in uses.items()}, expected)

    def test_what_a_library_gave_is_recorded(self):
        uses = self.trace(link_map([LIBZ_SHARED], [LIBGCC_MEMBER]), ZLIB.format(rule="static") + GCC.format(rule="static"))
        self.assertEqual((uses["zlib"].kinds, uses["zlib"].packages), ({"shared"}, {"zlib1g-dev"}))
        self.assertEqual((uses["GCC"].kinds, uses["GCC"].programs), ({"static"}, ["prog"]))


class StopTest(unittest.TestCase):
    def test_stops_with_the_reason(self):
        stray = tempfile.NamedTemporaryFile(suffix=".a")
        self.addCleanup(stray.close)
        # (link map, table) -> words of the message on standard error
        cases = [
            (link_map([LIBZ_SHARED], [LIBGCC_MEMBER]), ZLIB.format(rule="static"),
             "Debian package libgcc-12-dev (/usr/lib/gcc/x86_64-linux-gnu/12/libgcc.a, in prog) has no entry"),
            (link_map([LIBZ_SHARED]), "", "Debian package zlib1g-dev"),
            (link_map([], [f"{stray.name}(stray.o)"]), "", f"{stray.name} (in prog): no Debian package owns it"),
            (link_map([LIBZ_SHARED]), ZLIB.format(rule="none"), 'zlib: notice = "none" needs its reason'),
            (link_map([LIBZ_SHARED]), ZLIB.format(rule="sometimes"), "zlib: notice must be one of"),
            ("", ZLIB.format(rule="static"), ""),  # no input at all is not a reason to stop
        ]
        for map_text, table, words in cases:
            with self.subTest(words=words), tempfile.TemporaryDirectory() as tmp:
                status, _, err = Build(tmp, map_text, table).main()
                self.assertEqual(status, 1 if words else 0, err)
                self.assertIn(words, err)

    def test_a_missing_link_map_stops(self):
        with tempfile.TemporaryDirectory() as tmp:
            b = Build(tmp, "", ZLIB.format(rule="static"))
            os.remove(os.path.join(b.dir, "prog.map"))
            status, _, err = b.main()
            self.assertEqual(status, 1)
            self.assertIn("prog.map is missing", err)


class MapTest(unittest.TestCase):
    def test_members_and_loads(self):
        text = link_map(["LOAD src/main.cpp.o", LIBZ_SHARED, "LOAD dll stuff", "LOAD /usr/lib/x.a"],
                        ["src/base/libquorvan_base.a(error.cpp.o)", "a.a(b.o)"])
        loaded, members = notices.parse_map(text)
        self.assertEqual(loaded, ["src/main.cpp.o", "/usr/lib/x86_64-linux-gnu/libz.so", "/usr/lib/x.a"])
        self.assertEqual(members, [("src/base/libquorvan_base.a", "error.cpp.o"), ("a.a", "b.o")])

    def test_shared_libraries(self):
        for path, shared in [("/lib/libc.so.6", True), ("/usr/lib/libz.so", True), ("/usr/lib/libz.so.1.2.13", True),
                             ("/usr/lib/crt1.o", False), ("/x/kernel32.dll", True), ("/usr/lib/libsome.solid.o", False)]:
            self.assertEqual(notices.is_shared(path), shared, path)


COPYRIGHT = """Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: lib

Files: *
Copyright: 2020 Main Author
License: Expat

Files: include/lib/special.h
Copyright: 2019 Other Author
License: Expat

Files: tests/*
Copyright: 2018 Test Author
License: GPL-2+

Files: include/lib/b*
Copyright: 2017 B Author
License: Expat

License: Expat
 Permission is granted.
"""


class Dep5Test(unittest.TestCase):
    def paragraphs(self):
        return [p for p in notices.parse_deb822(COPYRIGHT) if "Files" in p]

    def test_each_file_gets_the_last_paragraph_matching_it(self):
        used = ["/usr/include/lib/a.h", "/usr/include/lib/special.h", "/usr/include/lib/sub/c.h"]
        winner = notices.covering(self.paragraphs(), used)
        self.assertEqual(winner, {used[0]: 0, used[1]: 1, used[2]: 0})
        self.assertEqual(notices.rewritten_files(self.paragraphs(), winner),
                         {0: ["usr/include/lib/*"], 1: ["usr/include/lib/special.h"]})

    def test_a_folder_pattern_that_would_claim_another_paragraphs_file_gives_the_files(self):
        # include/lib/b* covers b.h: "usr/include/lib/*" for it would also
        # take a.h from "Files: *".
        used = ["/usr/include/lib/a.h", "/usr/include/lib/b.h"]
        winner = notices.covering(self.paragraphs(), used)
        self.assertEqual(winner, {used[0]: 0, used[1]: 3})
        self.assertEqual(notices.rewritten_files(self.paragraphs(), winner),
                         {0: ["usr/include/lib/a.h"], 3: ["usr/include/lib/b.h"]})

    def test_patterns_match_the_end_of_an_installed_path(self):
        for pattern, path, expected in [("*", "usr/include/a.h", True),
                                        ("include/lib/*", "usr/include/lib/x/y.h", True),
                                        ("include/lib/special.h", "usr/include/lib/special.h", True),
                                        ("tests/*", "usr/include/lib/a.h", False),
                                        ("include/lib/?.h", "usr/include/lib/ab.h", False),
                                        (r"odd\*name", "usr/include/odd*name", True)]:
            self.assertEqual(notices.matches(pattern, path), expected, (pattern, path))

    def test_licence_paragraphs_differing_under_one_name_stop(self):
        licences = {"Expat": " Permission is granted."}
        notices.add_licences("Expat", {"Expat": " Permission\n is  granted."}, licences, "same words")
        with self.assertRaisesRegex(notices.Stop, "differs"):
            notices.add_licences("Expat", {"Expat": " Something else."}, licences, "other words")
        with self.assertRaisesRegex(notices.Stop, "no License paragraph for BSD"):
            notices.add_licences("Expat or BSD", {"Expat": " Permission is granted."}, licences, "missing")


if __name__ == "__main__":
    unittest.main()
