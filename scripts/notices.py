#!/usr/bin/env python3
"""Names the third-party code inside the shipped programs and writes its
notices, from the very copies the programs were built from.

    notices.py text BUILD PROGRAM... -o FILE
        THIRD-PARTY-NOTICES.txt: every library with code in the programs,
        its version and licence, the programs holding it, and its notice as
        the copy built from ships it (Debian's /usr/share/doc/PKG/copyright,
        or the notice file of a source folder the build compiles)
    notices.py deb-copyright BUILD PROGRAM... -o FILE
        the machine-readable copyright file of the .deb: Quorvan's licence
        (LICENSE) and, for each library compiled in, the paragraphs of its
        package's copyright file that cover the files used
    notices.py list BUILD PROGRAM...
        every package or folder each program took files from, and whether
        its notice goes with it

BUILD is a CMake build folder made with Ninja, PROGRAM a program's path in
it. What went into a program is read from its link map (PROGRAM.map, which
the linker writes: objects, archive members, shared libraries) and, for our
own objects, from Ninja's record of the files each was compiled from. Every
file is traced to the Debian package owning it (dpkg-query -S) or to a
source folder of packaging/third-party.toml. A file nothing owns, or a
package no entry of that table names, stops the script (exit status 1)
with the reason: a new dependency cannot ship without its notice.
"""
import argparse
import dataclasses
import functools
import os
import re
import subprocess
import sys
import textwrap
import tomllib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = os.path.join(ROOT, "packaging", "third-party.toml")
LICENSE = os.path.join(ROOT, "LICENSE")
DEP5_FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
COMPILED = (".c", ".cc", ".cpp", ".cxx")
# Lines of a PE link map that name no file.
NOT_FILES = {"dll stuff", "linker stubs"}
NOTICE_RULES = ("always", "static", "none")
RULE = "-" * 78


class Stop(Exception):
    """A reason the notices cannot be written."""


@dataclasses.dataclass
class Entry:
    name: str
    packages: list
    notice: str
    licence: str = ""
    reason: str = ""
    source: str = ""
    notice_file: str = ""
    version_file: str = ""


@dataclasses.dataclass
class Use:
    """What one library gave the programs: the files, how they went in."""
    entry: Entry
    kinds: set = dataclasses.field(default_factory=set)  # "static", "header", "shared"
    programs: list = dataclasses.field(default_factory=list)
    packages: set = dataclasses.field(default_factory=set)
    files: set = dataclasses.field(default_factory=set)  # real paths
    folder: str = ""  # the source folder, for an entry with one

    def listed(self):
        rule = self.entry.notice
        return rule == "always" or (rule == "static" and "static" in self.kinds)


def read_text(path):
    with open(path, errors="replace") as f:
        return f.read()


def run(*cmd, cwd=None):
    r = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, errors="replace")
    return r


def load_table(path):
    with open(path, "rb") as f:
        data = tomllib.load(f)
    entries = []
    for raw in data.get("library", []):
        e = Entry(**raw)
        if e.notice not in NOTICE_RULES:
            raise Stop(f"{path}: {e.name}: notice must be one of {', '.join(NOTICE_RULES)}")
        if e.notice == "none" and not e.reason:
            raise Stop(f"{path}: {e.name}: notice = \"none\" needs its reason")
        entries.append(e)
    return entries


# --- what went into a program -----------------------------------------------------


def parse_map(text):
    """The input files (LOAD lines) and the archive members included, from
    a GNU ld link map. Paths as the linker saw them."""
    loaded = [p for p in re.findall(r"^LOAD (\S.*)$", text, re.M) if p not in NOT_FILES]
    _, _, rest = text.partition("Archive member included to satisfy reference by file (symbol)")
    section = re.split(r"^(?:Discarded input sections|Allocating common symbols|Memory Configuration)", rest,
                       maxsplit=1, flags=re.M)[0]
    members = re.findall(r"^(\S+\.a)\(([^)\n]+)\)", section, re.M)
    return loaded, members


def is_shared(path):
    return bool(re.search(r"\.so(\.\d+)*$", path)) or path.lower().endswith(".dll")


def ninja(build, tool, targets):
    r = run("ninja", "-C", build, "-t", tool, *targets)
    if r.returncode != 0:
        raise Stop(f"ninja -t {tool} in {build}: {r.stderr.strip() or r.stdout.strip()}")
    return r.stdout


def ninja_query_inputs(build, targets):
    """The explicit inputs of each target, from `ninja -t query`."""
    if not targets:
        return {}
    out = ninja(build, "query", targets)
    inputs, current, in_inputs = {}, None, False
    for line in out.splitlines():
        if line and not line.startswith(" "):
            current, in_inputs = line.rstrip(":"), False
            inputs[current] = []
        elif line.strip().startswith("input:"):
            in_inputs = True
        elif line.strip().startswith("outputs:"):
            in_inputs = False
        elif in_inputs and current and line.startswith("    ") and not line.strip().startswith("|"):
            inputs[current].append(line.strip())
    return inputs


def ninja_deps(build, objects):
    """The files each object was compiled from (its source and every header
    it read), as Ninja recorded them; None for an object with no record.
    (A resource script's object has an empty one.)"""
    if not objects:
        return {}
    out = ninja(build, "deps", objects)
    deps, current = {}, None
    for line in out.splitlines():
        m = re.match(r"^(\S.*?): (#deps|deps not found)", line)
        if m:
            current = m.group(1)
            deps[current] = [] if m.group(2) == "#deps" else None
        elif line.startswith("    ") and current and deps[current] is not None:
            deps[current].append(line.strip())
    return deps


def our_objects(build, loaded, members):
    """The objects of the build folder that went in: those linked directly
    and, of each archive of ours, the members the linker included."""
    objects = [p for p in loaded if not os.path.isabs(p) and not p.endswith(".a")]
    ours = sorted({a for a, _ in members if not os.path.isabs(a)})
    inputs = ninja_query_inputs(build, ours)
    for archive, member in members:
        if os.path.isabs(archive):
            continue
        found = [o for o in inputs.get(archive, []) if os.path.basename(o) == member]
        if not found:
            raise Stop(f"{archive}({member}): Ninja knows no such object; rebuild {build}")
        objects.extend(found)
    return sorted(set(objects))


def program_files(build, program):
    """(path, kind) of every file that went into PROGRAM, ours included:
    kind "static" (object, archive member, compiled source), "header" or
    "shared"."""
    map_path = os.path.join(build, program + ".map")
    if not os.path.isfile(map_path):
        raise Stop(f"{map_path} is missing: build {program} with the project's CMake files (they ask the "
                   "linker for it)")
    loaded, members = parse_map(read_text(map_path))
    files = set()
    for path in loaded:
        if os.path.isabs(path) and not path.endswith(".a"):
            files.add((os.path.normpath(path), "shared" if is_shared(path) else "static"))
    for archive, _ in members:
        if os.path.isabs(archive):
            files.add((os.path.normpath(archive), "static"))
    objects = our_objects(build, loaded, members)
    deps = ninja_deps(build, objects)
    no_record = [o for o in objects if not deps.get(o)]
    queried = ninja_query_inputs(build, no_record)
    for obj in objects:
        for dep in deps.get(obj) or queried.get(obj, []):
            path = os.path.normpath(os.path.join(build, dep))
            files.add((path, "static" if path.endswith(COMPILED) else "header"))
    return files


# --- whose files they are --------------------------------------------------------------


def candidates(path):
    """The names dpkg may know PATH by: as given, resolved, and with or
    without /usr on a merged-/usr system."""
    names = []
    for p in (os.path.normpath(path), os.path.realpath(path)):
        names.append(p)
        if p.startswith("/usr/"):
            names.append(p[len("/usr"):])
        else:
            names.append("/usr" + p)
    return list(dict.fromkeys(names))


@functools.cache
def dpkg_index():
    """{path: package} of every file dpkg knows. dpkg reads its whole
    database for each search, which takes seconds, so one search lists
    them all."""
    owner = {}
    for line in run("dpkg-query", "-S", "/*").stdout.splitlines():
        packages, sep, path = line.partition(": /")
        if sep and not line.startswith("diversion by "):
            owner.setdefault("/" + path, packages.split(", ")[0].split(":")[0])
    return owner


def dpkg_owners(paths):
    """The package owning each path (None when dpkg knows none)."""
    owner = dpkg_index()
    return {p: next((owner[n] for n in candidates(p) if n in owner), None) for p in paths}


def is_under(path, folder):
    return os.path.commonpath([path, folder]) == folder


def source_folders(build, entries):
    """The source folders of the entries that have one, as this build
    configured them (CMake cache)."""
    cache = read_text(os.path.join(build, "CMakeCache.txt"))
    folders = {}
    for e in entries:
        if e.source:
            m = re.search(rf"^{re.escape(e.source)}:\w+=(.*)$", cache, re.M)
            if m:
                folders[e.name] = os.path.realpath(m.group(1))
    return folders


def trace(build, programs, entries):
    """The Use of every library of the table the programs took files from,
    in table order."""
    by_package = {p: e for e in entries for p in e.packages}
    folders = source_folders(build, entries)
    uses = {}
    outside = []
    for program in programs:
        for path, kind in sorted(program_files(build, program)):
            real = os.path.realpath(path)
            if is_under(real, ROOT) or is_under(real, os.path.realpath(build)):
                continue
            entry = next((e for e in entries if e.name in folders and is_under(real, folders[e.name])), None)
            if entry:
                use = uses.setdefault(entry.name, Use(entry, folder=folders[entry.name]))
                record(use, program, kind, real)
            else:
                outside.append((program, path, kind))
    owners = dpkg_owners({p for _, p, _ in outside})
    missing = []
    for program, path, kind in outside:
        package = owners[path]
        if package is None:
            missing.append(f"{path} (in {program}): no Debian package owns it")
        elif package not in by_package:
            missing.append(f"Debian package {package} ({path}, in {program}) has no entry")
        else:
            use = uses.setdefault(by_package[package].name, Use(by_package[package]))
            use.packages.add(package)
            record(use, program, kind, os.path.realpath(path))
    if missing:
        raise Stop("third-party code without an entry in packaging/third-party.toml:\n  " +
                   "\n  ".join(sorted(set(missing))))
    return [uses[e.name] for e in entries if e.name in uses]


def record(use, program, kind, real):
    use.kinds.add(kind)
    use.files.add(real)
    if program not in use.programs:
        use.programs.append(program)


# --- versions, licences and notice texts ----------------------------------------------


def upstream(version):
    v = version.split(":", 1)[-1]
    return v.rsplit("-", 1)[0] if "-" in v else v


def package_version(package):
    r = run("dpkg-query", "-W", "-f=${Version}", package)
    if r.returncode != 0 or not r.stdout:
        raise Stop(f"dpkg-query knows no version of {package}")
    return r.stdout


def copyright_file(package):
    path = f"/usr/share/doc/{package}/copyright"
    if not os.path.isfile(path):
        raise Stop(f"{path} is missing")
    return path


def notices_of(use):
    """[(where from, path of the notice)] of a library, one per distinct text."""
    if use.folder:
        e = use.entry
        version = read_text(os.path.join(use.folder, e.version_file)).strip()
        return [(f"Debian's source package of {e.name} {version}, compiled from {use.folder}",
                 os.path.join(use.folder, e.notice_file))]
    seen, out = set(), []
    for package in sorted(use.packages):
        path = copyright_file(package)
        text = read_text(path)
        if text not in seen:
            seen.add(text)
            out.append((f"Debian package {package} {package_version(package)}", path))
    return out


def version_of(use):
    if use.folder:
        return upstream(read_text(os.path.join(use.folder, use.entry.version_file)).strip())
    return ", ".join(sorted({upstream(package_version(p)) for p in use.packages}))


def licence_of(use):
    if use.entry.licence:
        return use.entry.licence
    for _, path in notices_of(use):
        paragraphs = parse_deb822(read_text(path))
        for p in paragraphs:
            if p.get("Files", "").split() == ["*"] and "License" in p:
                return p["License"].splitlines()[0].strip()
    raise Stop(f"{use.entry.name}: its copyright file names no licence for \"Files: *\"; give licence in "
               "packaging/third-party.toml")


# --- the machine-readable copyright format ------------------------------------------------


def parse_deb822(text):
    """Paragraphs of a deb822 file as ordered {field: value}; a value keeps
    its continuation lines as they stand (with their leading space)."""
    paragraphs, current, field = [], {}, None
    for line in text.splitlines():
        if not line.strip():
            if current:
                paragraphs.append(current)
            current, field = {}, None
        elif line[0] in " \t" and field:
            current[field] += "\n" + line
        elif ":" in line and line[0] != "#":
            field, value = line.split(":", 1)
            current[field] = value.strip()
    if current:
        paragraphs.append(current)
    return paragraphs


def pattern_regex(pattern):
    out = ""
    i = 0
    while i < len(pattern):
        c = pattern[i]
        if c == "\\" and i + 1 < len(pattern):
            out += re.escape(pattern[i + 1])
            i += 1
        else:
            out += {"*": ".*", "?": "."}.get(c, re.escape(c))
        i += 1
    return re.compile(out, re.S)


def matches(pattern, path):
    """Whether a Files pattern (relative to the library's source tree)
    matches an installed file: some trailing part of its path."""
    rx = pattern_regex(pattern)
    parts = path.strip("/").split("/")
    return any(rx.fullmatch("/".join(parts[i:])) for i in range(len(parts)))


def covering(files_paragraphs, paths):
    """For each path, the index of the last Files paragraph matching it."""
    winner = {}
    for path in paths:
        for i, p in enumerate(files_paragraphs):
            if any(matches(pat, path) for pat in p["Files"].split()):
                winner[path] = i
    return winner


def rewritten_files(files_paragraphs, winner):
    """Files values naming the installed files each paragraph covers: the
    common folder with /* for a paragraph with a wildcard, unless that
    would also claim a file of another paragraph; else the files."""
    covered = {}
    for path, i in winner.items():
        covered.setdefault(i, []).append(path.strip("/"))
    values = {}
    for i, paths in covered.items():
        folder = os.path.commonpath([os.path.dirname(p) for p in paths])
        wild = any(c in files_paragraphs[i]["Files"] for c in "*?")
        values[i] = [f"{folder}/*"] if wild and folder else sorted(paths)
    for path, i in winner.items():
        last = max((j for j, pats in values.items() if any(matches_plain(p, path) for p in pats)), default=None)
        if last != i:
            return {j: sorted(p for p in covered[j]) for j in covered}
    return values


def matches_plain(pattern, path):
    return pattern_regex(pattern).fullmatch(path.strip("/")) is not None


def licence_names(value):
    first = value.splitlines()[0].strip()
    names = [n.strip() for n in re.split(r"\s+(?:or|and)\s+|,\s*", first) if n.strip()]
    return first, names


def dep5_body(text):
    """Plain text as the continuation lines of a deb822 field."""
    lines = text.strip("\n").splitlines()
    return "\n".join(" " + ln if ln.strip() else " ." for ln in lines)


def own_licence():
    """(copyright, Expat text) of Quorvan, from LICENSE."""
    text = read_text(LICENSE)
    m = re.search(r"^Copyright \(c\) (.+)$", text, re.M)
    if not m or not text.startswith("MIT License"):
        raise Stop(f"{LICENSE}: expected the MIT licence with one Copyright line")
    return m.group(1).strip(), text[m.end():]


def format_url(url):
    return re.sub(r"^https?://", "", url.strip()).rstrip("/")


def normalised(text):
    return " ".join(w for w in text.split() if w != ".")


def deb_copyright(uses, program_names):
    holder, expat = own_licence()
    out = [f"Format: {DEP5_FORMAT}\nUpstream-Name: Quorvan\n"
           f"Comment: {' and '.join(program_names)} also hold code of the libraries below,\n"
           " compiled in from the Debian packages named with them: the paragraphs are\n"
           " those of each package's copyright file, with the paths of the files used.",
           f"Files: *\nCopyright: {holder}\nLicense: Expat"]
    licences = {"Expat": dep5_body(expat)}
    for use in (u for u in uses if u.listed()):
        out.extend(library_paragraphs(use, program_names, licences))
    for name, body in licences.items():
        out.append(f"License: {name}\n{body}")
    return "\n\n".join(out) + "\n"


def library_paragraphs(use, program_names, licences):
    notices = notices_of(use)
    if use.folder or len(notices) != 1:
        raise Stop(f"{use.entry.name}: the .deb can only name a library of one Debian package")
    source, path = notices[0]
    paragraphs = parse_deb822(read_text(path))
    if not paragraphs or format_url(paragraphs[0].get("Format", "")) != format_url(DEP5_FORMAT):
        raise Stop(f"{path} is not in the machine-readable format")
    files = [p for p in paragraphs if "Files" in p]
    standalone = {p["License"].splitlines()[0].strip(): "\n".join(p["License"].splitlines()[1:])
                  for p in paragraphs if "Files" not in p and "License" in p and "\n" in p["License"]}
    winner = covering(files, use.files)
    values = rewritten_files(files, winner)
    out = []
    for i in sorted(values):
        p = files[i]
        text = f"Files: {' '.join(values[i])}\nCopyright: {p.get('Copyright', '')}\nLicense: {p['License']}"
        if not out:
            comment = f"{use.entry.name} {version_of(use)}, from the {source}, in {' and '.join(program_names)}."
            text += "\n" + textwrap.fill(comment, width=78, initial_indent="Comment: ", subsequent_indent=" ",
                                         break_on_hyphens=False, break_long_words=False)
        out.append(text)
        if "\n" not in p["License"]:
            add_licences(p["License"], standalone, licences, path)
    return out


def add_licences(value, standalone, licences, path):
    first, names = licence_names(value)
    for name in ([first] if first in standalone else names):
        if name not in standalone:
            raise Stop(f"{path}: no License paragraph for {name}")
        if name in licences and normalised(licences[name]) != normalised(standalone[name]):
            raise Stop(f"{path}: its licence {name} differs from another of that name")
        licences.setdefault(name, standalone[name])


# --- the plain-text notices ------------------------------------------------------------------


def text_notices(uses, program_names, version):
    listed = [u for u in uses if u.listed()]
    programs = ", ".join(program_names[:-1]) + " and " + program_names[-1]
    intro = (f"{programs} are Quorvan, released under the MIT licence (LICENSE.txt). They also hold code of the "
             "libraries below, each under its own licence, whose notices follow as the copies they were built "
             "from ship them.")
    out = [f"Quorvan {version}: third-party notices", "=" * 78, "", textwrap.fill(intro, width=78), ""]
    for n, use in enumerate(listed, 1):
        out.append(textwrap.fill(f"{use.entry.name} {version_of(use)}", width=78, initial_indent=f"{n:2}. ",
                                 subsequent_indent="    "))
        out.append(textwrap.fill(licence_of(use), width=78, initial_indent="    ", subsequent_indent="    "))
    for n, use in enumerate(listed, 1):
        out += ["", RULE, f"{n}. {use.entry.name} {version_of(use)}", RULE,
                f"Licence:  {licence_of(use)}",
                f"In:       {', '.join(shown(p) for p in use.programs)}"]
        for source, path in notices_of(use):
            out += [f"From:     {source}", f"Notice:   {path}", "", read_text(path).rstrip("\n")]
    return "\n".join(out) + "\n"


def shown(program):
    return os.path.basename(program)


def listing(uses):
    out = []
    for use in uses:
        state = "notice" if use.listed() else f"no notice ({use.entry.reason or 'not linked in statically'})"
        out.append(f"{use.entry.name}: {', '.join(sorted(use.kinds))} in "
                   f"{', '.join(shown(p) for p in use.programs)}; {state}")
        for f in sorted(use.files):
            out.append(f"    {f}")
    return "\n".join(out) + "\n"


def project_version(build):
    cache = read_text(os.path.join(build, "CMakeCache.txt"))
    m = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.+)$", cache, re.M)
    if not m:
        raise Stop(f"{build}: no project version in CMakeCache.txt")
    return m.group(1)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("what", choices=("text", "deb-copyright", "list"))
    ap.add_argument("build")
    ap.add_argument("programs", nargs="+")
    ap.add_argument("-o", dest="output")
    ap.add_argument("--table", default=TABLE)
    args = ap.parse_args(argv)
    try:
        uses = trace(args.build, args.programs, load_table(args.table))
        names = [shown(p) for p in args.programs]
        if args.what == "text":
            result = text_notices(uses, names, project_version(args.build))
        elif args.what == "deb-copyright":
            result = deb_copyright(uses, names)
        else:
            result = listing(uses)
    except (Stop, OSError) as e:
        print(f"notices.py: {e}", file=sys.stderr)
        return 1
    if args.output:
        with open(args.output, "w") as f:
            f.write(result)
    else:
        sys.stdout.write(result)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
